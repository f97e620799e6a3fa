/*
 * Drives the module tree as the user, the search and the operating system would: ports come and
 * go, modules are reported, nodes are selected, clicked and deleted. The usual order is AddPort,
 * MakeTree, OpenPort, then ReportModule, since a module is reported on a port that is already open
 * and listed. The checks follow one change through several places at once: the tree's nodes, the
 * flags and current page in the document, the pages kept by the host, and the list of open ports.
 * Much of it concerns order and lifetime, such as a page staying alive until the selection has
 * left it.
 */
#include "TreeFixture.h"

#include "app/CModuleInfoDlg.h"
#include "app/CSearchDlg.h"
#include "platform/DialogBuilder.h"
#include "platform/WindowMessages.h"
#include "pages/base/CBaseDlgClass.h"

#include <QAction>
#include <QMenu>
#include <QContextMenuEvent>
#include <QSignalSpy>
#include <QTest>

namespace tree_test {
namespace {

using Kind = CModuleView::NodeKind;

// Stands in for the search: it opens ports and reports modules directly, so a test decides which
// modules appear and needs no matching module on the bus.
class ModuleViewTest : public TreeTest {
 protected:
  // Puts a found module into the port's list and reports it, as the search does.
  void ReportModule(int com, int address, uint32_t type, uint32_t suffix, uint32_t series = 0) {
    // The port must have been opened by OpenPort before; otherwise the assertion ends this helper,
    // though not the test that called it.
    CQMR8642K_RS485* port = FindPortByCom(com);
    ASSERT_NE(port, nullptr);
    _QMR8642K_DEVICE_INFO info{};
    info.nDeviceType = int32_t(type);
    info.nModelSuffix = int32_t(suffix);
    info.nSeriesTag = int32_t(series);
    info.nAddress = address;
    info.nFirmwareVersion = 0x614;
    info.nCommFormat = 0;
    // The record goes into the list before the message is sent, because the message carries just
    // the address and the COM number; type, suffix and series have to come from the list.
    port->m_DeviceInfoList.push_back(info);
    // The node exists when this returns, so callers may look it up on their next line.
    kiv::sendMessage(m_tree.get(), WM_MODULE_FOUND, WPARAM(address), LPARAM(com));
  }

  // Opens the port through the library and lists it, as the search does.
  CQMR8642K_RS485* OpenPort(int com) {
    // Adding the COM node with AddPort does not open anything; this creates the port object, which
    // FindPortByCom finds once it has been appended.
    auto* port = new CQMR8642K_RS485;
    port->m_nComPort = com;
    port->m_hDevice = QMR8642K_CreateDevice(com);
    EXPECT_NE(port->m_hDevice, -1);
    EXPECT_TRUE(QMR8642K_InitDevice(port->m_hDevice, 3, 8, 0, 0, 200, 0));
    EXPECT_TRUE(AppendPortObject(port));
    return port;
  }

  // Makes the node current from code, with no mouse involved, and stops on null so that a missing
  // node is reported here.
  void Select(QTreeWidgetItem* node) {
    ASSERT_NE(node, nullptr);
    m_tree->setCurrentItem(node);
  }
};

TEST_F(ModuleViewTest, PortsFollowArrivalAndRemovalSortedByText) {
  const QString bus = Bus({});
  AddPort(2, bus);
  MakeTree();
  ASSERT_NE(m_tree->RootNode(), nullptr);
  EXPECT_EQ(m_tree->RootNode()->text(0), QStringLiteral("主机"));
  EXPECT_TRUE(m_tree->RootNode()->font(0).bold());
  ASSERT_NE(m_tree->PortNode(2), nullptr);
  EXPECT_TRUE(m_tree->PortNode(2)->font(0).bold());

  // The spy starts after the tree was built, so COM2 is not counted and the numbers below belong
  // to the two later arrivals.
  QSignalSpy added(m_tree.get(), &CModuleView::portAdded);
  AddPort(10, bus);  // one arrival, one node
  EXPECT_EQ(added.count(), 1);
  AddPort(3, bus);
  EXPECT_EQ(added.count(), 2);
  const QStringList texts = PortTexts();
  // indexOf gives -1 for a missing text, which would let the "less than" checks pass; presence is
  // therefore asserted first.
  ASSERT_TRUE(texts.contains("COM10") && texts.contains("COM2") && texts.contains("COM3"));
  // Text order compares the first differing character: '1' in "COM10" comes before '2' in "COM2",
  // although 10 is the larger number.
  EXPECT_LT(texts.indexOf("COM10"), texts.indexOf("COM2"));  // the tree's text order
  EXPECT_LT(texts.indexOf("COM2"), texts.indexOf("COM3"));
  EXPECT_TRUE(m_tree->RootNode()->isExpanded());

  RemovePort(10);
  EXPECT_FALSE(PortTexts().contains("COM10"));
  EXPECT_TRUE(PortTexts().contains("COM2"));
  EXPECT_TRUE(PortTexts().contains("COM3"));
}

TEST_F(ModuleViewTest, RescanAddsAndRemovesEveryChangedPort) {
  const QString bus = Bus({});
  AddPort(5, bus);
  AddPort(6, bus);
  MakeTree();
  // Changes whose notifications have not reached the tree yet.
  m_ports = {7};
  // The bus file is written by hand and not through AddPort, so that the tree gets no chance to
  // react before the rescan is called.
  QFile f(BusPath(7));
  ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
  f.write(bus.toUtf8());
  f.close();
  PublishPorts();
  // Called before any events are processed: the rescan has to find two departures and one arrival
  // by itself, in a single pass.
  m_tree->OnUpdatePortList();
  EXPECT_EQ(m_tree->PortNode(5), nullptr);
  EXPECT_EQ(m_tree->PortNode(6), nullptr);
  EXPECT_NE(m_tree->PortNode(7), nullptr);
  kiv::test::processEvents();  // the late notifications change nothing
  EXPECT_NE(m_tree->PortNode(7), nullptr);
  EXPECT_EQ(m_tree->PortNode(5), nullptr);
}

// The three flags tell what the rest of the program may do with the selected node: a port can be
// searched, a module can be deleted, the root allows neither.
TEST_F(ModuleViewTest, SelectionSetsDocumentFlagsAndAsksForThePage) {
  AddPort(4, Bus({{17, "0x3425", ""}}));
  MakeTree();
  OpenPort(4);
  ReportModule(4, 17, 0x3425, 0x2020);
  QSignalSpy selected(m_tree.get(), &CModuleView::nodeSelected);

  struct Case {
    // The node to select, the document values expected afterwards, and the COM number and type
    // code the signal must carry.
    QTreeWidgetItem* node;
    int search, remove, internal, address, com;
    uint32_t code;
  };
  const Case cases[] = {
      {m_tree->PortNode(4), 1, 0, 1, 0, 4, kPortNodeTypeCode},
      {m_tree->ModuleNode(4, 17), 0, 1, 0, 17, 4, 0x3425},
      {m_tree->RootNode(), 0, 0, 1, 0, 0xFFFF, kRootNodeTypeCode},
  };
  // The order of the cases matters: the root comes last, and the check after the loop relies on
  // that.
  for (const Case& c : cases) {
    Select(c.node);
    SCOPED_TRACE(c.node->text(0).toStdString());
    EXPECT_EQ(m_doc->m_bCanSearch, c.search);
    EXPECT_EQ(m_doc->m_bCanDeleteModule, c.remove);
    EXPECT_EQ(m_doc->m_bCanInternal, c.internal);
    EXPECT_EQ(m_doc->m_nCurAddress, c.address);
    ASSERT_FALSE(selected.isEmpty());
    // The latest emission belongs to the node just selected. Argument 1 is the COM number and
    // argument 2 the type code.
    const auto args = selected.takeLast();
    EXPECT_EQ(args.at(1).toInt(), c.com);
    EXPECT_EQ(args.at(2).value<DeviceTypeCode>(), c.code);
  }
  // The root sent 0xFFFF in its signal, yet the document still holds the last real port.
  EXPECT_EQ(m_doc->m_nCurComPort, 4);  // kept from the port node
  // The module's page was made by the host for (port 4, address 17).
  EXPECT_NE(m_host->FindModulePage(4, 17), nullptr);
}

TEST_F(ModuleViewTest, ModuleNodesUnderTheirPortWithTheirTexts) {
  AddPort(3, Bus({}));
  MakeTree();
  OpenPort(3);
  Select(m_tree->PortNode(3));
  ReportModule(3, 1, 0x3721, 0x4E20, 0x7365);
  ReportModule(3, 2, 0x3449, 0x3330);
  ReportModule(3, 3, 0x6352, 0x4E20);
  kiv::sendMessage(m_tree.get(), WM_MODULE_FOUND, 9, 99);  // no such port: nothing
  QTreeWidgetItem* port = m_tree->PortNode(3);
  // Asserted, since child() gives null beyond the last node and the lines below would use it.
  ASSERT_EQ(port->childCount(), 3);
  EXPECT_EQ(port->child(0)->text(0), QStringLiteral("地址：001 (QMRE-3721N)"));
  EXPECT_EQ(port->child(1)->text(0), QStringLiteral("地址：002 (QMR-3449-30)"));
  EXPECT_EQ(port->child(2)->text(0), QStringLiteral("地址：003 (S6352N)"));
  // Bold marks the root and the ports; modules stay in the normal weight.
  EXPECT_FALSE(port->child(0)->font(0).bold());
  EXPECT_TRUE(port->isExpanded());
}

TEST_F(ModuleViewTest, VanishedPortMovesSelectionThenDestroysItsPagesAndPort) {
  const QString bus = Bus({{1, "0x3425", ""}, {2, "0x3425", ""}});
  AddPort(8, bus);
  AddPort(9, bus);
  MakeTree();
  OpenPort(8);
  OpenPort(9);
  ReportModule(8, 1, 0x3425, 0x2020);
  ReportModule(8, 2, 0x3425, 0x2020);
  ReportModule(9, 1, 0x3425, 0x2020);
  // Selecting a module is what creates its page, so these three lines build one page for port 9
  // and two for port 8, and end with a page of the port that is about to vanish.
  Select(m_tree->ModuleNode(9, 1));  // a page of the other port stays
  Select(m_tree->ModuleNode(8, 2));
  Select(m_tree->ModuleNode(8, 1));
  ASSERT_NE(m_host->FindModulePage(8, 1), nullptr);
  ASSERT_NE(m_host->FindModulePage(8, 2), nullptr);

  // When the selection moves, the vanished port's pages must still exist: the new page is shown first.
  bool pagesExistedAtMove = false;
  // Connected after the selections above, so it sees just the move caused by the removal. Had the
  // pages been destroyed first, FindModulePage would give null here and the flag would stay false.
  QObject::connect(m_tree.get(), &CModuleView::nodeSelected, m_tree.get(),
                   [&] { pagesExistedAtMove = m_host->FindModulePage(8, 1) != nullptr; });
  RemovePort(8);
  EXPECT_TRUE(pagesExistedAtMove);
  EXPECT_NE(m_tree->currentItem(), nullptr);
  // The selection goes to a port or the root, not to a module, whose page would have to be shown
  // next.
  EXPECT_NE(CModuleView::KindOf(m_tree->currentItem()), Kind::Module);
  EXPECT_EQ(m_host->FindModulePage(8, 1), nullptr);
  EXPECT_EQ(m_host->FindModulePage(8, 2), nullptr);
  EXPECT_NE(m_host->FindModulePage(9, 1), nullptr);
  EXPECT_EQ(FindPortByCom(8), nullptr);
  EXPECT_NE(FindPortByCom(9), nullptr);
  // The current page is either cleared or one the host still holds. The list compares pointers
  // without following them, so the check itself is harmless even for a page already destroyed.
  EXPECT_TRUE(m_doc->m_pCurPage == nullptr || m_host->m_PageList.contains(m_doc->m_pCurPage));
}

TEST_F(ModuleViewTest, VanishedPortWhileRootSelectedClearsTheCurrentPage) {
  AddPort(8, Bus({{1, "0x3425", ""}}));
  AddPort(9, Bus({{1, "0x3425", ""}}));
  MakeTree();
  OpenPort(8);
  OpenPort(9);
  ReportModule(8, 1, 0x3425, 0x2020);
  ReportModule(9, 1, 0x3425, 0x2020);
  Select(m_tree->ModuleNode(8, 1));
  // The root has no module page, so the page of port 8 is hidden but remains the document's
  // current one.
  Select(m_tree->RootNode());
  ASSERT_NE(m_doc->m_pCurPage, nullptr);  // hidden, still current
  // The root stays selected, so no new page replaces the current one; the pointer has to be
  // cleared by the removal itself, or it would outlive its page.
  RemovePort(8);
  EXPECT_EQ(m_doc->m_pCurPage, nullptr);
  // Selecting another module shows that no trace of the destroyed page is left to trip over.
  Select(m_tree->ModuleNode(9, 1));  // next selection works
  EXPECT_EQ(m_doc->m_pCurPage, m_host->FindModulePage(9, 1));
}

TEST_F(ModuleViewTest, DeletingTheLastModuleClosesThePort) {
  AddPort(6, Bus({{1, "0x3425", ""}, {2, "0x3425", ""}}));
  MakeTree();
  CQMR8642K_RS485* port = OpenPort(6);
  ReportModule(6, 1, 0x3425, 0x2020);
  ReportModule(6, 2, 0x3425, 0x2020);
  _DATA_UNIT unit;
  // A data unit for address 2, the module deleted first; it has to disappear from the port
  // together with that module.
  unit.nAddress = 2;
  port->m_DataUnitList.push_back(unit);
  // Registered before the port node is selected, so that the host can provide the settings page
  // read below.
  CKivApp::RegisterPortSettingsPage();
  Select(m_tree->PortNode(6));
  QWidget* portPage = m_host->GetPortSettingsPage();
  ASSERT_NE(portPage, nullptr);
  // Control 1000 is used as the sign of the lock: disabled here with two modules listed, enabled
  // again once the port has closed.
  EXPECT_FALSE(kiv::item(portPage, 1000)->isEnabled());  // locked while the port has modules

  Select(m_tree->ModuleNode(6, 2));
  ASSERT_NE(m_host->FindModulePage(6, 2), nullptr);
  // Posted, so the deletion happens in a later turn of the event loop and the test has to wait for
  // the node to go.
  kiv::postMessage(m_tree.get(), WM_DELETE_MODULE);
  ASSERT_TRUE(kiv::test::waitUntil([&] { return !m_tree->ModuleNode(6, 2); }));
  EXPECT_EQ(m_host->FindModulePage(6, 2), nullptr);
  EXPECT_TRUE(port->m_DataUnitList.empty());
  // One record must remain; the port closes when this list runs empty, as the second deletion
  // shows.
  ASSERT_EQ(port->m_DeviceInfoList.size(), 1u);
  EXPECT_EQ(FindPortByCom(6), port);  // one module left keeps the port open

  Select(m_tree->ModuleNode(6, 1));
  kiv::postMessage(m_tree.get(), WM_DELETE_MODULE);
  ASSERT_TRUE(kiv::test::waitUntil([&] { return !m_tree->ModuleNode(6, 1); }));
  // The port object has been closed by now, so the pointer taken at the start is not used from
  // here on.
  EXPECT_EQ(FindPortByCom(6), nullptr);
  EXPECT_TRUE(kiv::item(portPage, 1000)->isEnabled());  // editable again
  // The selection falls back to the parent port, where a new search is allowed.
  EXPECT_EQ(CModuleView::KindOf(m_tree->currentItem()), Kind::Port);
  EXPECT_EQ(m_doc->m_bCanSearch, 1);

  // On a port node the message deletes nothing.
  kiv::sendMessage(m_tree.get(), WM_DELETE_MODULE);
  // The port is already closed, but its node belongs to the COM port of the machine and stays.
  EXPECT_NE(m_tree->PortNode(6), nullptr);
}

TEST_F(ModuleViewTest, ContextMenuDependsOnTheSelectedNode) {
  AddPort(4, Bus({}));
  MakeTree();
  OpenPort(4);
  ReportModule(4, 5, 0x3425, 0x2020);
  const QRect rootRow = m_tree->visualItemRect(m_tree->RootNode());
  // A point 20 pixels into the row lies on the label, which is where the root's menu may open.
  const QPoint onRoot(rootRow.left() + 20, rootRow.center().y());

  Select(m_tree->PortNode(4));
  // The handler is called directly with a position in the tree; the selection is left as the test
  // set it.
  m_tree->OnRButtonDown(onRoot);
  EXPECT_EQ(m_tree->LastContextMenu(), nullptr);  // a port selected: no menu on the root

  Select(m_tree->RootNode());
  // The row's rectangle reaches past the text, so a point 2 pixels from its right edge is inside
  // the row and yet not on the label.
  m_tree->OnRButtonDown(QPoint(rootRow.right() - 2, rootRow.center().y()));  // beside the label
  EXPECT_EQ(m_tree->LastContextMenu(), nullptr);
  m_tree->OnRButtonDown(onRoot);
  ASSERT_NE(m_tree->LastContextMenu(), nullptr);
  ASSERT_EQ(m_tree->LastContextMenu()->actions().size(), 1);
  EXPECT_EQ(m_tree->LastContextMenu()->actions().first()->text(), QStringLiteral("更新串口列表"));
  // Closed and its events processed, so that the open popup does not interfere with the next menu.
  m_tree->LastContextMenu()->close();
  kiv::test::processEvents();

  Select(m_tree->ModuleNode(4, 5));
  m_tree->OnRButtonDown(m_tree->visualItemRect(m_tree->ModuleNode(4, 5)).center());
  ASSERT_NE(m_tree->LastContextMenu(), nullptr);
  QAction* remove = m_tree->LastContextMenu()->actions().first();
  EXPECT_EQ(remove->text(), QStringLiteral("删除当前模块"));
  EXPECT_TRUE(remove->isEnabled());
  m_tree->LastContextMenu()->close();
}

// A real right click (press, release, then the context-menu event the platform sends) leaves the
// selection where it was; the menu is the selected node's and deletes that module, wherever the
// click landed.
TEST_F(ModuleViewTest, RightClickKeepsTheSelectionAndTheMenuActsOnItsNode) {
  // Four modules for three cases: each round deletes the selected one, and the fourth must survive
  // them all.
  AddPort(4, Bus({{1, "0x3425", ""}, {2, "0x3425", ""}, {3, "0x3425", ""}, {4, "0x3425", ""}}));
  MakeTree();
  OpenPort(4);
  for (int address = 1; address <= 4; ++address) ReportModule(4, address, 0x3425, 0x2020);
  QTreeWidgetItem* root = m_tree->RootNode();
  QTreeWidgetItem* port = m_tree->PortNode(4);
  // Looked up anew at each call, because nodes vanish during the test; null means that the module
  // is gone.
  auto module = [&](int address) { return m_tree->ModuleNode(4, address); };
  auto rightClick = [&](QTreeWidgetItem* target) {
    const QRect row = m_tree->visualItemRect(target);
    // Just behind the icon, so the click lands on the label of the target.
    const QPoint at(row.left() + m_tree->iconSize().width() + 8, row.center().y());
    QTest::mouseClick(m_tree->viewport(), Qt::RightButton, Qt::NoModifier, at);
    // mouseClick delivers the press and the release but no context-menu event, so that one is
    // built and sent by hand at the same point.
    QContextMenuEvent menuEvent(QContextMenuEvent::Mouse, at, m_tree->viewport()->mapToGlobal(at));
    QCoreApplication::sendEvent(m_tree->viewport(), &menuEvent);
  };
  struct Case {
    const char* what;
    int selected;  // module address
    // The clicked nodes are fetched before anything is deleted. That holds because module 2 is
    // clicked in the first round and deleted in the second, while the port and the root stay
    // throughout.
    QTreeWidgetItem* clicked;
  } cases[] = {{"another module", 1, module(2)}, {"the port", 2, port}, {"the root", 3, root}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    QTreeWidgetItem* selected = module(c.selected);
    Select(selected);
    // Copied before the deletion, so that the later search does not depend on the node still
    // existing.
    const QString clickedText = c.clicked->text(0);
    rightClick(c.clicked);
    EXPECT_EQ(m_tree->currentItem(), selected);
    QMenu* menu = m_tree->LastContextMenu();
    ASSERT_NE(menu, nullptr);
    QAction* remove = menu->actions().first();
    EXPECT_EQ(remove->text(), QStringLiteral("删除当前模块"));
    ASSERT_TRUE(remove->isEnabled());
    remove->trigger();
    menu->close();
    ASSERT_TRUE(kiv::test::waitUntil([&] { return !module(c.selected); }));
    // Exactly one node still has the clicked text: the deletion took the selected module and not
    // the one under the mouse.
    EXPECT_TRUE(m_tree->findItems(clickedText, Qt::MatchExactly | Qt::MatchRecursive).size() == 1);
  }
  EXPECT_NE(module(4), nullptr);

  // The root selected: a click on a module node opens no menu and selects nothing.
  Select(root);
  rightClick(module(4));
  EXPECT_EQ(m_tree->currentItem(), root);
  EXPECT_EQ(m_tree->LastContextMenu(), nullptr);
}

TEST_F(ModuleViewTest, DoubleClickOpensTheModuleInformation) {
  AddPort(4, Bus({}));
  MakeTree();
  OpenPort(4);
  ReportModule(4, 5, 0x3622, 0x2020);
  Select(m_tree->ModuleNode(4, 5));
  QString type;
  int address = -1;
  // The values are copied while the dialog exists. The rejection is queued, so it runs from an
  // event loop after this handler has returned, and nobody has to close the dialog by hand.
  QObject::connect(m_tree.get(), &CModuleView::moduleInfoDialogOpened, m_tree.get(), [&](CModuleInfoDlg* dlg) {
    type = dlg->m_strType;
    address = dlg->m_nAddress;
    QMetaObject::invokeMethod(dlg, &QDialog::reject, Qt::QueuedConnection);
  });
  // The signal is emitted directly, which spares the test the timing of a real double click.
  emit m_tree->itemDoubleClicked(m_tree->ModuleNode(4, 5), 0);
  EXPECT_EQ(type, QStringLiteral("QMR-3622  "));
  EXPECT_EQ(address, 5);
}

// A click on a module the program has no page for: its box comes with the clicked node marked, not
// the module shown before (a click makes the node current before it selects it).
TEST_F(ModuleViewTest, TheNotSupportedBoxComesWithTheClickedNodeMarked) {
  AddPort(4, Bus({}));
  MakeTree();
  OpenPort(4);
  ReportModule(4, 1, 0x3425, 0x2020);
  ReportModule(4, 2, 0x0001, 0x2020);  // no page for this type
  // The tree is shown and expanded so that the module rows have real positions for the mouse to
  // hit.
  m_tree->resize(400, 300);
  m_tree->show();
  m_tree->expandAll();
  auto click = [&](QTreeWidgetItem* node) {
    QTest::mouseClick(m_tree->viewport(), Qt::LeftButton, {}, m_tree->visualItemRect(node).center());
  };
  // A supported module is shown first; its node is the one that would wrongly still be marked when
  // the box appears.
  click(m_tree->ModuleNode(4, 1));
  ASSERT_EQ(m_tree->selectedItems(), QList<QTreeWidgetItem*>{m_tree->ModuleNode(4, 1)});
  QStringList marked;
  // Wraps the handler in place: it notes which nodes are marked at the moment the box is asked
  // for, then passes the request on, so that m_dialogs still counts it.
  const kiv::DialogHandler previous = kiv::setDialogHandler([&](const kiv::DialogRequest& r) {
    for (const QTreeWidgetItem* node : m_tree->selectedItems()) marked << node->text(0);
    return previous(r);
  });
  click(m_tree->ModuleNode(4, 2));
  // Put back before the checks, because the lambda refers to local variables and must not outlive
  // them.
  kiv::setDialogHandler(previous);
  ASSERT_EQ(m_dialogs.count(), 1);
  EXPECT_EQ(marked, QStringList{m_tree->ModuleNode(4, 2)->text(0)});
}

// The tree joins its nodes with lines: a module (no expand mark of its own) still has its line to
// its port and to the next module in the indent before it.
TEST_F(ModuleViewTest, NodesAreJoinedByLines) {
  AddPort(4, Bus({}));
  MakeTree();
  OpenPort(4);
  ReportModule(4, 1, 0x3425, 0x2020);
  ReportModule(4, 2, 0x3425, 0x2020);
  m_tree->resize(400, 300);
  m_tree->show();
  m_tree->expandAll();
  const QImage image = m_tree->viewport()->grab().toImage();
  // With KIV_TREE_PNG set to a directory, the picture is saved there as tree.png for looking at by
  // eye.
  if (const char* dir = std::getenv("KIV_TREE_PNG")) image.save(QString::fromLocal8Bit(dir) + "/tree.png");
  // The lower right corner is below the few rows of a 400 by 300 tree, so its colour is the plain
  // background.
  const QRgb base = image.pixel(image.width() - 2, image.height() - 2);
  // Both are checked because the lines differ: module 1 has a sibling below it, module 2 is the
  // last.
  for (int address : {1, 2}) {
    const QRect row = m_tree->visualItemRect(m_tree->ModuleNode(4, address));
    // The indent of the module's own level: from two indents in to where its icon starts.
    const QRect indent(row.left() - m_tree->indentation(), row.top(), m_tree->indentation(), row.height());
    // Counts the pixels in that strip that differ from the background. At least four are wanted,
    // which proves that something is drawn without fixing the style of the line.
    int drawn = 0;
    for (int y = indent.top(); y <= indent.bottom(); ++y)
      for (int x = indent.left(); x <= indent.right(); ++x) drawn += image.pixel(x, y) != base;
    EXPECT_GE(drawn, 4) << address;
  }
}

// Both readers give 0 when there is no number to find, so 0 must not be taken for a real port or
// module. Leading zeros do not make the address octal: "017" is 17, not 15.
TEST(ModuleViewNames, PortNumbersAndAddresses) {
  EXPECT_EQ(CModuleView::PortNumberOfName("COM12"), 12);
  EXPECT_EQ(CModuleView::PortNumberOfName("COM3"), 3);
  EXPECT_EQ(CModuleView::PortNumberOfName("COMX"), 0);
  EXPECT_EQ(CModuleView::ParseNodeAddress(QStringLiteral("地址：017 (QMR-3425)")), 17);
  EXPECT_EQ(CModuleView::ParseNodeAddress(QStringLiteral("地址：255 (S6352N)")), 255);
  EXPECT_EQ(CModuleView::ParseNodeAddress(QStringLiteral("COM3")), 0);
}

}  // namespace
}  // namespace tree_test
