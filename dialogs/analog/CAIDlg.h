#pragma once
// One channel's row of the live AI list: enable box, range, value, unit and, as the module has
// them, the average box, the history maximum and minimum with their resets and the alarm lamp
// with its clear button. The row keeps nothing of its own: every refresh shows the page's record
// and display format. It calls the module only for the user's actions (enable, resets, clear).
#include "pages/base/ReadValue.h"
#include "platform/Messages.h"

#include <QWidget>

class CAIList;
class QCheckBox;
struct SAnalogChannelParam;
struct SChannelFormat;
struct SRangeTableEntry;
namespace kiv {
class StatePicture;
}

class CAIDlg : public QWidget, public kiv::MessageTarget {
 public:
  enum { IDD = 445 };
  enum : int {
    IDC_ENABLE = 2660, IDC_RANGE = 2637, IDC_VALUE = 2652, IDC_UNIT = 2588, IDC_HIS_MAX = 2654,
    IDC_HIS_MIN = 2661, IDC_RESET_MAX = 2480, IDC_RESET_MIN = 2481, IDC_AVERAGE = 2653,
    IDC_LAMP_UP = 2649, IDC_CLEAR_UP = 2647, IDC_LAMP = 2648, IDC_CLEAR = 2646, IDC_FRAME = 2595,
  };
  // Which columns a row has; headers: the row carries the column captions.
  struct Columns {
    bool headers = false;
    bool history = false;
    bool alarm = false;
    bool average = false;
    bool twoAlarm = false;
  };

  CAIDlg(CAIList& list, int nChannel, SAnalogChannelParam* pParam, SChannelFormat* pFormat, const Columns& columns,
         QWidget* parent);

  // Shows the record; full: also the enable box, range, unit and caption.
  void RefreshRow(bool bFull);
  // WM_VALUES_READ (from the conversion and batch lists): range, unit and caption, the list's
  // waveform axis, then the values.
  LRESULT onMessage(unsigned msg, WPARAM wParam, LPARAM lParam) override;
  LRESULT OnValuesRead(WPARAM, LPARAM);

  void OnBnClickedEnable();
  void OnBnClickedResetHistMax();
  void OnBnClickedResetHistMin();
  void OnBnClickedClearAlarm();

  int Channel() const { return m_nChannel; }

 private:
  void FitRangeColumn();
  void ShowEnable();
  void ShowRangeAndUnit();
  // The unit by the display format and the conversion: not read while what it follows is not.
  kiv::ReadText Unit(const kiv::ReadValue<uint16_t>& range, const SRangeTableEntry* entry) const;
  // ownHandler: reached through the row's WM_VALUES_READ (the QMR-3362H's plain values get four decimals).
  void ShowValues(bool ownHandler = false);
  void Log(const QString& text) const;

  CAIList& m_list;
  int m_nChannel;
  SAnalogChannelParam* m_pParam;
  SChannelFormat* m_pFormat;
  Columns m_columns;
  QCheckBox* m_pEnable = nullptr;
  kiv::StatePicture* m_pLamp = nullptr;
};
