#pragma once
// The pages this library makes (the factory joins them to their module rows by class name).
#include "pages/base/PageCreators.h"

namespace kiv::temperature_weighing {
kiv::pages::PageCreatorTable PageCreators();
}
