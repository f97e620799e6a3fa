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
    Codes codes{};
    m_Ranges = kiv::FromCall(QMR8642K_GetOutPutRangeDA_Addr(h, m_nAddress, regs.range, codes.data(), 0, last), codes);
    if (!m_Ranges) Log(QStringLiteral("获取AO量程失败"));
    codes = {};
    m_PowerOn =
        kiv::FromCall(QMR8642K_GetPowerOnValueDA_Addr(h, m_nAddress, regs.powerOn, codes.data(), 0, last), codes);
    if (!m_PowerOn) Log(QStringLiteral("获取通道上电值失败"));
    codes = {};
    m_Safe = kiv::FromCall(QMR8642K_GetSafeValueDA_Addr(h, m_nAddress, regs.safe, codes.data(), 0, last), codes);
    if (!m_Safe) Log(QStringLiteral("获取通道安全值失败"));
  }
  // The rows sit in a scroll area, so that a screen smaller than the two columns still reaches
  // every row; the window takes the rows' size where the screen has room for it.
  QWidget* body = kiv::scrolledBody(this);
  auto* grid = new QGridLayout(body);
  const int left = m_nChannels / 2;  // an odd count puts the extra row on the right
  for (int ch = 0; ch < m_nChannels; ++ch) {
    const auto channel = [ch](const Codes& codes) { return codes[size_t(ch)]; };
    const auto range = [ch](const Codes& codes) { return uint32_t(codes[size_t(ch)]); };
    auto* row = new CDialogAOPowerOnSafeValue(m_nAddress, m_nDeviceType, ch, m_Ranges.Map(range).Optional(), m_pPort,
                                              m_strModel, m_PowerOn.Map(channel).Optional(),
                                              m_Safe.Map(channel).Optional());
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
