/*
 * Ties the shared history page to the 3738 model data.
 */
#include "pages/analog_in_2/CQMR3738.h"

CQMR3738::CQMR3738(int nComPort, int nAddress) : CHistoryAIPage(kiv::analog_in_2::kModel3738, nComPort, nAddress) {}
