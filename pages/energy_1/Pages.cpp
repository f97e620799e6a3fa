/*
 * Gathers the energy pages named below into one table of creator entries and hands it out through
 * PageCreators.
 */
#include "pages/energy_1/Pages.h"

#include "pages/energy_1/CQMR3176.h"
#include "pages/energy_1/CQMR3176N.h"
#include "pages/energy_1/CQMR3452.h"
#include "pages/energy_1/CQMR3452N.h"
#include "pages/energy_1/Meter3386Pages.h"
#include "pages/energy_1/PowerModulePages.h"
#include "pages/energy_1/SinglePhasePages.h"

namespace kiv::energy_1 {

kiv::pages::PageCreatorTable PageCreators() {
  // Static storage keeps the entries alive after the function returns; they are set up on the
  // first call and shared by later ones.
  static const kiv::pages::PageCreatorEntry table[] = {
      KIV_PAGE(CQMR3176),  KIV_PAGE(CQMR3176N), KIV_PAGE(CQMR3452),  KIV_PAGE(CQMR3927),
      KIV_PAGE(CQMR3927A), KIV_PAGE(CQMR3927C), KIV_PAGE(CQMR3927N), KIV_PAGE(CQMR3485),
      KIV_PAGE(CQMR3485N), KIV_PAGE(CQMR3386),  KIV_PAGE(CQMR3386A), KIV_PAGE(CQMR3386N),
      KIV_PAGE(CQMR3672AC), KIV_PAGE(CQMR3672DC),
      KIV_PAGE(CQMR3452N),
  };
  return table;
}

}  // namespace kiv::energy_1
