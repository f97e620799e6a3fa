#include "pages/later_series/CQMR3518.h"

#include "core/StatePictures.h"
#include "devicelib/QMR8642K_32.h"
#include "dialogs/analog/CAOListDlg.h"
#include "dialogs/digital/ChannelReads.h"
#include "dialogs/digital/ParamLists.h"
#include "pages/base/CDlgParam.h"
#include "pages/base/CFrameParam.h"
#include "pages/base/CSaveDataDlg_csv.h"
#include "pages/base/ReadForm.h"
#include "pages/base/SafeCommSetting.h"
#include "pages/later_series/AnalogComboModels.h"
#include "pages/later_series/RelayRecordReads.h"
#include "platform/DialogBuilder.h"
#include "platform/Form.h"
#include "platform/StatePicture.h"
#include "platform/WindowMessages.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateTime>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QTabWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <utility>
#include <vector>

namespace {
namespace qmr3518 {

using namespace kiv::later_series::comboids;
using kiv::later_series::DigitalStates;
using kiv::later_series::SDigitalStart;
using kiv::later_series::SDigitalStartPlan;
using kiv::register_ai::SDataReading;
using kiv::register_ai::SDataSnapshot;

}  // namespace qmr3518
}  // namespace

namespace kiv::later_series::mixed3518 {

constexpr int kLast = CQMR3518::kDigital - 1;
constexpr int kListOutputRanges = 2;  // the AO list offers the first two ranges
constexpr int kParamWiden = 60;
constexpr int kStateEditWidth = 34;   // dialog units

using StateCall = int32_t (*)(int32_t, int32_t, int32_t*, int32_t, int32_t);

// The safe mode, then the outputs, inputs, power-on and safe states; each failure logged, the
// pass going on.
SDigitalStart ReadDigitalStart(const SDigitalStartPlan& p, kiv::WorkerCycle& cycle) {
  SDigitalStart s;
  s.safeMode = kiv::ReadValue<int32_t>::FromOptional(kiv::ReadSafeMode(p.handle, p.address, [&cycle](const QString& text) { cycle.fail(text); }));
  const struct {
    kiv::ReadValue<DigitalStates> SDigitalStart::*into;
    StateCall call;
    const char* failure;
  } reads[] = {{&SDigitalStart::outputs, QMR8642K_DOGetStat, "获取DO输出状态失败!"},
               {&SDigitalStart::inputs, QMR8642K_DIGetStat, "获取DI输入状态失败!"},
               {&SDigitalStart::powerOn, QMR8642K_DOGetPowerOnStat, "获取上电值失败!"},
               {&SDigitalStart::safe, QMR8642K_DOGetSafeStat, "获取安全值失败!"}};
  for (const auto& r : reads) {
    if (cycle.stopping()) return s;
    DigitalStates v{};
    s.*r.into = kiv::FromCall(r.call(p.handle, p.address, v.data(), 0, kLast), v);
    if (!(s.*r.into)) cycle.fail(QString::fromUtf8(r.failure));
  }
  return s;
}

// A digital side's states as the poll gave them (not read when it did not).
kiv::ReadValue<DigitalStates> StatesRead(const std::optional<std::vector<uint8_t>>& read) {
  if (!read || read->size() < size_t(CQMR3518::kDigital)) return {};
  DigitalStates v{};
  std::copy_n(read->begin(), v.size(), v.begin());
  return kiv::ReadOf(v);
}

std::vector<uint8_t> Bytes(const kiv::digital::ListValues& values) {
  std::vector<uint8_t> bytes(size_t(CQMR3518::kDigital));
  for (size_t ch = 0; ch < bytes.size(); ++ch) bytes[ch] = values[ch] ? 1 : 0;
  return bytes;
}

// "Time" and one column per channel.
QString StatesHeader(const char* name) {
  QString header = PadCsvField(QStringLiteral("Time"));
  for (int ch = 0; ch < CQMR3518::kDigital; ++ch)
    header += PadCsvField(QStringLiteral("%1%2").arg(QString::fromUtf8(name)).arg(ch));
  return header;
}

// One row of a digital panel: a small group named after the channel with its picture and its edit.
QGroupBox* DigitalRow(QWidget* parent, const QString& title, int rowId, int pictureId, int editId) {
  auto* group = kiv::makeControl<QGroupBox>(rowId, title, parent);
  auto* row = new QHBoxLayout(group);
  row->setContentsMargins(4, 2, 4, 2);
  row->addWidget(kiv::makeControl<kiv::StatePicture>(pictureId, group));
  row->addWidget(kiv::form::valueEdit(editId, group, kStateEditWidth));
  return group;
}

QGroupBox* DigitalPanel(QWidget* parent, int groupId, const char* name, const int* rows, const int* pictures,
                        const int* edits) {
  auto* panel = kiv::makeControl<QGroupBox>(groupId, QString::fromUtf8(name), parent);
  auto* grid = new QGridLayout(panel);
  for (int ch = 0; ch < CQMR3518::kDigital; ++ch)
    grid->addWidget(DigitalRow(panel, QStringLiteral("%1%2").arg(QString::fromUtf8(name)).arg(ch), rows[ch],
                               pictures[ch], edits[ch]),
                    ch / 2, ch % 2);
  return panel;
}

}  // namespace kiv::later_series::mixed3518

namespace {
namespace qmr3518 {

using namespace kiv::later_series::mixed3518;

}  // namespace qmr3518
}  // namespace

CQMR3518::CQMR3518(const kiv::pages::PageRow& row, int nComPort, int nAddress)
    : CRegisterAIPage(kiv::later_series::kModel3518, row, nComPort, nAddress) {
  for (int k = 0; k < Channels(); ++k) m_ChannelParam[size_t(k)].bAlarm = 1;
}

CQMR3518::~CQMR3518() { m_pDigitalStart.reset(); }

kiv::StatePicture* CQMR3518::DIPicture(int ch) const {
  using namespace qmr3518;
  return kiv::itemAs<kiv::StatePicture>(const_cast<CQMR3518*>(this), kDIPictures[ch]);
}
kiv::StatePicture* CQMR3518::DOPicture(int ch) const {
  using namespace qmr3518;
  return kiv::itemAs<kiv::StatePicture>(const_cast<CQMR3518*>(this), kDOPictures[ch]);
}

// ---- layout ----

void CQMR3518::AddReadControls(QHBoxLayout* buttons, QWidget* parent) {
  using namespace qmr3518;
  const struct {
    int id;
    const char* text;
    void (CQMR3518::*handler)();
  } boxes[] = {{kReadDI, "DI", &CQMR3518::OnBnClickedReadDI},
               {kReadAO, "AO", &CQMR3518::OnBnClickedReadAO},
               {kReadDO, "DO", &CQMR3518::OnBnClickedReadDO}};
  for (const auto& b : boxes) {
    auto* box = kiv::makeControl<QCheckBox>(b.id, QString::fromUtf8(b.text), parent);
    buttons->addWidget(box);
    connect(box, &QCheckBox::clicked, this, [this, h = b.handler] { (this->*h)(); });
  }
}

void CQMR3518::AddSafeRows(QGridLayout* grid, int row, QWidget* parent) {
  using namespace qmr3518;
  grid->addWidget(kiv::safeModeCombo(kSafeMode, parent), row, 1, 1, 3);  // nothing selected until read
  kiv::form::labelledRow(grid, row, QStringLiteral("安全通信模式"), {});
}

void CQMR3518::AddPanels(QVBoxLayout* column, QWidget* parent) {
  using namespace qmr3518;
  auto* panels = new QHBoxLayout;
  panels->addWidget(DigitalPanel(parent, kDIGroup, "DI", kDIRows, kDIPictures, kDIEdits));
  panels->addWidget(DigitalPanel(parent, kDOGroup, "DO", kDORows, kDOPictures, kDOEdits));
  column->addLayout(panels);
  kiv::StatePictures& pictures = Pictures();
  for (int ch = 0; ch < kDigital; ++ch) {
    kiv::StatePicture* in = DIPicture(ch);
    pictures.SetLampPictures(in);
    kiv::StatePicture* out = DOPicture(ch);
    out->setPictures(pictures.m_hbmDOOn, pictures.m_hbmDOOff, pictures.m_hbmDOUnknown);  // unknown until read
    connect(out, &kiv::StatePicture::clicked, this, [this, ch] { OnDOClicked(ch); });
  }
}

void CQMR3518::AddTabs(QTabWidget* tab) {
  using namespace qmr3518;
  m_pAOList = kiv::later_series::AddOutputsTab(tab, m_strModel, m_nAddress, m_AOChannel,
                                               kiv::later_series::OutputRanges3518().first(kListOutputRanges),
                                               Context().clock);
}

// ---- start-up ----

bool CQMR3518::OnInitDialog() {
  using namespace qmr3518;
  const bool ok = CRegisterAIPage::OnInitDialog();
  m_pAOList->m_pPort = m_pPort;  // the list was made before the port was found
  for (int ch = 0; ch < kDigital; ++ch) {
    kiv::setItemText(this, kDIEdits[ch], QStringLiteral("DI输入"));
    kiv::setItemText(this, kDOEdits[ch], QStringLiteral("DO输出"));
  }
  if (!ok) return ok;
  m_pDigitalStart = std::make_unique<DigitalStartReader>(this, kiv::WorkerMode::Once, ReadDigitalStart);
  m_pDigitalStart->onRow([this](const SDigitalStart& s) { TakeDigitalStart(s); });
  m_pDigitalStart->start(DigitalPlan());
  return ok;
}

void CQMR3518::TakeDigitalStart(const qmr3518::SDigitalStart& s) {
  using namespace qmr3518;
  // A mode the combo does not list shows none; a failed re-read of a setting keeps what was read
  // before, the states are as this pass read them (not read where it could not).
  m_SafeMode = m_SafeMode.Refreshed(s.safeMode);
  kiv::ShowRead(this, kSafeMode, m_SafeMode);
  m_DIStates = s.inputs;
  TakeDOStates(s.outputs);
  using D = SDigitalChannelParam;
  for (size_t ch = 0; ch < size_t(kDigital); ++ch) {
    kiv::later_series::Refresh<&D::nPowerOnValue>(m_DOChannel[ch], kiv::later_series::ChannelRead(s.powerOn, ch));
    kiv::later_series::Refresh<&D::nSafeValue>(m_DOChannel[ch], kiv::later_series::ChannelRead(s.safe, ch));
  }
  m_bDigitalRead = true;
  ShowPictures();
  m_StartAgain.Ended(this, m_pDigitalStart.get(), [this] { return DigitalPlan(); }, DigitalComplete());
}

kiv::later_series::SDigitalStartPlan CQMR3518::DigitalPlan() const { return {.handle = Handle(), .address = m_nAddress}; }

bool CQMR3518::DigitalComplete() const {
  using D = SDigitalChannelParam;
  using kiv::later_series::RecordRead;
  return m_SafeMode && m_DIStates && m_DOStates && std::all_of(m_DOChannel.begin(), m_DOChannel.end(), [](const D& d) {
           return RecordRead<&D::nPowerOnValue>(d) && RecordRead<&D::nSafeValue>(d);
         });
}

void CQMR3518::AskAgain() {
  m_StartAgain.Ask(m_pDigitalStart.get(), DigitalPlan(), DigitalComplete());
}

void CQMR3518::TakeMoreParams(const kiv::register_ai::reg::SParamBlock& block) {
  kiv::later_series::StoreOutputBlock(block.outputs, m_AOChannel);
  kiv::sendMessage(m_pAOList, WM_VALUES_READ, 0, 1);
  // Ranges read again for a reading under way: its header takes their units.
  if (m_bRangesAgain && m_bReadAO) Recorder()->SetHeader(OutputHeader(), 1, CSaveFile::kAO);
}

// ---- reading switches ----

void CQMR3518::SwitchKind(bool& flag, int boxId, int kind, const QString& header) {
  const bool on = kiv::isChecked(this, boxId) != 0;
  if (on) TakeIntervalEdit();
  flag = on;
  if (on) AskAgain();
  UpdateControls();
  if (Recorder()) Recorder()->SetHeader(flag ? header : QString(), 1, kind);  // none without a port
  Rearm();
}

QString CQMR3518::OutputHeader() const { return kiv::later_series::OutputsHeader(m_AOChannel); }

void CQMR3518::OnBnClickedReadDI() { SwitchKind(m_bReadDI, kiv::later_series::comboids::kReadDI, CSaveFile::kDI, kiv::later_series::mixed3518::StatesHeader("DI")); }
void CQMR3518::OnBnClickedReadAO() { SwitchKind(m_bReadAO, kiv::later_series::comboids::kReadAO, CSaveFile::kAO, OutputHeader()); }
void CQMR3518::OnBnClickedReadDO() { SwitchKind(m_bReadDO, kiv::later_series::comboids::kReadDO, CSaveFile::kDO, kiv::later_series::mixed3518::StatesHeader("DO")); }

// ---- readings ----

// The outputs only while "AO" is ticked; the inputs' alarm states after their codes; the digital
// states through the library's state calls after the data, each side while its box is ticked.
void CQMR3518::FillSnapshot(kiv::register_ai::SDataSnapshot& s) const {
  using namespace qmr3518;
  s.outputs = m_bReadAO ? kOutputs : 0;
  const int alarmStates = s.inputs ? std::exchange(s.alarmStates, 0) : 0;
  if (!alarmStates && !m_bReadDI && !m_bReadDO) return;
  s.more = [handle = s.handle, address = s.address, channels = s.channels, alarmStates, outputs = m_bReadDO,
            inputs = m_bReadDI](SDataReading& r, kiv::WorkerCycle& cycle) {
    if (alarmStates) {
      std::vector<uint8_t> states(static_cast<size_t>(channels));
      if (QMR8642K_ReadDiscretes(handle, address, alarmStates, channels, states.data()))
        r.alarmStates = states;
      else
        cycle.fail(QStringLiteral("读取AI报警状态失败"));
      if (cycle.stopping()) return;
    }
    if (!outputs && !inputs) return;
    const kiv::digital::SChannelPoll p = kiv::digital::PollChannels(
        {.hDevice = handle, .address = address, .count = kDigital}, outputs, inputs, 0, cycle);
    if (p.doStates) r.doStates = Bytes(*p.doStates);
    if (p.diStates) r.diStates = Bytes(*p.diStates);
  };
}

// What each ticked kind read, each into its own file; a failed read of a kind shows it not read
// and gives no row.
void CQMR3518::TakeOutputs(const qmr3518::SDataReading& r) {
  using qmr3518::StatesRead;
  const QDateTime now = QDateTime::currentDateTime();
  if (m_bReadDI) m_DIStates = StatesRead(r.diStates);
  if (m_bReadDO) TakeDOStates(StatesRead(r.doStates));
  if (m_bReadDI || m_bReadDO) ShowPictures();
  const bool outputs = m_bReadAO && r.outputs;  // the reading asked for the read-back
  if (outputs) TakeOutputCodes(r.outputCodes);
  if (m_bReadDI) WriteStates(CSaveFile::kDI, now, m_DIStates);
  if (outputs) WriteRow(CSaveFile::kAO, kiv::later_series::ReadBackRow(now, m_strAOValues));
  if (m_bReadDO) WriteStates(CSaveFile::kDO, now, m_DOStates);
  if (r.diStates || r.outputCodes || r.doStates) ++m_nOtherReadings;
}

// Each code over its output's range (the code itself for a range the table does not know); the
// records take the codes read, the list draws them.
void CQMR3518::TakeOutputCodes(const std::optional<std::vector<uint16_t>>& codes) {
  kiv::later_series::TakeReadBack(codes, kiv::later_series::OutputReadBack3518, m_AOChannel, m_wAOCodes, m_fAOValues,
                                  m_strAOValues);
  kiv::sendMessage(m_pAOList, WM_VALUES_READ, 1, 0);
}

void CQMR3518::TakeDOStates(const kiv::ReadValue<qmr3518::DigitalStates>& states) {
  m_DOStates = states;
  for (size_t ch = 0; ch < size_t(kDigital); ++ch)
    kiv::later_series::StoreRead<&SDigitalChannelParam::nState>(m_DOChannel[ch],
                                                                kiv::later_series::ChannelRead(m_DOStates, ch));
}

void CQMR3518::WriteStates(int kind, const QDateTime& time, const kiv::ReadValue<qmr3518::DigitalStates>& states) {
  CRecordRow row(time);
  for (size_t ch = 0; ch < size_t(kDigital); ++ch)
    row.Field(kiv::later_series::ChannelRead(states, ch), [](int32_t s) { return QString::number(s); });
  WriteRow(kind, row);
}

void CQMR3518::WriteRow(int kind, const CRecordRow& row) {
  if (!Recorder() || !Recorder()->IsRecording(kind) || row.Line().isEmpty()) return;
  Recorder()->WriteLine(row.Line(), 1, kind);
}

// A side not read (never, or its last read failed) shows the unknown pictures.
void CQMR3518::ShowPictures() {
  for (int ch = 0; ch < kDigital; ++ch) {
    const auto on = [ch](const kiv::later_series::DigitalStates& s) { return s[size_t(ch)] != 0; };
    kiv::ShowRead(DIPicture(ch), m_DIStates.Map(on));
    kiv::ShowRead(DOPicture(ch), m_DOStates.Map(on));
  }
}

// ---- actions ----

// The picture showing off switches on, on switches off; an output never read is not switched. A
// write the module does not take changes nothing but its log row.
void CQMR3518::OnDOClicked(int ch) {
  if (!m_DOStates) return;
  kiv::later_series::DigitalStates states = m_DOStates.Value();
  int32_t state = states[size_t(ch)] == 0 ? 1 : 0;
  if (QMR8642K_DOSetStat(Handle(), m_nAddress, &state, ch, ch) != 1) {
    Log(QStringLiteral("设置DO输出状态失败!"));
    return;
  }
  states[size_t(ch)] = state;
  TakeDOStates(kiv::ReadOf(states));
  ShowPictures();
}

// The mode follows the time unless the time was refused; no mode is written while none is shown.
void CQMR3518::SafeTimeSet(const kiv::SafeTimeWrite& write) {
  using namespace qmr3518;
  if (write.outcome == kiv::SafeTimeWrite::Refused) return;
  const int32_t mode = kiv::itemAs<QComboBox>(this, kSafeMode)->currentIndex();
  if (mode < 0) return;
  kiv::WriteSafeModeShown(this, kSafeMode, Handle(), m_nAddress, mode, [this](const QString& text) { Log(text); });
}

// ---- parameter window ----

void CQMR3518::AddMoreCategories(CDlgParam& window) {
  const auto ranges = kiv::later_series::OutputRanges3518();
  window.AddAOCategories(m_AOChannel.data(), kOutputs, m_strModel, m_nAddress, ranges.data(), int(ranges.size()),
                         m_pAOList->m_pRows.data());
  window.Frame()->AddDOAlarmCategories(m_DOChannel.data(), kDigital, m_pPort, m_strModel, m_nAddress, Recorder());
}

void CQMR3518::CompleteParamRequest(kiv::param::OpenRequest& request) {
  using namespace qmr3518;
  request.lists.push_back(kiv::dialogs_digital::ParamListMakers());
  request.widen = kParamWiden;
}
