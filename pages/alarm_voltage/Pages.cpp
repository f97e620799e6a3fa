#include "pages/alarm_voltage/Pages.h"

#include "pages/alarm_voltage/CQMR3874V2.h"
#include "pages/alarm_voltage/CQMR3874V3.h"
#include "pages/alarm_voltage/CQMR3874V4.h"

namespace kiv::alarm_voltage {

kiv::pages::PageCreatorTable PageCreators() {
  static const kiv::pages::PageCreatorEntry table[] = {
      // Eight voltage inputs on registers with average, histories and alarms.
      KIV_PAGE(CQMR3874V2), KIV_PAGE(CQMR3874V3), KIV_PAGE(CQMR3874V4),
  };
  return table;
}

}  // namespace kiv::alarm_voltage
