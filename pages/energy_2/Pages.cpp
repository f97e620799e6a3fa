/*
 * Gathers the page classes of this family into one table of creator entries and hands it out
 * through a single function, so a caller needs none of the page headers included here.
 */
#include "pages/energy_2/Pages.h"

#include "pages/energy_2/CQMR3107.h"
#include "pages/energy_2/CQMR3107C.h"
#include "pages/energy_2/CQMR3107N.h"
#include "pages/energy_2/CQMR3210.h"
#include "pages/energy_2/CQMR3210A.h"
#include "pages/energy_2/CQMR3210CT.h"
#include "pages/energy_2/CQMR3210H.h"
#include "pages/energy_2/CQMR3210HR.h"
#include "pages/energy_2/CQMR3210HT.h"
#include "pages/energy_2/CQMR3210LC.h"
#include "pages/energy_2/CQMR3210N.h"
#include "pages/energy_2/CQMR3210TS.h"
#include "pages/energy_2/CQMR3407.h"
#include "pages/energy_2/CQMR3828.h"
#include "pages/energy_2/CQMR3828A.h"
#include "pages/energy_2/CQMR3828CX.h"
#include "pages/energy_2/CQMR3650N.h"
#include "pages/energy_2/CQMR3735.h"

namespace kiv::energy_2 {

kiv::pages::PageCreatorTable PageCreators() {
  // A new page needs its header included above and an entry here; the array takes its length from
  // the entries, so no count has to be kept in step.
  static const kiv::pages::PageCreatorEntry table[] = {
      KIV_PAGE(CQMR3407),   KIV_PAGE(CQMR3107),   KIV_PAGE(CQMR3107C),  KIV_PAGE(CQMR3107N),
      KIV_PAGE(CQMR3735),   KIV_PAGE(CQMR3650N),  KIV_PAGE(CQMR3210),   KIV_PAGE(CQMR3210A),
      KIV_PAGE(CQMR3210CT), KIV_PAGE(CQMR3210LC), KIV_PAGE(CQMR3210TS), KIV_PAGE(CQMR3210N),
      KIV_PAGE(CQMR3828),   KIV_PAGE(CQMR3828A),  KIV_PAGE(CQMR3828CX), KIV_PAGE(CQMR3210H),
      KIV_PAGE(CQMR3210HR), KIV_PAGE(CQMR3210HT),
  };
  // The array is static, so its entries outlive this call and a table that refers to them stays
  // valid; a plain local array would be gone on return.
  return table;
}

}  // namespace kiv::energy_2
