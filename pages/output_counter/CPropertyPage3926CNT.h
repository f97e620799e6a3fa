#pragma once
// One counter's counting parameters on a tab of the two-counter page: work mode, gate level,
// frequency build time, signal mode, initial and maximum value, trigger levels, minimum pulse
// widths and the filter. The page fills and reads it; its notifications go to the page. The two
// counters' pages differ only in the number of the submit button.
#include <QWidget>

class CQMR3926;

class CPropertyPage3926CNT : public QWidget {
 public:
  CPropertyPage3926CNT(CQMR3926* owner, int counter, QWidget* parent = nullptr);

  int Counter() const { return m_nCounter; }
  void OnCbnSelchangeWorkMode();
  void OnCbnSelchangeSignalMode();
  void OnBnClickedApply();

 private:
  QWidget* CreateCountGroup();
  QWidget* CreateFilterGroups();

  CQMR3926* m_pOwner;
  int m_nCounter;
};
