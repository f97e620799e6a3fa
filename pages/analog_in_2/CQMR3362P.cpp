/*
 * Gives the register input page its kModel3362P row; the base does the rest.
 */
#include "pages/analog_in_2/CQMR3362P.h"

CQMR3362P::CQMR3362P(int nComPort, int nAddress) : CRegisterAIPage(kiv::analog_in_2::kModel3362P, nComPort, nAddress) {}
