#pragma once
// A channel record's field as a read (kiv::known): the one KnownRead of the DI/DO records serves
// the analog records too. The register-level pages' rows and windows draw these (ReadForm.h).
#include "dialogs/digital/KnownReads.h"

namespace kiv::analog {

using kiv::digital::KnownRead;

}  // namespace kiv::analog
