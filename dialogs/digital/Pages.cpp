/*
 * Returns an empty creator table, so no page is made from here.
 */
#include "dialogs/digital/Pages.h"

namespace kiv::dialogs_digital {

kiv::pages::PageCreatorTable PageCreators() { return {}; }

}  // namespace kiv::dialogs_digital
