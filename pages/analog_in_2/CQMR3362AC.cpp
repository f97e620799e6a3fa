/*
 * Sets up the history-value page with the kModel3362AC row and adds nothing else.
 */
#include "pages/analog_in_2/CQMR3362AC.h"

CQMR3362AC::CQMR3362AC(int nComPort, int nAddress) : CHistoryAIPage(kiv::analog_in_2::kModel3362AC, nComPort, nAddress) {}
