#include "pages/analog_in_2/Pages.h"

namespace kiv::analog_in_2 {

kiv::pages::PageCreatorTable PageCreators() {
  return {};
}

}  // namespace kiv::analog_in_2
