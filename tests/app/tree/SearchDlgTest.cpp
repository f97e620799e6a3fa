#include "TreeFixture.h"

#include "app/CErrorList.h"
#include "devicelib/PortMap.h"
#include "sim/Bus.h"
#include "app/CSearchDlg.h"
#include "platform/DialogBuilder.h"
#include "platform/Thread.h"

#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QTimer>
#include <chrono>

namespace tree_test {
namespace {

class SearchDlgTest : public TreeTest {
 protected:
  // A tree with port COMn selected, as the search command requires.
  void SelectPort(int com) {
    MakeTree();
    m_tree->setCurrentItem(m_tree->PortNode(com));
    ASSERT_EQ(m_doc->m_nCurComPort, com);
    m_doc->m_nComPort = com;
    m_doc->m_nTimeout = 50;  // silent addresses cost two time-outs each
  }

  // Starts a scan from the start address and waits until it has ended.
  void Scan(CSearchDlg& dlg, int start, int ms = 20000) {
    kiv::setItemText(&dlg, 1007, QString::number(start));
    qobject_cast<QPushButton*>(kiv::item(&dlg, 1016))->click();
    ASSERT_TRUE(kiv::test::waitUntil([&] { return dlg.IsIdle(); }, ms));
    kiv::test::processEvents();
  }

  QStringList ModuleTexts(int com) const {
    QStringList texts;
    QTreeWidgetItem* port = m_tree->PortNode(com);
    for (int i = 0; port && i < port->childCount(); ++i) texts << port->child(i)->text(0);
    return texts;
  }
};

TEST_F(SearchDlgTest, ScanFromTheStartAddressFindsOnlyModulesAtOrAboveIt) {
  AddPort(3, Bus({{1, "0x3425", ""}, {252, "0x3721", "N"}}));
  SelectPort(3);
  CSearchDlg dlg;
  EXPECT_EQ(kiv::itemText(&dlg, 1161), QStringLiteral("COM3"));
  EXPECT_EQ(kiv::itemText(&dlg, 1013), QStringLiteral("9600"));
  EXPECT_EQ(kiv::itemText(&dlg, 1007), QStringLiteral("1"));
  ASSERT_TRUE(kiv::item(&dlg, 1016)->isEnabled());
  ASSERT_NE(FindPortByCom(3), nullptr);
  dlg.show();
  EXPECT_EQ(dlg.minimumSize(), dlg.maximumSize()) << "a fixed dialog: no resize border";

  const std::shared_ptr<sim::Bus> bus = qmr::portBus(3);
  ASSERT_NE(bus, nullptr);
  const uint64_t framesBefore = bus->framesSeen();
  Scan(dlg, 250);
  // 250..255: the five silent addresses are asked twice, 252 once.
  EXPECT_EQ(bus->framesSeen() - framesBefore, 11u);
  EXPECT_EQ(ModuleTexts(3), QStringList{QStringLiteral("地址：252 (QMR-3721N)")});
  ASSERT_EQ(FindPortByCom(3)->m_DeviceInfoList.size(), 1u);
  EXPECT_EQ(FindPortByCom(3)->m_DeviceInfoList.front().nAddress, 252);
  auto* bar = qobject_cast<QProgressBar*>(kiv::item(&dlg, 1014));
  EXPECT_EQ(bar->minimum(), 250);
  EXPECT_EQ(bar->maximum(), 255);
  EXPECT_EQ(bar->value(), 255);
  EXPECT_EQ(kiv::itemText(&dlg, 1012), QStringLiteral("255"));
  EXPECT_EQ(kiv::itemText(&dlg, 1016), QStringLiteral("搜寻"));

  // Scanning again adds nothing; a start above 255 ends at once.
  Scan(dlg, 250);
  Scan(dlg, 300);
  EXPECT_EQ(ModuleTexts(3).size(), 1);
  EXPECT_EQ(FindPortByCom(3)->m_DeviceInfoList.size(), 1u);

  dlg.reject();
  EXPECT_NE(FindPortByCom(3), nullptr);  // a port with modules stays open
}

TEST_F(SearchDlgTest, EmptySearchClosesThePortItOpened) {
  AddPort(4, Bus({{7, "0x3425", ""}}));
  SelectPort(4);
  {
    CSearchDlg dlg;
    ASSERT_NE(FindPortByCom(4), nullptr);
    Scan(dlg, 250);
    EXPECT_TRUE(ModuleTexts(4).isEmpty());
    dlg.reject();
  }
  EXPECT_EQ(FindPortByCom(4), nullptr);
}

TEST_F(SearchDlgTest, StopEndsTheScanAndCancelCloses) {
  AddPort(4, Bus({}));
  SelectPort(4);
  m_doc->m_nTimeout = 50;
  CSearchDlg dlg;
  auto* search = qobject_cast<QPushButton*>(kiv::item(&dlg, 1016));
  search->click();
  ASSERT_TRUE(kiv::test::waitUntil([&] { return search->text() == QStringLiteral("停止"); }));
  search->click();  // stop
  EXPECT_FALSE(dlg.IsRunning());
  ASSERT_TRUE(kiv::test::waitUntil([&] { return search->text() == QStringLiteral("搜寻"); }));
  EXPECT_LT(kiv::itemText(&dlg, 1012).toInt(), 255);
  qobject_cast<QPushButton*>(kiv::item(&dlg, 2591))->click();
  EXPECT_EQ(dlg.result(), QDialog::Rejected);
  EXPECT_EQ(FindPortByCom(4), nullptr);
}

// With a long time-out the address in hand can take seconds: a stop waits for nothing (the button
// comes back when the scan has ended, and a second press meanwhile starts no second scan), and a
// close while the call is in hand greys the dialog, which takes no keys until it has gone.
TEST_F(SearchDlgTest, AStopWaitsForNothingAndAClosingDialogTakesNoKeys) {
  AddPort(5, Bus({}));
  SelectPort(5);
  m_doc->m_nTimeout = 1500;
  CSearchDlg dlg;
  dlg.show();
  auto* search = qobject_cast<QPushButton*>(kiv::item(&dlg, 1016));
  search->click();
  ASSERT_TRUE(kiv::test::waitUntil([&] { return search->text() == QStringLiteral("停止"); }));
  const auto begin = std::chrono::steady_clock::now();
  search->click();  // stop, while address 1 is asked
  EXPECT_LT(std::chrono::steady_clock::now() - begin, std::chrono::milliseconds(500));
  EXPECT_FALSE(dlg.IsRunning());
  EXPECT_FALSE(search->isEnabled());
  search->click();  // disabled: nothing
  EXPECT_FALSE(dlg.IsRunning());
  ASSERT_TRUE(kiv::test::waitUntil([&] { return dlg.IsIdle() && search->isEnabled(); }, 10000));
  EXPECT_EQ(search->text(), QStringLiteral("搜寻"));
  EXPECT_LE(kiv::itemText(&dlg, 1012).toInt(), 2);

  search->click();
  ASSERT_TRUE(kiv::test::waitUntil([&] { return kiv::itemText(&dlg, 1012) == QStringLiteral("1"); }));
  bool enabledWhileClosing = true;
  QTimer::singleShot(100, &dlg, [&] { enabledWhileClosing = dlg.isEnabled(); });
  const auto closing = std::chrono::steady_clock::now();
  qobject_cast<QPushButton*>(kiv::item(&dlg, 2591))->click();
  // A close that waited for the call in hand (a loaded machine may close before the call began).
  if (std::chrono::steady_clock::now() - closing >= std::chrono::milliseconds(300)) {
    EXPECT_FALSE(enabledWhileClosing);
  }
  EXPECT_EQ(dlg.result(), QDialog::Rejected);
  EXPECT_TRUE(dlg.IsIdle());
  EXPECT_EQ(FindPortByCom(5), nullptr);
}

TEST_F(SearchDlgTest, PortThatCannotBeOpenedIsLogged) {
  // A COM number with no line behind it.
  MakeTree();
  m_doc->m_nCurComPort = 200;
  m_doc->m_nComPort = 200;
  CErrorList log(m_doc.get());
  log.OnInitialUpdate();
  CSearchDlg dlg;
  EXPECT_FALSE(kiv::item(&dlg, 1016)->isEnabled());
  EXPECT_FALSE(kiv::item(&dlg, 2591)->isEnabled());
  EXPECT_EQ(FindPortByCom(200), nullptr);
  log.FlushPending();
  ASSERT_EQ(log.RowCount(), 1);
  QStringList row;
  for (int column = 0; column < 4; ++column) row << log.ItemText(0, column);
  EXPECT_TRUE(row.contains(QStringLiteral("打开串口失败"))) << row.join('|').toStdString();
  EXPECT_TRUE(row.contains(QStringLiteral("串口")));
  EXPECT_TRUE(log.IsFailureRow(0));
}

TEST_F(SearchDlgTest, AnOpenPortKeepsItsSettings) {
  AddPort(5, Bus({{251, "0x3425", ""}}));
  SelectPort(5);
  auto* open = new CQMR8642K_RS485;
  open->m_nComPort = 5;
  open->m_hDevice = QMR8642K_CreateDevice(5);
  ASSERT_TRUE(QMR8642K_InitDevice(open->m_hDevice, 3, 8, 0, 0, 200, 0));
  ASSERT_TRUE(AppendPortObject(open));
  m_doc->m_nBaudIndex = 7;  // the page shows other settings now
  CSearchDlg dlg;
  EXPECT_EQ(dlg.m_pPort, open);
  Scan(dlg, 250);
  EXPECT_EQ(ModuleTexts(5), QStringList{QStringLiteral("地址：251 (QMR-3425)")});
  EXPECT_EQ(open->m_nBaudIndex, 3);
  EXPECT_EQ(theApp.m_PortList.size(), 1);  // no second object for the same port
}

// A silent bus at 9600 bps with the line paced: every address costs two time-outs and the pause.
TEST_F(SearchDlgTest, SilentBusAtLineSpeedScansEveryAddress) {
  AddPort(6, Bus({}, true));
  SelectPort(6);
  m_doc->m_nTimeout = 20;
  CSearchDlg dlg;
  const auto begin = std::chrono::steady_clock::now();
  Scan(dlg, 1, 120000);
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
  EXPECT_EQ(kiv::itemText(&dlg, 1012), QStringLiteral("255"));
  EXPECT_TRUE(ModuleTexts(6).isEmpty());
  // 255 addresses x (two 20-ms time-outs + the 10-ms pause) at the least.
  EXPECT_GE(seconds, 255 * 0.050);
  std::printf("silent scan 1..255, 9600 bps, time-out 20 ms: %.2f s\n", seconds);
}

}  // namespace
}  // namespace tree_test
