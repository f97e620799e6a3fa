/*
 * Ties the shared register page to the 3449B model data.
 */
#include "pages/analog_in_2/CQMR3449B.h"

CQMR3449B::CQMR3449B(int nComPort, int nAddress) : CRegisterAIPage(kiv::analog_in_2::kModel3449B, nComPort, nAddress) {}
