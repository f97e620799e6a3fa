/*
 * Ties the shared register page to the 3457R model data.
 */
#include "pages/analog_in_2/CQMR3457R.h"

CQMR3457R::CQMR3457R(int nComPort, int nAddress) : CRegisterAIPage(kiv::analog_in_2::kModel3457R, nComPort, nAddress) {}
