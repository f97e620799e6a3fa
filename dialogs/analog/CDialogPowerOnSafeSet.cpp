#include "dialogs/analog/CDialogPowerOnSafeSet.h"

#include "core/CQMR8642K_RS485.h"
#include "core/PortRegistry.h"
#include "devicelib/QMR8642K_32.h"
#include "dialogs/analog/CDialogAOPowerOnSafeValue.h"
#include "platform/Controls.h"

#include <QGridLayout>

#include <algorithm>

CDialogPowerOnSafeSet::CDialogPowerOnSafeSet(int nAddress, uint32_t nDeviceType, int nChannels,
                                             CQMR8642K_RS485* pPort, const QString& strModel, QWidget* parent)
    : QDialog(parent), m_nAddress(nAddress), m_nDeviceType(nDeviceType),
      m_nChannels(std::clamp(nChannels, 0, kMaxChannels)), m_pPort(pPort), m_strModel(strModel) {
  setWindowTitle(QStringLiteral("上电值/安全值设置"));
  kiv::setWindowKeys(this, {kiv::WindowKey::Ok, kiv::WindowKey::Cancel});
}

CDialogPowerOnSafeSet::~CDialogPowerOnSafeSet() {
  for (CDialogAOPowerOnSafeValue* row : m_Rows) row->DestroyWindow();
}

void CDialogPowerOnSafeSet::Log(const QString& text) const {
  kiv::LogThroughPort(m_pPort, m_strModel, m_nAddress, text);
}

bool CDialogPowerOnSafeSet::OnInitDialog() {
  const int32_t h = m_pPort ? m_pPort->m_hDevice : -1;
  const int last = m_nChannels - 1;
  const kiv::ao::PowerOnSafeRegisters regs = kiv::ao::PowerOnSafeRegistersOf(m_nDeviceType);
  if (m_nChannels > 0) {  // a failed read gives its rows nothing to show
    m_bRangesRead = QMR8642K_GetOutPutRangeDA_Addr(h, m_nAddress, regs.range, m_Ranges.data(), 0, last) != 0;
    if (!m_bRangesRead) Log(QStringLiteral("获取AO量程失败"));
    m_bPowerOnRead = QMR8642K_GetPowerOnValueDA_Addr(h, m_nAddress, regs.powerOn, m_PowerOn.data(), 0, last) != 0;
    if (!m_bPowerOnRead) Log(QStringLiteral("获取通道上电值失败"));
    m_bSafeRead = QMR8642K_GetSafeValueDA_Addr(h, m_nAddress, regs.safe, m_Safe.data(), 0, last) != 0;
    if (!m_bSafeRead) Log(QStringLiteral("获取通道安全值失败"));
  }
  // The rows sit in a scroll area, so that a screen smaller than the two columns still reaches
  // every row; the window takes the rows' size where the screen has room for it.
  QWidget* body = kiv::scrolledBody(this);
  auto* grid = new QGridLayout(body);
  const int left = m_nChannels / 2;  // an odd count puts the extra row on the right
  for (int ch = 0; ch < m_nChannels; ++ch) {
    const auto known = [](bool read, int32_t v) { return read ? std::optional<int32_t>(v) : std::nullopt; };
    auto* row = new CDialogAOPowerOnSafeValue(
        m_nAddress, m_nDeviceType, ch, m_bRangesRead ? std::optional<uint32_t>(uint32_t(m_Ranges[ch])) : std::nullopt,
        m_pPort, m_strModel, known(m_bPowerOnRead, m_PowerOn[ch]), known(m_bSafeRead, m_Safe[ch]));
    row->Create(CDialogAOPowerOnSafeValue::IDD, body);
    const bool inLeft = ch < left;
    grid->addWidget(row, inLeft ? ch : ch - left, inLeft ? 0 : 1, Qt::AlignTop);
    m_Rows.push_back(row);
  }
  grid->setRowStretch(m_nChannels - left, 1);
  kiv::fitScrolled(this, body);
  m_fitted = size();
  return true;
}

QSize CDialogPowerOnSafeSet::sizeHint() const { return m_fitted.isValid() ? m_fitted : QDialog::sizeHint(); }

int CDialogPowerOnSafeSet::DoModal() {
  OnInitDialog();
  return exec();
}
