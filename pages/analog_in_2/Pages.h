#pragma once
// The pages this library makes (the factory joins them to their module rows by class name).
#include "pages/base/PageCreators.h"

namespace kiv::analog_in_2 {
kiv::pages::PageCreatorTable PageCreators();
}
