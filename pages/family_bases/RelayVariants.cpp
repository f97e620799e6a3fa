/*
 * Picks a module's row by suffix, then reads or writes its relays by one of two call families,
 * chosen by the registerAccess flag the caller passes.
 */
#include "pages/family_bases/RelayVariants.h"

#include "core/CQMR8642K_RS485.h"
#include "devicelib/QMR8642K_32.h"

namespace kiv {

const RelayVariant& VariantOf(std::span<const RelayVariant> variants, int32_t suffix) {
  for (const RelayVariant& v : variants)
    if (v.suffix == suffix) return v;
  // The table must hold at least one row: back() on an empty span is undefined.
  return variants.back();
}

int ReadRelays(int32_t hDevice, CDOFunctions& dio, int address, bool registerAccess, uint8_t* states, int count) {
  if (registerAccess) return QMR8642K_DO_GetValue_Addr(hDevice, address, kRelayRegister, states, 0, count - 1);
  return dio.GetDeviceDO(address, states, count);
}

int WriteRelays(int32_t hDevice, int address, bool registerAccess, const uint8_t* states, int count) {
  if (registerAccess) return QMR8642K_DO_SetValue_Addr(hDevice, address, kRelayRegister, states, 0, count - 1);
  return QMR8642K_SetDeviceDO(hDevice, address, states, 0, count - 1);
}

}  // namespace kiv
