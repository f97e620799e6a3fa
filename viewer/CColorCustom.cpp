/*
 * Lets the user choose a normal colour, an alarm colour and whether the alarm colour is used. Each
 * value exists twice: an edited copy, which the clicks change and the boxes show, and a result,
 * which only OK overwrites. Colours come from a replaceable picker shared by all dialogs, so the
 * dialog can run without the system's colour window.
 */
#include "viewer/CColorCustom.h"

#include "platform/Controls.h"
#include "platform/DialogBuilder.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace tabulist {

QColor toQColor(COLORREF c) { return QColor(GetRValue(c), GetGValue(c), GetBValue(c)); }
// COLORREF has no alpha channel, so any transparency of the QColor is dropped.
COLORREF toColorRef(const QColor& c) { return RGB(c.red(), c.green(), c.blue()); }

namespace {
std::optional<QColor> systemPicker(QWidget* parent, const QColor& initial) {
  const QColor c = QColorDialog::getColor(initial, parent);
  // QColorDialog returns an invalid colour when the user cancels; an empty optional tells the
  // callers to keep what they have.
  if (!c.isValid()) return std::nullopt;
  return c;
}

// Returns a reference to one static, created on first use, so setColorPicker can replace it for
// every dialog at once.
CColorCustom::ColorPicker& picker() {
  static CColorCustom::ColorPicker p = systemPicker;
  return p;
}

// name() gives the #rrggbb form that the style sheet needs: RGB(255, 128, 0) becomes #ff8000.
void paintBox(QLabel* box, COLORREF c) {
  box->setStyleSheet(QStringLiteral("background-color: %1; border: 1px solid #808080;")
                         .arg(toQColor(c).name()));
}
}  // namespace

CColorCustom::ColorPicker CColorCustom::setColorPicker(ColorPicker p) {
  // Copied before the assignment so the caller can put it back later. An empty p selects the
  // system picker, which keeps picker() callable.
  ColorPicker old = picker();
  picker() = p ? std::move(p) : ColorPicker(systemPicker);
  return old;
}

CColorCustom::CColorCustom(COLORREF alarmColor, COLORREF normalColor, bool alarm, bool alarmSupport,
                           QWidget* parent)
    : QDialog(parent),
      m_crNormal(normalColor),
      m_crAlarm(alarmColor),
      m_bAlarm(alarm),
      m_bAlarmSupport(alarmSupport),
      m_crEditNormal(normalColor),
      m_crEditAlarm(alarmColor),
      m_bEditAlarm(alarm) {
  setWindowTitle(QStringLiteral("波形颜色选择"));
  auto* grid = new QGridLayout;
  grid->addWidget(kiv::makeControl<QLabel>(IDC_NORMAL_LABEL, QStringLiteral("常规"), this), 0, 0);
  auto* normal = kiv::makeControl<kiv::ClickableLabel>(IDC_NORMAL_COLOR, this);
  // The member is a plain label pointer; the local keeps the clickable type, whose signal is
  // connected below.
  m_normalBox = normal;
  grid->addWidget(normal, 0, 1);
  m_alarmLabel = kiv::makeControl<QLabel>(IDC_ALARM_LABEL, QStringLiteral("报警"), this);
  grid->addWidget(m_alarmLabel, 1, 0);
  auto* alarmBox = kiv::makeControl<kiv::ClickableLabel>(IDC_ALARM_COLOR, this);
  m_alarmBox = alarmBox;
  grid->addWidget(alarmBox, 1, 1);
  m_useAlarm = kiv::makeControl<QCheckBox>(IDC_USE_ALARM, QStringLiteral("使用"), this);
  grid->addWidget(m_useAlarm, 1, 2);
  for (QLabel* box : {m_normalBox, m_alarmBox}) box->setFixedSize(60, 18);

  auto* ok = new QPushButton(QStringLiteral("确定"), this);
  auto* cancel = new QPushButton(QStringLiteral("取消"), this);
  ok->setDefault(true);
  auto* buttons = new QVBoxLayout;
  buttons->addWidget(ok);
  buttons->addWidget(cancel);
  auto* top = new QHBoxLayout(this);
  top->addLayout(grid, 1);
  top->addLayout(buttons);

  connect(normal, &kiv::ClickableLabel::clicked, this, &CColorCustom::OnStnClickedNormalColor);
  connect(alarmBox, &kiv::ClickableLabel::clicked, this, &CColorCustom::OnStnClickedAlarmColor);
  // clicked, unlike toggled, is not emitted by setChecked, so filling in the box in OnInitDialog
  // does not run the handler.
  connect(m_useAlarm, &QCheckBox::clicked, this, &CColorCustom::OnBnClickedUseAlarm);
  connect(ok, &QPushButton::clicked, this, &CColorCustom::OnBnClickedOk);
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
  // Must come last, since it uses the labels and the check box created above.
  OnInitDialog();
}

void CColorCustom::OnInitDialog() {
  if (m_bAlarmSupport) {
    m_useAlarm->setChecked(m_bEditAlarm);
    EnableAlarmPart(m_bEditAlarm);
  } else {
    // The box stays unchecked here whatever flag was passed in, but m_bEditAlarm keeps that flag
    // and OK hands it back unchanged.
    m_useAlarm->setEnabled(false);
    EnableAlarmPart(false);
  }
  paintBoxes();
}

void CColorCustom::EnableAlarmPart(bool on) {
  m_alarmLabel->setEnabled(on);
  m_alarmBox->setEnabled(on);
}

void CColorCustom::paintBoxes() {
  paintBox(m_normalBox, m_crEditNormal);
  paintBox(m_alarmBox, m_crEditAlarm);
}

void CColorCustom::setEditedNormal(COLORREF c) {
  m_crEditNormal = c;
  paintBoxes();
}

void CColorCustom::setEditedAlarm(COLORREF c) {
  m_crEditAlarm = c;
  paintBoxes();
}

void CColorCustom::OnStnClickedNormalColor() {
  // The picker opens with the result colour, not with the last edit. A cancelled pick leaves the
  // edited colour alone.
  if (auto c = picker()(this, toQColor(m_crNormal))) setEditedNormal(toColorRef(*c));
}

void CColorCustom::OnStnClickedAlarmColor() {
  // Also covers direct calls of the handler, which a disabled label would not stop.
  if (!m_alarmBox->isEnabled()) return;
  if (auto c = picker()(this, toQColor(m_crAlarm))) setEditedAlarm(toColorRef(*c));
}

void CColorCustom::OnBnClickedUseAlarm() {
  m_bEditAlarm = m_useAlarm->isChecked();
  EnableAlarmPart(m_bEditAlarm);
}

void CColorCustom::OnBnClickedOk() {
  // The results are set before accept() ends the dialog, so the caller finds them ready. Cancel
  // goes straight to reject() and leaves them as they were.
  m_crNormal = m_crEditNormal;
  m_crAlarm = m_crEditAlarm;
  m_bAlarm = m_bEditAlarm;
  accept();
}

}  // namespace tabulist
