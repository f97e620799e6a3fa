/*
 * Shows and switches a module's digital outputs and edits its power-on and safe masks.
 * ReadOutputStart() gathers the values without touching a widget, and ShowOutputStart() or
 * ShowOutputStartAgain() puts them on the page. OlderOutputs holds the last known states and
 * copies them into the mask entries of OutputMasks, which separately keeps the two masks the
 * module holds. Switching an output writes the whole set of states, so the states must be known
 * first.
 */
#include "pages/family_bases/OlderOutputs.h"

#include "core/CQMR8642K_RS485.h"
#include "core/PageRows.h"
#include "core/StatePictures.h"
#include "devicelib/QMR8642K_32.h"
#include "pages/base/CBaseDlgClass.h"
#include "pages/family_bases/OlderWatchdog.h"
#include "pages/base/ReadForm.h"
#include "pages/base/StoredValue.h"
#include "platform/CrtNumbers.h"
#include "platform/DialogBuilder.h"
#include "platform/Form.h"
#include "platform/StatePicture.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace kiv::dio {

// The count is limited by the label ids as well as by kMaxOutputs: 8 outputs with 6 label ids give
// at most 6. The description, state and switch id lists are not measured here, so they must be at
// least as long as the label list.
int OutputCount(const kiv::pages::PageRow& row, const OutputRows& rows) {
  return std::clamp(row.channels.do_, 0, std::min(int(rows.labelIds.size()), kMaxOutputs));
}

// The page's row is dereferenced here, so the page must have it before this object is built.
OlderOutputs::OlderOutputs(CBaseDlgClass& page, const OutputRows& rows, OutputMasks& masks)
    : m_Page(page), m_Rows(rows), m_Masks(masks), m_nChannels(OutputCount(*page.Row(), rows)) {}

// ---- masks ----

void OutputMasks::CreateRows(QGridLayout* grid, int row, int numberWidth) {
  const MaskIds& ids = m_Style.ids;
  // The block layout takes four grid rows, two for each mask, and the compact one takes two.
  // Whatever the caller places below must allow for that.
  if (m_Style.blocks) {
    QWidget* parent = grid->parentWidget();
    const auto block = [&](int at, int shownId, int inputId, int buttonId, const QString& buttonText) {
      QWidget* shown = form::valueEdit(shownId, parent, numberWidth);
      QWidget* input = form::edit(inputId, parent, numberWidth);
      QWidget* set = form::button(buttonId, buttonText, parent);
      form::labelledRow(grid, at, QStringLiteral("原始值"), {shown});
      form::labelledRow(grid, at + 1, QStringLiteral("设定值"), {input, set});
    };
    block(row, ids.safeShown, ids.safeInput, ids.setSafe, QStringLiteral("设置安全值"));
    block(row + 2, ids.powerOnShown, ids.powerOnInput, ids.setPowerOn, QStringLiteral("设置上电值"));
  } else {
    const bool plain = m_Style.plainLabels;
    form::hexMaskRow(grid, row, plain ? QStringLiteral("安全值") : QStringLiteral("原安全值"), ids.safeShown,
                     ids.safeInput, ids.setSafe, QStringLiteral("设置安全值"), numberWidth);
    form::hexMaskRow(grid, row + 1, plain ? QStringLiteral("上电值") : QStringLiteral("原上电值"), ids.powerOnShown,
                     ids.powerOnInput, ids.setPowerOn, QStringLiteral("设置上电值"), numberWidth);
  }
  // Both layouts use the same ids, so one pair of handlers serves either.
  kiv::onClicked(&m_Page, ids.setSafe, [this] { OnBnClickedSetSafeValue(); });
  kiv::onClicked(&m_Page, ids.setPowerOn, [this] { OnBnClickedSetPowerOnValue(); });
}

// The asked flags are stored beside the results so that a failed read can be told from one that
// was not requested; the failure rows in the log depend on this.
ModuleMasks OutputMasks::ReadMasks(CDOFunctions& dio, int address, int channels, bool powerOn, bool safe) {
  ModuleMasks m;
  m.powerOnAsked = powerOn;
  m.safeAsked = safe;
  OutputBytes bytes{};
  if (powerOn) m.powerOn = kiv::FromCall(dio.GetPowerOnValueDO(address, bytes.data(), channels), bytes);
  // The buffer is shared by both reads and is cleared so that power-on bits do not carry over into
  // the safe value.
  bytes = {};
  if (safe) m.safe = kiv::FromCall(dio.GetSafeValueDO(address, bytes.data(), channels), bytes);
  return m;
}

// The reads are independent: one that fails leaves its value unread and the next is still sent.
// The ask travels with the result, so the log can tell a failure from a read left out.
OutputStart ReadOutputStart(int32_t hDevice, CDOFunctions& dio, int address, int channels,
                            const std::function<int(uint8_t* states)>& readOutputs, OutputAsk ask) {
  OutputStart s;
  s.asked = ask;
  int32_t status = 0;
  if (ask.status) s.status = kiv::FromCall(QMR8642K_GetWatchdogStatus(hDevice, address, &status), status);
  s.masks = OutputMasks::ReadMasks(dio, address, channels, ask.powerOn, ask.safe);
  OutputBytes states{};
  if (ask.outputs) s.states = kiv::FromCall(readOutputs(states.data()), states);
  return s;
}

namespace {
namespace older_outputs {

// Each failed read of those asked for is a log row.
void LogStartFailures(const OutputStart& start, const QString& statusFailure, const LogFn& log) {
  if (start.asked.status && !start.status) log(statusFailure);
  if (start.masks.PowerOnFailed()) log(QStringLiteral("获取上电值失败"));
  if (start.masks.SafeFailed()) log(QStringLiteral("获取安全值失败"));
  if (start.asked.outputs && !start.states) log(QStringLiteral("读取DO数字量输出失败"));
}

}  // namespace older_outputs
}  // namespace

// For the first showing. The status is handed over before Tripped() is asked, so that the trip row
// can follow from this reading. The outputs are initialised even when their read failed, which
// also fills in their labels.
void ShowOutputStart(const OutputStart& start, OlderWatchdog& watchdog, OutputMasks& masks, OlderOutputs& outputs,
                     const QString& statusFailure, const LogFn& log, const LogFn& logTrip) {
  if (start.status) watchdog.SetStatus(start.status.Value());
  older_outputs::LogStartFailures(start, statusFailure, log);
  masks.ShowModuleValues(start.masks);
  outputs.Init(start.states);  // not read: grey, no states
  if (watchdog.Tripped()) logTrip(watchdog.OverflowText());
  watchdog.ShowDefaults();
}

// For a repeated read, which may cover just the missing values. Whatever was not read this time
// leaves the page as it was: the outputs are refreshed only with new states, and a trip is logged
// only with a new status, so an old trip is not logged again.
void ShowOutputStartAgain(const OutputStart& start, OlderWatchdog& watchdog, OutputMasks& masks, OlderOutputs& outputs,
                          const QString& statusFailure, const LogFn& log, const LogFn& logTrip) {
  older_outputs::LogStartFailures(start, statusFailure, log);
  if (start.status) {
    watchdog.ShowStatus(start.status);
    if (watchdog.Tripped()) logTrip(watchdog.OverflowText());
  }
  masks.ShowModuleValues(start.masks);
  if (start.states) outputs.Refresh(start.states.Value().data());
}

// Builds the ask for a repeated ReadOutputStart() from what is still unknown. If just the safe
// value is missing, just that one is requested.
OutputAsk MissingOutputStart(const OlderWatchdog& watchdog, const OutputMasks& masks, const OlderOutputs& outputs) {
  return {.status = !watchdog.StatusRead(), .powerOn = !masks.PowerOnKnown(), .safe = !masks.SafeKnown(),
          .outputs = !outputs.StatesKnown()};
}

// Refreshed() keeps the held text where this read brought nothing, so a result with one mask does
// not blank the other.
void OutputMasks::ShowModuleValues(const ModuleMasks& masks) {
  m_PowerOnHeld = m_PowerOnHeld.Refreshed(MaskText(masks.powerOn));
  m_SafeHeld = m_SafeHeld.Refreshed(MaskText(masks.safe));
  kiv::ShowRead(&m_Page, m_Style.ids.powerOnShown, m_PowerOnHeld);
  kiv::ShowRead(&m_Page, m_Style.ids.safeShown, m_SafeHeld);
}

kiv::ReadText OutputMasks::MaskText(const kiv::ReadValue<OutputBytes>& bytes) const {
  return bytes.Map([this](const OutputBytes& b) { return MaskText(b.data()); });
}

// Overwrites both entries with the current output states, including anything the user has typed
// but not yet set.
void OutputMasks::ShowStates(const uint8_t* states) {
  kiv::setItemText(&m_Page, m_Style.ids.safeInput, MaskText(states));
  kiv::setItemText(&m_Page, m_Style.ids.powerOnInput, MaskText(states));
}

// Channel ch becomes bit ch, so states 1, 0, 1, 1 give binary 1101, shown as "0d" with two digits,
// or "0D" in upper case. The shift works on an unsigned word, so the channel count must not exceed
// its width.
QString OutputMasks::MaskText(const uint8_t* bytes) const {
  unsigned word = 0;
  for (int ch = 0; ch < m_nChannels; ++ch) word |= unsigned(bytes[ch] & 1) << ch;
  const QString text = QStringLiteral("%1").arg(word, m_nHexDigits, 16, QLatin1Char('0'));
  return m_Style.upperCase ? text.toUpper() : text;
}

// A text that is no hexadecimal number is refused with the range box: nothing is written. Bits
// above the outputs are dropped.
bool OutputMasks::ExpandMask(const QString& text, uint8_t* bytes) const {
  const std::optional<int64_t> mask = kiv::CheckStoredValue(&m_Page, text, kiv::kRegisterPair, 16);
  if (!mask) return false;
  // The reverse of MaskText(): "0D" on four outputs gives 1, 0, 1, 1, and "1F" gives four ones
  // because bit 4 has no output. The buffer needs room for m_nChannels bytes.
  for (int ch = 0; ch < m_nChannels; ++ch) bytes[ch] = (*mask >> ch) & 1;
  return true;
}

// Shared by both set buttons, with `safe` choosing the call, the log texts and the held value.
// Without a port it returns silently.
void OutputMasks::WriteTyped(int inputId, int shownId, bool safe) {
  if (!m_Page.Port()) return;
  const QString typed = kiv::itemText(&m_Page, inputId);
  std::array<uint8_t, kMaxOutputs> bytes{};
  if (!ExpandMask(typed, bytes.data())) return;
  CDOFunctions& dio = m_Page.Port()->m_DO;
  const int done = safe ? dio.SetSafeValueDO(m_Page.m_nAddress, bytes.data(), m_nChannels)
                        : dio.SetPowerOnValueDO(m_Page.m_nAddress, bytes.data(), m_nChannels);
  if (done) {
    m_Page.Log(safe ? QStringLiteral("设置安全值成功") : QStringLiteral("设置上电值成功"));
    // The mask the module took: the outputs' bits of the typed one, in the field's digits.
    Held(safe) = kiv::ReadOf(MaskText(bytes.data()));
    kiv::ShowRead(&m_Page, shownId, Held(safe));
    // The entry is rewritten too, so dropped bits and missing leading zeros become visible: "1f"
    // typed for four outputs comes back as f, padded to the field's digits.
    kiv::ShowRead(&m_Page, inputId, Held(safe));
  } else {
    m_Page.Log(safe ? QStringLiteral("设置安全值失败") : QStringLiteral("设置上电值失败"));
    ShowHeldAfterRefusal(inputId, shownId, safe);
  }
}

// Exactly one of the two masks is read, because the flags passed on are opposites. A failure
// therefore adds one log row.
ModuleMasks OutputMasks::ReadHeldMask(CDOFunctions& dio, int address, int channels, bool safe, const LogFn& log) {
  const ModuleMasks held = ReadMasks(dio, address, channels, !safe, safe);
  if (held.PowerOnFailed()) log(QStringLiteral("获取上电值失败"));
  if (held.SafeFailed()) log(QStringLiteral("获取安全值失败"));
  return held;
}

// The entry back on the value the module holds: the one last read or accepted, else read again;
// empty (with a row) when that read fails too.
void OutputMasks::ShowHeldAfterRefusal(int inputId, int, bool safe) {
  if (!Held(safe))
    ShowModuleValues(ReadHeldMask(m_Page.Port()->m_DO, m_Page.m_nAddress, m_nChannels, safe,
                                  [this](const QString& text) { m_Page.Log(text); }));
  // Held() is looked up again here because the read above may just have filled it.
  kiv::ShowRead(&m_Page, inputId, Held(safe));
}

void OutputMasks::OnBnClickedSetSafeValue() { WriteTyped(m_Style.ids.safeInput, m_Style.ids.safeShown, true); }
void OutputMasks::OnBnClickedSetPowerOnValue() {
  WriteTyped(m_Style.ids.powerOnInput, m_Style.ids.powerOnShown, false);
}

// ---- output rows ----

QGroupBox* OlderOutputs::CreateGroup(QWidget* parent, const std::function<void(int ch)>& onSwitch) {
  const int n = m_nChannels;
  auto* outputs = new QGroupBox(QStringLiteral("DO 数字量输出"), parent);
  auto* outputsLayout = new QVBoxLayout(outputs);
  auto* blocks = new QHBoxLayout;
  outputsLayout->addLayout(blocks);
  // The picture set belongs to the page; the lambda below refers to it and does not copy it.
  kiv::StatePictures& pictures = m_Page.Pictures();
  auto switchPictures = [&pictures](QWidget* w, int) {
    // The cast relies on the Picture column creating StatePicture widgets; the init callback
    // belongs to that column alone.
    auto* sw = static_cast<kiv::StatePicture*>(w);
    sw->setPictures(pictures.m_hbmDOOn, pictures.m_hbmDOOff, pictures.m_hbmDONone);  // grey until read
    sw->setDoubleClick(kiv::StatePicture::DoubleClick::SecondClick);  // a bitmap push button
    sw->setFocusPolicy(Qt::TabFocus);
  };
  const form::Column columns[] = {
      {.heading = "通道", .kind = form::Kind::Value, .width = 34, .ids = m_Rows.labelIds},
      {.heading = "描述", .kind = form::Kind::Value, .width = m_Rows.descriptionWidth, .ids = m_Rows.descriptionIds},
      {.heading = "状态", .kind = form::Kind::Value, .width = 22, .ids = m_Rows.stateIds, .align = Qt::AlignCenter},
      {.heading = m_Rows.switchHeading, .kind = form::Kind::Picture, .width = 30, .height = 14, .ids = m_Rows.switchIds,
       .init = switchPictures},
  };
  // Full blocks of the row's rows from the left, the last one holding the rest (5 outputs on four
  // rows: four and one), each at the top of the group.
  const int perBlock = std::max(1, m_Rows.blockRows);
  for (int first = 0; first < n; first += perBlock) {
    const form::GridOptions rows{.first = first, .rowLabel = "[%1]", .rowHeight = 16, .vSpacing = 2};
    const form::Grid grid = form::channelGrid(outputs, columns, std::min(perBlock, n - first), rows);
    // The row below the last channel takes the spare height, which keeps a short block's rows
    // together at the top.
    grid.layout()->setRowStretch(grid.gridRow(grid.count()), 1);
    blocks->addLayout(grid.layout(), 0);
  }
  blocks->addStretch(1);
  if (m_Rows.note) outputsLayout->addWidget(new QLabel(QString::fromUtf8(m_Rows.note), outputs));
  outputsLayout->addStretch(1);
  // Each handler captures its own copy of onSwitch, because the parameter is a reference that may
  // not outlive this call, while clicks come later.
  for (int ch = 0; ch < n; ++ch) kiv::onClicked(&m_Page, m_Rows.switchIds[ch], [onSwitch, ch] { onSwitch(ch); });
  return outputs;
}

// The pointer is used only when `read` is true, so it may be null otherwise. It must then hold
// m_nChannels bytes; the rest of the array stays 0.
void OlderOutputs::Init(bool read, const uint8_t* states) {
  OutputBytes bytes{};
  if (read) std::copy(states, states + m_nChannels, bytes.begin());
  Init(read ? kiv::ReadOf(bytes) : kiv::ReadValue<OutputBytes>());
}

// Replaces the states even with an unread value, so earlier ones are forgotten. In that case the
// mask entries keep their text, as there are no states to copy into them.
void OlderOutputs::Init(const kiv::ReadValue<OutputBytes>& states) {
  m_States = states;
  if (m_States) m_Masks.ShowStates(m_States.Value().data());
  for (int ch = 0; ch < m_nChannels; ++ch) {
    kiv::setItemText(&m_Page, m_Rows.labelIds[ch], QString::fromUtf8(m_Rows.labelFormat).arg(ch));
    kiv::setItemText(&m_Page, m_Rows.descriptionIds[ch], QString::fromUtf8(m_Rows.description));
    ShowChannel(ch);
  }
}

// Not yet read: grey, no state.
void OlderOutputs::ShowChannel(int ch) {
  const ReadValue<uint8_t> state = ReadState(ch);
  kiv::ShowRead(&m_Page, m_Rows.switchIds[ch], state.Map([](uint8_t s) { return s != 0; }));
  kiv::ShowRead(&m_Page, m_Rows.stateIds[ch], state.Map([](uint8_t s) { return QString::number(s); }));
}

// Flips one output by writing all of them. A tripped watchdog blocks the write and logs the
// overflow text instead.
void OlderOutputs::Toggle(int ch, bool tripped, const QString& overflowText, const WriteFn& write, const ReadFn& read) {
  if (!m_Page.Port() || ch < 0 || ch >= m_nChannels) return;
  if (tripped) {
    m_Page.Log(overflowText);
    return;
  }
  // The write carries every output, so unknown states must be read first; otherwise switching one
  // channel could change the others. If this read fails, nothing is written.
  if (!m_States) {
    OutputBytes states{};
    if (!read(states.data())) {
      m_Page.Log(QStringLiteral("读取DO数字量输出失败"));
      return;
    }
    // Sets m_States, which the Value() call below needs.
    Refresh(states.data());
  }
  OutputBytes next = m_States.Value();
  // With states 1, 0, 0, 1, toggling channel 1 sends 1, 1, 0, 1.
  next[size_t(ch)] = next[size_t(ch)] ? 0 : 1;
  // The new states are adopted only once the write is accepted. After a refusal m_States and the
  // shown channel stay as they were.
  if (write(next.data())) {
    m_States = kiv::ReadOf(next);
    m_Masks.ShowStates(next.data());
    ShowChannel(ch);
  } else {
    m_Page.Log(QStringLiteral("设置开关量DO失败"));
  }
}

// Greys every channel and makes the next Toggle() read the states before it writes. The mask
// entries are left alone.
void OlderOutputs::Forget() {
  m_States = {};
  for (int ch = 0; ch < m_nChannels; ++ch) ShowChannel(ch);
}

// Takes in m_NChannels fresh bytes and redraws the channels without setting the labels again.
// Passing false for `masks` keeps the mask entries, and so a value being typed there.
void OlderOutputs::Refresh(const uint8_t* states, bool masks) {
  OutputBytes bytes{};
  std::copy(states, states + m_nChannels, bytes.begin());
  m_States = kiv::ReadOf(bytes);
  for (int ch = 0; ch < m_nChannels; ++ch) ShowChannel(ch);
  if (masks) m_Masks.ShowStates(bytes.data());
}

}  // namespace kiv::dio
