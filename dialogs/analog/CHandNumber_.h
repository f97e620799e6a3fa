#pragma once
// Renumbering dialog of the energy meters' sensor window: a choice among the numbers 0..3.
#include <QDialog>

class CHandNumber_ : public QDialog {
 public:
  explicit CHandNumber_(int nCurrentNumber, QWidget* parent = nullptr);
  // IDOK: GetChosenNumber() holds the choice. OK without a choice counts as Cancel.
  int DoModal();
  int GetChosenNumber() const { return m_nChosen; }
  void OnInitDialog();
  void OnOK();

  static constexpr int kChoices = 4;

 private:
  int m_nCurrent;
  int m_nChosen = 0;
};
