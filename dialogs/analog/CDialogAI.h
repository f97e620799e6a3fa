#pragma once
// The AI channel panel that analog pages embed (template 243): per channel an enable box "AIn",
// a range combo, the value and its unit, in columns of four rows (two for up to four channels);
// below them the format, export, import, restore, "enable all" and "range like AI0" controls.
//
// Use from a page:
//   auto* ai = new CDialogAI(ranges, m_nAddress, code, Port(), 8, m_strModel, wave, this);
//   ai->Create(CDialogAI::IDD, frame);            // reads enables and ranges from the module
//   // worker: auto s = feed->Current(); kiv::analog::FormatWordCodes(*s, 8, 65536, codes, values, texts);
//   ai->ShowValueTexts(texts);                    // UI thread, after every display update
// The page keeps `feed = ai->Feed()` in its worker snapshot and reads RangeCode, Enable and
// IsChannelChecked directly; it handles WM_CHANNEL_SHOW (wParam enable flag, lParam channel).
// Which calls set ranges and enables, the layout and the formats follow the device type code and
// the model text (AIFamily.h). Failures go to the port's operation log.
#include "dialogs/analog/CAIPanel.h"

class CDialogAI : public CAIPanel {
 public:
  enum { IDD = 243 };

  // ranges: the page's selectable ranges (copied); channels: 1..20; wave: the page's waveform or null.
  CDialogAI(std::span<const SRangeEntry> ranges, int nAddress, uint32_t nDeviceType, CQMR8642K_RS485* pPort,
            int nChannelCount, const QString& strModel, CDialogWaveForm* pWave, CBaseDlgClass* pParent);

  // On the current settings (UI thread); a worker calls the free functions on Feed()->Current().
  void FormatWordCodes(int count, int fullScale, const uint16_t* codes, float* values, QString* texts) const;
  void FormatCodesWithStatus(int count, int fullScale, const int32_t* codes, const uint8_t* status, float* values,
                             QString* texts) const;
  void FormatIntCodes(int count, int fullScale, const int32_t* codes, float* values, QString* texts) const;

 protected:
  void BuildChannelControls() override;
};
