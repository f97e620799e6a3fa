/*
 * Builds one row per channel and fills the rows from three block reads made on a worker. DoModal
 * runs OnInitDialog first, which creates the rows with their buttons off and starts m_Read.
 * ReadChannels works from its ReadJob alone and touches no widget; ShowChannels then hands each
 * row its own entry of every block and turns its buttons on.
 */
#include "dialogs/analog/CDialogPowerOnSafeSet.h"

#include "core/CQMR8642K_RS485.h"
#include "core/PortRegistry.h"
#include "devicelib/QMR8642K_32.h"
#include "dialogs/analog/CDialogAOPowerOnSafeValue.h"
#include "platform/Controls.h"

#include <QGridLayout>

#include <algorithm>

// The count is clamped because Codes has kMaxChannels entries and both the reads and the rows
// index it by channel: 70 becomes 60, a negative count 0.
CDialogPowerOnSafeSet::CDialogPowerOnSafeSet(int nAddress, uint32_t nDeviceType, int nChannels,
                                             CQMR8642K_RS485* pPort, const QString& strModel, QWidget* parent)
    : QDialog(parent), m_nAddress(nAddress), m_nDeviceType(nDeviceType),
      m_nChannels(std::clamp(nChannels, 0, kMaxChannels)), m_pPort(pPort), m_strModel(strModel),
      m_Read(this, {}, &ReadChannels, [this](const QString& text) { Log(text); },
             [this](const Read& read) { ShowChannels(read); }) {
  setWindowTitle(QStringLiteral("上电值/安全值设置"));
  kiv::setWindowKeys(this, {kiv::WindowKey::Ok, kiv::WindowKey::Cancel});
}

CDialogPowerOnSafeSet::~CDialogPowerOnSafeSet() {
  // Let go before the rows are destroyed, since the read's result callback walks m_Rows.
  m_Read.forget();
  for (CDialogAOPowerOnSafeValue* row : m_Rows) row->DestroyWindow();
}

void CDialogPowerOnSafeSet::Log(const QString& text) const {
  kiv::LogThroughPort(m_pPort, m_strModel, m_nAddress, text);
}

// A failed read gives its rows nothing to show; each failure is a row, in the reads' order.
CDialogPowerOnSafeSet::Read CDialogPowerOnSafeSet::ReadChannels(const ReadJob& job, kiv::WorkerCycle& cycle) {
  // The calls take an inclusive last channel: 8 channels are read as 0 to 7.
  const int last = job.channels - 1;
  const kiv::ao::PowerOnSafeRegisters regs = kiv::ao::PowerOnSafeRegistersOf(job.deviceType);
  const int32_t h = job.handle;
  const int a = job.address;
  Read r;
  Codes codes{};
  r.ranges = kiv::FromCall(QMR8642K_GetOutPutRangeDA_Addr(h, a, regs.range, codes.data(), 0, last), codes);
  if (!r.ranges) cycle.log(QStringLiteral("获取AO量程失败"));
  // Cleared so that no range code can remain in the block passed to the next call.
  codes = {};
  r.powerOn = kiv::FromCall(QMR8642K_GetPowerOnValueDA_Addr(h, a, regs.powerOn, codes.data(), 0, last), codes);
  if (!r.powerOn) cycle.log(QStringLiteral("获取通道上电值失败"));
  codes = {};
  r.safe = kiv::FromCall(QMR8642K_GetSafeValueDA_Addr(h, a, regs.safe, codes.data(), 0, last), codes);
  if (!r.safe) cycle.log(QStringLiteral("获取通道安全值失败"));
  return r;
}

void CDialogPowerOnSafeSet::ShowChannels(const Read& read) {
  for (CDialogAOPowerOnSafeValue* row : m_Rows) {
    const size_t ch = size_t(row->Channel());
    const auto channel = [ch](const Codes& codes) { return codes[ch]; };
    const auto range = [ch](const Codes& codes) { return uint32_t(codes[ch]); };
    row->TakeModuleValues(read.ranges.Map(range).Optional(), read.powerOn.Map(channel).Optional(),
                          read.safe.Map(channel).Optional());
    // Also after a failed read: the buttons wait for the reads to end, not to succeed.
    row->EnableButtons(true);
  }
}

bool CDialogPowerOnSafeSet::OnInitDialog() {
  // The rows sit in a scroll area, so that a screen smaller than the two columns still reaches
  // every row; the window takes the rows' size where the screen has room for it.
  QWidget* body = kiv::scrolledBody(this);
  auto* grid = new QGridLayout(body);
  const int left = m_nChannels / 2;  // an odd count puts the extra row on the right
  for (int ch = 0; ch < m_nChannels; ++ch) {
    auto* row = new CDialogAOPowerOnSafeValue(m_nAddress, m_nDeviceType, ch, std::nullopt, m_pPort, m_strModel,
                                              std::nullopt, std::nullopt);
    row->Create(CDialogAOPowerOnSafeValue::IDD, body);
    row->EnableButtons(false);  // until the module's values came
    // With 7 channels left is 3: channels 0 to 2 take rows 0 to 2 on the left, channels 3 to 6
    // rows 0 to 3 on the right.
    const bool inLeft = ch < left;
    grid->addWidget(row, inLeft ? ch : ch - left, inLeft ? 0 : 1, Qt::AlignTop);
    m_Rows.push_back(row);
  }
  // The first row below the longer right column takes the spare height, so the channel rows stay
  // together at the top.
  grid->setRowStretch(m_nChannels - left, 1);
  kiv::fitScrolled(this, body);
  m_fitted = size();
  // With no channels there is no read, as its last channel would be -1.
  if (m_nChannels > 0) m_Read.start({m_pPort ? m_pPort->m_hDevice : -1, m_nAddress, m_nChannels, m_nDeviceType});
  return true;
}

QSize CDialogPowerOnSafeSet::sizeHint() const { return m_fitted.isValid() ? m_fitted : QDialog::sizeHint(); }

int CDialogPowerOnSafeSet::DoModal() {
  OnInitDialog();
  return exec();
}
