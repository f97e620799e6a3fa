/*
 * Checks how an analog-input module's configuration is written to and read from an INI file in
 * code page 936. The writer puts the channel count in a section named after the model, the
 * module-wide average alarms in a section with an empty name, and each channel in its own AI
 * section. The reader finds the count by the model name set in the record beforehand, then fills
 * the channels up to that count. Numbers that do not fit or are not accepted are collected in an
 * ImportRefusals object instead of being stored. Most tests start from the one sample record, so a
 * change there shows in several expected texts.
 */
#include "pages/family_bases/AIModuleConfig.h"

#include "pages/base/ImportedValue.h"
#include "platform/CodePage.h"
#include "platform/Profile.h"
#include "tests/support/EventLoop.h"

#include <gtest/gtest.h>

#include <QFile>

namespace {

// A file that cannot be opened reads as empty, which then fails the comparison with the expected
// bytes instead of being reported separately.
QByteArray readBytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The file is closed when the function returns, so its contents are complete before a test reads
// it. A failed open ends only this helper, and the test goes on.
void writeText(const QString& path, const QString& text)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(kiv::codepage::toCp936(text));
}

// Channel 0 uses display type 2 and fills every field; channel 1 uses type 0 and carries a unit
// and a limit that must not survive. The alarm values 60000 and 65535 lie above the signed 16-bit
// range, so they would change if they were narrowed to it.
SAIModuleConfig sampleConfig()
{
    SAIModuleConfig c;
    c.strModel = "QMR-3449C";
    c.nChannelCount = 2;
    c.byEnable[0] = 1;
    c.nRange[0] = 23;
    c.nShowType[0] = 2;
    c.strUnit[0] = "℃";
    c.fMax[0] = 20;
    c.fMin[0] = -5.5f;
    c.nAvgEnable[0] = 1;
    c.nUpAlarmMode[0] = 1;
    c.nDownAlarmMode[0] = 2;
    c.nUpAlarmVal[0] = 60000;
    c.nDownAlarmVal[0] = 65535;  // the top of its register
    c.byEnable[1] = 0;
    c.nRange[1] = 12;
    c.nShowType[1] = 0;
    c.strUnit[1] = "not stored";  // only display type 2 keeps a unit and limits
    c.fMax[1] = 9;
    c.nAvgUpAlarmMode = 1;
    c.nAvgDownAlarmMode = 2;
    c.nAvgUpAlarmVal = 3000;
    c.nAvgDownAlarmVal = 100;
    return c;
}

// Compares whole files as bytes, so section order, key order, line ends and encoding are all fixed
// by it. Limits are written with three decimals. Channel 1 keeps the keys Unit, MaxValue and
// MinValue but leaves them empty, because its display type is 0.
TEST(AIModuleConfigIni, WritesTheSectionsAndKeysInOrder)
{
    kiv::test::TempDir dir;
    const QString path = dir.file("QMR-3449C.ini");
    ASSERT_EQ(WriteAIModuleConfigIni(path, sampleConfig()), 1);
    const QString expected = QStringLiteral(
        "[QMR-3449C]\r\nAIChannelCount=2\r\n"
        "[]\r\nAvgUpAlarmMode=1\r\nAvgDownAlarmMode=2\r\nAvgUpAlarmVal=3000\r\nAvgDownAlarmVal=100\r\n"
        "[AI0]\r\nChannelEnable=1\r\nSampleRange=23\r\nShowType=2\r\nAvgChannelEnable=1\r\n"
        "UpAlarmMode=1\r\nDownAlarmMode=2\r\nUpAlarmVal=60000\r\nDownAlarmVal=65535\r\n"
        "Unit=℃\r\nMaxValue=20.000\r\nMinValue=-5.500\r\n"
        "[AI1]\r\nChannelEnable=0\r\nSampleRange=12\r\nShowType=0\r\nAvgChannelEnable=0\r\n"
        "UpAlarmMode=0\r\nDownAlarmMode=0\r\nUpAlarmVal=0\r\nDownAlarmVal=0\r\n"
        "Unit=\r\nMaxValue=\r\nMinValue=\r\n");
    EXPECT_EQ(readBytes(path), kiv::codepage::toCp936(expected));
}

// A module that raises no alarms, or does not average, gave none of those keys: none is written.
TEST(AIModuleConfigIni, KeysTheModuleDidNotGiveAreNotWritten)
{
    struct Case {
        const char* name;
        bool alarms, average;
        const char* expected;
    };
    const Case cases[] = {
        {"alarms, no average", true, false,
         "[QMR-3449C]\r\nAIChannelCount=1\r\n"
         "[AI0]\r\nChannelEnable=1\r\nSampleRange=23\r\nShowType=0\r\n"
         "UpAlarmMode=1\r\nDownAlarmMode=2\r\nUpAlarmVal=60000\r\nDownAlarmVal=65535\r\n"
         "Unit=\r\nMaxValue=\r\nMinValue=\r\n"},
        {"neither", false, false,
         "[QMR-3449C]\r\nAIChannelCount=1\r\n"
         "[AI0]\r\nChannelEnable=1\r\nSampleRange=23\r\nShowType=0\r\n"
         "Unit=\r\nMaxValue=\r\nMinValue=\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        kiv::test::TempDir dir;
        const QString path = dir.file("QMR-3449C.ini");
        SAIModuleConfig cfg = sampleConfig();
        // One channel of type 0 keeps the expected texts short; unit and limits are then written
        // as empty keys in both cases.
        cfg.nChannelCount = 1;
        cfg.nShowType[0] = 0;
        cfg.alarmKeys = c.alarms;
        // Without averaging, both the per-channel AvgChannelEnable key and the whole nameless
        // section disappear. The alarm switch removes the four alarm keys of the channel.
        cfg.averageKeys = c.average;
        ASSERT_EQ(WriteAIModuleConfigIni(path, cfg), 1);
        EXPECT_EQ(readBytes(path), kiv::codepage::toCp936(QString::fromUtf8(c.expected)));
    }
}

TEST(AIModuleConfigIni, RoundTripRestoresTheRecord)
{
    kiv::test::TempDir dir;
    const QString path = dir.file("cfg.ini");
    const SAIModuleConfig in = sampleConfig();
    ASSERT_EQ(WriteAIModuleConfigIni(path, in), 1);

    SAIModuleConfig out;
    // The model name has to be set before reading, since it selects the section that holds the
    // channel count. The stale unit and limit show whether reading clears what a channel without
    // display type 2 may not keep.
    out.strModel = in.strModel;
    out.strUnit[1] = "stale";
    out.fMax[1] = 77;
    ASSERT_EQ(ReadAIModuleConfigIni(path, out), 1);
    EXPECT_EQ(out.nChannelCount, 2);
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(out.byEnable[i], in.byEnable[i]);
        EXPECT_EQ(out.nRange[i], in.nRange[i]);
        EXPECT_EQ(out.nShowType[i], in.nShowType[i]);
        EXPECT_EQ(out.nAvgEnable[i], in.nAvgEnable[i]);
        EXPECT_EQ(out.nUpAlarmMode[i], in.nUpAlarmMode[i]);
        EXPECT_EQ(out.nDownAlarmMode[i], in.nDownAlarmMode[i]);
        EXPECT_EQ(out.nUpAlarmVal[i], in.nUpAlarmVal[i]);
        EXPECT_EQ(out.nDownAlarmVal[i], in.nDownAlarmVal[i]);
    }
    // Unit and limits are compared apart from the loop, because channel 1 deliberately does not
    // get back what the input record held.
    EXPECT_EQ(out.strUnit[0], "℃");
    EXPECT_FLOAT_EQ(out.fMax[0], 20);
    EXPECT_FLOAT_EQ(out.fMin[0], -5.5f);
    EXPECT_TRUE(out.strUnit[1].isEmpty());
    EXPECT_EQ(out.fMax[1], 0);
    EXPECT_EQ(out.nAvgUpAlarmMode, 1);
    EXPECT_EQ(out.nAvgDownAlarmMode, 2);
    EXPECT_EQ(out.nAvgUpAlarmVal, 3000);
    EXPECT_EQ(out.nAvgDownAlarmVal, 100);
}

TEST(AIModuleConfigIni, DefaultsOfHandEditedFiles)
{
    kiv::test::TempDir dir;
    const QString path = dir.file("hand.ini");
    // Three kinds of gap: a channel without most of its keys, one whose unit and limits do not
    // apply to its type, and one with an empty and a partly numeric limit.
    writeText(path, QStringLiteral(
                        "[M]\r\nAIChannelCount=3\r\n"
                        "[AI0]\r\nSampleRange=11\r\n"                                     // no ChannelEnable
                        "[AI1]\r\nShowType=0\r\nUnit=mA\r\nMaxValue=5\r\nMinValue=1\r\n"  // ignored for type 0
                        "[AI2]\r\nShowType=2\r\nUnit=kPa\r\nMaxValue=\r\nMinValue=-2.5abc\r\n"));
    SAIModuleConfig c;
    c.strModel = "m";  // section names are case-insensitive
    ASSERT_EQ(ReadAIModuleConfigIni(path, c), 1);
    EXPECT_EQ(c.nChannelCount, 3);
    // A missing ChannelEnable counts as enabled.
    EXPECT_EQ(c.byEnable[0], 1);
    EXPECT_EQ(c.nRange[0], 11);
    EXPECT_TRUE(c.strUnit[1].isEmpty());
    EXPECT_EQ(c.fMax[1], 0);
    EXPECT_EQ(c.fMin[1], 0);
    EXPECT_EQ(c.strUnit[2], "kPa");
    // With display type 2 an empty limit reads as 0, and a number followed by other text keeps its
    // leading part, so -2.5abc gives -2.5.
    EXPECT_EQ(c.fMax[2], 0);
    EXPECT_FLOAT_EQ(c.fMin[2], -2.5f);
    EXPECT_EQ(c.nAvgUpAlarmVal, 0);  // no empty-named section
}

TEST(AIModuleConfigIni, RefusalsLeaveTheRecord)
{
    kiv::test::TempDir dir;
    const QString path = dir.file("a.ini");
    SAIModuleConfig noName = sampleConfig();
    noName.strModel.clear();
    // Without a model name there is no section to write to, so the call returns 0 before any file
    // is created. The later missing-file check relies on this path still being absent.
    EXPECT_EQ(WriteAIModuleConfigIni(path, noName), 0);
    EXPECT_FALSE(QFile::exists(path));
    EXPECT_EQ(WriteAIModuleConfigIni(dir.file("missing/folder/a.ini"), sampleConfig()), 0);

    SAIModuleConfig c;
    c.strModel = "QMR-3449C";
    c.nChannelCount = 5;
    EXPECT_EQ(ReadAIModuleConfigIni(path, c), 0) << "missing file";
    // A missing file leaves the count at 5, so a failed import does not disturb the record.
    EXPECT_EQ(c.nChannelCount, 5);

    ASSERT_EQ(WriteAIModuleConfigIni(path, sampleConfig()), 1);
    c.strModel = "QMR-3577";
    EXPECT_EQ(ReadAIModuleConfigIni(path, c), 0) << "file of another model";
    // Here the file exists but has no section for this model. The result is again 0, yet the count
    // is set to 0 rather than left at 5, so callers cannot expect both failures to leave the same
    // record.
    EXPECT_EQ(c.nChannelCount, 0);
}

TEST(AIModuleConfigIni, TwoModelsShareTheModuleWideKeys)
{
    kiv::test::TempDir dir;
    const QString path = dir.file("both.ini");
    SAIModuleConfig a = sampleConfig();
    SAIModuleConfig b = sampleConfig();
    b.strModel = "QMR-3577";
    b.nAvgUpAlarmVal = 1234;
    ASSERT_EQ(WriteAIModuleConfigIni(path, a), 1);
    // The second write adds to the existing file instead of replacing it, so the first model's
    // section can still be found.
    ASSERT_EQ(WriteAIModuleConfigIni(path, b), 1);
    SAIModuleConfig r;
    r.strModel = a.strModel;
    ASSERT_EQ(ReadAIModuleConfigIni(path, r), 1);
    // The nameless section is not tied to a model, so the last writer wins: reading the first
    // model returns the second one's 1234 and not 3000.
    EXPECT_EQ(r.nAvgUpAlarmVal, 1234);
}

TEST(AIModuleConfigIni, MoreChannelsThanTheRecordHolds)
{
    kiv::test::TempDir dir;
    const QString path = dir.file("big.ini");
    QString text = "[Big]\r\nAIChannelCount=20\r\n";
    for (int i = 0; i < 20; ++i)
        text += QStringLiteral("[AI%1]\r\nSampleRange=%2\r\n").arg(i).arg(100 + i);
    writeText(path, text);
    SAIModuleConfig c;
    c.strModel = "Big";
    // More channels than the record (or the importing page) holds: named, the first ones read.
    kiv::ImportRefusals refused;
    ASSERT_EQ(ReadAIModuleConfigIni(path, c, &refused), 1);
    EXPECT_EQ(c.nChannelCount, kAIConfigMaxChannels);
    // Channel 15 must hold 100 + 15 = 115. The import still succeeds although the count was
    // refused, with the count lowered to what the record holds.
    EXPECT_EQ(c.nRange[15], 115);
    EXPECT_TRUE(refused.Text(path).contains("[Big] AIChannelCount=20"));

    // The arrays end at kAIConfigMaxChannels, so a count of 40 must not make the writer index past
    // them.
    c.nChannelCount = 40;  // a writer never goes past the record either
    ASSERT_EQ(WriteAIModuleConfigIni(dir.file("out.ini"), c), 1);
    SAIModuleConfig back;
    back.strModel = "Big";
    ASSERT_EQ(ReadAIModuleConfigIni(dir.file("out.ini"), back), 1);
    EXPECT_EQ(back.nChannelCount, kAIConfigMaxChannels);
}

// Codes of the right width that the importing module does not take are named and not taken, as
// values past their field are: a channel count above the page's, an enable other than 0 and 1, an
// alarm mode past the page's list, a range code its table has no row for (a count above the page's
// reads the channels the page has).
TEST(AIModuleConfigIni, CodesTheModuleDoesNotTakeAreNamedAndTheRecordKeepsItsOwn)
{
    kiv::test::TempDir dir;
    const SAIModuleConfig held = sampleConfig();
    // The importing page here has two channels, range codes 12 and 23, and three alarm modes, 0 to
    // 2. Both ranges of the sample are among them, so the unmodified file raises no refusals.
    const SAIConfigCodes codes{.channels = 2, .rangeTaken = [](int32_t code) { return code == 12 || code == 23; },
                               .alarmModes = 3};
    // Exactly one key is spoiled per case. The scalar pointer selects a module-wide member and the
    // field pointer a per-channel array; at most one is set. ChannelEnable sets neither, as
    // byEnable is not an int32_t array, and is covered by the check at the end of the loop.
    struct Case {
        const char *section, *key, *value;
        int32_t SAIModuleConfig::*scalar;
        int32_t (SAIModuleConfig::*field)[kAIConfigMaxChannels];
    };
    // The values fit their fields as numbers but not the module: 256 has no range row, and mode 3
    // is the first past the three accepted.
    const Case cases[] = {
        {"AI0", "SampleRange", "256", nullptr, &SAIModuleConfig::nRange},
        {"AI0", "UpAlarmMode", "4", nullptr, &SAIModuleConfig::nUpAlarmMode},
        {"AI0", "DownAlarmMode", "3", nullptr, &SAIModuleConfig::nDownAlarmMode},
        {"", "AvgUpAlarmMode", "3", &SAIModuleConfig::nAvgUpAlarmMode, nullptr},
        {"AI0", "ChannelEnable", "2", nullptr, nullptr},
    };
    const QString good = dir.file("good.ini");
    ASSERT_EQ(WriteAIModuleConfigIni(good, held), 1);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        const QString path = dir.file(QStringLiteral("%1.ini").arg(c.key));
        // Starting from a copy of the valid file means that any refusal comes from the single key
        // rewritten next.
        ASSERT_TRUE(QFile::copy(good, path));
        kiv::Profile(path).writeString(c.section, c.key, c.value);
        SAIModuleConfig r = held;
        r.strModel = held.strModel;
        kiv::ImportRefusals refused;
        ASSERT_EQ(ReadAIModuleConfigIni(path, r, &refused, &held, codes), 1);
        // Each refusal is listed as one key=value entry, so a single equals sign means that no
        // other key was refused.
        EXPECT_EQ(refused.Text(path).count(QStringLiteral("=")), 1) << refused.Text(path).toStdString();
        EXPECT_TRUE(refused.Text(path).contains(QStringLiteral("[%1] %2=%3").arg(c.section, c.key, c.value)));
        if (c.field) {
            EXPECT_EQ((r.*c.field)[0], (held.*c.field)[0]);
        }
        if (c.scalar) {
            EXPECT_EQ(r.*c.scalar, held.*c.scalar);
        }
        EXPECT_EQ(r.byEnable[0], held.byEnable[0]);
    }
    const QString count = dir.file("count.ini");
    ASSERT_TRUE(QFile::copy(good, count));
    kiv::Profile(count).writeString(held.strModel, "AIChannelCount", "9");
    SAIModuleConfig r = held;
    kiv::ImportRefusals refused;
    EXPECT_EQ(ReadAIModuleConfigIni(count, r, &refused, &held, codes), 1);
    // Nine channels are reduced to the page's two and the import still returns 1; only the count
    // is named.
    EXPECT_EQ(r.nChannelCount, 2) << "the channels the page has";
    EXPECT_TRUE(refused.Text(count).contains(QStringLiteral("AIChannelCount=9")));
}

}  // namespace

// A file whose every number is one its field cannot hold (the file is the writer's own, its
// numbers replaced): the record keeps what it held, and each key is named with its value. The
// alarm modes and values are one register wide, an average enable is off or on.
TEST(AIModuleConfigIni, RefusedValuesKeepWhatTheRecordHeldAndAreNamed)
{
    kiv::test::TempDir dir;
    const QString good = dir.file("good.ini");
    ASSERT_EQ(WriteAIModuleConfigIni(good, sampleConfig()), 1);
    // Every number differs from the one in the sample file except display type 2, so a value found
    // after the import can be traced to this record. Some, such as an enable of 7, could not come
    // from a file at all, and keeping them shows that refusal does not normalise what is held.
    SAIModuleConfig held;
    held.strModel = "QMR-3449C";
    for (int i = 0; i < 2; ++i) {
        held.byEnable[i] = uint8_t(7 + i);
        held.nRange[i] = 40 + i;
        held.nShowType[i] = 2;
        held.strUnit[i] = QStringLiteral("V%1").arg(i);
        held.fMax[i] = 10.0f + float(i);
        held.fMin[i] = -1.0f - float(i);
        held.nAvgEnable[i] = 50 + i;
        held.nUpAlarmMode[i] = 60 + i;
        held.nDownAlarmMode[i] = 70 + i;
        held.nUpAlarmVal[i] = 80 + i;
        held.nDownAlarmVal[i] = 90 + i;
    }
    held.nAvgUpAlarmMode = 11;
    held.nAvgDownAlarmMode = 12;
    held.nAvgUpAlarmVal = 13;
    held.nAvgDownAlarmVal = 14;
    // The numbers lie just outside each field or would look valid after narrowing: 256 in 8 bits,
    // 65536 in 16 bits and 4294967296 in 32 bits all become 0. 1e39 is beyond the largest float,
    // about 3.4e38.
    const auto badValues = [](const QString& key) -> QStringList {
        if (key == "ChannelEnable") return {"abc", "256", "-1"};
        if (key == "ShowType") return {"abc", "3", "-1"};
        if (key == "MaxValue" || key == "MinValue") return {"abc", "1e39", "-1e39"};
        if (key == "AvgChannelEnable") return {"abc", "2", "-1", "65536"};  // off or on only
        if (key == "SampleRange") return {"abc", "2147483648", "-2147483649", "4294967296"};
        return {"abc", "65536", "-1", "4294967296"};  // the alarm modes and values: one register
    };
    const kiv::Profile source(good);
    // Four rounds cover the longest list. Shorter lists wrap round, so in the last round a
    // three-entry list uses its first value again while a four-entry list uses its fourth.
    for (int round = 0; round < 4; ++round) {
        SCOPED_TRACE(round);
        const QString path = dir.file(QStringLiteral("bad%1.ini").arg(round));
        kiv::Profile bad(path);
        QStringList named;
        // Walks the keys the writer produced, so a key added to the writer is spoiled here too and
        // falls into the one-register group unless badValues names it.
        for (const QString& section : source.sections())
            for (const QString& key : source.keys(section)) {
                QString value = source.getString(section, key);
                const bool count = key == "AIChannelCount";
                // The count stays valid, otherwise no channel would be read. Unit is free text,
                // and the empty limits of channel 1 are no numbers to spoil.
                if (!count && key != "Unit" && !value.isEmpty()) {
                    const QStringList values = badValues(key);
                    value = values[round % int(values.size())];
                    // A refused display type leaves the limits unread.
                    if (key != "MaxValue" && key != "MinValue")
                        named << QStringLiteral("[%1] %2=%3").arg(section, key, value);
                }
                ASSERT_TRUE(bad.writeString(section, key, value));
            }
        // Both channels' display types are refused, so no channel reads its limits: make the
        // first one custom to try those too.
        if (round == 3) {
            ASSERT_TRUE(bad.writeString("AI0", "ShowType", "2"));
            // The display type is valid again and so no longer expected among the refusals, while
            // the two limits of this channel now are.
            named.removeIf([](const QString& line) { return line.startsWith("[AI0] ShowType="); });
            for (const char* k : {"MaxValue", "MinValue"})
                named << QStringLiteral("[AI0] %1=%2").arg(k, bad.getString("AI0", k));
        }
        // A fresh copy each round, so nothing stored by one round can hide a failure in the next.
        SAIModuleConfig c = held;
        kiv::ImportRefusals refused;
        ASSERT_EQ(ReadAIModuleConfigIni(path, c, &refused), 1);
        EXPECT_EQ(c.nChannelCount, 2);
        for (int i = 0; i < 2; ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(c.byEnable[i], held.byEnable[i]);
            EXPECT_EQ(c.nRange[i], held.nRange[i]);
            EXPECT_EQ(c.nShowType[i], round == 3 && i == 0 ? 2 : held.nShowType[i]);
            // A refused display type leaves the unit at V0 or V1, although the file's Unit is
            // valid text. Only in the last round does channel 0 have type 2, and then it takes ℃
            // from the file.
            EXPECT_EQ(c.strUnit[i], round == 3 && i == 0 ? QStringLiteral("℃") : held.strUnit[i]);
            EXPECT_EQ(c.fMax[i], held.fMax[i]);
            EXPECT_EQ(c.fMin[i], held.fMin[i]);
            EXPECT_EQ(c.nAvgEnable[i], held.nAvgEnable[i]);
            EXPECT_EQ(c.nUpAlarmMode[i], held.nUpAlarmMode[i]);
            EXPECT_EQ(c.nDownAlarmMode[i], held.nDownAlarmMode[i]);
            EXPECT_EQ(c.nUpAlarmVal[i], held.nUpAlarmVal[i]);
            EXPECT_EQ(c.nDownAlarmVal[i], held.nDownAlarmVal[i]);
        }
        EXPECT_EQ(c.nAvgUpAlarmMode, held.nAvgUpAlarmMode);
        EXPECT_EQ(c.nAvgDownAlarmMode, held.nAvgDownAlarmMode);
        EXPECT_EQ(c.nAvgUpAlarmVal, held.nAvgUpAlarmVal);
        EXPECT_EQ(c.nAvgDownAlarmVal, held.nAvgDownAlarmVal);
        const QString box = refused.Text(path);
        // The entry must end at a line break or at the end of the text, so a value is not matched
        // by the beginning of a longer one.
        for (const QString& line : named) EXPECT_TRUE(box.contains(line + "\n") || box.endsWith(line)) << line.toStdString();
    }

    // A channel count that is no number reads as none, and is named.
    const QString path = dir.file("count.ini");
    writeText(path, QStringLiteral("[QMR-3449C]\r\nAIChannelCount=two\r\n"));
    SAIModuleConfig c = held;
    kiv::ImportRefusals refused;
    // Unlike the other refused numbers, an unreadable count does not keep the old one: it becomes
    // 0 and the import returns 0, since no channel can be read without it.
    EXPECT_EQ(ReadAIModuleConfigIni(path, c, &refused), 0);
    EXPECT_EQ(c.nChannelCount, 0);
    EXPECT_TRUE(refused.Text(path).contains("[QMR-3449C] AIChannelCount=two"));
}
