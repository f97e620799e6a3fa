#pragma once
// Child frame of the harmonic window: tree and command form on the left, result list on the right;
// owns the reading pass (a page worker) and carries out the form's commands.
#include "pages/family_bases/CHarmonicTreeView.h"
#include "pages/base/PageWorker.h"
#include "platform/Messages.h"

#include <QString>
#include <QWidget>

class CHarmonicListView;
class CHarmonicMeterRead;
class CQMR8642K_RS485;
class QSplitter;

class CHarmonicFrame : public QWidget, public kiv::MessageTarget {
 public:
  static constexpr int kTreeHeight = 395;
  static constexpr int kLeftWidth = 210;
  static constexpr int kModeRegister = 268;  // 1 while the window is open

  CHarmonicFrame(CQMR8642K_RS485* pPort, int nAddress, const QString& strModel, QWidget* parent = nullptr);
  ~CHarmonicFrame() override;

  // Makes the splitters and the three views; each view reports itself.
  void OnCreateClient();
  // Stops a running pass, then writes 0 to the mode register. Once.
  void OnDestroy();

  LRESULT onMessage(unsigned msg, WPARAM wParam, LPARAM lParam) override;
  LRESULT OnViewAttach(WPARAM wParam, LPARAM lParam);

  void StartReading();
  void StopReading();
  void SaveList();
  bool IsReading() const;

  CQMR8642K_RS485* m_pPort;
  int m_nAddress;
  QString m_strModel;
  CHarmonicTreeView* m_pTreeView = nullptr;
  CHarmonicListView* m_pListView = nullptr;
  CHarmonicMeterRead* m_pForm = nullptr;
  kiv::PageWorker<CHarmonicTreeView::SPass, bool> m_Reader;

 private:
  QSplitter* m_pOuter = nullptr;
  QSplitter* m_pInner = nullptr;
  bool m_bDestroyed = false;
};
