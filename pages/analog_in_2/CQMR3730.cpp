/*
 * Ties the shared history page to the 3730 model data.
 */
#include "pages/analog_in_2/CQMR3730.h"

CQMR3730::CQMR3730(int nComPort, int nAddress) : CHistoryAIPage(kiv::analog_in_2::kModel3730, nComPort, nAddress) {}
