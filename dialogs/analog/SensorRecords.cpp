/*
 * Carries temperature sensor records between their byte form, the rows of a list and an INI file.
 * ExportNumbering writes one section per non-empty record; ReadStoredSensor reads a section back
 * and RecordOf packs the result into bytes again. Section numbers and key names tie the two
 * directions together, so a change to them has to be made on both sides. Export results come back
 * as message texts for the caller to show.
 */
#include "dialogs/analog/SensorRecords.h"

#include "dialogs/digital/ChannelIni.h"
#include "pages/base/CListCtrlCl.h"
#include "platform/CrtNumbers.h"
#include "platform/DialogBuilder.h"
#include "platform/Dialogs.h"
#include "platform/Profile.h"

#include <QFile>

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace kiv::sensors {

// RecordOf starts from this too, so a byte it doesn't set, such as b[3], stays 0xFF.
SSensorParam EmptyRecord() {
  SSensorParam r;
  std::memset(r.b, 0xFF, sizeof r.b);
  return r;
}

// The 16-bit code spans 180 degrees upwards from -55: 0 gives -55 and 32768 gives 35.
double MeterTemperature(uint16_t code) { return code * 180.0 / 65536.0 - 55.0; }

// The low 12 bits are a two's complement number in steps of 1/16 degree, with bit 11 as the sign;
// higher bits are masked off. 0x191 is 401 steps, or 25.0625, and 0xFFF is one step below zero, or
// -0.0625.
double BusTemperature(uint16_t code) {
  if (code & 0x800) return -double(((~code) & 0xFFF) + 1) * 0.0625;
  return (code & 0x7FF) * 0.0625;
}

// The C run-time's rounding (a tie goes to the even digit: -10.125 shows -10.12).
QString TemperatureText(double celsius) {
  char text[32];
  std::snprintf(text, sizeof text, "%.2f", celsius);
  return QString::fromLatin1(text);
}

// The column order must match the texts of SensorRowTexts: sequence, number, eight ID bytes from
// column 2 on, temperature.
void SetUpSensorList(CListCtrlCl& list, const QString& firstHeading, int firstWidth) {
  list.InsertColumn(0, firstHeading, firstWidth);
  list.InsertColumn(1, QStringLiteral("编号"), 50);
  for (int k = 0; k < 8; ++k) list.InsertColumn(2 + k, QStringLiteral("ID%1").arg(k + 1), 50);
  list.InsertColumn(kTempColumn, QStringLiteral("温度"), 70);
  list.SetRowHeight(18);
  list.setGridLines(true);
  list.setSelectionBehavior(QAbstractItemView::SelectRows);
  list.setSelectionMode(QAbstractItemView::SingleSelection);
}

QStringList SensorRowTexts(const SSensorParam& r, const QString& temperature) {
  QStringList texts{QString::number(Sequence(r)), QString::number(Number(r))};
  for (int k = 0; k < 8; ++k) texts << QString::asprintf("0x%02X", Id(r)[k]);
  texts << temperature;
  return texts;
}

namespace {
QString AskIniPath(QWidget* parent, const QString& name, const QString& filter, bool save) {
  FileDialogOptions options;
  options.defaultExt = QStringLiteral("ini");
  options.fileName = name;
  options.filter = filter;
  return save ? saveFileName(parent, options) : openFileName(parent, options);
}
}  // namespace

QString AskExportPath(QWidget* parent, const QString& name) {
  return AskIniPath(parent, name, QStringLiteral("abc(*.ini)|*.ini||"), true);
}
QString AskLoadPath(QWidget* parent, const QString& name) {
  return AskIniPath(parent, name, QStringLiteral("配置文件(*.ini)|*.ini||"), false);
}

QString ExportNumberingText(const QString& path, std::span<const SSensorParam> records) {
  return ExportNumbering(path, records) ? QStringLiteral("导出传感器编号成功!") : QStringLiteral("导出传感器编号失败!");
}

bool HoldsSensor(std::span<const SSensorParam> records) {
  return std::any_of(records.begin(), records.end(), [](const SSensorParam& r) { return !IsEmpty(r); });
}

QString AskAndExportNumbering(QWidget* parent, const QString& name, std::span<const SSensorParam> records) {
  // Tested before the dialog opens: with nothing but empty records, ExportNumbering would remove
  // an existing file, write no section and still return true.
  if (!HoldsSensor(records)) return QStringLiteral("导出传感器编号失败!");
  const QString path = AskExportPath(parent, name);
  // An empty path means no file was chosen; the empty text sets that apart from the success and
  // failure messages.
  return path.isEmpty() ? QString() : ExportNumberingText(path, records);
}

QString SectionName(int n) { return QStringLiteral("Sensor_%1").arg(n); }

QString IdText(const uint8_t* id) {
  return QString::asprintf("%02x %02x %02x %02x %02x %02x %02x %02x", id[0], id[1], id[2], id[3], id[4], id[5],
                           id[6], id[7]);
}

std::optional<std::array<uint8_t, 8>> ParseIdText(const QString& text) {
  // IdText makes 23 characters, eight pairs and seven spaces, so the first 24 hold a whole ID and
  // later text is ignored.
  const QStringList parts = text.left(24).split(QLatin1Char(' '), Qt::SkipEmptyParts);
  if (parts.isEmpty()) return std::nullopt;
  // Parts that are absent leave their bytes at 0: "28 ff" gives 0x28, 0xFF and six zeros.
  std::array<uint8_t, 8> id{};
  for (int k = 0; k < parts.size() && k < 8; ++k) {
    int used = 0;
    id[size_t(k)] = uint8_t(crt::strtoul(parts[k], 16, &used));
    if (used == 0) return std::nullopt;  // a part that is no hexadecimal number: no ID, not a 0 byte
  }
  return id;
}

bool ExportNumbering(const QString& path, std::span<const SSensorParam> records) {
  // The old file goes first, or sections of sensors no longer in the records would remain beside
  // the new ones.
  if (QFile::exists(path) && !QFile::remove(path)) return false;
  Profile file(path);
  for (const SSensorParam& r : records) {
    if (IsEmpty(r)) continue;
    // Channel 2 with sequence 3 becomes Sensor_35. Sections of different channels stay apart as
    // long as the sequence is below 16.
    const QString section = SectionName(Channel(r) * 16 + Sequence(r));
    const bool written = file.writeInt(section, QStringLiteral("SerialNumber"), Number(r)) &&
                         file.writeInt(section, QStringLiteral("Channel"), Channel(r)) &&
                         file.writeInt(section, QStringLiteral("SequenceNumber"), Sequence(r)) &&
                         file.writeInt(section, QStringLiteral("Temperature"), TempCode(r)) &&
                         file.writeString(section, QStringLiteral("ID"), IdText(Id(r))) &&
                         file.writeInt(section, QStringLiteral("AlarmMark"), AlarmMark(r));
    if (!written) return false;
  }
  return true;
}

std::optional<StoredSensor> ReadStoredSensor(const Profile& file, int n, kiv::batch::ImportRefusals& refused,
                                            StoredKeys keys) {
  const QString section = SectionName(n);
  StoredSensor s;
  s.section = n;
  // A refused key only sets this flag instead of returning, so that one call reports every bad key
  // of the section.
  bool bad = false;
  // A missing key reads -1; a refused one is named and keeps the sensor out.
  const auto read = [&](const char* key, int64_t max) {
    const QString name = QString::fromUtf8(key);
    const Profile::CheckedInt v = file.getCheckedInt(section, name, 0, max);
    if (v.state == Profile::CheckedInt::Number) return int(v.value);
    if (v.state == Profile::CheckedInt::Refused) {
      refused.Add(section, name, v.text);
      bad = true;
    }
    return -1;
  };
  s.number = read("SerialNumber", 0xFF);
  s.channel = read("Channel", 0xFF);
  s.sequence = read("SequenceNumber", 0xFF);
  if (keys != StoredKeys::Numbering) s.temperature = read("Temperature", 0xFFFF);
  if (keys == StoredKeys::All) s.alarm = read("AlarmMark", 0xFF);
  const QString idText = file.getString(section, QStringLiteral("ID"));
  const auto id = ParseIdText(idText);
  // A blank ID counts as missing and isn't reported; only text that fails to parse is named as
  // refused.
  if (!id && !idText.trimmed().isEmpty()) {
    refused.Add(section, QStringLiteral("ID"), idText);
    bad = true;
  }
  // Number, channel, sequence and ID are required. A missing temperature or alarm mark doesn't
  // keep the sensor out.
  if (bad || s.number < 0 || s.channel < 0 || s.sequence < 0 || !id) return std::nullopt;
  s.id = *id;
  return s;
}

SSensorParam RecordOf(const StoredSensor& s) {
  SSensorParam r = EmptyRecord();
  r.b[0] = uint8_t(s.number);
  r.b[1] = uint8_t(s.channel);
  r.b[2] = uint8_t(s.sequence);
  // Low byte first: 0x0191 is stored as 0x91, 0x01. A temperature of -1, from a missing key,
  // becomes 0xFF in both bytes.
  r.b[4] = uint8_t(s.temperature);
  r.b[5] = uint8_t(s.temperature >> 8);
  std::copy(s.id.begin(), s.id.end(), r.b + 6);
  r.b[14] = uint8_t(s.alarm);
  return r;
}

}  // namespace kiv::sensors
