// Sensor records, both temperature codings and the numbering file, without a bus.
#include "dialogs/analog/SensorRecords.h"
#include "dialogs/digital/ChannelIni.h"
#include "platform/Profile.h"
#include "tests/support/EventLoop.h"

#include <gtest/gtest.h>

#include <QFile>

#include <cstring>
#include <iterator>
#include <utility>

using namespace kiv::sensors;

namespace {

// Lays out a record as the module keeps it: number, channel and sequence in bytes 0 to 2, the
// temperature code low byte first in 4 and 5, the ID in 6 to 13, the alarm mark in 14. Code 0x0191
// becomes 0x91, 0x01. Byte 3 stays as EmptyRecord left it.
SSensorParam Record(int number, int channel, int sequence, uint16_t code, std::array<uint8_t, 8> id, int alarm = 0) {
  SSensorParam r = EmptyRecord();
  r.b[0] = uint8_t(number);
  r.b[1] = uint8_t(channel);
  r.b[2] = uint8_t(sequence);
  r.b[4] = uint8_t(code);
  r.b[5] = uint8_t(code >> 8);
  std::memcpy(r.b + 6, id.data(), 8);
  r.b[14] = uint8_t(alarm);
  return r;
}

// A file that cannot be opened reads as empty, so the comparison with the wanted text fails
// instead of the helper.
QByteArray ReadAll(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

TEST(SensorTemperatures, BothCodingsAsShown) {
  struct Case {
    bool meter;
    uint16_t code;
    const char* shown;
  };
  // A meter spreads the 16-bit code evenly over -55 to 125 degrees, so the middle code 0x8000
  // gives 35. The bus coding counts sixteenths of a degree: 0x0191 is 401, and 401 / 16 = 25.0625,
  // shown as 25.06; 0xFF5E is -162, which gives -10.125.
  const Case cases[] = {
      {true, 0x0000, "-55.00"}, {true, 0x8000, "35.00"},  {true, 0xFFFF, "125.00"},
      {false, 0x0191, "25.06"}, {false, 0xFF5E, "-10.12"}, {false, 0x0550, "85.00"},
      {false, 0x0000, "0.00"},  {false, 0x0FFF, "-0.06"},  // bit 11 set: negative whatever the high bits
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    const double t = c.meter ? MeterTemperature(c.code) : BusTemperature(c.code);
    EXPECT_EQ(TemperatureText(t), QString::fromUtf8(c.shown));
  }
}

TEST(SensorIdText, ReadsAtMostEightHexPartsOfTheFirst24Characters) {
  using Id = std::array<uint8_t, 8>;
  struct Case {
    const char* text;
    std::optional<Id> id;
  };
  // Two limits meet here. Eight two-digit parts with their blanks fill exactly 24 characters, so
  // the "09" is cut by length, while the one-digit row is cut by the count of parts. Missing parts
  // at the end become 0 bytes.
  const Case cases[] = {
      {"28 ff 1a 04 4b 56 07 5a", Id{0x28, 0xFF, 0x1A, 0x04, 0x4B, 0x56, 0x07, 0x5A}},
      {"1 2 3 4 5 6 7 8 9 10", Id{1, 2, 3, 4, 5, 6, 7, 8}},  // more than eight parts: the first eight
      {"1ff  02", Id{0xFF, 0x02, 0, 0, 0, 0, 0, 0}},         // low byte; a double blank is one cut
      {"01 02 03 04 05 06 07 08 09", Id{1, 2, 3, 4, 5, 6, 7, 8}},
      {"", std::nullopt},
      {"   ", std::nullopt},
      {"28 zz 1a", std::nullopt},  // a part that is no hexadecimal number: no ID, never a 0 byte
      {"-- 01", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(ParseIdText(QString::fromUtf8(c.text)), c.id);
  }
  // The way back writes two lower-case digits for each byte, parted by single blanks, whatever the
  // case the text was read in.
  EXPECT_EQ(IdText(Id{0x28, 0xAB, 0, 1, 2, 3, 4, 0xFE}.data()), "28 ab 00 01 02 03 04 fe");
}

TEST(SensorNumberingFile, ExportWritesEveryNumberedRecordAtItsBusPlace) {
  kiv::test::TempDir dir;
  const QString path = dir.file("sensors.ini");
  {
    // The inner block closes the file before the export replaces it; section 99 must be gone
    // afterwards, not merged with the new ones.
    QFile old(path);
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("[Sensor_99]\r\nSerialNumber=1\r\n");  // an existing file goes first
  }
  // The section number comes from channel and sequence and not from the place in the array.
  // Numbers 0xFF and 0xCC both mark an empty slot.
  const SSensorParam records[] = {
      Record(3, 0, 2, 0x0191, {0x28, 0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0xAB}, 1),
      Record(0xFF, 0, 5, 0, {}),  // empty slots are not written
      Record(0xCC, 1, 1, 0, {}),
      Record(40, 2, 4, 0xFF5E, {0x28, 0, 0, 0, 0, 0, 0, 0x0F}),  // channel 2: section 2 * 16 + 4
  };
  ASSERT_TRUE(ExportNumbering(path, records));
  // Compared byte for byte, so key order and line ends count too. The temperature is the raw
  // unsigned code: 0xFF5E is written as 65374, not as -10.12 degrees.
  const QByteArray want =
      "[Sensor_2]\r\nSerialNumber=3\r\nChannel=0\r\nSequenceNumber=2\r\nTemperature=401\r\n"
      "ID=28 01 02 03 04 05 06 ab\r\nAlarmMark=1\r\n"
      "[Sensor_36]\r\nSerialNumber=40\r\nChannel=2\r\nSequenceNumber=4\r\nTemperature=65374\r\n"
      "ID=28 00 00 00 00 00 00 0f\r\nAlarmMark=0\r\n";
  EXPECT_EQ(ReadAll(path), want);
}

TEST(SensorNumberingFile, SectionsWithoutNumberOrIdAreNotLoaded) {
  kiv::test::TempDir dir;
  const QString path = dir.file("load.ini");
  {
    // The block ends before the profile is opened, since closing the file is what puts the
    // buffered text on disk.
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("[Sensor_0]\r\nSerialNumber=5\r\nChannel=0\r\nSequenceNumber=0\r\nTemperature=7\r\nID=28 01\r\nAlarmMark=2\r\n"
            "[Sensor_1]\r\nChannel=0\r\nSequenceNumber=1\r\nID=28 02\r\n"             // no number
            "[Sensor_2]\r\nSerialNumber=6\r\nChannel=0\r\nSequenceNumber=2\r\n"       // no ID
            "[Sensor_3]\r\nSerialNumber=7\r\nChannel=0\r\nSequenceNumber=3\r\nID=\r\n"  // empty ID
            "[Sensor_4]\r\nSerialNumber=8\r\nSequenceNumber=4\r\nID=28 05\r\n");      // no channel
  }
  const kiv::Profile file(path);
  // One collector serves all six reads, so the final check covers every kind of missing key at
  // once.
  kiv::batch::ImportRefusals refused;
  const auto first = ReadStoredSensor(file, 0, refused, StoredKeys::All);
  ASSERT_TRUE(first);
  EXPECT_EQ(first->number, 5);
  EXPECT_EQ(first->temperature, 7);
  EXPECT_EQ(first->alarm, 2);
  // The two parts "28 01" fill the first two bytes and the rest stay 0.
  EXPECT_EQ(first->id, (std::array<uint8_t, 8>{0x28, 0x01, 0, 0, 0, 0, 0, 0}));
  for (int n = 1; n <= 5; ++n) EXPECT_FALSE(ReadStoredSensor(file, n, refused, StoredKeys::All)) << n;  // 5: no section at all
  EXPECT_TRUE(refused.Empty()) << "a missing key is no refused value";
}

// A value that is not a number or lies outside its field keeps the sensor out and is named;
// nothing is cut to its field (300 would be number 44).
TEST(SensorNumberingFile, ValuesOutsideTheirFieldsAreRefusedAndNamed) {
  kiv::test::TempDir dir;
  const QString path = dir.file("bad.ini");
  struct Case { const char* key; const char* value; };
  const Case cases[] = {{"SerialNumber", "abc"}, {"SerialNumber", "256"}, {"Channel", "-1"},
                        {"SequenceNumber", "4294967296"}, {"Temperature", "65536"}, {"AlarmMark", "300"},
                        {"ID", "28 zz"}};
  // Values that load without complaint; each section below takes all six and swaps in a single bad
  // one, so a refusal can only be due to that key.
  const std::pair<const char*, const char*> good[] = {{"SerialNumber", "5"}, {"Channel", "0"}, {"SequenceNumber", "0"},
                                                      {"Temperature", "7"},    {"ID", "28 01"}, {"AlarmMark", "2"}};
  QByteArray text;
  // Section n belongs to case n, which lets the loops below look up the expected key by the
  // section number.
  for (int n = 0; n < int(std::size(cases)); ++n) {
    text += QStringLiteral("[Sensor_%1]\r\n").arg(n).toLatin1();
    for (auto [key, value] : good)
      text += QByteArray(key) + "=" + (qstrcmp(key, cases[n].key) == 0 ? cases[n].value : value) + "\r\n";
  }
  {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(text);
  }
  const kiv::Profile file(path);
  for (int n = 0; n < int(std::size(cases)); ++n) {
    SCOPED_TRACE(cases[n].value);
    // A fresh collector for each section, so the text found below cannot come from an earlier
    // refusal.
    kiv::batch::ImportRefusals refused;
    EXPECT_FALSE(ReadStoredSensor(file, n, refused, StoredKeys::All));
    EXPECT_TRUE(refused.Text(path).contains(QStringLiteral("[Sensor_%1] %2=%3").arg(n).arg(cases[n].key, cases[n].value)));
    EXPECT_TRUE(refused.Text(path).contains(path));
  }
  // A load that does not use the temperature code or the alarm mark refuses nothing for them.
  const std::pair<StoredKeys, QStringList> unused[] = {{StoredKeys::Numbering, {"Temperature", "AlarmMark"}},
                                                       {StoredKeys::WithTemperature, {"AlarmMark"}}};
  // Numbering loads sections 4 and 5, whose only fault is the temperature or the alarm mark;
  // WithTemperature loads section 5 alone. The other sections are still refused, as their bad key
  // is used in either load.
  for (const auto& [keys, names] : unused) {
    for (int n = 0; n < int(std::size(cases)); ++n) {
      SCOPED_TRACE(cases[n].key);
      kiv::batch::ImportRefusals refused;
      const bool loads = names.contains(QString::fromUtf8(cases[n].key));
      EXPECT_EQ(ReadStoredSensor(file, n, refused, keys).has_value(), loads);
      // Loading and an empty collector go together: a sensor that is kept out is named, and one
      // that loads leaves no entry for the value it did not use.
      EXPECT_EQ(refused.Empty(), loads);
    }
  }
}

}  // namespace
