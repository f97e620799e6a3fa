#include "pages/later_series/CQMR3549A.h"

#include "devicelib/QMR8642K_32.h"
#include "dialogs/digital/CDIListDlg.h"
#include "dialogs/digital/CDIParamSetListDlg.h"
#include "dialogs/digital/CDOListDlg.h"
#include "dialogs/digital/CDOParamSetListDlg.h"
#include "pages/base/CSaveDataDlg_csv.h"
#include "pages/base/ReadingState.h"
#include "pages/base/SafeCommSetting.h"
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
#include <QTabWidget>
#include <QVBoxLayout>

namespace {
namespace qmr3549a {

namespace form = kiv::form;

namespace list_ids {
constexpr int kCaption = 1463, kTabs = 2540, kAutoRead = 1398, kRecorderFrame = 1726, kSafeMode = 2449;
}  // namespace list_ids

constexpr kiv::SafeCommRow kListSafeComm{.time = kiv::kWatchdogSafeComm.time, .modeId = list_ids::kSafeMode};
// The lists' channels: the pass reads the frequencies on their own, the poll the DI side first.
kiv::digital::SChannelReads ListReads(int32_t h, int a) {
  return {.hDevice = h, .address = a, .count = CQMR3549A::kChannels, .frequencyRead = true, .inputsFirst = true};
}

}  // namespace qmr3549a
}  // namespace

CQMR3549A::CQMR3549A(const kiv::later_series::SListTabModel& model, const kiv::pages::PageRow& row, int nComPort,
                     int nAddress)
    : CBaseDlgClass(row, nComPort, nAddress),
      m_Model(model),
      m_ParamReader(this, kiv::WorkerMode::Once, &CQMR3549A::ReadParams),
      m_Poller(this, kiv::WorkerMode::Paced, &CQMR3549A::Poll) {
  m_ParamReader.onRow([this](const ParamReading& r) { OnParamsRead(r); });
  m_ParamReader.setRunAcrossPasses(true);  // the pass made again failing alike is no new row
  m_Poller.setPacing(kiv::Pacing::FromStart);
  m_Poller.setInterval(kPollMs);
  m_Poller.onRow([this](const PollReading& r) { OnPolled(r); });
}

CQMR3549A::~CQMR3549A() = default;

// ---- layout ----

void CQMR3549A::CreateControls(unsigned) {
  using namespace qmr3549a;
  QGroupBox* outer = form::outerGroup(this, QString::fromUtf8(m_Model.caption), list_ids::kCaption);
  m_pColumn = new QVBoxLayout(outer);
  m_pColumn->setContentsMargins(2, 2, 2, 2);  // the lists are as wide as the host allows
  m_pTop = new QHBoxLayout;
  m_pTop->addWidget(kiv::makeControl<QCheckBox>(list_ids::kAutoRead, QStringLiteral("自动读取"), outer));
  m_pTop->addStretch(1);
  m_pColumn->addLayout(m_pTop);
  if (m_Model.note) m_pColumn->addWidget(new QLabel(QString::fromUtf8(m_Model.note), outer));
  auto* frame = kiv::makeControl<QGroupBox>(list_ids::kRecorderFrame, QString(), outer);
  new QVBoxLayout(frame);
  m_pColumn->addWidget(frame);
  m_pColumn->addStretch(1);

  kiv::onClicked(this, list_ids::kAutoRead, [this] { OnBnClickedAutoRead(); });
}

// The safe-communication group, the tabs with their lists and the recorder need the port: they are
// made once it is found, in their places of the layout.
void CQMR3549A::CreateLists() {
  using namespace qmr3549a;
  QWidget* outer = kiv::item(this, list_ids::kCaption);
  m_pTop->insertWidget(0, kiv::safeCommGroup(outer, kListSafeComm));
  kiv::onClicked(this, kListSafeComm.time.buttonId, [this] { OnBnClickedSetSafeComm(); });
  m_pTabs = kiv::makeControl<QTabWidget>(list_ids::kTabs, outer);
  m_pTabs->setDocumentMode(true);
  m_pColumn->insertWidget(1, m_pTabs, 1);
  QWidget* frame = kiv::item(this, list_ids::kRecorderFrame);
  m_pRecorder = new CSaveDataDlg_csv(m_nComPort, m_nAddress, m_strModel, nullptr, 2, kDIKind | kDOKind);
  m_pRecorder->Create(IDD_SAVE_DATA_CSV, frame);
  frame->layout()->addWidget(m_pRecorder);
  m_pRecorder->show();
  m_pDIList = new CDIListDlg(m_pPort, Context(), m_strModel, m_nAddress, kChannels, m_DI.data(), m_pTabs);
  m_pTabs->addTab(m_pDIList, QStringLiteral("DI"));
  m_pDOList = new CDOListDlg(m_pPort, Context(), m_strModel, m_nAddress, kChannels, m_DO.data(), m_pTabs);
  m_pTabs->addTab(m_pDOList, QStringLiteral("DO"));
  m_pTabs->setCurrentIndex(0);
  for (kiv::digital::CLiveRowList* list : {static_cast<kiv::digital::CLiveRowList*>(m_pDIList),
                                           static_cast<kiv::digital::CLiveRowList*>(m_pDOList)})
    connect(list, &kiv::digital::CLiveRowList::openParamConfig, this, [this] { OnOpenParamConfig(); });
}

// ---- the parameter pass ----

bool CQMR3549A::OnInitDialog() {
  using namespace qmr3549a;
  if (!CBaseDlgClass::OnInitDialog()) return false;  // no port: no children, no workers
  CreateLists();
  kiv::setCheck(this, list_ids::kAutoRead, kiv::BST_CHECKED);
  kiv::BeginReading(this);
  StartParamPass();
  return true;
}

void CQMR3549A::StartParamPass() { m_ParamReader.start(Job{Handle(), m_nAddress, m_pNeeds}); }

// Worker thread: the safe-communication settings, then the channel parameters in their order; a
// failed read is logged and the pass goes on, a stop ends it before its next read.
CQMR3549A::ParamReading CQMR3549A::ReadParams(const Job& job, kiv::WorkerCycle& cycle) {
  using namespace qmr3549a;
  ParamReading r;
  r.safeComm = kiv::ReadSafeCommThenAnnounce(job.hDevice, job.address, kListSafeComm, cycle);
  r.channels = kiv::digital::ReadChannelParams(ListReads(job.hDevice, job.address), cycle);
  if (r.channels.complete) cycle.log(QStringLiteral("停止读取界面参数......"));
  return r;
}

void CQMR3549A::OnParamsRead(const ParamReading& r) {
  using namespace qmr3549a;
  kiv::EndReading(this);
  kiv::ShowSafeComm(this, kListSafeComm, r.safeComm, m_nSafeTime, m_nSafeMode);
  if (!r.channels.complete) return;  // closing: nothing of a partial pass is taken
  if (r.channels.doModes) m_pRecorder->SetHeader(DOHeader(std::span(*r.channels.doModes).first(kChannels)), 1, kDOKind);
  if (r.channels.diModes) m_pRecorder->SetHeader(DIHeader(std::span(*r.channels.diModes).first(kChannels)), 1, kDIKind);
  kiv::digital::TakeChannelParams(r.channels, m_DO, m_DI);
  m_pDIList->RefreshParams();
  m_pDOList->RefreshParams();
  m_bParamsRead = true;
  const kiv::digital::SChannelParams& c = r.channels;
  m_bPassUnanswered = !c.doModes && !c.diModes && !c.doStates && !c.diStates;
  UpdateNeeds();
  if (kiv::isChecked(this, list_ids::kAutoRead) == kiv::BST_CHECKED) StartPoll();
}

QString CQMR3549A::DOHeader(std::span<const int32_t> modes) { return CParamTableDlg::HeaderOf(CDOParamSetListDlg::kSpec, modes); }
QString CQMR3549A::DIHeader(std::span<const int32_t> modes) { return CParamTableDlg::HeaderOf(CDIParamSetListDlg::kSpec, modes); }

// ---- the poll ----

void CQMR3549A::UpdateNeeds() { m_pNeeds->store(kiv::digital::ChannelNeeds(m_DO, m_DI)); }

void CQMR3549A::StartPoll() {
  if (m_pPort && m_bParamsRead) m_Poller.start(Job{Handle(), m_nAddress, m_pNeeds});
}

void CQMR3549A::OnBnClickedAutoRead() {
  using namespace qmr3549a;
  if (kiv::isChecked(this, list_ids::kAutoRead) == kiv::BST_CHECKED)
    StartPoll();  // before the pass has ended: the pass starts it
  else
    m_Poller.stop();
}

// Worker thread: the states, then what the modes need; a stop ends it after any call.
CQMR3549A::PollReading CQMR3549A::Poll(const Job& job, kiv::WorkerCycle& cycle) {
  using namespace qmr3549a;
  return kiv::digital::PollChannels(ListReads(job.hDevice, job.address), true, true, job.needs->load(), cycle);
}

void CQMR3549A::OnPolled(const PollReading& r) {
  ++m_nPolls;
  // The module answers again: what the pass could not read is read now.
  if (m_bPassUnanswered && (r.doStates || r.diStates) && !m_ParamReader.isRunning()) {
    m_bPassUnanswered = false;
    StartParamPass();
  }
  // A pulse train that has ended shows at once, once, whichever tab is in view.
  kiv::digital::TakeChannelPoll(r, m_DO, m_DI, [this] { m_pDOList->RefreshValues(); });
  if (DOTabShown())
    m_pDOList->RefreshValues();
  else
    m_pDIList->RefreshValues();
  if (m_pRecorder->IsRecording(kDIKind) || m_pRecorder->IsRecording(kDOKind)) SaveRows(r);
}

bool CQMR3549A::DOTabShown() const { return m_pTabs && m_pTabs->currentIndex() == 1; }

// ---- CSV rows ----

QString CQMR3549A::DORow(const QString& time) const {
  QString row = time;
  for (const SDigitalChannelParam& d : m_DO) row += PadCsvField(kiv::digital::DORowField(d));
  return row;
}

// A channel whose mode has no column value gives an empty field, so the row keeps the header's width.
QString CQMR3549A::DIRow(const QString& time) const {
  QString row = time;
  for (const SDIChannelData& i : m_DI) row += PadCsvField(kiv::digital::DIRowField(i));
  return row;
}

void CQMR3549A::OnPageSaveRow() {
  const QString time = PadCsvField(CsvRowTime(QDateTime::currentDateTime()));
  m_pRecorder->WriteLine(DORow(time), 1, kDOKind);
  m_pRecorder->WriteLine(DIRow(time), 1, kDIKind);
}

// A poll's rows: what it read; a poll the module did not answer gives none.
void CQMR3549A::SaveRows(const PollReading& r) {
  const QDateTime now = QDateTime::currentDateTime();
  CRecordRow outputs(now), inputs(now);
  kiv::digital::AddDORowFields(outputs, r, m_DO);
  kiv::digital::AddDIRowFields(inputs, r, m_DI);
  m_pRecorder->WriteLine(outputs.Line(), 1, kDOKind);
  m_pRecorder->WriteLine(inputs.Line(), 1, kDIKind);
}

// ---- commands ----

void CQMR3549A::OnBnClickedSetSafeComm() {
  using namespace qmr3549a;
  const auto log = [this](const QString& text) { Log(text); };
  kiv::SetSafeComm(this, Handle(), m_nAddress, kListSafeComm, log, m_nSafeTime, m_nSafeMode);
}

// The pass may still run (asked for by a program, the page being disabled meanwhile): it ends
// first, its results shown; the poll goes on while the table is open.
void CQMR3549A::OnOpenParamConfig() {
  m_ParamReader.finish();
  if (DOTabShown()) {
    m_nLastTable = kDOKind;
    CDOParamSetListDlg dlg(m_pPort, Context(), m_strModel, m_nAddress, kChannels, m_DO.data(), m_pDOList,
                           m_pRecorder);
    dlg.DoModal();
  } else {
    m_nLastTable = kDIKind;
    CDIParamSetListDlg dlg(m_pPort, Context(), m_strModel, m_nAddress, kChannels, m_DI.data(), m_pDIList,
                           m_pRecorder);
    dlg.DoModal();
  }
  UpdateNeeds();
}

LRESULT CQMR3549A::onMessage(unsigned msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_PAGE_SAVE_ROW) {
    OnPageSaveRow();
    return 0;
  }
  if (msg == WM_OPEN_PARAM_CONFIG) {
    OnOpenParamConfig();
    return 0;
  }
  return CBaseDlgClass::onMessage(msg, wParam, lParam);
}
