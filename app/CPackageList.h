#pragma once
// Packet list: the lower-right pane. Raw frames the packet monitors hand over: port, direction
// ("S" sent, "R" received) and the bytes as hex text, coloured by direction.
#include "app/ListRows.h"
#include "platform/Messages.h"

#include <QTableView>
#include <QTimer>

#include <vector>

class QMenu;

class CRS485Doc;

class CPackageListModel : public CListRowModel {
 public:
  using CListRowModel::CListRowModel;

 protected:
  QVariant decoration(const SListRow& row, int column, int role) const override;
};

class CPackageList : public CReportListView, public kiv::MessageTarget {
  Q_OBJECT
 public:
  enum { ID_COPY_ROW = 105 };
  static constexpr COLORREF kReceivedColour = RGB(137, 190, 178);
  static constexpr COLORREF kSentColour = RGB(255, 252, 153);
  static constexpr COLORREF kSelectedColour = RGB(49, 106, 197);

  explicit CPackageList(CRS485Doc* doc, QWidget* parent = nullptr);
  ~CPackageList() override;

  void OnInitialUpdate();
  // The three columns and their widths (set by the application's start-up).
  void InitColumns();

  // WM_ADD_PACKET_ROW: wParam = port * 256 + direction, lParam = const QString* hex text.
  LRESULT onMessage(unsigned msg, WPARAM wParam, LPARAM lParam) override;
  // Takes the frame's row; the rows of one frame's time go in together at its end (a whole wire's
  // traffic comes a row at a time, hundreds a second).
  void OnAddPacketRow(WPARAM wParam, const QString& hexText);
  // Shows the rows taken and not yet shown (UI thread).
  void FlushPending();
  static constexpr int kFrameMs = 16;

  void OnClearList();
  void OnSaveList();
  void OnCopyRow();
  // The lowest selected row, or -1: the row "复制" copies and the one row drawn as selected.
  int FirstSelectedRow() const;
  // UTF-16 text, no byte-order mark; rows separated by an empty line.
  bool SaveToFile(const QString& path);

  // Rows taken so far, shown first.
  int RowCount() {
    FlushPending();
    return m_nRows;
  }
  QString ItemText(int row, int column) {
    FlushPending();
    return m_model.cellText(row, column);
  }

  CPackageListModel m_model;
  int m_nRows = 0;
  int m_bDestroying = 0;
  int m_bClearing = 0;
  int m_bAdding = 0;
  int m_bSaving = 0;

  // The right-button menu (commands 103, 104[, 105]); the caller owns it.
  QMenu* CreateContextMenu(QWidget* parent);

 protected:
  void contextMenuEvent(QContextMenuEvent* event) override;

 private:
  CRS485Doc* m_pDoc;
  std::vector<SListRow> m_pending;
  QTimer m_flushTimer;
};
