#pragma once
// One counter's settings on a tab of the four-counter page: work mode, gate time, threshold use,
// input filter, overflow control, initial and maximum value. Filled from the page's record of its
// counter when the tab is first shown (and again when the page reads it); a work-mode change goes
// into that record at once, the submit writes the record through the page.
#include <QWidget>

#include <cstdint>

class CQMR3765;

class CPropertyPage3765CH : public QWidget {
 public:
  explicit CPropertyPage3765CH(QWidget* parent = nullptr);

  // Set by the page after construction.
  int m_nCounter = 0;
  CQMR3765* m_pOwner = nullptr;
  uint32_t m_nInitValue = 0, m_nMaxValue = 0;  // edits 1571, 1396

  // Fills the controls from the owner's record; once, when the page is first shown.
  void OnInitDialog();
  bool IsInitialized() const { return m_bInitialized; }
  void OnCbnSelchangeWorkMode();
  void OnBnClickedApply();

 private:
  void EnableForMode(uint32_t workMode);

  bool m_bInitialized = false;
};
