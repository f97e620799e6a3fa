#pragma once
// Port and module tree: host root, one node per serial port, one node per module found.

#include "core/DeviceTypeCodes.h"
#include "platform/Messages.h"
#include "platform/WinTypes.h"
#include "platform/WindowMessages.h"

#include <QMenu>
#include <QPointer>
#include <QStringList>
#include <QTreeWidget>
#include <array>

class CModuleInfoDlg;
class CRS485Doc;

// Command of the root's context menu "更新串口列表".
constexpr int ID_UPDATE_PORT_LIST = 57348;

class CModuleView : public QTreeWidget, public kiv::MessageTarget {
  Q_OBJECT
public:
  enum class NodeKind { None, Root, Port, Module };

  explicit CModuleView(CRS485Doc* pDoc, QWidget* parent = nullptr);
  ~CModuleView() override;

  // Builds root and port nodes, stores the view in the document, starts port notifications.
  void OnInitialUpdate();

  // WM_MODULE_FOUND (w = address, l = COM number), WM_DELETE_MODULE, WM_DEVICECHANGE.
  LRESULT onMessage(unsigned msg, WPARAM w, LPARAM l) override;

  // "更新串口列表": re-reads the port list, adds new ports, removes every vanished one.
  void OnUpdatePortList();

  QTreeWidgetItem* RootNode() const { return m_pRoot; }
  QTreeWidgetItem* PortNode(int com) const;
  QTreeWidgetItem* ModuleNode(int com, int address) const;
  static NodeKind KindOf(const QTreeWidgetItem* node);

  // Selection as the document sees it.
  NodeKind SelectedKind() const;
  int SelectedPort() const;     // COM number of the selected port node or of the module's port; 0 = none
  int SelectedAddress() const;  // address of the selected module node; 0 otherwise

  // COM12 -> 12; a tail that is not a number -> 0.
  static int PortNumberOfName(const QString& name);
  // "地址：017 (...)" -> 17; 0 without the full-width colon.
  static int ParseNodeAddress(const QString& text);

  // Context menu of the last right click (null when none was shown), and the right-click handler:
  // the menu is the selected node's, wherever the click lands; the selection does not move.
  QMenu* LastContextMenu() const { return m_pContextMenu; }
  void OnRButtonDown(const QPoint& point);

signals:
  // After the document's flags are set and the page host was asked for the page.
  void nodeSelected(int address, int port, DeviceTypeCode code);
  void portAdded(int com);
  void portRemoved(int com);
  // The module information dialog was made and is about to run (tests answer it here).
  void moduleInfoDialogOpened(CModuleInfoDlg* dlg);

protected:
  // Dotted lines joining every node to its parent and its siblings, under the style's expand marks.
  void drawBranches(QPainter* painter, const QRect& rect, const QModelIndex& index) const override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

private:
  QStringList EnumerateSerialPorts();
  void FillPortNodes(QTreeWidgetItem* root);
  void RegisterPortNotification();
  QTreeWidgetItem* InsertPortNode(const QString& name);
  static void SortAndExpand(QTreeWidgetItem* node);
  LRESULT OnDeviceChange(WPARAM event, LPARAM lParam);
  void RescanPorts(QTreeWidgetItem* selected);
  // Selects the next sibling, previous sibling or parent when the selection is in node's subtree.
  void MoveSelectionOffNode(QTreeWidgetItem* node);
  // Node, pages and port object of a vanished port.
  void RemovePort(int com);
  LRESULT OnModuleFound(WPARAM address, LPARAM com);
  void OnSelChanged();
  void OnDblClk();
  void RemoveSelectedModule();
  // "删除当前模块" of the menu made for module (com, address): deletes that module.
  void OnMenuDeleteModule(int com, int address);

  CRS485Doc* m_pDoc = nullptr;
  QTreeWidgetItem* m_pRoot = nullptr;
  std::array<QTreeWidgetItem*, 256> m_PortNodes{};  // by COM number
  QStringList m_KnownPorts;                         // names of the last enumeration, in its order
  int m_bDeleting = 0;
  QPointer<QMenu> m_pContextMenu;
};
