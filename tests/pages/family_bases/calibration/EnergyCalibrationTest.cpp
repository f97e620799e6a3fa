/*
 * Tests the energy calibration dialog and the energy parameter dialog against a simulated meter at
 * address 5. The calibration dialog switches the module into calibration mode and then sends step
 * and share frames, which the simulated module records both raw and decoded. The parameter dialog
 * writes four values to holding registers and keeps the caller's record in line with what the
 * module took. Failures are arranged in the simulated module or by releasing the device handle,
 * and are then read back as log rows, message boxes and registers left as they were.
 */
#include "SimPortFixture.h"

#include "pages/family_bases/CCalibratel_Energy.h"
#include "pages/family_bases/CEnergyParam.h"
#include "platform/DialogBuilder.h"
#include "tests/support/Drive.h"
#include "tests/support/ReplyFaults.h"

#include <QComboBox>
#include <QGroupBox>

namespace calib_test {
namespace {

// A record as a page read it: 220 V, 5 A, ratios 100 and 1, precision row 2.
SEnergyRange ReadRecord() {
  const auto r = [](int v) { return kiv::ReadOf(uint16_t(v)); };
  // The order is voltage range, current range, current ratio, voltage ratio, resolution. The tests
  // below rely on 100 being the current ratio and 1 the voltage ratio.
  return {r(220), r(5), r(100), r(1), r(2)};
}

// The fixture opens the port and leaves the dialogs to the tests, because these differ in dialog,
// model text and record.
class EnergyCalibration : public SimPort {
 protected:
  void SetUp() override {
    SimPort::SetUp();
    Open({{5, kMeterModule}});
  }
};

TEST_F(EnergyCalibration, StepAndShareButtonsSendTheirFrames) {
  CCalibratel_Energy dlg(m_port, 5, "QMR-3453");
  EXPECT_FALSE(kiv::item(&dlg, CCalibratel_Energy::IDC_STEP_NEUTRAL_ZERO)->isHidden());
  ASSERT_TRUE(kiv::test::click(&dlg, CCalibratel_Energy::IDC_ENTER_CALIBRATION));
  EXPECT_EQ(NewLog(), QStringList{"设备已进入校准模式，可以进行校准操作。"});
  struct Case {
    int button;
    Bytes frame;
  };
  const Case steps[] = {
      {CCalibratel_Energy::IDC_STEP_ZERO, {0xA5, 0x05, 0x08, 0xCF, 0x01, 0x00, 0x00, 0x24}},
      {CCalibratel_Energy::IDC_STEP_FULL, {0xA5, 0x05, 0x08, 0xCF, 0x01, 0x01, 0x00, 0x24}},
      {CCalibratel_Energy::IDC_STEP_POWER, {0xA5, 0x05, 0x08, 0xCF, 0x01, 0x0A, 0x00, 0x24}},
      {CCalibratel_Energy::IDC_STEP_NEUTRAL_ZERO, {0xA5, 0x05, 0x08, 0xCF, 0x01, 0x0D, 0x00, 0x24}},
      {CCalibratel_Energy::IDC_STEP_NEUTRAL_FULL, {0xA5, 0x05, 0x08, 0xCF, 0x01, 0x0E, 0x00, 0x24}},
  };
  // Frames of both tables gather in one list and are compared once at the end, so the order of
  // sending is checked along with the bytes.
  std::vector<Bytes> expected;
  for (const Case& c : steps) {
    ASSERT_TRUE(kiv::test::click(&dlg, c.button));
    expected.push_back(c.frame);
  }
  struct Share {
    int edit, button;
    const char* text;
    Bytes frame;
  };
  // The fourth byte, 0xF2 to 0xF5, tells the shares apart, and the value follows as its
  // hundredfold, low byte first: 12.5 is 1250 = 0x04E2, sent as 0xE2, 0x04, and 655 is 65500 =
  // 0xFFDC, sent as 0xDC, 0xFF.
  const Share shares[] = {
      {CCalibratel_Energy::IDC_VOLTAGE_FULL_SHARE, CCalibratel_Energy::IDC_SET_VOLTAGE_FULL, "12.5",
       {0xA5, 0x05, 0x09, 0xF2, 0x01, 0xE2, 0x04, 0x00, 0x24}},
      {CCalibratel_Energy::IDC_CURRENT_FULL_SHARE, CCalibratel_Energy::IDC_SET_CURRENT_FULL, "0",
       {0xA5, 0x05, 0x09, 0xF3, 0x01, 0x00, 0x00, 0x00, 0x24}},
      {CCalibratel_Energy::IDC_VOLTAGE_ZERO_SHARE, CCalibratel_Energy::IDC_SET_VOLTAGE_ZERO, "655",
       {0xA5, 0x05, 0x09, 0xF4, 0x01, 0xDC, 0xFF, 0x00, 0x24}},
      {CCalibratel_Energy::IDC_CURRENT_ZERO_SHARE, CCalibratel_Energy::IDC_SET_CURRENT_ZERO, "0.29",
       {0xA5, 0x05, 0x09, 0xF5, 0x01, 0x1D, 0x00, 0x00, 0x24}},
  };
  for (const Share& s : shares) {
    kiv::setItemText(&dlg, s.edit, s.text);
    ASSERT_TRUE(kiv::test::click(&dlg, s.button));
    expected.push_back(s.frame);
  }
  EXPECT_EQ(FrameBytes(5), expected);
  // The same traffic as the simulated module decoded it: step codes in the order of arrival and
  // one slot per share.
  EXPECT_EQ(Frames(5).energySteps, (std::vector<int>{0x00, 0x01, 0x0A, 0x0D, 0x0E}));
  EXPECT_EQ(Frames(5).energyShares, (std::array<int, 4>{1250, 0, 65500, 29}));
  EXPECT_TRUE(NewLog().isEmpty()) << "successful steps are not logged";
}

// A share is the hundredfold rounded to the nearest whole number (not cut toward zero); one past
// the register is refused, not cut to its low 16 bits, and a text that is not a number is not taken for 0.
TEST_F(EnergyCalibration, ShareValuesAreTheHundredfoldInsideOneRegister) {
  // Halves round away from zero: 0.125 gives 12.5 and so 13. The limit applies after rounding, so
  // 655.349 gives 65534.9 and fits as 65535, while 655.355 gives 65535.5, rounds to 65536 and is
  // refused. In the same way -0.004 rounds to 0 and is taken, but -1 is not.
  const std::pair<const char*, std::optional<uint16_t>> cases[] = {
      {"12.5", 1250},         {"  7", 700},           {"0", 0},              {"655", 65500},
      {"0.29", 29},           {"0.999", 100},         {"12.345", 1235},      {"0.125", 13},
      {"1.004", 100},         {"655.349", 65535},     {"655.35", 65535},     {"-0.004", 0},         {"0.57", 57},
      {"", std::nullopt},     {"x", std::nullopt},    {"-1", std::nullopt},  {"700", std::nullopt},
      {"1e30", std::nullopt}, {"nan", std::nullopt},  {"655.36", std::nullopt}, {"655.355", std::nullopt},
  };
  for (const auto& [text, value] : cases) EXPECT_EQ(CCalibratel_Energy::ShareValue(text), value) << text;
}

TEST_F(EnergyCalibration, NeutralStepsAreHiddenForTheModelWithoutNeutral) {
  CCalibratel_Energy dlg(m_port, 5, "QMR-3452N");
  // isHidden reports that the button itself was hidden and does not depend on whether the dialog
  // is on screen.
  EXPECT_TRUE(kiv::item(&dlg, CCalibratel_Energy::IDC_STEP_NEUTRAL_ZERO)->isHidden());
  EXPECT_TRUE(kiv::item(&dlg, CCalibratel_Energy::IDC_STEP_NEUTRAL_FULL)->isHidden());
  EXPECT_FALSE(kiv::item(&dlg, CCalibratel_Energy::IDC_STEP_POWER)->isHidden());
}

// The template has no frame: its step buttons stand in the dialog itself.
TEST_F(EnergyCalibration, TheStepButtonsStandUnderNoFrame) {
  CCalibratel_Energy dlg(m_port, 5, "QMR-3453");
  EXPECT_TRUE(dlg.findChildren<QGroupBox*>().isEmpty());
  for (int id : {1003, 1004, 1005, 1006, 1007}) EXPECT_EQ(kiv::item(&dlg, id)->parentWidget(), &dlg) << id;
}

TEST_F(EnergyCalibration, EveryFailureIsLogged) {
  CCalibratel_Energy dlg(m_port, 5, "QMR-3453");
  // The silent module makes the switch fail first, so the dialog is not in calibration mode when
  // the step and the share are tried.
  WithModule(5, [](sim::SimModule& m) { m.faults.silent = true; });
  ASSERT_TRUE(kiv::test::click(&dlg, CCalibratel_Energy::IDC_ENTER_CALIBRATION));
  QMR8642K_ReleaseDevice(m_port->m_hDevice);  // nothing can be written any more
  ASSERT_TRUE(kiv::test::click(&dlg, CCalibratel_Energy::IDC_STEP_POWER));
  // "0" is a valid share, so the failure row below does not come from the text.
  kiv::setItemText(&dlg, CCalibratel_Energy::IDC_VOLTAGE_FULL_SHARE, "0");
  ASSERT_TRUE(kiv::test::click(&dlg, CCalibratel_Energy::IDC_SET_VOLTAGE_FULL));
  EXPECT_EQ(NewLog(), (QStringList{"进入校准模式失败", "功率校准-能量失败", "设置电压满度值占比失败"}));
}

// A step or share frame has no reply: it goes out only while the module answered the switch into
// calibration mode, else it is refused with its row; the shares show no value never read.
TEST_F(EnergyCalibration, StepsGoOutOnlyInCalibrationMode) {
  CCalibratel_Energy dlg(m_port, 5, "QMR-3453");
  for (int edit : {CCalibratel_Energy::IDC_VOLTAGE_FULL_SHARE, CCalibratel_Energy::IDC_CURRENT_FULL_SHARE})
    EXPECT_EQ(kiv::itemText(&dlg, edit), "");
  WithModule(5, [](sim::SimModule& m) { m.faults.silent = true; });
  ASSERT_TRUE(kiv::test::click(&dlg, CCalibratel_Energy::IDC_ENTER_CALIBRATION));
  // The module answers again before the steps are clicked, so their refusal comes from the failed
  // switch that the dialog remembers and not from a silent module.
  WithModule(5, [](sim::SimModule& m) { m.faults.silent = false; });
  ASSERT_TRUE(kiv::test::click(&dlg, CCalibratel_Energy::IDC_STEP_ZERO));
  kiv::setItemText(&dlg, CCalibratel_Energy::IDC_VOLTAGE_FULL_SHARE, "12.5");
  ASSERT_TRUE(kiv::test::click(&dlg, CCalibratel_Energy::IDC_SET_VOLTAGE_FULL));
  EXPECT_EQ(NewLog(), (QStringList{"进入校准模式失败", "电流和电压零点校准失败", "设置电压满度值占比失败"}));
  EXPECT_TRUE(FrameBytes(5).empty()) << "no step sent outside calibration mode";
  // A later good switch makes the same dialog usable again without rebuilding it.
  ASSERT_TRUE(kiv::test::click(&dlg, CCalibratel_Energy::IDC_ENTER_CALIBRATION));
  ASSERT_TRUE(kiv::test::click(&dlg, CCalibratel_Energy::IDC_STEP_ZERO));
  // Exactly one step code: the step refused earlier was neither sent then nor kept back to be sent
  // now.
  EXPECT_EQ(Frames(5).energySteps, std::vector<int>{0x00});
  EXPECT_EQ(NewLog(), QStringList{"设备已进入校准模式，可以进行校准操作。"});
}

// Entering calibration is told only when the module's reply to the switch came back whole.
TEST_F(EnergyCalibration, EnteringIsToldOnlyForAGoodReply) {
  CCalibratel_Energy dlg(m_port, 5, "QMR-3453");
  // The module does answer here, but with a broken checksum, which must count as no confirmation.
  kiv::test::SetReplyFaults(*m_bus, 5, true);
  ASSERT_TRUE(kiv::test::click(&dlg, CCalibratel_Energy::IDC_ENTER_CALIBRATION));
  EXPECT_EQ(NewLog(), QStringList{"进入校准模式失败"}) << "a reply with a wrong CRC";
  // The last argument loses a single reply. The third click therefore gets its answer without the
  // fault being reset.
  kiv::test::SetReplyFaults(*m_bus, 5, false, 1);
  ASSERT_TRUE(kiv::test::click(&dlg, CCalibratel_Energy::IDC_ENTER_CALIBRATION));
  EXPECT_EQ(NewLog(), QStringList{"进入校准模式失败"}) << "no reply";
  ASSERT_TRUE(kiv::test::click(&dlg, CCalibratel_Energy::IDC_ENTER_CALIBRATION));
  EXPECT_EQ(NewLog(), QStringList{"设备已进入校准模式，可以进行校准操作。"}) << "answered again";
}

TEST_F(EnergyCalibration, ParameterWritesFollowTheModuleAndKeepGoingAfterAFailure) {
  SEnergyRange rec = ReadRecord();
  // The dialog is given the address of the record and writes accepted values back into it, so the
  // record has to outlive the dialog.
  CEnergyParam dlg(0x3453, m_port, "QMR-3453", 5, &rec);
  EXPECT_EQ(kiv::itemText(&dlg, CEnergyParam::IDC_VOLTAGE_RANGE), "220");
  EXPECT_EQ(kiv::comboSelection(kiv::comboItem(&dlg, CEnergyParam::IDC_RESOLUTION)), 2);
  // Unchanged values are written again.
  ASSERT_TRUE(kiv::test::click(&dlg, CEnergyParam::IDC_SET));
  // The four parameters sit in registers 256, 257, 259 and 260. Register 258 is not among them.
  WithModule(5, [](sim::SimModule& m) {
    EXPECT_EQ(m.holding[256], 220);
    EXPECT_EQ(m.holding[257], 5);
    EXPECT_EQ(m.holding[259], 100);
    EXPECT_EQ(m.holding[260], 1);
  });
  // Only the current ratio is refused.
  WithModule(5, [](sim::SimModule& m) { m.behaviour<sim::CalibrationFrames>()->refusedHolding = {259}; });
  // The texts cover a leading blank, a plain 0 and a unit after the number: "10kV" is taken as 10.
  kiv::setItemText(&dlg, CEnergyParam::IDC_VOLTAGE_RANGE, " 380");
  kiv::setItemText(&dlg, CEnergyParam::IDC_CURRENT_RANGE, "0");
  kiv::setItemText(&dlg, CEnergyParam::IDC_CURRENT_RATIO, "200");
  kiv::setItemText(&dlg, CEnergyParam::IDC_VOLTAGE_RATIO, "10kV");
  ASSERT_TRUE(kiv::test::click(&dlg, CEnergyParam::IDC_SET));
  EXPECT_EQ(rec.wVoltageRange.Optional(), 380);
  EXPECT_EQ(rec.wCurrentRange.Optional(), 0);
  // The refused ratio keeps its old 100 in the record, and the edit goes back from 200 to 100, so
  // that both show what the module holds.
  EXPECT_EQ(rec.wCurrentRatio.Optional(), 100);
  EXPECT_EQ(rec.wVoltageRatio.Optional(), 10);
  EXPECT_EQ(rec.wResolution.Optional(), 2);
  EXPECT_EQ(kiv::itemText(&dlg, CEnergyParam::IDC_CURRENT_RATIO), "100");
  // Register 260 has its new value although 259 was refused, so one failure does not stop the rest
  // of the set.
  WithModule(5, [](sim::SimModule& m) {
    EXPECT_EQ(m.holding[256], 380);
    EXPECT_EQ(m.holding[257], 0);
    EXPECT_EQ(m.holding[259], 100);
    EXPECT_EQ(m.holding[260], 10);
  });
  // This first look at the log covers both clicks on Set, so the single row also shows that
  // successful writes are not logged.
  EXPECT_EQ(NewLog(), QStringList{"设置电流变比失败"});
}

// The four values are 16-bit registers: one that is no number or lies past 0..65535 refuses the
// whole set with a box naming the range, and nothing is written.
TEST_F(EnergyCalibration, ParameterValuesPastTheirRegisterAreRefused) {
  SEnergyRange rec = ReadRecord();
  CEnergyParam dlg(0x3453, m_port, "QMR-3453", 5, &rec);
  struct Case {
    int edit;
    const char* text;
  };
  const Case cases[] = {
      {CEnergyParam::IDC_VOLTAGE_RANGE, "70000"},
      {CEnergyParam::IDC_CURRENT_RANGE, "abc"},
      {CEnergyParam::IDC_CURRENT_RATIO, "-1"},
      {CEnergyParam::IDC_VOLTAGE_RATIO, ""},
  };
  const int kParameters[] = {256, 257, 259, 260};
  std::vector<uint16_t> stored;
  // The registers are noted before any click, and each case is compared with these values.
  WithModule(5, [&](sim::SimModule& m) {
    for (int reg : kParameters) stored.push_back(m.holding[size_t(reg)]);
  });
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    // Starts each case from the record's values again, so that the text set next is the only bad
    // one.
    dlg.OnInitDialog();
    kiv::setItemText(&dlg, c.edit, c.text);
    m_boxes.clear();
    ASSERT_TRUE(kiv::test::click(&dlg, CEnergyParam::IDC_SET));
    EXPECT_EQ(m_boxes.messages(), QStringList{"请输入0~65535范围内的整数"});
    WithModule(5, [&](sim::SimModule& m) {
      // All four registers are compared, not just the one with the bad text, because a single bad
      // value must hold back the three good ones as well.
      for (size_t i = 0; i < stored.size(); ++i) EXPECT_EQ(m.holding[size_t(kParameters[i])], stored[i]) << kParameters[i];
    });
    // The record must not take over values from a refused set either.
    EXPECT_EQ(rec.wVoltageRange.Optional(), 220);
    EXPECT_EQ(rec.wCurrentRatio.Optional(), 100);
  }
  EXPECT_TRUE(NewLog().isEmpty());
}

// The leading number as the run-time reads it, when one register holds it; no number is no value (not 0).
TEST_F(EnergyCalibration, IntegerTextsReadAsTheRuntimeReadsThem) {
  // Reading stops at the first character that is no digit, so "10kV" gives 10, while "x1" has no
  // leading number at all. "  -7x" reads as -7 and is refused for its sign, and 65535 is the last
  // value that fits.
  const std::pair<const char*, std::optional<uint16_t>> cases[] = {
      {"42", 42},          {"+3", 3},           {"10kV", 10},            {"65535", 65535},        {"", std::nullopt},
      {"x1", std::nullopt}, {"  -7x", std::nullopt}, {"65536", std::nullopt}, {"-1", std::nullopt},
  };
  for (const auto& [text, value] : cases) EXPECT_EQ(CEnergyParam::ParseValue(text), value) << text;
}

}  // namespace
}  // namespace calib_test
