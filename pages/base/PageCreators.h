#pragma once
// A family library's creator table: page class name -> a function making the page. The factory
// joins these to the module rows (core/PageRows.h) by class name.
#include <cstdint>
#include <span>

class CBaseDlgClass;

namespace kiv::pages {

using PageCreator = CBaseDlgClass* (*)(int nComPort, int nAddress, uint32_t nDeviceTypeCode);

struct PageCreatorEntry {
  const char* className;
  PageCreator create;
};

using PageCreatorTable = std::span<const PageCreatorEntry>;

}  // namespace kiv::pages

// One entry of a creator table: KIV_PAGE(CQMR3425) -> new CQMR3425(nComPort, nAddress);
// KIV_PAGE_WITH_CODE(CQMR3574) -> new CQMR3574(nComPort, nAddress, code).
#define KIV_PAGE(Class)                                                                      \
  kiv::pages::PageCreatorEntry {                                                              \
    #Class, [](int nComPort, int nAddress, uint32_t) -> CBaseDlgClass* { return new Class(nComPort, nAddress); } \
  }
#define KIV_PAGE_WITH_CODE(Class)                                                     \
  kiv::pages::PageCreatorEntry {                                                       \
    #Class, [](int nComPort, int nAddress, uint32_t code) -> CBaseDlgClass* {          \
      return new Class(nComPort, nAddress, code);                                      \
    }                                                                                  \
  }
