/*
 * Sets up the register input page with the kModel3104M row and adds nothing else.
 */
#include "pages/analog_in_2/CQMR3104M.h"

CQMR3104M::CQMR3104M(int nComPort, int nAddress) : CRegisterAIPage(kiv::analog_in_2::kModel3104M, nComPort, nAddress) {}
