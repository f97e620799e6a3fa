/*
 * Supplies the kModel3362AV row to the history-value page, which does the work.
 */
#include "pages/analog_in_2/CQMR3362AV.h"

CQMR3362AV::CQMR3362AV(int nComPort, int nAddress) : CHistoryAIPage(kiv::analog_in_2::kModel3362AV, nComPort, nAddress) {}
