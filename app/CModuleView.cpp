/*
 * Shows the host, its COM ports and the modules found on them as a three-level tree, and lets the
 * selected node decide which page is displayed and which commands the document permits. The node
 * texts serve as data: a node's kind, COM number and address are parsed back out of its label, so
 * label formats and parsers must change together. m_PortNodes maps a COM number to its node, while
 * m_KnownPorts remembers the last enumeration so that removed ports can be told. Found modules,
 * deletions and device changes arrive through onMessage. Before a node is deleted the selection is
 * moved off it, since a selection change opens the next page at once.
 */
#include "app/CModuleView.h"

#include "app/CKivApp.h"
#include "app/CModuleGUIView.h"
#include "app/CModuleInfoDlg.h"
#include "core/CQMR8642K_RS485.h"
#include "app/CRS485Doc.h"
#include "app/CRS485Frame.h"
#include "devicelib/QMR8642K_32.h"
#include "platform/Dialogs.h"
#include "platform/SerialPorts.h"

#include <QApplication>
#include <QFileInfo>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QStyledItemDelegate>

namespace {

constexpr int kImageHost = 0;
constexpr int kImagePort = 1;
constexpr int kImageModule = 2;
// Set on port nodes only; the delegate finds it empty on the host and on modules and adds nothing
// there.
constexpr int kPathRole = Qt::UserRole + 1;  // device path of a port node
constexpr int ID_DELETE_MODULE = 32776;

// Both the label and the key by which KindOf recognises the host node.
const QString kRootText = QStringLiteral("主机");

// What tells a port's line apart: a device by its path, a bus file by its file name.
QString LineLabel(const QString& path) {
  // /dev/ttyUSB0 stays whole and /tmp/bus/line1 becomes line1. A path ending in a slash has no
  // file name and is returned as it is; an empty path stays empty, which the delegate takes as
  // nothing to draw.
  if (path.startsWith(QLatin1String("/dev/"))) return path;
  const QString name = QFileInfo(path).fileName();
  return name.isEmpty() ? path : name;
}

// Draws what identifies a port node's line after its name, in grey, so the user sees which line COMn is.
class PortPathDelegate : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;
  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    QStyledItemDelegate::paint(painter, option, index);
    const QString label = LineLabel(index.data(kPathRole).toString());
    if (label.isEmpty()) return;
    QStyleOptionViewItem opt = option;
    // Fills in the item's own text and bold font, which the option passed in does not carry yet;
    // the name's width is measured from them.
    initStyleOption(&opt, index);
    const QWidget* w = opt.widget;
    QStyle* style = w ? w->style() : QApplication::style();
    const QRect textRect = style->subElementRect(QStyle::SE_ItemViewItemText, &opt, w);
    const int textWidth = opt.fontMetrics.horizontalAdvance(opt.text);
    // Starts the label two spaces after the name, measured with the name's bold metrics. The label
    // itself is drawn in the view's normal font.
    QRect pathRect = textRect.adjusted(textWidth + opt.fontMetrics.horizontalAdvance(QLatin1Char(' ')) * 2, 0, 0, 0);
    QFont font = option.font;
    font.setBold(false);
    painter->save();
    painter->setFont(font);
    painter->setPen(opt.palette.color((opt.state & QStyle::State_Selected) ? QPalette::HighlightedText
                                                                            : QPalette::PlaceholderText));
    // Cut from the left, so the end that tells the lines apart stays; the tooltip has the whole path.
    const QString shown = QFontMetrics(font).elidedText(label, Qt::ElideLeft, pathRect.width());
    painter->drawText(pathRect, Qt::AlignVCenter | Qt::AlignLeft, shown);
    painter->restore();
  }
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    QSize size = QStyledItemDelegate::sizeHint(option, index);
    const QString label = LineLabel(index.data(kPathRole).toString());
    // Asks for room for the label as well; otherwise the item would be only as wide as its name
    // and the label would be cut. The 4 pixels are slack.
    if (!label.isEmpty()) size.rwidth() += option.fontMetrics.horizontalAdvance(QStringLiteral("  ") + label) + 4;
    return size;
  }
};

QIcon NodeIcon(int image) {
  QStyle* style = QApplication::style();
  switch (image) {
    case kImageHost: return style->standardIcon(QStyle::SP_ComputerIcon);
    case kImagePort: return style->standardIcon(QStyle::SP_DriveNetIcon);
    default: return style->standardIcon(QStyle::SP_FileIcon);
  }
}

void MakeBold(QTreeWidgetItem* item) {
  QFont font = item->font(0);
  font.setBold(true);
  item->setFont(0, font);
}

}  // namespace

CModuleView::CModuleView(CRS485Doc* pDoc, QWidget* parent) : QTreeWidget(parent), m_pDoc(pDoc) {
  setHeaderHidden(true);
  setColumnCount(1);
  setRootIsDecorated(true);
  setSelectionMode(QAbstractItemView::SingleSelection);
  // The view does not take ownership of a delegate, so it is made a child of the view to be
  // deleted with it.
  setItemDelegate(new PortPathDelegate(this));
  setIconSize(QSize(16, 16));
  // The handlers ignore the signal's arguments and read currentItem(), so they act on what is
  // current when they run.
  connect(this, &QTreeWidget::currentItemChanged, this, [this] { OnSelChanged(); });
  connect(this, &QTreeWidget::itemDoubleClicked, this, [this] { OnDblClk(); });
}

// Draws dotted connecting lines one row at a time. A long vertical line is made of pieces, each
// row deciding from the siblings below whether its piece goes on.
void CModuleView::drawBranches(QPainter* painter, const QRect& rect, const QModelIndex& index) const {
  const int indent = indentation();
  int level = 0;
  for (QModelIndex up = index.parent(); up.isValid(); up = up.parent()) ++level;
  // The branch area holds one column per level, the node's own one last.
  const int left = rect.right() + 1 - (level + 1) * indent;
  auto middle = [&](int column) { return left + column * indent + indent / 2; };
  auto hasNext = [](const QModelIndex& i) { return i.sibling(i.row() + 1, 0).isValid(); };
  const int midY = rect.top() + rect.height() / 2;
  painter->save();
  painter->setPen(QPen(palette().color(QPalette::Dark), 0, Qt::DotLine));
  // The first top-level row has nothing above it, so its line starts at the middle of the row.
  const bool first = level == 0 && index.row() == 0;
  // Reaches the bottom only if another sibling follows; for the last child it stops at the middle
  // and forms a corner.
  painter->drawLine(middle(level), first ? midY : rect.top(), middle(level), hasNext(index) ? rect.bottom() : midY);
  painter->drawLine(middle(level), midY, left + (level + 1) * indent - 2, midY);
  QModelIndex up = index.parent();
  // Walks the ancestors and the columns to the left together. An ancestor's column gets a line
  // only if that ancestor has a later sibling to connect to.
  for (int column = level - 1; column >= 0; --column, up = up.parent())
    if (hasNext(up)) painter->drawLine(middle(column), rect.top(), middle(column), rect.bottom());
  painter->restore();
  // Comes last so that the expand marks are painted over the dotted lines.
  QTreeWidget::drawBranches(painter, rect, index);
}

// Ends the registration made in RegisterPortNotification, so port messages are not sent to a
// destroyed view.
CModuleView::~CModuleView() { kiv::SerialPorts::instance().removeListener(this); }

// Skips the three letters and reads the rest: COM12 gives 12, while COM, COM0 and COM-1 give 0.
// Callers treat 0 as no port.
int CModuleView::PortNumberOfName(const QString& name) {
  bool ok = false;
  const int n = name.mid(3).toInt(&ok, 10);
  return ok && n > 0 ? n : 0;
}

// Reads the three characters after the full-width colon, so "：012" gives 12. Those three must form
// a number by themselves; otherwise the result is 0, as it is without a colon.
int CModuleView::ParseNodeAddress(const QString& text) {
  const qsizetype colon = text.indexOf(QChar(0xFF1A));
  if (colon < 0) return 0;
  return text.mid(colon + 1, 3).toInt();
}

// Module is the fallback for a text that is neither the host's nor starts with CO, so code that
// needs a real module label also checks its first character.
CModuleView::NodeKind CModuleView::KindOf(const QTreeWidgetItem* node) {
  if (!node) return NodeKind::None;
  const QString text = node->text(0);
  if (text == kRootText) return NodeKind::Root;
  if (text.startsWith(QLatin1String("CO"))) return NodeKind::Port;
  return NodeKind::Module;
}

QTreeWidgetItem* CModuleView::PortNode(int com) const {
  // Slot 0 stays empty because InsertPortNode refuses COM 0, so the 0 of an unreadable name leads
  // to nullptr here.
  return com >= 0 && com < int(m_PortNodes.size()) ? m_PortNodes[size_t(com)] : nullptr;
}

QTreeWidgetItem* CModuleView::ModuleNode(int com, int address) const {
  QTreeWidgetItem* port = PortNode(com);
  if (!port) return nullptr;
  for (int i = 0; i < port->childCount(); ++i) {
    // The first match is returned should two nodes carry the same address.
    if (ParseNodeAddress(port->child(i)->text(0)) == address) return port->child(i);
  }
  return nullptr;
}

CModuleView::NodeKind CModuleView::SelectedKind() const { return KindOf(currentItem()); }

int CModuleView::SelectedPort() const {
  const QTreeWidgetItem* node = currentItem();
  switch (KindOf(node)) {
    case NodeKind::Port: return PortNumberOfName(node->text(0));
    // A module's label does not hold its port; the number comes from the parent node.
    case NodeKind::Module: return node->parent() ? PortNumberOfName(node->parent()->text(0)) : 0;
    default: return 0;
  }
}

int CModuleView::SelectedAddress() const {
  const QTreeWidgetItem* node = currentItem();
  return KindOf(node) == NodeKind::Module ? ParseNodeAddress(node->text(0)) : 0;
}

QStringList CModuleView::EnumerateSerialPorts() { return kiv::SerialPorts::instance().enumerate(); }

void CModuleView::OnInitialUpdate() {
  if (m_pDoc) m_pDoc->m_pModuleView = this;
  // A second call keeps the existing tree and only renews the registration and the port snapshot.
  if (!m_pRoot) {
    m_pRoot = new QTreeWidgetItem(this, QStringList(kRootText));
    m_pRoot->setIcon(0, NodeIcon(kImageHost));
    MakeBold(m_pRoot);
    FillPortNodes(m_pRoot);
  }
  RegisterPortNotification();
  m_KnownPorts = EnumerateSerialPorts();
}

// Needs m_pRoot to exist. Returns nullptr when the name is not listed.
QTreeWidgetItem* CModuleView::InsertPortNode(const QString& name) {
  const int com = PortNumberOfName(name);
  // Names without a number, or beyond the table, cannot be addressed by COM number: not listed.
  if (com <= 0 || com >= int(m_PortNodes.size())) return nullptr;
  auto* node = new QTreeWidgetItem(m_pRoot, QStringList(name));
  node->setIcon(0, NodeIcon(kImagePort));
  MakeBold(node);
  const QString path = kiv::SerialPorts::instance().pathOf(com);
  node->setData(0, kPathRole, path);
  node->setToolTip(0, path.isEmpty() ? name : name + QStringLiteral(" — ") + path);
  node->setStatusTip(0, node->toolTip(0));
  m_PortNodes[size_t(com)] = node;
  // Emitted after the table entry is set, so a receiver can already find the node through
  // PortNode.
  emit portAdded(com);
  return node;
}

void CModuleView::SortAndExpand(QTreeWidgetItem* node) {
  if (!node) return;
  // Children are ordered by their text, not by the number in it.
  node->sortChildren(0, Qt::AscendingOrder);
  node->setExpanded(true);
}

void CModuleView::FillPortNodes(QTreeWidgetItem* root) {
  // Clears the pointers without deleting nodes, so this is meant for a root that has no port nodes
  // yet.
  m_PortNodes.fill(nullptr);
  m_KnownPorts = EnumerateSerialPorts();
  for (const QString& name : m_KnownPorts) InsertPortNode(name);
  SortAndExpand(root);
}

void CModuleView::RegisterPortNotification() {
  kiv::SerialPorts& ports = kiv::SerialPorts::instance();
  // The listener is in place before monitoring starts, so an early change is not missed. If
  // monitoring fails the tree still works, and the host's menu can refresh the ports by hand.
  ports.addListener(this);
  if (!ports.startMonitor())
    kiv::appMessageBox(QStringLiteral("错误：注册USB设备通知失败，USB转串设备的操作无法被监测到"));
}

LRESULT CModuleView::onMessage(unsigned msg, WPARAM w, LPARAM l) {
  switch (msg) {
    case WM_MODULE_FOUND: return OnModuleFound(w, l);
    // The message names no module: the current node is the one removed.
    case WM_DELETE_MODULE: RemoveSelectedModule(); return 0;
    case WM_DEVICECHANGE: return OnDeviceChange(w, l);
    default: return 0;
  }
}

LRESULT CModuleView::OnDeviceChange(WPARAM event, LPARAM) {
  if (event == DBT_DEVICEARRIVAL) {
    const QStringList now = EnumerateSerialPorts();
    for (const QString& name : now) {
      const int com = PortNumberOfName(name);
      // Tests for an empty table slot, which passes over ports already shown. One event adds at
      // most one port; another new one keeps its empty slot and is found by the next arrival or
      // rescan.
      if (com > 0 && com < int(m_PortNodes.size()) && !m_PortNodes[size_t(com)]) {
        InsertPortNode(name);
        break;
      }
    }
    m_KnownPorts = now;
    SortAndExpand(m_pRoot);
  } else if (event == DBT_DEVICEREMOVECOMPLETE) {
    const QStringList now = EnumerateSerialPorts();
    // A removed port is missing from the new enumeration, so its name has to come from the
    // previous one.
    for (const QString& name : std::as_const(m_KnownPorts)) {
      if (!now.contains(name)) {
        RemovePort(PortNumberOfName(name));
        break;
      }
    }
    m_KnownPorts = now;
    SortAndExpand(m_pRoot);
  }
  return 1;
}

void CModuleView::OnUpdatePortList() { RescanPorts(currentItem()); }

// Handles every added and removed port in one pass, where OnDeviceChange stops after the first.
void CModuleView::RescanPorts(QTreeWidgetItem* selected) {
  const QStringList now = EnumerateSerialPorts();
  for (const QString& name : now) {
    const int com = PortNumberOfName(name);
    if (com > 0 && com < int(m_PortNodes.size()) && !m_PortNodes[size_t(com)]) InsertPortNode(name);
  }
  for (const QString& name : std::as_const(m_KnownPorts)) {
    if (now.contains(name)) continue;
    const int com = PortNumberOfName(name);
    // The selected node goes with its port; sort what is selected afterwards instead.
    QTreeWidgetItem* port = PortNode(com);
    // Has to be tested before RemovePort deletes the node and its modules; afterwards the pointer
    // would refer to freed memory.
    if (port && selected && (selected == port || selected->parent() == port)) selected = nullptr;
    RemovePort(com);
  }
  m_KnownPorts = now;
  SortAndExpand(m_pRoot);
  SortAndExpand(selected ? selected : currentItem());
}

// Does nothing unless the current node is the given node or lies below it, as when a port is
// removed while one of its modules is selected. With COM1, COM3 and COM5, removing COM3 selects
// COM5, removing COM5 selects COM3, and removing a lone port selects the host.
void CModuleView::MoveSelectionOffNode(QTreeWidgetItem* node) {
  QTreeWidgetItem* current = currentItem();
  bool inside = false;
  for (QTreeWidgetItem* n = current; n; n = n->parent()) inside = inside || n == node;
  if (!inside) return;
  // Next sibling, else previous sibling, else parent.
  QTreeWidgetItem* parent = node->parent();
  QTreeWidgetItem* next = nullptr;
  if (parent) {
    const int i = parent->indexOfChild(node);
    if (i + 1 < parent->childCount()) next = parent->child(i + 1);
    else if (i > 0) next = parent->child(i - 1);
    else next = parent;
  }
  // Runs OnSelChanged before it returns, so the new page is already chosen when the caller deletes
  // the node. For a node without a parent, next is null and the current item is cleared.
  setCurrentItem(next);
}

void CModuleView::RemovePort(int com) {
  QTreeWidgetItem* node = PortNode(com);
  if (com <= 0 || !node) return;
  // The selection moves first: the new node's page is shown before this port's pages are destroyed.
  MoveSelectionOffNode(node);
  // Deletes the port's module nodes as well, since they are its children.
  delete node;
  // An old pointer left here would be returned by PortNode and would make the port look listed
  // when it is plugged in again.
  m_PortNodes[size_t(com)] = nullptr;
  if (m_pDoc && m_pDoc->m_pGUIView) m_pDoc->m_pGUIView->DestroyPagesOfPort(com);
  if (CQMR8642K_RS485* port = FindPortByCom(com)) {
    port->m_DeviceInfoList.clear();
    ClosePortObject(port);
  }
  // Comes last: node, pages and port object have been dealt with by the time receivers hear of it.
  emit portRemoved(com);
}

// The message carries only address and COM number; type, suffix and series come from the last
// entry of the port's list. The sender must therefore append the module before sending, and an
// empty list adds no node.
LRESULT CModuleView::OnModuleFound(WPARAM address, LPARAM com) {
  CQMR8642K_RS485* port = FindPortByCom(int(com));
  if (!port || port->m_DeviceInfoList.empty()) return 0;
  const _QMR8642K_DEVICE_INFO& info = port->m_DeviceInfoList.back();
  // The module belongs under its port's node; the selected node stands in only when the port has none.
  QTreeWidgetItem* parent = PortNode(int(com));
  if (!parent) parent = currentItem();
  if (!parent) return 0;
  const QString text = ModuleNodeText(int(address), uint32_t(info.nDeviceType), uint32_t(info.nModelSuffix),
                                      uint32_t(info.nSeriesTag));
  auto* node = new QTreeWidgetItem(parent, QStringList(text));
  node->setIcon(0, NodeIcon(kImageModule));
  parent->setExpanded(true);
  return 0;
}

void CModuleView::OnSelChanged() {
  QTreeWidgetItem* node = currentItem();
  if (!node) return;
  // A click makes the node current before it selects it: marked first, so a box its page raises
  // comes over the node it belongs to.
  if (!node->isSelected()) selectionModel()->select(indexFromItem(node), QItemSelectionModel::ClearAndSelect);
  const QString text = node->text(0);
  const NodeKind kind = KindOf(node);
  CModuleGUIView* host = m_pDoc ? m_pDoc->m_pGUIView : nullptr;

  // While RemoveSelectedModule destroys a page, landing on a module would open a page again. The
  // selection goes to the port instead, and setCurrentItem runs this method anew for it.
  if (m_bDeleting && kind == NodeKind::Module) {
    if (node->parent()) setCurrentItem(node->parent());
    return;
  }
  if (kind == NodeKind::Root) {
    if (host) CModuleGUIView::ShowModulePage(0xFFFF, 0xFFFF, host, kRootNodeTypeCode);
    if (m_pDoc) {
      m_pDoc->m_bCanDeleteModule = 0;
      m_pDoc->m_bCanSearch = 0;
      m_pDoc->m_bCanInternal = 1;
      m_pDoc->m_nCurAddress = 0;
    }
    emit nodeSelected(0xFFFF, 0xFFFF, kRootNodeTypeCode);
    return;
  }
  if (kind == NodeKind::Port) {
    const int com = PortNumberOfName(text);
    // Set before the page is shown, so the current port is already right while the page is being
    // set up.
    if (m_pDoc) m_pDoc->m_nCurComPort = com;
    if (host) CModuleGUIView::ShowModulePage(0, com, host, kPortNodeTypeCode);
    if (m_pDoc) {
      m_pDoc->m_bCanSearch = 1;
      m_pDoc->m_bCanInternal = 1;
      m_pDoc->m_bCanDeleteModule = 0;
      m_pDoc->m_nCurAddress = 0;
    }
    emit nodeSelected(0, com, kPortNodeTypeCode);
    return;
  }
  if (m_pDoc) {
    m_pDoc->m_bCanDeleteModule = 1;
    m_pDoc->m_bCanSearch = 0;
    m_pDoc->m_bCanInternal = 0;
  }
  const int com = node->parent() ? PortNumberOfName(node->parent()->text(0)) : 0;
  // A node that counts as a module only by KindOf's fallback gets the flags but no page and no
  // signal.
  if (text.startsWith(QStringLiteral("地"))) {
    const DeviceTypeCode code = DeviceTypeCodeOfNode(text);
    const int address = ParseNodeAddress(text);
    if (host) CModuleGUIView::ShowModulePage(address, com, host, code);
    if (m_pDoc) m_pDoc->m_nCurAddress = address;
    emit nodeSelected(address, com, code);
  }
}

void CModuleView::OnDblClk() {
  QTreeWidgetItem* node = currentItem();
  // Only module labels contain the full-width colon, so a double click on the host or a port opens
  // no dialog.
  if (!node || !node->text(0).contains(QChar(0xFF1A)) || !node->parent()) return;
  const int address = ParseNodeAddress(node->text(0));
  const int com = PortNumberOfName(node->parent()->text(0));
  CQMR8642K_RS485* port = FindPortByCom(com);
  if (!port) return;
  for (const _QMR8642K_DEVICE_INFO& info : port->m_DeviceInfoList) {
    if (info.nAddress == address) {
      CModuleInfoDlg dlg(com, info, this);
      // Sent before exec, which blocks until the dialog closes. The dialog lives on the stack, so
      // receivers must not keep the pointer beyond that.
      emit moduleInfoDialogOpened(&dlg);
      dlg.exec();
      // Leaves at once, because the list may have changed while the dialog was open and the loop
      // must not step on.
      return;
    }
  }
}

// The right button opens the selected node's menu and leaves the selection where it is: the view's
// own handling would make the clicked node current under the menu.
void CModuleView::mousePressEvent(QMouseEvent* event) {
  if (event->button() == Qt::RightButton) {
    OnRButtonDown(event->pos());
    event->accept();
    return;
  }
  QTreeWidget::mousePressEvent(event);
}

void CModuleView::mouseReleaseEvent(QMouseEvent* event) {
  // The press was handled above without the base class, so its release is kept from it too.
  if (event->button() == Qt::RightButton) {
    event->accept();
    return;
  }
  QTreeWidget::mouseReleaseEvent(event);
}

void CModuleView::OnRButtonDown(const QPoint& point) {
  m_pContextMenu = nullptr;
  QTreeWidgetItem* selected = currentItem();
  const NodeKind kind = KindOf(selected);
  if (kind == NodeKind::Root) {
    // Only a click on the root's icon and label opens the menu, not the rest of its row.
    QRect label = visualItemRect(m_pRoot);
    // The width is icon plus text plus 12 pixels of margin; a click to the right of that opens
    // nothing.
    label.setWidth(iconSize().width() + QFontMetrics(m_pRoot->font(0)).horizontalAdvance(m_pRoot->text(0)) + 12);
    if (!label.contains(point)) return;
    auto* menu = new QMenu(this);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    QAction* update = menu->addAction(QStringLiteral("更新串口列表"));
    update->setData(ID_UPDATE_PORT_LIST);
    connect(update, &QAction::triggered, this, [this] { OnUpdatePortList(); });
    m_pContextMenu = menu;
    // popup returns while the menu is still open, so the menu deletes itself on closing and is not
    // a local object.
    menu->popup(viewport()->mapToGlobal(point));
  } else if (kind == NodeKind::Module && selected->text(0).startsWith(QStringLiteral("地"))) {
    auto* menu = new QMenu(window());
    menu->setAttribute(Qt::WA_DeleteOnClose);
    QAction* remove = menu->addAction(QStringLiteral("删除当前模块"));
    remove->setData(ID_DELETE_MODULE);
    // Greyed out while a change is being sent to a module, when the dialog holds this flag at 0.
    remove->setEnabled(m_pDoc && m_pDoc->m_bCanDeleteModule);
    const int com = SelectedPort();
    const int address = SelectedAddress();
    // Captures the numbers and not the node, which may be deleted while the menu is open;
    // OnMenuDeleteModule searches for it again.
    connect(remove, &QAction::triggered, this, [this, com, address] { OnMenuDeleteModule(com, address); });
    m_pContextMenu = menu;
    menu->popup(viewport()->mapToGlobal(point));
  }
}

void CModuleView::OnMenuDeleteModule(int com, int address) {
  // The menu's module, selected again should the selection have moved while the menu was open.
  QTreeWidgetItem* node = ModuleNode(com, address);
  if (!node || !m_pDoc) return;
  // OnDeleteModule takes no argument and RemoveSelectedModule works on the current node, so the
  // right one has to be current first.
  if (currentItem() != node) setCurrentItem(node);
  m_pDoc->OnDeleteModule();
}

// Takes the module apart from the outside in: page, queued data units, device entry, port if it
// was the last, and finally the node.
void CModuleView::RemoveSelectedModule() {
  QTreeWidgetItem* node = currentItem();
  if (node && KindOf(node) == NodeKind::Module && node->parent()) {
    const int address = ParseNodeAddress(node->text(0));
    const int com = PortNumberOfName(node->parent()->text(0));
    // Destroying the page may move the selection; the flag stops OnSelChanged from opening a
    // module page meanwhile.
    m_bDeleting = 1;
    CModuleGUIView* host = m_pDoc ? m_pDoc->m_pGUIView : nullptr;
    if (host) host->DestroyModulePage(com, address);
    if (CQMR8642K_RS485* port = FindPortByCom(com)) {
      port->m_DataUnitList.remove_if([address](const _DATA_UNIT& u) { return u.nAddress == address; });
      const auto before = port->m_DeviceInfoList.size();
      for (auto it = port->m_DeviceInfoList.begin(); it != port->m_DeviceInfoList.end(); ++it) {
        if (it->nAddress == address) {
          port->m_DeviceInfoList.erase(it);
          // The iterator is invalid after erase, so the loop must end here.
          break;
        }
      }
      // Closes the port only if this call removed its last module: going from 1 to 0 closes it, 2
      // to 1 does not, and a list that was already empty leaves it alone.
      if (port->m_DeviceInfoList.size() != before && port->m_DeviceInfoList.empty()) {
        ClosePortObject(port);
        if (host) host->RefreshPortSettingsPage();
      }
    }
    // Cleared before the selection moves; otherwise OnSelChanged would turn a neighbouring module
    // away and select the port.
    m_bDeleting = 0;
    MoveSelectionOffNode(node);
    delete node;
  }
  // Runs even when no module was selected, so the main window can be closed again whatever
  // happened above.
  if (theApp.m_pMainWnd) theApp.m_pMainWnd->EnableClose(true);
}
