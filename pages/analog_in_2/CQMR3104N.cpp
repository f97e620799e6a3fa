/*
 * Hands the averaging page base the model that AveragingAIModel gives for 0x2104.
 */
#include "pages/analog_in_2/CQMR3104N.h"

CQMR3104N::CQMR3104N(int nComPort, int nAddress)
    : CAveragingAIPage(kiv::analog_in_2::AveragingAIModel(0x2104), nComPort, nAddress) {}
