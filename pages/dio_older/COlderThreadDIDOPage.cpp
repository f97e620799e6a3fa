/*
 * Adds an output side to the thread-read input page. Without the automatic read, the base class
 * runs the reader as usual and the outputs are handled by m_Side alone. With it, one thread serves
 * both parts: the read button and the check box each set a switch in m_Switches, the cycle looks
 * at these switches, and the thread stops when neither part wants it.
 */
#include "pages/dio_older/COlderThreadDIDOPage.h"

#include "platform/DialogBuilder.h"
#include "platform/Form.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QVBoxLayout>

namespace {
namespace older_thread_dido_page {

using namespace kiv::dio;
namespace form = kiv::form;

}  // namespace older_thread_dido_page
}  // namespace

COlderThreadDIDOPage::COlderThreadDIDOPage(const kiv::dio::SThreadDIDOModel& model, const kiv::pages::PageRow& row, int nComPort, int nAddress)
    : COlderThreadDIPage(model.di, row, nComPort, nAddress), m_Model(model), m_Side(*this, *this, model.out, !model.autoRead) {
  m_Switches.inputs = !model.autoRead;  // with the automatic read, inputs wait for "开始读取"
}

COlderThreadDIDOPage::~COlderThreadDIDOPage() = default;

void COlderThreadDIDOPage::AddBelowInputs(QWidget* outer, QVBoxLayout* layout) {
  QCheckBox* autoRead = nullptr;
  if (m_Model.autoRead) {
    autoRead = kiv::makeControl<QCheckBox>(kAutoReadId, QStringLiteral("自动读取"), outer);
    kiv::onClicked(this, kAutoReadId, [this] { OnBnClickedAutoRead(); });
  }
  layout->addLayout(m_Side.CreateControls(outer, autoRead));
}

COlderThreadDIPage::MoreReads COlderThreadDIDOPage::MoreFirstReads() { return m_Side.FirstReads(); }

void COlderThreadDIDOPage::AfterFirstPass() {
  if (m_Model.autoRead) {
    kiv::itemAs<QCheckBox>(this, kAutoReadId)->setChecked(true);
    // Set before the reader starts, so that its first cycle already asks for the outputs.
    m_Switches.outputs = true;
    StartReader(AutoReadJob());
  }
}

// The cast is there because the item lookup takes a non-const page; only the tick is read.
bool COlderThreadDIDOPage::AutoReadTicked() const {
  return m_Model.autoRead && kiv::itemAs<QCheckBox>(const_cast<COlderThreadDIDOPage*>(this), kAutoReadId)->isChecked();
}

COlderThreadDIPage::ReadJob COlderThreadDIDOPage::AutoReadJob() const {
  ReadJob job = MakeJob();
  // A nonzero output count also makes StartReader use an interval of 0, so the pauses inside the
  // cycle set the pace.
  job.outputs = m_Side.Outputs().Channels();
  job.inputPauseMs = m_Model.inputPauseMs;
  job.outputPauseMs = m_Model.outputPauseMs;
  return job;
}

void COlderThreadDIDOPage::OnBnClickedRead() {
  using namespace older_thread_dido_page;
  if (!m_Model.autoRead) {
    COlderThreadDIPage::OnBnClickedRead();
    return;
  }
  form::Toggle* read = form::toggleItem(this, kReadButtonId);
  const bool reading = !read->isOn();
  read->setOn(reading);
  // The running thread sees this switch through the job's pointer, so no restart is needed when
  // the check box already keeps it going.
  m_Switches.inputs = reading;
  if (reading) AskStartAgain();  // what a failed start left not read
  if (AutoReadTicked()) return;  // the thread runs for the outputs anyway
  if (reading)
    StartReader(AutoReadJob());
  else
    StopReader();
}

void COlderThreadDIDOPage::OnBnClickedAutoRead() {
  const bool ticked = AutoReadTicked();
  m_Switches.outputs = ticked;
  // With reading on, changing the outputs switch is enough; stopping the thread here would end the
  // input display as well.
  if (m_Switches.inputs) return;  // the thread runs for the inputs anyway
  if (ticked)
    StartReader(AutoReadJob());
  else
    StopReader();
}

void COlderThreadDIDOPage::OnPageRefresh(const DiReading& r) {
  // Three cases follow for the outputs: a good read is shown, a failed one makes the side forget
  // its states, and one cut off by a stop leaves the display as it was.
  COlderThreadDIPage::OnPageRefresh(r);
  // A failed output read (logged by the cycle) shows the outputs not read.
  if (r.outputsAsked && r.outputs) m_Side.ShowOutputs(r.outputs.Value().data());
  else if (r.outputsAsked && !r.cut) m_Side.Outputs().Forget();
}

bool COlderThreadDIDOPage::DestroyWindow() {
  // The tick and both switches are cleared before the thread is stopped, so a cycle still under
  // way finds nothing more to read at its next check.
  if (m_Model.autoRead) kiv::itemAs<QCheckBox>(this, kAutoReadId)->setChecked(false);
  m_Switches.inputs = false;
  m_Switches.outputs = false;
  StopReader();
  killAllTimers();
  StopWorkers();
  m_Side.SwitchOff();
  return COlderThreadDIPage::DestroyWindow();
}
