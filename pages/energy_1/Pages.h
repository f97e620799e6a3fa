#pragma once
// The first energy meter pages this library makes.
#include "pages/base/PageCreators.h"

namespace kiv::energy_1 {
kiv::pages::PageCreatorTable PageCreators();
}
