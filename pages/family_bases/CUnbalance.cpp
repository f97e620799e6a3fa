#include "pages/family_bases/CUnbalance.h"

#include "core/PortRegistry.h"
#include "core/CQMR8642K_RS485.h"
#include "devicelib/QMR8642K_32.h"
#include "platform/Controls.h"
#include "platform/DialogBuilder.h"
#include "platform/Form.h"

#include <QGridLayout>
#include <QLineEdit>
#include <QPushButton>

const int CUnbalance::kRegisters[kValues] = {499, 500, 501, 502};
const int CUnbalance::kEdits[kValues] = {1580, 1217, 1579, 1245};

namespace {
constexpr const char* kLabels[CUnbalance::kValues] = {"电压负不平衡度", "电压零不平衡度", "电流负不平衡度",
                                                       "电流零不平衡度"};
}  // namespace

CUnbalance::CUnbalance(CQMR8642K_RS485* pPort, int nAddress, const QString& strModel, QWidget* parent)
    : QDialog(parent),
      m_pPort(pPort),
      m_nAddress(nAddress),
      m_strModel(strModel),
      m_Poller(this, kiv::WorkerMode::Paced, &CUnbalance::Poll) {
  setWindowTitle(QStringLiteral("不平衡度"));
  kiv::setWindowKeys(this, {kiv::WindowKey::Ok, kiv::WindowKey::Cancel});
  // Template 438.
  auto* grid = new QGridLayout(this);
  for (int i = 0; i < kValues; ++i)
    kiv::form::labelledRow(grid, i, QString::fromUtf8(kLabels[i]), {kiv::form::valueEdit(kEdits[i], this)});
  auto* start = kiv::makeControl<QPushButton>(IDC_START, QStringLiteral("开始采集"), this);
  auto* stop = kiv::makeControl<QPushButton>(IDC_STOP, QStringLiteral("停止采集"), this);
  grid->addWidget(start, kValues, 0);
  grid->addWidget(stop, kValues, 1);
  connect(start, &QPushButton::clicked, this, &CUnbalance::OnBnClickedStart);
  connect(stop, &QPushButton::clicked, this, &CUnbalance::OnBnClickedStop);

  m_Poller.setPacing(kiv::Pacing::AfterEnd);
  m_Poller.setInterval(kPauseMs);
  m_Poller.setLog([this](const QString& text) { kiv::LogThroughPort(m_pPort, m_strModel, m_nAddress, text); });
  m_Poller.onResult([this](const Factors& f) { ShowValues(f); });
}

CUnbalance::~CUnbalance() = default;  // the poller stops itself (normally OnDestroy did)

QString CUnbalance::PercentText(uint16_t value) {
  return QString::asprintf("%.2f", double(value) / 100.0) + QLatin1Char('%');
}

void CUnbalance::OnBnClickedStart() {
  kiv::enableItem(this, IDC_START, false);
  kiv::enableItem(this, IDC_STOP, true);
  EndPoll();  // a stopped poll's last cycle, if still reading
  m_pState = std::make_shared<std::atomic<int>>(kBetween);
  m_Poller.start(PollJob{m_pPort ? m_pPort->m_hDevice : -1, m_nAddress, m_pState});
}

void CUnbalance::OnBnClickedStop() {
  kiv::enableItem(this, IDC_START, true);
  kiv::enableItem(this, IDC_STOP, false);
  // Between two cycles the worker goes now; in one, once ShowValues has it.
  if (m_pState && m_pState->exchange(kStopped) != kInCycle) EndPoll();
}

// The worker joined, its results shown; not again from a result shown meanwhile.
void CUnbalance::EndPoll() {
  if (m_bEnding) return;
  m_bEnding = true;
  m_Poller.stop();
  m_bEnding = false;
}

// Worker thread: the four registers, a pause between two reads. "停止采集" lets a cycle once begun
// end, so what is shown is one cycle's; only the view's close cuts it short.
CUnbalance::Factors CUnbalance::Poll(const PollJob& job, kiv::WorkerCycle& cycle) {
  Factors f;
  int between = kBetween;
  if (!job.state->compare_exchange_strong(between, kInCycle)) return f;  // stopped
  for (int i = 0; i < kValues; ++i) {
    f.failed[i] = QMR8642K_ReadInputRegsUInt16(job.hDevice, job.address, kRegisters[i], 1, &f.values[i]) == 0;
    f.count = i + 1;
    if (f.failed[i]) cycle.fail(QStringLiteral("读取") + QString::fromUtf8(kLabels[i]) + QStringLiteral("失败"));
    if (i + 1 < kValues && !cycle.pause(kPauseMs)) break;
  }
  int reading = kInCycle;
  job.state->compare_exchange_strong(reading, kBetween);
  return f;
}

void CUnbalance::ShowValues(const Factors& f) {
  for (int i = 0; i < f.count; ++i) {
    if (!f.failed[i]) m_wValues[i] = f.values[i];
    m_bFailed[i] = f.failed[i];
  }
  for (int i = 0; i < kValues; ++i)
    kiv::setItemText(this, kEdits[i], m_bFailed[i] ? QStringLiteral("读取失败") : PercentText(m_wValues[i]));
  // Stopped: the last cycle is in, the worker goes.
  if (m_pState && *m_pState == kStopped) EndPoll();
}

void CUnbalance::OnDestroy() {
  if (m_bDestroyed) return;
  m_bDestroyed = true;
  EndPoll();
  const uint16_t zero = 0;
  if (!QMR8642K_WriteMultiRegsUInt16(m_pPort ? m_pPort->m_hDevice : -1, m_nAddress, kModeRegister, 1, &zero))
    kiv::LogThroughPort(m_pPort, m_strModel, m_nAddress, QStringLiteral("关闭不平衡度显示失败"));
}

void CUnbalance::done(int result) {
  OnDestroy();
  QDialog::done(result);
}
