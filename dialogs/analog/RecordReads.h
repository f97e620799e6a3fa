#pragma once
// A channel record's field as a read: its value when the module gave it (kiv::known), else not
// read. The register-level pages' rows and windows draw these (ReadForm.h).
#include "pages/base/ChannelParams.h"
#include "pages/base/ReadValue.h"

#include <type_traits>

namespace kiv::analog {

template <auto Field, class Record>
auto KnownRead(const Record& r) {
  using T = std::remove_cvref_t<decltype(r.*Field)>;
  return kiv::known::Is<Field>(r) ? kiv::ReadOf(T(r.*Field)) : kiv::ReadValue<T>();
}

}  // namespace kiv::analog
