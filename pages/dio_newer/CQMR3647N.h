#pragma once
// Page of the QMR-3647N module (8 inputs, 8 outputs): the per-channel DO page body and the
// per-channel DI page body side by side. The DO side owns the safe-communication settings and
// the "自动读取" box, which also starts and stops the DI side's poller. The recorder keeps a DO
// file and a DI file: headers follow the modes, one row of each per DO state poll while recording.
#include "pages/base/CBaseDlgClass.h"

#include <cstdint>

class CNewerDIPage;
class CNewerDOPage;
class CSaveDataDlg_csv;

class CQMR3647N : public CBaseDlgClass {
  Q_OBJECT

 public:
  CQMR3647N(int nComPort, int nAddress);

  bool DestroyWindow() override;

  // Null until the page is initialised with a port.
  CNewerDIPage* DISide() const { return m_pDI; }
  CNewerDOPage* DOSide() const { return m_pDO; }
  CSaveDataDlg_csv* Recorder() const { return m_pRecorder; }

  // The CSV header of a side: "Time", then per channel "<prefix><ch>(<mode's suffix>)", each padded.
  // dropUnknown: a channel whose mode has no suffix gets no field.
  static QString CsvHeader(const QString& prefix, const char* const* suffixes, int suffixCount,
                           const int32_t* modes, int channels, bool dropUnknown = false);
  // The headers of the DI and DO files by the sides' modes.
  static QString DIHeader(const int32_t* modes, int channels, bool dropUnknown = false);
  static QString DOHeader(const int32_t* modes, int channels, bool dropUnknown = false);

 protected:
  void CreateControls(unsigned nIDTemplate) override;
  bool OnInitDialog() override;

 private:
  void SetHeaders();
  void SaveRows();

  QWidget* m_pSides = nullptr;
  CSaveDataDlg_csv* m_pRecorder = nullptr;
  CNewerDIPage* m_pDI = nullptr;
  CNewerDOPage* m_pDO = nullptr;
};
