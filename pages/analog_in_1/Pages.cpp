#include "pages/analog_in_1/Pages.h"

#include "pages/analog_in_1/CQMR3204S2.h"
#include "pages/analog_in_1/CQMR3104.h"
#include "pages/analog_in_1/CQMR3204.h"
#include "pages/analog_in_1/CQMR3209.h"
#include "pages/analog_in_1/CQMR3289.h"
#include "pages/analog_in_1/CQMR3333.h"
#include "pages/analog_in_1/CQMR3362.h"
#include "pages/analog_in_1/CQMR3374.h"
#include "pages/analog_in_1/CQMR3374C.h"
#include "pages/analog_in_1/CQMR3374D.h"
#include "pages/analog_in_1/CQMR3444.h"
#include "pages/analog_in_1/CQMR3457.h"
#include "pages/analog_in_1/CQMR3385.h"
#include "pages/analog_in_1/CQMR3578F.h"
#include "pages/analog_in_1/CQMR3636.h"
#include "pages/analog_in_1/CQMR3639PA.h"
#include "pages/analog_in_1/CQMR3639PL.h"
#include "pages/analog_in_1/CQMR3672.h"
#include "pages/analog_in_1/CQMR3721.h"
#include "pages/analog_in_1/CQMR3741.h"
#include "pages/analog_in_1/CQMR3850.h"
#include "pages/analog_in_1/CQMR3850H.h"
#include "pages/analog_in_1/CQMR3850M.h"
#include "pages/analog_in_1/CQMR3850N.h"
#include "pages/analog_in_1/CQMR3909.h"
#include "pages/analog_in_1/CQMR3909M.h"
#include "pages/analog_in_1/CQMR3909N.h"
#include "pages/analog_in_1/CQMR3909NS.h"
#include "pages/analog_in_1/CQMR3639.h"
#include "pages/analog_in_1/CQMR3639P.h"
#include "pages/analog_in_1/CQMR3956.h"

namespace kiv::analog_in_1 {

kiv::pages::PageCreatorTable PageCreators() {
  static const kiv::pages::PageCreatorEntry table[] = {
      KIV_PAGE(CQMR3956), KIV_PAGE(CQMR3374), KIV_PAGE(CQMR3909), KIV_PAGE(CQMR3741),
      KIV_PAGE(CQMR3209), KIV_PAGE(CQMR3385), KIV_PAGE(CQMR3636), KIV_PAGE(CQMR3672),
      // configurable eight-channel pages
      KIV_PAGE(CQMR3639PA), KIV_PAGE(CQMR3639PL), KIV_PAGE(CQMR3204S2),
      // timer pages with suffix variants, the sixteen-channel and the grounding-mode page
      KIV_PAGE(CQMR3362), KIV_PAGE(CQMR3204), KIV_PAGE(CQMR3104), KIV_PAGE(CQMR3289),
      // threaded twelve-channel voltage input page
      KIV_PAGE(CQMR3333),
      // thermocouple pages with cold-junction handling
      KIV_PAGE(CQMR3444),
      // seven-channel RTD pages and the NTC page
      KIV_PAGE(CQMR3850), KIV_PAGE(CQMR3850H), KIV_PAGE(CQMR3850M), KIV_PAGE(CQMR3850N), KIV_PAGE(CQMR3457),
      // thermocouple page read by a paced worker
      KIV_PAGE(CQMR3721),
      // six-channel pages whose boxes switch the module's AD channels
      KIV_PAGE(CQMR3374C), KIV_PAGE(CQMR3374D),
      // thermocouple page with one input type for all channels
      KIV_PAGE(CQMR3578F),
      // eight-channel RTD pages
      KIV_PAGE(CQMR3909M), KIV_PAGE(CQMR3909N), KIV_PAGE(CQMR3909NS),
      // four- and eight-channel voltage and current pages
      KIV_PAGE(CQMR3639), KIV_PAGE(CQMR3639P),
  };
  return table;
}

}  // namespace kiv::analog_in_1
