#pragma once
// The line settings of one port as one value: the COM number and the seven numbers the port settings
// page shows (indices into its boxes, time-out and packet gap in ms). Holders derive from it, so a
// whole set is copied with one assignment (port.line() = doc.line()).
namespace kiv {

struct LineSettings {
  int m_nComPort = 1;
  int m_nBaudIndex = 3;       // 9600
  int m_nDataBitsIndex = 3;   // 8 data bits (index + 5)
  int m_nStopBitsIndex = 0;   // 1 stop bit
  int m_nTimeout = 200;       // reply time-out, ms
  int m_nParityIndex = 0;     // none
  int m_nFlowControlIndex = 0;
  int m_nPacketGap = 10;      // gap between packets, ms (0 = off)

  LineSettings& line() { return *this; }
  const LineSettings& line() const { return *this; }
  bool operator==(const LineSettings&) const = default;
};

}  // namespace kiv
