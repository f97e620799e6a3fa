#include "dialogs/analog/CDialogAIAMM.h"

#include "platform/DialogBuilder.h"
#include "platform/TextUtil.h"
#include "tests/dialogs/analog/AIPanelFixture.h"
#include "tests/support/EventLoop.h"

#include <QCheckBox>
#include <QFile>

#include <functional>
#include <iterator>

using namespace aitest;
using P = CDialogAIAMM;

namespace {

class Meter : public AIPanelTest {
 protected:
  // The default settings file goes to a folder of the test's own: not the user's data, nor the
  // program's folder that other tests and runs share.
  void SetUp() override {
    kiv::setAppFileDirectory(m_appFiles.path());
    AIPanelTest::SetUp();
  }
  void TearDown() override {
    AIPanelTest::TearDown();
    kiv::setAppFileDirectory(QString());
  }
  kiv::test::TempDir m_appFiles;
};

TEST_F(Meter, WithoutHistoryThereAreNoHistoryControls) {
  SetModuleRanges(addr::k3769, 13);
  P* meter = MakeMeter(addr::k3769, 0x3769, false, QStringLiteral("QMR-3769"));
  for (int id : {P::IDC_FIRST_HIS_MAX, P::IDC_FIRST_HIS_MIN, P::IDC_FIRST_RESET_MAX, P::IDC_FIRST_RESET_MIN, P::IDC_AVERAGE})
    EXPECT_EQ(kiv::item(meter, id), nullptr) << id;
  meter->resize(900, 200);
  meter->show();
  kiv::test::processEvents();
  EXPECT_EQ(kiv::item(meter, P::IDC_FIRST_CHECK + 4)->y(), kiv::item(meter, P::IDC_FIRST_CHECK)->y());  // two columns
  EXPECT_TRUE(kiv::test::grabToPng(meter, kiv::test::screenFile(QStringLiteral("ai-meter-plain.png"))));
}

// Enables go through the averaging calls with the whole array; only the QMR-3362N resets history.
TEST_F(Meter, CallsFollowTheAveragingTable) {
  SetModuleRanges(addr::k3362N, 13);
  P* meter = MakeMeter(addr::k3362N, 0x2362, true, QStringLiteral("QMR-3362N"));
  EXPECT_EQ(kiv::comboSelection(kiv::comboItem(meter, P::IDC_FIRST_RANGE + 7)), 2);
  Sent();
  auto* check = kiv::itemAs<QCheckBox>(meter, P::IDC_FIRST_CHECK + 3);
  check->setChecked(false);
  meter->OnChannelCheck(3);
  EXPECT_EQ(Sent(), std::vector<SentCall>{Write(EnableBlock(0))});
  EXPECT_EQ(Value(addr::k3362N, qmrmap::bAiEnable, 3), 0u);
  meter->OnResetHistoryMax(5);
  EXPECT_EQ(Sent(), std::vector<SentCall>{Write(qmrmap::blockAddr(qmrmap::bAiResetHistMax, 5))});

  P* other = MakeMeter(addr::k3769, 0x3769, true, QStringLiteral("QMR-3769"));
  Sent();
  other->OnResetHistoryMin(1);
  EXPECT_TRUE(Sent().empty());
  meter->resize(1400, 200);
  meter->show();
  kiv::test::processEvents();
  EXPECT_TRUE(kiv::test::grabToPng(meter, kiv::test::screenFile(QStringLiteral("ai-meter-history.png"))));
}

// The averaging calls write every channel's enable: a click while the enables were never read reads
// them first and carries the module's, and writes nothing while that read fails.
TEST_F(Meter, AClickOnAnUnreadEnableReadsTheOthersFirst) {
  SetSilent(addr::k3362N, true);
  P* meter = MakeMeter(addr::k3362N, 0x2362, true, QStringLiteral("QMR-3362N"));
  auto* check = kiv::itemAs<QCheckBox>(meter, P::IDC_FIRST_CHECK + 3);
  EXPECT_EQ(check->checkState(), Qt::PartiallyChecked);
  Sent();
  check->click();
  EXPECT_EQ(check->checkState(), Qt::PartiallyChecked);
  for (const SentCall& c : Sent()) EXPECT_FALSE(c.write) << c.reg;

  SetSilent(addr::k3362N, false);
  WithModule(addr::k3362N, [](sim::SimModule&, sim::CallModule& c) {
    c.value(qmrmap::bAiEnable, 5) = 0;
    return 0;
  });
  check->click();
  EXPECT_EQ(check->checkState(), Qt::Checked);
  EXPECT_EQ(Value(addr::k3362N, qmrmap::bAiEnable, 3), 1u);
  EXPECT_EQ(Value(addr::k3362N, qmrmap::bAiEnable, 5), 0u);  // the module's, not an unread 1
  EXPECT_EQ(kiv::itemAs<QCheckBox>(meter, P::IDC_FIRST_CHECK + 5)->checkState(), Qt::Unchecked);
  EXPECT_EQ(kiv::isChecked(meter, P::IDC_ENABLE_ALL), kiv::BST_UNCHECKED);
}

TEST_F(Meter, SingleValueShowsOnlyWhileChannelsAgree) {
  SetModuleRanges(addr::k3362N, 13);
  P* meter = MakeMeter(addr::k3362N, 0x2362, true, QStringLiteral("QMR-3362N"));
  meter->ShowSingleValueText(QStringLiteral("1.5"));
  EXPECT_EQ(kiv::itemText(meter, P::IDC_AVERAGE), QStringLiteral("1.5"));
  meter->OnFormatChanged(SChannelFormat{.nFormat = 1, .nChannel = 4});
  meter->ShowSingleValueText(QStringLiteral("1.5"));
  EXPECT_EQ(kiv::itemText(meter, P::IDC_AVERAGE), QString());
}

// Restore default writes the meter's default file (nothing reads it back).
TEST_F(Meter, RestoreDefaultWritesTheDefaultFile) {
  P* meter = MakeMeter(addr::k3769, 0x3769, false, QStringLiteral("QMR-3769"));
  meter->OnFormatChanged(SChannelFormat{.nFormat = 2, .nChannel = 8, .strUnit = "mV", .dMax = 10, .dMin = 0});
  meter->OnBnClickedRestoreDefault();
  const QString path = meter->DefaultSettingsPath();
  EXPECT_TRUE(path.endsWith(QStringLiteral("/QMR-3769-57-7.ini"))) << path.toStdString();
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  const QByteArray bytes = f.readAll();
  f.close();
  EXPECT_TRUE(bytes.startsWith("[Channel0]\r\nShowType=0\r\n[Channel1]"));
  EXPECT_EQ(bytes.count("ShowType=0"), 8);
  EXPECT_EQ(meter->m_fMax[0], 0.0f);
  QFile::remove(path);
}

// The meter panel keeps no range limits of its own: after a restore or an import of engineering
// values the waveform's axis is the range's, as after any other change, not 0..0.
TEST_F(Meter, WaveTakesTheRangeAfterRestoreAndImport) {
  kiv::test::TempDir dir;
  const QString path = dir.file(QStringLiteral("meter.ini"));
  SetModuleRanges(addr::k3769, 13);
  CDialogWaveForm* wave = MakeWave(8);
  P* meter = MakeMeter(addr::k3769, 0x3769, false, QStringLiteral("QMR-3769"), wave);
  ASSERT_TRUE(meter->SaveChannelIni(path));  // every channel at 0 ~ 5V, engineering values
  const std::function<void()> steps[] = {[&] { meter->OnBnClickedRestoreDefault(); },
                                         [&] { meter->LoadChannelIni(path); }};
  for (size_t i = 0; i < std::size(steps); ++i) {
    SCOPED_TRACE(i == 0 ? "restore default" : "import");
    meter->OnFormatChanged(SChannelFormat{.nFormat = 2, .nChannel = 8, .strUnit = "mV", .dMax = 100, .dMin = 0});
    ASSERT_TRUE(kiv::test::waitUntil([&] { return wave->RangeRecord().nMode == 2 && wave->RangeRecord().fMax == 100; }));
    steps[i]();
    EXPECT_TRUE(kiv::test::waitUntil([&] { return wave->RangeRecord().nMode == 0; }));
    EXPECT_FLOAT_EQ(wave->RangeRecord().fMin, 0);
    EXPECT_FLOAT_EQ(wave->RangeRecord().fMax, 5);
  }
  QFile::remove(meter->DefaultSettingsPath());
}

}  // namespace
