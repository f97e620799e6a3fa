/*
 * Runs one channel's live output row: the constructor builds the controls and wires their clicks,
 * the two refresh methods paint them from the page's record, and the click handlers call the
 * module directly. Switching the output, starting a pulse run and appending pulses change the
 * record only after the module has accepted the write, so a later refresh shows what was written.
 * The two stop buttons leave the record alone. A negative mode or state in the record means it was
 * never read, and the pulse controls are usable only in mode 3.
 */
#include "dialogs/digital/CDODlg.h"

#include "core/StatePictures.h"
#include "devicelib/QMR8642K_32.h"
#include "dialogs/digital/DOChannelModels.h"
#include "dialogs/digital/KnownReads.h"
#include "pages/base/ReadForm.h"
#include "pages/base/StoredValue.h"
#include "platform/CrtNumbers.h"
#include "platform/DialogBuilder.h"
#include "platform/Dialogs.h"
#include "platform/StatePicture.h"

#include <QLineEdit>

namespace {
namespace do_dlg {

using kiv::digital::Id;
using kiv::form::Column;
using kiv::form::Kind;

namespace ids {
constexpr int kGroup = 2595, kMode = 2596, kIcon = 57349, kLowWidth = 1358, kHighWidth = 1359, kPulseCount = 1354,
              kStart = 2196, kStop = 2197, kAppendCount = 1355, kAppend = 2198, kStopAppend = 2200;
}  // namespace ids

// Index of the pulse mode in kDOModeTexts and also the highest mode RefreshParams accepts.
constexpr int kPulseMode = 3;
constexpr int kValueW = 44, kButtonW = 26;
constexpr int kWidthValue = 4;  // value width of the pulse calls

// Same order as the values array in RefreshParams, which walks both with one index; reordering one
// alone would show a number in the wrong edit.
const int kPulseEdits[] = {ids::kLowWidth, ids::kHighWidth, ids::kPulseCount, ids::kAppendCount};
const int kPulseButtons[] = {ids::kStart, ids::kStop, ids::kAppend, ids::kStopAppend};

// Widths and counts are 32 bits unsigned.
QString CountText(int32_t value) { return QString::number(uint32_t(value)); }

}  // namespace do_dlg
}  // namespace

CDODlg::CDODlg(CQMR8642K_RS485* port, const kiv::PageContext& doc, const QString& model, int address, int channel,
               SDigitalChannelParam* record, QWidget* parent)
    : CLiveRow({port, doc, model, address}, channel, parent), m_pData(record) {
  using namespace do_dlg;
  const Column columns[] = {
      {.heading = "工作模式", .kind = Kind::Value, .width = 60, .idOf = Id(ids::kMode), .headingId = 1465},
      {.heading = "当前状态", .kind = Kind::Picture, .width = 34, .height = 14, .idOf = Id(ids::kIcon),
       .headingId = 2620},
      {.heading = "低电平宽度", .kind = Kind::Value, .width = kValueW, .idOf = Id(ids::kLowWidth), .headingId = 2273},
      {.heading = "高电平宽度", .kind = Kind::Value, .width = kValueW, .idOf = Id(ids::kHighWidth), .headingId = 2275},
      {.heading = "脉冲个数", .kind = Kind::Edit, .width = kValueW, .idOf = Id(ids::kPulseCount), .headingId = 2278},
      {.kind = Kind::Button, .width = kButtonW, .idOf = Id(ids::kStart), .text = "开始"},
      {.kind = Kind::Button, .width = kButtonW, .idOf = Id(ids::kStop), .text = "停止"},
      {.heading = "追加个数", .kind = Kind::Edit, .width = kValueW, .idOf = Id(ids::kAppendCount), .headingId = 2280},
      {.kind = Kind::Button, .width = kButtonW, .idOf = Id(ids::kAppend), .text = "追加"},
      {.kind = Kind::Button, .width = kButtonW, .idOf = Id(ids::kStopAppend), .text = "停止"},
  };
  const kiv::form::Grid grid = BuildRow(ids::kGroup, "DO", columns);
  // The ten columns above are numbered 0 to 9: the mode is 0, the icon 1, and the widths, counts
  // and buttons 2 to 9. These frames and the cellAs call below use those numbers, so a column
  // inserted above shifts them.
  const SColumnFrame frames[] = {{.id = 2621, .first = 1, .last = 1}, {.id = 2610, .first = 2, .last = 9}};
  FrameColumns(grid, frames);
  kiv::StatePictures& pictures = Pictures();
  m_pIcon = grid.cellAs<kiv::StatePicture>(0, 1);
  m_pIcon->setPictures(pictures.m_hbmDOOn, pictures.m_hbmDOOff, pictures.m_hbmDOUnknown);
  connect(m_pIcon, &kiv::StatePicture::clicked, this, [this] { OnStnClickedOutputIcon(); });
  connect(m_pIcon, &kiv::StatePicture::doubleClicked, this, [this] { OnStnDblclickOutputIcon(); });
  kiv::onClicked(this, ids::kStart, [this] { OnBnClickedStartPulse(); });
  kiv::onClicked(this, ids::kStop, [this] { OnBnClickedStopPulse(); });
  kiv::onClicked(this, ids::kAppend, [this] { OnBnClickedAppendPulses(); });
  kiv::onClicked(this, ids::kStopAppend, [this] { OnBnClickedStopAppend(); });
}

// Any nonzero state counts as on, so 1 and 5 give the same picture. Both refreshes use this, and
// so does the icon click after each change of nState.
void CDODlg::ShowState() {
  // A state never read (-1) keeps the unknown picture.
  const int32_t state = m_pData->nState;
  kiv::ShowRead(m_pIcon, state < 0 ? kiv::ReadValue<bool>() : kiv::ReadOf(state != 0));
}

// Repaints the whole row. The state goes first because it must be shown even when an unusable mode
// ends the method early.
void CDODlg::RefreshParams() {
  using namespace do_dlg;
  ShowState();
  const int32_t mode = m_pData->nMode;
  // The check also keeps the index into kDOModeTexts within 0 to 3.
  if (mode < 0 || mode > kPulseMode) return;  // never read (-1) or of no text: the row stays as it is
  kiv::setItemText(this, ids::kMode, QString::fromUtf8(kiv::digital::kDOModeTexts[mode]));
  const bool pulse = mode == kPulseMode;
  using D = SDigitalChannelParam;
  using kiv::digital::KnownRead;
  const D& d = *m_pData;
  // A width or count never read shows nothing; outside pulse mode none shows.
  const kiv::ReadValue<int32_t> values[] = {KnownRead<&D::nPulseLowWidth>(d), KnownRead<&D::nPulseHighWidth>(d),
                                            KnownRead<&D::nPulseCount>(d), KnownRead<&D::nPulseAppendCount>(d)};
  // With mode 3 and a low width of 250, the first edit is enabled and shows 250; with mode 1 all
  // four edits are disabled and show nothing.
  for (int i = 0; i < 4; ++i) {
    kiv::enableItem(this, kPulseEdits[i], pulse);
    kiv::ShowRead(this, kPulseEdits[i], pulse ? values[i].Map(CountText) : kiv::ReadText());
  }
  // The loop above enables the widths in pulse mode, but this row has no handler that writes them,
  // so they must stay read-only.
  for (int id : {ids::kLowWidth, ids::kHighWidth}) kiv::itemAs<QLineEdit>(this, id)->setReadOnly(true);
  for (int id : kPulseButtons) kiv::enableItem(this, id, pulse);
}

// Updates less than RefreshParams: the mode text, the widths and the enabled states are not
// touched, so a changed mode becomes visible only through RefreshParams.
void CDODlg::RefreshValues() {
  using namespace do_dlg;
  ShowState();
  if (m_pData->nMode != kPulseMode) return;
  // A count the user is typing stays unless one was set; a count whose poll failed is not read.
  using D = SDigitalChannelParam;
  using kiv::digital::KnownRead;
  // OnBnClickedStartPulse sets this flag for a nonzero count and clears it for 0, so starting a
  // continuous output leaves the edit to the user.
  if (m_pData->bPulseCountSet) kiv::ShowRead(this, ids::kPulseCount, KnownRead<&D::nPulseCount>(*m_pData).Map(CountText));
  if (m_pData->bAppendCountSet)
    kiv::ShowRead(this, ids::kAppendCount, KnownRead<&D::nPulseAppendCount>(*m_pData).Map(CountText));
}

// A state never read is read first: the opposite of an unread state is not known.
void CDODlg::OnStnClickedOutputIcon() {
  if (m_pData->nState < 0) {
    int32_t read = 0;
    // The channel is passed as both ends of the range, so one int32_t holds the whole result. On
    // failure nState stays negative and no write is attempted.
    if (!QMR8642K_DOGetStat(Handle(), m_Page.address, &read, m_nChannel, m_nChannel)) {
      Log(QStringLiteral("获取DO输出状态失败!"));
      return;
    }
    m_pData->nState = read;
    ShowState();
  }
  // A held 0 becomes 1; a held 1, or any other nonzero value, becomes 0.
  const int32_t state = m_pData->nState != 0 ? 0 : 1;
  // The call reports success with exactly 1; a refusal leaves the module's state shown.
  if (QMR8642K_DOSetStat(Handle(), m_Page.address, &state, m_nChannel, m_nChannel) != 1) {
    Log(QStringLiteral("设置DO输出状态失败!"));
    return;
  }
  m_pData->nState = state;
  ShowState();
}

// Shows a hint to click once and writes nothing; in pulse mode no box appears.
void CDODlg::OnStnDblclickOutputIcon() {
  using namespace do_dlg;
  if (m_pData->nMode != kPulseMode) kiv::appMessageBox(this, QStringLiteral("请单击操作"));
}

// Used by both the start and the stop button. The address of the by-value parameter serves as a
// one-element array for a range of one channel. Any nonzero result counts as success here, while
// the state write needs exactly 1. The record is left to the caller.
bool CDODlg::WritePulseCount(int32_t count) {
  using namespace do_dlg;
  return QMR8642K_DOSetPulseCount(Handle(), m_Page.address, &count, m_nChannel, m_nChannel, kWidthValue) != 0;
}

// Does for the append count what WritePulseCount does for the pulse count, with the same success
// test and without touching the record.
bool CDODlg::WriteAppendCount(int32_t count) {
  using namespace do_dlg;
  return QMR8642K_DOSetPulseAddCount(Handle(), m_Page.address, &count, m_nChannel, m_nChannel, kWidthValue) != 0;
}

void CDODlg::OnBnClickedStartPulse() {
  using namespace do_dlg;
  // Not a count: the range box and no write (0 would start a continuous output).
  const std::optional<int64_t> typed = kiv::CheckStoredItem(this, ids::kPulseCount, kiv::kRegisterPair);
  if (!typed) return;
  // Narrowing keeps the low 32 bits, so a count above 2147483647 is held as a negative number:
  // 4294967295 becomes -1, and CountText turns it back into 4294967295 for display.
  const auto count = int32_t(*typed);
  if (!WritePulseCount(count)) {
    // A count of 0 asks for continuous output, so its failure has a message of its own.
    Log(count != 0 ? QStringLiteral("设置DO脉冲输出个数失败!") : QStringLiteral("设置DO脉冲连续输出失败!"));
    return;
  }
  // Placed after the write so that a failed start leaves the old count in the record.
  kiv::known::Take<&SDigitalChannelParam::nPulseCount>(*m_pData, count);
  m_pData->bPulseCountSet = count != 0 ? 1 : 0;
}

// The 1 is not put into the record and bPulseCountSet stays as it is, so this handler does not
// make a refresh replace the user's count with 1.
void CDODlg::OnBnClickedStopPulse() {
  // A pulse count of 1 ends the output.
  if (!WritePulseCount(1)) Log(QStringLiteral("停止DO脉冲输出失败!"));
}

// Follows the same steps as the start button: check the edit, write, then update the record and
// its flag. A typed 0 is written too and clears the flag, after which RefreshValues leaves the
// edit alone.
void CDODlg::OnBnClickedAppendPulses() {
  using namespace do_dlg;
  const std::optional<int64_t> typed = kiv::CheckStoredItem(this, ids::kAppendCount, kiv::kRegisterPair);
  if (!typed) return;
  const auto count = int32_t(*typed);
  if (!WriteAppendCount(count)) {
    Log(QStringLiteral("设置DO脉冲输出增加个数失败!"));
    return;
  }
  kiv::known::Take<&SDigitalChannelParam::nPulseAppendCount>(*m_pData, count);
  m_pData->bAppendCountSet = count != 0 ? 1 : 0;
}

// Stopping an append is a write of 0, whereas stopping the pulse run is a write of 1. The record
// and its flag keep their values.
void CDODlg::OnBnClickedStopAppend() {
  if (!WriteAppendCount(0)) Log(QStringLiteral("设置DO脉冲输出增加个数失败!"));
}
