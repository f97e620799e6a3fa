#pragma once
// The live view of a module's analog outputs: one row per output, all from the page's records.
// The page's worker sends WM_VALUES_READ (wParam: the part to redraw, 0 range and slope, 1
// read-back, 2 output and slider, 3 safe and power-on; lParam nonzero: every part).
#include "dialogs/analog/AOChannelData.h"
#include "platform/Messages.h"

#include <QWidget>

#include <array>

class CAODlg;
class CQMR8642K_RS485;
struct SRangeEntry;
namespace kiv {
class Clock;
}

class CAOListDlg : public QWidget, public kiv::MessageTarget {
 public:
  enum { IDD = 440, IDC_FRAME = 2641 };

  // The records are the page's (not owned); the range table is kept for the page, not used.
  CAOListDlg(CQMR8642K_RS485* pPort, const QString& strModel, int nAddress, int nChannels, const SRangeEntry* pRanges,
             int nRanges, SAOChannelData* pRecords, QWidget* parent = nullptr, kiv::Clock* clock = nullptr);
  ~CAOListDlg() override;

  bool Create(unsigned nIDTemplate, QWidget* parent);
  LRESULT onMessage(unsigned msg, WPARAM wParam, LPARAM lParam) override;
  LRESULT OnValuesRead(WPARAM wParam, LPARAM lParam);

  int32_t Handle() const;
  void Log(const QString& text) const;

  CQMR8642K_RS485* m_pPort;
  QString m_strModel;
  int m_nAddress;
  int m_nChannels;
  // The page hands this array to the parameter window.
  std::array<CAODlg*, kiv::ao::kMaxAoChannels> m_pRows{};

 private:
  SAOChannelData* m_pRecords;
  const SRangeEntry* m_pRanges;
  int m_nRanges;
  kiv::Clock* m_pClock;
};
