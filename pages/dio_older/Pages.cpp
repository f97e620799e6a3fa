#include "pages/dio_older/Pages.h"

#include "pages/dio_older/CQMR3186.h"
#include "pages/dio_older/CQMR3401.h"
#include "pages/dio_older/CQMR3425.h"
#include "pages/dio_older/CQMR3604.h"
#include "pages/dio_older/CQMR3876.h"

namespace kiv::dio {

kiv::pages::PageCreatorTable PageCreators() {
  static const kiv::pages::PageCreatorEntry table[] = {
      KIV_PAGE(CQMR3425), KIV_PAGE(CQMR3401), KIV_PAGE(CQMR3604), KIV_PAGE(CQMR3186), KIV_PAGE(CQMR3876),
  };
  return table;
}

}  // namespace kiv::dio
