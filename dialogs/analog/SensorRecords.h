#pragma once
// Digital temperature sensors as the device library reports them (16-byte records), their two
// temperature codings, the sensor list's columns and rows, and the sensor numbering file.
#include "devicelib/QMR8642K_32.h"

#include <QString>
#include <QStringList>

#include <array>
#include <cstdint>
#include <optional>
#include <span>

class CListCtrlCl;
class QWidget;
namespace kiv {
class Profile;
class ImportRefusals;
}
namespace kiv::batch {
using kiv::ImportRefusals;
}

namespace kiv::sensors {

// Record fields: number, channel, sequence within the channel, temperature code, ID, alarm mark.
inline uint8_t Number(const SSensorParam& r) { return r.b[0]; }
inline uint8_t Channel(const SSensorParam& r) { return r.b[1]; }
inline uint8_t Sequence(const SSensorParam& r) { return r.b[2]; }
inline uint16_t TempCode(const SSensorParam& r) { return uint16_t(r.b[4] | (r.b[5] << 8)); }
inline const uint8_t* Id(const SSensorParam& r) { return r.b + 6; }
inline uint8_t AlarmMark(const SSensorParam& r) { return r.b[14]; }
// 0xFF and 0xCC mark an empty slot.
inline bool IsEmptyNumber(int number) { return number == 0xFF || number == 0xCC; }
inline bool IsEmpty(const SSensorParam& r) { return IsEmptyNumber(Number(r)); }
SSensorParam EmptyRecord();  // every byte 0xFF

// Energy meters: code * 180 / 65536 - 55 degrees. Sensor modules: 12-bit two's complement in
// 1/16 degree. Both shown "%.2f".
double MeterTemperature(uint16_t code);
double BusTemperature(uint16_t code);
QString TemperatureText(double celsius);

// The sensor list of the sensor window and of a bus tab: first column (its heading differs), number,
// ID1..ID8, temperature; centred, row height 18.
void SetUpSensorList(CListCtrlCl& list, const QString& firstHeading, int firstWidth);
constexpr int kTempColumn = 10;
constexpr int kNumberColumn = 1;
// Sequence "%d", number "%d", ID bytes "0x%02X", the temperature text.
QStringList SensorRowTexts(const SSensorParam& r, const QString& temperature);

// ---- the numbering file: a section "Sensor_<channel * 16 + sequence>" per sensor ----
QString SectionName(int n);
// "%02x %02x ..." of the eight ID bytes.
QString IdText(const uint8_t* id);
// At most 24 characters, cut at blanks; each part read as hexadecimal, its low byte the next ID
// byte; at most eight parts. Bytes without a part are 0. Nothing when the text has no part or a
// part is no hexadecimal number.
std::optional<std::array<uint8_t, 8>> ParseIdText(const QString& text);
// Deletes an existing file, then writes every non-empty record. False when it cannot be written.
bool ExportNumbering(const QString& path, std::span<const SSensorParam> records);

// Asks where to export (filter "abc") or what to load (filter "配置文件"), proposing `name`; empty
// on cancel.
QString AskExportPath(QWidget* parent, const QString& name);
QString AskLoadPath(QWidget* parent, const QString& name);
// Exports to a path the user chose and returns the log text of the outcome.
QString ExportNumberingText(const QString& path, std::span<const SSensorParam> records);
// The export button: a table without a sensor is not offered for export (its failure text, no
// file asked for); otherwise the path is asked and the outcome's text returned (empty on cancel).
QString AskAndExportNumbering(QWidget* parent, const QString& name, std::span<const SSensorParam> records);
bool HoldsSensor(std::span<const SSensorParam> records);

// One sensor of a numbering file.
struct StoredSensor {
  int section = 0;
  int number = -1, channel = -1, sequence = -1, temperature = -1, alarm = -1;
  std::array<uint8_t, 8> id{};
};
// Which keys a load uses beside number, channel, sequence and ID: a key not used is not read,
// so a bad value there refuses nothing.
enum class StoredKeys { Numbering, WithTemperature, All };
// The sensor of section n; nothing when it has no number, channel, sequence or ID (a load would
// otherwise send -1 values or another sensor's ID), or when a value is not a number or lies
// outside its field (a byte; the temperature code 16 bits): those are named in `refused`.
std::optional<StoredSensor> ReadStoredSensor(const Profile& file, int n, kiv::batch::ImportRefusals& refused,
                                            StoredKeys keys);
// The record of a stored sensor (number, channel, sequence, temperature code, ID, alarm mark).
SSensorParam RecordOf(const StoredSensor& s);

}  // namespace kiv::sensors
