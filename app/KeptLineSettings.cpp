#include "app/KeptLineSettings.h"

#include <QSettings>
#include <QStringList>

#include <vector>

namespace {
namespace kept_line_settings {

QString KeyOf(int com) { return QStringLiteral("PortSettings/COM%1").arg(com); }

// Baud, data bits, stop bits, parity, flow, time-out, gap, packet display: each within the page's
// boxes and edits (indices, ms of six digits, 0 or 1).
constexpr int kFields = 8;
constexpr int kMost[kFields] = {16, 3, 2, 2, 3, 999999, 999999, 1};

}  // namespace kept_line_settings
}  // namespace

void KeepLineSettings(int com, const kiv::LineSettings& line, int showPackets) {
  const QStringList fields = {QString::number(line.m_nBaudIndex),    QString::number(line.m_nDataBitsIndex),
                              QString::number(line.m_nStopBitsIndex), QString::number(line.m_nParityIndex),
                              QString::number(line.m_nFlowControlIndex), QString::number(line.m_nTimeout),
                              QString::number(line.m_nPacketGap),     QString::number(showPackets ? 1 : 0)};
  QSettings().setValue(kept_line_settings::KeyOf(com), fields.join(QLatin1Char(',')));
}

std::optional<SKeptLine> KeptLineSettings(int com) {
  using namespace kept_line_settings;
  const QStringList fields = QSettings().value(KeyOf(com)).toString().split(QLatin1Char(','));
  if (fields.size() != kFields) return std::nullopt;
  std::vector<int> v;
  for (int i = 0; i < kFields; ++i) {
    bool ok = false;
    const int n = fields[i].trimmed().toInt(&ok);
    if (!ok || n < 0 || n > kMost[i]) return std::nullopt;
    v.push_back(n);
  }
  // 1.5 stop bits only from 5 data bits, and 5 data bits have no 2 (the page refuses both).
  if ((v[2] == 1 && v[1] != 0) || (v[2] == 2 && v[1] == 0)) return std::nullopt;
  SKeptLine kept;
  kept.line.m_nComPort = com;
  kept.line.m_nBaudIndex = v[0];
  kept.line.m_nDataBitsIndex = v[1];
  kept.line.m_nStopBitsIndex = v[2];
  kept.line.m_nParityIndex = v[3];
  kept.line.m_nFlowControlIndex = v[4];
  kept.line.m_nTimeout = v[5];
  kept.line.m_nPacketGap = v[6];
  kept.showPackets = v[7];
  return kept;
}
