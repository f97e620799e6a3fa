#include "pages/analog_in_1/Pages.h"

namespace kiv::analog_in_1 {

kiv::pages::PageCreatorTable PageCreators() { return {}; }

}  // namespace kiv::analog_in_1
