#pragma once
// The relay records' state fields (output state, power-on and safe value; -1 while never read) as
// reads, and a read stored back in that form, so the mixed and relay pages keep them with no
// "read" test of their own.
#include "pages/base/ChannelParams.h"
#include "pages/base/ReadValue.h"

#include <cstddef>
#include <cstdint>

namespace kiv::later_series {

template <auto Field>
kiv::ReadValue<int32_t> RecordRead(const SDigitalChannelParam& r) {
  return r.*Field < 0 ? kiv::ReadValue<int32_t>() : kiv::ReadOf(int32_t(r.*Field));
}

template <auto Field>
void StoreRead(SDigitalChannelParam& r, const kiv::ReadValue<int32_t>& value) {
  r.*Field = value.ValueOr(-1);
}

// A setting read again: the fresh read when it came, else the value the record holds.
template <auto Field>
void Refresh(SDigitalChannelParam& r, const kiv::ReadValue<int32_t>& fresh) {
  StoreRead<Field>(r, RecordRead<Field>(r).Refreshed(fresh));
}

// One channel of a read of every channel's states.
template <class States>
kiv::ReadValue<int32_t> ChannelRead(const kiv::ReadValue<States>& states, size_t ch) {
  return states.Map([ch](const States& s) { return int32_t(s[ch]); });
}

}  // namespace kiv::later_series
