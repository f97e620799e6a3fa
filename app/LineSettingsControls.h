#pragma once
// Port boxes shared by the command tester and the factory functions dialog: COM number, baud
// rate, data bits, stop bits, parity, flow control and reply time-out, numbered alike in both.
#include "core/LineSettings.h"
#include "pages/base/StoredValue.h"

#include <QStringList>

#include <optional>

class QGroupBox;
class QWidget;

namespace linebox {
enum {
  IDC_COM = 1346,
  IDC_BAUD = 1000,
  IDC_DATA_BITS = 1001,
  IDC_STOP_BITS = 1002,
  IDC_PARITY = 1003,
  IDC_FLOW = 1004,
  IDC_TIMEOUT = 1005,
};
// What the time-out and packet-gap edits take, in ms (six digits).
inline constexpr kiv::StoredRange kMsRange{0, 999999};
// "1200 bps" .. "750 kbps" (baud index 0..16).
const QStringList& BaudNames();
// The boxes in a grid of the group box (labels on the left); the caller adds buttons below.
void Build(QGroupBox* group);
// Refills the boxes: COM1..COM255, the first baudCount rates, data bits, stop bits, parity, flow.
void Fill(QWidget* dlg, int baudCount);
// Selects COM n (index n - 1, 0 selects COM1) and the indices, shows the time-out as decimal.
void Show(QWidget* dlg, int com, int baud, int dataBits, int stopBits, int parity, int flow, int timeout);
// What the boxes show, as line settings (the packet gap keeps its default); nothing after the
// range box when the time-out is no number.
std::optional<kiv::LineSettings> Read(QWidget* dlg);
}  // namespace linebox
