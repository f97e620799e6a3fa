/*
 * Ties the shared register page to the 37BB model data.
 */
#include "pages/analog_in_2/CQMR37BB.h"

CQMR37BB::CQMR37BB(int nComPort, int nAddress) : CRegisterAIPage(kiv::analog_in_2::kModel37BB, nComPort, nAddress) {}
