#include "pages/analog_in_1/CThermocouplePage.h"

#include "pages/analog_in_1/CQMR3444_TwoPoint.h"

#include "devicelib/QMR8642K_32.h"
#include "pages/base/AnalogRange.h"
#include "pages/base/CSaveDataDlg_csv.h"
#include "platform/CrtNumbers.h"
#include "platform/DialogBuilder.h"
#include "platform/Dialogs.h"
#include "platform/Form.h"
#include "platform/WindowMessages.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTime>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QStyle>
#include <QVBoxLayout>

#include <cmath>

using namespace kiv::analog_in_1;

namespace {

// Sizes in dialog units.
constexpr int kCheckW = 36;
constexpr int kRangeW = 78;
constexpr int kValueW = 56;
constexpr int kEditW = 40;
constexpr QSize kWaveFrameDlu(300, 200);
constexpr int32_t kWaveRawMax = 65535;

QString Utf8(const char* text) { return QString::fromUtf8(text); }

STcInitResult ReadStartUp(const STcInitSnapshot& s, kiv::WorkerCycle& cycle) {
  STcInitResult r;
  if (s.address == 2 && !cycle.pause(tc::kAddress2WaitMs)) return r;
  _QMR8642K_DEVICE_INFO info{};
  r.infoOk = QMR8642K_GetDeviceInfo(s.handle, s.address, &info) != 0;
  if (r.infoOk) {
    r.suffix = info.nModelSuffix;
    r.firmware = info.nFirmwareVersion;
  }
  r.kbRead = r.firmware >= s.calibrationFirmware;
  if (r.kbRead) {
    r.kbOk = QMR8642K_ReadMultiRegsFloat32(s.handle, s.address, tc::kKBRegister, int32_t(r.kb.size()),
                                          r.kb.data()) != 0;
    r.calOk = QMR8642K_ReadMultiRegsUInt16(s.handle, s.address, tc::kSecondaryCalRegister, 1, &r.cal) != 0;
  }
  for (int c = 0; c < kTcChannels; ++c) QMR8642K_GetModeAD(s.handle, s.address, &r.codes[size_t(c)], c);
  return r;
}

STcTickResult ReadTick(const STcTickSnapshot& s, kiv::WorkerCycle&) {
  STcTickResult r;
  r.run = s.run;
  r.ok = QMR8642K_ReadDeviceAD(s.handle, s.address, r.raw.data(), 0, kTcChannels - 1) != 0;
  r.stateOk = QMR8642K_GetDeviceDI(s.handle, s.address, r.broken.data(), kTcChannels) != 0;
  return r;
}

const char* const kSecondaryOn = "使能二次校准";    // the button's text while calibration is off
const char* const kSecondaryOff = "关闭二次校准";

}  // namespace

CThermocouplePage::CThermocouplePage(const Model& model, int nComPort, int nAddress) : m_Model(model) {
  m_nComPort = nComPort;
  m_nAddress = nAddress;
  m_strModel = Utf8(model.model);
}

CThermocouplePage::~CThermocouplePage() = default;

kiv::Clock& CThermocouplePage::PageClock() const {
  return Context().clock ? *Context().clock : kiv::SteadyClock::instance();
}

// ---- template ----

void CThermocouplePage::CreateControls(unsigned) {
  QGroupBox* outer = kiv::form::outerGroup(this, Utf8(m_Model.title).arg(m_strModel), tc::kTitle);
  auto* columns = new QHBoxLayout(outer);
  auto* left = new QVBoxLayout;
  auto* right = new QVBoxLayout;
  columns->addLayout(left);
  columns->addLayout(right, 1);
  auto* group = new QGroupBox(QStringLiteral("AI 模拟量输入"), outer);
  auto* groupLayout = new QVBoxLayout(group);
  BuildChannels(group, groupLayout);
  BuildSettings(group, groupLayout);
  left->addWidget(group);
  BuildColdJunction(outer, left);
  auto* recorderFrame = kiv::makeControl<QGroupBox>(tc::kRecorderFrame, outer);
  new QVBoxLayout(recorderFrame);
  left->addWidget(recorderFrame);
  left->addStretch(1);
  auto* waveFrame = kiv::makeControl<QGroupBox>(tc::kWaveFrame, outer);
  waveFrame->setMinimumSize(kiv::dluToPixels(waveFrame->font(), kWaveFrameDlu));
  new QVBoxLayout(waveFrame);
  right->addWidget(waveFrame, 1);
  ConnectControls();
}

void CThermocouplePage::BuildChannels(QGroupBox* group, QVBoxLayout* column) {
  kiv::form::Grid grid = kiv::form::channelGrid(
      group,
      {{.heading = "通道", .kind = kiv::form::Kind::Check, .width = kCheckW, .ids = tc::kChecks,
        .textOf = [](int ch) { return QStringLiteral("通道%1").arg(ch); }},
       {.heading = "量程", .kind = kiv::form::Kind::Combo, .width = kRangeW, .ids = tc::kRanges,
        .init = [this](QWidget* w, int) {
          for (const SInputRangeItem& item : m_Model.ranges)
            kiv::addComboItem(static_cast<QComboBox*>(w), Utf8(item.text), item.code);
        }},
       {.heading = "数值", .kind = kiv::form::Kind::Value, .width = kValueW, .ids = tc::kValues}},
      kChannels);
  column->addLayout(grid.layout());
}

void CThermocouplePage::BuildSettings(QGroupBox* group, QVBoxLayout* column) {
  const QIcon down = QApplication::style()->standardIcon(QStyle::SP_ArrowDown);
  auto* copies = new QHBoxLayout;
  for (int id : {tc::kCopyEnable, tc::kCopyRange}) {
    QPushButton* b = kiv::form::button(id, QString(), group);
    b->setIcon(down);
    copies->addWidget(b);
  }
  copies->addStretch(1);
  column->addLayout(copies);
  auto* grid = new QGridLayout;
  auto* display = kiv::makeControl<QComboBox>(tc::kDisplayType, group);
  for (const char* text : {"工程单位", "原码值"}) kiv::addComboItem(display, Utf8(text));
  kiv::form::labelledRow(grid, 0, QStringLiteral("显示类型"), {display});
  auto* interval = new QWidget(group);
  auto* row = new QHBoxLayout(interval);
  row->setContentsMargins(0, 0, 0, 0);
  row->addWidget(kiv::form::edit(tc::kInterval, interval, kEditW));
  row->addWidget(new QLabel(QStringLiteral("ms"), interval));
  kiv::form::labelledRow(grid, 1, QStringLiteral("读数间隔"), {interval});
  kiv::form::labelledRow(grid, 2, QString(),
                         {kiv::form::button(tc::kStart, QStringLiteral("开始采集"), group),
                          kiv::form::button(tc::kStop, QStringLiteral("停止采集"), group)});
  grid->setColumnStretch(3, 1);
  column->addLayout(grid);
}

void CThermocouplePage::BuildColdJunction(QGroupBox* outer, QVBoxLayout* column) {
  auto* temp = new QGroupBox(QStringLiteral("温度"), outer);
  auto* grid = new QGridLayout(temp);
  kiv::form::labelledRow(grid, 0, QString(),
                         {kiv::form::button(tc::kReadColdJunction, QStringLiteral("读取环境温度"), temp),
                          kiv::form::valueEdit(tc::kColdJunction, temp, kEditW)});
  kiv::form::labelledRow(grid, 1, QString(),
                         {kiv::form::button(tc::kAdjustColdJunction, QStringLiteral("校准温度"), temp),
                          kiv::form::edit(tc::kAdjustValue, temp, kEditW)});
  grid->setColumnStretch(3, 1);
  column->addWidget(temp);
  auto* cal = new QGroupBox(QStringLiteral("校准"), outer);
  auto* row = new QHBoxLayout(cal);
  row->addWidget(kiv::form::button(tc::kOffsetCal, QStringLiteral("偏移校准"), cal));
  row->addWidget(kiv::form::button(tc::kSecondaryCal, Utf8(kSecondaryOn), cal));
  row->addWidget(kiv::form::button(tc::kTwoPointCal, QStringLiteral("两点式校准"), cal));
  row->addStretch(1);
  column->addWidget(cal);
}

void CThermocouplePage::ConnectControls() {
  kiv::onClicked(this, tc::kStart, [this] { OnBnClickedStart(); });
  kiv::onClicked(this, tc::kStop, [this] { OnBnClickedStop(); });
  connect(kiv::comboItem(this, tc::kDisplayType), &QComboBox::activated, this, [this] { OnCbnSelchangeDisplayType(); });
  kiv::onClicked(this, tc::kReadColdJunction, [this] { OnBnClickedReadColdJunction(); });
  kiv::onClicked(this, tc::kAdjustColdJunction, [this] { OnBnClickedAdjustColdJunction(); });
  connect(kiv::itemAs<QLineEdit>(this, tc::kAdjustValue), &QLineEdit::textChanged, this,
          [this] { OnEnChangeCalibData(); });
  for (int c = 0; c < kChannels; ++c) {
    connect(kiv::comboItem(this, tc::kRanges[c]), &QComboBox::activated, this, [this, c] { OnCbnSelchangeRange(c); });
    kiv::onClicked(this, tc::kChecks[c], [this] { OnBnClickedChannelEnable(); });
  }
  kiv::onClicked(this, tc::kCopyEnable, [this] { OnBnClickedCopyEnable(); });
  kiv::onClicked(this, tc::kCopyRange, [this] { OnBnClickedCopyRange(); });
  kiv::onClicked(this, tc::kOffsetCal, [this] { OnBnClickedOffsetCalibration(); });
  kiv::onClicked(this, tc::kSecondaryCal, [this] { OnBnClickedSecondaryCalibration(); });
  kiv::onClicked(this, tc::kTwoPointCal, [this] { OnBnClickedTwoPointCalibration(); });
}

void CThermocouplePage::PlaceInFrame(QWidget* panel, int frameId) {
  auto* frame = kiv::itemAs<QGroupBox>(this, frameId);
  if (!frame || !panel) return;
  frame->layout()->addWidget(panel);
  panel->show();
}

// ---- start-up ----

bool CThermocouplePage::OnInitDialog() {
  for (int id : tc::kChecks) kiv::setCheck(this, id, kiv::BST_CHECKED);
  StoreEnables();
  m_pReader = std::make_unique<kiv::PageWorker<STcTickSnapshot, Tick>>(this, kiv::WorkerMode::Armed, ReadTick,
                                                                       PageClock());
  m_pReader->onRow([this](const Tick& r) { ShowTick(r); });
  kiv::itemAs<QPushButton>(this, tc::kCopyEnable)->setToolTip(QStringLiteral("采样使能向下复制"));
  kiv::itemAs<QPushButton>(this, tc::kCopyRange)->setToolTip(QStringLiteral("量程向下复制"));
  m_pRecorder = new CSaveDataDlg_csv(m_nComPort, m_nAddress, m_strModel, nullptr, 0, 0);
  m_pRecorder->Create(IDD_SAVE_DATA_CSV, this);
  PlaceInFrame(m_pRecorder, tc::kRecorderFrame);
  m_pWaveForm = new CDialogWaveForm(kChannels, 0, 0, kWaveRawMax, 1, m_strModel, 0);
  m_pWaveForm->SetContext(Context());
  m_pWaveForm->Create(CDialogWaveForm::IDD, this);
  PlaceInFrame(m_pWaveForm, tc::kWaveFrame);
  kiv::setComboSelection(kiv::comboItem(this, tc::kDisplayType), 0);
  kiv::setItemText(this, tc::kInterval, QString::number(m_Model.intervalMs));
  kiv::enableItem(this, tc::kStop, false);
  // Nothing the module decides is usable until its start-up read has arrived.
  kiv::enableItem(this, tc::kStart, false);
  if (!FindPort()) return false;
  m_pInit = std::make_unique<kiv::PageWorker<STcInitSnapshot, Init>>(this, kiv::WorkerMode::Once, ReadStartUp,
                                                                     PageClock());
  m_pInit->onRow([this](const Init& r) { OnInitRead(r); });
  m_pInit->start({.handle = Handle(), .address = m_nAddress, .calibrationFirmware = m_Model.firmwareCalibration});
  return true;
}

void CThermocouplePage::OnInitRead(const Init& r) {
  if (!r.infoOk)
    kiv::messageBox(this, QStringLiteral("获取设备信息失败，或将引起不可预计问题。"), QStringLiteral("Kiv"));
  m_bW = r.suffix == kSuffixW ? 1 : 0;
  m_strModel = Utf8(m_Model.model) + (m_bW ? QStringLiteral("W") : QString());
  kiv::setItemText(this, tc::kTitle, Utf8(m_Model.title).arg(m_strModel));
  if (r.kbRead) {
    if (!r.kbOk) {
      Log(QStringLiteral("读取KB值失败"));
    } else {
      for (int c = 0; c < kChannels; ++c) {
        m_Params[size_t(c)].fK = r.kb[size_t(2 * c)];
        m_Params[size_t(c)].fB = r.kb[size_t(2 * c + 1)];
      }
    }
    if (!r.calOk)
      Log(QStringLiteral("读取二次校准使能失败"));
    else
      kiv::setItemText(this, tc::kSecondaryCal, Utf8(r.cal == 0 ? kSecondaryOn : kSecondaryOff));
  } else {
    for (int id : {tc::kSecondaryCal, tc::kOffsetCal, tc::kTwoPointCal}) kiv::enableItem(this, id, false);
  }
  m_nFirmware = r.firmware;
  for (int c = 0; c < kChannels; ++c) {
    const int32_t code = r.codes[size_t(c)];
    const int index = RangeIndex(m_Model.ranges, code);
    if (index >= 0) {
      kiv::setComboSelection(kiv::comboItem(this, tc::kRanges[c]), index);
      m_nRange[size_t(c)] = code;
      m_Params[size_t(c)].wRange = uint16_t(code);
    }
    RefreshLimits(c, code);
  }
  kiv::enableItem(this, tc::kStart, true);
  m_bInitialised = true;
  UpdateWaveChannels(true);
}

void CThermocouplePage::RefreshLimits(int nChannel, int32_t code) {
  const size_t i = size_t(nChannel);
  GetRangeLimits(uint32_t(code), m_fMin[i], m_fMax[i], m_strUnit[i]);
}

void CThermocouplePage::StoreEnables() {
  for (int c = 0; c < kChannels; ++c)
    m_bEnable[size_t(c)] = kiv::isChecked(this, tc::kChecks[c]) == kiv::BST_CHECKED ? 1 : 0;
}

// ---- acquisition ----

void CThermocouplePage::OnBnClickedStart() {
  bool ok = false;
  const long long interval = kiv::itemInt(this, tc::kInterval, &ok);
  if (!ok || interval < 0 || interval > INT32_MAX) {
    kiv::messageBox(this, QStringLiteral("请输入一个整数。"), QStringLiteral("Kiv"), kiv::MB_OK | kiv::MB_ICONEXCLAMATION);
    return;
  }
  m_nInterval = int(interval);
  StoreEnables();
  QString header = PadCsvField(QStringLiteral("Time"));
  for (int c = 0; c < kChannels; ++c)
    if (m_bEnable[size_t(c)]) header += PadCsvField(QStringLiteral("AI%1(%2)").arg(c).arg(m_strUnit[size_t(c)]));
  m_pRecorder->SetHeader(header, 1, CSaveFile::kSingle);
  m_pWaveForm->ClearData();
  SetAcquiringControls(true);
  m_bAcquiring = true;
  ++m_nRun;
  m_bReady = 1;
  SetTimer(kAcquireTimer, unsigned(m_nInterval));
}

void CThermocouplePage::OnBnClickedStop() {
  m_pRecorder->SetHeader(QString(), 1, CSaveFile::kSingle);
  SetAcquiringControls(false);
  m_bReady = 0;
  m_bAcquiring = false;
  ++m_nRun;
  KillTimer(kAcquireTimer);
}

void CThermocouplePage::SetAcquiringControls(bool acquiring) {
  for (int c = 0; c < kChannels; ++c) {
    kiv::enableItem(this, tc::kRanges[c], !acquiring);
    kiv::enableItem(this, tc::kChecks[c], !acquiring);
  }
  for (int id : {tc::kCopyEnable, tc::kCopyRange, tc::kInterval, tc::kStart}) kiv::enableItem(this, id, !acquiring);
  kiv::enableItem(this, tc::kStop, acquiring);
}

void CThermocouplePage::OnTimer(unsigned id) {
  if (id != kAcquireTimer || !m_bReady || !m_pReader) return;
  m_bReady = 0;
  // A read of the previous run still on its way: this tick is skipped.
  if (!m_pReader->request({.handle = Handle(), .address = m_nAddress, .run = m_nRun})) m_bReady = 1;
}

void CThermocouplePage::ShowTick(const Tick& r) {
  if (r.run != m_nRun || !m_bAcquiring) return;  // read before a Stop
  ++m_nResultsShown;
  const bool recording = m_pRecorder->IsRecording();
  QString row = QStringLiteral(" ");
  if (recording) {
    const QDateTime now = QDateTime::currentDateTime();
    row = PadCsvField(QString::asprintf("%d-%02d-%02d:%02d:%02d:%02d", now.date().year(), now.date().month(),
                                        now.date().day(), now.time().hour(), now.time().minute(),
                                        now.time().second()));
  }
  m_byBreak = r.broken;
  if (r.ok) {
    m_nRaw = r.raw;
    for (int c = 0; c < kChannels; ++c) {
      if (kiv::isChecked(this, tc::kChecks[c]) != kiv::BST_CHECKED) {
        kiv::setItemText(this, tc::kValues[c], QString());
        continue;
      }
      const QString text = ChannelText(c, r);
      kiv::setItemText(this, tc::kValues[c], text);
      if (recording) row += PadCsvField(text.section(QLatin1Char(' '), 0, 0));
    }
    m_pWaveForm->AddSamplesAndDraw(m_fValue.data(), m_nRaw.data());
    if (recording) m_pRecorder->WriteLine(row, 1, CSaveFile::kSingle);
  }
  m_bReady = 1;
}

QString CThermocouplePage::ChannelText(int nChannel, const Tick& r) {
  const size_t i = size_t(nChannel);
  if (m_nDisplayType != 0) return QString::number(m_nRaw[i]);
  QString text;
  m_fValue[i] = FormatRangeValueFine(uint32_t(m_nRange[i]), unsigned(m_nRaw[i]), text);
  const bool tc = m_nRange[i] >= kFirstTcCode && m_nRange[i] <= kLastTcCode;
  if (tc && r.stateOk && r.broken[i] == 1) text = Utf8(m_Model.breakShown);
  return text;
}

void CThermocouplePage::OnCbnSelchangeDisplayType() {
  m_nDisplayType = kiv::comboSelection(kiv::comboItem(this, tc::kDisplayType));
  UpdateWaveChannels(true);
}

// ---- channels and ranges ----

void CThermocouplePage::OnBnClickedChannelEnable() {
  StoreEnables();
  UpdateWaveChannels(true);
}

bool CThermocouplePage::IsCommonRange() {
  int first = -1;
  for (int c = 0; c < kChannels; ++c) {
    if (kiv::isChecked(this, tc::kChecks[c]) != kiv::BST_CHECKED) continue;
    if (first < 0)
      first = c;
    else if (m_nRange[size_t(c)] != m_nRange[size_t(first)])
      return false;
  }
  if (first < 0) return false;
  m_nFirstCommon = first;
  return true;
}

void CThermocouplePage::UpdateWaveChannels(bool bApplyShow) {
  if (!m_pWaveForm) return;
  if (bApplyShow)
    for (int c = 0; c < kChannels; ++c) m_pWaveForm->EnableChannel(c, m_bEnable[size_t(c)] != 0);
  m_WaveRange = {};
  if (IsCommonRange()) {
    const int32_t code = m_nRange[size_t(m_nFirstCommon)];
    m_WaveRange = {.nMode = m_nDisplayType, .nReserved1 = code, .nReserved2 = 0, .fMax = 0, .fMin = 0};
    if (m_nDisplayType == 0) {
      float mn = 0, mx = 0;
      QString unit;
      if (GetRangeLimits(uint32_t(code), mn, mx, unit)) {
        m_WaveRange.fMax = mx;
        m_WaveRange.fMin = mn;
        RefreshLimits(m_nFirstCommon, code);
      }
    }
  } else {
    m_WaveRange = {.nMode = 1, .nReserved1 = 0, .nReserved2 = 0, .fMax = 0, .fMin = 0};
  }
  kiv::postMessage(m_pWaveForm, WM_WAVE_SET_RANGE, 0, reinterpret_cast<LPARAM>(&m_WaveRange));
}

void CThermocouplePage::OnCbnSelchangeRange(int nChannel) {
  QComboBox* combo = kiv::comboItem(this, tc::kRanges[nChannel]);
  const int index = kiv::comboSelection(combo);
  if (index < 0 || size_t(index) >= m_Model.ranges.size()) return;
  const size_t i = size_t(nChannel);
  if (index == 0 && m_nFirmware < m_Model.firmwareRange15mV) {
    kiv::messageBox(this, QStringLiteral("版本不支持，需V6.13版本以上固件"), QString());
    kiv::setComboSelection(combo, RangeIndex(m_Model.ranges, m_nRange[i]));
    return;
  }
  const int32_t code = m_Model.ranges[size_t(index)].code;
  m_nRange[i] = code;
  m_Params[i].wRange = uint16_t(code);
  if (!QMR8642K_SetModeAD(Handle(), m_nAddress, code, nChannel))
    Log(QStringLiteral("修改输入量程失败"));
  else
    RefreshLimits(nChannel, code);
  UpdateWaveChannels(true);
}

void CThermocouplePage::OnBnClickedCopyEnable() {
  const int state = kiv::isChecked(this, tc::kChecks[0]);
  for (int c = 0; c < kChannels; ++c) {
    kiv::setCheck(this, tc::kChecks[c], state);
    if (state != kiv::BST_CHECKED) kiv::setItemText(this, tc::kValues[c], QStringLiteral(" "));
  }
  StoreEnables();
  UpdateWaveChannels(true);
}

void CThermocouplePage::OnBnClickedCopyRange() {
  const int index = kiv::comboSelection(kiv::comboItem(this, tc::kRanges[0]));
  if (index < 0 || size_t(index) >= m_Model.ranges.size()) return;
  const int32_t code = m_Model.ranges[size_t(index)].code;
  std::array<int32_t, kChannels> codes;
  codes.fill(code);
  if (!QMR8642K_SetModeAD_Multi(Handle(), m_nAddress, codes.data(), 0, kChannels - 1)) {
    Log(QStringLiteral("修改AI量程失败！"));
  } else {
    for (int c = 0; c < kChannels; ++c) {
      m_nRange[size_t(c)] = code;
      m_Params[size_t(c)].wRange = uint16_t(code);
      kiv::setComboSelection(kiv::comboItem(this, tc::kRanges[c]), index);
      RefreshLimits(c, code);
    }
  }
  UpdateWaveChannels(false);
}

// ---- cold junction and calibration ----

void CThermocouplePage::OnBnClickedReadColdJunction() {
  uint16_t word = 0;
  if (!QMR8642K_ReadInputRegsUInt16(Handle(), m_nAddress, tc::kColdJunctionInput, 1, &word)) {
    Log(QStringLiteral("读取环境温度失败"));
    return;
  }
  double temp = int16_t(word) / 10.0;
  if (m_bW) temp -= kWColdJunctionOffset;
  kiv::setItemText(this, tc::kColdJunction, QString::asprintf("%4.1f", temp));
}

void CThermocouplePage::OnBnClickedAdjustColdJunction() {
  const double value = kiv::crt::atof(kiv::itemText(this, tc::kAdjustValue));
  const int32_t tenths = int32_t(std::trunc(value * 10));
  if (!QMR8642K_SetAdjustTemp(Handle(), m_nAddress, tenths & 0xFF)) Log(QStringLiteral("校准温度失败"));
}

void CThermocouplePage::OnBnClickedSecondaryCalibration() {
  const bool off = kiv::itemText(this, tc::kSecondaryCal) == Utf8(kSecondaryOn);
  const uint16_t word = off ? tc::kSecondaryCalOn : 0;
  if (!QMR8642K_WriteMultiRegsUInt16(Handle(), m_nAddress, tc::kSecondaryCalRegister, 1, &word)) {
    Log(off ? QStringLiteral("二次校准使能失败") : QStringLiteral("关闭二次校准使能失败"));
    return;
  }
  kiv::setItemText(this, tc::kSecondaryCal, Utf8(off ? kSecondaryOff : kSecondaryOn));
}

bool CThermocouplePage::SecondaryCalibrationOff() {
  const uint16_t word = 0;
  if (!QMR8642K_WriteMultiRegsUInt16(Handle(), m_nAddress, tc::kSecondaryCalRegister, 1, &word)) {
    Log(QStringLiteral("关闭二次校准使能失败"));
    return false;
  }
  kiv::setItemText(this, tc::kSecondaryCal, Utf8(kSecondaryOn));
  return true;
}

// The K/B dialog is not part of this page yet: the switch-off is all the button does.
void CThermocouplePage::OnBnClickedOffsetCalibration() { SecondaryCalibrationOff(); }

void CThermocouplePage::OnBnClickedTwoPointCalibration() {
  if (SecondaryCalibrationOff()) RunTwoPointCalibration();
}

void CThermocouplePage::RunTwoPointCalibration() {
  CQMR3444_TwoPoint dlg(Port(), m_nAddress, m_Params, m_fTwoPointTemp[0], m_fTwoPointTemp[1], PageClock(), this);
  dlg.DoModal();
}

// ---- closing ----

bool CThermocouplePage::DestroyWindow() {
  killAllTimers();
  m_bAcquiring = false;
  m_bReady = 0;
  ++m_nRun;
  return CBaseDlgClass::DestroyWindow();
}
