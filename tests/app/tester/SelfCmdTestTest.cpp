// The command tester against the simulated bus: its own port and a shared one, sending with and
// without CRC, the histories, refusals, timed sending and every way the dialog ends.
#include "tests/app/tester/TesterFixture.h"

#include "app/CMakeCmdByAddr.h"
#include "app/CMakeCmdByDeviceType.h"
#include "app/CSelfCmdTest.h"
#include "app/CmdBuilders.h"
#include "app/LineSettingsControls.h"
#include "pages/base/StoredValue.h"
#include "platform/DialogBuilder.h"
#include "platform/Dialogs.h"
#include "tests/support/Drive.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QTest>
#include <QTimer>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <QThread>

#include <string>

namespace {

using namespace tester_test;
using kiv::test::click;
using kiv::test::type;
using kiv::test::waitUntil;

struct FrameRecorder : sim::ModuleBehaviour {
  void onBusFrame(sim::SimModule&, sim::SimTime, const uint8_t* f, size_t n) override {
    std::lock_guard l(FrameLog::instance().mutex);
    FrameLog::instance().frames.append(QByteArray(reinterpret_cast<const char*>(f), qsizetype(n)));
  }
};
SIM_REGISTER_BEHAVIOUR(tester_frames, [](const sim::ModuleConfig&) { return false; },
                       [](const sim::ModuleConfig&) { return std::make_unique<FrameRecorder>(); });

QStringList Lines(QWidget* dlg, int id) {
  return kiv::itemText(dlg, id).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

class SelfCmdTestTest : public TesterTest {
 protected:
  // A tester that opened COM kCom itself at 9600 8N1.
  std::unique_ptr<CSelfCmdTest> OpenTester() {
    auto dlg = std::make_unique<CSelfCmdTest>();
    kiv::test::choose(dlg.get(), linebox::IDC_COM, kCom - 1);
    EXPECT_TRUE(click(dlg.get(), CSelfCmdTest::IDC_OPEN));
    EXPECT_TRUE(dlg->Port());
    return dlg;
  }
  bool Send(CSelfCmdTest* dlg, const QString& text, bool crc) {
    type(dlg, CSelfCmdTest::IDC_SEND_TEXT, text);
    kiv::setCheck(dlg, CSelfCmdTest::IDC_ADD_CRC, crc ? kiv::BST_CHECKED : kiv::BST_UNCHECKED);
    FrameLog::instance().clear();
    return click(dlg, CSelfCmdTest::IDC_HEX_SEND);
  }
};

TEST_F(SelfCmdTestTest, OpensItsOwnPortWithTheBoxesSettings) {
  auto dlg = std::make_unique<CSelfCmdTest>();
  EXPECT_TRUE(kiv::isItemEnabled(dlg.get(), CSelfCmdTest::IDC_OPEN));
  EXPECT_FALSE(kiv::isItemEnabled(dlg.get(), CSelfCmdTest::IDC_HEX_SEND));
  EXPECT_EQ(kiv::itemText(dlg.get(), linebox::IDC_COM), QStringLiteral("COM1"));
  EXPECT_EQ(kiv::itemText(dlg.get(), CSelfCmdTest::IDC_INTERVAL), QStringLiteral("1000"));
  EXPECT_EQ(kiv::comboItem(dlg.get(), linebox::IDC_BAUD)->count(), 8);
  kiv::test::choose(dlg.get(), linebox::IDC_COM, kCom - 1);
  type(dlg.get(), linebox::IDC_TIMEOUT, QStringLiteral("150"));
  ASSERT_TRUE(click(dlg.get(), CSelfCmdTest::IDC_OPEN));
  ASSERT_EQ(theApp.m_PortList.size(), 1);
  CQMR8642K_RS485* port = theApp.m_PortList.first();
  EXPECT_EQ(dlg->Port(), port);
  EXPECT_EQ(port->m_nComPort, kCom);
  EXPECT_EQ(port->m_nBaudIndex, 3);
  EXPECT_EQ(port->m_nDataBitsIndex, 3);
  EXPECT_EQ(port->m_nTimeout, 150);
  EXPECT_FALSE(kiv::isItemEnabled(dlg.get(), CSelfCmdTest::IDC_OPEN));
  EXPECT_TRUE(kiv::isItemEnabled(dlg.get(), CSelfCmdTest::IDC_HEX_SEND));
  ASSERT_TRUE(click(dlg.get(), CSelfCmdTest::IDC_CLOSE));
  EXPECT_TRUE(theApp.m_PortList.isEmpty());
  EXPECT_TRUE(kiv::isItemEnabled(dlg.get(), CSelfCmdTest::IDC_OPEN));
}

// Enter in any edit of the shown tester presses no button: "打开" stays unpressed while the port
// boxes are enabled, and the dialog stays open.
TEST_F(SelfCmdTestTest, EnterInAnEditPressesNoButton) {
  CSelfCmdTest dlg;
  dlg.show();
  dlg.activateWindow();
  ASSERT_TRUE(waitUntil([&] { return dlg.isActiveWindow(); }));
  ASSERT_TRUE(kiv::test::choose(&dlg, linebox::IDC_COM, kCom - 1));
  ASSERT_TRUE(type(&dlg, CSelfCmdTest::IDC_SEND_TEXT, QStringLiteral("01 04 00 00 00 01")));
  int pressed = 0;
  for (QLineEdit* edit : dlg.findChildren<QLineEdit*>()) {
    if (!edit->isEnabled() || !edit->isVisibleTo(&dlg)) continue;
    SCOPED_TRACE(kiv::controlId(edit));
    edit->setFocus();
    QTest::keyClick(edit, Qt::Key_Return);
    QTest::keyClick(edit, Qt::Key_Enter, Qt::KeypadModifier);
    ASSERT_EQ(dlg.Port(), nullptr);
    ASSERT_TRUE(theApp.m_PortList.isEmpty());
    ASSERT_TRUE(dlg.isVisible());
    ++pressed;
  }
  EXPECT_GE(pressed, 4);  // send text, interval, command, time-out at least
}

TEST_F(SelfCmdTestTest, SendsFramesAndKeepsTheHistories) {
  kiv::DialogHook hook;
  auto dlg = OpenTester();
  // With CRC: 8 bytes on the bus, 25 bytes back, the CRC shown in upper case after a blank.
  ASSERT_TRUE(Send(dlg.get(), QStringLiteral("01 03 00 00 00 0a"), true));
  ASSERT_EQ(FrameLog::instance().all(), QList<QByteArray>{QByteArray::fromHex("01030000000ac5cd")});
  EXPECT_EQ(Lines(dlg.get(), CSelfCmdTest::IDC_SEND_HISTORY), QStringList{QStringLiteral("01 03 00 00 00 0A C5 CD")});
  const QStringList received = Lines(dlg.get(), CSelfCmdTest::IDC_RECV_HISTORY);
  ASSERT_EQ(received.size(), 1);
  EXPECT_EQ(received[0].size(), 25 * 3);  // "01 03 14 ... ": two digits and a blank per byte
  EXPECT_TRUE(received[0].startsWith(QStringLiteral("01 03 14 ")));
  // Odd digit count: the unpaired digit is dropped and 01 03 goes out as typed (no reply).
  ASSERT_TRUE(Send(dlg.get(), QStringLiteral("01 03 0"), false));
  EXPECT_EQ(FrameLog::instance().all(), QList<QByteArray>{QByteArray::fromHex("0103")});
  EXPECT_TRUE(LogMessages().contains(QStringLiteral("发送数据异常")));
  EXPECT_EQ(Lines(dlg.get(), CSelfCmdTest::IDC_SEND_HISTORY).size(), 1);
  // Not hexadecimal: refused, nothing sent.
  ASSERT_TRUE(Send(dlg.get(), QStringLiteral("0x01"), true));
  EXPECT_TRUE(FrameLog::instance().all().isEmpty());
  EXPECT_EQ(hook.messages().last(), QStringLiteral("发送内容不规范，发送失败"));
  // The single-send state codes leave the buttons usable again.
  kiv::test::processEvents();
  EXPECT_TRUE(kiv::isItemEnabled(dlg.get(), CSelfCmdTest::IDC_HEX_SEND));
  EXPECT_TRUE(kiv::isItemEnabled(dlg.get(), CSelfCmdTest::IDC_SPEED_TEST));
  EXPECT_TRUE(hook.messages().size() == 1) << hook.messages().join(QLatin1Char('|')).toStdString();
}

TEST_F(SelfCmdTestTest, LengthLimitsAndAFullHistory) {
  auto dlg = OpenTester();
  for (const QString& text : {QString(), QString(256, QLatin1Char('0'))}) {
    FrameLog::instance().clear();
    kiv::setItemText(dlg.get(), CSelfCmdTest::IDC_SEND_TEXT, text);
    dlg->SendFrame();
    EXPECT_TRUE(FrameLog::instance().all().isEmpty());
  }
  EXPECT_EQ(LogMessages().count(QStringLiteral("数据长度超范围[1~255]")), 2);
  EXPECT_EQ(m_log->ItemText(0, 2), QString::number(kCom));
  // 255 characters are still sent.
  QString longest = QStringLiteral("01 03 00 00 00 01");
  longest += QString(255 - longest.size(), QLatin1Char(' '));
  ASSERT_TRUE(Send(dlg.get(), longest, true));
  EXPECT_EQ(FrameLog::instance().all().size(), 1);
  // More than 10,000 characters in one history: both are emptied before the next lines.
  kiv::itemAs<QPlainTextEdit>(dlg.get(), CSelfCmdTest::IDC_RECV_HISTORY)->setPlainText(QString(10001, QLatin1Char('x')));
  ASSERT_TRUE(Send(dlg.get(), QStringLiteral("01 04 00 00 00 01"), true));
  EXPECT_EQ(Lines(dlg.get(), CSelfCmdTest::IDC_SEND_HISTORY).size(), 1);
  EXPECT_EQ(Lines(dlg.get(), CSelfCmdTest::IDC_RECV_HISTORY).size(), 1);
}

TEST_F(SelfCmdTestTest, RefusalsWithoutAPort) {
  kiv::DialogHook hook;
  CSelfCmdTest dlg;
  dlg.SendFrame();
  EXPECT_EQ(dlg.StartWorker(0), 0);
  EXPECT_EQ(dlg.StartWorker(1), 0);
  EXPECT_EQ(hook.messages(), (QStringList{QStringLiteral("串口未打开"), QStringLiteral("串口未打开，请打开串口后操作。"),
                                          QStringLiteral("串口未打开，请打开串口后操作。")}));
  // A COM number without a line: logged with that number, the boxes stay editable.
  qmr::setPortBus(kCom, nullptr);
  kiv::test::choose(&dlg, linebox::IDC_COM, kCom - 1);
  ASSERT_TRUE(click(&dlg, CSelfCmdTest::IDC_OPEN));
  EXPECT_TRUE(theApp.m_PortList.isEmpty());
  EXPECT_EQ(LogMessages(), QStringList{QStringLiteral("打开串口失败")});
  EXPECT_EQ(m_log->ItemText(0, 2), QString::number(kCom));
  EXPECT_TRUE(kiv::isItemEnabled(&dlg, CSelfCmdTest::IDC_OPEN));
}

TEST_F(SelfCmdTestTest, SharedPortIsUsedButNeverClosed) {
  CQMR8642K_RS485* port = OpenPortWithModule();
  port->m_nBaudIndex = 3;
  port->m_nTimeout = 321;
  m_doc->m_nCurComPort = kCom;
  kiv::DialogHook hook;
  {
    CSelfCmdTest dlg;
    EXPECT_TRUE(dlg.IsSharedPort());
    EXPECT_EQ(kiv::itemText(&dlg, linebox::IDC_COM), QStringLiteral("COM%1").arg(kCom));
    EXPECT_EQ(kiv::itemText(&dlg, linebox::IDC_TIMEOUT), QStringLiteral("321"));
    EXPECT_FALSE(kiv::isItemEnabled(&dlg, CSelfCmdTest::IDC_OPEN));
    EXPECT_FALSE(kiv::isItemEnabled(&dlg, CSelfCmdTest::IDC_CLOSE));
    dlg.OnBnClickedClose();
    dlg.OnBnClickedOpen();
    ASSERT_TRUE(Send(&dlg, QStringLiteral("01 03 00 00 00 0A"), true));
    EXPECT_EQ(Lines(&dlg, CSelfCmdTest::IDC_RECV_HISTORY).size(), 1);
    dlg.close();
  }
  EXPECT_EQ(theApp.m_PortList, QList<CQMR8642K_RS485*>{port});
  EXPECT_GE(port->m_hDevice, 0);
  EXPECT_TRUE(hook.messages().isEmpty());
}

TEST_F(SelfCmdTestTest, EveryWayOutClosesTheOwnPort) {
  struct Way {
    const char* name;
    std::function<void(CSelfCmdTest*)> leave;
  } ways[] = {
      {"close box", [](CSelfCmdTest* d) { d->close(); }},
      {"Esc", [](CSelfCmdTest* d) { d->reject(); }},
      {"destroyed", [](CSelfCmdTest*) {}},
  };
  for (const Way& w : ways) {
    auto dlg = OpenTester();
    dlg->show();
    w.leave(dlg.get());
    dlg.reset();
    EXPECT_TRUE(theApp.m_PortList.isEmpty()) << w.name;
  }
  // Enter does not end the dialog.
  auto dlg = OpenTester();
  dlg->show();
  kiv::test::pressEnter(dlg.get(), CSelfCmdTest::IDC_INTERVAL);
  EXPECT_TRUE(dlg->isVisible());
  EXPECT_EQ(theApp.m_PortList.size(), 1);
}

TEST_F(SelfCmdTestTest, ReopeningTakesOverTheListedPortAndModulesKeepItOpen) {
  kiv::DialogHook hook;
  auto* listed = new CQMR8642K_RS485;  // opened elsewhere, no module found on it
  listed->m_nComPort = kCom;
  listed->m_hDevice = QMR8642K_CreateDevice(kCom);
  ASSERT_TRUE(AppendPortObject(listed));
  auto dlg = OpenTester();
  EXPECT_EQ(dlg->Port(), listed);
  EXPECT_EQ(theApp.m_PortList.size(), 1);
  ASSERT_TRUE(Send(dlg.get(), QStringLiteral("01 03 00 00 00 0A"), true));
  EXPECT_EQ(Lines(dlg.get(), CSelfCmdTest::IDC_RECV_HISTORY).size(), 1);  // line settings applied
  // A search found a module meanwhile: neither "关闭" nor leaving closes it.
  listed->m_DeviceInfoList.push_back(_QMR8642K_DEVICE_INFO{});
  ASSERT_TRUE(click(dlg.get(), CSelfCmdTest::IDC_CLOSE));
  EXPECT_EQ(hook.messages(), QStringList{QStringLiteral("该串口底下存在设备，此处无权关闭串口")});
  dlg->reject();
  dlg.reset();
  EXPECT_EQ(theApp.m_PortList, QList<CQMR8642K_RS485*>{listed});
}

TEST_F(SelfCmdTestTest, TimedSendingRunsUntilTheDialogCloses) {
  kiv::DialogHook hook;
  auto dlg = OpenTester();
  dlg->show();
  type(dlg.get(), CSelfCmdTest::IDC_SEND_TEXT, QStringLiteral("01 04 00 00 00 02"));
  kiv::setCheck(dlg.get(), CSelfCmdTest::IDC_ADD_CRC, kiv::BST_CHECKED);
  type(dlg.get(), CSelfCmdTest::IDC_INTERVAL, QStringLiteral("5"));
  ASSERT_TRUE(click(dlg.get(), CSelfCmdTest::IDC_TIMED));
  ASSERT_TRUE(waitUntil([&] { return Lines(dlg.get(), CSelfCmdTest::IDC_RECV_HISTORY).size() >= 3; }));
  EXPECT_FALSE(kiv::isItemEnabled(dlg.get(), CSelfCmdTest::IDC_HEX_SEND));
  EXPECT_TRUE(dlg->WorkerRunning());
  dlg->close();
  EXPECT_FALSE(dlg->WorkerRunning());
  EXPECT_TRUE(theApp.m_PortList.isEmpty());
  EXPECT_TRUE(hook.messages().isEmpty());
}

// The interval edit keeps what was typed; a text that is no number from 0 to 9999999 gets the
// range box and nothing is sent (the tick goes), so no mistyped interval sends back to back.
TEST_F(SelfCmdTestTest, TimedSendingRefusesAnIntervalThatIsNoNumber) {
  const QString rangeBox = kiv::StoredRangeText({0, 9999999});
  for (const char* interval : {"abc-5", "abc", "-5", "", "10000000"}) {
    SCOPED_TRACE(interval);
    kiv::DialogHook hook;
    auto dlg = OpenTester();
    dlg->show();
    type(dlg.get(), CSelfCmdTest::IDC_SEND_TEXT, QStringLiteral("01 04 00 00 00 02"));
    // Typed key by key: the edit takes every key.
    ASSERT_TRUE(type(dlg.get(), CSelfCmdTest::IDC_INTERVAL, QString::fromLatin1(interval)));
    EXPECT_EQ(kiv::itemText(dlg.get(), CSelfCmdTest::IDC_INTERVAL), QString::fromLatin1(interval));
    FrameLog::instance().clear();
    ASSERT_TRUE(click(dlg.get(), CSelfCmdTest::IDC_TIMED));
    EXPECT_EQ(hook.messages(), QStringList{rangeBox});
    EXPECT_EQ(kiv::isChecked(dlg.get(), CSelfCmdTest::IDC_TIMED), kiv::BST_UNCHECKED);
    EXPECT_FALSE(dlg->WorkerRunning());
    kiv::test::processEvents();
    EXPECT_TRUE(FrameLog::instance().all().isEmpty());
  }
}

TEST_F(SelfCmdTestTest, WorkerMessageBoxIsShownByTheUiThread) {
  QList<QThread*> threads;
  QStringList texts;
  kiv::setDialogHandler([&](const kiv::DialogRequest& r) {
    threads << QThread::currentThread();
    texts << r.text;
    return kiv::DialogAnswer{};
  });
  auto dlg = OpenTester();
  kiv::setItemText(dlg.get(), CSelfCmdTest::IDC_SEND_TEXT, QString());
  ASSERT_TRUE(click(dlg.get(), CSelfCmdTest::IDC_TIMED));
  // The worker ends by itself; its end message removes the tick.
  ASSERT_TRUE(waitUntil([&] { return kiv::isChecked(dlg.get(), CSelfCmdTest::IDC_TIMED) == kiv::BST_UNCHECKED; }));
  kiv::setDialogHandler({});
  EXPECT_EQ(texts, QStringList{QStringLiteral("发送框无数据，退出定时发送")});
  EXPECT_EQ(threads, QList<QThread*>{QThread::currentThread()});
  EXPECT_TRUE(kiv::isItemEnabled(dlg.get(), CSelfCmdTest::IDC_HEX_SEND));
  // A second start after it ended is allowed (the finished thread is deleted). The tick goes with
  // the end message, which the thread posts before it returns: wait for the thread itself.
  ASSERT_TRUE(waitUntil([&] { return !dlg->WorkerRunning(); }));
  kiv::DialogHook hook;
  type(dlg.get(), CSelfCmdTest::IDC_SEND_TEXT, QStringLiteral("01 03 00 00 00 01"));
  EXPECT_EQ(dlg->StartWorker(0), 1);
  EXPECT_EQ(dlg->StartWorker(0), 0);
  EXPECT_EQ(hook.messages(), QStringList{QStringLiteral("线程正在进行，请先退出再进行通信")});
  dlg->StopWorker();
}

TEST_F(SelfCmdTestTest, DataAndStopBitsStayAValidPair) {
  kiv::DialogHook hook;
  CSelfCmdTest dlg;
  struct Step {
    int id, row;           // the box the user changes and the row chosen
    const char* message;   // "" = none
    int dataAfter, stopAfter;
  } steps[] = {
      {linebox::IDC_DATA_BITS, 0, "", 0, 0},                          // 5 bits, 1 stop bit
      {linebox::IDC_STOP_BITS, 1, "", 0, 1},                          // 5 + 1.5 is fine
      {linebox::IDC_DATA_BITS, 2, "此数据位下停止位不能是1.5", 2, 0},
      {linebox::IDC_STOP_BITS, 1, "此停止位下数据位只能是5", 2, 0},
      {linebox::IDC_STOP_BITS, 2, "", 2, 2},                          // 7 + 2 is fine
      {linebox::IDC_DATA_BITS, 0, "此数据位下停止位不能是2", 3, 2},
      {linebox::IDC_DATA_BITS, 0, "此数据位下停止位不能是2", 3, 2},
      {linebox::IDC_STOP_BITS, 0, "", 3, 0},
      {linebox::IDC_DATA_BITS, 0, "", 0, 0},
      {linebox::IDC_STOP_BITS, 2, "此停止位下数据位不能试5", 0, 0},
  };
  for (const Step& s : steps) {
    hook.clear();
    ASSERT_TRUE(kiv::test::choose(&dlg, s.id, s.row));
    EXPECT_EQ(hook.messages(), *s.message ? QStringList{QString::fromUtf8(s.message)} : QStringList{}) << s.message;
    EXPECT_EQ(kiv::comboSelection(kiv::comboItem(&dlg, linebox::IDC_DATA_BITS)), s.dataAfter) << s.message;
    EXPECT_EQ(kiv::comboSelection(kiv::comboItem(&dlg, linebox::IDC_STOP_BITS)), s.stopAfter) << s.message;
  }
}

TEST_F(SelfCmdTestTest, FunctionBoxShowsTheHelpOfTheSelectedCode) {
  CSelfCmdTest dlg;
  QComboBox* fn = kiv::comboItem(&dlg, CSelfCmdTest::IDC_FUNCTION);
  ASSERT_EQ(fn->count(), 8);
  EXPECT_EQ(fn->itemText(0), QStringLiteral("1 Read multiple coils status"));
  auto shown = [&] { return kiv::itemText(&dlg, CSelfCmdTest::IDC_FUNCTION_HELP); };
  EXPECT_EQ(shown(), FunctionHelpText(0).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
  ASSERT_TRUE(kiv::test::choose(&dlg, CSelfCmdTest::IDC_FUNCTION, 7));
  EXPECT_EQ(shown(), FunctionHelpText(7).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
}

TEST_F(SelfCmdTestTest, BuildersFillTheCommandBoxAndTheSendBoxTakesIt) {
  kiv::DialogHook hook;
  auto dlg = OpenTester();
  auto* byType = dlg->findChild<CMakeCmdByDeviceType*>();
  auto* byAddr = dlg->findChild<CMakeCmdByAddr*>();
  ASSERT_TRUE(byType && byAddr);
  auto make = [&] {
    kiv::setItemText(dlg.get(), CSelfCmdTest::IDC_COMMAND, QString());
    click(dlg.get(), CSelfCmdTest::IDC_MAKE);
    return kiv::itemText(dlg.get(), CSelfCmdTest::IDC_COMMAND);
  };
  auto withCrc = [](const char* head) {
    QByteArray b = QByteArray::fromHex(head);
    const int32_t crc = QMR8642K_CRCVerify(reinterpret_cast<const uint8_t*>(b.constData()), int(b.size()));
    b.append(char(crc >> 8)).append(char(crc));
    QString text;
    for (char c : b) text += QString::asprintf("%02x ", uint8_t(c));
    return text;
  };
  // The first model has no analog inputs.
  EXPECT_FALSE(kiv::isItemEnabled(byType, CMakeCmdByDeviceType::IDC_CHANNELS) &&
               kiv::comboSelection(kiv::comboItem(byType, CMakeCmdByDeviceType::IDC_CHANNELS)) >= 0);
  EXPECT_EQ(make(), QString());
  EXPECT_EQ(hook.messages(), QStringList{QStringLiteral("错误：此模块不支持AI采集功能！")});
  // QMR3444, id 1, 8 channels from 256: 16 input registers.
  ASSERT_TRUE(kiv::test::choose(byType, CMakeCmdByDeviceType::IDC_MODEL, 1));
  EXPECT_EQ(kiv::itemText(byType, CMakeCmdByDeviceType::IDC_REGISTER), QStringLiteral("256"));
  EXPECT_EQ(kiv::itemText(byType, CMakeCmdByDeviceType::IDC_CHANNELS), QStringLiteral("8"));
  EXPECT_EQ(make(), withCrc("010401000010"));
  // QMR3850N with 16 channels chosen: cut to its 7, read from its register 0.
  ASSERT_TRUE(kiv::test::choose(byType, CMakeCmdByDeviceType::IDC_MODEL, 10));
  ASSERT_TRUE(kiv::test::choose(byType, CMakeCmdByDeviceType::IDC_CHANNELS, 15));
  EXPECT_EQ(make(), withCrc("010400000007"));
  EXPECT_EQ(kiv::itemText(byType, CMakeCmdByDeviceType::IDC_CHANNELS), QStringLiteral("7"));
  // Back to the model without inputs: id and channel boxes go blank and disabled.
  ASSERT_TRUE(kiv::test::choose(byType, CMakeCmdByDeviceType::IDC_MODEL, 0));
  EXPECT_EQ(kiv::comboSelection(kiv::comboItem(byType, CMakeCmdByDeviceType::IDC_DEVICE_ID)), -1);
  EXPECT_FALSE(kiv::isItemEnabled(byType, CMakeCmdByDeviceType::IDC_DEVICE_ID));
  // "自定义采集": function 1, register 0, count 10.
  kiv::itemAs<QTabWidget>(dlg.get(), CSelfCmdTest::IDC_BUILDER_TAB)->setCurrentIndex(1);
  EXPECT_TRUE(byAddr->isVisible() || !dlg->isVisible());
  ASSERT_TRUE(kiv::test::choose(byAddr, CMakeCmdByAddr::IDC_COUNT, 9));
  EXPECT_EQ(make(), withCrc("01010000000a"));
  // Copied unchanged (trailing blank included) and accepted by the sender as it stands.
  ASSERT_TRUE(click(dlg.get(), CSelfCmdTest::IDC_COPY_TO_SEND));
  EXPECT_EQ(kiv::itemText(dlg.get(), CSelfCmdTest::IDC_SEND_TEXT), withCrc("01010000000a"));
  FrameLog::instance().clear();
  ASSERT_TRUE(click(dlg.get(), CSelfCmdTest::IDC_HEX_SEND));
  EXPECT_EQ(FrameLog::instance().all().size(), 1);
  EXPECT_EQ(FrameLog::instance().all().value(0).size(), 8);
}

// A time-out or a first register that is no number gets the range box: no port opened, no request
// built. A register past 16 bits is refused, not cut.
TEST_F(SelfCmdTestTest, ATimeOutOrRegisterThatIsNoNumberIsRefused) {
  kiv::DialogHook hook;
  {
    CSelfCmdTest dlg;
    ASSERT_TRUE(kiv::test::choose(&dlg, linebox::IDC_COM, kCom - 1));
    ASSERT_TRUE(type(&dlg, linebox::IDC_TIMEOUT, QString()));
    ASSERT_TRUE(click(&dlg, CSelfCmdTest::IDC_OPEN));
    EXPECT_EQ(hook.messages(), QStringList{QStringLiteral("请输入0~999999范围内的整数")});
    EXPECT_EQ(dlg.Port(), nullptr);
    EXPECT_TRUE(theApp.m_PortList.isEmpty());
  }
  auto dlg = OpenTester();
  auto* byType = dlg->findChild<CMakeCmdByDeviceType*>();
  auto* byAddr = dlg->findChild<CMakeCmdByAddr*>();
  ASSERT_TRUE(byType && byAddr);
  ASSERT_TRUE(kiv::test::choose(byType, CMakeCmdByDeviceType::IDC_MODEL, 1));  // QMR3444, 8 channels
  auto* tab = kiv::itemAs<QTabWidget>(dlg.get(), CSelfCmdTest::IDC_BUILDER_TAB);
  struct Case {
    int page;
    const char* reg;
    const char* built;  // "": refused
  };
  const Case cases[] = {{0, "", ""},      {0, "65536", ""}, {0, "65535", "0104ffff0010"},
                        {1, "", ""},      {1, "99999", ""}, {1, "0", "010300000001"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.page) + " " + c.reg);
    tab->setCurrentIndex(c.page);
    if (c.page == 1) {
      ASSERT_TRUE(kiv::test::choose(byAddr, CMakeCmdByAddr::IDC_FUNCTION, 2));
    }
    QWidget* page = c.page == 0 ? static_cast<QWidget*>(byType) : byAddr;
    ASSERT_TRUE(type(page, c.page == 0 ? int(CMakeCmdByDeviceType::IDC_REGISTER) : int(CMakeCmdByAddr::IDC_REGISTER),
                     QString::fromLatin1(c.reg)));
    kiv::setItemText(dlg.get(), CSelfCmdTest::IDC_COMMAND, QString());
    hook.clear();
    FrameLog::instance().clear();
    ASSERT_TRUE(click(dlg.get(), CSelfCmdTest::IDC_MAKE));
    EXPECT_TRUE(FrameLog::instance().all().isEmpty());
    if (!*c.built) {
      EXPECT_EQ(hook.messages(), QStringList{QStringLiteral("请输入0~65535范围内的整数")});
      EXPECT_EQ(kiv::itemText(dlg.get(), CSelfCmdTest::IDC_COMMAND), QString());
      continue;
    }
    EXPECT_TRUE(hook.messages().isEmpty());
    EXPECT_TRUE(kiv::itemText(dlg.get(), CSelfCmdTest::IDC_COMMAND)
                    .remove(QLatin1Char(' '))
                    .startsWith(QString::fromLatin1(c.built)));
  }
}

}  // namespace

namespace {

using namespace tester_test;

class DocumentCommandTest : public TesterTest {};

// The document's command runs the tester modally; what the user does in it is played from the
// modal loop.
TEST_F(DocumentCommandTest, TesterRunsModallyAndLeavesNoPortBehind) {
  bool seen = false;
  int listedWhileOpen = 0;
  QTimer::singleShot(0, [&] {
    auto* dlg = qobject_cast<CSelfCmdTest*>(QApplication::activeModalWidget());
    if (!dlg) return;
    seen = true;
    kiv::test::choose(dlg, linebox::IDC_COM, kCom - 1);
    kiv::test::click(dlg, CSelfCmdTest::IDC_OPEN);
    listedWhileOpen = int(theApp.m_PortList.size());
    dlg->reject();
  });
  m_doc->OnCommandTester();
  EXPECT_TRUE(seen);
  EXPECT_EQ(listedWhileOpen, 1);
  EXPECT_TRUE(theApp.m_PortList.isEmpty());
}

}  // namespace
