// Port settings page: start values, baud time-outs, data/stop-bit rules, gap warning, locking.
#include "app/CCOMInfoDlg.h"
#include "app/CKivApp.h"
#include "core/CQMR8642K_RS485.h"
#include "app/CRS485Doc.h"
#include "tests/support/DialogHook.h"
#include "tests/support/EventLoop.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QFocusEvent>
#include <QFile>
#include <QGroupBox>
#include <QMap>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSettings>
#include <gtest/gtest.h>

namespace {

class PortPageTest : public ::testing::Test {
 protected:
  void SetUp() override {
    kiv::test::app();
    // The page keeps its choices in the settings file: one of this test program, emptied per test.
    static const bool isolated = [] {
      QCoreApplication::setOrganizationName(QStringLiteral("kiv-port-tests"));
      QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, kiv::test::processTempDir());
      return true;
    }();
    (void)isolated;
    QSettings().remove(QStringLiteral("PortSettings"));
    theApp.m_pDoc = &doc;
    doc.m_nCurComPort = 4;
    page = std::make_unique<CCOMInfoDlg>();
    page->OnInitDialog();
  }
  void TearDown() override {
    page.reset();
    for (CQMR8642K_RS485* p : theApp.m_PortList) {
      p->StopMonitor();
      delete p;
    }
    theApp.m_PortList.clear();
    theApp.m_pDoc = nullptr;
  }
  void chooseStop(int index) {
    page->m_cbStopBits->setCurrentIndex(index);
    page->OnSelChangeStopBits(index);
  }
  void chooseData(int index) {
    page->m_cbDataBits->setCurrentIndex(index);
    page->OnSelChangeDataBits(index);
  }
  CRS485Doc doc;
  std::unique_ptr<CCOMInfoDlg> page;
  kiv::DialogHook hook;
};

TEST_F(PortPageTest, StartsWithTheDefaultSettings) {
  EXPECT_EQ(page->m_edPort->text(), QStringLiteral("COM4"));
  EXPECT_EQ(page->m_cbBaud->count(), 17);
  EXPECT_EQ(page->m_cbBaud->itemText(0), QStringLiteral("1200 bps"));
  EXPECT_EQ(page->m_cbBaud->itemText(16), QStringLiteral("750 kbps"));
  EXPECT_EQ(page->m_cbBaud->currentText(), QStringLiteral("9600 bps"));
  EXPECT_EQ(page->m_cbDataBits->currentText(), QStringLiteral("8"));
  EXPECT_EQ(page->m_cbStopBits->currentText(), QStringLiteral("1"));
  EXPECT_EQ(page->m_cbParity->currentText(), QStringLiteral("无校验"));
  EXPECT_EQ(page->m_edTimeout->text(), QStringLiteral("200"));
  EXPECT_EQ(page->m_edGap->text(), QStringLiteral("10"));
  EXPECT_TRUE(page->m_rbHide->isChecked());
  EXPECT_EQ(doc.m_nComPort, 4);
  EXPECT_EQ(doc.m_nBaudIndex, 3);
  EXPECT_EQ(doc.m_nTimeout, 200);
  EXPECT_EQ(doc.m_nPacketGap, 10);
  for (QLabel* picture : page->m_legend) {
    ASSERT_NE(picture, nullptr);
    EXPECT_FALSE(picture->pixmap().isNull());
  }
}

TEST_F(PortPageTest, BaudChoiceSetsItsTimeout) {
  struct Case {
    int baud;
    const char* timeout;
  } cases[] = {{1, "500"}, {3, "200"}, {0, "1000"}, {16, "200"}};
  for (const Case& c : cases) {
    page->m_cbBaud->setCurrentIndex(c.baud);
    page->OnSelChangeBaud(c.baud);
    EXPECT_EQ(page->m_edTimeout->text(), QString::fromLatin1(c.timeout)) << c.baud;
    EXPECT_EQ(doc.m_nTimeout, QString::fromLatin1(c.timeout).toInt()) << c.baud;
    EXPECT_EQ(doc.m_nBaudIndex, c.baud);
  }
  page->m_edTimeout->setText(QStringLiteral("350"));
  EXPECT_EQ(doc.m_nTimeout, 350);
}

TEST_F(PortPageTest, DataAndStopBitRules) {
  // 8 data bits + 1.5 stop bits.
  chooseStop(1);
  EXPECT_EQ(hook.messages(), QStringList({"此停止位下数据位只能是5"}));
  EXPECT_EQ(page->m_cbStopBits->currentText(), QStringLiteral("1"));
  EXPECT_EQ(doc.m_nStopBitsIndex, 0);
  hook.clear();

  // 5 data bits: 1.5 is fine, 2 is refused.
  chooseData(0);
  EXPECT_EQ(doc.m_nDataBitsIndex, 0);
  chooseStop(2);
  EXPECT_EQ(hook.messages(), QStringList({"此停止位下数据位不能试5"}));
  EXPECT_EQ(page->m_cbStopBits->currentIndex(), 0);
  chooseStop(1);
  EXPECT_EQ(doc.m_nStopBitsIndex, 1);
  hook.clear();

  // With 1.5 stop bits only 5 data bits stay.
  chooseData(3);
  EXPECT_EQ(hook.messages(), QStringList({"此数据位下停止位不能是1.5"}));
  EXPECT_EQ(page->m_cbDataBits->currentIndex(), 0);
  EXPECT_EQ(doc.m_nDataBitsIndex, 0);
  hook.clear();

  // 2 stop bits (with 8 data bits), then 5 data bits is refused.
  chooseStop(0);
  chooseData(3);
  chooseStop(2);
  EXPECT_EQ(hook.count(), 0);
  chooseData(0);
  EXPECT_EQ(hook.messages(), QStringList({"此数据位下停止位不能是2"}));
  EXPECT_EQ(page->m_cbDataBits->currentIndex(), 3);
  EXPECT_EQ(doc.m_nDataBitsIndex, 3);
  for (const kiv::DialogRequest& r : hook.requests()) EXPECT_EQ(r.caption, QStringLiteral("Kiv"));
}

TEST_F(PortPageTest, LargeGapWarnsAndIsStillTaken) {
  page->m_edGap->setText(QStringLiteral("30"));
  page->OnSetGap();
  EXPECT_EQ(hook.count(), 0);
  EXPECT_EQ(doc.m_nPacketGap, 30);
  page->m_edGap->setText(QStringLiteral("50"));
  page->OnSetGap();
  EXPECT_EQ(hook.messages(),
            QStringList({"设置警告：时间间隔设置过大，容易导致通信过慢。\r\n建议范围(<30)"}));
  EXPECT_EQ(doc.m_nPacketGap, 50);
}

// A time-out or gap that is no number is not taken: the gap's "设置" and leaving the time-out edit
// show the range box, and the line keeps what it has.
TEST_F(PortPageTest, TimeOutAndGapThatAreNoNumberAreRefusedAndNothingIsStored) {
  auto* port = new CQMR8642K_RS485;
  port->m_nComPort = 4;
  port->m_nPacketGap = 5;
  ASSERT_TRUE(AppendPortObject(port));
  const QStringList box{QStringLiteral("请输入0~999999范围内的整数")};
  for (const char* text : {"abc", ""}) {
    SCOPED_TRACE(text);
    hook.clear();
    page->m_edGap->setText(QString::fromLatin1(text));
    page->OnSetGap();
    EXPECT_EQ(hook.messages(), box);
    EXPECT_EQ(doc.m_nPacketGap, 10);
    EXPECT_EQ(port->m_nPacketGap, 5);

    hook.clear();
    page->m_edTimeout->setText(QString::fromLatin1(text));
    EXPECT_EQ(doc.m_nTimeout, 200);
    EXPECT_EQ(hook.count(), 0) << "no box while typing";
    QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
    QCoreApplication::sendEvent(page->m_edTimeout, &out);
    EXPECT_EQ(hook.messages(), box);
    EXPECT_EQ(page->m_edTimeout->text(), QStringLiteral("200"));
  }
  hook.clear();
  page->m_edGap->setText(QStringLiteral("0"));
  page->OnSetGap();
  EXPECT_EQ(port->m_nPacketGap, 0);
  page->m_edTimeout->setText(QStringLiteral("+70"));
  EXPECT_EQ(doc.m_nTimeout, 70);
  QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
  QCoreApplication::sendEvent(page->m_edTimeout, &out);
  EXPECT_EQ(hook.count(), 0);
}

TEST_F(PortPageTest, OpenPortWithModulesIsShownLockedOtherPortsEditable) {
  auto* port = new CQMR8642K_RS485;
  port->m_nComPort = 7;
  port->m_nBaudIndex = 7;
  port->m_nTimeout = 300;
  port->m_nPacketGap = 5;
  port->m_DeviceInfoList.push_back(_QMR8642K_DEVICE_INFO{0x3425, 0x2020, 0, 0x614, 1, 7, 0});
  ASSERT_TRUE(AppendPortObject(port));

  doc.m_nCurComPort = 7;
  page->ShowPort();
  EXPECT_EQ(page->m_edPort->text(), QStringLiteral("COM7"));
  EXPECT_EQ(page->m_cbBaud->currentText(), QStringLiteral("115.2 kbps"));
  EXPECT_EQ(page->m_edTimeout->text(), QStringLiteral("300"));
  EXPECT_EQ(page->m_edGap->text(), QStringLiteral("5"));
  for (QWidget* w : {static_cast<QWidget*>(page->m_cbBaud), static_cast<QWidget*>(page->m_cbDataBits),
                     static_cast<QWidget*>(page->m_cbStopBits), static_cast<QWidget*>(page->m_edTimeout),
                     static_cast<QWidget*>(page->m_cbParity), static_cast<QWidget*>(page->m_cbFlow)})
    EXPECT_FALSE(w->isEnabled());
  EXPECT_TRUE(page->m_rbShow->isEnabled());
  EXPECT_TRUE(page->m_btSetGap->isEnabled());

  // A port that is not open shows the previous settings, editable.
  doc.m_nCurComPort = 9;
  page->ShowPort();
  EXPECT_EQ(page->m_edPort->text(), QStringLiteral("COM9"));
  EXPECT_EQ(doc.m_nComPort, 9);
  EXPECT_EQ(page->m_cbBaud->currentText(), QStringLiteral("115.2 kbps"));
  EXPECT_TRUE(page->m_cbBaud->isEnabled());
  EXPECT_TRUE(page->m_edTimeout->isEnabled());
}

// What the user chose for a port (speed, data bits, time-out, gap, packet display) is shown for it
// at the next start; a port nothing was chosen for shows the previous port's settings, and a kept
// set the page could not have chosen is not taken.
TEST_F(PortPageTest, ChoicesForAPortAreShownAgainAtTheNextStart) {
  page->m_cbBaud->setCurrentIndex(7);
  page->OnSelChangeBaud(7);
  chooseData(2);
  page->m_cbParity->setCurrentIndex(1);
  page->OnSelChangeParity(1);
  page->m_edTimeout->setText(QStringLiteral("350"));
  page->m_edGap->setText(QStringLiteral("4"));
  page->OnSetGap();
  page->m_rbShow->click();
  ASSERT_TRUE(page->m_rbShow->isChecked());

  // The next start: a new document and page, the default settings first.
  CRS485Doc next;
  theApp.m_pDoc = &next;
  next.m_nCurComPort = 4;
  auto again = std::make_unique<CCOMInfoDlg>();
  again->OnInitDialog();
  again->ShowPort();
  EXPECT_EQ(again->m_cbBaud->currentText(), QStringLiteral("115.2 kbps"));
  EXPECT_EQ(again->m_cbDataBits->currentText(), QStringLiteral("7"));
  EXPECT_EQ(again->m_cbParity->currentText(), QStringLiteral("偶校验"));
  EXPECT_EQ(again->m_edTimeout->text(), QStringLiteral("350"));
  EXPECT_EQ(again->m_edGap->text(), QStringLiteral("4"));
  EXPECT_TRUE(again->m_rbShow->isChecked());
  EXPECT_EQ(again->m_bShowPackets, 1);
  EXPECT_EQ(next.m_nBaudIndex, 7);
  EXPECT_EQ(next.m_nDataBitsIndex, 2);
  EXPECT_EQ(next.m_nTimeout, 350);
  EXPECT_EQ(next.m_nPacketGap, 4);

  // Another port: the settings shown before, packets off; showing it keeps nothing for it.
  next.m_nCurComPort = 5;
  again->ShowPort();
  EXPECT_EQ(again->m_cbBaud->currentText(), QStringLiteral("115.2 kbps"));
  EXPECT_TRUE(again->m_rbHide->isChecked());
  EXPECT_FALSE(QSettings().contains(QStringLiteral("PortSettings/COM5")));

  // Sets no page makes (1.5 stop bits with 8 data bits, a speed past the list, a word) are not taken.
  for (const char* bad : {"3,3,1,0,0,200,10,0", "17,3,0,0,0,200,10,0", "3,3,0,0,0,abc,10,0", "3,3,0"}) {
    QSettings().setValue(QStringLiteral("PortSettings/COM6"), QString::fromLatin1(bad));
    next.m_nCurComPort = 6;
    again->ShowPort();
    EXPECT_EQ(next.m_nBaudIndex, 7) << bad;
    EXPECT_EQ(next.m_nStopBitsIndex, 0) << bad;
  }
  again.reset();
  theApp.m_pDoc = &doc;
}

// A simulated line not yet open shows its own settings, the ones its modules answer at.
TEST_F(PortPageTest, SimulatedLineShowsItsOwnSettings) {
  kiv::test::TempDir dir;
  QFile file(dir.file(QStringLiteral("line.ini")));
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write("[Line]\nBaud=57600\nDataBits=7\nParity=E\nStopBits=2\n[M]\nAddress=1\nModel=QMR-3425\n");
  file.close();
  constexpr int kCom = 58;
  ASSERT_NE(QMR8642K_SetPortSimulator(kCom, QFile::encodeName(file.fileName()).constData()), 0);
  doc.m_nCurComPort = kCom;
  page->ShowPort();
  EXPECT_EQ(page->m_cbBaud->currentText(), QStringLiteral("57.6 kbps"));
  EXPECT_EQ(doc.m_nBaudIndex, 6);
  EXPECT_EQ(doc.m_nDataBitsIndex, 2);
  EXPECT_EQ(doc.m_nParityIndex, 1);
  EXPECT_EQ(doc.m_nStopBitsIndex, 2);
  EXPECT_TRUE(page->m_cbBaud->isEnabled());
  QMR8642K_SetPortSimulator(kCom, nullptr);
}

// The page grows with the host (a maximized frame): its group boxes keep their size and place.
TEST_F(PortPageTest, ControlsKeepTheirSizeWhenThePageGrows) {
  page->adjustSize();
  page->show();
  kiv::test::processEvents();
  QMap<QString, QRect> before;
  for (QGroupBox* box : page->findChildren<QGroupBox*>()) before.insert(box->title(), box->geometry());
  ASSERT_GE(before.size(), 3);
  page->resize(1900, 1000);
  kiv::test::processEvents();
  for (QGroupBox* box : page->findChildren<QGroupBox*>())
    EXPECT_EQ(box->geometry(), before.value(box->title())) << box->title().toStdString();
}

}  // namespace
