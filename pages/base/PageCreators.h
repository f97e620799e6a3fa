#pragma once
// A family library's creator table: page class name -> a function making the page from its module
// row, COM number and address. The factory joins these to the module rows (core/PageRows.h) by
// class name.
#include "core/PageRows.h"

#include <span>

class CBaseDlgClass;

namespace kiv::pages {

using PageCreator = CBaseDlgClass* (*)(const PageRow& row, int nComPort, int nAddress);

struct PageCreatorEntry {
  const char* className;
  PageCreator create;
};

using PageCreatorTable = std::span<const PageCreatorEntry>;

template <class Class>
CBaseDlgClass* MakePage(const PageRow& row, int nComPort, int nAddress) {
  return new Class(row, nComPort, nAddress);
}

}  // namespace kiv::pages

// One entry of a creator table: KIV_PAGE(CQMR3425) -> new CQMR3425(row, nComPort, nAddress).
#define KIV_PAGE(Class) \
  kiv::pages::PageCreatorEntry { #Class, &kiv::pages::MakePage<Class> }
