#include "dialogs/analog/Pages.h"

namespace kiv::dialogs_analog {

kiv::pages::PageCreatorTable PageCreators() { return {}; }

}  // namespace kiv::dialogs_analog
