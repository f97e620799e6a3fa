/*
 * Hands the averaging page base the model that AveragingAIModel gives for 0x2362.
 */
#include "pages/analog_in_2/CQMR3362N.h"

CQMR3362N::CQMR3362N(int nComPort, int nAddress)
    : CAveragingAIPage(kiv::analog_in_2::AveragingAIModel(0x2362), nComPort, nAddress) {}
