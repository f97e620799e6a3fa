#pragma once
// One live DI row: the channel's working mode, input and latch lamps, frequency, counter preset,
// counter value and overflow, with the actions its mode allows (clear latch, clear counter, clear
// overflow, start/stop counting). Shows the page's record of the channel; the buttons call the
// module directly.
#include "dialogs/digital/LiveRows.h"
#include "pages/base/ChannelParams.h"

namespace kiv {
class StatePicture;
}

class CDIDlg : public kiv::digital::CLiveRow {
 public:
  // record: the channel's record, owned by the page and outliving the row.
  CDIDlg(CQMR8642K_RS485* port, const kiv::PageContext& doc, const QString& model, int address, int channel,
         SDIChannelData* record, QWidget* parent);

  // Texts, enabled controls and lamps of the record's working mode (field 0); 0..4 only.
  void RefreshMode();
  // The live values of the record's mode.
  void RefreshValues() override;
  void RefreshParams() override { RefreshMode(); }

  void OnBnClickedClearLatch();
  void OnBnClickedClearCount();
  void OnBnClickedClearOverflow();
  // Counting starts when the button offers "开始计数", else stops; caption and field 7 change
  // only when the module took the write.
  void OnBnClickedCountEnable();

  SDIChannelData* Record() const { return m_pData; }

 private:
  void ShowLamp(kiv::StatePicture* lamp, int32_t value);

  SDIChannelData* m_pData;
  kiv::StatePicture* m_pState = nullptr;
  kiv::StatePicture* m_pLatch = nullptr;
  kiv::form::Toggle* m_pCount = nullptr;
};
