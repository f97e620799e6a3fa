// The live waveform through a communication loss: a failed reading adds no sample to any channel,
// and the trace goes on with the first reading the module answers again. The pages pace on the
// test's clock, so each reading is let through one at a time.
#include "dialogs/analog/CAIList.h"
#include "pages/base/CDialogWaveForm.h"
#include "pages/base/CWaveFormPopupDlg.h"
#include "pages/family_bases/CEightChannelAIPage.h"
#include "tests/pages/temperature_weighing/TemperatureFixture.h"

#include <cstring>
#include <functional>
#include <vector>

using namespace twtest;

namespace {

struct WaveCase {
  const char* name;
  uint32_t code;
  int address;
  const char* failure;  // the failed reading's log row
  std::function<CDialogWaveForm*(CBaseDlgClass*)> wave;
};

CDialogWaveForm* RegisterWave(CBaseDlgClass* p) { return dynamic_cast<CRegisterAIPage*>(p)->AIList()->m_pWave; }
CDialogWaveForm* EightWave(CBaseDlgClass* p) { return dynamic_cast<CEightChannelAIPage*>(p)->WaveForm(); }
CDialogWaveForm* TcWave(CBaseDlgClass* p) { return dynamic_cast<CTcInputPage*>(p)->WaveForm(); }
CDialogWaveForm* WeighWave(CBaseDlgClass* p) {
  CWaveFormPopupDlg* popup = dynamic_cast<CWeighingPage*>(p)->WavePopup();
  return popup->CombinedPanel() ? popup->CombinedPanel() : popup->SeparatePanel(0);
}

const WaveCase kWaveCases[] = {
    {"register AI", 0xB9382889, 14, "读取AI数据失败", RegisterWave},
    {"eight-channel thermocouple", 0x2481, 31, "数据读取失败!", EightWave},
    {"sixteen-channel thermocouple", 0x3622, 1, "数据读取失败!", TcWave},
    {"weighing popup", 0x3184, 11, "读取数据失败！", WeighWave},
};

class FailedReadWave : public Temperature {
 protected:
  // The page on the test's clock, shown, once its first reads are over.
  CBaseDlgClass* OpenClocked(uint32_t code, int address) {
    const kiv::pages::PageRow* row = kiv::pages::FindPageRow(code);
    if (!row) return nullptr;
    for (const kiv::pages::PageCreatorEntry& e : m_creators) {
      if (std::strcmp(e.className, row->className) != 0) continue;
      CBaseDlgClass* page = e.create(*row, kCom, address);
      page->SetContext(ClockedContext(), row);
      page->Create(row->templateId, nullptr);
      m_pages.push_back(page);
      page->show();
      return page;
    }
    return nullptr;
  }
  // Waits until the acquisition's reading in progress has ended (its worker waits on the clock for
  // the next one), then takes what it delivered.
  bool ReadingEnded() {
    const bool waiting =
        kiv::test::waitUntil([&] { return m_pageClock.nextDeadline() != kiv::Clock::time_point::max(); });
    kiv::test::processEvents();
    return waiting;
  }
  void NextReading() { m_pageClock.set(m_pageClock.nextDeadline()); }
  // Every channel's sample count.
  static std::vector<int> Counts(const CDialogWaveForm* wave) {
    std::vector<int> counts;
    for (int ch = 0; ch < wave->ChannelCount(); ++ch) counts.push_back(wave->SampleCount(ch));
    return counts;
  }
};

TEST_F(FailedReadWave, AFailedReadingAddsNoSampleAndTheTraceGoesOnWhenTheModuleAnswers) {
  for (const WaveCase& c : kWaveCases) {
    SCOPED_TRACE(c.name);
    CBaseDlgClass* page = OpenClocked(c.code, c.address);
    ASSERT_NE(page, nullptr);
    const kiv::SAcquisition a = page->GetAcquisitions().front();
    QWidget* host = a.host ? a.host : page;
    ASSERT_TRUE(kiv::test::waitUntil([&] { return !kiv::IsReading(page) && kiv::isItemEnabled(host, a.start); }));
    CDialogWaveForm* wave = c.wave(page);
    ASSERT_NE(wave, nullptr);
    kiv::setItemText(host, a.edit, QStringLiteral("1000"));
    ASSERT_TRUE(kiv::test::click(host, a.start));
    ASSERT_TRUE(ReadingEnded());
    const int drawn = wave->SampleCount(0);
    ASSERT_GT(drawn, 0) << "a good reading draws";

    ClearLog();
    SetSilent(c.address, true);
    for (int k = 0; k < 2; ++k) {
      NextReading();
      ASSERT_TRUE(kiv::test::waitUntil([&] { return LogCount(QString::fromUtf8(c.failure)) == 1; }))
          << LogTexts().join('|').toStdString();
      ASSERT_TRUE(ReadingEnded());
      EXPECT_EQ(Counts(wave), std::vector<int>(size_t(wave->ChannelCount()), drawn)) << "reading " << k;
    }

    SetSilent(c.address, false);
    NextReading();
    ASSERT_TRUE(ReadingEnded());
    EXPECT_EQ(Counts(wave), std::vector<int>(size_t(wave->ChannelCount()), drawn + 1));
    ASSERT_TRUE(kiv::test::click(host, a.stop));
    ClosePage(page);
  }
}

// A data type the module does not have brings no value: the waveform draws nothing of it.
TEST_F(FailedReadWave, AReadingOfADataTypeTheModuleDoesNotHaveAddsNoSample) {
  namespace reg = kiv::register_ai::reg;
  const RegisterMember& m = kRegisterMembers[0];
  SetHolding(m.address, reg::kConvertMode, 1);
  SetHolding(m.address, reg::kDataType, reg::kFloat + 1);
  CRegisterAIPage* page = OpenRegister(m, m.address);
  ASSERT_NE(page, nullptr);
  ASSERT_TRUE(AcquireRegister(page, 2));
  EXPECT_EQ(RegisterWave(page)->SampleCount(0), 0);
}

}  // namespace
