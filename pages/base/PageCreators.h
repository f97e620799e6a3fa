#pragma once
// A family library's creator table: page class name -> a function making the page from its module
// row, COM number and address. The factory joins these to the module rows (core/PageRows.h) by
// class name.
#include "core/PageRows.h"

#include <span>
#include <type_traits>

class CBaseDlgClass;

namespace kiv::pages {

using PageCreator = CBaseDlgClass* (*)(const PageRow& row, int nComPort, int nAddress);

struct PageCreatorEntry {
  const char* className;
  PageCreator create;
};

using PageCreatorTable = std::span<const PageCreatorEntry>;

// new Class(row, com, address); classes not yet made with their row take (com, address).
template <class Class>
CBaseDlgClass* MakePage(const PageRow& row, int nComPort, int nAddress) {
  if constexpr (std::is_constructible_v<Class, const PageRow&, int, int>)
    return new Class(row, nComPort, nAddress);
  else
    return new Class(nComPort, nAddress);
}

}  // namespace kiv::pages

// One entry of a creator table: KIV_PAGE(CQMR3425) -> new CQMR3425(row, nComPort, nAddress).
#define KIV_PAGE(Class) \
  kiv::pages::PageCreatorEntry { #Class, &kiv::pages::MakePage<Class> }
// KIV_PAGE_WITH_CODE(CQMR3574) -> new CQMR3574(nComPort, nAddress, row.code).
#define KIV_PAGE_WITH_CODE(Class)                                                                   \
  kiv::pages::PageCreatorEntry {                                                                     \
    #Class, [](const kiv::pages::PageRow& row, int nComPort, int nAddress) -> CBaseDlgClass* {        \
      return new Class(nComPort, nAddress, row.code);                              \
    }                                                                                                \
  }

