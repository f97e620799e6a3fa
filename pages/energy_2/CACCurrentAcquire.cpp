// Acquisition of the AC current pages: start and stop, every good cycle into the waveform and
// the recorder, the throttled display.
#include "pages/base/CSaveDataDlg_csv.h"
#include "pages/base/ReadForm.h"
#include "pages/base/RecordedRow.h"
#include "pages/energy_2/CACCurrentPage.h"
#include "platform/DialogBuilder.h"
#include "platform/WindowMessages.h"

#include <QDateTime>

using namespace kiv::energy_2;

// "Time", then "CH<n>(<unit>)" of each channel, then (with frequencies) "CH<n>(Hz)".
QString CACCurrentPage::CsvHeader() const {
  QString header = PadCsvField(QStringLiteral("Time"));
  for (int i = 0; i < Channels(); ++i)
    header += PadCsvField(QStringLiteral("CH%1(%2)").arg(i).arg(QString::fromUtf8(m_Model.unit)));
  if (m_Model.frequencies)
    for (int i = 0; i < Channels(); ++i) header += PadCsvField(QStringLiteral("CH%1(Hz)").arg(i));
  return header;
}

kiv::Acquisitions CACCurrentPage::GetAcquisitions() {
  return {{.edit = ids::kInterval, .start = ids::kStart, .stop = ids::kStop, .rule = kIntervalRule}};
}

void CACCurrentPage::OnBnClickedStart() {
  if (!m_pWaveForm) return;  // no port: the page has no panels and does nothing
  if (AskParamsAgain(true)) return;  // goes on once the module's settings are shown
  m_nReadInterval = TakeInterval(ids::kInterval, kIntervalRule, m_nReadInterval);
  m_pWaveForm->ClearData();
  m_bRunning = 1;
  SetControlState(kAcquiring);
  OnAcquiring(true);
  m_pSaveData->SetHeader(CsvHeader(), 1, CSaveFile::kSingle);
  m_pFeed->Set(Conversion());
  m_pAcquirer->setInterval(m_nReadInterval);
  m_pAcquirer->start({.handle = Handle(), .address = m_nAddress, .model = &m_Model, .channels = Channels(), .feed = m_pFeed});
}

void CACCurrentPage::OnBnClickedStop() {
  if (!m_pWaveForm) return;
  m_bRunning = 0;
  m_pSaveData->SetHeader(QString(), 1, CSaveFile::kSingle);
  m_pAcquirer->stop();  // serves the UI thread while the cycle in progress ends
  SetControlState(kStopped);
  OnAcquiring(false);
}

// A failed cycle: its values are not read (not the last cycle's), nothing is recorded.
void CACCurrentPage::OnReading(const Reading& r) {
  if (!m_pWaveForm) return;
  m_Last = r.currents;
  OnExtraReading(r);  // a failed cycle read no coils either
  if (!r.currents) {
    ShowCurrents();
    ShowExtra();
    return;
  }
  ++m_nReadings;
  const SCurrents& c = r.currents.Value();
  if (c.conversion.Scales()) m_pWaveForm->AddSamplesU16(c.values.data(), c.codes.data());
  if (m_pSaveData->IsRecording()) OnPageSaveRow(c);
}

void CACCurrentPage::ShowCurrents() {
  for (size_t i = 0; i < size_t(Channels()); ++i) {
    kiv::ShowRead(this, ids::kFirstCurrent + int(i), m_Last.Map([i](const SCurrents& c) { return c.texts[i]; }));
    if (m_Model.frequencies)
      kiv::ShowRead(this, ids::kFrequencies[i], m_Last.Map([i](const SCurrents& c) { return c.ftexts[i]; }));
  }
}

void CACCurrentPage::OnPageShowData() {
  ++m_nDisplays;
  ShowCurrents();
  ShowExtra();
  m_pWaveForm->RedrawSeries();
}

// The fields hold what the edits show: values in engineering format, codes in raw format; a code
// no setting converts is an empty field, and a row of none is left out.
void CACCurrentPage::OnPageSaveRow(const SCurrents& c) {
  CRecordRow row(QDateTime::currentDateTime());
  for (int i = 0; i < Channels(); ++i) row.Field(c.texts[size_t(i)]);
  if (m_Model.frequencies)
    for (int i = 0; i < Channels(); ++i) row.Field(c.ftexts[size_t(i)]);
  m_pSaveData->WriteLine(row.Line(), 1, CSaveFile::kSingle);
}

bool CACCurrentPage::DestroyWindow() {
  m_bRunning = 0;
  StopWorkers();  // joins the cycle in progress
  if (m_pSaveData && m_pSaveData->IsRecording()) m_pSaveData->StopRecording();
  return CBaseDlgClass::DestroyWindow();
}
