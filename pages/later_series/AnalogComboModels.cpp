/*
 * Describes two analog combination modules as rows of settings and carries their outputs' data
 * from register reads to the display and the recorder. The output records are the shared state:
 * StoreOutputBlock puts the ranges and other settings into them, and TakeReadBack then converts
 * each code over the range held there, using the convert function of the model. The texts it
 * produces go to ReadBackRow, whose fields follow the column order of OutputsHeader. AddOutputsTab
 * shows such records in a live list.
 */
#include "pages/later_series/AnalogComboModels.h"

#include "dialogs/analog/CAOListDlg.h"
#include "pages/base/AnalogRange.h"
#include "pages/base/CSaveDataDlg_csv.h"

#include <QTabWidget>

namespace kiv::later_series {

namespace {
namespace analog_combo_models {

using namespace kiv::register_ai;

// Both models use these rows and state their count in .listRanges, so a changed row reaches both
// pages.
constexpr SRegisterRange kFourRanges[] = {{"0 ～ 5V", 13, 0.0f, 5.0f, "V"},
                                          {"1 ～ 5V", 130, 1.0f, 5.0f, "V"},
                                          {"0 ～ 20mA", 11, 0.0f, 20.0f, "mA"},
                                          {"4 ～ 20mA", 12, 4.0f, 20.0f, "mA"}};
}  // namespace analog_combo_models
}  // namespace

// Inputs by check box "AI" and outputs by check box "AO"; conversion settings and limits, no
// units; a byte order the table does not know reads as 1; a failed read gives no sample.
const kiv::register_ai::SRegisterAIModel kModel344E = {
    .caption = "QMR-344E(8路AI输入,2路AO输出)", .ranges = analog_combo_models::kFourRanges,
    .listRanges = 4, .records = {.convert = true, .upDownLimit = true, .fullScale = 4095},
    .format = kiv::register_ai::RangeFormat::Range12, .customFullScale = 4095, .dateHeader = nullptr, .checkBox = true,
    .conversion = true, .units = false, .statusInputs = false, .families = {}, .rangeCaptionInHeader = false,
    .fixedMask = 0, .safeTime = kiv::register_ai::SafeTime::Watchdog514, .startupWatchdogRead = true, .paramWatchdogTime = false,
    .refreshShowsSafeTime = false, .paramRefresh = false, .keepParamCodes = false, .safeTimeCaption = "安全通信时间",
    .paramCodes = false, .unknownOrderAsLittle = true, .floatDecimals = 2, .aoChannels = 2, .recorderKinds = 3,
    .keepHeaderOnStop = true, .skipFailedReading = true};

// The array is static so that the returned span stays valid after the call; its strings are built
// on the first call.
std::span<const SRangeEntry> OutputRanges344E() {
  static const SRangeEntry ranges[] = {{QStringLiteral("0 ～ 5V"), 13}, {QStringLiteral("0 ～ 20mA"), 11}};
  return ranges;
}

// Inputs by check box "AI", outputs by "AO", digital states by "DI" and "DO"; no conversion; every
// channel enabled (the word is not read); the range flag selects the 1 ～ 5V and 4 ～ 20mA spans;
// the watchdog calls for the safe time; a failed read gives no sample.
const kiv::register_ai::SRegisterAIModel kModel3518 = {
    .caption = "QMR-3518(4路DI输入,4路DO输出,4路AI输入,2路AO输出)",
    .ranges = analog_combo_models::kFourRanges, .listRanges = 4, .records = {.directScale = true, .fullScale = 4095},
    .format = kiv::register_ai::RangeFormat::Range12, .customFullScale = 4095, .dateHeader = nullptr, .checkBox = true,
    .conversion = false, .units = false, .statusInputs = false, .families = {}, .rangeCaptionInHeader = false,
    .fixedMask = 0xFF, .safeTime = kiv::register_ai::SafeTime::WatchdogCalls, .startupWatchdogRead = false, .paramWatchdogTime = false,
    .refreshShowsSafeTime = false, .paramRefresh = false, .keepParamCodes = true, .safeTimeCaption = "安全通信时间",
    .aoChannels = 2, .recorderKinds = 15, .skipFailedReading = true,
    .alarms = {.mode = 522, .upper = 359, .lower = 424, .states = 915}, .outputRates = false,
    .recordRangeFlag = true, .windowLocksParamButton = false};

std::span<const SRangeEntry> OutputRanges3518() {
  static const SRangeEntry ranges[] = {{QStringLiteral("0 ～ 5V"), 13},
                                       {QStringLiteral("1 ～ 5V"), 130},
                                       {QStringLiteral("0 ～ 20mA"), 11},
                                       {QStringLiteral("4 ～ 20mA"), 12}};
  return ranges;
}

// Each setting is stored on its own, so one failed block does not hold back the others.
void StoreOutputBlock(const kiv::register_ai::reg::SOutputBlock& o, std::span<SAOChannelData> records) {
  for (size_t j = 0; j < records.size(); ++j) {
    SAOChannelData& r = records[j];
    // Pairs each block with the record field it fills, so one loop serves all of them. The block
    // members are references into `o` and live no longer than this call.
    const struct {
      const std::optional<std::vector<uint16_t>>& block;
      kiv::ReadValue<uint16_t> SAOChannelData::*field;
    } fields[] = {{o.ranges, &SAOChannelData::wRange},
                  {o.codes, &SAOChannelData::wOutput},
                  {o.safe, &SAOChannelData::wSafe},
                  {o.powerOn, &SAOChannelData::wPowerOn},
                  {o.rates, &SAOChannelData::wSlope}};
    // A block shorter than the records updates only the outputs it covers: with one word and two
    // records, the second keeps its old field.
    for (const auto& f : fields)
      if (f.block && f.block->size() > j) r.*f.field = kiv::ReadOf((*f.block)[j]);
  }
}

// An empty text is the sign that the range is unknown, and the result is then an unread value
// instead of a number.
kiv::ReadValue<std::pair<float, QString>> OutputReadBack344E(uint16_t range, uint16_t code) {
  QString text;
  const float value = FormatRangeValue12(code, range, 0, text);
  if (text.isEmpty()) return {};  // a range the table has no row for
  return kiv::ReadOf(std::pair{value, text});
}

// A range the table does not know gives the code itself.
kiv::ReadValue<std::pair<float, QString>> OutputReadBack3518(uint16_t range, uint16_t code) {
  float min = 0, max = 0;
  QString unit;
  // Unlike the 344E conversion, an unknown range still counts as read: code 1234 gives the value
  // 1234 and the text "1234".
  if (!GetRangeLimits(range, min, max, unit)) return kiv::ReadOf(std::pair{float(code), QString::number(code)});
  const float value = ScaleCode12(code, min, max);
  // The text carries three decimals and no unit; the unit stands in the column header from
  // OutputsHeader.
  return kiv::ReadOf(std::pair{value, QString::asprintf("%.3f", double(value))});
}

// `codes`, `values` and `texts` must each be at least as long as `records`, since they are indexed
// by the record's position without a check.
void TakeReadBack(const std::optional<std::vector<uint16_t>>& read, ReadBackOf convert,
                  std::span<SAOChannelData> records, std::span<kiv::ReadValue<uint16_t>> codes,
                  std::span<kiv::ReadValue<float>> values, std::span<kiv::ReadText> texts) {
  for (size_t j = 0; j < records.size(); ++j) {
    SAOChannelData& record = records[j];
    // A failed or short read replaces the previous code with an unread one, so an old reading is
    // not shown as current.
    codes[j] = read && read->size() > j ? kiv::ReadOf((*read)[j]) : kiv::ReadValue<uint16_t>();
    // The range comes from the record, not from this read, so until a parameter pass has stored
    // wRange the value and text stay unread even when the code arrived.
    const auto readBack = kiv::Combine(convert, record.wRange, codes[j]);
    values[j] = readBack.Map([](const std::pair<float, QString>& r) { return r.first; });
    texts[j] = readBack.Map([](const std::pair<float, QString>& r) { return r.second; });
    // Here the record also loses its old code when the read failed, whereas StoreOutputBlock would
    // keep it.
    record.wOutput = codes[j];
  }
}

CRecordRow ReadBackRow(const QDateTime& time, std::span<const kiv::ReadText> texts) {
  CRecordRow row(time);
  // Unread texts are passed on too, so that later outputs stay under their own header columns.
  for (const kiv::ReadText& text : texts) row.Field(text);
  return row;
}

QString OutputsHeader(std::span<const SAOChannelData> records) {
  QString header = PadCsvField(QStringLiteral("Time"));
  for (size_t j = 0; j < records.size(); ++j) {
    // The unit is looked up from the range stored at the time of the call, so a header built
    // before a range change keeps the old unit. A range in mA on the second output gives
    // "AO1(mA)"; one not read gives "AO1()".
    const QString unit = records[j].wRange.Map([](uint16_t range) {
      float min = 0, max = 0;
      QString unit;
      GetRangeLimits(range, min, max, unit);
      return unit;
    }).ValueOr({});  // no unit of a range not read
    header += PadCsvField(QStringLiteral("AO%1(%2)").arg(j).arg(unit));
  }
  return header;
}

CAOListDlg* AddOutputsTab(QTabWidget* tab, const QString& model, int address, std::span<SAOChannelData> records,
                          std::span<const SRangeEntry> ranges, kiv::Clock* clock) {
  // The dialog is given raw pointers and counts taken from the two spans, so the record count
  // fixes the number of outputs it is told of.
  auto* list = new CAOListDlg(nullptr, model, address, int(records.size()), ranges.data(), int(ranges.size()),
                              records.data(), nullptr, clock);
  list->Create(CAOListDlg::IDD, tab);
  // The tab widget becomes the parent and owner of the page; the pointer returned is for use only
  // and must not be deleted separately while the tab lives.
  tab->addTab(list, QStringLiteral("AO"));
  return list;
}

}  // namespace kiv::later_series
