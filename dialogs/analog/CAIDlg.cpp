#include "dialogs/analog/CAIDlg.h"

#include "core/DataUnit.h"
#include "core/PortRegistry.h"
#include "core/StatePictures.h"
#include "devicelib/QMR8642K_32.h"
#include "devicelib/QMR8642K_32_calls.h"
#include "dialogs/analog/AIFormat.h"
#include "dialogs/analog/CAIList.h"
#include "pages/base/ChannelParams.h"
#include "pages/base/ReadForm.h"
#include "platform/DialogBuilder.h"
#include "platform/Form.h"
#include "platform/StatePicture.h"
#include "platform/WindowMessages.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLineEdit>
#include <QVBoxLayout>

#include <algorithm>
#include <vector>

namespace {
namespace ai_dlg {

using kiv::analog::IsModel;
using kiv::form::Column;
using kiv::form::Kind;

// Sizes in dialog units.
constexpr int kCheckW = 40, kRangeW = 70, kValueW = 52, kUnitW = 24, kResetW = 26, kLampW = 16, kLampH = 12,
              kClearW = 26;

std::function<int(int)> Id(int id) {
  return [id](int) { return id; };
}

struct Texts {
  QString value, max, min;
};

template <class T>
Texts Printed(const char* format, T value, T max, T min) {
  return {QString::asprintf(format, value), QString::asprintf(format, max), QString::asprintf(format, min)};
}

bool FineModel(const QString& model) {
  return IsModel(model, "QMR-3790") || IsModel(model, "QMR-3362P") || IsModel(model, "QMR-3362H");
}
bool TwoDecimals(const QString& model, const SAnalogChannelParam& p) {
  return IsModel(model, "QMR-3769KS") && (p.wRange == 4 || p.wRange == 5);
}

// Typed data of a converting module, by its data type.
Texts ConvertedTexts(const SAnalogChannelParam& p, const QString& model) {
  switch (p.wDataType) {
    case 0: return Printed<unsigned>("%u", p.wCode, p.wHisMaxCode, p.wHisMinCode);
    case 1: return Printed<int>("%d", p.sCode, p.sHisMaxCode, p.sHisMinCode);
    case 2: return Printed<unsigned>("%u", p.dwRaw, p.dwHisMaxRaw, p.dwHisMinRaw);
    case 3: return Printed<int>("%d", p.lRaw, p.lHisMaxRaw, p.lHisMinRaw);
    default: break;
  }
  const bool fine = FineModel(model);
  Texts t = Printed<double>(fine && p.bHistory ? "%.4f" : "%.3f", p.fValue, p.fHisMax, p.fHisMin);
  if (fine) t.value = QString::asprintf("%.4f", double(p.fValue));
  if (TwoDecimals(model, p)) t.value = QString::asprintf("%.2f", double(p.fValue));
  return t;
}

// Values the page stored already converted for the display format. The QMR-3362H shows four
// decimals only when its row redraws on its own message, three on the list's refresh.
Texts PlainTexts(const SAnalogChannelParam& p, int format, const QString& model, bool ownHandler) {
  if (format == kiv::analog::kShowRaw) return Printed<int>("%d", p.wCode, p.wHisMaxCode, p.wHisMinCode);
  const bool fine = IsModel(model, "QMR-3790") || IsModel(model, "QMR-3362P") ||
                    (ownHandler && IsModel(model, "QMR-3362H"));
  Texts t = Printed<double>(fine ? "%.4f" : "%.3f", p.fValue, p.fHisMax, p.fHisMin);
  if (TwoDecimals(model, p)) t.value = QString::asprintf("%.2f", double(p.fValue));
  if (p.byStatus == 1) t.value = QStringLiteral("8888.8");
  return t;
}

// The values of the last reading by the display format; not read when the reading brought none,
// or the page's own conversion has no range the module gave (the raw code needs none).
kiv::ReadValue<Texts> ValueTexts(const CAIList& list, int ch, const SAnalogChannelParam& p, int format, bool ownHandler) {
  if (!list.m_Raw[size_t(ch)][0]) return {};
  if (p.wConvertMode != 0 && p.bConvert) return kiv::ReadOf(ConvertedTexts(p, list.m_strModel));
  const auto plain = [&](uint16_t) { return PlainTexts(p, format, list.m_strModel, ownHandler); };
  if (format == kiv::analog::kShowRaw) return kiv::ReadOf(plain(0));
  return list.Range(ch).Map(plain);
}


}  // namespace ai_dlg
}  // namespace

CAIDlg::CAIDlg(CAIList& list, int nChannel, SAnalogChannelParam* pParam, SChannelFormat* pFormat,
               const Columns& columns, QWidget* parent)
    : QWidget(parent), m_list(list), m_nChannel(nChannel), m_pParam(pParam), m_pFormat(pFormat), m_columns(columns) {
  using namespace ai_dlg;
  kiv::markDialogRoot(this);
  std::vector<Column> cols = {
      {.heading = "使能", .kind = Kind::Check, .width = kCheckW, .idOf = Id(IDC_ENABLE),
       .textOf = [](int ch) { return QStringLiteral("AI%1").arg(ch); }, .headingId = 1195},
  };
  if (columns.average)
    cols.push_back({.heading = "平均使能", .kind = Kind::Check, .width = 30, .idOf = Id(IDC_AVERAGE), .headingId = 2659});
  cols.push_back({.heading = "量程", .kind = Kind::Value, .width = kRangeW, .idOf = Id(IDC_RANGE), .headingId = 2673});
  cols.push_back({.heading = "采集值", .kind = Kind::Value, .width = kValueW, .idOf = Id(IDC_VALUE), .headingId = 2674});
  cols.push_back({.kind = Kind::Label, .width = kUnitW, .idOf = Id(IDC_UNIT)});
  if (columns.history) {
    cols.push_back({.heading = "历史最大值", .kind = Kind::Value, .width = kValueW, .idOf = Id(IDC_HIS_MAX), .headingId = 2658});
    cols.push_back({.kind = Kind::Button, .width = kResetW, .idOf = Id(IDC_RESET_MAX), .text = "复位"});
    cols.push_back({.heading = "历史最小值", .kind = Kind::Value, .width = kValueW, .idOf = Id(IDC_HIS_MIN), .headingId = 2657});
    cols.push_back({.kind = Kind::Button, .width = kResetW, .idOf = Id(IDC_RESET_MIN), .text = "复位"});
  }
  if (columns.alarm && columns.twoAlarm) {
    cols.push_back({.heading = "上限报警", .kind = Kind::Picture, .width = kLampW, .height = kLampH, .idOf = Id(IDC_LAMP_UP), .headingId = 2656});
    cols.push_back({.kind = Kind::Button, .width = kClearW, .idOf = Id(IDC_CLEAR_UP), .text = "清除"});
  }
  if (columns.alarm) {
    cols.push_back({.heading = columns.twoAlarm ? "下限报警" : "报警", .kind = Kind::Picture, .width = kLampW,
                    .height = kLampH, .idOf = Id(IDC_LAMP), .headingId = 2655});
    cols.push_back({.kind = Kind::Button, .width = kClearW, .idOf = Id(IDC_CLEAR), .text = "清除"});
  }

  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  auto* box = kiv::makeControl<QGroupBox>(IDC_FRAME, this);
  outer->addWidget(box);
  const kiv::form::Grid grid = kiv::form::channelGrid(
      box, cols, 1, {.first = nChannel, .hSpacing = 4, .vSpacing = 1, .headings = columns.headers});
  grid.layout()->setContentsMargins(6, 2, 6, 2);
  grid.layout()->setColumnStretch(int(cols.size()), 1);
  box->setLayout(grid.layout());

  m_pEnable = grid.cellAs<QCheckBox>(0, 0);
  kiv::StatePictures& pictures = m_list.Pictures();
  for (int id : {int(IDC_LAMP), int(IDC_LAMP_UP)})
    if (auto* lamp = kiv::itemAs<kiv::StatePicture>(this, id)) {
      lamp->setPictures(pictures.m_hbmDIOn, pictures.m_hbmDIOff, pictures.m_hbmDIUnknown);  // red, green, grey
      lamp->setFocusPolicy(Qt::NoFocus);
      kiv::ShowRead(lamp, kiv::ReadValue<bool>());  // not read yet
    }
  m_pLamp = kiv::itemAs<kiv::StatePicture>(this, IDC_LAMP);
  ShowEnable();
  FitRangeColumn();
  kiv::onClicked(this, IDC_ENABLE, [this] { OnBnClickedEnable(); });
  kiv::onClicked(this, IDC_RESET_MAX, [this] { OnBnClickedResetHistMax(); });
  kiv::onClicked(this, IDC_RESET_MIN, [this] { OnBnClickedResetHistMin(); });
  kiv::onClicked(this, IDC_CLEAR, [this] { OnBnClickedClearAlarm(); });
}

void CAIDlg::Log(const QString& text) const {
  kiv::LogThroughPort(m_list.m_pPort, m_list.m_strModel, m_list.m_nAddress, text);
}

// The range field is as wide as the longest caption of the list, at least its column's width.
void CAIDlg::FitRangeColumn() {
  auto* range = kiv::itemAs<QLineEdit>(this, IDC_RANGE);
  if (!range) return;
  const QFontMetrics metrics = range->fontMetrics();
  int widest = 0;
  for (int i = 0; i < m_list.m_nRanges; ++i)
    widest = std::max(widest, metrics.horizontalAdvance(m_list.m_pRanges[i].strName));
  constexpr int kFramePx = 10;  // the edit's frame and text margins
  range->setFixedWidth(std::max(range->minimumWidth(), widest + kFramePx));
}

// A range not read shows no caption and no unit; a code the list has no row for shows its number
// and no unit.
void CAIDlg::ShowRangeAndUnit() {
  const SAnalogChannelParam& p = *m_pParam;
  const kiv::ReadValue<uint16_t> range = m_list.Range(m_nChannel);
  const SRangeTableEntry* entry = nullptr;
  for (int i = 0; range && i < m_list.m_nRanges; ++i)
    if (m_list.m_pRanges[i].nCode == range.Value()) entry = &m_list.m_pRanges[i];
  QString caption = QStringLiteral("AI%1").arg(m_nChannel);
  if (m_pFormat->nFormat == kiv::analog::kShowCustom) caption = p.strName;
  kiv::ShowRead(this, IDC_RANGE, range.Map([entry](uint16_t code) { return entry ? entry->strName : QString::number(code); }));
  kiv::itemAs<QLineEdit>(this, IDC_RANGE)->setCursorPosition(0);  // a text too long shows its start
  kiv::ShowRead(this, IDC_UNIT, Unit(range, entry));
  m_pEnable->setText(caption);
}

kiv::ReadText CAIDlg::Unit(const kiv::ReadValue<uint16_t>& range, const SRangeTableEntry* entry) const {
  const SAnalogChannelParam& p = *m_pParam;
  // Whether the channel shows its range's unit or the conversion's depends on the mode.
  return m_list.ConvertMode().Map([&](uint16_t mode) -> kiv::ReadText {
    if (mode != 0 && p.bConvert) return kiv::ReadOf(p.bUnit ? p.strUnit : QString());
    if (m_pFormat->nFormat == kiv::analog::kShowCustom) return kiv::ReadOf(m_pFormat->strUnit);
    if (m_pFormat->nFormat != kiv::analog::kShowEngineering) return kiv::ReadOf(QString());
    return range.Map([entry](uint16_t) { return entry ? entry->strUnit : QString(); });
  });
}

void CAIDlg::ShowValues(bool ownHandler) {
  using namespace ai_dlg;
  const SAnalogChannelParam& p = *m_pParam;
  const kiv::ReadValue<Texts> texts = ValueTexts(m_list, m_nChannel, p, m_pFormat->nFormat, ownHandler);
  if (p.bEnabled && p.bAlarm == 1 && m_pLamp) kiv::ShowRead(m_pLamp, m_list.m_AlarmStates[size_t(m_nChannel)]);
  if (texts && !p.bEnabled) return;  // a disabled channel keeps its last texts
  kiv::ShowRead(this, IDC_VALUE, texts.Map([](const Texts& t) { return t.value; }));
  // A history set whose read failed shows none.
  const auto& raw = m_list.m_Raw[size_t(m_nChannel)];
  kiv::ShowRead(this, IDC_HIS_MAX, kiv::Combine([](const Texts& t, uint32_t) { return t.max; }, texts, raw[1]));
  kiv::ShowRead(this, IDC_HIS_MIN, kiv::Combine([](const Texts& t, uint32_t) { return t.min; }, texts, raw[2]));
}

void CAIDlg::RefreshRow(bool bFull) {
  if (bFull) {
    ShowEnable();
    ShowRangeAndUnit();
  }
  ShowValues();
}

// An enable the page has not read is neither ticked nor clear. A box whose enable stays with the
// page (not the module's word) is only ever ticked by a redraw, once it was first shown.
void CAIDlg::ShowEnable() {
  const kiv::ReadValue<bool> on = m_list.Enabled(m_nChannel);
  const bool first = m_pEnable->checkState() == Qt::PartiallyChecked;
  if (on && !on.Value() && !m_pParam->bEnableToDevice && !first) return;
  kiv::ShowRead(m_pEnable, on);
}

LRESULT CAIDlg::onMessage(unsigned msg, WPARAM wParam, LPARAM lParam) {
  return msg == WM_VALUES_READ ? OnValuesRead(wParam, lParam) : 0;
}

LRESULT CAIDlg::OnValuesRead(WPARAM, LPARAM) {
  ShowRangeAndUnit();
  kiv::sendMessage(&m_list, WM_WAVE_SET_RANGE, 0, 0);
  ShowValues(true);
  return 0;
}

void CAIDlg::OnBnClickedEnable() {
  if (!m_list.Enabled(m_nChannel)) {
    ShowEnable();  // the module's enable (and the other channels' bits) not known: nothing to change
    return;
  }
  const uint32_t state = m_pEnable->isChecked() ? 1 : 0;
  if (m_pParam->bEnableToDevice) {
    kiv::ReadValue<uint32_t>& mask = *m_list.m_pEnableMask;
    const uint32_t next = (mask.Value() & ~(1u << m_nChannel)) | (state << m_nChannel);
    const int half = m_nChannel / 16;  // channels 16..31 live in the next register
    const uint16_t word = uint16_t(next >> (16 * half));
    if (QMR8642K_WriteMultiRegsUInt16(m_list.Handle(), m_list.m_nAddress, kiv::analog::kEnableRegister + half, 1,
                                      &word)) {
      mask = kiv::ReadOf(next);
      m_pParam->bEnabled = uint8_t(state);
    } else {
      Log(QStringLiteral("设置AI通道使能失败"));
      kiv::ShowRead(m_pEnable, m_list.Enabled(m_nChannel));  // the box shows what the module still has
    }
  } else {
    m_pParam->bEnabled = uint8_t(state);
  }
  kiv::sendMessage(&m_list, WM_WAVE_SET_RANGE, 0, 0);
}

void CAIDlg::OnBnClickedResetHistMax() {
  const int32_t one = 1;
  if (!QMR8642K_AIResetHistMax(m_list.Handle(), m_list.m_nAddress, &one, m_nChannel, m_nChannel))
    Log(QString::asprintf("复位第%d通道的历史最大值失败", m_nChannel));
}

void CAIDlg::OnBnClickedResetHistMin() {
  const int32_t one = 1;
  if (!QMR8642K_AIResetHistMin(m_list.Handle(), m_list.m_nAddress, &one, m_nChannel, m_nChannel))
    Log(QString::asprintf("复位第%d通道的历史最小值失败", m_nChannel));
}

void CAIDlg::OnBnClickedClearAlarm() {
  using namespace ai_dlg;
  const QString& model = m_list.m_strModel;
  int coil = -1;
  if (IsModel(model, "QMR-3518")) coil = kiv::analog::kClearCoil3518 + m_nChannel;
  else if (IsModel(model, "QMR-339D-K") || IsModel(model, "QMR-339D-A")) coil = kiv::analog::kClearCoil339D + m_nChannel;
  if (coil < 0) return;
  if (!QMR8642K_WriteCoil(m_list.Handle(), m_list.m_nAddress, coil, 0)) Log(QStringLiteral("清除报警状态失败"));
}
