// The QMR-3338's and QMR-3766's side controls against the simulated modules: the ambient reading at
// a click and the test parameters' bytes sent back.
#include "tests/pages/temperature_weighing/TimerTcFixture.h"
#include "tests/support/ReplyFaults.h"

#include <QComboBox>

using namespace twtest;
using namespace qmrmap;
namespace q3338 = kiv::temperature_weighing::q3338;
namespace q3766 = kiv::temperature_weighing::q3766;

// The environment temperature is read at a click: one that fails shows no temperature, never the
// reading before, and is a row.
TEST_F(TimerTc, AFailedEnvironmentTemperatureReadShowsNoReading) {
  struct Case {
    uint32_t code;
    int address, button, edit;
  };
  const Case cases[] = {{0x3338, kAddr3338, q3338::kReadEnvTemp, q3338::kEnvTemp},
                        {0x3766, kAddr3766, q3766::kReadEnvTemp, q3766::kEnvTemp}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.address);
    ClearLog();
    CTimerAIPage* page = c.code == 0x3338 ? static_cast<CTimerAIPage*>(Open<CQMR3338>(c.code, c.address))
                                          : static_cast<CTimerAIPage*>(Open<CQMR3766>(c.code, c.address));
    ASSERT_NE(page, nullptr);
    ASSERT_TRUE(kiv::test::click(page, c.button));
    ASSERT_FALSE(Text(page, c.edit).isEmpty());
    SetSilent(c.address, true);
    ASSERT_TRUE(kiv::test::click(page, c.button));
    EXPECT_EQ(LogCount(QStringLiteral("读取环境温度失败")), 1);
    EXPECT_EQ(Text(page, c.edit), QString());
    SetSilent(c.address, false);
    ClosePage(page);
  }
}

// A test-parameter byte its combo has no row for shows no row, and 应用 sends it back as the module
// gave it (never the "no row" of the combo).
TEST_F(TimerTc, MixedInputPageSendsBackATestParameterByteItsComboHasNoRowFor) {
  auto spans = kiv::test::FailedReadSpans(*m_bus, kAddr3766);
  {
    std::lock_guard<std::recursive_mutex> lock(m_bus->mutex());
    *spans = {{kTestPara, kTestParaRegs}};
  }
  auto* page = Open<CQMR3766>(0x3766, kAddr3766);
  ASSERT_NE(page, nullptr);
  {
    std::lock_guard<std::recursive_mutex> lock(m_bus->mutex());
    spans->clear();
  }
  STestParams module{};
  module.b[q3766::kFrequencyByte] = 5;
  module.b[q3766::kModeByte] = 1;
  module.b[q3766::kFilterByte] = 9;
  const uint16_t fixed = 33, correction = 7777;
  std::memcpy(module.b + q3766::kColdFixedWord, &fixed, 2);
  std::memcpy(module.b + q3766::kCorrectionWord, &correction, 2);
  ASSERT_NE(QMR8642K_SetTestPara(page->Handle(), page->m_nAddress, &module), 0);
  ASSERT_TRUE(kiv::test::click(page, q3766::kApply));  // reads the record first, then writes it
  EXPECT_EQ(kiv::comboSelection(kiv::comboItem(page, q3766::kFrequency)), -1);
  EXPECT_EQ(kiv::comboSelection(kiv::comboItem(page, q3766::kMeasureMode)), 1);
  STestParams after{};
  ASSERT_NE(QMR8642K_GetTestPara(page->Handle(), page->m_nAddress, &after), 0);
  EXPECT_EQ(after.b[q3766::kFrequencyByte], 5);
  EXPECT_EQ(after.b[q3766::kModeByte], 1);
  EXPECT_EQ(TestParamWords(page), (QStringList{"9", "33", "7777"}));
  ClosePage(page);
}
