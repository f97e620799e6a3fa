/*
 * Polls one digital input in the background and shows its state as text. The button switches
 * polling on and off; while it is on, a timer tick hands the worker a snapshot, ReadInput makes
 * the device call there, and ShowResult fills the edit and lets the next tick ask again. The run
 * number travels with each request and ties its result to the switch-on that asked for it.
 */
#include "pages/analog_in_2/CQMR3349.h"

#include "core/CQMR8642K_RS485.h"
#include "pages/base/ReadForm.h"
#include "platform/DialogBuilder.h"
#include "platform/Form.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

using namespace kiv::analog_in_2;

namespace {

constexpr int kStateW = 40;  // dialog units

SInputResult ReadInput(const SInputSnapshot& s, kiv::WorkerCycle& cycle) {
  SInputResult r;
  r.run = s.run;
  uint8_t state = 0;
  CDIFunctions di(&s.handle);
  r.state = cycle.expect(kiv::FromCall(di.GetDeviceDI(s.address, &state, 1), state), QStringLiteral("获取DI状态失败"));
  return r;
}

QString ButtonText(bool reading) { return reading ? QStringLiteral("停止读取") : QStringLiteral("开始读取"); }

}  // namespace

CQMR3349::CQMR3349(const kiv::pages::PageRow& row, int nComPort, int nAddress) : CBaseDlgClass(row, nComPort, nAddress) {}

CQMR3349::~CQMR3349() = default;

void CQMR3349::CreateControls(unsigned) {
  QGroupBox* outer = kiv::form::outerGroup(this, QStringLiteral("QMR-3349(DI模块)"));
  auto* outerLayout = new QVBoxLayout(outer);
  auto* group = new QGroupBox(QStringLiteral("DI 数字量输入"), outer);
  auto* row = new QHBoxLayout(group);
  row->addWidget(new QLabel(QStringLiteral("DI状态"), group));
  row->addWidget(kiv::form::valueEdit(kState, group, kStateW));
  row->addWidget(kiv::form::button(kRead, ButtonText(false), group));
  row->addStretch(1);
  outerLayout->addWidget(group);
  outerLayout->addStretch(1);
  kiv::onClicked(this, kRead, [this] { OnBnClickedRead(); });
}

// Without a port the page has no timer; the button still switches its caption.
bool CQMR3349::OnInitDialog() {
  m_pReader = std::make_unique<Reader>(this, kiv::WorkerMode::Armed, ReadInput);
  m_pReader->onRow([this](const SInputResult& r) { ShowResult(r); });
  if (!FindPort()) return false;
  SetTimer(kReadTimer, kReadPeriodMs);
  return true;
}

void CQMR3349::OnTimer(unsigned) {
  if (!m_bReading || !m_pReader) return;
  m_bReading = 0;
  // A refused request brings no result to set the flag again, so it is restored here and the next
  // tick retries.
  if (!m_pReader->request({.handle = Handle(), .address = m_nAddress, .run = m_nRun})) m_bReading = 1;
}

void CQMR3349::ShowResult(const SInputResult& result) {
  // For example, run 1 asks, then the button goes off (run 2) and on (run 3): the late result has
  // 1 != 3 and is dropped.
  if (result.run != m_nRun || !m_bSwitchedOn) return;  // read before the reading was switched off
  ++m_nResultsShown;
  // A failed read shows nothing rather than a state that was not read.
  kiv::ShowRead(this, kState, result.state.Map([](uint8_t on) { return on ? QStringLiteral("开") : QStringLiteral("关"); }));
  m_bReading = 1;
}

void CQMR3349::OnBnClickedRead() {
  m_bSwitchedOn = !m_bSwitchedOn;
  ++m_nRun;
  // Set at switch-on even if an old read is still out, because its dropped result will not set the
  // flag.
  m_bReading = m_bSwitchedOn ? 1 : 0;
  kiv::setItemText(this, kRead, ButtonText(m_bSwitchedOn));
  if (!m_bSwitchedOn) kiv::ShowRead(this, kState, kiv::ReadText());  // not read while switched off
}

bool CQMR3349::DestroyWindow() {
  killAllTimers();
  m_bSwitchedOn = false;
  m_bReading = 0;
  // A result still on its way no longer matches the run, so ShowResult drops it.
  ++m_nRun;
  return CBaseDlgClass::DestroyWindow();
}
