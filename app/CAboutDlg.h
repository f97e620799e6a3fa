#pragma once
// The About box: name and version, and a button that opens the web address of the settings.
#include <QDialog>

class CAboutDlg : public QDialog {
  Q_OBJECT
 public:
  enum { IDD = 100, IDC_VERSION = 2691, IDC_WEB_SITE = 1351 };

  explicit CAboutDlg(QWidget* parent = nullptr);

  // "Kiv   V6.<library version>.159"
  static QString VersionText(int libraryVersion);
  // Opens the address with the desktop's URL handler; only http and https addresses are opened.
  static bool OpenWebSite(const QString& address);
  void OnBnClickedWebSite();

 private:
  QString m_strAddress;
};
