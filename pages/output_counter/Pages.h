#pragma once
// The output and counter pages this library makes.
#include "pages/base/PageCreators.h"

namespace kiv::output_counter {
kiv::pages::PageCreatorTable PageCreators();
}
