#pragma once
// The DO, relay and mixed pages of the later series this library makes.
#include "pages/base/PageCreators.h"

namespace kiv::later_series {
kiv::pages::PageCreatorTable PageCreators();
}
