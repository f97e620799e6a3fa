/*
 * Gathers the creators of the twelve output and counter pages into one table that PageCreators
 * returns; a page class needs both its include and its KIV_PAGE row here to be in it.
 */
#include "pages/output_counter/Pages.h"

#include "pages/output_counter/CQMR3201.h"
#include "pages/output_counter/CQMR3353C.h"
#include "pages/output_counter/CQMR3353V.h"
#include "pages/output_counter/CQMR3357.h"
#include "pages/output_counter/CQMR3631.h"
#include "pages/output_counter/CQMR3765.h"
#include "pages/output_counter/CQMR3870.h"
#include "pages/output_counter/CQMR3905.h"
#include "pages/output_counter/CQMR3926.h"
#include "pages/output_counter/CQMR3928.h"
#include "pages/output_counter/CQMR3437.h"
#include "pages/output_counter/CQMR3981.h"

namespace kiv::output_counter {

kiv::pages::PageCreatorTable PageCreators() {
  // Static, so the entries are built once and outlive the call that hands them out.
  static const kiv::pages::PageCreatorEntry table[] = {
      KIV_PAGE(CQMR3201),
      KIV_PAGE(CQMR3353C),
      KIV_PAGE(CQMR3353V),
      KIV_PAGE(CQMR3357),
      KIV_PAGE(CQMR3631),
      KIV_PAGE(CQMR3765),
      KIV_PAGE(CQMR3870),
      KIV_PAGE(CQMR3905),
      KIV_PAGE(CQMR3926),
      KIV_PAGE(CQMR3928),
      KIV_PAGE(CQMR3981),
      KIV_PAGE(CQMR3437),
  };
  return table;
}

}  // namespace kiv::output_counter
