/*
 * Edits a normal and an alarm colour on working copies and hands them back only on OK. The
 * constructor builds the controls, connects the clicks and sets the starting state. A click on a
 * box goes through pick to a setter, which stores the edited colour and repaints both boxes. OK
 * copies the edited values into the result members, which the caller reads from the object after
 * RunModal; Cancel leaves them as passed in.
 */
#include "widgets/CColorCustom.h"

#include "widgets/Colors.h"
#include "platform/Controls.h"
#include "platform/DialogBuilder.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

std::function<int(CColorCustom&)> CColorCustom::s_modalRunner;
std::function<bool(QWidget*, COLORREF, COLORREF&)> CColorCustom::s_pickColor;

// The alarm colour comes before the normal one, and both have the same type, so swapped arguments
// still compile.
CColorCustom::CColorCustom(COLORREF crAlarm, COLORREF crNormal, int bAlarm, int bAlarmColorSupport, QWidget* parent)
    : QDialog(parent),
      m_bAlarmColorSupport(bAlarmColorSupport),
      m_crNormalResult(crNormal),
      m_crAlarmResult(crAlarm),
      m_bAlarmResult(bAlarm),
      m_crNormalEdit(crNormal),
      m_crAlarmEdit(crAlarm),
      m_bAlarmEdit(bAlarm) {
  setWindowTitle(QStringLiteral("波形颜色选择"));
  kiv::setWindowKeys(this, {kiv::WindowKey::Ok, kiv::WindowKey::Cancel});
  auto* grid = new QGridLayout;
  grid->addWidget(kiv::makeControl<QLabel>(IDC_NORMAL_LABEL, QStringLiteral("常规"), this), 0, 0);
  m_pNormalBox = kiv::makeControl<kiv::ClickableLabel>(IDC_NORMAL_COLOR, this);
  grid->addWidget(m_pNormalBox, 0, 1);
  m_pAlarmLabel = kiv::makeControl<QLabel>(IDC_ALARM_LABEL, QStringLiteral("报警"), this);
  grid->addWidget(m_pAlarmLabel, 1, 0);
  m_pAlarmBox = kiv::makeControl<kiv::ClickableLabel>(IDC_ALARM_COLOR, this);
  grid->addWidget(m_pAlarmBox, 1, 1);
  m_pUseAlarm = kiv::makeControl<QCheckBox>(IDC_USE_ALARM, QStringLiteral("使用"), this);
  grid->addWidget(m_pUseAlarm, 1, 2);
  for (kiv::ClickableLabel* box : {m_pNormalBox, m_pAlarmBox}) {
    box->setFixedSize(48, 18);
    // Needed for paintBoxes: a label fills itself with its palette's Window colour only when this
    // is set.
    box->setAutoFillBackground(true);
    box->setFrameShape(QFrame::Box);
  }
  auto* ok = kiv::makeControl<QPushButton>(1, QStringLiteral("确定"), this);  // IDOK
  auto* cancel = kiv::makeControl<QPushButton>(2, QStringLiteral("取消"), this);  // IDCANCEL
  ok->setDefault(true);
  auto* buttons = new QVBoxLayout;
  buttons->addWidget(ok);
  buttons->addWidget(cancel);
  auto* top = new QHBoxLayout(this);
  top->addLayout(grid, 1);
  top->addLayout(buttons);

  connect(m_pNormalBox, &kiv::ClickableLabel::clicked, this, &CColorCustom::OnStnClickedNormalColor);
  connect(m_pAlarmBox, &kiv::ClickableLabel::clicked, this, &CColorCustom::OnStnClickedAlarmColor);
  // Uses clicked, which setChecked does not emit, so OnInitDialog can set the box without running
  // the handler.
  connect(m_pUseAlarm, &QCheckBox::clicked, this, &CColorCustom::OnBnClickedUseAlarm);
  connect(ok, &QPushButton::clicked, this, &CColorCustom::OnBnClickedOk);
  connect(cancel, &QPushButton::clicked, this, &CColorCustom::OnBnClickedCancel);

  // Must come last, as it uses the controls created above.
  OnInitDialog();
}

// Without alarm support the switch stays unchecked and disabled, but m_bAlarmEdit keeps the value
// passed in, so OK returns that value unchanged.
void CColorCustom::OnInitDialog() {
  if (m_bAlarmColorSupport) {
    m_pUseAlarm->setChecked(m_bAlarmEdit != 0);
    EnableAlarmPart(m_bAlarmEdit != 0);
  } else {
    m_pUseAlarm->setEnabled(false);
    EnableAlarmPart(false);
  }
  paintBoxes();
}

void CColorCustom::EnableAlarmPart(bool bOn) {
  m_pAlarmLabel->setEnabled(bOn);
  m_pAlarmBox->setEnabled(bOn);
}

// Returns the dialog code, which from exec() is 1 after accept and 0 after reject.
int CColorCustom::RunModal(CColorCustom& dlg) { return s_modalRunner ? s_modalRunner(dlg) : dlg.exec(); }

void CColorCustom::paintBoxes() {
  const std::pair<kiv::ClickableLabel*, COLORREF> boxes[] = {{m_pNormalBox, m_crNormalEdit},
                                                             {m_pAlarmBox, m_crAlarmEdit}};
  for (const auto& [box, color] : boxes) {
    QPalette pal = box->palette();
    pal.setColor(QPalette::Window, ToQColor(color));
    box->setPalette(pal);
    box->update();
  }
}

namespace {
// The caller may use out only when this returns true; a cancelled system picker gives an invalid
// colour and leaves out unset, as the callers' own variable is.
bool pick(QWidget* parent, COLORREF start, COLORREF& out) {
  if (CColorCustom::s_pickColor) return CColorCustom::s_pickColor(parent, start, out);
  const QColor c = QColorDialog::getColor(ToQColor(start), parent);
  if (!c.isValid()) return false;
  out = FromQColor(c);
  return true;
}
}  // namespace

void CColorCustom::setEditedNormal(COLORREF c) {
  m_crNormalEdit = c;
  paintBoxes();
}

void CColorCustom::setEditedAlarm(COLORREF c) {
  m_crAlarmEdit = c;
  paintBoxes();
}

// The picker starts from the result colour, which remains the one passed in until OK.
void CColorCustom::OnStnClickedNormalColor() {
  COLORREF c;
  if (pick(this, m_crNormalResult, c)) setEditedNormal(c);
}

void CColorCustom::OnStnClickedAlarmColor() {
  // The handler is public, so it can be called directly while the alarm part is disabled.
  if (!m_pAlarmBox->isEnabled()) return;
  COLORREF c;
  if (pick(this, m_crAlarmResult, c)) setEditedAlarm(c);
}

void CColorCustom::OnBnClickedUseAlarm() {
  m_bAlarmEdit = m_pUseAlarm->isChecked() ? 1 : 0;
  EnableAlarmPart(m_bAlarmEdit != 0);
}

// The results are stored before accept() ends the modal loop, so they are ready when RunModal
// returns.
void CColorCustom::OnBnClickedOk() {
  m_crNormalResult = m_crNormalEdit;
  m_crAlarmResult = m_crAlarmEdit;
  m_bAlarmResult = m_bAlarmEdit;
  accept();
}

void CColorCustom::OnBnClickedCancel() { reject(); }
