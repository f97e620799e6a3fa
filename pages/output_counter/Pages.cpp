#include "pages/output_counter/Pages.h"

#include "pages/output_counter/CQMR3357.h"
#include "pages/output_counter/CQMR3631.h"
#include "pages/output_counter/CQMR3928.h"

namespace kiv::output_counter {

kiv::pages::PageCreatorTable PageCreators() {
  static const kiv::pages::PageCreatorEntry table[] = {
      KIV_PAGE(CQMR3357),
      KIV_PAGE(CQMR3631),
      KIV_PAGE(CQMR3928),
  };
  return table;
}

}  // namespace kiv::output_counter
