#pragma once
// The classic energy meter pages this library makes.
#include "pages/base/PageCreators.h"

namespace kiv::energy_3 {
kiv::pages::PageCreatorTable PageCreators();
}
