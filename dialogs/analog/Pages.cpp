#include "dialogs/analog/Pages.h"

#include "dialogs/analog/CR6352I.h"

namespace kiv::dialogs_analog {

namespace {
const kiv::pages::PageCreatorEntry kPages[] = {
    KIV_PAGE(CR6352I),
};
}  // namespace

kiv::pages::PageCreatorTable PageCreators() { return kPages; }

}  // namespace kiv::dialogs_analog
