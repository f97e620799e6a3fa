#include "pages/dio_newer/Pages.h"

namespace kiv::dio_newer {

kiv::pages::PageCreatorTable PageCreators() {
  return {};
}

}  // namespace kiv::dio_newer
