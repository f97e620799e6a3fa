#pragma once
// The device calls and record fields of the batch lists, as the list tables take them.
#include "dialogs/digital/CBatchList.h"
#include "pages/base/ChannelParams.h"

#include <type_traits>

namespace kiv::batch {

// A record field of a record type, read and written through a type-erased array pointer.
template <class Record, auto Field>
int32_t storedField(const void* records, int ch) {
  return int32_t(static_cast<const Record*>(records)[ch].*Field);
}
// A value stored is one the module gave (read, or taken by a write): its known bit is set.
template <class Record, auto Field>
void storeField(void* records, int ch, int32_t value) {
  kiv::known::Take<Field>(static_cast<Record*>(records)[ch], value);
}
template <class Record, auto Field>
bool knownField(const void* records, int ch) {
  return kiv::known::Is<Field>(static_cast<const Record*>(records)[ch]);
}

// A library range call (h, a, values, first, last, width) as the lists call it.
template <auto Call, int Width>
bool readRange(int32_t h, int a, int32_t* values, int count) {
  return Call(h, a, values, 0, count - 1, Width) != 0;
}
template <auto Call, int Width>
bool writeRange(int32_t h, int a, const int32_t* values, int first, int last) {
  return Call(h, a, values, first, last, Width) != 0;
}
// The same for the range calls without a value width (flags).
template <auto Call>
bool readFlags(int32_t h, int a, int32_t* values, int count) {
  return Call(h, a, values, 0, count - 1) != 0;
}
template <auto Call>
bool writeFlags(int32_t h, int a, const int32_t* values, int first, int last) {
  return Call(h, a, values, first, last) != 0;
}

}  // namespace kiv::batch
