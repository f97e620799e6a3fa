#pragma once
// The modeless settings dialog of the seven-channel power modules' pages: code transform mode,
// display format, voltage and current ranges, safe-communication time and sampling period. Every
// setting is written at once; the page hears of each confirmed value by a message (also of a time
// read back after a refused write). A value the module has not given shows empty (an edit) or
// unselected (a list) until it is written.
#include "pages/base/ReadValue.h"

#include <QDialog>

#include <cstdint>
#include <optional>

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

  using Known = std::optional<int32_t>;  // nothing: the module has not given it
  void SetValues(Known nTransformMode, Known nVoltageRange, Known nCurrentRange, Known nWdgTime, Known nPeriodIndex);

  void OnTransformModeSelChange();
  void OnDisplayFormatSelChange();
  void OnBnClickedSetVoltageRange();
  void OnBnClickedSetCurrentRange();
  void OnBnClickedSetWdgTime();
  void OnSamplePeriodSelChange();

  using Value = kiv::ReadValue<int32_t>;  // given by the page or written
  const Value& TransformMode() const { return m_TransformMode; }
  const Value& VoltageRange() const { return m_VoltageRange; }
  const Value& CurrentRange() const { return m_CurrentRange; }
  const Value& WdgTime() const { return m_WdgTime; }
  const Value& PeriodIndex() const { return m_PeriodIndex; }

 private:
  int32_t Handle() const;
  void Notify(unsigned msg, intptr_t wParam, intptr_t lParam);
  void SetRange(int editId, int reg, Value& stored, int which, const char* failure);
  // The stored value shown again (an empty edit, no selection, while it is not known).
  void ShowNumber(int editId, const Value& value);
  void ShowTransform();
  void ShowPeriod();
  // A failed write: a row of the page's log and the box.
  void Failed(const QString& text);

  kiv::MessageTarget* m_pNotify;
  int m_nAddress;
  CQMR8642K_RS485* m_pPort;
  Value m_TransformMode;
  Value m_VoltageRange;
  Value m_CurrentRange;
  Value m_PeriodIndex;
  Value m_WdgTime;
};
