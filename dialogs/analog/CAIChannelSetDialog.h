#pragma once
// The modeless settings dialog of the seven-channel power modules' pages: code transform mode,
// display format, voltage and current ranges, safe-communication time and sampling period. Every
// setting is written at once; the page hears of each confirmed value by a message.
#include <QDialog>

#include <cstdint>

class CQMR8642K_RS485;
namespace kiv {
class MessageTarget;
}

class CAIChannelSetDialog : public QDialog {
 public:
  enum {
    IDD = 155,
    IDC_TRANSFORM = 1344,
    IDC_DISPLAY = 1345,
    IDC_PERIOD = 2021,
    IDC_VOLTAGE = 2529,
    IDC_SET_VOLTAGE = 2602,
    IDC_CURRENT = 1576,
    IDC_SET_CURRENT = 2603,
    IDC_WDG_TIME = 2044,
    IDC_SET_WDG_TIME = 2043,
  };
  static constexpr int kPeriodRows = 97;          // 40 .. 1000 ms, 10 ms apart
  static constexpr int kRegSamplePeriod = 0x106;  // the period in 10 ms units (row + 4)
  static constexpr int kRegVoltageRange = 136;
  static constexpr int kRegCurrentRange = 137;

  // The page is the owner window and hears the confirmed values.
  CAIChannelSetDialog(QWidget* pPage, kiv::MessageTarget* pNotify, int nAddress, CQMR8642K_RS485* pPort);

  void SetValues(int32_t nTransformMode, int32_t nVoltageRange, int32_t nCurrentRange, int32_t nWdgTime,
                 int32_t nPeriodIndex);

  void OnTransformModeSelChange();
  void OnDisplayFormatSelChange();
  void OnBnClickedSetVoltageRange();
  void OnBnClickedSetCurrentRange();
  void OnBnClickedSetWdgTime();
  void OnSamplePeriodSelChange();

  int32_t TransformMode() const { return m_nTransformMode; }
  int32_t VoltageRange() const { return m_nVoltageRange; }
  int32_t CurrentRange() const { return m_nCurrentRange; }
  int32_t WdgTime() const { return m_nWdgTime; }
  int32_t PeriodIndex() const { return m_nPeriodIndex; }

 private:
  int32_t Handle() const;
  void Notify(unsigned msg, intptr_t wParam, intptr_t lParam);
  void SetRange(int editId, int reg, int32_t& stored, int which, const char* failure);
  // A failed write: a row of the page's log and the box.
  void Failed(const QString& text);

  kiv::MessageTarget* m_pNotify;
  int m_nAddress;
  CQMR8642K_RS485* m_pPort;
  int32_t m_nTransformMode = 0;
  int32_t m_nVoltageRange = 0;
  int32_t m_nCurrentRange = 0;
  int32_t m_nPeriodIndex = 0;
  int32_t m_nWdgTime = 0;
};
