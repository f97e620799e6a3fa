#include "pages/analog_in_2/CAveragingAIPage.h"

#include "devicelib/QMR8642K_32.h"
#include "dialogs/analog/CDialogAIAMM.h"

#include <QGroupBox>
#include <QHBoxLayout>

using namespace kiv::analog_in_2;
using kiv::one_template::SReading;
using kiv::one_template::SReadSnapshot;

namespace {

using States = std::array<uint8_t, kMaxOneTemplateChannels>;

// Each failed call is a row of the cycle's.
void ReadHistoryAndAverage(const SReadSnapshot& s, kiv::WorkerCycle& cycle, SReading& r) {
  const int last = s.channels - 1;
  r.histMaxOk = QMR8642K_AMM_AD_ReadHistoryData(s.handle, s.address, r.histMax.data(), 1, 0, last) != 0;
  if (!r.histMaxOk) cycle.fail(QStringLiteral("历史最大值读取失败!"));
  r.histMinOk = QMR8642K_AMM_AD_ReadHistoryData(s.handle, s.address, r.histMin.data(), 2, 0, last) != 0;
  if (!r.histMinOk) cycle.fail(QStringLiteral("历史最小值读取失败!"));
  r.averageOk = QMR8642K_AMM_AD_ReadAverageData(s.handle, s.address, &r.average) != 0;
  if (!r.averageOk) cycle.fail(QStringLiteral("平均值读取失败!"));
}

// Burnout states come in their own buffer; a failed read keeps the states of the last good one.
void ReadBurnout(const SAveragingAIModel& m, const SReadSnapshot& s, kiv::WorkerCycle& cycle, States& states) {
  States read{};
  if (QMR8642K_GetDeviceDI(s.handle, s.address, read.data(), s.channels)) {
    states = read;
  } else if (m.burnout == BurnoutRead::Logged) {
    cycle.fail(QStringLiteral("获取断藕状态失败!"));
  }
}

SReading ReadAveraging(const SAveragingAIModel& m, const SReadSnapshot& s, kiv::WorkerCycle& cycle, States& states) {
  SReading r;
  if (!QMR8642K_AMM_AD_ReadWORD(s.handle, s.address, r.codes.data(), 0, s.channels - 1)) {
    if (!s.failure.isEmpty()) cycle.fail(s.failure);
    if (m.historyAndAverage) ReadHistoryAndAverage(s, cycle, r);  // read, but not shown after a failed code read
    return r;
  }
  r.ok = true;
  if (m.historyAndAverage) ReadHistoryAndAverage(s, cycle, r);
  if (m.burnout != BurnoutRead::None) {
    ReadBurnout(m, s, cycle, states);
    r.statusOk = true;
  }
  r.status = states;
  const auto settings = s.feed->Current();
  std::array<QString, kMaxOneTemplateChannels> texts;  // the page formats its own texts
  switch (m.conversion) {
    case Conversion::Int:
      kiv::analog::FormatIntCodes(*settings, s.channels, s.fullScale, r.codes.data(), r.values.data(), texts.data());
      break;
    case Conversion::WithStatus:
      kiv::analog::FormatCodesWithStatus(*settings, s.channels, s.fullScale, r.codes.data(), states.data(),
                                         r.values.data(), texts.data());
      break;
    case Conversion::Meter:
      kiv::analog::FormatMeterCodes(*settings, true, s.deviceType, s.channels, false, r.codes.data(), r.values.data(),
                                    texts.data());
      break;
  }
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

// The step keeps the burnout states between readings (worker thread only).
COneTemplatePage::ReadWorker::Step CAveragingAIPage::ReadStep() const {
  return [model = &m_Avg, states = States{}](const SReadSnapshot& s, kiv::WorkerCycle& cycle) mutable {
    return ReadAveraging(*model, s, cycle, states);
  };
}

QString CAveragingAIPage::ChannelText(int n, const Reading& r) const {
  if (m_Avg.burnout != BurnoutRead::None && r.status[size_t(n)] == 1) return QStringLiteral("8888.8");
  return COneTemplatePage::ChannelText(n, r);
}

void CAveragingAIPage::OnPageShowData(const Reading& r) {
  COneTemplatePage::OnPageShowData(r);
  if (m_Avg.historyAndAverage) OnShowHistory(r);
}

// History extremes and average as read: one whose read failed is empty, not the last texts; the
// average field stays empty unless every channel has the same range and display type.
void CAveragingAIPage::OnShowHistory(const Reading& r) {
  DrawHistory(r);
  ++m_nHistoryShows;
}

void CAveragingAIPage::DrawHistory(const Reading& r) {
  auto* meter = static_cast<CDialogAIAMM*>(m_pDialogAI);
  const int count = m_nChannels;
  using Codes = std::array<int32_t, kMaxOneTemplateChannels>;
  const auto textsOf = [&](const kiv::ReadValue<Codes>& codes) {
    std::array<QString, kMaxOneTemplateChannels> texts;  // empty: not read
    std::array<float, kMaxOneTemplateChannels> values{};
    if (codes) meter->FormatCodes(m_nDeviceType, count, false, codes.Value().data(), values.data(), texts.data());
    return texts;
  };
  const auto max = textsOf(kiv::FromCall(r.histMaxOk, r.histMax)), min = textsOf(kiv::FromCall(r.histMinOk, r.histMin));
  meter->ShowHistoryMaxTexts(std::span<const QString>(max.data(), size_t(count)));
  meter->ShowHistoryMinTexts(std::span<const QString>(min.data(), size_t(count)));
  const kiv::ReadText average = kiv::FromCall(r.averageOk, r.average).Map([&](int32_t code) {
    QString text;
    float value = 0;
    meter->FormatCodes(m_nDeviceType, count, true, &code, &value, &text);
    return text;
  });
  meter->ShowSingleValueText(average.ValueOr(QString()));
}

void CAveragingAIPage::ShowValuesNotRead() {
  COneTemplatePage::ShowValuesNotRead();
  if (m_Avg.historyAndAverage && m_pDialogAI) DrawHistory(Reading{});  // nothing of it was read
}

// ---- the extra row ----

QHBoxLayout* CAveragingAIPage::ExtraRowBox(QWidget* outer, QHBoxLayout* row) {
  auto* box = new QGroupBox(outer);
  auto* layout = new QHBoxLayout(box);
  row->addWidget(box);
  row->addStretch(1);
  return layout;
}
