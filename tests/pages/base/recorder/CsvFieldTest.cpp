/*
 * Checks the padding of a single CSV field and the header line built from such fields. The
 * header's expected text is itself put together with PadCsvField, so the second test relies on the
 * padding the first one proves.
 */
#include "pages/base/CSaveDataDlg_csv.h"

#include "platform/CodePage.h"

#include <gtest/gtest.h>

namespace {

TEST(PadCsvField, PadsToNineteenCp936BytesAndNeverCuts)
{
    struct Case {
        const char* text;
        int blanks;
    } cases[] = {
        {"Time", 15},
        {"", 19},
        {"AI3(mA)", 12},
        {"AI0(℃)", 12},                      // ℃ is two bytes
        {"温度通道", 11},                     // four two-byte characters
        {"2016-11-25:09-40-12", 0},          // 19 bytes: no blank
        {"abcdefghijklmnopqrstuvwxy", 0},    // 25 bytes: kept whole, only ","
        {"通道一二三四五六七八", 0},           // 20 bytes
    };
    for (const Case& c : cases) {
        const QString text = QString::fromUtf8(c.text);
        const QString field = PadCsvField(text);
        EXPECT_EQ(field, text + QString(c.blanks, ' ') + ',') << c.text;
        // Width counts CP936 bytes, not characters: "温度通道" has 4 characters but 8 bytes, so it
        // gets 19 - 8 = 11 blanks.
        const int bytes = kiv::codepage::cp936Length(text);
        EXPECT_EQ(kiv::codepage::toCp936(field).size(), std::max(bytes, 19) + 1) << c.text;
    }
}

TEST(BuildChannelCsvHeader, TimeThenOneFieldPerEnabledChannel)
{
    const QString units[] = {"mA", "V", "℃"};
    const QString ranges[] = {"4~20mA", "0~5V", "K型"};
    // The 2 shows that any non-zero flag enables a channel, and the gap that fields keep the
    // channel's own index: AI2 follows AI0.
    const unsigned char enables[] = {1, 0, 2};
    QString header = "stale";
    BuildChannelCsvHeader(units, header, "AI", 3, enables, ranges);
    EXPECT_EQ(header, PadCsvField("Time") + PadCsvField("AI0(mA)(4~20mA)") + PadCsvField("AI2(℃)(K型)"));

    const unsigned char none[] = {0, 0, 0};
    BuildChannelCsvHeader(units, header, "AI", 3, none, ranges);
    EXPECT_EQ(header, PadCsvField("Time"));
}

}  // namespace
