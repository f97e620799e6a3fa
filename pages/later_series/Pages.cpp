/*
 * Gathers the page classes of the later series into one table, from which a caller can make them
 * without including their headers.
 */
#include "pages/later_series/Pages.h"

#include "pages/later_series/CQMR3142.h"
#include "pages/later_series/CQMR323BF.h"
#include "pages/later_series/CQMR3312.h"
#include "pages/later_series/CQMR339D_A.h"
#include "pages/later_series/CQMR339D_K.h"
#include "pages/later_series/CQMR344E.h"
#include "pages/later_series/CQMR3518.h"
#include "pages/later_series/CQMR339D.h"
#include "pages/later_series/CQMR35642.h"
#include "pages/later_series/CQMR3469A.h"
#include "pages/later_series/CQMR3469B.h"
#include "pages/later_series/CQMR3549A.h"
#include "pages/later_series/CQMR3549B.h"
#include "pages/later_series/CQMR3549C.h"
#include "pages/later_series/CQMR3679A.h"
#include "pages/later_series/CQMR3679B.h"
#include "pages/later_series/CQMR3681A.h"
#include "pages/later_series/CQMR3681B.h"
#include "pages/later_series/CQMRE3721N.h"

namespace kiv::later_series {

// A new page needs both its include above and an entry here; with the include alone it compiles
// but is not in the table.
kiv::pages::PageCreatorTable PageCreators() {
  // Static, so the array is built once, on the first call, and outlives it: a result that refers
  // to its entries stays valid after the return.
  static const kiv::pages::PageCreatorEntry table[] = {
      KIV_PAGE(CQMR3469A), KIV_PAGE(CQMR3469B), KIV_PAGE(CQMR3679A),
      KIV_PAGE(CQMR3679B), KIV_PAGE(CQMR3681A), KIV_PAGE(CQMR3681B), KIV_PAGE(CQMR35642), KIV_PAGE(CQMR3312),
      KIV_PAGE(CQMR323BF), KIV_PAGE(CQMR3549A), KIV_PAGE(CQMR3549B), KIV_PAGE(CQMR3549C),
      KIV_PAGE(CQMR3142),
      KIV_PAGE(CQMRE3721N),
      KIV_PAGE(CQMR344E), KIV_PAGE(CQMR339D_K), KIV_PAGE(CQMR339D_A),
      KIV_PAGE(CQMR339D),
      KIV_PAGE(CQMR3518),
  };
  return table;
}

}  // namespace kiv::later_series
