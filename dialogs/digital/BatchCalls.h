#pragma once
// The device calls and record fields of the batch lists, as the list tables take them.
#include "dialogs/digital/CBatchList.h"
#include "pages/base/ChannelParams.h"

namespace kiv::batch {

// A record field of a record type, read and written through a type-erased array pointer.
template <class Record, int32_t Record::*Field>
int32_t storedField(const void* records, int ch) {
  return static_cast<const Record*>(records)[ch].*Field;
}
template <class Record, int32_t Record::*Field>
void storeField(void* records, int ch, int32_t value) {
  static_cast<Record*>(records)[ch].*Field = value;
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

}  // namespace kiv::batch
