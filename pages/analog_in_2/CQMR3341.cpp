/*
 * Reuses the CQMR3481 page with the model that AveragingAIModel gives for 0x3341.
 */
#include "pages/analog_in_2/CQMR3341.h"

CQMR3341::CQMR3341(int nComPort, int nAddress)
    : CQMR3481(kiv::analog_in_2::AveragingAIModel(0x3341), nComPort, nAddress) {}
