#pragma once
// Check-box tree of the harmonic quantities (six phases x orders 1..51 and six distortions) and
// the reading pass over the ticked ones.
#include "platform/Messages.h"

#include <QString>
#include <QTreeWidget>

#include <cstdint>
#include <functional>
#include <vector>

class CQMR8642K_RS485;
namespace kiv {
class WorkerCycle;
}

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

  // What a pass reads, taken on the UI thread when it starts.
  struct SPass {
    int32_t hDevice;
    int nAddress;
    std::vector<std::vector<SItem>> groups;
    // UI thread: one item read (value null when the read failed).
    std::function<void(const SItem&, const uint16_t* value)> show;
  };
  // The reading pass (worker thread): reads each item, hands it to `show` on the UI thread, logs
  // a failed read, pauses between items and groups, and ends early when the worker stops.
  static bool ReadingPass(const SPass& pass, kiv::WorkerCycle& cycle);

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
