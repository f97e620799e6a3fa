#include "pages/dio_older/Pages.h"

#include "pages/dio_older/CQMR3186.h"
#include "pages/dio_older/CQMR3401.h"
#include "pages/dio_older/CQMR3425.h"
#include "pages/dio_older/CQMR3604.h"
#include "pages/dio_older/CQMR3876.h"
// Timer-driven input and combined pages.
#include "pages/dio_older/CQMR3116.h"
#include "pages/dio_older/CQMR3163.h"
#include "pages/dio_older/CQMR3170.h"
#include "pages/dio_older/CQMR3187.h"
#include "pages/dio_older/CQMR3811.h"
#include "pages/dio_older/CQMR3857.h"
// Thread-read and paced pages.
#include "pages/dio_older/CQMR3170DA.h"
#include "pages/dio_older/CQMR3958.h"
#include "pages/dio_older/CQMR3403.h"
#include "pages/dio_older/CQMR3647.h"
#include "pages/dio_older/CQMR3758.h"
// DI and relay page, DI/DO linkage pages.
#include "pages/dio_older/CQMR3749.h"
#include "pages/dio_older/CQMR3387D.h"
#include "pages/dio_older/CQMR3877D.h"

namespace kiv::dio {

kiv::pages::PageCreatorTable PageCreators() {
  static const kiv::pages::PageCreatorEntry table[] = {
      KIV_PAGE(CQMR3425), KIV_PAGE(CQMR3401), KIV_PAGE(CQMR3604), KIV_PAGE(CQMR3186), KIV_PAGE(CQMR3876),
      // Timer-driven input and combined pages.
      KIV_PAGE(CQMR3857), KIV_PAGE(CQMR3163), KIV_PAGE(CQMR3811), KIV_PAGE(CQMR3116), KIV_PAGE(CQMR3187),
      KIV_PAGE(CQMR3170),
      // Thread-read and paced pages.
      KIV_PAGE(CQMR3170DA), KIV_PAGE(CQMR3958), KIV_PAGE(CQMR3647), KIV_PAGE(CQMR3403),
      KIV_PAGE(CQMR3758),
      // DI and relay page, DI/DO linkage pages.
      KIV_PAGE(CQMR3749), KIV_PAGE(CQMR3877D), KIV_PAGE(CQMR3387D),
  };
  return table;
}

}  // namespace kiv::dio
