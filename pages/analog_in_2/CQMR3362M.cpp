/*
 * Gives the history-value page its kModel3362M row; the base does the rest.
 */
#include "pages/analog_in_2/CQMR3362M.h"

CQMR3362M::CQMR3362M(int nComPort, int nAddress) : CHistoryAIPage(kiv::analog_in_2::kModel3362M, nComPort, nAddress) {}
