#pragma once
// The AC current input and later three-phase meter pages this library makes.
#include "pages/base/PageCreators.h"

namespace kiv::energy_2 {
kiv::pages::PageCreatorTable PageCreators();
}
