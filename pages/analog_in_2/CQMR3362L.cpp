/*
 * Gives the history-value page its kModel3362L row; the base does the rest.
 */
#include "pages/analog_in_2/CQMR3362L.h"

CQMR3362L::CQMR3362L(int nComPort, int nAddress) : CHistoryAIPage(kiv::analog_in_2::kModel3362L, nComPort, nAddress) {}
