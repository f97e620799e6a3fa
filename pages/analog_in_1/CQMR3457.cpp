/*
 * Drives the page with two workers. One runs once at start-up and reads the panel's state and the
 * module's settings; the other polls codes and status at the chosen interval while acquisition is
 * on. Each polled reading passes through TakeReading, which turns it into texts and values, feeds
 * the curves and writes a record row, while OnPageShowData draws the latest texts separately.
 * Settings are held as values that may be unread and change by a fresh read or an accepted write.
 * The conversion mode decides how codes become temperatures and whether the channel controls can
 * be used.
 */
#include "pages/analog_in_1/CQMR3457.h"

#include "core/PageRows.h"
#include "devicelib/QMR8642K_32.h"
#include "dialogs/analog/CDialogAI.h"
#include "pages/base/AnalogRange.h"
#include "pages/base/CDialogWaveForm.h"
#include "pages/base/CSaveDataDlg_csv.h"
#include "pages/base/ReadForm.h"
#include "pages/base/ReadingState.h"
#include "pages/base/RecordedRow.h"
#include "pages/base/SafeTimeSetting.h"
#include "platform/CrtNumbers.h"
#include "platform/DialogBuilder.h"
#include "platform/Dialogs.h"
#include "platform/Form.h"
#include "platform/WindowMessages.h"

#include <QComboBox>
#include <QDateTime>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <bit>
#include <cmath>
#include <limits>
#include <vector>

namespace {
namespace qmr3457 {

using namespace kiv::analog_in_1;

constexpr int kShowThrottleMs = 100;
constexpr int kDefaultIntervalMs = 1000;
constexpr int kCustomFullScale = 65536;  // RawToValue's 16-bit full scale
constexpr uint32_t kCustomDeviceType = 0x3639;
constexpr int kEditW = 48;
constexpr kiv::SafeTimeRow kSafeTime{.editId = CQMR3457::IDC_SAFE_TIME, .buttonId = CQMR3457::IDC_SET_SAFE_TIME,
                                      .editWidth = kEditW, .hint = "范围:5~65535\n不使能:0",
                                      .hintAt = kiv::SafeTimeHint::AfterButton, .packed = true};
constexpr QSize kWaveFrameDlu(420, 150);
const SRangeEntry kNtcRanges[] = {{QStringLiteral("NTC10K(0～100℃)"), 144}, {QStringLiteral("NTC100K(0～100℃)"), 145}};

// Assembles the bits by shifts, so the result does not depend on the host's byte order: 00 00 20
// 41 gives 0x41200000, which is 10.0.
float FloatFromLsbFirst(const uint8_t* b) {
  return std::bit_cast<float>(uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24);
}

// The inverse of FloatFromLsbFirst: 10.0 is stored as 00 00 20 41.
void FloatToLsbFirst(float value, uint8_t* b) {
  const uint32_t bits = std::bit_cast<uint32_t>(value);
  for (int i = 0; i < 4; ++i) b[i] = uint8_t(bits >> (8 * i));
}

// The settings asked for (all at start-up, the missing ones at Start), each failure a row.
struct SNtcWanted {
  bool safeTime = true, bValue = true, rntc = true, mode = true;
};
// Each setting is read on its own, so one failure does not stop the rest. A setting not asked for
// stays unread in p, which TakeSettings takes as nothing new. The log function is a parameter
// because the start-up worker logs through its cycle and ReadSettingsAgain through the page.
void ReadSettings(int32_t h, int32_t a, const SNtcWanted& want, SNtcParams& p, const std::function<void(const QString&)>& log) {
  if (want.safeTime) {
    int32_t time = 0;
    p.safeTime = kiv::FromCall(kiv::ReadSafeTime(h, a, kSafeTime, &time), time);
    if (!p.safeTime) log(QStringLiteral("获取安全通信时间失败"));
  }
  if (want.bValue) {
    uint8_t b[2] = {};
    const int ok = QMR8642K_ReadMultiRegs(h, a, ntc_regs::kBValue, 1, b);
    // High byte first: 0x0F, 0x6E gives 15 * 256 + 110 = 3950. The zeroed buffer keeps the sum
    // defined when the call failed.
    p.bValue = kiv::FromCall(ok, uint16_t(b[0] * 256 + b[1]));
    if (!p.bValue) log(QStringLiteral("获取B值失败"));
  }
  if (want.rntc) {
    uint8_t b[4] = {};
    const int ok = QMR8642K_ReadMultiRegs(h, a, ntc_regs::kRntc, 2, b);
    p.rntc = kiv::FromCall(ok, FloatFromLsbFirst(b));
    if (!p.rntc) log(QStringLiteral("获取Rntc失败"));
  }
  if (want.mode) {
    uint16_t mode = 0;
    const int ok = QMR8642K_ReadMultiRegsUInt16(h, a, ntc_regs::kConvertMode, 1, &mode);
    p.mode = kiv::FromCall(ok, int(mode));
    if (!p.mode) log(QStringLiteral("获取数据转换方式失败！"));
  }
}

SNtcParams ReadParams(const SNtcSnapshot& s, kiv::WorkerCycle& cycle) {
  SNtcParams p;
  // The step is empty in the acquisition's snapshot, and calling an empty std::function would
  // throw.
  if (s.panelReads) p.panel = s.panelReads();
  // The empty braces take the defaults of SNtcWanted, which ask for all four settings.
  ReadSettings(s.handle, s.address, {}, p, [&cycle](const QString& text) { cycle.log(text); });
  return p;
}

SNtcReading ReadCodes(const SNtcSnapshot& s, kiv::WorkerCycle& cycle) {
  SNtcCodes c;
  // Without codes the status is of no use, so the cycle ends here with an unread result.
  if (!QMR8642K_ReadInputRegsUInt16(s.handle, s.address, ntc_regs::kCodes, kNtcChannels, c.codes.data())) {
    cycle.fail(QStringLiteral("数据读取失败!"));
    return {};
  }
  // The status decides between a reading and "8888.88": without it the reading is not taken.
  const int ok = QMR8642K_ReadDiscretes(s.handle, s.address, ntc_regs::kStatus, kNtcChannels, c.status.data());
  if (!ok) cycle.fail(QStringLiteral("读取AI状态失败"));
  return {.channels = kiv::FromCall(ok, c)};
}

}  // namespace qmr3457
}  // namespace

namespace kiv::analog_in_1 {

// Turns one code into its display text and, for the engineering and custom displays, its value.
// The invalid flag is tested before the display type, so a channel without a valid reading shows
// the marker even in raw display. An unknown display type gives an empty text, which
// FormatChannelTexts treats as no reading.
QString NtcChannelText(int showType, int32_t range, float max, float min, bool direct, bool invalid, uint16_t code,
                       float& value) {
  using namespace qmr3457;
  if (invalid) return QStringLiteral("8888.88");
  switch (showType) {
    case kiv::analog::kShowEngineering: {
      QString unused;
      // In direct mode the code is already a temperature, a signed number of hundredths: 2550 is
      // 25.50 and 65336 is -200, so -2.00. The cast to int16_t is what makes values below zero
      // come out right. In linear mode the code is scaled by the channel's range.
      value = direct ? float(int16_t(code)) / 100.0f : FormatRangeValueFine(uint32_t(range), code, unused);
      return QString::asprintf("%0.2f", double(value));
    }
    case kiv::analog::kShowRaw:
      return QString::number(code);
    case kiv::analog::kShowCustom:  // the user's limits over the code, as the other AI pages show them
      value = RawToValue(kCustomDeviceType, uint32_t(range), code, kCustomFullScale, max, min, 0);
      return QString::asprintf("%0.3f", double(value));
    default:
      return {};
  }
}

}  // namespace kiv::analog_in_1

CQMR3457::CQMR3457(const kiv::pages::PageRow& row, int nComPort, int nAddress) : CBaseDlgClass(row, nComPort, nAddress) {}

CQMR3457::~CQMR3457() = default;

// ---- layout ----

void CQMR3457::CreateControls(unsigned) {
  using namespace qmr3457;
  QGroupBox* outer = kiv::form::outerGroup(this, QStringLiteral("QMR-3457(8路模拟量采集)"), IDC_GROUP);
  auto* column = new QVBoxLayout(outer);
  auto* top = new QHBoxLayout;
  column->addLayout(top);
  auto* settings = new QGroupBox(outer);
  auto* grid = new QGridLayout(settings);
  top->addWidget(settings);
  // Packs several controls into one widget so that they fill a single cell of the labelled row;
  // the stretch at the end keeps them to the left.
  const auto row = [settings](std::initializer_list<QWidget*> controls) {
    auto* w = new QWidget(settings);
    auto* layout = new QHBoxLayout(w);
    layout->setContentsMargins(0, 0, 0, 0);
    for (QWidget* c : controls) layout->addWidget(c);
    layout->addStretch(1);
    return w;
  };
  const auto label = [settings](const QString& text) { return new QLabel(text, settings); };
  int r = 0;
  kiv::form::labelledRow(grid, r++, QStringLiteral("读数间隔"),
                         {row({kiv::form::edit(IDC_INTERVAL, settings, kEditW), label(QStringLiteral("mS")),
                               label(QStringLiteral("读数间隔需大于理论值")),
                               kiv::form::button(IDC_START, QStringLiteral("开始采集"), settings),
                               kiv::form::button(IDC_STOP, QStringLiteral("停止采集"), settings)})});
  kiv::safeTimeRow(grid, r, settings, kSafeTime, &r);
  kiv::form::labelledRow(grid, r++, QString(),
                         {row({kiv::form::edit(IDC_B, settings, kEditW),
                               kiv::form::button(IDC_SET_B, QStringLiteral("B值设置"), settings),
                               kiv::form::edit(IDC_RNTC, settings, kEditW), label(QStringLiteral("kΩ")),
                               kiv::form::button(IDC_SET_RNTC, QStringLiteral("Rntc标称值设置"), settings)})});
  auto* mode = kiv::makeControl<QComboBox>(IDC_CONVERSION, settings);
  // The position and the data of each item both equal the value of the mode register, 0 for linear
  // and 1 for direct. Keep them equal when adding a mode.
  kiv::addComboItem(mode, QStringLiteral("线性传输"), 0);
  kiv::addComboItem(mode, QStringLiteral("数据直传"), 1);
  kiv::setComboSelection(mode, 0);
  kiv::form::labelledRow(grid, r++, QStringLiteral("温度传输方式"), {row({mode})});
  grid->setColumnStretch(1, 1);
  // The frames start empty, each with a layout that PlaceInFrame needs later. The recorder sits
  // beside the settings, the other two below, and the wave frame takes the spare height.
  for (int frame : {IDC_RECORDER_FRAME, IDC_AI_FRAME, IDC_WAVE_FRAME}) {
    auto* box = kiv::makeControl<QGroupBox>(frame, outer);
    new QVBoxLayout(box);
    if (frame == IDC_RECORDER_FRAME) top->addWidget(box, 1);
    else column->addWidget(box, frame == IDC_WAVE_FRAME ? 1 : 0);
  }
  kiv::item(this, IDC_WAVE_FRAME)->setMinimumSize(kiv::dluToPixels(font(), kWaveFrameDlu));

  kiv::onClicked(this, IDC_START, [this] { OnBnClickedStart(); });
  kiv::onClicked(this, IDC_STOP, [this] { OnBnClickedStop(); });
  kiv::onClicked(this, IDC_SET_SAFE_TIME, [this] { OnBnClickedSetSafeTime(); });
  kiv::onClicked(this, IDC_SET_B, [this] { OnBnClickedSetBValue(); });
  kiv::onClicked(this, IDC_SET_RNTC, [this] { OnBnClickedSetRntc(); });
  // The activated signal comes from a choice by the user and not from a selection set in code, so
  // showing the module's mode in the box does not write it back.
  connect(mode, &QComboBox::activated, this, [this] { OnCbnSelchangeConversion(); });
}

// Adding the panel to the frame's layout also makes it a child of the frame, which then owns it. A
// missing frame or panel is skipped.
void CQMR3457::PlaceInFrame(QWidget* panel, int frameId) {
  auto* frame = kiv::itemAs<QGroupBox>(this, frameId);
  if (!frame || !panel) return;
  frame->layout()->addWidget(panel);
  panel->show();
}

// ---- start-up ----

bool CQMR3457::OnInitDialog() {
  using namespace qmr3457;
  m_pParamThread = std::make_unique<ParamReader>(this, kiv::WorkerMode::Once, ReadParams);
  m_pParamThread->onRow([this](const SNtcParams& p) { TakeParams(p); });
  m_pAcquireThread = std::make_unique<Acquirer>(this, kiv::WorkerMode::Paced, ReadCodes);
  m_pAcquireThread->setDisplayThrottle(kShowThrottleMs);
  // Taking and recording a reading hangs on the row callback, apart from the drawing on the result
  // callback, so the display throttle is set without touching what is recorded.
  m_pAcquireThread->onRow([this](const SNtcReading& r) { TakeReading(r); });
  m_pAcquireThread->onResult([this](const SNtcReading&) { OnPageShowData(); });
  // Leaves with the three panels still null, which is why handlers such as Start, Stop and
  // OnChannelShow test their pointers first.
  if (!FindPort()) {
    kiv::appMessageBox(this, QStringLiteral("未找到设备信息，操作无效。"), kiv::MB_OK);
    return false;
  }
  // The wave form is made before the channel panel because the panel is given a pointer to it.
  m_pWaveForm = new CDialogWaveForm(kNtcChannels, 0, 0, 65535, 1, m_strModel, 0);
  m_pWaveForm->SetContext(Context());
  m_pWaveForm->Create(CDialogWaveForm::IDD, this);
  PlaceInFrame(m_pWaveForm, IDC_WAVE_FRAME);
  m_pDialogAI = new CDialogAI(kNtcRanges, m_nAddress, Row()->code, m_pPort, kNtcChannels, m_strModel, m_pWaveForm, this);
  m_pDialogAI->SetContext(Context());
  m_pDialogAI->ReadsLater();
  m_pDialogAI->Create(CDialogAI::IDD, this);
  PlaceInFrame(m_pDialogAI, IDC_AI_FRAME);
  m_pSaveDlg = new CSaveDataDlg_csv(m_nComPort, m_nAddress, m_strModel, nullptr, 0, 0);
  m_pSaveDlg->Create(IDD_SAVE_DATA_CSV, this);
  PlaceInFrame(m_pSaveDlg, IDC_RECORDER_FRAME);
  kiv::setItemText(this, IDC_INTERVAL, QString::number(qmr3457::kDefaultIntervalMs));
  kiv::enableItem(this, IDC_STOP, false);
  kiv::BeginReading(this);  // the controls come back with the module's settings
  // The panel hands over its own first reads as a step, so the worker does them in the same pass
  // as the settings; TakeParams passes the outcome back to the panel.
  m_pParamThread->start({.handle = Handle(), .address = m_nAddress, .panelReads = m_pDialogAI->FirstReadStep()});
  return true;
}

void CQMR3457::TakeParams(const kiv::analog_in_1::SNtcParams& p) {
  using namespace qmr3457;
  // The controls are released first, so that the lock which TakeSettings applies to the channel
  // controls in direct mode comes last and holds.
  kiv::EndReading(this);
  m_pDialogAI->ShowFirstRead(p.panel);
  TakeSettings(p);
  m_bParamsShown = true;
}

// Serves both the full start-up read and the partial one of ReadSettingsAgain. A setting that
// arrives unread keeps the value held before.
void CQMR3457::TakeSettings(const kiv::analog_in_1::SNtcParams& p) {
  using namespace qmr3457;
  // What was read before stays; a setting not read leaves its field empty.
  // (a field is drawn again only from a fresh read: an edit the user typed in stays)
  m_SafeTime = m_SafeTime.Refreshed(p.safeTime);
  if (p.safeTime) kiv::ShowSafeTime(this, kSafeTime, m_SafeTime.Value());
  m_BValue = m_BValue.Refreshed(p.bValue);
  if (p.bValue) ShowBValue();
  m_Rntc = m_Rntc.Refreshed(p.rntc);
  if (p.rntc) ShowRntc();
  m_ConvertMode = m_ConvertMode.Refreshed(p.mode);
  // Unlike the edits, the mode box is redrawn from the held value every time, whether or not this
  // read brought a new one.
  kiv::ShowRead(this, IDC_CONVERSION, m_ConvertMode);
  FollowConversionMode();
}

void CQMR3457::ReadSettingsAgain() {
  using namespace qmr3457;
  // Asks for what is still unread. When all four settings are known, Start causes no further
  // traffic for them.
  const SNtcWanted want{.safeTime = !m_SafeTime, .bValue = !m_BValue, .rntc = !m_Rntc, .mode = !m_ConvertMode};
  if (!want.safeTime && !want.bValue && !want.rntc && !want.mode) return;
  SNtcParams p;
  ReadSettings(Handle(), m_nAddress, want, p, [this](const QString& text) { Log(text); });
  TakeSettings(p);
}

// The channel controls are usable in linear mode while not acquiring (the run's header holds).
void CQMR3457::FollowConversionMode() {
  using namespace qmr3457;
  // An unread mode counts as linear here, so the controls stay usable after a failed read,
  // although TakeReading converts nothing until the mode is known.
  if (m_pDialogAI) m_pDialogAI->EnableChannelControls(kNtcChannels, m_ConvertMode.ValueOr(0) == 0 && !m_bRunning);
}

// ---- acquisition ----

QString CQMR3457::CsvHeader() const {
  using namespace qmr3457;
  QString header = PadCsvField(QStringLiteral("Time"));
  // The unit the sub-page shows: none for raw codes or a range not read.
  for (int ch = 0; ch < kNtcChannels; ++ch)
    if (m_pDialogAI->IsChannelChecked(ch))
      header += PadCsvField(QStringLiteral("AI%1(%2)").arg(ch).arg(m_pDialogAI->m_strUnit[size_t(ch)]));
  return header;
}

void CQMR3457::OnBnClickedStart() {
  using namespace qmr3457;
  if (!m_pDialogAI) return;
  m_nReadInterval = TakeInterval(IDC_INTERVAL, kIntervalRule, m_nReadInterval);
  m_pDialogAI->ReadUnread();  // enables and ranges the first read did not get fix the columns and units
  ReadSettingsAgain();  // the conversion mode among them: no reading converts without it
  m_pWaveForm->ClearData();
  // Has to follow ReadSettingsAgain, which may end in FollowConversionMode and unlock these
  // controls, as m_bRunning is still false at that point.
  m_pDialogAI->EnableChannelControls(kNtcChannels, false);
  kiv::enableItem(this, IDC_INTERVAL, false);
  kiv::enableItem(this, IDC_START, false);
  // Set before the worker starts, because TakeReading drops readings while it is false.
  m_bRunning = true;
  kiv::enableItem(this, IDC_STOP, true);
  // The columns are fixed from the same check boxes as the header on the next line, so later rows
  // match the header even if the checked channels change.
  m_RecordColumns.Fix(kNtcChannels, [this](int ch) { return m_pDialogAI->IsChannelChecked(ch); });
  m_pSaveDlg->SetHeader(CsvHeader(), 1, CSaveFile::kSingle);
  m_pAcquireThread->setInterval(m_nReadInterval);
  m_pAcquireThread->start({.handle = Handle(), .address = m_nAddress, .panelReads = {}});
}

kiv::Acquisitions CQMR3457::GetAcquisitions() {
  return {{.edit = IDC_INTERVAL, .start = IDC_START, .stop = IDC_STOP, .rule = kIntervalRule}};
}

void CQMR3457::OnBnClickedStop() {
  using namespace qmr3457;
  if (!m_pDialogAI) return;
  m_pSaveDlg->SetHeader(QString(), 1, CSaveFile::kSingle);
  // Cleared before the worker stops, so a reading still on its way is dropped by TakeReading;
  // FollowConversionMode below also needs it false to unlock the controls.
  m_bRunning = false;
  m_pAcquireThread->stop();
  FollowConversionMode();
  kiv::enableItem(this, IDC_INTERVAL, true);
  kiv::enableItem(this, IDC_START, true);
  kiv::enableItem(this, IDC_STOP, false);
}

void CQMR3457::TakeReading(const kiv::analog_in_1::SNtcReading& r) {
  // Counts failed and dropped readings as well, so it can run ahead of the number of readings
  // converted.
  ++m_nReadings;
  if (!m_bRunning || !m_pWaveForm) return;
  if (!r.channels || !m_ConvertMode) {  // no value the module gave: nothing shown, drawn or recorded
    // Emptying the texts keeps the next draw from showing the previous reading as if it were new.
    m_Texts.fill(kiv::ReadText());
    return;
  }
  m_wCodes = r.channels.Value().codes;
  m_byStatus = r.channels.Value().status;
  // Fills m_fValues and m_Texts, so it must run before the samples are added and the row is
  // written.
  FormatChannelTexts();
  m_pWaveForm->AddSamplesU16(m_fValues.data(), m_wCodes.data());
  if (m_pSaveDlg->IsRecording()) OnPageSaveRow();
}

void CQMR3457::FormatChannelTexts() {
  using namespace qmr3457;
  // The mode is known here, since TakeReading returns early without it. It is looked up for each
  // reading, so a change made during a run applies from the next one.
  const bool direct = m_ConvertMode.ValueOr(0) == 1;
  for (int ch = 0; ch < kNtcChannels; ++ch) {
    const size_t i = size_t(ch);
    // Cleared first, so a channel that is skipped below does not keep the text of an earlier
    // reading.
    m_Texts[i] = kiv::ReadText();
    if (!m_pDialogAI->ConvertsChannel(ch)) continue;  // no range to convert by
    // A range that was not read is passed as -1; the raw display and the direct engineering
    // display do not look at it. Status 1 marks the reading as invalid.
    const QString text = NtcChannelText(m_pDialogAI->m_nShowType[i], m_pDialogAI->RangeCode(ch).ValueOr(-1),
                                        m_pDialogAI->m_fMax[i], m_pDialogAI->m_fMin[i], direct, m_byStatus[i] == 1,
                                        m_wCodes[i], m_fValues[i]);
    if (!text.isEmpty()) m_Texts[i] = kiv::ReadOf(text);  // a display type with no text gives none
  }
}

// Draws whatever TakeReading left last and changes no data.
void CQMR3457::OnPageShowData() {
  ++m_nShown;
  m_pDialogAI->ShowValueTexts(m_Texts);
  m_pWaveForm->RedrawSeries();
}

void CQMR3457::OnPageSaveRow() {
  using namespace qmr3457;
  // The row carries the computer's time at the moment of writing.
  CRecordRow row(QDateTime::currentDateTime());
  // A channel unchecked since Start, or one without a reading, gives no value for its column.
  row.Columns(m_RecordColumns, [this](int ch) -> std::optional<QString> {
    if (!m_pDialogAI->IsChannelChecked(ch)) return std::nullopt;
    return m_Texts[size_t(ch)].Optional();
  });
  m_pSaveDlg->WriteLine(row.Line(), 1, CSaveFile::kSingle);
}

// ---- module settings ----

void CQMR3457::OnBnClickedSetSafeTime() {
  using namespace qmr3457;
  const kiv::SafeTimeWrite w =
      kiv::SetSafeTime(this, Handle(), m_nAddress, kSafeTime, [this](const QString& text) { Log(text); }, m_SafeTime);
  // A refused entry leaves the held value alone; otherwise the page takes over what the call
  // reports as held, which later decides whether Start asks for it again.
  if (w.outcome != kiv::SafeTimeWrite::Refused) m_SafeTime = w.held;
}

void CQMR3457::OnBnClickedSetBValue() {
  using namespace qmr3457;
  const std::optional<int64_t> b = kiv::CheckStoredItem(this, IDC_B, kiv::kOneRegister);
  if (!b) return;
  const uint16_t value = uint16_t(*b);
  // Same byte order as in ReadSettings: 3950 is sent as 0x0F, 0x6E.
  const uint8_t bytes[2] = {uint8_t(value >> 8), uint8_t(value & 0xFF)};
  if (QMR8642K_WriteMultiRegs(Handle(), m_nAddress, ntc_regs::kBValue, 1, bytes)) {
    m_BValue = kiv::ReadOf(value);
    return;
  }
  Log(QStringLiteral("设置B值失败"));
  ShowBValue();  // refused: the module's B value again (empty when never read)
}

void CQMR3457::ShowBValue() {
  using namespace qmr3457;
  // Map converts a value that is present and leaves an unread one unread, so the field then shows
  // nothing.
  kiv::ShowRead(this, IDC_B, m_BValue.Map([](uint16_t b) { return QString::number(b); }));
}

void CQMR3457::ShowRntc() {
  using namespace qmr3457;
  kiv::ShowRead(this, IDC_RNTC, m_Rntc.Map([](float r) { return QString::asprintf("%f", double(r)); }));
}

void CQMR3457::OnBnClickedSetRntc() {
  using namespace qmr3457;
  // Any number a 32-bit float holds; nothing for a text that is not one.
  const std::optional<double> typed = kiv::TypedNumber(kiv::itemText(this, IDC_RNTC));
  // The limit is tested on the double, before narrowing, because converting a double beyond the
  // float range is undefined. An entry of 1e39 is refused here.
  if (!typed || std::abs(*typed) > double(std::numeric_limits<float>::max())) {
    kiv::RefuseNotANumber(this);
    return;
  }
  const float value = float(*typed);
  uint8_t bytes[4];
  FloatToLsbFirst(value, bytes);
  // Four bytes fill two registers. The held value changes after the module accepted the write, so
  // ShowRntc below can restore the earlier one.
  if (QMR8642K_WriteMultiRegs(Handle(), m_nAddress, ntc_regs::kRntc, 2, bytes)) {
    m_Rntc = kiv::ReadOf(value);
    return;
  }
  Log(QStringLiteral("设置Rntc失败"));
  ShowRntc();  // refused: the module's Rntc again (empty when never read)
}

void CQMR3457::OnCbnSelchangeConversion() {
  using namespace qmr3457;
  QComboBox* combo = kiv::comboItem(this, IDC_CONVERSION);
  // With nothing selected the negative index becomes 0, which is linear mode.
  const uint16_t mode = uint16_t(std::max(0, kiv::comboSelection(combo)));
  if (QMR8642K_WriteMultiRegsUInt16(Handle(), m_nAddress, ntc_regs::kConvertMode, 1, &mode)) {
    m_ConvertMode = kiv::ReadOf(int(mode));
  } else {
    // Puts the box back to the mode held before, so it does not show one the module refused.
    kiv::ShowRead(combo, m_ConvertMode);
    SendOperationLog(QStringLiteral("设置数据转换方式失败"));
  }
  // Runs after success and failure alike; choosing direct mode locks the channel controls, and
  // linear unlocks them unless a run is on.
  FollowConversionMode();
}

// ---- messages and closing ----

LRESULT CQMR3457::OnChannelShow(WPARAM wParam, LPARAM lParam) {
  if (!m_pWaveForm) return 1;
  // The not-read code must be tested first, since the other branch would take it as a plain on or
  // off.
  if (wParam == kChannelShowNotRead) m_pWaveForm->ShowChannelUnread(int(lParam), false);
  else m_pWaveForm->EnableChannel(int(lParam), wParam != 0);
  return 1;
}

LRESULT CQMR3457::onMessage(unsigned msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_CHANNEL_SHOW) return OnChannelShow(wParam, lParam);
  return CBaseDlgClass::onMessage(msg, wParam, lParam);
}

bool CQMR3457::DestroyWindow() {
  // The order matters: the flag makes late readings drop, the workers stop, and then the recording
  // is closed with no more rows to come. The base class goes last, while the panels are still
  // there for the steps above.
  m_bRunning = false;
  StopWorkers();
  if (m_pSaveDlg && m_pSaveDlg->IsRecording()) m_pSaveDlg->StopRecording();
  return CBaseDlgClass::DestroyWindow();
}
