#include "pages/dio_newer/CQMR3647C_DIMode.h"

#include "core/StatePictures.h"
#include "pages/dio_newer/NewerDIModels.h"
#include "platform/CrtNumbers.h"
#include "platform/DialogBuilder.h"
#include "platform/Dialogs.h"
#include "platform/StatePicture.h"
#include "platform/WindowMessages.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QPushButton>

#include <optional>

namespace {
namespace qmr3647c_di_mode {

using namespace kiv::dio_newer;
namespace mids = kiv::dio_newer::diids;
using kiv::form::Kind;

enum Group { kSettings, kReverse, kFilter, kLow, kHigh, kState, kLatch, kFrequency, kCount, kOverflow, kInit, kGroups };
constexpr int kEditWidth = 50;

// clang-format off
const ModeRow kRows[] = {
    {kAlwaysShown, {{{Kind::Label, mids::kModeCaption, "DI模式"}, {Kind::Combo, mids::kMode, "", 70}}}},
    {kSeparatorLine, {}},
    {kSettings,  {{{Kind::Label, mids::kSettings, "参数配置："}}}},
    {kReverse,   {{{Kind::Check, mids::kReverse, "反向信号"}}}},
    {kFilter,    {{{Kind::Check, mids::kFilter, "滤波使能"}}}},
    {kLow,       {{{Kind::Label, mids::kLowCaption, "低信号最小宽度"}, {Kind::Edit, mids::kLowWidth, "", kEditWidth}, {Kind::Label, mids::kLowUnit, "ms"}, {Kind::Button, mids::kSetLow, "设置"}}}},
    {kHigh,      {{{Kind::Label, mids::kHighCaption, "高信号最小宽度"}, {Kind::Edit, mids::kHighWidth, "", kEditWidth}, {Kind::Label, mids::kHighUnit, "ms"}, {Kind::Button, mids::kSetHigh, "设置"}}}},
    {kState,     {{{Kind::Label, mids::kStateCaption, "DI状态"}, {Kind::Picture, mids::kStateLamp, ""}}}},
    {kLatch,     {{{Kind::Label, mids::kLatchCaption, "锁存状态"}, {Kind::Picture, mids::kLatchLamp, ""}, {Kind::Button, mids::kClearLatch, "清除锁存"}}}},
    {kFrequency, {{{Kind::Label, mids::kFrequencyCaption, "频率值"}, {Kind::Value, mids::kFrequency, "", kEditWidth}, {Kind::Label, mids::kFrequencyUnit, "Hz"}}}},
    {kCount,     {{{Kind::Label, mids::kCountCaption, "计数值"}, {Kind::Value, mids::kCount, "", kEditWidth}, {Kind::Button, mids::kCountRun, "开始"}, {Kind::Button, mids::kClearCount, "清除"}}}},
    {kOverflow,  {{{Kind::Button, mids::kClearOverflow, "清除溢出标志"}, {Kind::Value, mids::kOverflow, "", kEditWidth}}}},
    {kInit,      {{{Kind::Label, mids::kInitCaption, "计数初值"}, {Kind::Edit, mids::kCountInit, "", kEditWidth}, {Kind::Button, mids::kSetInit, "设置"}}}},
    {kSeparatorLine, {}},
    {kAlwaysShown, {{{Kind::Button, mids::kApplyToAll, "应用所有配置到所有通道"}}}},
};
// clang-format on

constexpr uint32_t Bits(std::initializer_list<Group> groups) {
  uint32_t mask = 0;
  for (Group g : groups) mask |= 1u << g;
  return mask;
}
// Groups shown by input mode 0..4; other modes show none.
constexpr uint32_t kShownByMode[kDIModes] = {
    Bits({kSettings, kReverse, kFilter, kLow, kHigh, kState}),
    Bits({kSettings, kReverse, kFilter, kLow, kHigh, kCount, kOverflow, kInit}),
    Bits({kSettings, kReverse, kLatch}),
    Bits({kSettings, kReverse, kLatch}),
    Bits({kFrequency}),
};

QString Unsigned(uint32_t v) { return QString::asprintf("%u", v); }
// A value never read shows empty.
QString Shown(const SDIModeValues& v, uint32_t bit, uint32_t value) { return v.known & bit ? Unsigned(value) : QString(); }
QString ShownSigned(const SDIModeValues& v, uint32_t bit, int32_t value) {
  return v.known & bit ? QString::number(value) : QString();
}

}  // namespace qmr3647c_di_mode
}  // namespace

CQMR3647C_DIMode::CQMR3647C_DIMode(kiv::MessageTarget* page, const kiv::pages::PageRow& row, int nComPort, int nAddress,
                                   int nChannel)
    : CTabModeDialog(page, row, nComPort, nAddress, nChannel) {}

CQMR3647C_DIMode::~CQMR3647C_DIMode() { m_bClosing = true; }

void CQMR3647C_DIMode::CreateControls(unsigned) {
  using namespace qmr3647c_di_mode;
  setLayout(BuildModeRows(this, kRows, kGroups, m_Groups));
  m_pStateLamp = kiv::itemAs<kiv::StatePicture>(this, mids::kStateLamp);
  m_pLatchLamp = kiv::itemAs<kiv::StatePicture>(this, mids::kLatchLamp);
  kiv::StatePictures& pictures = Pictures();
  m_pStateLamp->setPictures(pictures.m_hbmDIOn, pictures.m_hbmDIOff, pictures.m_hbmDIUnknown);
  m_pLatchLamp->setPictures(pictures.m_hbmDOOn, pictures.m_hbmDOOff, pictures.m_hbmDOUnknown);

  connect(kiv::comboItem(this, mids::kMode), &QComboBox::activated, this, [this] { OnCbnSelchangeMode(); });
  // The page stores what the module took and the box then shows the stored value.
  kiv::onClicked(this, mids::kReverse, [this] {
    Request(WM_DI_SET_REVERSE, kiv::isChecked(this, mids::kReverse) == kiv::BST_CHECKED ? 1u : 0u);
  });
  kiv::onClicked(this, mids::kFilter, [this] {
    Request(WM_DI_SET_FILTER, kiv::isChecked(this, mids::kFilter) == kiv::BST_CHECKED ? 1u : 0u);
  });
  // The page stores a value the module took (CQMR3647C::OnDIRequest).
  struct Edit {
    int button, id;
    unsigned msg;
  };
  const Edit edits[] = {
      {mids::kSetLow, mids::kLowWidth, WM_DI_SET_LOW_WIDTH},
      {mids::kSetHigh, mids::kHighWidth, WM_DI_SET_HIGH_WIDTH},
      {mids::kSetInit, mids::kCountInit, WM_DI_SET_COUNT_INIT},
  };
  for (const Edit& e : edits) {
    kiv::onClicked(this, e.button, [this, e] {
      const std::optional<uint32_t> v = Decimal(e.id);
      if (!v) return;
      Request(e.msg, *v);
    });
  }
  kiv::onClicked(this, mids::kCountRun, [this] { OnBnClickedCountRun(); });
  kiv::onClicked(this, mids::kClearCount, [this] { Request(WM_DI_CLEAR_COUNT, 0); });
  kiv::onClicked(this, mids::kClearOverflow, [this] { Request(WM_DI_CLEAR_OVERFLOW, 0); });
  kiv::onClicked(this, mids::kClearLatch, [this] { Request(WM_DI_CLEAR_LATCH, 0); });
  kiv::onClicked(this, mids::kApplyToAll, [this] { OnBnClickedApplyToAll(); });
}

bool CQMR3647C_DIMode::OnInitDialog() {
  using namespace qmr3647c_di_mode;
  QComboBox* mode = kiv::comboItem(this, mids::kMode);
  mode->clear();
  for (const char* text : kDIModeTexts) kiv::addComboItem(mode, QString::fromUtf8(text));
  // No mode until the module's is read: no selection, none of the modes' rows.
  kiv::setComboSelection(mode, -1);
  m_pStateLamp->setState(kiv::PictureState::Unknown);
  m_pLatchLamp->setState(kiv::PictureState::Unknown);
  ShowModeControls(kiv::dio_newer::kModeNotRead);
  return true;
}

// A value other than 0 and 1 (one not read) shows the unknown picture.
void CQMR3647C_DIMode::ShowLamp(kiv::StatePicture* lamp, int32_t value) {
  if (value == 0 || value == 1) lamp->setOn(value == 1);
  else lamp->setState(kiv::PictureState::Unknown);
}

void CQMR3647C_DIMode::ShowStored(unsigned msg) {
  using namespace qmr3647c_di_mode;
  if (m_bClosing) return;
  const auto check = [this](int id, uint32_t bit, int32_t value) {
    kiv::setCheck(this, id, !(m_Values.known & bit) ? kiv::BST_INDETERMINATE : value == 1 ? kiv::BST_CHECKED : kiv::BST_UNCHECKED);
  };
  switch (msg) {
    case WM_DI_SET_MODE: {
      const bool known = (m_Values.known & SDIModeValues::kMode) && m_Values.mode >= 0 && m_Values.mode < kDIModes;
      kiv::setComboSelection(kiv::comboItem(this, mids::kMode), known ? m_Values.mode : -1);
      ShowModeControls(known ? m_Values.mode : -1);
      break;
    }
    case WM_DI_SET_REVERSE: check(mids::kReverse, SDIModeValues::kReverse, m_Values.reverse); break;
    case WM_DI_SET_FILTER: check(mids::kFilter, SDIModeValues::kFilter, m_Values.filter); break;
    case WM_DI_SET_LOW_WIDTH: kiv::setItemText(this, mids::kLowWidth, Shown(m_Values, SDIModeValues::kLow, m_Values.lowWidth)); break;
    case WM_DI_SET_HIGH_WIDTH:
      kiv::setItemText(this, mids::kHighWidth, Shown(m_Values, SDIModeValues::kHigh, m_Values.highWidth));
      break;
    case WM_DI_SET_COUNT_INIT:
      kiv::setItemText(this, mids::kCountInit, Shown(m_Values, SDIModeValues::kInit, m_Values.countInit));
      break;
    default: break;
  }
}

void CQMR3647C_DIMode::ShowCounting(bool counting) {
  using namespace qmr3647c_di_mode;
  m_bCounting = counting;
  if (!m_bClosing) kiv::setItemText(this, mids::kCountRun, counting ? QStringLiteral("停止") : QStringLiteral("开始"));
}

void CQMR3647C_DIMode::ShowFrequency() {
  using namespace qmr3647c_di_mode;
  kiv::setItemText(this, mids::kFrequency,
                   m_Values.known & SDIModeValues::kFrequency ? QString::asprintf("%0.1f", double(m_Values.frequency) / 10.0)
                                                              : QString());
}

void CQMR3647C_DIMode::OnTabRefresh() {
  using namespace qmr3647c_di_mode;
  ShowStored(WM_DI_SET_MODE);
  ShowLamp(m_pStateLamp, m_Values.state);
  for (unsigned msg : {WM_DI_SET_REVERSE, WM_DI_SET_FILTER, WM_DI_SET_LOW_WIDTH, WM_DI_SET_HIGH_WIDTH, WM_DI_SET_COUNT_INIT})
    ShowStored(msg);
  kiv::setItemText(this, mids::kCount, Shown(m_Values, SDIModeValues::kCount, m_Values.count));
  kiv::setItemText(this, mids::kOverflow, ShownSigned(m_Values, SDIModeValues::kOverflow, m_Values.overflow));
  ShowLamp(m_pLatchLamp, m_Values.latch);
  ShowFrequency();
}

void CQMR3647C_DIMode::OnLiveRefresh(bool force) {
  using namespace qmr3647c_di_mode;
  if (!force && !isVisible()) return;
  const int32_t mode = m_Values.mode;
  // A mode not read yet is no bad mode: nothing to show.
  if (!(m_Values.known & SDIModeValues::kMode)) return;
  // The refresh comes every second: a bad mode is reported once.
  if (ReportBadMode(mode, kDIModes, QStringLiteral("DI模式值超范围"))) {
    kiv::setComboSelection(kiv::comboItem(this, mids::kMode), -1);
    return;
  }
  switch (mode) {
    case 0:
      ShowLamp(m_pStateLamp, m_Values.state);
      break;
    case 1:
      kiv::setItemText(this, mids::kCount, Shown(m_Values, SDIModeValues::kCount, m_Values.count));
      kiv::setItemText(this, mids::kOverflow, ShownSigned(m_Values, SDIModeValues::kOverflow, m_Values.overflow));
      break;
    case 4:
      ShowFrequency();
      break;
    default:
      ShowLamp(m_pLatchLamp, m_Values.latch);
  }
}

void CQMR3647C_DIMode::OnParamRefresh(int code, int32_t value) {
  using namespace qmr3647c_di_mode;
  if (m_bClosing) return;
  switch (code) {
    case refresh::kDIMode:
      m_Values.mode = value;
      m_Values.known |= SDIModeValues::kMode;
      kiv::setComboSelection(kiv::comboItem(this, mids::kMode), value >= 0 && value < kDIModes ? value : -1);
      ShowModeControls(value);
      break;
    case refresh::kDICount:
    case refresh::kDICountCleared:
      m_Values.count = uint32_t(value);
      m_Values.known |= SDIModeValues::kCount;
      kiv::setItemText(this, mids::kCount, Unsigned(m_Values.count));
      break;
    case refresh::kDIOverflow:
      m_Values.overflow = value;
      m_Values.known |= SDIModeValues::kOverflow;
      kiv::setItemText(this, mids::kOverflow, QString::number(value));
      break;
    case refresh::kDILatch:
      m_Values.latch = value;
      ShowLamp(m_pLatchLamp, value);
      break;
    default:
      break;
  }
}

void CQMR3647C_DIMode::ShowModeControls(int32_t mode) {
  using namespace qmr3647c_di_mode;
  if (m_bClosing) return;
  // Not read yet: the form as it comes, with its heading; a mode of no row: nothing.
  const uint32_t unread = 1u << kSettings;
  ShowModeGroups(m_Groups, mode >= 0 && mode < kDIModes ? kShownByMode[mode] : mode == kModeNotRead ? unread : 0u);
}

void CQMR3647C_DIMode::OnCbnSelchangeMode() {
  using namespace qmr3647c_di_mode;
  Request(WM_DI_SET_MODE, uint32_t(kiv::comboSelection(kiv::comboItem(this, mids::kMode))));
}

// The caption follows once the module took the enable (the page calls ShowCounting).
void CQMR3647C_DIMode::OnBnClickedCountRun() {
  using namespace qmr3647c_di_mode;
  Request(WM_DI_SET_COUNT_ENABLE, m_bCounting ? 0u : 1u);
}

void CQMR3647C_DIMode::OnBnClickedApplyToAll() {
  using namespace qmr3647c_di_mode;
  SDIApplyRecord record;
  record.mode = kiv::comboSelection(kiv::comboItem(this, mids::kMode));
  // A box not read (nor clicked) sends nothing for its setting.
  const auto box = [this](int id) {
    const int state = kiv::isChecked(this, id);
    return state == kiv::BST_INDETERMINATE ? -1 : state == kiv::BST_CHECKED ? 1 : 0;
  };
  if (record.mode == 0 || record.mode == 1) {
    record.reverse = box(mids::kReverse);
    record.filter = box(mids::kFilter);
    // A refused value sends nothing.
    const std::optional<uint32_t> low = Decimal(mids::kLowWidth);
    if (!low) return;
    const std::optional<uint32_t> high = Decimal(mids::kHighWidth);
    if (!high) return;
    record.lowWidth = *low;
    record.highWidth = *high;
    if (record.mode == 1) {
      const std::optional<uint32_t> init = Decimal(mids::kCountInit);
      if (!init) return;
      record.countInit = *init;
    }
  } else if (record.mode == 2 || record.mode == 3) {
    record.reverse = box(mids::kReverse);
  }
  // The record lives on this stack for the duration of the send.
  kiv::sendMessage(m_pPageWindow, WM_DI_APPLY_MODE, WPARAM(m_nChannel), reinterpret_cast<LPARAM>(&record));
}
