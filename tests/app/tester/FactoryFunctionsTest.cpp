// Access code and the factory functions dialog against the simulated bus.
#include "tests/app/tester/TesterFixture.h"

#include "app/CLogin.h"
#include "app/CRS485Doc.h"
#include "app/CShellFunctions.h"
#include "app/LineSettingsControls.h"
#include "platform/DialogBuilder.h"
#include "tests/support/Drive.h"

#include <QApplication>
#include <QComboBox>
#include <QCoreApplication>
#include <QSettings>
#include <QTimer>

namespace {

using namespace tester_test;
using kiv::test::click;
using kiv::test::type;

// Drives the login and the factory functions dialog through their controls and checks message
// boxes, the log, the list of open ports and the simulated module's registers. The fixture stores
// a salted record of a known code in temporary settings, and the login compares typed codes with
// it. OpenFactory hands the port tests a dialog with its port already open. Modal dialogs are
// driven by timers queued before they run, and registers are read under the bus mutex.
const QByteArray kSalt = QByteArray::fromHex("00112233445566778899aabbccddeeff");

TEST(AccessCode, SaltedRecordMatchesOnlyItsCode) {
  const QString record = CLogin::MakeAccessCodeRecord(QStringLiteral("135790"), kSalt, 1000);
  EXPECT_TRUE(record.startsWith(QStringLiteral("pbkdf2-sha256$1000$00112233445566778899aabbccddeeff$")));
  EXPECT_FALSE(record.contains(QStringLiteral("135790")));
  EXPECT_NE(record, CLogin::MakeAccessCodeRecord(QStringLiteral("135790"), QByteArray(16, 'x'), 1000));
  struct Case {
    const char* code;
    bool ok;
  } cases[] = {{"135790", true}, {"135791", false}, {"035790", false}, {"13579", false}, {"1357900", false}, {"", false}};
  for (const Case& c : cases) EXPECT_EQ(CLogin::VerifyAccessCode(QString::fromLatin1(c.code), record), c.ok) << c.code;
  // Each of these must be refused although the code is the right one: texts without fields, an
  // iteration count of 0, an empty salt, another scheme name and a count of 99999999.
  for (const char* bad : {"", "plain", "135790", "pbkdf2-sha256$0$00$00", "pbkdf2-sha256$1000$$abcd",
                          "md5$1000$0011$0011", "pbkdf2-sha256$99999999$0011$0011"})
    EXPECT_FALSE(CLogin::VerifyAccessCode(QStringLiteral("135790"), QString::fromLatin1(bad))) << bad;
  // The built-in default is such a record, not a code.
  const QString def = CLogin::AccessCodeRecord();
  EXPECT_TRUE(def.startsWith(QStringLiteral("pbkdf2-sha256$")));
  EXPECT_EQ(def.split(QLatin1Char('$')).size(), 4);
}

class FactoryTest : public TesterTest {
 protected:
  // A default QSettings finds its file through the organization name and the user-scope path. Both
  // are therefore set before the record is stored, or it would land in the settings of whoever
  // runs the tests.
  void SetUp() override {
    TesterTest::SetUp();
    QCoreApplication::setOrganizationName(QStringLiteral("kiv-tester-tests"));
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, m_dir.path());
    QSettings().setValue(QLatin1String(CLogin::kSettingKey),
                         CLogin::MakeAccessCodeRecord(QStringLiteral("135790"), kSalt, 1000));
  }
  void TearDown() override {
    QSettings().remove(QLatin1String(CLogin::kSettingKey));
    TesterTest::TearDown();
  }
  // Box rows count from 0 while COM numbers and addresses count from 1, hence the - 1: address 1
  // is row 0. The click is checked with EXPECT because ASSERT needs a function that returns void.
  std::unique_ptr<CShellFunctions> OpenFactory(int address = 1) {
    auto dlg = std::make_unique<CShellFunctions>();
    kiv::test::choose(dlg.get(), linebox::IDC_COM, kCom - 1);
    kiv::test::choose(dlg.get(), CShellFunctions::IDC_ADDRESS, address - 1);
    EXPECT_TRUE(click(dlg.get(), CShellFunctions::IDC_OPEN));
    return dlg;
  }
  kiv::test::TempDir m_dir;
};

TEST_F(FactoryTest, LoginChecksLengthThenCodeAndOpensTheDialog) {
  kiv::DialogHook hook;
  CLogin login;
  EXPECT_EQ(kiv::itemText(&login, CLogin::IDC_USER), QStringLiteral("Admin"));
  EXPECT_FALSE(kiv::isItemEnabled(&login, CLogin::IDC_USER));
  int opened = 0;
  QObject::connect(&login, &CLogin::shellFunctionsOpened, [&](CShellFunctions* dlg) {
    ++opened;
    // The close is queued, so it runs from an event loop after this slot has returned. With dlg as
    // context the timer is dropped if the dialog is destroyed first.
    QTimer::singleShot(0, dlg, [dlg] { dlg->close(); });
  });
  login.show();
  struct Attempt {
    const char* code;
    const char* message;  // "" = accepted
  } attempts[] = {
      {"13579", "密码错误,应为6位数字,请重新输入!"},
      {"135791", "密码输入错误!"},
      {"1357a0", "密码错误,应为6位数字,请重新输入!"},  // the box takes digits only
      {"135790", ""},
  };
  // One login serves all attempts, so the accepted code must come last: it closes the dialog. Of
  // 1357a0 the box can keep five digits at most, which is why the length message is expected and
  // not the wrong-code one.
  for (const Attempt& a : attempts) {
    hook.clear();
    ASSERT_TRUE(type(&login, CLogin::IDC_CODE, QString::fromLatin1(a.code)));
    ASSERT_TRUE(click(&login, CLogin::IDC_LOGIN_OK));
    EXPECT_EQ(hook.messages(), *a.message ? QStringList{QString::fromUtf8(a.message)} : QStringList{}) << a.code;
    for (const QString& m : hook.messages()) EXPECT_FALSE(m.contains(QStringLiteral("135790")));
    EXPECT_EQ(login.isVisible(), *a.message != 0) << a.code;
  }
  EXPECT_EQ(opened, 1);
  EXPECT_EQ(login.result(), QDialog::Accepted);
  EXPECT_EQ(kiv::itemText(&login, CLogin::IDC_CODE), QString());
}

TEST_F(FactoryTest, OpensTheChosenPortAndWritesTheChannelCountOnlyWithinOneRegister) {
  kiv::DialogHook hook;
  auto dlg = OpenFactory();
  EXPECT_EQ(kiv::comboItem(dlg.get(), linebox::IDC_BAUD)->count(), 17);
  ASSERT_EQ(theApp.m_PortList.size(), 1);
  CQMR8642K_RS485* port = theApp.m_PortList.first();
  EXPECT_EQ(port->m_nComPort, kCom);
  EXPECT_EQ(port->m_nDataBitsIndex, 3);  // the library got 8: the 9600 8N1 module answers below
  EXPECT_FALSE(kiv::isItemEnabled(dlg.get(), CShellFunctions::IDC_OPEN));
  EXPECT_TRUE(kiv::isItemEnabled(dlg.get(), CShellFunctions::IDC_CLOSE));
  // Past the register or not a number: the range box, and the count written before stays.
  for (auto [typed, refused] : {std::pair{"16", false}, std::pair{"70000", true}, std::pair{"abc", true}}) {
    hook.clear();
    ASSERT_TRUE(type(dlg.get(), CShellFunctions::IDC_CHANNELS, QString::fromLatin1(typed)));
    ASSERT_TRUE(click(dlg.get(), CShellFunctions::IDC_SET_CHANNELS));
    EXPECT_EQ(hook.messages(), refused ? QStringList{QStringLiteral("请输入0~65535范围内的整数")} : QStringList{}) << typed;
    std::lock_guard l(m_bus->mutex());
    EXPECT_EQ(Module().holding[CShellFunctions::kChannelCountRegister], 16) << typed;
  }
  hook.clear();
  ASSERT_TRUE(type(dlg.get(), CShellFunctions::IDC_CHANNELS, QStringLiteral("16")));
  {
    // The block releases the bus mutex before the click, so it is not held while the write is
    // under way.
    std::lock_guard l(m_bus->mutex());
    Module().faults.silent = true;
  }
  ASSERT_TRUE(click(dlg.get(), CShellFunctions::IDC_SET_CHANNELS));
  EXPECT_EQ(hook.messages(), QStringList{QStringLiteral("设置通道失败")});
  // A failed channel write is reported by its box alone; the operation log stays empty, unlike
  // after a failed open.
  EXPECT_TRUE(LogMessages().isEmpty());
}

// The COM port is a valid choice here, so the empty time-out is the only reason for refusal. Open
// stays enabled to let the user correct the value and try again.
TEST_F(FactoryTest, ATimeOutThatIsNoNumberOpensNoPort) {
  kiv::DialogHook hook;
  CShellFunctions dlg;
  ASSERT_TRUE(kiv::test::choose(&dlg, linebox::IDC_COM, kCom - 1));
  ASSERT_TRUE(type(&dlg, linebox::IDC_TIMEOUT, QString()));
  ASSERT_TRUE(click(&dlg, CShellFunctions::IDC_OPEN));
  EXPECT_EQ(hook.messages(), QStringList{QStringLiteral("请输入0~999999范围内的整数")});
  EXPECT_TRUE(theApp.m_PortList.isEmpty());
  EXPECT_TRUE(kiv::isItemEnabled(&dlg, CShellFunctions::IDC_OPEN));
}

// The list is checked after dlg.reset(), so the dialog is destroyed in each case. The "destroyed"
// way does nothing beforehand, which leaves closing the port to the destructor alone.
TEST_F(FactoryTest, EveryWayOutClosesTheOwnPort) {
  struct Way {
    const char* name;
    std::function<void(CShellFunctions*)> leave;
  } ways[] = {
      {"close box", [](CShellFunctions* d) { d->close(); }},
      {"Esc", [](CShellFunctions* d) { d->reject(); }},
      {"Enter", [](CShellFunctions* d) { d->accept(); }},
      {"关闭", [](CShellFunctions* d) { kiv::test::click(d, CShellFunctions::IDC_CLOSE); }},
      {"destroyed", [](CShellFunctions*) {}},
  };
  for (const Way& w : ways) {
    auto dlg = OpenFactory();
    dlg->show();
    ASSERT_EQ(theApp.m_PortList.size(), 1) << w.name;
    w.leave(dlg.get());
    dlg.reset();
    EXPECT_TRUE(theApp.m_PortList.isEmpty()) << w.name;
  }
}

TEST_F(FactoryTest, LockedWhileTheSelectedPortHoldsModules) {
  CQMR8642K_RS485* port = OpenPortWithModule();
  // The current port must be set before the dialog is built: the box is expected straight after
  // construction, with no click. The port belongs to the document side, so it must still be listed
  // and hold its device handle once the dialog is gone.
  m_doc->m_nCurComPort = kCom;
  kiv::DialogHook hook;
  {
    CShellFunctions dlg;
    EXPECT_EQ(hook.messages(), QStringList{QStringLiteral("串口已被打开，请关闭串口再重新设置！")});
    for (int id : {int(CShellFunctions::IDC_OPEN), int(CShellFunctions::IDC_CLOSE), int(CShellFunctions::IDC_CHANNELS),
                   int(CShellFunctions::IDC_SET_CHANNELS), int(linebox::IDC_COM), int(linebox::IDC_BAUD)})
      EXPECT_FALSE(kiv::isItemEnabled(&dlg, id)) << id;
    EXPECT_EQ(kiv::itemText(&dlg, linebox::IDC_COM), QStringLiteral("COM%1").arg(kCom));
    dlg.close();
  }
  EXPECT_EQ(theApp.m_PortList, QList<CQMR8642K_RS485*>{port});
  EXPECT_GE(port->m_hDevice, 0);
}

TEST_F(FactoryTest, ReopeningNeverMakesASecondPortObjectAndFailuresAreLogged) {
  kiv::DialogHook hook;
  // This object is listed with a device handle before the dialog opens the same COM number. The
  // dialog has to work through it, so the list must still hold this one pointer afterwards.
  auto* listed = new CQMR8642K_RS485;
  listed->m_nComPort = kCom;
  listed->m_hDevice = QMR8642K_CreateDevice(kCom);
  ASSERT_TRUE(AppendPortObject(listed));
  auto dlg = OpenFactory();
  EXPECT_EQ(theApp.m_PortList, QList<CQMR8642K_RS485*>{listed});
  ASSERT_TRUE(type(dlg.get(), CShellFunctions::IDC_CHANNELS, QStringLiteral("8")));
  ASSERT_TRUE(click(dlg.get(), CShellFunctions::IDC_SET_CHANNELS));
  EXPECT_TRUE(hook.messages().isEmpty());
  // A module found meanwhile keeps the port open.
  listed->m_DeviceInfoList.push_back(_QMR8642K_DEVICE_INFO{});
  dlg->close();
  EXPECT_EQ(hook.messages(), QStringList{QStringLiteral("该串口底下存在设备，此处无权关闭串口")});
  EXPECT_EQ(theApp.m_PortList, QList<CQMR8642K_RS485*>{listed});
  dlg.reset();
  // A COM number without a line: logged, the settings stay editable.
  qmr::setPortBus(kCom + 1, nullptr);
  CShellFunctions other;
  // Row kCom is COM kCom + 1, the number whose bus was just taken away.
  kiv::test::choose(&other, linebox::IDC_COM, kCom);
  ASSERT_TRUE(click(&other, CShellFunctions::IDC_OPEN));
  EXPECT_EQ(LogMessages(), QStringList{QStringLiteral("打开串口失败")});
  EXPECT_EQ(m_log->ItemText(0, 1), QStringLiteral("串口"));
  EXPECT_EQ(m_log->ItemText(0, 2), QString::number(kCom + 1));
  EXPECT_TRUE(kiv::isItemEnabled(&other, CShellFunctions::IDC_OPEN));
  EXPECT_EQ(theApp.m_PortList.size(), 1);
}

}  // namespace

namespace {

using namespace tester_test;

class FactoryCommandTest : public FactoryTest {};

// OnInternalFunctions returns only after its dialogs have ended, so the whole session is queued
// before the call. The first timer fires while the login is modal and types the code; accepting it
// emits the signal, whose slot queues a second timer for the factory dialog. That one opens the
// port, writes 12 and closes the dialog, which lets the command return. The captured locals
// outlive both timers for the same reason.
TEST_F(FactoryCommandTest, DocumentCommandRunsLoginThenTheFactoryDialog) {
  m_doc->m_bCanInternal = 1;
  bool factoryShown = false;
  QTimer::singleShot(0, [&] {
    auto* login = qobject_cast<CLogin*>(QApplication::activeModalWidget());
    if (!login) return;
    QObject::connect(login, &CLogin::shellFunctionsOpened, [&](CShellFunctions* dlg) {
      QTimer::singleShot(0, dlg, [&, dlg] {
        // True only if the factory dialog is the active modal window at this moment, so a dialog
        // that was merely created does not pass.
        factoryShown = QApplication::activeModalWidget() == dlg;
        kiv::test::choose(dlg, linebox::IDC_COM, kCom - 1);
        kiv::test::click(dlg, CShellFunctions::IDC_OPEN);
        kiv::test::type(dlg, CShellFunctions::IDC_CHANNELS, QStringLiteral("12"));
        kiv::test::click(dlg, CShellFunctions::IDC_SET_CHANNELS);
        dlg->close();
      });
    });
    kiv::test::type(login, CLogin::IDC_CODE, QStringLiteral("135790"));
    kiv::test::click(login, CLogin::IDC_LOGIN_OK);
  });
  m_doc->OnInternalFunctions();
  EXPECT_TRUE(factoryShown);
  {
    std::lock_guard l(m_bus->mutex());
    EXPECT_EQ(Module().holding[CShellFunctions::kChannelCountRegister], 12);
  }
  EXPECT_TRUE(theApp.m_PortList.isEmpty());
}

}  // namespace
