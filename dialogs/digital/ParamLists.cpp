#include "dialogs/digital/ParamLists.h"

#include "dialogs/digital/CDlgDI_DILatchList.h"
#include "dialogs/digital/CDlgDI_DIModeList.h"
#include "dialogs/digital/CDlgDO_DOModeList.h"
#include "dialogs/digital/CDlgDO_LockDoubleList.h"

namespace kiv::dialogs_digital {
namespace {

// A list of the common constructor (port, model, address, channel count, records) made from the
// records of its branch (`records`: the ListArgs member).
#define KIV_PARAM_LIST(Class, records)                                               \
  kiv::param::ListMakerEntry {                                                        \
    #Class, [](const kiv::param::ListArgs& a, QWidget* parent) -> QWidget* {          \
      if (!a.records) return nullptr;                                                 \
      auto* list = new Class(a.port, a.model, a.address, a.channels, a.records);      \
      list->Create(Class::IDD, parent);                                               \
      return list;                                                                    \
    }                                                                                 \
  }

const kiv::param::ListMakerEntry kMakers[] = {
    KIV_PARAM_LIST(CDlgDO_DOModeList, doRecords),
    KIV_PARAM_LIST(CDlgDO_LockDoubleList, doRecords),
    KIV_PARAM_LIST(CDlgDI_DIModeList, diRecords),
    KIV_PARAM_LIST(CDlgDI_DILatchList, diRecords),
};
#undef KIV_PARAM_LIST

}  // namespace

kiv::param::ListMakerTable ParamListMakers() { return kMakers; }

}  // namespace kiv::dialogs_digital
