// The register-level pages' workers, code formatting and CSV rows.
#include "pages/analog_in_2/CRegisterAIPage.h"

#include "devicelib/QMR8642K_32.h"
#include "dialogs/analog/CAIList.h"
#include "pages/base/AnalogRange.h"
#include "pages/base/CSaveDataDlg_csv.h"
#include "platform/WindowMessages.h"

#include <QDateTime>

using namespace kiv::analog_in_2;

namespace kiv::analog_in_2 {

// The bare comma splits the text into a date and a time column, matching the two titles CsvHeader
// writes for models with a date header.
QString DateTimeFields(const QDateTime& time) {
  const QDate d = time.date();
  const QTime t = time.time();
  return QString::asprintf("%d-%02d-%02d,%02d:%02d:%02d", d.year(), d.month(), d.day(), t.hour(), t.minute(),
                           t.second());
}

namespace {

// One acquisition cycle. It works from the snapshot alone and touches no page member; TakeReading
// stores the result. What could not be read stays empty in the reading, so the page can keep its
// last values.
SDataReading ReadData(const SDataSnapshot& s, kiv::WorkerCycle& cycle) {
  SDataReading r{.converting = s.converting, .dataType = s.dataType};
  const int n = s.channels;
  if (s.status) {
    std::vector<uint8_t> status(static_cast<size_t>(n));
    // A failed status read is not reported and does not fail the cycle; only the data read below
    // does.
    if (QMR8642K_ReadDiscretes(s.handle, s.address, reg::kStatus, n, status.data())) r.status = status;
  }
  bool ok = true;
  if (!s.converting) {
    std::vector<uint16_t> codes(static_cast<size_t>(n));
    ok = QMR8642K_ReadInputRegsUInt16(s.handle, s.address, reg::kData, n, codes.data()) != 0;
    if (ok) r.codes = codes;
  } else {
    r.converted = reg::ReadConvertedData(s.handle, s.address, n, s.dataType, s.byteOrder, ok);
  }
  if (!ok) cycle.fail(QStringLiteral("读取AI数据失败"));
  return r;
}

// Spans of the bipolar ranges: value = code / 65535 x span - span / 2.
struct SSpan {
  uint16_t range;
  float span;
};
// Range codes without a row here make CodeToValue return false.
constexpr SSpan kSpans[] = {{1, 30}, {2, 100}, {3, 200}, {5, 1000}, {6, 2}, {7, 5}, {10, 40}};

}  // namespace
}  // namespace kiv::analog_in_2

// ---- workers ----

void CRegisterAIPage::MakeWorkers() {
  // A clock supplied by the context takes precedence over the steady clock, and both workers share
  // it.
  kiv::Clock& clock = Context().clock ? *Context().clock : kiv::SteadyClock::instance();
  auto log = [this](const QString& text) { Log(text); };
  // The parameter reader makes one pass per start, while the acquirer waits until ArmAcquisition
  // hands it a snapshot.
  m_pParamThread = std::make_unique<ParamReader>(
      this, kiv::WorkerMode::Once,
      [](const reg::SParamPlan& plan, kiv::WorkerCycle& cycle) {
        // The block reader gets the stop test as a callback, so a stop request can be noticed
        // within the pass.
        return reg::ReadParamBlock(plan, [&](const QString& t) { cycle.fail(t); }, [&] { return cycle.stopping(); });
      },
      clock);
  m_pParamThread->setLog(log);
  m_pParamThread->onRow([this](const reg::SParamBlock& block) { TakeParams(block); });
  m_pAcquireThread = std::make_unique<Acquirer>(this, kiv::WorkerMode::Armed, ReadData, clock);
  m_pAcquireThread->setLog(log);
  m_pAcquireThread->onRow([this](const SDataReading& reading) { TakeReading(reading); });
}

void CRegisterAIPage::StartParamPass() {
  // The flag is set only by a completed TakeParams, so a stopped pass can be started again.
  if (m_bParamsRead) return;
  m_pParamThread->start({.handle = Handle(),
                         .address = m_nAddress,
                         .channels = m_Model.channels,
                         .watchdogTime = m_Model.paramWatchdogTime,
                         .lineResistance = m_Model.records.lineResistance,
                         .enableMask = m_Model.fixedMask == 0,
                         .conversion = m_Model.conversion,
                         .units = m_Model.units});
}

// Stores what the parameter pass read, then lets acquisition begin. The order matters: the records
// come first, because the enables and the code formatting below build on them.
void CRegisterAIPage::TakeParams(const reg::SParamBlock& block) {
  // A stopped pass is dropped whole and leaves the parameters marked as they were.
  if (block.stopped) return;
  reg::StoreParamBlock(block, m_ChannelParam.data(), m_Model.channels);
  if (block.enableMask) m_wEnableMask = *block.enableMask;
  // With a fixed mask the pass does not ask for the enables, so they come from the page's mask,
  // bit k for channel k: 0x0005 enables AI0 and AI2.
  if (m_Model.fixedMask)
    for (int k = 0; k < m_Model.channels; ++k) m_ChannelParam[size_t(k)].bEnabled = uint8_t((m_wEnableMask >> k) & 1);
  if (block.safeTime) {
    m_dwSafeTime = *block.safeTime;
    m_bSafeTimeRead = true;
  }
  if (m_Model.keepParamCodes && block.codes) {
    // Formatting reads each record's range, so it must follow StoreParamBlock; the values are
    // copied back only after it.
    std::copy(block.codes->begin(), block.codes->end(), m_wCodes.begin());
    FormatChannelCodes();
    for (int k = 0; k < m_Model.channels; ++k) {
      m_ChannelParam[size_t(k)].wCode = m_wCodes[size_t(k)];
      m_ChannelParam[size_t(k)].fValue = m_fValues[size_t(k)];
    }
  }
  // The last argument is 1 after a parameter pass and 0 after a data reading.
  kiv::sendMessage(m_pAIList, WM_VALUES_READ, 0, 1);
  kiv::sendMessage(m_pAIList, WM_WAVE_SET_RANGE, 0, 0);
  // Must be set before ArmAcquisition, which returns at once while it is clear.
  m_bParamsRead = 1;
  if (m_Model.paramRefresh) OnPageRefresh();
  else if (m_bAcquiring) ArmAcquisition();
}

// Acquisition waits for the parameters; it is armed once they are read.
void CRegisterAIPage::ArmAcquisition() {
  if (!m_bParamsRead || !m_pAcquireThread) return;
  const SAnalogChannelParam& first = m_ChannelParam[0];
  // Channel 0 decides conversion, data type and byte order for all channels. The worker keeps this
  // snapshot, so a later change to them takes effect only when it is armed again.
  m_pAcquireThread->arm({.handle = Handle(),
                         .address = m_nAddress,
                         .channels = m_Model.channels,
                         .status = m_Model.statusInputs,
                         .converting = m_Model.conversion && first.wConvertMode != 0,
                         .dataType = first.wDataType,
                         .byteOrder = first.wByteOrder});
}

// Moves one reading into the page arrays and channel records, then feeds the curve, the list and
// the recorder in that order. Parts missing from the reading leave the previous data in place.
void CRegisterAIPage::TakeReading(const SDataReading& r) {
  ++m_nReadings;
  const int n = m_Model.channels;
  if (r.status) std::copy(r.status->begin(), r.status->end(), m_byStatus.begin());
  if (!r.converting) {
    if (r.codes) std::copy(r.codes->begin(), r.codes->end(), m_wCodes.begin());
    FormatChannelCodes();
    for (int k = 0; k < n; ++k) {
      SAnalogChannelParam& rec = m_ChannelParam[size_t(k)];
      rec.wCode = m_wCodes[size_t(k)];
      if (m_Model.statusInputs) {
        rec.byStatus = m_byStatus[size_t(k)];
        // Status 1 replaces the value with the 8888.8 marker. This has to follow
        // FormatChannelCodes, which would overwrite it, and precede the copy into the record and
        // the curve.
        if (rec.byStatus == 1) m_fValues[size_t(k)] = 8888.8f;
      }
      rec.fValue = m_fValues[size_t(k)];
    }
    m_pAIList->m_pWave->AddSamplesU16(m_fValues.data(), m_wCodes.data());
  } else {
    if (r.converted) reg::StoreConvertedData(*r.converted, m_ChannelParam.data(), n);
    // The curve takes one array per data type, so the record fields are spread out here first.
    for (int k = 0; k < n; ++k) {
      const SAnalogChannelParam& rec = m_ChannelParam[size_t(k)];
      m_wCodes[size_t(k)] = rec.wCode;
      m_sCodes[size_t(k)] = rec.sCode;
      m_dwRaw32[size_t(k)] = rec.dwRaw;
      m_lRaw32[size_t(k)] = rec.lRaw;
      m_fRaw32[size_t(k)] = rec.fValue;
    }
    m_pAIList->m_pWave->AddConvertedSamples(r.dataType, m_nDeviceType, m_wCodes.data(), m_sCodes.data(),
                                            m_dwRaw32.data(), m_lRaw32.data(), m_fRaw32.data(), m_ChannelParam.data());
  }
  kiv::sendMessage(m_pAIList, WM_VALUES_READ, 0, 0);
  // Saved last, so that the row holds this reading and not the one before.
  if (m_pRecorder->IsRecording(CSaveFile::kAI)) OnPageSaveRow();
}

// ---- formatting ----

bool CRegisterAIPage::CodeToValue(uint16_t range, uint16_t code, float& value) {
  // Returns false for a range without a span and leaves value untouched; the caller then picks the
  // fallback.
  for (const SSpan& s : kSpans)
    if (s.range == range) {
      // Range 5 has span 1000: code 0 gives -500, code 65535 gives +500, and code 32768 gives
      // about 0.008, since no code falls exactly on zero.
      value = float(code) / 65535.0f * s.span - s.span / 2;
      return true;
    }
  return false;
}

void CRegisterAIPage::FormatChannelCodes() {
  for (int k = 0; k < m_Model.channels; ++k) FormatChannel(k);
}

// Turns the channel's code into value and text. The channel's own format goes first: 1 shows the
// raw code and leaves the value alone, 2 applies the custom scale, and 0 falls through to the
// model's format. Any other number keeps the previous value and text.
void CRegisterAIPage::FormatChannel(int k) {
  const SAnalogChannelParam& rec = m_ChannelParam[size_t(k)];
  const SChannelFormat& format = m_ChannelFormat[size_t(k)];
  const uint16_t code = m_wCodes[size_t(k)];
  float& value = m_fValues[size_t(k)];
  QString& text = m_strValues[size_t(k)];
  switch (format.nFormat) {
    case 0: break;
    case 1: text = QString::asprintf("%d", int(code)); return;
    case 2:
      value = RawToValue(m_nDeviceType, rec.wRange, code, m_Model.customFullScale, float(format.dMax),
                         float(format.dMin), rec.bDirectScale);
      text = QString::asprintf("%.3f", double(value));
      return;
    default: return;
  }
  switch (m_Model.format) {
    case RangeFormat::Range12: value = FormatRangeValue12(code, rec.wRange, 0, text); return;
    case RangeFormat::Range: value = FormatRangeValue(rec.wRange, code, text); return;
    case RangeFormat::RangeThree: {
      // Only the value is wanted here; the text is printed anew with three decimals.
      QString unused;
      value = FormatRangeValue(rec.wRange, code, unused);
      text = QString::asprintf("%.3f", double(value));
      return;
    }
    case RangeFormat::SpanTable:
      if (CodeToValue(rec.wRange, code, value)) {
        text = QString::asprintf("%.3f", double(value));
        return;
      }
      // A range without a span: value 0, the text stays; said once per channel and range.
      value = 0;
      if (m_BadModesLogged.insert({k, rec.wRange}).second) Log(QStringLiteral("错误的模式"));
      return;
  }
}

// ---- CSV ----

QString CRegisterAIPage::ChannelTitle(int k) const {
  const SAnalogChannelParam& rec = m_ChannelParam[size_t(k)];
  const SChannelFormat& format = m_ChannelFormat[size_t(k)];
  float min = 0, max = 0;
  QString unit;
  GetRangeLimits(rec.wRange, min, max, unit);
  // A custom scale brings its own unit in place of the range's: unit "kg" on channel 3 gives
  // "AI3(kg)", followed by the range caption in brackets on models that show it.
  if (format.nFormat == 2) unit = format.strUnit;
  const QString name = QStringLiteral("AI%1").arg(k);
  // An unknown format yields an empty title, which CsvHeader leaves out.
  if (format.nFormat < 0 || format.nFormat > 2) return {};
  if (!m_Model.rangeCaptionInHeader) return format.nFormat == 1 ? name : QStringLiteral("%1(%2)").arg(name, unit);
  QString caption;
  // A range code not in the table leaves the caption empty, but its brackets are still written.
  for (const SRangeTableEntry& e : m_Ranges)
    if (e.nCode == rec.wRange) caption = e.strName;
  if (format.nFormat == 1) return QStringLiteral("%1(%2)").arg(name, caption);
  return QStringLiteral("%1(%2)(%3)").arg(name, unit, caption);
}

// Walks the enabled channels in the same order as OnPageSaveRow; change the column order or the
// filter in both together.
QString CRegisterAIPage::CsvHeader() const {
  QString header = m_Model.dateHeader ? PadCsvField(QString::fromUtf8(m_Model.dateHeader)) : QString();
  header += PadCsvField(QStringLiteral("Time"));
  for (int k = 0; k < m_Model.channels; ++k) {
    if (!m_ChannelParam[size_t(k)].bEnabled) continue;
    const QString title = ChannelTitle(k);
    if (!title.isEmpty()) header += PadCsvField(title);
  }
  return header;
}

// Picks the text by priority: the status marker, then the converted value, then the text
// FormatChannel left. Any nonzero status gives the marker here, not just 1.
QString CRegisterAIPage::RowText(int k) const {
  const SAnalogChannelParam& rec = m_ChannelParam[size_t(k)];
  if (m_Model.statusInputs && rec.byStatus != 0) return QStringLiteral("8888.8");
  const SAnalogChannelParam& first = m_ChannelParam[0];
  // Channel 0's mode and data type apply to every channel, as in ArmAcquisition; without a
  // converted text the formatted one is used.
  if (m_Model.conversion && first.wConvertMode != 0)
    return reg::ConvertedText(rec, first.wDataType).value_or(m_strValues[size_t(k)]);
  return m_strValues[size_t(k)];
}

void CRegisterAIPage::OnPageSaveRow() {
  const QDateTime now = QDateTime::currentDateTime();
  // The same date header test as in CsvHeader, so a date column appears in both or in neither.
  QString row = PadCsvField(m_Model.dateHeader ? DateTimeFields(now) : CsvRowTime(now));
  for (int k = 0; k < m_Model.channels; ++k)
    if (m_ChannelParam[size_t(k)].bEnabled) row += PadCsvField(RowText(k));
  m_pRecorder->WriteLine(row, 1, CSaveFile::kAI);
}
