/*
 * Builds a small modal-style box with an icon, the version text and a note on the supported data
 * files, all laid out in the constructor and closed through its single button.
 */
#include "viewer/CAboutDlg.h"
#include "platform/Controls.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

namespace tabulist {

CAboutDlg::CAboutDlg(QWidget* parent) : QDialog(parent) {
  setWindowTitle(QStringLiteral("关于 Tabulist"));
  kiv::setWindowKeys(this, {kiv::WindowKey::Ok, kiv::WindowKey::Cancel});
  auto* layout = new QVBoxLayout(this);
  auto* row = new QHBoxLayout;
  auto* icon = new QLabel(this);
  QIcon appIcon = QApplication::windowIcon();
  // Without an application icon the pixmap would be empty, so a standard icon of the current style
  // fills the place.
  if (appIcon.isNull()) appIcon = style()->standardIcon(QStyle::SP_FileDialogDetailedView);
  icon->setPixmap(appIcon.pixmap(32, 32));
  row->addWidget(icon, 0, Qt::AlignTop);
  auto* texts = new QVBoxLayout;
  texts->addWidget(new QLabel(QStringLiteral("Tabulist 1.0 版"), this));
  auto* note = new QLabel(QStringLiteral("仅支持常规AI数据文件，如标题形式为“Time,AI0(单位),AI1(单位),…”。"), this);
  note->setWordWrap(true);
  texts->addWidget(note);
  row->addLayout(texts, 1);
  layout->addLayout(row);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
  buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("确定"));
  // The button box only emits accepted; without this connection the button would not close the
  // dialog.
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  layout->addWidget(buttons);
  setMinimumWidth(440);
}

}  // namespace tabulist
