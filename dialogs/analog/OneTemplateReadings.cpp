// The one-template pages' readings: each part drawn, recorded and put on the waveform as read.
#include "dialogs/analog/COneTemplatePage.h"

#include "pages/base/CDialogWaveForm.h"
#include "pages/base/CSaveDataDlg_csv.h"
#include "pages/base/ReadForm.h"
#include "pages/base/RecordedRow.h"

#include <QDateTime>

#include <algorithm>

namespace {
namespace one_template_readings {

using namespace kiv::one_template;

// Ranges of the second table shown with four decimals (the voltage ranges).
constexpr int32_t kVoltRanges[] = {8, 9, 10, 72, 73, 74, 21, 85, 69, 5};

}  // namespace one_template_readings
}  // namespace

void COneTemplatePage::OnReading(const Reading& r) {
  using namespace one_template_readings;
  if (!r.channels || !m_pWaveForm) return;  // nothing drawn or recorded of a reading not read
  ++m_nReadings;
  SChannelReads c = r.channels.Value();
  if (m_Read == ReadCall::AveragingInt || m_Read == ReadCall::Meter) {
    m_pWaveForm->AddSamplesI32(c.values.data(), c.codes.data());
  } else {
    std::array<uint16_t, kMaxOneTemplateChannels> words{};
    for (size_t n = 0; n < words.size(); ++n) words[n] = uint16_t(c.codes[n]);
    m_pWaveForm->AddSamplesU16(c.values.data(), words.data());
  }
  if (m_pSaveData->IsRecording()) OnPageSaveRow(r);
}

kiv::ReadText COneTemplatePage::ChannelText(int n, const Reading& r) const {
  using namespace one_template_readings;
  const size_t i = size_t(n);
  if (!m_pDialogAI->ConvertsChannel(n)) return {};  // no range to convert by
  const int showType = m_pDialogAI->m_nShowType[i];
  const int32_t range = m_pDialogAI->RangeCode(n).ValueOr(-1);  // raw codes need none
  const char* format = "%0.3f";
  switch (m_Model.format) {
    case ValueFormat::TwoForCurrent: format = range == 11 || range == 12 ? "%0.2f" : "%0.3f"; break;
    case ValueFormat::FourForVolts:
      format = std::find(std::begin(kVoltRanges), std::end(kVoltRanges), range) != std::end(kVoltRanges) ? "%0.4f"
                                                                                                       : "%0.3f";
      break;
    case ValueFormat::Four: format = "%0.4f"; break;
    case ValueFormat::Three: break;
    case ValueFormat::Two: format = "%0.2f"; break;
    case ValueFormat::One: format = "%0.1f"; break;
  }
  return r.channels.Map([&](const SChannelReads& c) -> kiv::ReadText {
    switch (showType) {
      case kiv::analog::kShowRaw: return kiv::ReadOf(QString::number(c.codes[i]));
      case kiv::analog::kShowEngineering:
      case kiv::analog::kShowCustom: return kiv::ReadOf(QString::asprintf(format, double(c.values[i])));
      default: return {};
    }
  });
}

void COneTemplatePage::ShowChannelTexts(const std::vector<kiv::ReadText>& texts) {
  for (int n = 0; n < m_nChannels && size_t(n) < texts.size(); ++n) {
    const bool on = m_pDialogAI->ShowsChannel(n);  // the enable, not the box of a fixed one
    kiv::ShowRead(m_pDialogAI, CAIPanel::IDC_FIRST_VALUE + n, on ? texts[size_t(n)] : kiv::ReadText());
  }
}

void COneTemplatePage::OnPageShowData(const Reading& r) {
  if (!m_pDialogAI) return;
  if (r.channels) ++m_nDisplays;
  std::vector<kiv::ReadText> texts;
  // A channel left out of the file shows no value either.
  for (int n = 0; n < m_nChannels; ++n) texts.push_back(InColumns(n) ? ChannelText(n, r) : kiv::ReadText());
  ShowChannelTexts(texts);
  if (r.channels) m_pWaveForm->RedrawSeries();
}

void COneTemplatePage::ShowValuesNotRead() { OnPageShowData(Reading{}); }

void COneTemplatePage::OnPageSaveRow(const Reading& r) {
  // The channels of the Start's header; one no longer in the columns gets an empty field.
  CRecordRow row(QDateTime::currentDateTime());
  for (int n : m_RecordColumns.Channels()) row.Field(InColumns(n) ? ChannelText(n, r) : kiv::ReadText());
  AddRowFields(row, r);
  const QString line = row.Line();
  if (line.isEmpty()) return;
  m_pSaveData->WriteLine(line, 1, CSaveFile::kSingle);
}
