// The DI/DO page against a simulated eight-in/eight-out module: both sides read the module, the
// DO side's masks and "自动读取" box, and the DI side's mode requests.
#include "dialogs/digital/CDOChannelPage.h"
#include "pages/base/CEnTabCtrl.h"
#include "pages/dio_newer/CDIChannelPage.h"
#include "pages/dio_newer/CNewerDIPage.h"
#include "dialogs/digital/CNewerDOPage.h"
#include "pages/dio_newer/NewerDOModels.h"
#include "pages/dio_newer/CQMR3647N.h"
#include "pages/base/CSaveDataDlg_csv.h"
#include "pages/dio_newer/Pages.h"
#include "platform/CodePage.h"
#include "platform/DialogBuilder.h"
#include "platform/StatePicture.h"
#include "protocol/CallMap.h"
#include "tests/support/Drive.h"
#include "tests/support/EventLoop.h"
#include "tests/support/FailWritesAt.h"
#include "tests/pages/dio_newer/DIDOFixture.h"
#include "tests/support/SimulatedPort.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QFile>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>

using namespace qmrmap;
using namespace kiv::dio_newer;
namespace di = kiv::dio_newer::diids;

namespace {

constexpr uint32_t k3647N = 0x2647;
constexpr int kAddress = 1;

class DIDOPage : public diodotest::DIDOFixture {
 protected:
  void SetUp() override {
    UseModule(k3647N, kAddress);
    DIDOFixture::SetUp();
  }
  CQMR3647N* Open() { return OpenDIDO<CQMR3647N>(k3647N, kAddress); }
  unsigned Mask(int block) {
    unsigned mask = 0;
    for (int ch = 0; ch < 16; ++ch) mask |= (Value(kAddress, block, ch) & 1u) << ch;
    return mask;
  }
  // Multiple writes to block since the last call.
  int Writes(int block) {
    int n = 0;
    for (const QByteArray& f : SentFrames()) {
      if (f.size() < 6 || uint8_t(f[1]) != 16) continue;
      const int reg = uint8_t(f[2]) << 8 | uint8_t(f[3]);
      n += reg >= blockAddr(block, 0) && reg < blockAddr(block + 1, 0);
    }
    return n;
  }
  static bool Shown(QWidget* w, int id) { return kiv::item(w, id) && !kiv::item(w, id)->isHidden(); }
};

TEST_F(DIDOPage, OpeningFillsEightTabsOnEachSideAndAFrequencyChannelShowsTenths) {
  SetValue(kAddress, bDiCount, 2, 1234);
  CQMR3647N* p = Open();
  ASSERT_TRUE(p && p->DISide());
  CNewerDIPage* in = p->DISide();
  EXPECT_EQ(in->Tabs()->GetItemCount(), 8);
  EXPECT_EQ(p->DOSide()->Tabs()->GetItemCount(), 8);
  EXPECT_EQ(in->Model().channelPage, &kDIChannel3647N);
  // The eight-input form has no filter rows; the safe-communication settings are the DO side's only.
  EXPECT_EQ(kiv::item(in, di::kFilter), nullptr);
  EXPECT_EQ(kiv::item(in, dipageids::kSafeTime), nullptr);
  EXPECT_NE(kiv::item(p->DOSide(), ids::kSafeTime), nullptr);

  in->Tabs()->setCurrentIndex(2);
  SentFrames();
  ASSERT_TRUE(kiv::test::choose(in->ChannelPage(2), di::kMode, 4));
  EXPECT_EQ(Writes(bDiMode), 1);
  EXPECT_EQ(Value(kAddress, bDiMode, 2), 4u);
  for (int ch : {0, 1, 3, 7}) EXPECT_EQ(Value(kAddress, bDiMode, ch), 0u) << ch;
  EXPECT_EQ(kiv::itemText(in->ChannelPage(2), di::kFrequency), "123.4");
  EXPECT_TRUE(Shown(in->ChannelPage(2), di::kFrequency));
  EXPECT_FALSE(Shown(in->ChannelPage(2), di::kCount));
}

// The first pass gives every input its state and reversal, whatever its mode: switched to plain
// input later, a latch or frequency channel shows the module's reversal and state, not defaults.
TEST_F(DIDOPage, EveryInputGetsItsStateAndReversalFromTheFirstPass) {
  const struct {
    int ch;
    uint32_t mode;
  } cases[] = {{2, 2}, {5, 3}, {6, 4}};
  for (const auto& c : cases) {
    SetValue(kAddress, bDiMode, c.ch, c.mode);
    SetValue(kAddress, bDiReverse, c.ch, 1);
    SetValue(kAddress, bDiState, c.ch, 1);
  }
  CQMR3647N* p = Open();
  ASSERT_TRUE(p && p->DISide());
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "DI" << c.ch << " in mode " << c.mode);
    CDIChannelPage* sub = p->DISide()->ChannelPage(c.ch);
    EXPECT_TRUE(kiv::itemAs<QCheckBox>(sub, di::kReverse)->isChecked());
    EXPECT_EQ(kiv::itemAs<kiv::StatePicture>(sub, di::kStateLamp)->state(), kiv::PictureState::On);
  }
}

// The DI side and its sub-pages are made with the page's row: their log rows carry its model text.
TEST_F(DIDOPage, TheDISidesSubPageLogsUnderThePagesModelText) {
  SetValue(kAddress, bDiMode, 3, 3);  // high-to-low latch
  CQMR3647N* p = Open();
  ASSERT_TRUE(p && p->DISide());
  WithModule(kAddress, [&](sim::SimModule& m, sim::CallModule&) { return m.faults.exception = 4; });
  ASSERT_TRUE(kiv::test::click(p->DISide()->ChannelPage(3), di::kClearLatch));
  EXPECT_EQ(LogModel("清除锁存状态失败!"), "QMR-3647N");
}

TEST_F(DIDOPage, MasksKeepTheEightOutputsOnly) {
  struct Case {
    const char* typed;
    unsigned written;
    const char* shown;
  };
  const Case cases[] = {{"1f", 0x1F, "1F"}, {"100", 0, "00"}, {"0x81", 0x81, "81"}};  // shown: the mask taken
  CQMR3647N* p = Open();
  ASSERT_TRUE(p && p->DOSide());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    for (int ch = 0; ch < 8; ++ch) SetValue(kAddress, bDoSafe, ch, 1);
    ClearLog();
    ASSERT_TRUE(kiv::test::type(p->DOSide(), ids::kSafeMask, QString::fromUtf8(c.typed)));
    ASSERT_TRUE(kiv::test::click(p->DOSide(), ids::kSetSafe));
    EXPECT_EQ(Mask(bDoSafe), c.written);
    EXPECT_EQ(LogTexts(), QStringList({"设置安全值成功"}));
    EXPECT_EQ(kiv::itemText(p->DOSide(), ids::kSafeMask), QString::fromUtf8(c.shown));
  }
}

// A refused mask read is logged and shows no mask; the other mask still shows.
TEST_F(DIDOPage, AFailedSafeReadIsLoggedAndLeavesItsEditEmpty) {
  for (int ch = 0; ch < 8; ++ch) SetValue(kAddress, bDoPowerOn, ch, ch == 0 || ch == 7);
  WithModule(kAddress, [](sim::SimModule& m, sim::CallModule&) {
    m.attach(std::make_unique<kiv::test::FailReadsAt>(blockAddr(bDoSafe, 0), kBlockStride));
    return 0;
  });
  CQMR3647N* p = Open();
  ASSERT_TRUE(p && p->DOSide());
  EXPECT_TRUE(LogTexts().contains(QStringLiteral("读取安全值失败"))) << LogTexts().join('|').toStdString();
  EXPECT_FALSE(LogTexts().contains(QStringLiteral("读取上电值失败")));
  EXPECT_EQ(kiv::itemText(p->DOSide(), ids::kSafeMask), QString());
  EXPECT_EQ(kiv::itemText(p->DOSide(), ids::kPowerOnMask), QStringLiteral("81"));
}

TEST_F(DIDOPage, TheAutoReadBoxStopsAndRestartsBothPollersAndClosingEndsThem) {
  CQMR3647N* p = Open();
  ASSERT_TRUE(p && p->DISide());
  ASSERT_TRUE(p->DISide()->PollerRunning() && p->DOSide()->PollerRunning());
  ASSERT_TRUE(kiv::test::click(p->DOSide(), p->DOSide()->Model().autoReadId));
  EXPECT_FALSE(p->DISide()->PollerRunning());
  EXPECT_FALSE(p->DOSide()->PollerRunning());
  ASSERT_TRUE(kiv::test::click(p->DOSide(), p->DOSide()->Model().autoReadId));
  EXPECT_TRUE(p->DISide()->PollerRunning());
  EXPECT_TRUE(p->DOSide()->PollerRunning());
  p->DestroyWindow();
  EXPECT_FALSE(p->DISide()->PollerRunning());
  EXPECT_FALSE(p->DOSide()->PollerRunning());
}

TEST_F(DIDOPage, WithoutAPortThePageStaysEmpty) {
  const kiv::pages::PageRow* row = kiv::pages::FindPageRow(k3647N);
  auto* p = new CQMR3647N(*row, kCom + 1, kAddress);
  m_pages.push_back(p);
  p->SetContext(Context());
  p->Create(row->templateId, nullptr);
  EXPECT_EQ(p->DISide(), nullptr);
  EXPECT_EQ(p->DOSide(), nullptr);
  p->DestroyWindow();
  EXPECT_TRUE(SentFrames().empty());
  EXPECT_TRUE(LogTexts().isEmpty());
}

// The DO sub-page computes the pulse frequency and duty from the two widths in ms, read as
// decimal fractions, into its own edits.
TEST_F(DIDOPage, PulseWidthsGiveFrequencyAndDuty) {
  namespace subids = kiv::digital::doids;
  struct Case {
    const char *low, *high, *frequency, *duty;
  };
  const Case cases[] = {{"1", "1", "500.000", "50.000"}, {"0", "0", "", ""}, {"750", "250", "1.000", "25.000"},
                        {"0.5", "1.5", "500.000", "75.000"},
                        // A width not read (nor typed): nothing is computed from the other.
                        {"", "7", "", ""}, {"3", "", "", ""}};
  CQMR3647N* p = Open();
  ASSERT_TRUE(p && p->DOSide());
  CDOChannelPage* sub = p->DOSide()->ChannelPage(0);
  const kiv::digital::SDOChannelPageIds& own = *sub->Model().ids;
  EXPECT_EQ(own.frequency, 2569);
  EXPECT_EQ(kiv::item(sub, subids::kFrequency), nullptr);
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.low << "/" << c.high);
    ASSERT_TRUE(kiv::test::type(sub, subids::kLowWidth, QString::fromUtf8(c.low)));
    ASSERT_TRUE(kiv::test::type(sub, subids::kHighWidth, QString::fromUtf8(c.high)));
    EXPECT_EQ(kiv::itemText(sub, own.frequency), QString::fromUtf8(c.frequency));
    EXPECT_EQ(kiv::itemText(sub, own.duty), QString::fromUtf8(c.duty));
  }
}

// A refused width write leaves its edit on the module's width, and the frequency and duty computed
// from it follow.
TEST_F(DIDOPage, ARefusedWidthWriteShowsTheModulesWidthAndWhatIsComputedFromIt) {
  namespace subids = kiv::digital::doids;
  struct Case {
    const char* name;
    int block, edit;
    int (*button)(const kiv::digital::SDOChannelPageIds&);
    const char* row;
  };
  const Case cases[] = {
      {"low", bDoWidthLow, subids::kLowWidth, [](const auto& own) { return own.setLowWidth; }, "设置DO低电平宽度失败!"},
      {"high", bDoWidthHigh, subids::kHighWidth, [](const auto& own) { return own.setHighWidth; }, "设置DO高电平宽度失败!"},
  };
  SetValue(kAddress, bDoMode, 0, 3);  // pulses
  SetValue(kAddress, bDoWidthLow, 0, 750);
  SetValue(kAddress, bDoWidthHigh, 0, 250);
  CQMR3647N* p = Open();
  ASSERT_TRUE(p && p->DOSide());
  CDOChannelPage* sub = p->DOSide()->ChannelPage(0);
  const kiv::digital::SDOChannelPageIds& own = *sub->Model().ids;
  ASSERT_EQ(kiv::itemText(sub, own.frequency), "1.000");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ClearLog();
    WithModule(kAddress, [&](sim::SimModule& m, sim::CallModule&) {
      m.attach(std::make_unique<kiv::test::FailWritesAt>(blockAddr(c.block, 0), kBlockStride, 1));
      return 0;
    });
    ASSERT_TRUE(kiv::test::type(sub, c.edit, "1"));
    ASSERT_TRUE(kiv::test::click(sub, c.button(own)));
    EXPECT_EQ(LogTexts(), QStringList{QString::fromUtf8(c.row)});
    EXPECT_EQ(kiv::itemText(sub, c.edit), c.block == bDoWidthLow ? "750" : "250") << "what the module holds";
    EXPECT_EQ(kiv::itemText(sub, own.frequency), "1.000");
    EXPECT_EQ(kiv::itemText(sub, own.duty), "25.000");
  }
}

// The DO tab's own buttons: stop writes a pulse count of 1 (0 would mean endless pulses), the
// append stop a count of 0, the delay button the shown channel's delay.
TEST_F(DIDOPage, TheDOTabsButtonsWriteTheirChannel) {
  namespace subids = kiv::digital::doids;
  struct Case {
    const char* name;
    int edit;
    const char* typed;
    int (*button)(const kiv::digital::SDOChannelPageIds&);
    int block;
    uint32_t written;
  };
  const Case cases[] = {
      {"stop", 0, "", [](const auto&) { return subids::kStopPulse; }, bDoPulseCount, 1},
      {"stop append", 0, "", [](const auto& own) { return own.stopAppend; }, bDoPulseAdd, 0},
      {"delay", subids::kDelay, "120", [](const auto& own) { return own.setDelay; }, bDoDelayLH, 120},
  };
  SetValue(kAddress, bDoMode, 3, 1);
  SetValue(kAddress, bDoPulseCount, 3, 9);
  SetValue(kAddress, bDoPulseAdd, 3, 9);
  CQMR3647N* p = Open();
  ASSERT_TRUE(p && p->DOSide());
  p->DOSide()->Tabs()->setCurrentIndex(3);
  CDOChannelPage* sub = p->DOSide()->ChannelPage(3);
  ClearLog();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.edit) {
      ASSERT_TRUE(kiv::test::type(sub, c.edit, QString::fromUtf8(c.typed)));
    }
    ASSERT_TRUE(kiv::test::click(sub, c.button(*sub->Model().ids)));
    EXPECT_EQ(Value(kAddress, c.block, 3), c.written);
  }
  EXPECT_TRUE(LogTexts().isEmpty()) << LogTexts().join('|').toStdString();
}

// A done apply-to-all reads the outputs' parameters from the module again (widths among them).
TEST_F(DIDOPage, ADOApplyToAllReadsTheModulesParametersAgain) {
  namespace subids = kiv::digital::doids;
  CQMR3647N* p = Open();
  ASSERT_TRUE(p && p->DOSide());
  CDOChannelPage* sub = p->DOSide()->ChannelPage(0);
  ASSERT_TRUE(kiv::test::choose(sub, subids::kMode, 1));
  SentFrames();
  ASSERT_TRUE(kiv::test::click(sub, subids::kApplyToAll));
  EXPECT_EQ(Value(kAddress, bDoMode, 7), 1u);
  bool widthsRead = false;
  EXPECT_TRUE(kiv::test::waitUntil([&] {
    for (const QByteArray& f : SentFrames())
      widthsRead |= f.size() >= 6 && (f[1] == 3 || f[1] == 4) &&
                    (uint8_t(f[2]) << 8 | uint8_t(f[3])) == blockAddr(bDoWidthHigh, 0);
    return widthsRead;
  }));
}

// An apply-to-all on a DI tab reads the whole module again: the DO tabs show what the module holds.
TEST_F(DIDOPage, ADIApplyToAllReadsTheOutputsAgainAndRefillsTheirTabs) {
  namespace subids = kiv::digital::doids;
  CQMR3647N* p = Open();
  ASSERT_TRUE(p && p->DISide() && p->DOSide());
  CDOChannelPage* out = p->DOSide()->ChannelPage(0);
  ASSERT_EQ(kiv::comboSelection(kiv::comboItem(out, subids::kMode)), 0);
  SetValue(kAddress, bDoMode, 0, 1);  // changed behind the page
  SetValue(kAddress, bDoDelayLH, 0, 45);
  ASSERT_TRUE(kiv::test::choose(p->DISide()->ChannelPage(0), di::kMode, 0));
  ASSERT_TRUE(kiv::test::click(p->DISide()->ChannelPage(0), di::kApplyToAll));
  EXPECT_TRUE(kiv::test::waitUntil([&] {
    return p->DOSide()->Shared().modes[0].ValueOr(-1) == 1 && kiv::comboSelection(kiv::comboItem(out, subids::kMode)) == 1 &&
           kiv::itemText(out, subids::kDelay) == "45";
  }));
  EXPECT_TRUE(LogTexts().filter(QStringLiteral("失败")).isEmpty()) << LogTexts().join('|').toStdString();
}

// Unlike the sixteen-input page, a refused start leaves the counter stopped: no count is polled.
TEST_F(DIDOPage, ARefusedStartOfCountingPollsNoCount) {
  for (bool refused : {false, true}) {
    SCOPED_TRACE(refused ? "start refused" : "start done");
    for (int ch = 0; ch < 8; ++ch) SetValue(kAddress, bDiMode, ch, 1);
    SetValue(kAddress, bDiCount, 0, 77);
    SetValue(kAddress, bDiState, 1, 0);
    CQMR3647N* p = Open();
    ASSERT_TRUE(p && p->DISide());
    CDIChannelPage* sub = p->DISide()->ChannelPage(0);
    EXPECT_EQ(kiv::itemText(sub, di::kCount), "77");
    SetValue(kAddress, bDiCount, 0, 78);
    WithModule(kAddress, [&](sim::SimModule& m, sim::CallModule&) { return m.faults.exception = refused ? 4 : 0; });
    ASSERT_TRUE(kiv::test::click(sub, di::kCountRun));
    WithModule(kAddress, [&](sim::SimModule& m, sim::CallModule&) { return m.faults.exception = 0; });
    EXPECT_EQ(LogCount("设置计数器使能失败!"), refused ? 1 : 0);
    EXPECT_EQ(p->DISide()->Shared().counterEnables[0], refused ? 0 : 1);
    // A poll cycle after the click: it reads the states, then the shown channel's count.
    SetValue(kAddress, bDiState, 1, 1);
    auto* lamp = kiv::itemAs<kiv::StatePicture>(p->DISide(), dipageids::kFirstLamp + 1);
    ASSERT_TRUE(kiv::test::waitUntil([&] { return lamp->state() == kiv::PictureState::On; }));
    const char* shown = refused ? "77" : "78";
    EXPECT_TRUE(kiv::test::waitUntil([&] { return kiv::itemText(sub, di::kCount) == shown; }));
    ClosePage(p);
    ClearLog();
  }
}

// A CSV field as the files hold it: the CP936 bytes, blanks up to 19 bytes, a comma.
QByteArray Field(const QString& text) {
  QByteArray bytes = kiv::codepage::toCp936(text);
  if (bytes.size() < 19) bytes += QByteArray(19 - bytes.size(), ' ');
  return bytes + ',';
}
QByteArray Fields(std::initializer_list<QString> texts) {
  QByteArray line;
  for (const QString& t : texts) line += Field(t);
  return line;
}
QList<QByteArray> Lines(const QString& path) {
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly)) return {};
  QList<QByteArray> lines = f.readAll().split('\n');
  if (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();
  for (QByteArray& l : lines) l.chop(l.endsWith('\r') ? 1 : 0);
  return lines;
}

// Headers follow the modes; each row starts with the time. A DI row holds what its poll read: every
// input's state (a latch channel records its state), the shown channel's raw 0.1 Hz frequency, and
// nothing for a counter not shown (its count is not read by the poll).
TEST_F(DIDOPage, RecordingWritesDOAndDIFilesWithHeadersOfTheModes) {
  SetValue(kAddress, bDoMode, 1, 3);
  SetValue(kAddress, bDoMode, 7, 1);
  SetValue(kAddress, bDoState, 0, 1);
  SetValue(kAddress, bDiMode, 0, 4);
  SetValue(kAddress, bDiCount, 0, 1234);
  SetValue(kAddress, bDiMode, 2, 1);
  SetValue(kAddress, bDiCount, 2, 99);
  SetValue(kAddress, bDiMode, 3, 2);
  SetValue(kAddress, bDiState, 3, 1);
  SetValue(kAddress, bDiLatch, 3, 0);
  CQMR3647N* p = Open();
  ASSERT_TRUE(p && p->Recorder());
  QTemporaryDir dir;
  m_boxes.answerPath(dir.filePath(QStringLiteral("rows.csv")));
  kiv::itemAs<QPushButton>(p->Recorder(), IDC_SAVE_BROWSE)->click();
  const QString doFile = p->Recorder()->GetPath(8), diFile = p->Recorder()->GetPath(4);
  EXPECT_EQ(doFile, dir.filePath(QStringLiteral("rows_DO.csv")));
  kiv::itemAs<QCheckBox>(p->Recorder(), IDC_SAVE_ENABLE)->click();
  ASSERT_TRUE(kiv::test::waitUntil([&] { return Lines(diFile).size() >= 2 && Lines(doFile).size() >= 2; }));
  kiv::itemAs<QCheckBox>(p->Recorder(), IDC_SAVE_ENABLE)->click();

  const QList<QByteArray> out = Lines(doFile), in = Lines(diFile);
  ASSERT_GE(out.size(), 2);
  EXPECT_EQ(out[0], Fields({"Time", "DO0(立即输出)", "DO1(脉冲输出)", "DO2(立即输出)", "DO3(立即输出)", "DO4(立即输出)",
                            "DO5(立即输出)", "DO6(立即输出)", "DO7(低到高延时输出)"}));
  EXPECT_EQ(in[0], Fields({"Time", "DI0(频率)", "DI1(DI输入)", "DI2(计数器)", "DI3(低到高锁存)", "DI4(DI输入)",
                           "DI5(DI输入)", "DI6(DI输入)", "DI7(DI输入)"}));
  for (const QByteArray& line : out + in) EXPECT_EQ(line.size(), 9 * 20) << line.constData();
  // Rows: the time field, then the values.
  EXPECT_EQ(out[1].mid(20), Fields({"1", "0", "0", "0", "0", "0", "0", "0"}));
  EXPECT_EQ(in[1].mid(20), Fields({"1234", "0", "", "1", "0", "0", "0", "0"}));
  for (const QByteArray& row : {out[1], in[1]})
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\d{4}-\\d\\d-\\d\\d:\\d\\d-\\d\\d-\\d\\d *,$"))
                    .match(QString::fromLatin1(row.left(20))).hasMatch())
        << row.left(20).constData();
}

}  // namespace

namespace {

// An input mode whose read was refused gives its column no mode: the DI file's header is written
// once the outputs' modes are read, and claims no mode the module never gave.
TEST_F(DIDOPage, AnInputModeNotReadGivesItsColumnNoMode) {
  WithModule(kAddress, [](sim::SimModule& m, sim::CallModule&) {
    m.attach(std::make_unique<kiv::test::FailReadsAt>(blockAddr(bDiMode, 0), kBlockStride));
  });
  CQMR3647N* p = Open();
  ASSERT_TRUE(p && p->Recorder());
  QTemporaryDir dir;
  m_boxes.answerPath(dir.filePath(QStringLiteral("rows.csv")));
  kiv::itemAs<QPushButton>(p->Recorder(), IDC_SAVE_BROWSE)->click();
  const QString diFile = p->Recorder()->GetPath(4);
  kiv::itemAs<QCheckBox>(p->Recorder(), IDC_SAVE_ENABLE)->click();
  ASSERT_TRUE(kiv::test::waitUntil([&] { return !Lines(diFile).isEmpty(); }));
  kiv::itemAs<QCheckBox>(p->Recorder(), IDC_SAVE_ENABLE)->click();
  EXPECT_EQ(Lines(diFile)[0], Fields({"Time", "DI0", "DI1", "DI2", "DI3", "DI4", "DI5", "DI6", "DI7"}));
}

}  // namespace
