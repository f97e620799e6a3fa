#include "pages/analog_in_2/Pages.h"

#include "pages/analog_in_2/CQMR3362AC.h"
#include "pages/analog_in_2/CQMR3362AV.h"
#include "pages/analog_in_2/CQMR3362L.h"
#include "pages/analog_in_2/CQMR3362M.h"

namespace kiv::analog_in_2 {

kiv::pages::PageCreatorTable PageCreators() {
  static const kiv::pages::PageCreatorEntry table[] = {
      // History-value input pages.
      KIV_PAGE(CQMR3362AC), KIV_PAGE(CQMR3362AV), KIV_PAGE(CQMR3362L), KIV_PAGE(CQMR3362M),
  };
  return table;
}

}  // namespace kiv::analog_in_2
