#pragma once
// The colour dialog of one waveform channel ("波形颜色选择"): a normal (line) colour, an alarm colour
// and whether the alarm colour is used. A click on a colour box opens the colour picker.
#include "platform/WinTypes.h"

#include <QColor>
#include <QDialog>

#include <functional>
#include <optional>

class QCheckBox;
class QLabel;

namespace tabulist {

QColor toQColor(COLORREF c);
COLORREF toColorRef(const QColor& c);

class CColorCustom : public QDialog {
  Q_OBJECT
 public:
  enum {
    IDD = 352,
    IDC_NORMAL_LABEL = 1286,
    IDC_ALARM_LABEL = 1287,
    IDC_NORMAL_COLOR = 2459,
    IDC_ALARM_COLOR = 2460,
    IDC_USE_ALARM = 1398
  };
  // Picks a colour starting at `initial`; nothing on cancel. Tests replace it; empty: the system picker.
  using ColorPicker = std::function<std::optional<QColor>(QWidget* parent, const QColor& initial)>;
  static ColorPicker setColorPicker(ColorPicker picker);

  CColorCustom(COLORREF alarmColor, COLORREF normalColor, bool alarm, bool alarmSupport,
               QWidget* parent = nullptr);

  // Results after OK (the values passed in otherwise).
  COLORREF m_crNormal;
  COLORREF m_crAlarm;
  bool m_bAlarm;

  void OnStnClickedNormalColor();
  void OnStnClickedAlarmColor();
  void OnBnClickedUseAlarm();
  void OnBnClickedOk();
  // The colours being edited (shown in the boxes).
  COLORREF editedNormal() const { return m_crEditNormal; }
  COLORREF editedAlarm() const { return m_crEditAlarm; }
  void setEditedNormal(COLORREF c);
  void setEditedAlarm(COLORREF c);

 private:
  void OnInitDialog();
  void EnableAlarmPart(bool on);
  void paintBoxes();

  bool m_bAlarmSupport;
  COLORREF m_crEditNormal;
  COLORREF m_crEditAlarm;
  bool m_bEditAlarm;
  QLabel* m_normalBox = nullptr;
  QLabel* m_alarmBox = nullptr;
  QLabel* m_alarmLabel = nullptr;
  QCheckBox* m_useAlarm = nullptr;
};

}  // namespace tabulist
