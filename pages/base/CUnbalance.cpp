/*
 * Polls four unbalance values from a module on a thread of its own and shows them as percentages
 * in a small dialog. Start creates the thread; PollThread reads one register after another into
 * m_wValues and m_bFailed, then sends WM_PAGE_REFRESH, which makes the window call ShowValues.
 * Stop, closing and the destructor clear m_bRunning and then wait for the thread, in that order,
 * because the loop ends only on that flag.
 */
#include "pages/base/CUnbalance.h"

#include "core/PortRegistry.h"
#include "core/CQMR8642K_RS485.h"
#include "devicelib/QMR8642K_32.h"
#include "platform/DialogBuilder.h"
#include "platform/Thread.h"
#include "platform/WindowMessages.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <chrono>
#include <thread>

// The register, edit and label lists run in parallel: index i means the same value in all of them,
// so entries must be added or moved together.
const int CUnbalance::kRegisters[kValues] = {499, 500, 501, 502};
const int CUnbalance::kEdits[kValues] = {1580, 1217, 1579, 1245};

namespace {
constexpr const char* kLabels[CUnbalance::kValues] = {"电压负不平衡度", "电压零不平衡度", "电流负不平衡度",
                                                       "电流零不平衡度"};
}  // namespace

CUnbalance::CUnbalance(CQMR8642K_RS485* pPort, int nAddress, const QString& strModel, QWidget* parent)
    : QDialog(parent), m_pPort(pPort), m_nAddress(nAddress), m_strModel(strModel) {
  setWindowTitle(QStringLiteral("不平衡度"));
  // Template 438.
  auto* grid = new QGridLayout(this);
  for (int i = 0; i < kValues; ++i) {
    grid->addWidget(new QLabel(QString::fromUtf8(kLabels[i]), this), i, 0);
    auto* edit = kiv::makeControl<QLineEdit>(kEdits[i], this);
    edit->setReadOnly(true);
    grid->addWidget(edit, i, 1);
  }
  auto* start = kiv::makeControl<QPushButton>(IDC_START, QStringLiteral("开始采集"), this);
  auto* stop = kiv::makeControl<QPushButton>(IDC_STOP, QStringLiteral("停止采集"), this);
  grid->addWidget(start, kValues, 0);
  grid->addWidget(stop, kValues, 1);
  connect(start, &QPushButton::clicked, this, &CUnbalance::OnBnClickedStart);
  connect(stop, &QPushButton::clicked, this, &CUnbalance::OnBnClickedStop);
}

CUnbalance::~CUnbalance() {
  // Normally stopped by OnDestroy. A poll thread still running may be inside its synchronous send
  // to this window, so it is waited for while serving messages (a plain join could never end).
  m_bRunning = 0;
  m_pThread = kiv::WaitAndDeleteThread(m_pThread);
}

// The register holds hundredths of a percent: 1234 becomes "12.34%".
QString CUnbalance::PercentText(uint16_t value) {
  return QString::asprintf("%.2f", double(value) / 100.0) + QLatin1Char('%');
}

void CUnbalance::OnBnClickedStart() {
  // One poll thread at a time: a second click while one exists does nothing.
  if (m_pThread) return;
  kiv::enableItem(this, IDC_START, false);
  kiv::enableItem(this, IDC_STOP, true);
  m_bRunning = 1;
  // Created suspended so that auto-delete can be turned off before it runs. WaitAndDeleteThread
  // deletes the object, so it must not delete itself at its end.
  m_pThread = kiv::WorkerThread::AfxBeginThread([this] { return PollThread(); }, true);
  m_pThread->m_bAutoDelete = false;
  m_pThread->ResumeThread();
}

void CUnbalance::OnBnClickedStop() {
  kiv::enableItem(this, IDC_START, true);
  kiv::enableItem(this, IDC_STOP, false);
  // The flag is tested only between rounds, so the wait can last for the rest of a round with its
  // pauses.
  m_bRunning = 0;
  m_pThread = kiv::WaitAndDeleteThread(m_pThread);
}

unsigned CUnbalance::PollThread() {
  const int32_t h = m_pPort ? m_pPort->m_hDevice : -1;
  while (m_bRunning) {
    for (int i = 0; i < kValues; ++i) {
      // Read into a local copy, so a failed read leaves the last good value in m_wValues.
      uint16_t v = m_wValues[i];
      const bool ok = QMR8642K_ReadInputRegsUInt16(h, m_nAddress, kRegisters[i], 1, &v) != 0;
      if (ok) m_wValues[i] = v;
      m_bFailed[i] = !ok;
      if (!ok)
        kiv::LogThroughPort(m_pPort, m_strModel, m_nAddress,
                        QStringLiteral("读取") + QString::fromUtf8(kLabels[i]) + QStringLiteral("失败"));
      if (i + 1 < kValues) std::this_thread::sleep_for(std::chrono::milliseconds(kPauseMs));
    }
    // The send is synchronous: this thread stands still while ShowValues reads the arrays.
    kiv::sendMessage(this, WM_PAGE_REFRESH, 0, 0);
    std::this_thread::sleep_for(std::chrono::milliseconds(kPauseMs));
  }
  return 0;
}

LRESULT CUnbalance::onMessage(unsigned msg, WPARAM, LPARAM) {
  if (msg == WM_PAGE_REFRESH) ShowValues();
  return 0;
}

void CUnbalance::ShowValues() {
  for (int i = 0; i < kValues; ++i)
    kiv::setItemText(this, kEdits[i], m_bFailed[i] ? QStringLiteral("读取失败") : PercentText(m_wValues[i]));
}

void CUnbalance::OnDestroy() {
  // done and the window's destruction may both lead here; the zero below is written once.
  if (m_bDestroyed) return;
  m_bDestroyed = true;
  m_bRunning = 0;
  m_pThread = kiv::WaitAndDeleteThread(m_pThread);
  // Written only after the thread has ended, so it cannot fall between poll reads.
  const uint16_t zero = 0;
  QMR8642K_WriteMultiRegsUInt16(m_pPort ? m_pPort->m_hDevice : -1, m_nAddress, kModeRegister, 1, &zero);
}

// Accepting, rejecting and closing a QDialog all pass through done, so polling stops whichever way
// the user leaves.
void CUnbalance::done(int result) {
  OnDestroy();
  QDialog::done(result);
}
