#pragma once
// A DI or DO record's field as a read: its value when the module gave it (kiv::known), else not
// read. The DI/DO lists, tables and recorded rows draw and record these (ReadForm.h, RecordedRow.h).
#include "pages/base/ChannelParams.h"
#include "pages/base/ReadValue.h"

#include <type_traits>

namespace kiv::digital {

template <auto Field, class Record>
auto KnownRead(const Record& r) {
  using T = std::remove_cvref_t<decltype(r.*Field)>;
  return kiv::known::Is<Field>(r) ? kiv::ReadOf(T(r.*Field)) : kiv::ReadValue<T>();
}

}  // namespace kiv::digital
