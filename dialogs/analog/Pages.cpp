/*
 * Collects the creators of this folder's two analog pages in one static table and hands it out as
 * a whole.
 */
#include "dialogs/analog/Pages.h"

#include "dialogs/analog/CQMR3574.h"
#include "dialogs/analog/CR6352I.h"
#include "pages/base/PageCreators.h"

namespace kiv::dialogs_analog {

namespace {
const kiv::pages::PageCreatorEntry kPages[] = {
    KIV_PAGE(CR6352I),
    KIV_PAGE(CQMR3574),
};
}  // namespace

kiv::pages::PageCreatorTable PageCreators() { return kPages; }

}  // namespace kiv::dialogs_analog
