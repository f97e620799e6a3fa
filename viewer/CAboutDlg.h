#pragma once
// Tabulist's About box.
#include <QDialog>

namespace tabulist {

class CAboutDlg : public QDialog {
  Q_OBJECT
 public:
  enum { IDD = 100 };
  explicit CAboutDlg(QWidget* parent = nullptr);
};

}  // namespace tabulist
