/*
 * One constant table decides which parameter items exist and which list class goes with each.
 * Every row carries a predicate over ListArgs, and the flag-based ones test the record pointer
 * before reading a flag, so a branch without records gets none of those items. Lookup goes by item
 * text alone, across all branches, which works only while no two rows share a text.
 */
#include "pages/base/ParamCategories.h"

#include "pages/base/ChannelParams.h"

namespace kiv::param {
namespace {

// Only the value 1 enables a category; the flags are read from the first record.
bool on(int32_t flag) { return flag == 1; }
bool always(const ListArgs&) { return true; }
bool aiAlarm(const ListArgs& a) { return a.aiRecords && on(a.aiRecords->bAlarm); }
bool aiLine(const ListArgs& a) { return a.aiRecords && on(a.aiRecords->bLineResistance); }
bool aiConvert(const ListArgs& a) { return a.aiRecords && on(a.aiRecords->bConvert); }
// The three sub-lists hang under the conversion item, so they need its flag as well: bConvert 0
// with bKB 1 gives no KB item. aiConvert also does the null check for the dereference that follows
// it.
bool aiKB(const ListArgs& a) { return aiConvert(a) && on(a.aiRecords->bKB); }
bool aiUpDown(const ListArgs& a) { return aiConvert(a) && on(a.aiRecords->bUpDownLimit); }
bool aiUnit(const ListArgs& a) { return aiConvert(a) && on(a.aiRecords->bUnit); }
bool diModes(const ListArgs& a) { return a.diRecords && on(a.diRecords->bHasModeFilter); }
// The flag is a template argument because Category::exists is a plain function pointer and can't
// carry the member to test; each flag thus gets its own function.
template <int32_t SDigitalChannelParam::*Flag>
bool doFlag(const ListArgs& a) {
  return a.doRecords && on(a.doRecords->*Flag);
}
// Goes by the exact model text and ignores doRecords, so this item can exist while the records are
// null.
bool doParamModel(const ListArgs& a) { return a.model == "QMR-3518" || a.model == "QMR-3650N"; }

constexpr int kSubListShift = 90;  // the three conversion sub-lists sit right of the others
constexpr const char* kConvert = "量程换算功能设置";

using B = Branch;
using D = SDigitalChannelParam;
// A parent's row stands before the rows naming it in `under`. The trailing numbers are shiftX,
// then channels: `0, 1` means no shift and one channel.
const Category kCategories[] = {
    {B::AI, "量程设置", nullptr, "CDlgAICommonList", 475, always},
    {B::AI, "报警设置", nullptr, "CAIAlarmList", 489, aiAlarm},
    {B::AI, "线阻补偿设置", nullptr, "CDlgResistanceCompensationList", 524, aiLine},
    {B::AI, kConvert, nullptr, "CDlgConvert", 476, aiConvert},
    {B::AI, "KB值设置", kConvert, "CDlgKBList", 473, aiKB, kSubListShift},
    {B::AI, "上下限值设置", kConvert, "CDlgConvertUpDownList", 481, aiUpDown, kSubListShift},
    {B::AI, "单位设置", kConvert, "CDlgAIConvertUnitList", 484, aiUnit, kSubListShift},
    {B::AO, "AO参数设置", nullptr, "CAOParamList", 444, always},
    {B::DI, "DI模式", nullptr, "CDlgDI_DIModeList", 293, diModes},
    {B::DI, "滤波", nullptr, "CDlgDI_DILatchList", 295, diModes},
    {B::DO, "上电值和安全值", nullptr, "CDlgDO_SafeAndPowerList", 313, doFlag<&D::bHasSafePowerOn>},
    {B::DO, "DO模式", nullptr, "CDlgDO_DOModeList", 296, doFlag<&D::bHasMode>},
    {B::DO, "高到低延时", nullptr, "CDOHiToLowDelayList", 510, doFlag<&D::bHasHighToLowDelay>},
    {B::DO, "低到高延时", nullptr, "CDOLowToHiDelayList", 512, doFlag<&D::bHasLowToHighDelay>},
    // One lock list serves both dual-machine items (the window makes a class once per branch).
    {B::DO, "双机非锁联动", nullptr, "CDlgDO_LockDoubleList", 306, doFlag<&D::bHasDualNonLatching>, 0, 1},
    {B::DO, "双机自锁联动", nullptr, "CDlgDO_LockDoubleList", 306, doFlag<&D::bHasDualSelfLatching>, 0, 1},
    {B::DO, "点动延时", nullptr, "CDlgDO_ClickDelayList", 345, doFlag<&D::bHasJogDelay>},
    {B::DO, "闪闭模式", nullptr, "CDlgDO_FlashOFFList", 350, doFlag<&D::bHasFlashClose>},
    {B::DO, "闪断模式", nullptr, "CDlgDO_FlashBreakList", 356, doFlag<&D::bHasFlashBreak>},
    {B::DOAlarm, "DO参数设置", nullptr, "CDOSingleFunList", 496, doParamModel},
    {B::DOAlarm, "DO报警设置", nullptr, "CDOAlarmList", 501, doFlag<&D::bHasAlarm>},
};

}  // namespace

std::span<const Category> Categories() { return kCategories; }

const char* RootText(Branch branch) {
  switch (branch) {
    case B::AI: return "AI";
    case B::AO: return "AO";
    case B::DI: return "DI";
    case B::DO:
    case B::DOAlarm: return "DO";
  }
  return "";
}

bool PlainRootWhenEmpty(Branch branch) { return branch == B::DI; }

// Root texts such as "DO" match no row and give null. The result points into the static table, so
// it stays valid and must not be freed.
const Category* FindCategory(const QString& text) {
  for (const Category& c : kCategories)
    if (text == QString::fromUtf8(c.text)) return &c;
  return nullptr;
}

}  // namespace kiv::param
