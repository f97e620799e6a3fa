#include "dialogs/analog/Pages.h"

#include "dialogs/analog/CQMR3574.h"
#include "pages/base/PageCreators.h"

namespace kiv::dialogs_analog {

namespace {
const kiv::pages::PageCreatorEntry kCreators[] = {
    KIV_PAGE_WITH_CODE(CQMR3574),
};
}  // namespace

kiv::pages::PageCreatorTable PageCreators() { return kCreators; }

}  // namespace kiv::dialogs_analog
