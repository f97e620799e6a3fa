/*
 * Lists the page classes of this library in one table, from which the caller can create them.
 */
#include "pages/energy_3/Pages.h"

#include "pages/energy_3/CQMR3275.h"
#include "pages/energy_3/CQMR3222N.h"
#include "pages/energy_3/CQMR3275D.h"
#include "pages/energy_3/CQMR3275NT.h"
#include "pages/energy_3/CQMR3783.h"
#include "pages/energy_3/CQMR3808.h"
#include "pages/energy_3/CQMR3808D.h"
#include "pages/energy_3/CQMR3808E.h"
#include "pages/energy_3/CQMR3828N.h"
#include "pages/energy_3/CQMR3885.h"
#include "pages/energy_3/CQMR3885N.h"
#include "pages/energy_3/CQMR3885NT.h"

namespace kiv::energy_3 {

kiv::pages::PageCreatorTable PageCreators() {
  // Static, so the entries outlive the call and can back the returned table. A new page needs both
  // its include above and an entry here, or it will not be offered.
  static const kiv::pages::PageCreatorEntry table[] = {
      KIV_PAGE(CQMR3275), KIV_PAGE(CQMR3885), KIV_PAGE(CQMR3808), KIV_PAGE(CQMR3808D), KIV_PAGE(CQMR3808E), KIV_PAGE(CQMR3828N),
      KIV_PAGE(CQMR3275D), KIV_PAGE(CQMR3222N), KIV_PAGE(CQMR3275NT), KIV_PAGE(CQMR3885N), KIV_PAGE(CQMR3885NT),
      KIV_PAGE(CQMR3783), KIV_PAGE(CQMR3783A), KIV_PAGE(CQMR3783T),
  };
  return table;
}

}  // namespace kiv::energy_3
