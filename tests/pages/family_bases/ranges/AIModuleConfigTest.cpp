#include "pages/family_bases/AIModuleConfig.h"

#include "platform/CodePage.h"
#include "tests/support/EventLoop.h"

#include <gtest/gtest.h>

#include <QFile>

namespace {

QByteArray readBytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void writeText(const QString& path, const QString& text)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(kiv::codepage::toCp936(text));
}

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
    c.nDownAlarmVal[0] = -3;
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

TEST(AIModuleConfigIni, WritesTheSectionsAndKeysInOrder)
{
    kiv::test::TempDir dir;
    const QString path = dir.file("QMR-3449C.ini");
    ASSERT_EQ(WriteAIModuleConfigIni(path, sampleConfig()), 1);
    const QString expected = QStringLiteral(
        "[QMR-3449C]\r\nAIChannelCount=2\r\n"
        "[]\r\nAvgUpAlarmMode=1\r\nAvgDownAlarmMode=2\r\nAvgUpAlarmVal=3000\r\nAvgDownAlarmVal=100\r\n"
        "[AI0]\r\nChannelEnable=1\r\nSampleRange=23\r\nShowType=2\r\nAvgChannelEnable=1\r\n"
        "UpAlarmMode=1\r\nDownAlarmMode=2\r\nUpAlarmVal=60000\r\nDownAlarmVal=-3\r\n"
        "Unit=℃\r\nMaxValue=20.000\r\nMinValue=-5.500\r\n"
        "[AI1]\r\nChannelEnable=0\r\nSampleRange=12\r\nShowType=0\r\nAvgChannelEnable=0\r\n"
        "UpAlarmMode=0\r\nDownAlarmMode=0\r\nUpAlarmVal=0\r\nDownAlarmVal=0\r\n"
        "Unit=\r\nMaxValue=\r\nMinValue=\r\n");
    EXPECT_EQ(readBytes(path), kiv::codepage::toCp936(expected));
}

TEST(AIModuleConfigIni, RoundTripRestoresTheRecord)
{
    kiv::test::TempDir dir;
    const QString path = dir.file("cfg.ini");
    const SAIModuleConfig in = sampleConfig();
    ASSERT_EQ(WriteAIModuleConfigIni(path, in), 1);

    SAIModuleConfig out;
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
    writeText(path, QStringLiteral(
                        "[M]\r\nAIChannelCount=3\r\n"
                        "[AI0]\r\nSampleRange=11\r\n"                                     // no ChannelEnable
                        "[AI1]\r\nShowType=0\r\nUnit=mA\r\nMaxValue=5\r\nMinValue=1\r\n"  // ignored for type 0
                        "[AI2]\r\nShowType=2\r\nUnit=kPa\r\nMaxValue=\r\nMinValue=-2.5abc\r\n"));
    SAIModuleConfig c;
    c.strModel = "m";  // section names are case-insensitive
    ASSERT_EQ(ReadAIModuleConfigIni(path, c), 1);
    EXPECT_EQ(c.nChannelCount, 3);
    EXPECT_EQ(c.byEnable[0], 1);
    EXPECT_EQ(c.nRange[0], 11);
    EXPECT_TRUE(c.strUnit[1].isEmpty());
    EXPECT_EQ(c.fMax[1], 0);
    EXPECT_EQ(c.fMin[1], 0);
    EXPECT_EQ(c.strUnit[2], "kPa");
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
    EXPECT_EQ(WriteAIModuleConfigIni(path, noName), 0);
    EXPECT_FALSE(QFile::exists(path));
    EXPECT_EQ(WriteAIModuleConfigIni(dir.file("missing/folder/a.ini"), sampleConfig()), 0);

    SAIModuleConfig c;
    c.strModel = "QMR-3449C";
    c.nChannelCount = 5;
    EXPECT_EQ(ReadAIModuleConfigIni(path, c), 0) << "missing file";
    EXPECT_EQ(c.nChannelCount, 5);

    ASSERT_EQ(WriteAIModuleConfigIni(path, sampleConfig()), 1);
    c.strModel = "QMR-3577";
    EXPECT_EQ(ReadAIModuleConfigIni(path, c), 0) << "file of another model";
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
    ASSERT_EQ(WriteAIModuleConfigIni(path, b), 1);
    SAIModuleConfig r;
    r.strModel = a.strModel;
    ASSERT_EQ(ReadAIModuleConfigIni(path, r), 1);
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
    ASSERT_EQ(ReadAIModuleConfigIni(path, c), 1);
    EXPECT_EQ(c.nChannelCount, kAIConfigMaxChannels);
    EXPECT_EQ(c.nRange[15], 115);

    c.nChannelCount = 40;  // a writer never goes past the record either
    ASSERT_EQ(WriteAIModuleConfigIni(dir.file("out.ini"), c), 1);
    SAIModuleConfig back;
    back.strModel = "Big";
    ASSERT_EQ(ReadAIModuleConfigIni(dir.file("out.ini"), back), 1);
    EXPECT_EQ(back.nChannelCount, kAIConfigMaxChannels);
}

}  // namespace
