#include "pages/temperature_weighing/Pages.h"

#include "pages/temperature_weighing/CQMR3622.h"
#include "pages/temperature_weighing/CQMR3622D.h"
#include "pages/temperature_weighing/CQMR3622F.h"
#include "pages/temperature_weighing/CQMR3976.h"

namespace kiv::temperature_weighing {

kiv::pages::PageCreatorTable PageCreators() {
  static const kiv::pages::PageCreatorEntry table[] = {
      // sixteen-channel thermocouple pages
      KIV_PAGE(CQMR3622), KIV_PAGE(CQMR3622D), KIV_PAGE(CQMR3622F), KIV_PAGE(CQMR3976),
  };
  return table;
}

}  // namespace kiv::temperature_weighing
