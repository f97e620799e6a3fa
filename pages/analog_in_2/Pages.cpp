#include "pages/analog_in_2/Pages.h"

#include "pages/analog_in_2/CQMR3362AC.h"
#include "pages/analog_in_2/CQMR3362AV.h"
#include "pages/analog_in_2/CQMR3362L.h"
#include "pages/analog_in_2/CQMR3362M.h"
#include "pages/analog_in_2/CQMR3449.h"
#include "pages/analog_in_2/CQMR3449_30.h"
#include "pages/analog_in_2/CQMR3577.h"
#include "pages/analog_in_2/CQMR3874_2.h"
#include "pages/analog_in_2/CQMR3874_3.h"
#include "pages/analog_in_2/CQMR38F5.h"
#include "pages/analog_in_2/CQMR3977.h"
#include "pages/analog_in_2/CQMR3349.h"
#include "pages/analog_in_2/CQMR3104M.h"
#include "pages/analog_in_2/CQMR3362H.h"
#include "pages/analog_in_2/CQMR3457R.h"
#include "pages/analog_in_2/CQMR37BB.h"
#include "pages/analog_in_2/CQMR3914.h"
#include "pages/analog_in_2/CQMR3730.h"
#include "pages/analog_in_2/CQMR3738.h"
// Averaging-meter, thermocouple and one-channel input pages.
#include "pages/analog_in_2/CQMR3104N.h"
#include "pages/analog_in_2/CQMR3341.h"
#include "pages/analog_in_2/CQMR3362N.h"
#include "pages/analog_in_2/CQMR3481.h"
#include "pages/analog_in_2/CQMR3575H.h"
// Raw-register input pages.
#include "pages/analog_in_2/CQMR3362P.h"
#include "pages/analog_in_2/CQMR3449B.h"
#include "pages/analog_in_2/CQMR3449S2.h"

namespace kiv::analog_in_2 {

kiv::pages::PageCreatorTable PageCreators() {
  static const kiv::pages::PageCreatorEntry table[] = {
      // History-value input pages.
      KIV_PAGE(CQMR3362AC), KIV_PAGE(CQMR3362AV), KIV_PAGE(CQMR3362L), KIV_PAGE(CQMR3362M),
      // One-template input pages.
      KIV_PAGE(CQMR3449), KIV_PAGE(CQMR3449_30), KIV_PAGE(CQMR3874_3), KIV_PAGE(CQMR3577),
      KIV_PAGE(CQMR3977), KIV_PAGE(CQMR38F5),    KIV_PAGE(CQMR3874_2),
      // digital input state page
      KIV_PAGE(CQMR3349),
      // Averaging-meter, thermocouple and one-channel input pages.
      KIV_PAGE(CQMR3362N), KIV_PAGE(CQMR3104N), KIV_PAGE(CQMR3481), KIV_PAGE(CQMR3341), KIV_PAGE(CQMR3575H),
      // Register-level input pages with the AI list.
      KIV_PAGE(CQMR3104M), KIV_PAGE(CQMR37BB), KIV_PAGE(CQMR3362H), KIV_PAGE(CQMR3457R), KIV_PAGE(CQMR3914),
      // Twenty-four- and thirty-two-channel history pages.
      KIV_PAGE(CQMR3738), KIV_PAGE(CQMR3730),
      // Raw-register input pages.
      KIV_PAGE(CQMR3362P), KIV_PAGE(CQMR3449B), KIV_PAGE(CQMR3449S2),
  };
  return table;
}

}  // namespace kiv::analog_in_2
