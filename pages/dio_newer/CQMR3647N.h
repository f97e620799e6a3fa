#pragma once
// Page of the QMR-3647N module (8 inputs, 8 outputs): the per-channel DI/DO page with a recorder
// of a DO file and a DI file: headers follow the modes; while recording, a DO row per DO state poll
// and a DI row per DI poll, each with only what that poll read.
#include "pages/dio_newer/CDIDOPage.h"

#include <cstdint>

class CSaveDataDlg_csv;

class CQMR3647N : public CDIDOPage {
 public:
  CQMR3647N(const kiv::pages::PageRow& row, int nComPort, int nAddress) : CDIDOPage(kiv::dio_newer::kModel3647N, row, nComPort, nAddress) {}

  CSaveDataDlg_csv* Recorder() const { return m_pRecorder; }

  // The CSV header of a side: "Time", then per channel "<prefix><ch>(<mode's suffix>)", each padded.
  // dropUnknown: a channel whose mode has no suffix gets no field.
  static QString CsvHeader(const QString& prefix, const char* const* suffixes, int suffixCount,
                           const int32_t* modes, int channels, bool dropUnknown = false);
  // The headers of the DI and DO files by the sides' modes.
  static QString DIHeader(const int32_t* modes, int channels, bool dropUnknown = false);
  static QString DOHeader(const int32_t* modes, int channels, bool dropUnknown = false);

 protected:
  void AddAboveSides(QWidget* outer, QVBoxLayout* column) override;
  void SidesMade() override;

 private:
  void SetHeaders();
  void SaveDORow();
  void SaveDIRow();

  CSaveDataDlg_csv* m_pRecorder = nullptr;
};
