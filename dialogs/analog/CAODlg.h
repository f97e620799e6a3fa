#pragma once
// One output's row of the live AO list: range name, slider and value edit with the set button,
// read-back, power-on and safe values and the slope label. Everything shown comes from the page's
// record, each field only once the module gave it (the slider stays disabled until then); the row
// writes the output register when the user sets a value or drags the slider (dragging writes at
// most every 100 ms, and always the last position).
#include "dialogs/analog/AOChannelData.h"
#include "pages/base/ReadValue.h"
#include "platform/Messages.h"

#include <QWidget>

class CAOListDlg;
class QSlider;

class CAODlg : public QWidget, public kiv::MessageTarget {
 public:
  enum { IDD = 436 };
  enum : int {
    IDC_RANGE = 2637, IDC_SLIDER = 2642, IDC_VALUE = 2638, IDC_SET = 1351, IDC_READBACK = 1352,
    IDC_POWER_ON = 1349, IDC_SAFE = 1350, IDC_SLOPE = 2639, IDC_GROUP = 2041,
  };
  enum Section { kRangeAndSlope, kReadBack, kOutput, kSafeAndPowerOn };

  CAODlg(CAOListDlg& list, int nChannel, SAOChannelData* pRecord, kiv::Clock* clock, QWidget* parent);

  // WM_VALUES_READ: every part.
  LRESULT onMessage(unsigned msg, WPARAM wParam, LPARAM lParam) override;
  // One section (Section) of the row from the record.
  void RedrawParts(int part);
  void RedrawAll();

  void OnBnClickedSet();
  void OnHScroll(int position);
  // A position still waiting is written (slider released, list closing).
  void FlushSlider();

  int Channel() const { return m_nChannel; }
  kiv::ao::SliderPacer& Pacer() { return *m_pPacer; }

 private:
  void Build();
  bool WriteCode(int32_t code);
  kiv::ReadText Text(const kiv::ReadValue<uint16_t>& code) const;
  QSlider* Slider() const;

  CAOListDlg& m_list;
  int m_nChannel;
  SAOChannelData* m_pRecord;
  kiv::ao::SliderPacer* m_pPacer = nullptr;
};
