#include "pages/eight_channel_in/Pages.h"

#include "pages/eight_channel_in/CQMR3874A1.h"
#include "pages/eight_channel_in/CQMR3874A2.h"
#include "pages/eight_channel_in/CQMR3874A3.h"
#include "pages/eight_channel_in/CQMR3874A4.h"
#include "pages/eight_channel_in/CQMR3874A5.h"
#include "pages/eight_channel_in/CQMR3874A6.h"
#include "pages/eight_channel_in/CQMR3874V1.h"
#include "pages/eight_channel_in/CQMR3874.h"
#include "pages/eight_channel_in/CQMR3874_1.h"
#include "pages/eight_channel_in/CQMR3874_4.h"

namespace kiv::eight_channel_in {

kiv::pages::PageCreatorTable PageCreators() {
  static const kiv::pages::PageCreatorEntry table[] = {
      // Eight-channel current inputs with average and alarms.
      KIV_PAGE(CQMR3874A1), KIV_PAGE(CQMR3874A2), KIV_PAGE(CQMR3874A3), KIV_PAGE(CQMR3874A4),
      // ... and the later members (current 0~1000 mA, 0~5 A; voltage 0~35 V).
      KIV_PAGE(CQMR3874A5), KIV_PAGE(CQMR3874A6), KIV_PAGE(CQMR3874V1),
      // Eight inputs on registers with histories and alarms; current inputs on the AD calls.
      KIV_PAGE(CQMR3874), KIV_PAGE(CQMR3874_1), KIV_PAGE(CQMR3874_4),
  };
  return table;
}

}  // namespace kiv::eight_channel_in
