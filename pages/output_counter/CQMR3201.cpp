#include "pages/output_counter/CQMR3201.h"

#include "devicelib/QMR8642K_32.h"
#include "dialogs/analog/CDialogDA.h"
#include "platform/CrtNumbers.h"
#include "platform/DialogBuilder.h"
#include "platform/Form.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace {
namespace qmr3201 {

using namespace kiv::output_counter;
namespace pids = kiv::output_counter::idsPanelAO;

constexpr int kPeriodWidth = 36;    // dialog units
// A period of 0 or less reads back to back, with this pause after each read so the line and the
// window still get their turn.
constexpr int kBackToBackPauseMs = 1;

}  // namespace qmr3201
}  // namespace

CQMR3201::CQMR3201(const kiv::pages::PageRow& row, int nComPort, int nAddress)
    : CAOPanelPage(kiv::output_counter::kModel3201, row, nComPort, nAddress),
      m_ReadBack(this, kiv::WorkerMode::Paced, &CQMR3201::ReadBack) {
  using namespace qmr3201;
  m_ReadBack.setDisplayThrottle(kPanelShowThrottleMs);  // shown only while the page is visible
  m_ReadBack.onRow([this](const Round& round) {
    ++m_nCycles;
    if (round.read) m_nCodes = round.codes;
  });
  m_ReadBack.onResult([this](const Round& round) { OnValuesRead(round); });
}

CQMR3201::~CQMR3201() = default;

void CQMR3201::AddControls(QBoxLayout* row, QWidget* parent) {
  using namespace qmr3201;
  auto* box = new QVBoxLayout;
  auto* line = new QHBoxLayout;
  line->addWidget(kiv::makeControl<QCheckBox>(pids::kAutoRead, QStringLiteral("自动读取"), parent));
  line->addWidget(new QLabel(QStringLiteral("读数间隔"), parent));
  line->addWidget(kiv::form::edit(pids::kPeriod, parent, kPeriodWidth, Qt::AlignRight | Qt::AlignVCenter));
  line->addWidget(new QLabel(QStringLiteral("读数间隔需大于理论值"), parent));
  line->addStretch(1);
  box->addLayout(line);
  box->addWidget(new QLabel(QStringLiteral("当勾选自动读取后，界面在初始化加载后会一直读取状态及参数，否则停止读取"), parent));
  row->addLayout(box);
  kiv::onClicked(this, pids::kAutoRead, [this] { OnBnClickedAutoRead(); });
}

void CQMR3201::AfterFirstReads() {
  using namespace qmr3201;
  kiv::setCheck(this, pids::kAutoRead, kiv::BST_CHECKED);
  kiv::setItemText(this, pids::kPeriod, QString::number(m_nPeriod));
  kiv::enableItem(this, pids::kPeriod, false);
  StartReadBack();
}

// The "自动读取" box starts and stops the read-back (on from the first reads' end).
kiv::Acquisitions CQMR3201::GetAcquisitions() {
  using namespace qmr3201;
  return {{.edit = pids::kPeriod, .start = pids::kAutoRead, .stop = pids::kAutoRead,
           .rule = {kiv::IntervalText::Digits}, .floorMs = kBackToBackPauseMs}};
}

void CQMR3201::StartReadBack() {
  using namespace qmr3201;
  if (m_nPeriod > 0) {
    m_ReadBack.setPacing(kiv::Pacing::FromStart);
    m_ReadBack.setInterval(m_nPeriod);
  } else {
    m_ReadBack.setPacing(kiv::Pacing::AfterEnd);
    m_ReadBack.setInterval(kBackToBackPauseMs);
  }
  m_ReadBack.setVisible(isVisible());  // a page never shown yet gets nothing
  m_ReadBack.start(Job{Handle(), m_nAddress});
}

void CQMR3201::OnBnClickedAutoRead() {
  using namespace qmr3201;
  const bool on = kiv::isChecked(this, pids::kAutoRead) == kiv::BST_CHECKED;
  if (on) m_nPeriod = TakeInterval(pids::kPeriod, GetAcquisitions().front().rule, m_nPeriod);
  kiv::enableItem(this, pids::kPeriod, !on);
  m_ReadBack.stop();  // a read under way ends first, the window still served
  if (on) StartReadBack();
}

// Worker thread: the six output codes in one call.
CQMR3201::Round CQMR3201::ReadBack(const Job& job, kiv::WorkerCycle& cycle) {
  Round round;
  round.read = QMR8642K_GetDeviceDAVal_Addr(job.hDevice, job.address, kiv::ao::kFullPanel.outputRegister, round.codes.data(), 0,
                                            kChannels - 1) != 0;
  if (!round.read) cycle.fail(QStringLiteral("获取AO输出值失败"));
  return round;
}

// Each code as a value of the range its panel shows now; while the panel knows no range, the code
// itself (as the panel shows it), never a value of a range the module was not asked for.
void CQMR3201::OnValuesRead(const Round& round) {
  if (!round.read) return;
  for (int ch = 0; ch < Channels() && ch < kChannels; ++ch) Panel(ch)->ShowOutputCode(round.codes[size_t(ch)]);
}
