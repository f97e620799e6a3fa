#pragma once
// The pages this library makes (the factory joins them to their module rows by class name).
#include "pages/base/PageCreators.h"

namespace kiv::alarm_voltage {
kiv::pages::PageCreatorTable PageCreators();
}
