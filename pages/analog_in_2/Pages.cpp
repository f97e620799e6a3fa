#include "pages/analog_in_2/Pages.h"

#include "pages/analog_in_2/CQMR3349.h"

namespace kiv::analog_in_2 {

kiv::pages::PageCreatorTable PageCreators() {
  static const kiv::pages::PageCreatorEntry table[] = {
      // digital input state page
      KIV_PAGE(CQMR3349),
  };
  return table;
}

}  // namespace kiv::analog_in_2
