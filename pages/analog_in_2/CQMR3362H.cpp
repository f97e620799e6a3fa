/*
 * Supplies the kModel3362H row to the register input page, which does the work.
 */
#include "pages/analog_in_2/CQMR3362H.h"

CQMR3362H::CQMR3362H(int nComPort, int nAddress) : CRegisterAIPage(kiv::analog_in_2::kModel3362H, nComPort, nAddress) {}
