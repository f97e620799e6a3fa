// The two-point calibration dialog against a simulated module: K and B from two measured points
// into the module's float registers and the page's record, a failed K write that leaves B alone,
// and the channels it refuses (equal measurements, a point never or not successfully read).
#include "pages/analog_in_1/CQMR3444_TwoPoint.h"
#include "pages/base/AnalogRange.h"
#include "tests/pages/analog_in_1/ThermocoupleFixture.h"
#include "tests/support/FailWritesAt.h"

#include <QApplication>
#include <QTest>
#include <QTimer>

#include <cstring>

using namespace tctest;

namespace {

constexpr int kCh = 2;

class TwoPoint : public Thermocouple {
 protected:
  void SetUp() override {
    Thermocouple::SetUp();
    kiv::known::Take<&SAnalogChannelParam::wRange>(m_records[kCh], 17);  // a range the module gave
  }
  std::unique_ptr<CQMR3444_TwoPoint> OpenDialog() {
    return std::make_unique<CQMR3444_TwoPoint>(m_port, kFw614, m_records, m_first, m_second,
                                               kiv::SteadyClock::instance());
  }
  // Holds the channel at raw, types t at the point's edit, presses its "设置" and waits for the read.
  void SetPoint(CQMR3444_TwoPoint& dlg, int point, int32_t raw, float t) {
    HoldRaw(kFw614, kCh, raw);
    const int edit = point ? CQMR3444_TwoPoint::kT2Edit[kCh] : CQMR3444_TwoPoint::kT1Edit[kCh];
    ASSERT_TRUE(kiv::test::type(&dlg, edit, QString::asprintf("%.6f", double(t))));
    ASSERT_TRUE(kiv::test::click(&dlg, point ? CQMR3444_TwoPoint::kSet2[kCh] : CQMR3444_TwoPoint::kSet1[kCh]));
    ASSERT_TRUE(kiv::test::waitUntil([&] { return !dlg.IsReading(); }));
    kiv::test::processEvents();
  }
  static float Measured(int32_t raw) {
    QString text;
    return FormatRangeValue(17, unsigned(raw), text);
  }
  float RegisterFloat(int reg) { return Thermocouple::RegisterFloat(kFw614, reg); }
  void SetRegisterFloat(int reg, float f) { Thermocouple::SetRegisterFloat(kFw614, reg, f); }

  std::array<SAnalogChannelParam, 8> m_records{};
  CQMR3444_TwoPoint::Temps m_first{}, m_second{};
};

constexpr int kK = tc::kKBRegister + 4 * kCh, kB = kK + 2;

// Enter (either key) in an edit or on a focused button does what OK does: the dialog closes
// accepted, and no "设置" or "校准" is pressed by it (no read, nothing written, no row).
TEST_F(TwoPoint, EnterClosesTheDialogAndPressesNoButton) {
  auto dlg = OpenDialog();
  SentFrames();
  const int controls[] = {CQMR3444_TwoPoint::kT1Edit[kCh], CQMR3444_TwoPoint::kSet1[kCh],
                          CQMR3444_TwoPoint::kCalibrate[kCh]};
  for (int id : controls)
    for (Qt::Key key : {Qt::Key_Return, Qt::Key_Enter}) {
      SCOPED_TRACE(testing::Message() << id << " " << key);
      dlg->setResult(QDialog::Rejected);
      dlg->show();
      QWidget* control = kiv::item(dlg.get(), id);
      control->setFocus();
      QTest::keyClick(control, key, key == Qt::Key_Enter ? Qt::KeypadModifier : Qt::NoModifier);
      EXPECT_FALSE(dlg->isVisible());
      EXPECT_EQ(dlg->result(), QDialog::Accepted);
      EXPECT_FALSE(dlg->IsReading());
      EXPECT_TRUE(SentFrames().empty());
    }
  EXPECT_TRUE(LogTexts().isEmpty());
}

TEST_F(TwoPoint, TwoMeasuredPointsGiveKAndBInTheModuleAndTheRecord) {
  auto dlg = OpenDialog();
  const float m1 = Measured(1000), m2 = Measured(6000);
  SetPoint(*dlg, 0, 1000, m1 - 1);  // every temperature one below its measurement: K 1, B -1
  SetPoint(*dlg, 1, 6000, m2 - 1);
  EXPECT_FLOAT_EQ(dlg->Measurement(kCh, 0).ValueOr(-1e9f), m1);
  ASSERT_TRUE(kiv::test::click(dlg.get(), CQMR3444_TwoPoint::kCalibrate[kCh]));
  EXPECT_NEAR(RegisterFloat(kK), 1.0f, 1e-4);
  EXPECT_NEAR(RegisterFloat(kB), -1.0f, 1e-2);
  EXPECT_FLOAT_EQ(m_records[kCh].fK, RegisterFloat(kK));
  EXPECT_FLOAT_EQ(m_records[kCh].fB, RegisterFloat(kB));
  EXPECT_FLOAT_EQ(m_first[kCh], m1 - 1);  // the page keeps the temperatures
  EXPECT_EQ(m_boxes.count(), 0);
  EXPECT_TRUE(LogTexts().isEmpty()) << LogTexts().join('|').toStdString();
}

// A refused K sends no B and leaves the record; a refused B after a K the module took leaves the
// record holding that K (the module's) and the B it had.
TEST_F(TwoPoint, ARefusedWriteLeavesTheRecordOnWhatTheModuleHolds) {
  const struct {
    int reg;
    const char* failure;
  } cases[] = {{kK, "K值校准失败"}, {kB, "B值校准失败"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.failure);
    m_records[kCh].fK = 0, m_records[kCh].fB = 0;
    auto dlg = OpenDialog();
    SetPoint(*dlg, 0, 1000, 10);
    SetPoint(*dlg, 1, 6000, 110);
    SetRegisterFloat(kK, 7.0f);
    SetRegisterFloat(kB, 8.0f);
    ClearLog();
    WithModule(kFw614, [&](sim::SimModule& m, sim::CallModule&) { m.attach(std::make_unique<kiv::test::FailWritesAt>(c.reg, 2, 1)); });
    ASSERT_TRUE(kiv::test::click(dlg.get(), CQMR3444_TwoPoint::kCalibrate[kCh]));
    EXPECT_EQ(LogTexts(), QStringList{QString::fromUtf8(c.failure)});
    EXPECT_EQ(LogModel(QString::fromUtf8(c.failure)), QStringLiteral("QMR-3444"));
    EXPECT_FLOAT_EQ(RegisterFloat(kB), 8.0f);
    EXPECT_FLOAT_EQ(m_records[kCh].fK, c.reg == kK ? 0.0f : RegisterFloat(kK));
    EXPECT_FLOAT_EQ(m_records[kCh].fB, 0.0f);
  }
}

// Each refused channel: a box, nothing written, the record unchanged. A channel whose range the
// page never had converts no measurement (the record's default code is no range of the module).
TEST_F(TwoPoint, ChannelsWithoutTwoGoodDistinctMeasurementsAreRefused) {
  struct Case {
    const char* name;
    bool setFirst, setSecond, silentAtSecond;
    int32_t raw2;
    const char* box;
    bool rangeKnown = true;  // the page's record holds a range the module gave
  };
  const char* notMeasured = "请先在温度1和温度2处设置并读取测量值。";
  const Case cases[] = {
      {"before any set", false, false, false, 0, notMeasured},
      {"one point only", true, false, false, 0, notMeasured},
      {"second read failed", true, true, true, 6000, notMeasured},
      {"equal measurements", true, true, false, 1000, "两点的测量值相同，无法校准。"},
      {"range never read", true, true, false, 6000, notMeasured, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (!c.rangeKnown) kiv::known::Forget<&SAnalogChannelParam::wRange>(m_records[kCh]);
    auto dlg = OpenDialog();
    SetRegisterFloat(kK, 7.0f);
    SetRegisterFloat(kB, 8.0f);
    if (c.setFirst) SetPoint(*dlg, 0, 1000, 0);
    if (c.silentAtSecond) SetSilent(kFw614, true);
    if (c.setSecond) SetPoint(*dlg, 1, c.raw2, 100);
    SetSilent(kFw614, false);
    m_boxes.clear();
    ClearLog();
    ASSERT_TRUE(kiv::test::click(dlg.get(), CQMR3444_TwoPoint::kCalibrate[kCh]));
    EXPECT_EQ(m_boxes.messages(), QStringList{QString::fromUtf8(c.box)});
    EXPECT_FLOAT_EQ(RegisterFloat(kK), 7.0f);
    EXPECT_FLOAT_EQ(RegisterFloat(kB), 8.0f);
    EXPECT_FLOAT_EQ(m_records[kCh].fK, 0.0f);
    EXPECT_TRUE(LogTexts().isEmpty()) << LogTexts().join('|').toStdString();
  }
}

// A temperature that is no number, or past a single float, is refused with the range box at its
// "设置": nothing is read, the point keeps its temperature and its measurement, and "校准" writes
// K and B of the temperatures taken before.
TEST_F(TwoPoint, ATemperatureThatIsNoNumberIsRefusedAndKeepsThePoint) {
  auto dlg = OpenDialog();
  const float m1 = Measured(1000), m2 = Measured(6000);
  SetPoint(*dlg, 0, 1000, m1 - 1);
  SetPoint(*dlg, 1, 6000, m2 - 1);
  for (const char* bad : {"abc", "", "1e39", "-1e39"})
    for (int point : {0, 1}) {
      SCOPED_TRACE(testing::Message() << bad << " " << point);
      const int edit = point ? CQMR3444_TwoPoint::kT2Edit[kCh] : CQMR3444_TwoPoint::kT1Edit[kCh];
      ASSERT_TRUE(kiv::test::type(dlg.get(), edit, QString::fromUtf8(bad)));
      HoldRaw(kFw614, kCh, 3000);
      m_boxes.clear();
      SentFrames();
      ASSERT_TRUE(kiv::test::click(dlg.get(), point ? CQMR3444_TwoPoint::kSet2[kCh] : CQMR3444_TwoPoint::kSet1[kCh]));
      EXPECT_FALSE(dlg->IsReading());
      EXPECT_TRUE(SentFrames().empty());
      ASSERT_EQ(m_boxes.count(), 1);
      EXPECT_TRUE(m_boxes.messages()[0].startsWith(QStringLiteral("请输入-3.40282e+38~3.40282e+38")));
      EXPECT_FLOAT_EQ((point ? m_second : m_first)[kCh], (point ? m2 : m1) - 1);
      EXPECT_FLOAT_EQ(dlg->Measurement(kCh, point).ValueOr(-1e9f), point ? m2 : m1);
    }
  ASSERT_TRUE(kiv::test::click(dlg.get(), CQMR3444_TwoPoint::kCalibrate[kCh]));
  EXPECT_NEAR(RegisterFloat(kK), 1.0f, 1e-4);
  EXPECT_NEAR(RegisterFloat(kB), -1.0f, 1e-2);
}

// The page's button switches the secondary calibration off, then the dialog shows the page's kept
// temperatures.
TEST_F(TwoPoint, ThePageOpensTheDialogWithItsKeptTemperatures) {
  CThermocouplePage* page = Open(kFw614);
  ASSERT_NE(page, nullptr);
  WithModule(kFw614, [](sim::SimModule& m, sim::CallModule&) { return m.holding[tc::kSecondaryCalRegister] = 2; });
  QStringList shown;
  auto inspect = [&] {
    QWidget* dlg = QApplication::activeModalWidget();
    if (!dlg) return;
    shown << kiv::itemText(dlg, CQMR3444_TwoPoint::kT1Edit[0]);
    kiv::setItemText(dlg, CQMR3444_TwoPoint::kT1Edit[0], QStringLiteral("12.5"));
    kiv::test::click(dlg, CQMR3444_TwoPoint::kSet1[0]);
    static_cast<QDialog*>(dlg)->reject();
  };
  for (int opening = 0; opening < 2; ++opening) {
    QTimer::singleShot(0, page, inspect);
    ASSERT_TRUE(kiv::test::click(page, tc::kTwoPointCal));
  }
  EXPECT_EQ(shown, (QStringList{QStringLiteral("0.00"), QStringLiteral("12.50")}));
  EXPECT_EQ(WithModule(kFw614, [](sim::SimModule& m, sim::CallModule&) { return m.holding[tc::kSecondaryCalRegister]; }),
            0);
}

}  // namespace
