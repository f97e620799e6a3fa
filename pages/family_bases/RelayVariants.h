#pragma once
// The eight-relay modules whose DY variant keeps its relays as coils from register 0x10 and whose
// other variants switch them with the named DO calls: the variant by the identity's model suffix,
// and the relays read and written the variant's way.
#include <cstdint>
#include <span>

class CDOFunctions;

namespace kiv {

inline constexpr int32_t kDYSuffix = 0x4459;        // "DY": 'D' in bits 8-15, 'Y' in bits 0-7
inline constexpr int32_t kRelayRegister = 0x10;     // first relay coil of the DY variant

struct RelayVariant {
  int32_t suffix;  // identity record's model suffix; 0 = any other (the last row)
  const char* model;
  const char* caption;
  bool registerAccess;  // relays as coils from kRelayRegister
};

// The row of `suffix`, else the last row.
const RelayVariant& VariantOf(std::span<const RelayVariant> variants, int32_t suffix);

// Any thread; nonzero = done. States are one byte (0 or 1) per relay, relays 0 .. count-1.
int ReadRelays(int32_t hDevice, CDOFunctions& dio, int address, bool registerAccess, uint8_t* states, int count);
int WriteRelays(int32_t hDevice, int address, bool registerAccess, const uint8_t* states, int count);

}  // namespace kiv
