/*
 * Ties the shared register page to the 3914 model data.
 */
#include "pages/analog_in_2/CQMR3914.h"

CQMR3914::CQMR3914(int nComPort, int nAddress) : CRegisterAIPage(kiv::analog_in_2::kModel3914, nComPort, nAddress) {}
