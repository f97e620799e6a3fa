// Hex text parsing, CRC, expected reply lengths, read-request building and the tables behind the
// function-code box and the "AI采集" builder.
#include "app/CmdBuilders.h"
#include "devicelib/QMR8642K_32.h"
#include "tests/support/DialogHook.h"
#include "tests/support/EventLoop.h"

#include <QByteArray>
#include <QSet>
#include <gtest/gtest.h>

namespace {

// Feeds known inputs to the frame builders and lookup tables and compares the results byte by byte
// or text by text. Parse wraps ParseHexText for the table test: it passes the success flag on and
// returns no bytes on refusal. Empty text also gives no bytes but succeeds, so callers must look
// at the flag first. The other tests call the builders directly with buffers of their own.
QByteArray Parse(const char* text, bool* ok) {
  uint8_t out[kFrameBufferSize];
  int n = -1;
  *ok = ParseHexText(text, int(strlen(text)), out, kFrameBufferSize, &n);
  return *ok ? QByteArray(reinterpret_cast<const char*>(out), n) : QByteArray();
}

// Blanks go before digits are paired, so "0 1 0 3" gives 01 03. A single foreign character refuses
// the whole text, even after valid pairs, and a tab is not a blank.
TEST(FrameText, ParsesDigitPairsDropsBlanksAndRefusesOtherCharacters) {
  struct Case {
    const char* text;
    bool ok;
    const char* hex;  // bytes expected when ok
  } cases[] = {
      {"01 03 00 00 00 0A", true, "01030000000a"},
      {"01 03 0", true, "0103"},        // unpaired last digit dropped
      {"0 1 0 3", true, "0103"},        // blanks inside a pair too
      {"FFAB", true, "ffab"},
      {"", true, ""},
      {"0x01", false, ""},
      {"01 0g", false, ""},
      {"0a", false, ""},                // the caller upper-cases first
      {"01,03", false, ""},
      {"01\t03", false, ""},
  };
  for (const Case& c : cases) {
    bool ok = false;
    const QByteArray bytes = Parse(c.text, &ok);
    EXPECT_EQ(ok, c.ok) << c.text;
    if (c.ok) {
      EXPECT_EQ(bytes.toHex(), QByteArray(c.hex)) << c.text;
    }
  }
}

TEST(FrameText, StopsAtTheBufferCapacity) {
  // The text holds 300 bytes for a buffer of 8. Parsing still succeeds and reports 8: the surplus
  // is dropped, not refused.
  const QByteArray text = QByteArray("00 ").repeated(300);
  uint8_t out[8];
  int n = 0;
  ASSERT_TRUE(ParseHexText(text.constData(), int(text.size()), out, 8, &n));
  EXPECT_EQ(n, 8);
}

TEST(FrameText, CrcIsAppendedHighByteFirst) {
  // Six bytes are given and the last two are room for the CRC; AppendCrc writes at *n and moves it
  // from 6 to 8.
  uint8_t frame[8] = {0x01, 0x03, 0x00, 0x00, 0x00, 0x0A};
  int n = 6;
  AppendCrc(frame, &n);
  ASSERT_EQ(n, 8);
  EXPECT_EQ(frame[6], 0xC5);
  EXPECT_EQ(frame[7], 0xCD);
}

// Register reads expect 5 + 2 * quantity bytes: 10 gives 25, and 256 gives 517, so the length must
// not be held in one byte. Bit reads expect 5 plus the quantity in eighths, rounded up: 8 bits
// give 6, 9 give 7. Writes expect 8. An unlisted function code or a lone byte gives 0, while a
// request without its quantity counts as quantity 0 and gives 5.
TEST(FrameText, ExpectedReplyLengthFollowsTheFunctionCode) {
  struct Case {
    QByteArray request;
    int expected;
  } cases[] = {
      {QByteArray::fromHex("01030000000a"), 25},  {QByteArray::fromHex("010400000001"), 7},
      {QByteArray::fromHex("01010000000a"), 7},   {QByteArray::fromHex("010200000008"), 6},
      {QByteArray::fromHex("010200000009"), 7},   {QByteArray::fromHex("01050000ff00"), 8},
      {QByteArray::fromHex("010600010005"), 8},   {QByteArray::fromHex("010f0000000a"), 8},
      {QByteArray::fromHex("01100000000a"), 8},   {QByteArray::fromHex("012b0e010000"), 0},
      {QByteArray::fromHex("010300000100"), 517}, {QByteArray::fromHex("0103"), 5},
      {QByteArray::fromHex("01"), 0},
  };
  for (const Case& c : cases)
    EXPECT_EQ(ExpectedReplyLength(reinterpret_cast<const uint8_t*>(c.request.constData()), int(c.request.size())),
              c.expected)
        << c.request.toHex().toStdString();
}

// The quantity sent is registers per unit times units: 2 * 8 = 16, hence the 0010 at the end of
// the second head. Start address and quantity both go high byte first.
TEST(FrameText, ReadRequestsCarryQuantityAndCrc) {
  kiv::test::app();
  struct Case {
    int fc, id, first, perUnit, count;
    const char* head;  // the six bytes before the CRC
  } cases[] = {
      {1, 1, 0, 1, 10, "01010000000a"},
      {4, 1, 256, 2, 8, "010401000010"},   // 8 channels of 2 registers
      {3, 255, 0x1234, 1, 128, "ff0312340080"},
      {2, 7, 65535, 1, 1, "0702ffff0001"},
  };
  for (const Case& c : cases) {
    uint8_t out[8];
    int n = 0;
    ASSERT_TRUE(BuildReadRequest(c.fc, c.id, c.first, c.perUnit, c.count, out, &n));
    ASSERT_EQ(n, 8);
    const QByteArray bytes(reinterpret_cast<const char*>(out), 8);
    EXPECT_EQ(bytes.left(6).toHex(), QByteArray(c.head));
    const int32_t crc = QMR8642K_CRCVerify(out, 6);
    EXPECT_EQ(out[6], (crc >> 8) & 0xFF);
    EXPECT_EQ(out[7], crc & 0xFF);
  }
  kiv::DialogHook hook;
  uint8_t out[8];
  int n = 0;
  // Code 5 writes a coil, so the read builder refuses it with a box.
  EXPECT_FALSE(BuildReadRequest(5, 1, 0, 1, 1, out, &n));
  EXPECT_EQ(hook.messages(), QStringList{QStringLiteral("not support")});
}

TEST(FunctionTable, ComboTextsAndHelpTextsInTheFunctionOrder) {
  const int codes[] = {1, 2, 3, 4, 5, 6, 15, 16};
  for (int i = 0; i < kModbusFunctionCount; ++i) {
    EXPECT_EQ(g_ModbusFunctions[i].nCode, codes[i]);
    const QString help = FunctionHelpText(i);
    const QString code = QString::asprintf("Function code=0x%02X", codes[i]);
    EXPECT_TRUE(help.startsWith(QStringLiteral("[Request]\r\nByte 0: Device ID\r\nByte 1: ") + code)) << i;
    const int response = help.indexOf(QStringLiteral("[Response]"));
    ASSERT_GT(response, 0) << i;
    EXPECT_TRUE(help.mid(response - 4, 4) == QStringLiteral("\r\n\r\n")) << i;  // request ends with a blank line
    EXPECT_TRUE(help.mid(response).contains(code)) << i;
  }
  // Arguments are table positions, not function codes. The two part after position 5, where the
  // codes jump from 6 to 15, so position 6 is code 15 and position 7 is code 16.
  EXPECT_EQ(FunctionComboText(2), QStringLiteral("3 Read multiple registers"));
  EXPECT_EQ(FunctionComboText(6), QStringLiteral("15 Force multiple coils"));
  EXPECT_EQ(FunctionHelpText(4),
            QStringLiteral("[Request]\r\nByte 0: Device ID\r\nByte 1: Function code=0x05\r\nByte 2-3: Reference number\r\n"
                           "Byte 4: =FF to trun ON coil, =00 to trun OFF coil\r\nByte 5: =00\r\n\r\n"
                           "[Response]\r\nByte 0: Device ID\r\nByte 1: Function code=0x05\r\nByte 2-3: Reference number\r\n"
                           "Byte 4: =FF to trun ON coil, =00 to trun OFF coil (echoed)\r\nByte 5: =00"));
  // The request half carries its own closing blank line, which sets it apart from the response
  // half in the full help text.
  EXPECT_EQ(QString::fromLatin1(g_FunctionRequestHelp[7]),
            QStringLiteral("[Request]\r\nByte 0: Device ID\r\nByte 1: Function code=0x10\r\nByte 2-3: Reference number\r\n"
                           "Byte 4-5: Word count\r\nByte 6: Byte count (B=2 * word count)\r\nByte 7-(B+6): Register values\r\n\r\n"));
}

TEST(AnalogModels, TableRowsAsTheBuilderUsesThem) {
  QSet<QString> names;
  for (int i = 0; i < kAnalogModelCount; ++i) {
    const SAnalogModel& m = AnalogModel(i);
    EXPECT_LE(m.strName.size(), 20);
    EXPECT_TRUE(m.strName.startsWith(QStringLiteral("QMR3"))) << i;
    names.insert(m.strName);
    // Row 0 has no channels and no registers, so the range checks start at row 1.
    if (i > 0) {
      EXPECT_GE(m.nChannels, 1) << i;
      EXPECT_LE(m.nChannels, 64) << i;
      EXPECT_TRUE(m.nRegsPerChannel == 1 || m.nRegsPerChannel == 2) << i;
      EXPECT_TRUE(m.nFirstRegister == 0 || m.nFirstRegister == 256) << i;
    }
  }
  EXPECT_EQ(names.size(), kAnalogModelCount);
  // These rows pin positions as well as values, so a row inserted or moved in the table breaks
  // them. Row 1 has 8 channels of 2 registers from 256, which makes 16 registers, 256 to 271.
  struct Row {
    int index;
    const char* name;
    int channels, perChannel, first;
  } rows[] = {{0, "QMR3647N", 0, 0, 0},      {1, "QMR3444", 8, 2, 256},     {10, "QMR3850N", 7, 1, 0},
              {12, "QMR3909", 14, 2, 256},   {39, "QMR3874-1", 8, 1, 256},  {57, "QMR3769G-4", 4, 1, 256},
              {69, "QMR3142", 4, 1, 0},      {71, "QMR3738", 24, 1, 0}};
  for (const Row& r : rows) {
    const SAnalogModel& m = AnalogModel(r.index);
    EXPECT_EQ(m.strName, QLatin1String(r.name));
    EXPECT_EQ(m.nChannels, r.channels) << r.name;
    EXPECT_EQ(m.nRegsPerChannel, r.perChannel) << r.name;
    EXPECT_EQ(m.nFirstRegister, r.first) << r.name;
  }
}

}  // namespace
