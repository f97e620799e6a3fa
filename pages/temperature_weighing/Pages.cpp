#include "pages/temperature_weighing/Pages.h"

#include "pages/temperature_weighing/CQMR3622.h"
#include "pages/temperature_weighing/CQMR3622D.h"
#include "pages/temperature_weighing/CQMR3622F.h"
#include "pages/temperature_weighing/CQMR3976.h"
// Weighing-bridge pages.
#include "pages/temperature_weighing/CQMR3184.h"
#include "pages/temperature_weighing/CQMR3635.h"
#include "pages/temperature_weighing/CQMR3635KS.h"
// Eight-channel register-map input pages.
#include "pages/temperature_weighing/CQMR3769KS.h"
#include "pages/temperature_weighing/CQMR3790.h"
// Eight-channel thermocouple pages.
#include "pages/temperature_weighing/CQMR3481H.h"
#include "pages/temperature_weighing/CQMR3627.h"
// Timer-polled thermocouple and mixed-input pages.
#include "pages/temperature_weighing/CQMR3338.h"
#include "pages/temperature_weighing/CQMR3766.h"
// Eight-channel one-template input pages.
#include "pages/temperature_weighing/CQMR3769.h"
#include "pages/temperature_weighing/CQMR3769_1.h"
// Eight-channel fixed-range input pages.
#include "pages/temperature_weighing/CQMR3769C4.h"
#include "pages/temperature_weighing/CQMR3769V4.h"
// Four-channel voltage and current input page.
#include "pages/temperature_weighing/CQMR3769G_4.h"
// Eight-channel sampling pages with a channel panel.
#include "pages/temperature_weighing/CQMR3908C1.h"
#include "pages/temperature_weighing/CQMR3908HA.h"
#include "pages/temperature_weighing/CQMR3908HB.h"
#include "pages/temperature_weighing/CQMR3908HF.h"
// Polling input pages with a channel panel.
#include "pages/temperature_weighing/CQMR3342.h"
#include "pages/temperature_weighing/CQMR3342Plus.h"
// Eight-channel sampling pages with a row of controls per channel.
#include "pages/temperature_weighing/CQMR3908HD.h"
#include "pages/temperature_weighing/CQMR3908HE.h"
// Eight-bus temperature-sensor page and frequency-input page.
#include "pages/temperature_weighing/CQMR3574.h"
#include "pages/temperature_weighing/CR6352I.h"

namespace kiv::temperature_weighing {

kiv::pages::PageCreatorTable PageCreators() {
  static const kiv::pages::PageCreatorEntry table[] = {
      // sixteen-channel thermocouple pages
      KIV_PAGE(CQMR3622), KIV_PAGE(CQMR3622D), KIV_PAGE(CQMR3622F), KIV_PAGE(CQMR3976),
      // weighing-bridge pages
      KIV_PAGE(CQMR3184), KIV_PAGE(CQMR3635), KIV_PAGE(CQMR3635KS),
      // eight-channel register-map input pages
      KIV_PAGE(CQMR3790), KIV_PAGE(CQMR3769KS),
      // eight-channel thermocouple pages
      KIV_PAGE(CQMR3481H), KIV_PAGE(CQMR3627),
      // timer-polled thermocouple and mixed-input pages
      KIV_PAGE(CQMR3338), KIV_PAGE(CQMR3766),
      // eight-channel one-template input pages
      KIV_PAGE(CQMR3769), KIV_PAGE(CQMR3769_1),
      // eight-channel fixed-range input pages
      KIV_PAGE(CQMR3769C4), KIV_PAGE(CQMR3769V4),
      // four-channel voltage and current input page
      KIV_PAGE(CQMR3769G_4),
      // eight-channel sampling pages with a channel panel
      KIV_PAGE(CQMR3908C1), KIV_PAGE(CQMR3908HA), KIV_PAGE(CQMR3908HB), KIV_PAGE(CQMR3908HF),
      // polling input pages with a channel panel
      KIV_PAGE(CQMR3342), KIV_PAGE(CQMR3342Plus),
      // eight-channel sampling pages with a row of controls per channel
      KIV_PAGE(CQMR3908HD), KIV_PAGE(CQMR3908HE),
      // eight-bus temperature-sensor page, frequency-input page
      KIV_PAGE(CQMR3574), KIV_PAGE(CR6352I),
  };
  return table;
}

}  // namespace kiv::temperature_weighing
