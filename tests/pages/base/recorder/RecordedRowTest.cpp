#include "pages/base/RecordedRow.h"

#include "pages/base/CSaveDataDlg_csv.h"

#include <gtest/gtest.h>

#include <QStringList>

#include <limits>

namespace {

QString Fields(std::initializer_list<const char*> texts)
{
    QString line;
    for (const char* t : texts)
        line += PadCsvField(QString::fromUtf8(t));
    return line;
}

}  // namespace

// The columns fixed at Start give every row one field per column, whatever the channels do later;
// a pass whose reads all failed gives no line.
TEST(RecordedRow, FieldsInTheHeadersColumnsAndNoLineForAFailedPass)
{
    const bool enabledAtStart[] = {true, false, true, true};
    CRecordColumns columns;
    EXPECT_FALSE(columns.IsFixed());
    columns.Fix(4, [&](int ch) { return enabledAtStart[ch]; });
    EXPECT_EQ(columns.Channels(), (std::vector<int>{0, 2, 3}));
    EXPECT_TRUE(columns.Has(2));
    EXPECT_FALSE(columns.Has(1));

    struct Case {
        const char* name;
        std::vector<std::optional<QString>> values;  // per channel 0..3; none: off or failed
        QString line;
    };
    const Case cases[] = {
        {"all read", {"1.0", "9.9", "3.0", "4.0"}, Fields({"T", "1.0", "3.0", "4.0"})},
        {"channel 2 off since Start", {"1.0", "9.9", std::nullopt, "4.0"}, Fields({"T", "1.0", "", "4.0"})},
        {"channel 1 on since Start", {"1.0", "9.9", "3.0", "4.0"}, Fields({"T", "1.0", "3.0", "4.0"})},
        {"every read failed", {std::nullopt, std::nullopt, std::nullopt, std::nullopt}, QString()},
        // A code no range converts gives no text: no reading, so a row of such values alone is none.
        {"no value gave a text", {"", "9.9", "", ""}, QString()},
        {"one value gave a text", {"", "9.9", "3.0", ""}, Fields({"T", "", "3.0", ""})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CRecordRow row(QStringLiteral("T"));
        row.Columns(columns, [&](int ch) { return c.values[size_t(ch)]; });
        EXPECT_EQ(row.FieldCount(), 3);
        EXPECT_EQ(row.Line(), c.line);
    }
    // A header of no channel: the time alone.
    CRecordColumns none;
    none.Fix(4, [](int) { return false; });
    EXPECT_EQ(CRecordRow(QStringLiteral("T")).Columns(none, [](int) { return QString(); }).Line(), Fields({"T"}));
}

TEST(RecordedRow, UnsignedValuesKeptInSignedHoldersAreWrittenUnsigned)
{
    EXPECT_EQ(UnsignedText(int32_t(-2)), QStringLiteral("4294967294"));
    EXPECT_EQ(UnsignedText(std::numeric_limits<int32_t>::min()), QStringLiteral("2147483648"));
    EXPECT_EQ(UnsignedText(uint32_t(4294967295u)), QStringLiteral("4294967295"));
    EXPECT_EQ(UnsignedText(int32_t(7)), QStringLiteral("7"));
}
