/*
 * Drives the recorder panel as a page and its user would: a path is chosen, recording is switched
 * by the check box, headers and lines are handed over, and the bytes on disk are compared with the
 * expected CP936 text. One test works on CSaveFile directly so that it can supply its own clock
 * times. The fixture provides a temporary folder and a hook that answers the file dialog and
 * collects message boxes. The expectations centre on file content and on which path is current
 * after a switch, a changed header or a failed open.
 */
#include "pages/base/CSaveDataDlg_csv.h"

#include "platform/CodePage.h"
#include "platform/DialogBuilder.h"
#include "tests/support/DialogHook.h"
#include "tests/support/EventLoop.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

namespace {

// A multi-file recorder takes several of these joined with | as its mask, and each kind gets a
// file of its own. A single-file recorder is made here with mask 0 and written to with kind 0.
constexpr int kAI = CSaveFile::kAI;
constexpr int kAO = CSaveFile::kAO;
constexpr int kDI = CSaveFile::kDI;
constexpr int kDO = CSaveFile::kDO;

// A file that is missing or can't be opened reads as empty, the same as an empty one, so tests
// that care about absence ask QFile::exists instead.
QByteArray readBytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The bytes a recorder file holds for these lines.
QByteArray fileOf(std::initializer_list<QString> lines)
{
    QByteArray bytes;
    for (const QString& l : lines)
        bytes += kiv::codepage::toCp936(l) + "\r\n";
    return bytes;
}

QString row(const char* time, std::initializer_list<const char*> values)
{
    QString line = PadCsvField(QString::fromUtf8(time));
    for (const char* v : values)
        line += PadCsvField(QString::fromUtf8(v));
    return line;
}

class RecorderPanel : public ::testing::Test {
protected:
    void SetUp() override { kiv::test::app(); }

    // The 3, the 7 and the text turn up again in the default file name, COM3_ID7_QMR-3449C.csv.
    // Create must run before a test touches a control, since the helpers look the controls up by
    // id in the created dialog.
    std::unique_ptr<CSaveDataDlg_csv> makePanel(int multiFile, int mask)
    {
        auto panel = std::make_unique<CSaveDataDlg_csv>(3, 7, "QMR-3449C", nullptr, multiFile, mask);
        panel->Create(IDD_SAVE_DATA_CSV, nullptr);
        return panel;
    }
    // The answer has to be queued before the click, because the click itself opens the dialog that
    // takes it. An empty path plays a cancelled dialog.
    void browse(CSaveDataDlg_csv& panel, const QString& path)
    {
        hook_.answerPath(path);
        kiv::itemAs<QPushButton>(&panel, IDC_SAVE_BROWSE)->click();
    }
    void clickEnable(CSaveDataDlg_csv& panel) { kiv::itemAs<QCheckBox>(&panel, IDC_SAVE_ENABLE)->click(); }
    bool ticked(CSaveDataDlg_csv& panel) { return kiv::isChecked(&panel, IDC_SAVE_ENABLE) == kiv::BST_CHECKED; }
    bool browseEnabled(CSaveDataDlg_csv& panel) { return kiv::isItemEnabled(&panel, IDC_SAVE_BROWSE); }

    kiv::test::TempDir dir_;
    kiv::DialogHook hook_;
    const QString header_ = PadCsvField("Time") + PadCsvField("AI0(mA)") + PadCsvField("AI1(℃)");
};

// A line a page built itself holds no number that is none: such a field is written blank, its
// width kept, the others as they are.
TEST_F(RecorderPanel, AFieldOfANumberThatIsNoneIsWrittenBlank)
{
    auto panel = makePanel(0, 0);
    const QString path = dir_.file("rec.csv");
    browse(*panel, path);
    panel->SetHeader(header_, 1, 0);
    clickEnable(*panel);
    ASSERT_TRUE(ticked(*panel));
    // The unit goes with the number: "nan KW" becomes 19 blanks and a comma, with no "KW" left
    // behind. The line still counts as written, so the result is 1.
    EXPECT_EQ(panel->WriteLine(row("2016-11-25:09-40-12", {"nan KW", "25.50 ℃"}), 1, 0), 1);
    EXPECT_EQ(panel->WriteLine(row("2016-11-25:09-40-13", {"4.000", "-inf"}), 1, 0), 1);
    EXPECT_EQ(readBytes(path), fileOf({header_, row("2016-11-25:09-40-12", {"", "25.50 ℃"}),
                                      row("2016-11-25:09-40-13", {"4.000", ""})}));
}

// Switching off and on while the page records continues the file under its one header; a page
// whose header differs from the file's goes on in a new file beside it, which the edit shows.
TEST_F(RecorderPanel, SingleFileHoldsOneHeaderAtItsTopAcrossSwitching)
{
    auto panel = makePanel(0, 0);
    const QString path = dir_.file("rec.csv");
    browse(*panel, path);
    EXPECT_EQ(kiv::itemText(panel.get(), IDC_SAVE_PATH), path);

    panel->SetHeader(header_, 1, 0);
    EXPECT_FALSE(QFile::exists(path)) << "nothing is written before recording";
    clickEnable(*panel);
    ASSERT_TRUE(ticked(*panel));
    EXPECT_FALSE(browseEnabled(*panel));
    EXPECT_EQ(panel->WriteLine(row("2016-11-25:09-40-12", {"4.000", "25.50 ℃"}), 1, 0), 1);
    clickEnable(*panel);  // off
    EXPECT_TRUE(browseEnabled(*panel));
    // A line handed over while recording is off is dropped, not kept for the next switch-on; the
    // result 0 tells the caller so.
    EXPECT_EQ(panel->WriteLine(row("2016-11-25:09-40-13", {"lost", "lost"}), 1, 0), 0);
    clickEnable(*panel);  // on again
    EXPECT_EQ(panel->WriteLine(row("2016-11-25:09-40-14", {"5.000", "26.00 ℃"}), 1, 0), 1);
    panel->SetHeader(header_, 1, 0);  // the next Start with the same channels
    EXPECT_EQ(panel->WriteLine(row("2016-11-25:09-40-15", {"6.000", "26.50 ℃"}), 1, 0), 1);

    const QByteArray bytes = readBytes(path);
    EXPECT_EQ(bytes, fileOf({header_, row("2016-11-25:09-40-12", {"4.000", "25.50 ℃"}),
                             row("2016-11-25:09-40-14", {"5.000", "26.00 ℃"}),
                             row("2016-11-25:09-40-15", {"6.000", "26.50 ℃"})}));
    // Fixed width: every line of three fields is 20 * 3 + 2 bytes, "℃" counted as two.
    for (const QByteArray& line : bytes.split('\n'))
        if (!line.isEmpty()) {
            // The split took the line feed away but left the carriage return, hence the + 1: 60
            // bytes of fields, CR and LF make 62.
            EXPECT_EQ(line.size() + 1, 62) << line.constData();
        }
    EXPECT_TRUE(bytes.contains("\xA1\xE6")) << "℃ in CP936";

    // Other channels: the file keeps its rows, the new header opens a file of its own.
    const QString other = PadCsvField("Time") + PadCsvField("AI1(℃)");
    // A header in the middle of a file would change the meaning of the columns below it. So the
    // old file stays byte for byte as it was, and the row lands under the new header in a file
    // with 14 digits added to its name.
    panel->SetHeader(other, 1, 0);
    EXPECT_EQ(panel->WriteLine(row("2016-11-25:09-40-16", {"27.00 ℃"}), 1, 0), 1);
    EXPECT_EQ(readBytes(path), bytes);
    const QString moved = panel->GetPath(0);
    EXPECT_TRUE(QRegularExpression(QRegularExpression::escape(dir_.file("rec_")) + "\\d{14}\\.csv").match(moved).hasMatch())
        << moved.toStdString();
    EXPECT_EQ(readBytes(moved), fileOf({other, row("2016-11-25:09-40-16", {"27.00 ℃"})}));
    // GetPath already gives the new path right after the row, but the edit may follow later, so
    // its text is waited for.
    ASSERT_TRUE(kiv::test::waitUntil([&] { return kiv::itemText(panel.get(), IDC_SAVE_PATH) == moved; }));

    // A file left from before: the same header continues it, one that starts otherwise is kept.
    auto next = makePanel(0, 0);
    browse(*next, path);
    next->SetHeader(header_, 1, 0);
    clickEnable(*next);
    EXPECT_EQ(next->GetPath(0), path);
    EXPECT_EQ(readBytes(path), bytes);
    auto third = makePanel(0, 0);
    // The moved file begins with the two-column header, so the three-column one can't continue it.
    // Switching on leaves the path alone; the first row makes the new file.
    browse(*third, moved);
    third->SetHeader(header_, 1, 0);
    clickEnable(*third);
    EXPECT_EQ(third->GetPath(0), moved) << "no new file before a row needs it";
    EXPECT_EQ(third->WriteLine(row("2016-11-25:09-40-17", {"7.000", "27.50 ℃"}), 1, 0), 1);
    EXPECT_NE(third->GetPath(0), moved);
    EXPECT_EQ(readBytes(third->GetPath(0)), fileOf({header_, row("2016-11-25:09-40-17", {"7.000", "27.50 ℃"})}));
    EXPECT_EQ(readBytes(moved), fileOf({other, row("2016-11-25:09-40-16", {"27.00 ℃"})}));
    ASSERT_TRUE(kiv::test::waitUntil([&] { return kiv::itemText(third.get(), IDC_SAVE_PATH) == third->GetPath(0); }));
}

TEST_F(RecorderPanel, HeaderWhileRecordingAndEmptyHeader)
{
    auto panel = makePanel(0, 0);
    const QString path = dir_.file("h.csv");
    browse(*panel, path);
    // Recording starts with no header known, so the file is still empty and a header given
    // afterwards can become its first line.
    clickEnable(*panel);
    panel->SetHeader(header_, 1, 0);        // written at once
    panel->WriteLine("2016-01-01:00-00-00", 1, 0);
    panel->SetHeader(QString(), 1, 0);      // writes nothing, drops the pending mark
    clickEnable(*panel);
    clickEnable(*panel);                    // no header at this switch-on
    panel->WriteLine("2016-01-01:00-00-01", 1, 0);
    EXPECT_EQ(readBytes(path), fileOf({header_, "2016-01-01:00-00-00", "2016-01-01:00-00-01"}));
}

// A header handed again (a page and its parameter table both giving it, or a second Start) adds
// nothing; one that differs goes to a new file of the kind.
TEST_F(RecorderPanel, AHeaderIsOnlyEverAFilesFirstLine)
{
    auto panel = makePanel(1, kDO);
    browse(*panel, dir_.file("do.csv"));
    const QString path = dir_.file("do_DO.csv");
    clickEnable(*panel);
    panel->SetHeader(header_, 1, kDO);
    panel->SetHeader(header_, 0, kDO);
    panel->WriteLine("2016-01-01:00-00-00", 1, kDO);
    panel->SetHeader(header_, 1, kDO);
    const QString other = PadCsvField("Time") + PadCsvField("DO0");
    // This only sets the header to use next. The next row makes the new file, and the time goes
    // before the kind in its name: do_, 14 digits, _DO.csv.
    panel->SetHeader(other, 1, kDO);
    panel->WriteLine("2016-01-01:00-00-01", 1, kDO);
    EXPECT_EQ(readBytes(path), fileOf({header_, "2016-01-01:00-00-00"}));
    const QString moved = panel->GetPath(kDO);
    EXPECT_TRUE(QRegularExpression(QRegularExpression::escape(dir_.file("do_")) + "\\d{14}_DO\\.csv").match(moved).hasMatch())
        << moved.toStdString();
    EXPECT_EQ(readBytes(moved), fileOf({other, "2016-01-01:00-00-01"}));
    // In multi-file mode the edit shows the chosen name, not the files made from it, so a move to
    // a new file leaves the text alone.
    EXPECT_EQ(kiv::itemText(panel.get(), IDC_SAVE_PATH), "do.csv");
    // Changed and changed back before a row: no file of a header alone.
    panel->SetHeader(header_, 1, kDO);
    panel->SetHeader(other, 1, kDO);
    panel->WriteLine("2016-01-01:00-00-02", 1, kDO);
    EXPECT_EQ(panel->GetPath(kDO), moved);
    EXPECT_EQ(readBytes(moved), fileOf({other, "2016-01-01:00-00-01", "2016-01-01:00-00-02"}));
    // The two files are do_DO.csv and the moved one; a third would mean that the header set and
    // then taken back had opened a file.
    EXPECT_EQ(QDir(dir_.path()).entryList({"*.csv"}, QDir::Files).size(), 2);
}

// The default files of a multi-file recorder carry the time their recording started, each
// switch-on its own files, each with the page's header at its top.
TEST_F(RecorderPanel, MultiFileDefaultNamesCarryTheStartOfRecording)
{
    // Used without a panel so that the times are the test's own: made at 20:31:57, started 22
    // seconds later at 20:32:19. Names with 203219 prove that the switch-on time replaces the one
    // given to InitPaths.
    CSaveFile file(1, kAI | kDI);
    const QDateTime made(QDate(2026, 12, 24), QTime(20, 31, 57));
    file.InitPaths(dir_.path(), 2, 5, "QMR-3790", made);
    file.SetHeader(header_, kAI);
    const QDateTime started = made.addSecs(22);
    EXPECT_TRUE(file.SwitchOn(started).empty());
    EXPECT_EQ(file.Path(kAI), dir_.file("COM2_ID5_QMR-3790_20261224203219_AI.csv"));
    EXPECT_EQ(file.Path(kDI), dir_.file("COM2_ID5_QMR-3790_20261224203219_DI.csv"));
    EXPECT_EQ(file.WriteLine("2026-12-24:20-32-19", kAI), 1);
    file.SwitchOff();
    // The header was set once, before the first switch-on, yet the AI file named 203319 starts
    // with it too: a stored header outlives a switch-off.
    EXPECT_TRUE(file.SwitchOn(started.addSecs(60)).empty());
    EXPECT_EQ(file.WriteLine("2026-12-24:20-33-19", kAI), 1);
    EXPECT_EQ(readBytes(dir_.file("COM2_ID5_QMR-3790_20261224203219_AI.csv")), fileOf({header_, "2026-12-24:20-32-19"}));
    EXPECT_EQ(readBytes(dir_.file("COM2_ID5_QMR-3790_20261224203319_AI.csv")), fileOf({header_, "2026-12-24:20-33-19"}));
    EXPECT_FALSE(QFile::exists(dir_.file("COM2_ID5_QMR-3790_20261224203157_AI.csv")));

    // a chosen file keeps its name at every switch-on
    file.SwitchOff();
    file.ChoosePath(dir_.file("mine.csv"));
    EXPECT_TRUE(file.SwitchOn(started.addSecs(120)).empty());
    EXPECT_EQ(file.Path(kAI), dir_.file("mine_AI.csv"));
}

TEST_F(RecorderPanel, MultiFileContinuesTheSegmentAcrossSwitching)
{
    auto panel = makePanel(1, kAI | kDO);
    browse(*panel, dir_.file("data.csv"));
    EXPECT_EQ(panel->GetPath(kAI), dir_.file("data_AI.csv"));
    EXPECT_EQ(panel->GetPath(kDO), dir_.file("data_DO.csv"));
    EXPECT_EQ(kiv::itemText(panel.get(), IDC_SAVE_PATH), "data.csv");

    const QString doHeader = PadCsvField("Time") + PadCsvField("DO0");
    panel->SetHeader(header_, 1, kAI);
    panel->SetHeader(doHeader, 1, kDO);
    clickEnable(*panel);
    ASSERT_TRUE(ticked(*panel));
    EXPECT_EQ(panel->WriteLine("2016-01-01:00-00-00 ai", 1, kAI), 1);
    EXPECT_EQ(panel->WriteLine("2016-01-01:00-00-00 do", 1, kDO), 1);
    EXPECT_EQ(panel->WriteLine("not mine", 1, 0), 0) << "kind 0 in multi-file mode";
    EXPECT_EQ(panel->WriteLine("not mine", 1, kAO), 0) << "kind outside the mask";
    EXPECT_EQ(panel->WriteLine("not mine", 1, 3), 0) << "not a kind";
    clickEnable(*panel);
    clickEnable(*panel);
    EXPECT_EQ(panel->WriteLine("2016-01-01:00-00-01 ai", 1, kAI), 1);

    EXPECT_EQ(readBytes(dir_.file("data_AI.csv")),
              fileOf({header_, "2016-01-01:00-00-00 ai", "2016-01-01:00-00-01 ai"}));
    EXPECT_EQ(readBytes(dir_.file("data_DO.csv")), fileOf({doHeader, "2016-01-01:00-00-00 do"}));
    EXPECT_FALSE(QFile::exists(dir_.file("data.csv")));

    // A new file with headers stored: they open the new files at the next switch-on.
    clickEnable(*panel);
    // A file that doesn't exist yet gets its header at the switch-on, before any row. That differs
    // from a file that begins with another header, where the move to a new file waits for a row.
    browse(*panel, dir_.file("next.csv"));
    clickEnable(*panel);
    EXPECT_EQ(readBytes(dir_.file("next_AI.csv")), fileOf({header_}));
    EXPECT_EQ(readBytes(dir_.file("next_DO.csv")), fileOf({doHeader}));
}

TEST_F(RecorderPanel, OneKindThatCannotOpenIsLeftOut)
{
    auto panel = makePanel(1, kAI | kDO);
    browse(*panel, dir_.file("data.csv"));
    // A folder can't be opened as a file for writing, so exactly one of the two kinds fails while
    // the directory around it stays writable.
    ASSERT_TRUE(QDir(dir_.path()).mkdir("data_DO.csv"));  // a folder in the file's place
    clickEnable(*panel);
    EXPECT_EQ(hook_.messages(), QStringList{"DO数据保存文件打开失败。"});
    EXPECT_TRUE(ticked(*panel));
    EXPECT_FALSE(browseEnabled(*panel));
    // Kind 0 asks about the recorder as a whole: one open file is enough for it to be recording,
    // though kind 0 itself takes no lines in multi-file mode.
    EXPECT_TRUE(panel->IsRecording(0));
    EXPECT_TRUE(panel->IsRecording(kAI));
    EXPECT_FALSE(panel->IsRecording(kDO));
    EXPECT_EQ(panel->WriteLine("2016-01-01:00-00-00", 1, kAI), 1);
    EXPECT_EQ(panel->WriteLine("2016-01-01:00-00-00", 1, kDO), 0);
    EXPECT_EQ(readBytes(dir_.file("data_AI.csv")), fileOf({"2016-01-01:00-00-00"}));
}

TEST_F(RecorderPanel, NoFileOpensNothingRecords)
{
    auto single = makePanel(0, 0);
    // The missing folder isn't created, so the open fails. The click had ticked the box; the tick
    // is taken back so that the panel doesn't show a recording that isn't there.
    browse(*single, dir_.file("missing/folder/x.csv"));
    clickEnable(*single);
    EXPECT_EQ(hook_.messages(), QStringList{"数据保存文件打开失败。"});
    EXPECT_FALSE(ticked(*single));
    EXPECT_TRUE(browseEnabled(*single));
    EXPECT_FALSE(single->IsRecording());
    EXPECT_EQ(single->WriteLine("x", 1, 0), 0);

    // Without the clear, the single-file message would still be in the list. Each kind then
    // reports its own failure, AO before DI.
    hook_.clear();
    auto multi = makePanel(1, kAO | kDI);
    browse(*multi, dir_.file("missing/d.csv"));
    clickEnable(*multi);
    EXPECT_EQ(hook_.messages(), (QStringList{"AO数据保存文件打开失败。", "DI数据保存文件打开失败。"}));
    EXPECT_FALSE(ticked(*multi));
    EXPECT_TRUE(browseEnabled(*multi));
}

TEST_F(RecorderPanel, BrowseNamesAndDefaults)
{
    auto panel = makePanel(0, 0);
    const QString folder = CSaveDataDlg_csv::DefaultDataFolder();
    EXPECT_EQ(kiv::itemText(panel.get(), IDC_SAVE_PATH), folder + "/COM3_ID7_QMR-3449C.csv");
    EXPECT_TRUE(QFileInfo(folder).isWritable());

    browse(*panel, "");  // cancelled
    EXPECT_EQ(panel->GetPath(0), folder + "/COM3_ID7_QMR-3449C.csv");
    browse(*panel, dir_.file("typed"));
    EXPECT_EQ(panel->GetPath(0), dir_.file("typed.csv"));
    const auto dialogs = hook_.requests();
    ASSERT_FALSE(dialogs.isEmpty());
    EXPECT_EQ(dialogs.back().kind, kiv::DialogRequest::SaveFile);
    EXPECT_FALSE(dialogs.back().file.overwritePrompt) << "files are appended to, never replaced";

    // Multi-file defaults carry a time (the switch-on's, once recording starts); the edit shows the folder.
    auto multi = std::make_unique<CSaveDataDlg_csv>(12, 255, "a/b\\c", nullptr, 1, kAI | kDI);
    multi->Create(IDD_SAVE_DATA_CSV, nullptr);
    EXPECT_EQ(kiv::itemText(multi.get(), IDC_SAVE_PATH), folder);
    // Both kinds of slash in the name text become underscores, a/b\c giving a_b_c, since either
    // could be read as a folder separator. Escaping the folder keeps its dots literal in the
    // pattern.
    const QRegularExpression name(QRegularExpression::escape(folder) + "/COM12_ID255_a_b_c_\\d{14}_(AI|DI)\\.csv");
    EXPECT_TRUE(name.match(multi->GetPath(kAI)).hasMatch()) << multi->GetPath(kAI).toStdString();
    EXPECT_TRUE(name.match(multi->GetPath(kDI)).hasMatch()) << multi->GetPath(kDI).toStdString();
    EXPECT_TRUE(multi->GetPath(kAO).isEmpty());

    // A chosen name without ".csv" still gives each kind a file of its own.
    browse(*multi, dir_.file("DATA.CSV"));
    // The ending is recognised in capitals too and keeps them: the kind goes in front of it, so
    // DATA.CSV gives DATA_AI.CSV.
    EXPECT_EQ(multi->GetPath(kAI), dir_.file("DATA_AI.CSV"));
    EXPECT_EQ(multi->GetPath(kDI), dir_.file("DATA_DI.CSV"));
}

// One environment variable set for a scope, restored after it.
class ScopedEnv {
public:
    // The old value is read in the initialisers, which run before the body overwrites it. The name
    // is kept as a pointer, so it must outlive the object, as string literals do.
    ScopedEnv(const char* name, const QByteArray& value) : name_(name), had_(qEnvironmentVariableIsSet(name)), old_(qgetenv(name))
    {
        qputenv(name, value);
    }
    // had_ tells a variable that was set but empty from one that wasn't set at all; qgetenv gives
    // an empty array for both.
    ~ScopedEnv() { had_ ? (void)qputenv(name_, old_) : (void)qunsetenv(name_); }

private:
    const char* name_;
    bool had_;
    QByteArray old_;
};

// Default files go to the user's documents folder, or the home folder when there is none; never
// the program's folder, which on this system is not the user's.
TEST_F(RecorderPanel, DefaultsToTheUsersDocumentsFolder)
{
    const QString home = dir_.file("home");
    ASSERT_TRUE(QDir().mkpath(home));
    const ScopedEnv homeEnv("HOME", QFile::encodeName(home));
    const ScopedEnv configEnv("XDG_CONFIG_HOME", QFile::encodeName(home + "/.config"));  // no folder list of its own
    // The order matters: the Documents folder is made in the second pass and stays, so the case
    // without it has to come first.
    for (const bool documents : {false, true}) {
        SCOPED_TRACE(documents ? "with Documents" : "without Documents");
        if (documents) {
            ASSERT_TRUE(QDir(home).mkdir("Documents"));
        }
        const QString folder = documents ? home + "/Documents" : home;
        EXPECT_EQ(CSaveDataDlg_csv::DefaultDataFolder().toStdString(), folder.toStdString());
        auto panel = makePanel(0, 0);
        EXPECT_EQ(kiv::itemText(panel.get(), IDC_SAVE_PATH).toStdString(), (folder + "/COM3_ID7_QMR-3449C.csv").toStdString());
        clickEnable(*panel);
        EXPECT_TRUE(ticked(*panel));
        EXPECT_TRUE(QFileInfo::exists(folder + "/COM3_ID7_QMR-3449C.csv"));
        clickEnable(*panel);
    }
}

TEST_F(RecorderPanel, LongLinesLongPathsAndARemovedFile)
{
    auto panel = makePanel(0, 0);
    const QString deep = dir_.path() + "/" + QString(120, 'd') + "/" + QString(120, 'e');
    ASSERT_TRUE(QDir().mkpath(deep));
    const QString path = deep + "/" + QString(60, 'f') + ".csv";
    // The two folders and the file name alone come to 120 + 120 + 64 = 304 characters, while each
    // single name stays under the usual limit of 255.
    ASSERT_GT(path.size(), 260);
    browse(*panel, path);
    clickEnable(*panel);
    QString line = PadCsvField("2016-01-01:00-00-00");
    for (int i = 0; i < 500; ++i)
        line += PadCsvField(QStringLiteral("%1 ℃").arg(i));
    // The line has 501 fields of 20 bytes, 10020 in all, so a buffer of 8192 bytes would cut it.
    ASSERT_GT(kiv::codepage::cp936Length(line), 8192);
    EXPECT_EQ(panel->WriteLine(line, 1, 0), 1);
    // On Unix-like systems a removed file that is still open goes on taking writes that no path
    // reaches. The result 1 alone would prove little, so the path is read afterwards to show that
    // a new file was made.
    ASSERT_TRUE(QFile::remove(path));
    EXPECT_EQ(panel->WriteLine("2016-01-01:00-00-01", 1, 0), 1) << "created again";
    EXPECT_EQ(readBytes(path), fileOf({"2016-01-01:00-00-01"}));
    EXPECT_EQ(panel->WriteLine("", 1, 0), 0);
}

// Workers write while the user switches; each line the panel reports written is in the file
// exactly once and whole, and nothing else is.
TEST_F(RecorderPanel, WorkerWritesAreSerialisedWithSwitching)
{
    auto panel = makePanel(0, 0);
    const QString path = dir_.file("race.csv");
    browse(*panel, path);
    panel->SetHeader(header_, 1, 0);
    clickEnable(*panel);

    constexpr int kWorkers = 4;
    constexpr int kLines = 400;
    std::atomic<int> written{0};
    std::atomic<bool> go{false};
    std::vector<std::thread> workers;
    for (int w = 0; w < kWorkers; ++w)
        workers.emplace_back([&, w] {
            while (!go)
                std::this_thread::yield();
            for (int i = 0; i < kLines; ++i)
                written += panel->WriteLine(row("2016-01-01:00-00-00", {std::to_string(w * 1000 + i).c_str()}) +
                                                PadCsvField("25.00 ℃"),
                                            1, 0);
        });
    go = true;
    int switches = 0;
    // Lines that meet a switched-off recorder are lost, so the workers may finish without reaching
    // half of the 1600; the cap of 10000 switches ends the loop then.
    while (written < kWorkers * kLines / 2 && switches < 10000) {
        clickEnable(*panel);
        ++switches;
    }
    for (auto& t : workers)
        t.join();
    // The loop can stop after an odd number of clicks, with recording off. Switching on once more
    // must not add a second header either.
    if (!ticked(*panel))
        clickEnable(*panel);

    int rows = 0, headers = 0;
    const QByteArray bytes = readBytes(path);
    ASSERT_TRUE(bytes.endsWith("\r\n"));
    QList<QByteArray> lines = bytes.split('\n');
    lines.removeLast();  // after the last line end
    for (const QByteArray& line : lines) {
        ASSERT_TRUE(line.endsWith('\r')) << "lines never interleave: " << line.constData();
        const QByteArray text = line.chopped(1);
        if (text == kiv::codepage::toCp936(header_)) {
            ++headers;
            continue;
        }
        // A row is three fields of 20 bytes; one cut short or run into another would miss this
        // length.
        ASSERT_EQ(text.size(), 60) << text.constData();
        ASSERT_TRUE(text.startsWith("2016-01-01:00-00-00")) << text.constData();
        ++rows;
    }
    EXPECT_EQ(rows, written.load());
    EXPECT_EQ(headers, 1) << "one header, however often recording was switched";
}

TEST_F(RecorderPanel, StopRecordingEndsIt)
{
    auto panel = makePanel(0, 0);
    browse(*panel, dir_.file("s.csv"));
    clickEnable(*panel);
    ASSERT_TRUE(panel->IsRecording());
    // The call has the same effect on the controls as switching off by a click: the tick goes and
    // the browse button is free again.
    panel->StopRecording();
    EXPECT_FALSE(panel->IsRecording());
    EXPECT_FALSE(ticked(*panel));
    EXPECT_TRUE(browseEnabled(*panel));
    EXPECT_EQ(panel->WriteLine("x", 1, 0), 0);
}

TEST_F(RecorderPanel, PanelKeepsItsTemplateSizeAndShowsItsTexts)
{
    auto panel = makePanel(0, 0);
    browse(*panel, dir_.file("a-rather-long-folder-name/and-a-long-file-name-for-the-path-box.csv"));
    panel->show();
    ASSERT_TRUE(kiv::test::waitUntil([&] { return panel->isVisible(); }));
    // The template size is in dialog units, which scale with the font, so it is converted with the
    // panel's own font rather than compared in fixed pixels.
    EXPECT_EQ(panel->size(), kiv::dluToPixels(panel->font(), QSize(249, 47)));
    for (int id : {IDC_SAVE_ENABLE, IDC_SAVE_PATH, IDC_SAVE_BROWSE}) {
        QWidget* w = kiv::item(panel.get(), id);
        ASSERT_NE(w, nullptr) << id;
        EXPECT_TRUE(panel->rect().contains(w->geometry())) << id;
    }
    auto* box = kiv::itemAs<QCheckBox>(panel.get(), IDC_SAVE_ENABLE);
    auto* button = kiv::itemAs<QPushButton>(panel.get(), IDC_SAVE_BROWSE);
    EXPECT_GE(box->width(), box->sizeHint().width());
    EXPECT_GE(button->width(), button->minimumSizeHint().width());
    const QString out = kiv::test::screenFile("recorder-panel.png");
    EXPECT_TRUE(kiv::test::grabToPng(panel.get(), out));
}

}  // namespace
