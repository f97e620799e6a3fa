#pragma once
// The pages this library makes (the factory joins them to their module rows by class name).
#include "pages/base/PageCreators.h"

namespace kiv::eight_channel_in {
kiv::pages::PageCreatorTable PageCreators();
}
