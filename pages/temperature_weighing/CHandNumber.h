#pragma once
// Renumbering dialog of the eight-bus sensor page: free entry of a new number 0..127, read from and
// written to the owner page.
#include <QDialog>

class CQMR3574;

class CHandNumber : public QDialog {
 public:
  explicit CHandNumber(CQMR3574* pOwner, QWidget* parent = nullptr);
  // IDOK: the owner's new number holds the value.
  int DoModal();
  void OnInitDialog();
  void OnOK();

 private:
  CQMR3574* m_pOwner;
};
