#pragma once
// Check-box tree of the harmonic quantities (six phases x orders 1..51 and six distortions) and
// the reading pass over the ticked ones.
#include "platform/Messages.h"

#include <QString>
#include <QTreeWidget>

#include <atomic>
#include <cstdint>
#include <vector>

class CQMR8642K_RS485;

class CHarmonicTreeView : public QTreeWidget {
  Q_OBJECT

 public:
  static constexpr int kOrders = 51;
  static constexpr int kPhases = 6;
  static constexpr int kSlots = kPhases * kOrders + kPhases;
  static constexpr int kItemPauseMs = 50;
  static constexpr int kGroupPauseMs = 10;

  // One ticked item of a pass: its text and its value slot.
  struct SItem {
    QString strText;
    int nSlot;
  };

  explicit CHarmonicTreeView(QWidget* parent = nullptr);

  // Builds the groups and reports the view to the frame (WM_VIEW_ATTACH, lParam 0).
  void OnInitialUpdate(kiv::MessageTarget* pFrame);
  void SetDevice(CQMR8642K_RS485* pPort, int nAddress, const QString& strModel);

  // The input register of an item text ("A压" ... "C流" by its 1st and 4th characters; 10 characters:
  // distortion, 11 or 12: harmonic of the order at the 6th character); -1 when none.
  static int RegisterOf(const QString& text);

  // The ticked children in tree order, one list per group (taken on the UI thread at the start).
  std::vector<std::vector<SItem>> TickedItems() const;
  // The reading pass (worker thread): reads each item into its slot, sends WM_PAGE_SHOW_DATA
  // (wParam text, lParam the slot, or 0 when the read failed) to the frame, pauses, stops when the
  // running flag is cleared; ends with WM_VIEW_ATTACH lParam 1.
  unsigned ReadingPass(const std::vector<std::vector<SItem>>& groups);

  std::atomic<int> m_bRunning{0};
  QTreeWidgetItem* m_hFirstItem = nullptr;
  CQMR8642K_RS485* m_pPort = nullptr;
  int m_nAddress = 0;
  QString m_strModel;
  uint16_t m_Values[kSlots] = {};
  kiv::MessageTarget* m_pFrame = nullptr;

 private:
  void OnItemChanged(QTreeWidgetItem* item, int column);
  bool m_bPropagating = false;
};
