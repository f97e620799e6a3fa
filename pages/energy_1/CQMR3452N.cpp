#include "pages/energy_1/CQMR3452N.h"

#include "core/PageRows.h"
#include "devicelib/QMR8642K_32.h"
#include "dialogs/digital/CDIListDlg.h"
#include "dialogs/digital/CDIParamSetListDlg.h"
#include "dialogs/digital/CDOListDlg.h"
#include "dialogs/digital/CDOParamSetListDlg.h"
#include "pages/base/CSaveDataDlg_csv.h"
#include "pages/base/RecordedRow.h"
#include "pages/base/ReadForm.h"
#include "pages/base/ReadingState.h"
#include "pages/base/SafeCommSetting.h"
#include "platform/CrtNumbers.h"
#include "platform/DialogBuilder.h"
#include "platform/Form.h"
#include "platform/WindowMessages.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateTime>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QTabWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <limits>

namespace form = kiv::form;
using namespace kiv::energy_1;

namespace {

constexpr const kiv::SafeCommRow& k3452NSafeComm = kiv::kWatchdogSafeComm;
constexpr int kCalibrateId = CQMR3452N_Energy::IDC_CALIBRATE;
constexpr int kParamConfigId = CQMR3452N_Energy::IDC_PARAM_CONFIG;  // the same number on the lists
constexpr uint32_t kSuffixNT = 0x4E54;
constexpr uint16_t kFirstRangeReg = 256;
// Registers 256..260 in read order: voltage range, current range, precision, CT ratio, PT ratio.
constexpr const char* kRangeFailures[5] = {"获取电压量程失败！", "获取电流量程失败！", "获取电度精度单位失败！",
                                           "获取电流互感器变比失败！", "获取电压互感器变比失败！"};
constexpr kiv::ReadValue<uint16_t> SEnergyRange::* kRangeFields[5] = {
    &SEnergyRange::wVoltageRange, &SEnergyRange::wCurrentRange, &SEnergyRange::wResolution, &SEnergyRange::wCurrentRatio,
    &SEnergyRange::wVoltageRatio};
constexpr struct {
  int kind, id;
  const char* text;
} kReadBoxes[] = {{CQMR3452N::kEnergyKind, CQMR3452N::IDC_READ_ENERGY, "Energy"},
                  {CQMR3452N::kDOKind, CQMR3452N::IDC_READ_DO, "DO"},
                  {CQMR3452N::kDIKind, CQMR3452N::IDC_READ_DI, "DI"}};

}  // namespace

CQMR3452N::CQMR3452N(const kiv::pages::PageRow& row, int nComPort, int nAddress)
    : CBaseDlgClass(row, nComPort, nAddress),
      m_ParamReader(this, kiv::WorkerMode::Once, &CQMR3452N::ReadParams),
      m_DataReader(this, kiv::WorkerMode::Armed, &CQMR3452N::ReadData) {
  m_ParamReader.onRow([this](const ParamReading& r) { OnParamsRead(r); });
  m_DataReader.setPacing(kiv::Pacing::FromStart);
  m_DataReader.setInterval(1000);
  m_DataReader.onRow([this](const DataReading& r) { OnDataRead(r); });
}

CQMR3452N::~CQMR3452N() = default;

// ---- layout ----

void CQMR3452N::CreateControls(unsigned) {
  QGroupBox* outer = form::outerGroup(this, QStringLiteral("QMR-3452N(电量模块,4路DI,4路DO)"), IDC_CAPTION);
  auto* column = new QVBoxLayout(outer);
  column->setContentsMargins(2, 2, 2, 2);
  auto* top = new QHBoxLayout;
  top->addWidget(CreateReadBoxes(outer));
  top->addWidget(kiv::safeCommGroup(outer, k3452NSafeComm));
  top->addStretch(1);
  column->addLayout(top);
  m_pTabs = kiv::makeControl<QTabWidget>(IDC_TABS, outer);
  m_pTabs->setDocumentMode(true);
  column->addWidget(m_pTabs, 1);

  auto* frame = kiv::makeControl<QGroupBox>(IDC_RECORDER_FRAME, QString(), outer);
  new QVBoxLayout(frame);  // the recorder panel's, made once the port is found
  column->addWidget(frame);
  column->addStretch(1);

  for (const auto& box : kReadBoxes)
    kiv::onClicked(this, box.id, [this, kind = box.kind] {
      if (kiv::isChecked(this, IdOfBox(kind)) == kiv::BST_CHECKED) ReadParamsAgain();
      OnBnClickedReadBox(kind);
    });
  kiv::onClicked(this, k3452NSafeComm.time.buttonId, [this] { OnBnClickedSetSafeComm(); });
  connect(kiv::itemAs<QLineEdit>(this, IDC_INTERVAL), &QLineEdit::textChanged, this, [this] { FollowInterval(); });
}

QWidget* CQMR3452N::CreateReadBoxes(QWidget* parent) {
  auto* group = new QGroupBox(QStringLiteral("数据读取"), parent);
  auto* grid = new QGridLayout(group);
  auto* boxes = new QHBoxLayout;
  for (const auto& box : kReadBoxes)
    boxes->addWidget(kiv::makeControl<QCheckBox>(box.id, QString::fromUtf8(box.text), group));
  grid->addLayout(boxes, 0, 0, 1, 3);
  form::labelledRow(grid, 1, QStringLiteral("读数间隔"),
                    {form::edit(IDC_INTERVAL, group, 40, {}, QStringLiteral("1000")), new QLabel(QStringLiteral("ms"), group)});
  return group;
}

// The tabs need the port: they are made once it is found. The Energy tab learns the variant from
// the parameter pass.
void CQMR3452N::CreateTabs() {
  m_pDIList = new CDIListDlg(m_pPort, Context(), m_strModel, m_nAddress, kChannels, m_DI.data(), m_pTabs);
  m_pTabs->addTab(m_pDIList, QStringLiteral("DI"));
  m_pDOList = new CDOListDlg(m_pPort, Context(), m_strModel, m_nAddress, kChannels, m_DO.data(), m_pTabs);
  m_pTabs->addTab(m_pDOList, QStringLiteral("DO"));
  m_pEnergy = new CQMR3452N_Energy(*this, false, m_pTabs);
  m_pTabs->addTab(m_pEnergy, QStringLiteral("Energy"));
  m_pTabs->setCurrentIndex(kDITab);
  for (kiv::digital::CLiveRowList* list : {static_cast<kiv::digital::CLiveRowList*>(m_pDIList),
                                           static_cast<kiv::digital::CLiveRowList*>(m_pDOList)})
    connect(list, &kiv::digital::CLiveRowList::openParamConfig, this, [this] { OnOpenParamConfig(); });
  connect(m_pEnergy, &CQMR3452N_Energy::openParamConfig, this, [this] { OnOpenParamConfig(); });
}

// ---- the parameter pass ----

bool CQMR3452N::OnInitDialog() {
  if (!CBaseDlgClass::OnInitDialog()) return false;  // no port: no recorder, no tabs, no workers
  auto* frame = kiv::itemAs<QGroupBox>(this, IDC_RECORDER_FRAME);
  m_pRecorder = new CSaveDataDlg_csv(m_nComPort, m_nAddress, m_strModel, nullptr, 3, kEnergyKind | kDIKind | kDOKind);
  m_pRecorder->Create(IDD_SAVE_DATA_CSV, frame);
  frame->layout()->addWidget(m_pRecorder);
  m_pRecorder->show();
  CreateTabs();
  kiv::BeginReading(this);
  m_ParamReader.start(Job{Handle(), m_nAddress, false, m_pShared});
  return true;
}

// Worker thread: the safe-communication settings, the identity, the ranges and ratios, then the
// channel parameters; every failure is logged and the pass goes on, a stop ends it.
CQMR3452N::ParamReading CQMR3452N::ReadParams(const Job& job, kiv::WorkerCycle& cycle) {
  ParamReading r;
  const int32_t h = job.hDevice;
  const int a = job.address;
  r.safeComm = kiv::ReadSafeComm(h, a, k3452NSafeComm, [&cycle](const QString& text) { cycle.log(text); });
  _QMR8642K_DEVICE_INFO info{};
  const int64_t identity = QMR8642K_GetDeviceInfo(h, a, &info);
  r.nt = kiv::FromCall(identity, uint32_t(info.nModelSuffix) == kSuffixNT);
  if (!r.nt) cycle.log(QStringLiteral("获取设备信息失败"));
  for (int i = 0; i < 5; ++i) {
    uint16_t word = 0;
    const bool ok = QMR8642K_ReadMultiRegsUInt16(h, a, kFirstRangeReg + i, 1, &word);
    r.range[size_t(i)] = kiv::FromCall(ok, word);
    if (!ok) cycle.log(QString::fromUtf8(kRangeFailures[i]));
  }
  if (cycle.stopping()) return r;
  r.channels = kiv::digital::ReadChannelParams({.hDevice = h, .address = a, .count = kChannels}, cycle);
  return r;
}

void CQMR3452N::OnParamsRead(const ParamReading& r) {
  kiv::EndReading(this);  // (a pass run again for the modes began no reading state: harmless)
  // A setting read before keeps its value when a re-read fails.
  m_SafeTime = m_SafeTime.Refreshed(kiv::ReadValue<int32_t>::FromOptional(r.safeComm.time));
  m_SafeMode = m_SafeMode.Refreshed(kiv::ReadValue<int32_t>::FromOptional(r.safeComm.mode));
  ShowSafeComm();
  m_NT = m_NT.Refreshed(r.nt);
  if (IsNT()) {
    m_strModel = QStringLiteral("QMR-3452NT");
    kiv::setItemText(this, IDC_CAPTION, QStringLiteral("QMR-3452NT(电量模块)"));
  }
  m_pEnergy->SetNT(IsNT());
  for (int i = 0; i < 5; ++i) {  // a range read before keeps its value when a re-read fails
    kiv::ReadValue<uint16_t>& held = m_Range.*kRangeFields[i];
    held = held.Refreshed(r.range[size_t(i)]);
  }
  if (!r.channels.complete) return;  // closing: nothing of a partial pass is taken
  kiv::digital::TakeChannelParams(r.channels, m_DO, m_DI);
  m_pDIList->RefreshParams();
  m_pDOList->RefreshParams();
  m_pDIList->RefreshValues();
  m_pDOList->RefreshValues();
  m_bParamsRead = true;
  m_pShared->needs = kiv::digital::ChannelNeeds(m_DO, m_DI);
  // A box ticked during the pass gets the header of the variant and the modes just read.
  for (const auto& box : kReadBoxes)
    if (m_pShared->boxes & unsigned(box.kind)) OnBnClickedReadBox(box.kind);
  ArmDataReader();
}

// A box ticked while a setting is still unread (a failed first pass: a channel's mode, a range or
// ratio, the safe-communication settings, the identity) runs the pass again, so the tabs, the energy values
// and the file get them once the module answers.
void CQMR3452N::ReadParamsAgain() {
  const bool unread = std::any_of(m_DO.begin(), m_DO.end(), [](const SDigitalChannelParam& d) { return d.nMode < 0; }) ||
                      std::any_of(m_DI.begin(), m_DI.end(), [](const SDIChannelData& i) { return i.nMode < 0; }) ||
                      std::any_of(std::begin(kRangeFields), std::end(kRangeFields),
                                  [this](auto field) { return !(m_Range.*field).IsRead(); }) ||
                      !m_SafeTime || !m_SafeMode || !m_NT;
  if (!unread || !m_pEnergy || m_ParamReader.isRunning()) return;  // (no port: no tabs, no reads)
  m_bParamsRead = false;
  ArmDataReader();  // no data pass with the modes unknown
  m_ParamReader.start(Job{Handle(), m_nAddress, false, m_pShared});
}

int CQMR3452N::IdOfBox(int kind) {
  for (const auto& box : kReadBoxes)
    if (box.kind == kind) return box.id;
  return 0;
}

// ---- the data worker ----

void CQMR3452N::ArmDataReader() {
  if (m_bParamsRead && m_pShared->boxes != 0)
    m_DataReader.arm(Job{Handle(), m_nAddress, IsNT(), m_pShared});
  else
    m_DataReader.disarm();
}

// A read box starts the data thread and clearing it stops it; the interval edit is read on every turn.
kiv::Acquisitions CQMR3452N::GetAcquisitions() {
  return {{.edit = IDC_INTERVAL, .start = IDC_READ_ENERGY, .stop = IDC_READ_ENERGY, .rule = {kiv::IntervalText::Digits}}};
}

// While typed: a number applies at once (a negative one as 0, passes back to back); a text that is
// no number leaves the interval in force until a read box takes it (its box, the interval shown).
void CQMR3452N::FollowInterval() {
  bool ok = false;
  const long long ms = kiv::itemInt(this, IDC_INTERVAL, &ok);
  if (ok && ms <= std::numeric_limits<int>::max()) m_DataReader.setInterval(int(std::max(0LL, ms)));
}

void CQMR3452N::OnBnClickedReadBox(int kind) {
  const auto& box = *std::find_if(std::begin(kReadBoxes), std::end(kReadBoxes), [&](const auto& b) { return b.kind == kind; });
  const bool on = kiv::isChecked(this, box.id) == kiv::BST_CHECKED;
  if (on && m_pShared->boxes == 0)
    m_DataReader.setInterval(std::max(0, TakeInterval(IDC_INTERVAL, GetAcquisitions().front().rule, m_DataReader.interval())));
  if (on)
    m_pShared->boxes |= unsigned(kind);
  else
    m_pShared->boxes &= ~unsigned(kind);
  const bool any = m_pShared->boxes != 0;
  kiv::enableItem(this, IDC_INTERVAL, !any);
  if (m_pEnergy) kiv::enableItem(m_pEnergy, kCalibrateId, !any);
  QWidget* tab = kind == kEnergyKind ? static_cast<QWidget*>(m_pEnergy)
                 : kind == kDOKind   ? static_cast<QWidget*>(m_pDOList)
                                     : static_cast<QWidget*>(m_pDIList);
  if (tab) kiv::enableItem(tab, kParamConfigId, !on);
  // While the parameter pass runs the header waits for it: the pass's end hands it, with the
  // variant and the modes just read, so the file gets one header and not two.
  const QString header = !on ? QString() : kind == kEnergyKind ? EnergyHeader() : kind == kDOKind ? DOHeader() : DIHeader();
  if (m_pRecorder && (!on || m_bParamsRead)) m_pRecorder->SetHeader(header, 1, kind);
  ArmDataReader();
}

// Worker thread: DO, then DI (states and what the modes need), then the energy values, each as
// the boxes select; a failed read keeps nothing and the pass goes on.
CQMR3452N::DataReading CQMR3452N::ReadData(const Job& job, kiv::WorkerCycle& cycle) {
  DataReading r;
  r.boxes = job.shared->boxes;
  const bool outputs = r.boxes & unsigned(kDOKind), inputs = r.boxes & unsigned(kDIKind);
  if (outputs || inputs)
    r.channels = kiv::digital::PollChannels({.hDevice = job.hDevice, .address = job.address, .count = kChannels},
                                            outputs, inputs, job.shared->needs, cycle);
  if (!(r.boxes & unsigned(kEnergyKind)) || cycle.stopping()) return r;
  for (int i = 0; i < k3452NValueCount; ++i) {
    const S3452NValue& v = k3452NValues[i];
    if (v.ntOnly && !job.nt) continue;
    kiv::ReadValue<uint32_t>& read = r.codes[size_t(i)];
    if (qmrenergy::IsEnergy(v.quantity)) {
      uint32_t code = 0;
      const bool ok = QMR8642K_ReadInputRegsUInt32(job.hDevice, job.address, v.reg, 1, &code);
      read = kiv::FromCall(ok, code);
    } else {
      uint16_t code = 0;
      const bool ok = QMR8642K_ReadInputRegsUInt16(job.hDevice, job.address, v.reg, 1, &code);
      read = kiv::FromCall(ok, uint32_t(code));
    }
    if (!read) cycle.fail(QString::fromUtf8(v.failure));
  }
  return r;
}

// The records and the Energy tab take what was read; each kind still selected redraws its list
// and, while its file records, gets one row.
void CQMR3452N::OnDataRead(const DataReading& r) {
  ++m_nPasses;
  kiv::digital::TakeChannelPoll(r.channels, m_DO, m_DI, [this] { m_pDOList->RefreshValues(); });
  const unsigned boxes = r.boxes & m_pShared->boxes;
  if (boxes & unsigned(kDOKind)) {
    m_pDOList->RefreshValues();
    if (m_pRecorder->IsRecording(kDOKind)) SaveRow(kDOKind, r);
  }
  if (boxes & unsigned(kDIKind)) {
    m_pDIList->RefreshValues();
    if (m_pRecorder->IsRecording(kDIKind)) SaveRow(kDIKind, r);
  }
  if (boxes & unsigned(kEnergyKind)) {
    m_pEnergy->TakeCodes(r.codes, m_Range);
    if (m_pRecorder->IsRecording(kEnergyKind)) SaveRow(kEnergyKind, r);
  }
}

// ---- CSV ----

QString CQMR3452N::EnergyHeader() const {
  QString header = PadCsvField(QStringLiteral("Time"));
  for (const S3452NValue& v : k3452NValues)
    if (IsNT() || !v.ntOnly) header += PadCsvField(QString::fromUtf8(v.caption));
  return header;
}

QString CQMR3452N::DOHeader() const {
  std::array<int32_t, kChannels> modes{};
  for (size_t ch = 0; ch < modes.size(); ++ch) modes[ch] = m_DO[ch].nMode;
  return CParamTableDlg::HeaderOf(CDOParamSetListDlg::kSpec, modes);
}

QString CQMR3452N::DIHeader() const {
  std::array<int32_t, kChannels> modes{};
  for (size_t ch = 0; ch < modes.size(); ++ch) modes[ch] = m_DI[ch].nMode;
  return CParamTableDlg::HeaderOf(CDIParamSetListDlg::kSpec, modes);
}

// The kind's fields as shown now; a field not read is empty, a row with none read is left out.
void CQMR3452N::OnPageSaveRow(int kind) {
  CRecordRow row(QDateTime::currentDateTime());
  if (kind == kEnergyKind) {
    for (int i = 0; i < k3452NValueCount; ++i)
      if (IsNT() || !k3452NValues[i].ntOnly) row.Field(m_pEnergy->ValueText(i));
  } else if (kind == kDOKind) {
    for (const SDigitalChannelParam& d : m_DO) row.Field(kiv::digital::DORowField(d));
  } else if (kind == kDIKind) {
    for (const SDIChannelData& i : m_DI) row.Field(kiv::digital::DIRowField(i));
  } else {
    return;
  }
  if (m_pRecorder) m_pRecorder->WriteLine(row.Line(), 1, kind);
}

// A pass's row of one kind: what it read; a field not read this pass is empty, a pass that read
// nothing of the kind gives no row.
void CQMR3452N::SaveRow(int kind, const DataReading& r) {
  CRecordRow row(QDateTime::currentDateTime());
  if (kind == kEnergyKind) {
    for (int i = 0; i < k3452NValueCount; ++i)
      if (IsNT() || !k3452NValues[i].ntOnly)
        row.Field(m_pEnergy->ValueText(i));
  } else if (kind == kDOKind) {
    kiv::digital::AddDORowFields(row, r.channels, m_DO);
  } else {
    kiv::digital::AddDIRowFields(row, r.channels, m_DI);
  }
  if (m_pRecorder) m_pRecorder->WriteLine(row.Line(), 1, kind);
}

// ---- commands ----

void CQMR3452N::ShowSafeComm() {
  kiv::ShowRead(this, k3452NSafeComm.time.editId, m_SafeTime.Map([](int32_t t) { return QString::number(t); }));
  kiv::ShowRead(this, k3452NSafeComm.modeId, m_SafeMode);
}

// The typed time (refused by its range: nothing written, the mode neither), then the chosen mode
// (none shown: none written). A refused write leaves its control on what the module holds: read
// again, else what the page read before.
void CQMR3452N::OnBnClickedSetSafeComm() {
  const auto log = [this](const QString& text) { Log(text); };
  const kiv::SafeTimeWrite w = kiv::SetSafeTime(this, Handle(), m_nAddress, k3452NSafeComm.time, log, m_SafeTime);
  if (w.outcome == kiv::SafeTimeWrite::Refused) return;
  m_SafeTime = w.held;
  const int32_t chosen = kiv::comboSelection(kiv::comboItem(this, k3452NSafeComm.modeId));
  if (chosen >= 0)
    m_SafeMode = m_SafeMode.Refreshed(kiv::ReadValue<int32_t>::FromOptional(
        kiv::WriteSafeModeShown(this, k3452NSafeComm.modeId, Handle(), m_nAddress, chosen, log)));
  ShowSafeComm();
}

CQMR3452N::Tab CQMR3452N::CurrentTab() const { return Tab(m_pTabs->currentIndex()); }

void CQMR3452N::OnOpenParamConfig() {
  m_ParamReader.finish();
  switch (CurrentTab()) {
    case kDOTab: {
      m_nLastTable = kDOKind;
      // the table gets no recorder: the read box hands the file its header, once
      CDOParamSetListDlg dlg(m_pPort, Context(), m_strModel, m_nAddress, kChannels, m_DO.data(), m_pDOList, nullptr);
      dlg.DoModal();
      break;
    }
    case kEnergyTab: {
      m_nLastTable = kEnergyKind;
      CEnergyParam dlg(Row() ? Row()->code : 0, m_pPort, m_strModel, m_nAddress, &m_Range, this);
      dlg.exec();
      break;
    }
    default: {
      m_nLastTable = kDIKind;
      CDIParamSetListDlg dlg(m_pPort, Context(), m_strModel, m_nAddress, kChannels, m_DI.data(), m_pDIList, nullptr);
      dlg.DoModal();
      break;
    }
  }
  m_pShared->needs = kiv::digital::ChannelNeeds(m_DO, m_DI);
}

LRESULT CQMR3452N::onMessage(unsigned msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_PAGE_SAVE_ROW) {
    OnPageSaveRow(int(wParam));
    return 0;
  }
  if (msg == WM_OPEN_PARAM_CONFIG) {
    OnOpenParamConfig();
    return 0;
  }
  return CBaseDlgClass::onMessage(msg, wParam, lParam);
}
