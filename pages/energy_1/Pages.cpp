#include "pages/energy_1/Pages.h"

#include "pages/energy_1/CQMR3176.h"
#include "pages/energy_1/CQMR3176N.h"
#include "pages/energy_1/CQMR3452.h"

namespace kiv::energy_1 {

kiv::pages::PageCreatorTable PageCreators() {
  static const kiv::pages::PageCreatorEntry table[] = {
      KIV_PAGE(CQMR3176),
      KIV_PAGE(CQMR3176N),
      KIV_PAGE(CQMR3452),
  };
  return table;
}

}  // namespace kiv::energy_1
