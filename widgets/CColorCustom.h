#pragma once
// Colour dialog of a waveform channel ("波形颜色选择"): the normal colour and, where the window supports
// it, an alarm colour with its "使用" switch. A click on a colour box opens the colour picker.
// Used by Kiv's waveform panel and by Tabulist's waveform window; depends on platform/ and Qt only.
#include "platform/WinTypes.h"

#include <QDialog>

#include <functional>

class QCheckBox;
class QLabel;
namespace kiv {
class ClickableLabel;
}

class CColorCustom : public QDialog {
  Q_OBJECT

 public:
  enum { IDD = 352, IDC_NORMAL_LABEL = 1286, IDC_ALARM_LABEL = 1287, IDC_NORMAL_COLOR = 2459,
         IDC_ALARM_COLOR = 2460, IDC_USE_ALARM = 1398 };

  CColorCustom(COLORREF crAlarm, COLORREF crNormal, int bAlarm, int bAlarmColorSupport, QWidget* parent = nullptr);

  // Runs the dialog modally (tests replace the runner so nothing blocks).
  static int RunModal(CColorCustom& dlg);
  static std::function<int(CColorCustom&)> s_modalRunner;
  // Picks a colour starting at the given one; false on cancel (tests replace it; empty: the system picker).
  static std::function<bool(QWidget*, COLORREF, COLORREF&)> s_pickColor;

  void OnStnClickedNormalColor();
  void OnStnClickedAlarmColor();
  void OnBnClickedUseAlarm();
  void OnBnClickedOk();
  void OnBnClickedCancel();

  // The colours being edited (shown in the boxes).
  COLORREF editedNormal() const { return m_crNormalEdit; }
  COLORREF editedAlarm() const { return m_crAlarmEdit; }
  void setEditedNormal(COLORREF c);
  void setEditedAlarm(COLORREF c);

  // Passed in and, after OK, the results.
  int m_bAlarmColorSupport;
  COLORREF m_crNormalResult;
  COLORREF m_crAlarmResult;
  int m_bAlarmResult;
  // Being edited.
  COLORREF m_crNormalEdit;
  COLORREF m_crAlarmEdit;

 private:
  void OnInitDialog();
  void EnableAlarmPart(bool bOn);
  void paintBoxes();
  kiv::ClickableLabel* m_pNormalBox = nullptr;
  kiv::ClickableLabel* m_pAlarmBox = nullptr;
  QLabel* m_pAlarmLabel = nullptr;
  QCheckBox* m_pUseAlarm = nullptr;
  int m_bAlarmEdit;
};
