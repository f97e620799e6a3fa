#include "pages/analog_in_2/CAveragingAIPage.h"

#include "devicelib/QMR8642K_32.h"
#include "dialogs/analog/CDialogAIAMM.h"
#include "dialogs/analog/AIFormat.h"
#include "pages/base/ReadForm.h"

#include <QGroupBox>
#include <QHBoxLayout>

using namespace kiv::analog_in_2;
using kiv::one_template::SReading;
using kiv::one_template::SReadSnapshot;

namespace {

using kiv::one_template::Codes;
using kiv::one_template::SChannelReads;
using kiv::one_template::States;

// Each failed call is a row of the cycle's.
void ReadHistoryAndAverage(const SReadSnapshot& s, kiv::WorkerCycle& cycle, SReading& r) {
  const int last = s.channels - 1;
  const auto history = [&](int kind, const char* failure) {
    Codes codes{};
    auto read = kiv::FromCall(QMR8642K_AMM_AD_ReadHistoryData(s.handle, s.address, codes.data(), kind, 0, last), codes);
    if (!read) cycle.fail(QString::fromUtf8(failure));
    return read;
  };
  r.histMax = history(1, "历史最大值读取失败!");
  r.histMin = history(2, "历史最小值读取失败!");
  int32_t average = 0;
  r.average = kiv::FromCall(QMR8642K_AMM_AD_ReadAverageData(s.handle, s.address, &average), average);
  if (!r.average) cycle.fail(QStringLiteral("平均值读取失败!"));
}

// Burnout states come in their own buffer, read after each good code read; a failed read is a row.
kiv::ReadValue<States> ReadBurnout(const SReadSnapshot& s, kiv::WorkerCycle& cycle) {
  States states{};
  auto read = kiv::FromCall(QMR8642K_GetDeviceDI(s.handle, s.address, states.data(), s.channels), states);
  if (!read) cycle.fail(QStringLiteral("获取断藕状态失败!"));
  return read;
}

// The channels' values from the codes (and the burnout states where the model converts by them).
SChannelReads Convert(const SAveragingAIModel& m, const SReadSnapshot& s, SChannelReads c, const States& states) {
  const auto settings = s.feed->Current();
  std::array<QString, kMaxOneTemplateChannels> texts;  // the page formats its own texts
  switch (m.conversion) {
    case Conversion::Int:
      kiv::analog::FormatIntCodes(*settings, s.channels, s.fullScale, c.codes.data(), c.values.data(), texts.data());
      break;
    case Conversion::WithStatus:
      kiv::analog::FormatCodesWithStatus(*settings, s.channels, s.fullScale, c.codes.data(), states.data(),
                                         c.values.data(), texts.data());
      break;
    case Conversion::Meter:
      kiv::analog::FormatMeterCodes(*settings, true, s.deviceType, s.channels, false, c.codes.data(), c.values.data(),
                                    texts.data());
      break;
  }
  return c;
}

// A reading whose burnout states were not read is not read: its values and texts depend on them.
SReading ReadAveraging(const SAveragingAIModel& m, const SReadSnapshot& s, kiv::WorkerCycle& cycle) {
  SReading r;
  SChannelReads c;
  const auto codes = kiv::FromCall(QMR8642K_AMM_AD_ReadWORD(s.handle, s.address, c.codes.data(), 0, s.channels - 1), c);
  if (!codes) cycle.fail(s.failure.isEmpty() ? QStringLiteral("数据读取失败!") : s.failure);  // always a row
  if (m.historyAndAverage) ReadHistoryAndAverage(s, cycle, r);  // also after a failed code read
  if (!codes) return r;
  if (m.burnout == BurnoutRead::None) {
    r.channels = codes.Map([&](const SChannelReads& read) { return Convert(m, s, read, States{}); });
    return r;
  }
  r.status = ReadBurnout(s, cycle);
  const auto convert = [&](const SChannelReads& read, const States& states) { return Convert(m, s, read, states); };
  r.channels = kiv::Combine(convert, codes, r.status);
  return r;
}

}  // namespace

CAveragingAIPage::CAveragingAIPage(const AveragingModel& model, const kiv::pages::PageRow& row, int nComPort, int nAddress)
    : COneTemplatePage(model.page, row, nComPort, nAddress), m_Avg(model) {}

CAIPanel* CAveragingAIPage::MakeAIPanel() {
  if (m_Avg.conversion != Conversion::Meter) return COneTemplatePage::MakeAIPanel();
  auto* panel = new CDialogAIAMM(m_Ranges, true, m_nAddress, m_nDeviceType, m_pPort, m_strModel, m_pWaveForm, this);
  panel->SetContext(Context());
  if (PanelReadsLater()) panel->ReadsLater();
  panel->Create(CDialogAIAMM::IDD, this);
  return panel;
}

COneTemplatePage::ReadWorker::Step CAveragingAIPage::ReadStep() const {
  return [model = &m_Avg](const SReadSnapshot& s, kiv::WorkerCycle& cycle) { return ReadAveraging(*model, s, cycle); };
}

// An open thermocouple shows "8888.8" whatever the display type.
kiv::ReadText CAveragingAIPage::ChannelText(int n, const Reading& r) const {
  if (m_Avg.burnout == BurnoutRead::None) return COneTemplatePage::ChannelText(n, r);
  const kiv::ReadText value = COneTemplatePage::ChannelText(n, r);
  return r.status.Map([&](const States& states) -> kiv::ReadText {
    return states[size_t(n)] == 1 ? kiv::ReadOf(QStringLiteral("8888.8")) : value;
  });
}

void CAveragingAIPage::OnPageShowData(const Reading& r) {
  COneTemplatePage::OnPageShowData(r);
  if (!m_Avg.historyAndAverage || !m_pDialogAI) return;
  DrawHistory(r);
  if (r.channels) ++m_nHistoryShows;
}

// History extremes and average as read: one whose read failed is empty, not the last texts; the
// average field stays empty unless every channel has the same range and display type.
void CAveragingAIPage::DrawHistory(const Reading& r) {
  auto* meter = static_cast<CDialogAIAMM*>(m_pDialogAI);
  const int count = m_nChannels;
  using Texts = std::array<QString, kMaxOneTemplateChannels>;
  const auto show = [&](int firstId, const kiv::ReadValue<Codes>& codes) {
    const kiv::ReadValue<Texts> texts = codes.Map([&](const Codes& c) {
      Texts t;
      std::array<float, kMaxOneTemplateChannels> values{};
      meter->FormatCodes(m_nDeviceType, count, false, c.data(), values.data(), t.data());
      return t;
    });
    for (int n = 0; n < count; ++n) {  // a channel switched off shows none
      const kiv::ReadText text = texts.Map([n](const Texts& t) { return t[size_t(n)]; });
      kiv::ShowRead(meter, firstId + n, meter->IsChannelChecked(n) ? text : kiv::ReadText());
    }
  };
  show(CDialogAIAMM::IDC_FIRST_HIS_MAX, r.histMax);
  show(CDialogAIAMM::IDC_FIRST_HIS_MIN, r.histMin);
  const kiv::ReadText average = r.average.Map([&](int32_t code) -> kiv::ReadText {
    if (!kiv::analog::ChannelsAgree(meter->Settings())) return {};  // no one range to convert by
    QString text;
    float value = 0;
    meter->FormatCodes(m_nDeviceType, count, true, &code, &value, &text);
    return kiv::ReadOf(text);
  });
  kiv::ShowRead(meter, CDialogAIAMM::IDC_AVERAGE, average);
}

// ---- the extra row ----

QHBoxLayout* CAveragingAIPage::ExtraRowBox(QWidget* outer, QHBoxLayout* row) {
  auto* box = new QGroupBox(outer);
  auto* layout = new QHBoxLayout(box);
  row->addWidget(box);
  row->addStretch(1);
  return layout;
}
