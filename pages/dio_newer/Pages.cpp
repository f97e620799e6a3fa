/*
 * Lists the creators of the newer DO, DI and combined DI/DO pages in one table, so code that opens
 * a page needs only this function, not the page classes.
 */
#include "pages/dio_newer/Pages.h"

#include "pages/dio_newer/CQMR3647C.h"
#include "pages/dio_newer/CQMR3647MA.h"
#include "pages/dio_newer/CQMR3647MB.h"
#include "pages/dio_newer/CQMR3647MC.h"
#include "pages/dio_newer/CQMR3647N.h"
#include "pages/dio_newer/CQMR3806C.h"
#include "pages/dio_newer/CQMR3876AA.h"
#include "pages/dio_newer/CQMR3876BA.h"
#include "pages/dio_newer/CQMR3876CA.h"
#include "pages/dio_newer/CQMR3876CG.h"
#include "pages/dio_newer/CQMR3958N.h"

namespace kiv::dio_newer {

kiv::pages::PageCreatorTable PageCreators() {
  // Static storage keeps the entries in place after the call returns, so the result may refer to
  // them without owning a copy.
  static const kiv::pages::PageCreatorEntry table[] = {
      // Per-channel DO pages.
      KIV_PAGE(CQMR3806C), KIV_PAGE(CQMR3876AA), KIV_PAGE(CQMR3876BA), KIV_PAGE(CQMR3876CA), KIV_PAGE(CQMR3876CG),
      // Per-channel DI pages.
      KIV_PAGE(CQMR3958N),
      // DI/DO pages.
      KIV_PAGE(CQMR3647N),
      KIV_PAGE(CQMR3647MB),
      // DI/DO tab pages.
      KIV_PAGE(CQMR3647C), KIV_PAGE(CQMR3647MA), KIV_PAGE(CQMR3647MC),
  };
  return table;
}

}  // namespace kiv::dio_newer
