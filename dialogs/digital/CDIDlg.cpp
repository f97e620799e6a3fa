/*
 * Shows one DI channel from the page's record and sends the row's buttons straight to the module.
 * RefreshMode lays the row out for the working mode: it sets the mode text, enables the controls
 * of that mode and blanks the values it has no use for. RefreshValues then redraws just the live
 * values of the same mode, so a changed mode needs RefreshMode first. Both only read the record;
 * of the button handlers, the start/stop one alone writes to it, and only after the module took
 * the command.
 */
#include "dialogs/digital/CDIDlg.h"

#include "core/StatePictures.h"
#include "devicelib/QMR8642K_32.h"
#include "dialogs/digital/KnownReads.h"
#include "pages/base/ReadForm.h"
#include "platform/DialogBuilder.h"
#include "platform/StatePicture.h"

#include <initializer_list>

namespace {
namespace di_dlg {

using kiv::digital::Id;
using kiv::form::Column;
using kiv::form::Kind;

namespace ids {
constexpr int kGroup = 2595, kMode = 2596, kState = 2534, kLatch = 2535, kClearLatch = 1367, kFrequency = 2597,
              kHz = 2615, kPreset = 1575, kCount = 1356, kClearCount = 2598, kOverflow = 2601,
              kClearOverflow = 2599, kCountEnable = 1572;
}  // namespace ids

// Sizes in dialog units.
constexpr int kValueW = 48, kButtonW = 44, kLampW = 28, kLampH = 14;  // a list of them fits a page in the host

// The controls each working mode enables; the other parts are disabled.
enum Part { kNone, kLatchPart, kFrequencyPart, kCounterPart };
// Indexed by Part, so the order of the lists has to follow the enum. The empty first list belongs
// to kNone.
const std::initializer_list<int> kPartIds[] = {
    {},
    {ids::kClearLatch},
    {ids::kFrequency, ids::kHz},
    {ids::kClearCount, ids::kClearOverflow, ids::kCountEnable, ids::kCount, ids::kPreset,
     ids::kOverflow},
};
// One working mode as the row shows it: its text and the single part it enables.
struct ModeView {
  const char* text;
  Part enabled;
};
// Indexed by the record's nMode, in the order of enum Mode below. Both latch modes share one part,
// so they enable the same button.
constexpr ModeView kModes[] = {
    {"DI输入", kNone}, {"计数器", kCounterPart}, {"低到高锁存", kLatchPart}, {"高到低锁存", kLatchPart}, {"频率", kFrequencyPart},
};
enum Mode { kInput, kCounter, kLatchLowHigh, kLatchHighLow, kFrequencyMode };

// The texts of the record's values, not read while never read.
kiv::ReadText FrequencyText(const SDIChannelData& d) {
  // The record holds tenths, so 505 is shown as "50.5". Map runs the conversion only on a value
  // that was read, and an unread one stays unread.
  return kiv::digital::KnownRead<&SDIChannelData::dwFrequency>(d).Map(
      [](uint32_t tenths) { return QString::asprintf("%.1f", double(tenths) / 10.0); });
}
template <auto Field>
kiv::ReadText NumberText(const SDIChannelData& d) {
  return kiv::digital::KnownRead<Field>(d).Map([](auto v) { return QString::number(v); });
}

}  // namespace di_dlg
}  // namespace

CDIDlg::CDIDlg(CQMR8642K_RS485* port, const kiv::PageContext& doc, const QString& model, int address, int channel,
               SDIChannelData* record, QWidget* parent)
    : CLiveRow({port, doc, model, address}, channel, parent), m_pData(record) {
  using namespace di_dlg;
  // The position in this array is the grid column, counted from 0. The frames and the cellAs calls
  // below use those numbers (1 and 2 for the lamps, 11 for the toggle), so a column added or moved
  // here means changing them too.
  const Column columns[] = {
      {.heading = "工作模式", .kind = Kind::Value, .width = kValueW, .idOf = Id(ids::kMode), .headingId = 1465},
      {.heading = "当前状态", .kind = Kind::Picture, .width = kLampW, .height = kLampH, .idOf = Id(ids::kState),
       .headingId = 2620},
      {.heading = "锁存状态", .kind = Kind::Picture, .width = kLampW, .height = kLampH, .idOf = Id(ids::kLatch),
       .headingId = 2613},
      {.kind = Kind::Button, .width = 30, .idOf = Id(ids::kClearLatch), .text = "清除"},
      {.heading = "频率值", .kind = Kind::Value, .width = kValueW, .idOf = Id(ids::kFrequency), .headingId = 2614},
      {.kind = Kind::Label, .width = 12, .idOf = Id(ids::kHz), .text = "HZ"},
      {.heading = "计数初值", .kind = Kind::Value, .width = kValueW, .idOf = Id(ids::kPreset), .headingId = 2586},
      {.heading = "计数值", .kind = Kind::Value, .width = kValueW, .idOf = Id(ids::kCount), .headingId = 2616},
      {.kind = Kind::Button, .width = kButtonW, .idOf = Id(ids::kClearCount), .text = "清除计数值"},
      {.heading = "计数值溢出", .kind = Kind::Value, .width = kValueW, .idOf = Id(ids::kOverflow), .headingId = 2617},
      {.kind = Kind::Button, .width = kButtonW, .idOf = Id(ids::kClearOverflow), .text = "清除溢出值"},
      {.kind = Kind::Toggle, .width = 40, .idOf = Id(ids::kCountEnable), .text = "开始计数", .onText = "停止"},
  };
  const kiv::form::Grid grid = BuildRow(ids::kGroup, "DI", columns);
  // Column ranges with both ends included: the input lamp alone, latch lamp and its button,
  // frequency and its unit, then everything about the counter. Column 0, the mode, stays outside
  // them.
  const SColumnFrame frames[] = {{.id = 2621, .first = 1, .last = 1},
                                 {.id = 2590, .first = 2, .last = 3},
                                 {.id = 2611, .first = 4, .last = 5},
                                 {.id = 2612, .first = 6, .last = 11}};
  FrameColumns(grid, frames);
  kiv::StatePictures& pictures = Pictures();
  m_pState = grid.cellAs<kiv::StatePicture>(0, 1);
  m_pLatch = grid.cellAs<kiv::StatePicture>(0, 2);
  for (kiv::StatePicture* lamp : {m_pState, m_pLatch}) {
    lamp->setPictures(pictures.m_hbmDIOn, pictures.m_hbmDIOff, pictures.m_hbmDIUnknown);
    // The lamps only display, so the Tab key passes them by.
    lamp->setFocusPolicy(Qt::NoFocus);
  }
  m_pCount = grid.cellAs<kiv::form::Toggle>(0, 11);
  kiv::onClicked(this, ids::kClearLatch, [this] { OnBnClickedClearLatch(); });
  kiv::onClicked(this, ids::kClearCount, [this] { OnBnClickedClearCount(); });
  kiv::onClicked(this, ids::kClearOverflow, [this] { OnBnClickedClearOverflow(); });
  kiv::onClicked(this, ids::kCountEnable, [this] { OnBnClickedCountEnable(); });
}

// A value never read (-1) keeps the unknown picture.
void CDIDlg::ShowLamp(kiv::StatePicture* lamp, int32_t value) {
  // Three outcomes: -1 gives an empty read and the unknown picture, 0 the off picture, 1 or more
  // the on picture.
  kiv::ShowRead(lamp, value < 0 ? kiv::ReadValue<bool>() : kiv::ReadOf(value != 0));
}

// Has to follow each change of the record's mode, as RefreshValues neither enables controls nor
// clears what the previous mode left on display.
void CDIDlg::RefreshMode() {
  using namespace di_dlg;
  const int32_t mode = m_pData->nMode;
  // A mode of -1 (never read) or above 4 would index outside kModes; the row then keeps what it
  // shows.
  if (mode < kInput || mode > kFrequencyMode) return;
  const ModeView& view = kModes[mode];
  kiv::setItemText(this, ids::kMode, QString::fromUtf8(view.text));
  // All three parts are visited, so entering a mode also disables the controls of the one before.
  // In mode 1 the six counter controls are enabled, while the clear-latch button and the frequency
  // pair are disabled; in mode 0 no part matches and all are disabled.
  for (Part part : {kLatchPart, kFrequencyPart, kCounterPart})
    for (int id : kPartIds[part]) kiv::enableItem(this, id, part == view.enabled);
  const bool counter = mode == kCounter;
  // What the mode has no use for shows nothing (an overflow only once polled).
  kiv::ShowRead(this, ids::kFrequency, mode == kFrequencyMode ? FrequencyText(*m_pData) : kiv::ReadText());
  kiv::ShowRead(this, ids::kPreset, counter ? NumberText<&SDIChannelData::dwCntInit>(*m_pData) : kiv::ReadText());
  kiv::ShowRead(this, ids::kCount, counter ? NumberText<&SDIChannelData::dwCount>(*m_pData) : kiv::ReadText());
  kiv::ShowRead(this, ids::kOverflow, kiv::ReadText());
  // In the other modes the input lamp keeps its picture until RefreshValues draws it.
  if (mode == kInput) ShowLamp(m_pState, m_pData->nState);
  // Passing -1 outside the latch modes brings up the unknown picture, so an old latch state does
  // not linger after a mode change.
  ShowLamp(m_pLatch, view.enabled == kLatchPart ? m_pData->nLatch : -1);
}

// Touches only what the current mode displays, since RefreshMode has blanked the rest. The input
// lamp is drawn in every mode; with a mode outside 1 to 4 it is the only thing drawn.
void CDIDlg::RefreshValues() {
  using namespace di_dlg;
  ShowLamp(m_pState, m_pData->nState);
  switch (m_pData->nMode) {
    case kCounter:
      kiv::ShowRead(this, ids::kPreset, NumberText<&SDIChannelData::dwCntInit>(*m_pData));
      kiv::ShowRead(this, ids::kCount, NumberText<&SDIChannelData::dwCount>(*m_pData));
      // Here the overflow gets its value from the record, whereas RefreshMode leaves it blank.
      kiv::ShowRead(this, ids::kOverflow, NumberText<&SDIChannelData::nOverflow>(*m_pData));
      break;
    case kLatchLowHigh:
    case kLatchHighLow: ShowLamp(m_pLatch, m_pData->nLatch); break;
    case kFrequencyMode: kiv::ShowRead(this, ids::kFrequency, FrequencyText(*m_pData)); break;
    default: break;
  }
}

// Success changes nothing on the row: the latch lamp follows the record at the next refresh.
void CDIDlg::OnBnClickedClearLatch() {
  if (!QMR8642K_DIClrLatchStat(Handle(), m_Page.address, m_nChannel, m_nChannel)) Log(QStringLiteral("清除锁存状态失败!"));
}

// Only the display is blanked; dwCount in the record is left as it is, and the next RefreshValues
// draws whatever the record then holds. A failed call keeps the number on show and logs a message.
void CDIDlg::OnBnClickedClearCount() {
  using namespace di_dlg;
  if (QMR8642K_DIClrCntVal(Handle(), m_Page.address, m_nChannel, m_nChannel))
    kiv::ShowRead(this, ids::kCount, kiv::ReadText());  // cleared: not read until the next poll
  else
    Log(QStringLiteral("清除计数器失败!"));
}

void CDIDlg::OnBnClickedClearOverflow() {
  using namespace di_dlg;
  if (QMR8642K_DIClrCntOverflow(Handle(), m_Page.address, m_nChannel, m_nChannel))
    kiv::ShowRead(this, ids::kOverflow, kiv::ReadOf(QStringLiteral("0")));  // the module took the clear
  else
    Log(QStringLiteral("清除计数器溢出标志失败!"));
}

void CDIDlg::OnBnClickedCountEnable() {
  // The toggle's present state decides the command: on (counting) sends 0 to stop, off sends 1 to
  // start.
  const int32_t enable = m_pCount->isOn() ? 0 : 1;
  if (!QMR8642K_DISetCntEn(Handle(), m_Page.address, &enable, m_nChannel, m_nChannel)) {
    Log(QStringLiteral("设置计数器使能失败!"));
    return;
  }
  // Record and toggle change together and only after success. On a failure both keep their old
  // state, so the next click sends the same command again.
  kiv::known::Take<&SDIChannelData::bCounting>(*m_pData, enable);
  m_pCount->setOn(enable == 1);
}
