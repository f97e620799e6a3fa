#pragma once
// The first-series DI, DO and relay pages this library makes.
#include "pages/base/PageCreators.h"

namespace kiv::dio {
kiv::pages::PageCreatorTable PageCreators();
}
