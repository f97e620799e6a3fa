#pragma once
// One live DO row: the channel's output mode, its output-state icon (a click switches the output),
// the pulse widths, and the pulse and append counts with their start and stop buttons. Shows the
// page's record of the channel; the icon and the buttons call the module directly.
#include "dialogs/digital/LiveRows.h"
#include "pages/base/ChannelParams.h"

namespace kiv {
class StatePicture;
}

class CDODlg : public kiv::digital::CLiveRow {
 public:
  // record: the channel's record, owned by the page and outliving the row.
  CDODlg(CQMR8642K_RS485* port, const kiv::PageContext& doc, const QString& model, int address, int channel,
         SDigitalChannelParam* record, QWidget* parent);

  // Icon, mode text and pulse controls of the record's mode (field 2); 0..3 only (a row whose mode
  // was never read, -1, keeps its empty mode). A state never read (-1) shows the unknown picture.
  void RefreshParams() override;
  // Icon; in pulse mode the counts last written nonzero.
  void RefreshValues() override;

  void OnStnClickedOutputIcon();
  void OnStnDblclickOutputIcon();
  void OnBnClickedStartPulse();
  void OnBnClickedStopPulse();
  void OnBnClickedAppendPulses();
  void OnBnClickedStopAppend();

  SDigitalChannelParam* Record() const { return m_pData; }

 private:
  void ShowState();
  bool WritePulseCount(int32_t count);
  bool WriteAppendCount(int32_t count);

  SDigitalChannelParam* m_pData;
  kiv::StatePicture* m_pIcon = nullptr;
};
