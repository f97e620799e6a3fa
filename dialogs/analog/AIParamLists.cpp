/*
 * Maps the class names of parameter lists to functions that build them from a generic ListArgs. A
 * maker returns null when the records it needs are absent; otherwise it constructs the list,
 * creates it under the parent and hands it back as a QWidget. The lists are given pointers into
 * the page's data, so that data has to outlive them.
 */
#include "dialogs/analog/AIParamLists.h"

#include "dialogs/analog/CAIAlarmList.h"
#include "dialogs/analog/CAOParamList.h"
#include "dialogs/analog/CDlgAICommonList.h"
#include "dialogs/analog/CDlgConvert.h"
#include "dialogs/analog/CDlgConvertUpDownList.h"
#include "dialogs/analog/CDlgAIConvertUnitList.h"
#include "dialogs/analog/CDlgKBList.h"
#include "dialogs/analog/CDlgResistanceCompensationList.h"

namespace kiv::dialogs_analog {
namespace {

// The 339D-A and 339D-K modules keep their ranges and alarms at registers of their own.
bool FixedRegisters(const QString& model) {
  return kiv::analog::IsModel(model, "QMR-339D-A") || kiv::analog::IsModel(model, "QMR-339D-K");
}

// The static_casts check nothing at run time, so the caller must fill rangeTable and liveRows with
// exactly these element types for an AI list.
SAIListArgs AIArgs(const kiv::param::ListArgs& a) {
  return {.nDeviceType = a.deviceType,
          .pPort = a.port,
          .strModel = a.model,
          .nAddress = a.address,
          .nChannels = a.channels,
          .pParams = a.aiRecords,
          .pRanges = static_cast<const SRangeTableEntry*>(a.rangeTable),
          .nRanges = a.rangeCount,
          .pLiveRows = static_cast<CAIDlg* const*>(a.liveRows),
          .pFormats = a.formats};
}

// The template keeps the concrete list type, so that each list is created with its own IDD.
template <class List>
QWidget* Made(List* list, QWidget* parent) {
  list->Create(List::IDD, parent);
  return list;
}

// A list made from the AI records and nothing else.
template <class List>
QWidget* MadeFromAIArgs(const kiv::param::ListArgs& a, QWidget* parent) {
  // Only aiRecords is tested, so formats can still be null in the arguments these lists receive.
  return a.aiRecords ? Made(new List(AIArgs(a)), parent) : nullptr;
}

const kiv::param::ListMakerEntry kMakers[] = {
    {"CDlgAICommonList",
     [](const kiv::param::ListArgs& a, QWidget* parent) -> QWidget* {
       if (!a.aiRecords || !a.formats) return nullptr;
       // The base has to be settled before construction, as the list takes it as a constructor
       // argument.
       const int base = FixedRegisters(a.model) ? CDlgAICommonList::kFixedRangeBase : CDlgAICommonList::kRangeBase;
       return Made(new CDlgAICommonList(AIArgs(a), base), parent);
     }},
    {"CAIAlarmList",
     [](const kiv::param::ListArgs& a, QWidget* parent) -> QWidget* {
       if (!a.aiRecords || !a.formats) return nullptr;
       const auto registers = FixedRegisters(a.model) ? CAIAlarmList::kFixedRegisters : CAIAlarmList::Registers{};
       return Made(new CAIAlarmList(AIArgs(a), registers), parent);
     }},
    {"CDlgConvert",
     [](const kiv::param::ListArgs& a, QWidget* parent) -> QWidget* {
       if (!a.aiRecords || !a.formats) return nullptr;
       // This list takes its arguments one by one and gets no range table.
       return Made(new CDlgConvert(a.port, a.model, a.address, a.channels, a.aiRecords,
                                   static_cast<CAIDlg* const*>(a.liveRows), a.formats),
                   parent);
     }},
    {"CDlgKBList", MadeFromAIArgs<CDlgKBList>},
    {"CDlgConvertUpDownList", MadeFromAIArgs<CDlgConvertUpDownList>},
    {"CDlgAIConvertUnitList", MadeFromAIArgs<CDlgAIConvertUnitList>},
    {"CDlgResistanceCompensationList", MadeFromAIArgs<CDlgResistanceCompensationList>},
    {"CAOParamList",
     [](const kiv::param::ListArgs& a, QWidget* parent) -> QWidget* {
       // The AO list needs aoRecords, not aiRecords, and reads the same rangeTable pointer as
       // SRangeEntry, a different struct from the one AIArgs uses.
       if (!a.aoRecords) return nullptr;
       return Made(new CAOParamList(a.port, a.model, a.address, static_cast<const SRangeEntry*>(a.rangeTable),
                                    a.rangeCount, a.channels, static_cast<SAOChannelData*>(a.aoRecords),
                                    static_cast<CAODlg* const*>(a.liveRows)),
                   parent);
     }},
};

}  // namespace

// kMakers has static storage, so a table that refers to it stays valid for the whole run.
kiv::param::ListMakerTable ParamListMakers() { return kMakers; }

}  // namespace kiv::dialogs_analog
