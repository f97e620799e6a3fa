/*
 * Shows the program's version and a button that opens the configured web address. Nearly all the
 * work is in the constructor, which asks the device library for its version number, reads the
 * address from the settings and lays out the controls. The address is kept in the dialog, so the
 * button opens the one read when the box was made, even if the setting changes meanwhile.
 */
#include "app/CAboutDlg.h"

#include "app/CKivApp.h"

#include <QWidget>
#include "platform/Controls.h"
#include "platform/DialogBuilder.h"
#include "platform/Process.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
QLabel* blueStatic(const QString& text, QWidget* parent) {
  auto* label = new QLabel(text, parent);
  QPalette p = label->palette();
  p.setColor(QPalette::WindowText, QColor(0, 0, 255));
  label->setPalette(p);
  return label;
}
}  // namespace

CAboutDlg::CAboutDlg(QWidget* parent) : QDialog(parent) {
  setWindowTitle(QStringLiteral("关于 Kiv"));
  kiv::setWindowKeys(this, {kiv::WindowKey::Ok, kiv::WindowKey::Cancel});
  int32_t version = 0;
  // Without a version function the number stays 0 and the label ends in "V6.0.159"; a library
  // version of 42 gives "V6.42.159".
  if (theApp.m_pfnGetDllVersion) theApp.m_pfnGetDllVersion(&version);
  m_strAddress = CKivApp::WebSiteAddress();

  auto* layout = new QVBoxLayout(this);
  auto* top = new QHBoxLayout;
  auto* icon = new QLabel(this);
  icon->setPixmap(QIcon(QStringLiteral(":/kiv/app_icon.png")).pixmap(32, 32));
  top->addWidget(icon, 0, Qt::AlignTop);
  auto* version_label = blueStatic(VersionText(version), this);
  kiv::setControlId(version_label, IDC_VERSION);
  top->addWidget(version_label, 1);
  layout->addLayout(top);
  layout->addWidget(blueStatic(QStringLiteral("详细资料请连接至官网查看："), this));
  auto* web = new QPushButton(m_strAddress, this);
  kiv::setControlId(web, IDC_WEB_SITE);
  // Push buttons in a dialog are auto-default, so Enter could press this one; with that off, Enter
  // is left to the OK button.
  web->setAutoDefault(false);
  layout->addWidget(web);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
  buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("确定"));
  layout->addWidget(buttons);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(web, &QPushButton::clicked, this, &CAboutDlg::OnBnClickedWebSite);
  setMinimumWidth(320);
}

QString CAboutDlg::VersionText(int libraryVersion) {
  return QStringLiteral("Kiv   ") + QString::asprintf("V6.%d.159", libraryVersion);
}

bool CAboutDlg::OpenWebSite(const QString& address) { return kiv::openUrl(address.trimmed()); }

void CAboutDlg::OnBnClickedWebSite() { OpenWebSite(m_strAddress); }
