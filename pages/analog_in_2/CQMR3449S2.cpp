/*
 * Ties the shared register page to the 3449S2 model data.
 */
#include "pages/analog_in_2/CQMR3449S2.h"

CQMR3449S2::CQMR3449S2(int nComPort, int nAddress) : CRegisterAIPage(kiv::analog_in_2::kModel3449S2, nComPort, nAddress) {}
