// The DO mode, DI mode and lock lists against the simulated linkage modules: codes and entries,
// rows and workers, rows with nothing chosen.
#include "dialogs/digital/CDI_Mode.h"
#include "dialogs/digital/CDO_LockDouble.h"
#include "dialogs/digital/CDO_Mode.h"
#include "dialogs/digital/CDlgDI_DIModeList.h"
#include "dialogs/digital/CDlgDO_DOModeList.h"
#include "dialogs/digital/CDlgDO_LockDoubleList.h"
#include "dialogs/digital/ChannelIni.h"
#include "platform/Profile.h"
#include "tests/dialogs/digital/BatchListFixture.h"

#include <functional>
#include <string>

namespace batchtest {
namespace {

using namespace kiv::batch;

// The four records start with the struct's own nMode, which the tests below see as -1, a mode
// never read. `extended` is passed on as the int it is, since only the value 1 picks the extended
// set.
std::array<SDigitalChannelParam, 4> DORecords(int extended) {
  std::array<SDigitalChannelParam, 4> r{};
  for (auto& rec : r) {
    rec.bHasMode = 1;
    rec.bHasExtendedModes = extended;
  }
  return r;
}

// One row's way through the list: the stored code picks the entry shown, the user picks another by
// its index, and the row's button writes that entry's code. `stored` and `written` are codes while
// `choose` is a combo index, and the two rarely agree: in the extended set index 3 is code 7, in
// the QMR-35642 set index 2 is code 3.
struct DOModeCase {
  const char* name;
  int extended;
  const char* model;
  int32_t stored;        // record 0's code
  const char* shown;     // row 0's entry ("" = none)
  int choose;            // index the user picks
  int32_t written;       // code the module then holds
};

TEST_F(BatchLists, DOModeRowsShowAndWriteTheCodesOfTheirSet) {
  // The third case stores code 2, which lies in the extended set's gap between 0 and 5, so the row
  // starts with no entry. The second case chooses the entry already shown: index 8 is code 12
  // again.
  const DOModeCase cases[] = {
      {"extended, normal output", 1, "QMR-3387D", 0, "普通输出模式", 3, 7},
      {"extended, flash-break", 1, "QMR-3387D", 12, "闪断模式", 8, 12},
      {"extended, a plain code has no entry", 1, "QMR-3387D", 2, "", 1, 5},
      {"QMR-35642, high-to-low delay", 0, "QMR-35642", 1, "立即输出", 2, 3},
  };
  // Two rows are made over four records, and only row 0 is worked on, so record 1 shows whether a
  // write spills over.
  for (const DOModeCase& c : cases) {
    SCOPED_TRACE(c.name);
    auto records = DORecords(c.extended);
    records[0].nMode = c.stored;
    auto* list = Make<CDlgDO_DOModeList>(records.data(), 2, c.model);
    EXPECT_EQ(Shown(list, 0), QString::fromUtf8(c.shown));
    // Choosing changes only the combo; the module and the record get the new code when the row's
    // own button is clicked.
    ASSERT_TRUE(kiv::test::choose(list->Row(0), CDO_Mode::IDC_MODE, c.choose));
    ASSERT_TRUE(kiv::test::click(list->Row(0), IDC_SET_CHANNEL));
    EXPECT_EQ(Value(k3387, qmrmap::bDoMode, 0), uint32_t(c.written));
    EXPECT_EQ(records[0].nMode, c.written);
    EXPECT_EQ(records[1].nMode, -1) << "only the row's own record";
    // The list was made on records that are local to this pass, so it goes before they do and
    // before the next pass makes its own.
    m_lists.clear();
  }
  EXPECT_TRUE(LogTexts().isEmpty());
}

// Coding() needs no list and no module: it turns a record's flags and the model's name into the
// entry texts and the two mappings between index and code. Both directions are checked against
// each other, since a row shows through indexOf() and writes through codeOf().
TEST_F(BatchLists, DOModeCodingTable) {
  SDigitalChannelParam ext{}, plain{};
  ext.bHasExtendedModes = 1;
  const ComboCoding e = CDO_Mode::Coding(ext, "QMR-3387D");
  // An ASSERT, because the loop below dereferences codeOf() for indexes 0 to 8.
  ASSERT_EQ(e.texts.size(), 9);
  for (int index = 0; index < 9; ++index) {
    const int32_t code = *e.codeOf(index);
    // Index 0 is code 0 and the others lie four higher: index 1 is 5, index 8 is 12. Codes 1 to 4
    // have no entry.
    EXPECT_EQ(code, index == 0 ? 0 : index + 4);
    EXPECT_EQ(e.indexOf(code), index);
  }
  // Code 4 is what index 0 would give if the offset of four held for it too; it must map to no
  // entry.
  EXPECT_EQ(e.indexOf(4), -1);
  // Without the extended flag the model's name decides: this one has three entries, another model
  // has none.
  EXPECT_EQ(CDO_Mode::Coding(plain, "QMR-35642").texts.size(), 3);
  EXPECT_TRUE(CDO_Mode::Coding(plain, "QMR-3387D").texts.isEmpty());
  ext.bHasExtendedModes = 2;  // only 1 means the extended set
  EXPECT_TRUE(CDO_Mode::Coding(ext, "QMR-3387D").texts.isEmpty());
}

TEST_F(BatchLists, ExtendedModeCodesReachTheModuleAndComeBack) {
  auto records = DORecords(1);
  auto* list = Make<CDlgDO_DOModeList>(records.data(), 4);
  // With first = 1 the four channels take codes 5 to 8, with first = 5 codes 9 to 12, so two
  // passes cover all the shifted codes.
  for (int first : {1, 5}) {  // indexes 1..8 are codes 5..12, four channels at a time
    for (int ch = 0; ch < 4; ++ch) ASSERT_TRUE(kiv::test::choose(list->Row(ch), CDO_Mode::IDC_MODE, first + ch));
    ASSERT_TRUE(RunWorker(list, IDC_SET_ALL));
    for (int ch = 0; ch < 4; ++ch) {
      // Zeroed before the get-all, so the last comparison can pass only on codes read back from
      // the module, not on ones left in the records.
      records[size_t(ch)].nMode = 0;
      SCOPED_TRACE(ch);
      EXPECT_EQ(Value(k3387, qmrmap::bDoMode, ch), uint32_t(first + ch + 4));
    }
    ASSERT_TRUE(RunWorker(list, IDC_GET_ALL));
    for (int ch = 0; ch < 4; ++ch) EXPECT_EQ(records[size_t(ch)].nMode, first + ch + 4);
  }
  EXPECT_TRUE(LogTexts().isEmpty());
}

// A row that shows no entry writes its channel's stored code, not code 0.
TEST_F(BatchLists, SetAllKeepsTheStoredCodeOfARowWithNothingChosen) {
  {
    // With an empty combo there is no index to turn into a code, so both the set-all and the
    // single row's button have to fall back on the record: codes 2 and 3 go out as they are.
    SCOPED_TRACE("DO without the extended set on another model: no entries at all");
    auto records = DORecords(0);
    records[0].nMode = 2;
    records[1].nMode = 3;
    auto* list = Make<CDlgDO_DOModeList>(records.data(), 2);
    ASSERT_TRUE(RunWorker(list, IDC_SET_ALL));
    EXPECT_EQ(Value(k3387, qmrmap::bDoMode, 0), 2u);
    EXPECT_EQ(Value(k3387, qmrmap::bDoMode, 1), 3u);
    // The row's button takes the same fallback as set-all, and the record stays at 3 after it.
    ASSERT_TRUE(kiv::test::click(list->Row(1), IDC_SET_CHANNEL));
    EXPECT_EQ(Value(k3387, qmrmap::bDoMode, 1), 3u);
    EXPECT_EQ(records[1].nMode, 3);
  }
  {
    SCOPED_TRACE("DI frequency (4) shows nothing");
    // Two ways a DI code can miss an entry of its own: 4 shows nothing, while 1 shares the input
    // entry.
    std::array<SDIChannelData, 2> di{};
    di[0].nMode = 4;
    di[1].nMode = 1;
    auto* list = Make<CDlgDI_DIModeList>(di.data(), 2);
    // -1 is Qt's index for no selection, which tells a row without an entry from one showing entry
    // 0.
    EXPECT_EQ(Combo(list, 0)->currentIndex(), -1);
    EXPECT_EQ(Shown(list, 1), "DI输入");  // a counter shows as input and is written as such
    ASSERT_TRUE(RunWorker(list, IDC_SET_ALL));
    // Channel 0 has nothing chosen, so its stored 4 is written.
    EXPECT_EQ(Value(k3387, qmrmap::bDiMode, 0), 4u);
    // Channel 1 does show an entry, and then the entry decides: its code is 0, so the stored 1 is
    // not what reaches the module.
    EXPECT_EQ(Value(k3387, qmrmap::bDiMode, 1), 0u);
    EXPECT_EQ(di[0].nMode, 4);
  }
  EXPECT_TRUE(LogTexts().isEmpty());
}

// The DI combo's indexes 0, 1 and 2 are codes 0, 2 and 3. Row 1 is used, so a list that always
// took the first record or channel would fail here.
TEST_F(BatchLists, DIModeRowsShowAndWriteTheirCodes) {
  struct Case {
    int32_t stored;
    const char* shown;
    int choose;
    uint32_t written;
  };
  // Codes 0 and 1 both show the input entry. In the last case the user picks the entry already on
  // show, index 2, and code 3 is written again.
  const Case cases[] = {{0, "DI输入", 2, 3}, {1, "DI输入", 1, 2}, {2, "低到高锁存", 0, 0}, {3, "高到低锁存", 2, 3}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stored);
    std::array<SDIChannelData, 2> di{};
    di[1].nMode = c.stored;
    auto* list = Make<CDlgDI_DIModeList>(di.data(), 2);
    EXPECT_EQ(Shown(list, 1), QString::fromUtf8(c.shown));
    ASSERT_TRUE(kiv::test::choose(list->Row(1), CDI_Mode::IDC_MODE, c.choose));
    ASSERT_TRUE(kiv::test::click(list->Row(1), IDC_SET_CHANNEL));
    EXPECT_EQ(Value(k3387, qmrmap::bDiMode, 1), c.written);
    // After an accepted write the record holds the code of the chosen entry, also where it held
    // another code before: stored 1 with index 1 chosen becomes 2.
    EXPECT_EQ(di[1].nMode, int32_t(c.written));
    m_lists.clear();
  }
}

// A row's write the module refuses: the row shows the record's code again (none where the module
// never gave one), with the failure's row.
TEST_F(BatchLists, ARefusedRowWriteShowsTheModulesCodeAgain) {
  // A stored -1 stands for a mode never read, for which the row has to go back to showing nothing
  // and not to entry 0.
  struct Case {
    bool dout;
    int32_t stored;
    const char* shown;
  };
  const Case cases[] = {{true, 9, "双机自锁联动"}, {true, -1, ""}, {false, 2, "低到高锁存"}, {false, -1, ""}};
  // Set once for the whole test: each of the four cases meets a module that refuses writes.
  WithModule(k3387, [](sim::SimModule& m, sim::CallModule&) { return m.faults.refuseWrites = true; });
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << (c.dout ? "DO " : "DI ") << c.stored);
    // The log is compared as a whole list below, so the line of the case before has to go first.
    ClearLog();
    auto dos = DORecords(1);
    std::array<SDIChannelData, 2> di{};
    // Both kinds of record get the code, though the list of this case uses only one of them.
    dos[1].nMode = di[1].nMode = c.stored;
    // The two list types have no conversion to each other, so one arm is cast to the base class to
    // give the conditional a common type. The casts to int on the two IDC_MODE values below serve
    // the same end.
    CBatchList* list = c.dout ? static_cast<CBatchList*>(Make<CDlgDO_DOModeList>(dos.data(), 2))
                              : Make<CDlgDI_DIModeList>(di.data(), 2);
    // Index 0 is code 0 in both combos, and no case stores 0, so a row that kept the refused
    // choice would show a different entry from the expected one.
    ASSERT_TRUE(kiv::test::choose(list->Row(1), c.dout ? int(CDO_Mode::IDC_MODE) : int(CDI_Mode::IDC_MODE), 0));
    ASSERT_TRUE(kiv::test::click(list->Row(1), IDC_SET_CHANNEL));
    EXPECT_EQ(Shown(list, 1), QString::fromUtf8(c.shown));
    // A refused code must not reach the record, since the row is refilled from it.
    EXPECT_EQ(c.dout ? dos[1].nMode : di[1].nMode, c.stored);
    EXPECT_EQ(LogTexts(), QStringList{c.dout ? "设置DO输入模式失败!" : "设置DI输入模式失败!"});
    m_lists.clear();
  }
}

// Record 0 holds code 2 while row 0 is turned to index 2, which is code 3. Any 3 on the module or
// in a record would mean that the choice was taken instead of the stored code.
TEST_F(BatchLists, ApplyToAllWritesRecordZerosStoredCodeNotRowZerosChoice) {
  std::array<SDIChannelData, 4> di{};
  di[0].nMode = 2;
  auto* list = Make<CDlgDI_DIModeList>(di.data(), 4);
  ASSERT_TRUE(kiv::test::choose(list->Row(0), CDI_Mode::IDC_MODE, 2));  // chosen, not set
  ASSERT_TRUE(RunWorker(list, IDC_APPLY_ALL));
  // Channel 0 is checked with the others: its own row also drops the unset choice and returns to
  // the entry for 2.
  for (int ch = 0; ch < 4; ++ch) {
    SCOPED_TRACE(ch);
    EXPECT_EQ(Value(k3387, qmrmap::bDiMode, ch), 2u);
    EXPECT_EQ(di[size_t(ch)].nMode, 2);
    EXPECT_EQ(Shown(list, ch), "低到高锁存");  // the rows show the records again
  }
}

// Each of the three device-wide buttons is pressed while the module gives no answer. A failure
// must leave one log line for the whole operation, the records as they were, and a dialog that can
// be used again.
TEST_F(BatchLists, AFailingWorkerLogsOnceKeepsTheRecordsAndGivesTheButtonsBack) {
  auto records = DORecords(1);
  // Code 9 is index 5 of the extended set, far from the index 0 chosen in each pass.
  records[0].nMode = 9;
  records[1].nMode = 0;
  auto* list = Make<CDlgDO_DOModeList>(records.data(), 2);
  SetSilent(k3387, true);
  for (int button : {IDC_GET_ALL, IDC_SET_ALL, IDC_APPLY_ALL}) {
    SCOPED_TRACE(button);
    ClearLog();
    // Chosen anew in each pass, as the failure before put the row back on code 9; without it the
    // check on the shown entry would prove nothing.
    ASSERT_TRUE(kiv::test::choose(list->Row(0), CDO_Mode::IDC_MODE, 0));
    ASSERT_TRUE(RunWorker(list, button));
    // Comparing the whole list also shows that two rows do not give two lines. Set-all and
    // apply-all share one failure text, get-all has its own.
    EXPECT_EQ(LogTexts(), QStringList{button == IDC_GET_ALL ? "获取DO工作模式失败！" : "设置DO输入模式失败!"});
    EXPECT_EQ(LogModel(LogTexts().value(0)), "QMR-3387D");
    EXPECT_EQ(records[0].nMode, 9);
    EXPECT_EQ(Shown(list, 0), "双机自锁联动");
    // All five buttons are looked at, not just the one pressed, as the operation must not leave
    // any of them disabled.
    for (int id : {IDC_APPLY_ALL, IDC_GET_ALL, IDC_SET_ALL, IDC_IMPORT, IDC_EXPORT})
      EXPECT_TRUE(kiv::isItemEnabled(list, id)) << id;
  }
}

// The lock mode is the low 16 bits of nDualMode. The high half is given a pattern that has to
// survive both a write and a read: 0xABCD0000 becomes 0xABCD0001 when entry 1 is set, and
// 0xABCD0000 again when the module reports 0.
TEST_F(BatchLists, LockListUsesTheOneModeRegisterAndOnlyTheLowHalfOfTheField) {
  std::array<SDigitalChannelParam, 1> records{};
  records[0].nDualMode = int32_t(0xABCD0000u);
  // Marks every setting as read, so the mode 0 in the low half counts as a value and its entry is
  // shown.
  records[0].dwKnown = ~0u;
  auto* list = Make<CDlgDO_LockDoubleList>(records.data(), 1);
  ASSERT_EQ(list->RowCount(), 1);
  EXPECT_EQ(Shown(list, 0), "从机模式");
  ASSERT_TRUE(kiv::test::choose(list->Row(0), CDO_LockDouble::IDC_MODE, 1));
  // Drops the frames sent so far, so the next call returns only what the click sends.
  SentFrames();
  ASSERT_TRUE(kiv::test::click(list->Row(0), IDC_SET_CHANNEL));
  const std::vector<QByteArray> sent = SentFrames();
  ASSERT_EQ(sent.size(), 1u);
  // The first 8 bytes as hex with spaces are 8 * 2 + 7 = 23 characters: address, function 0x10,
  // start 0x1f97 = 8087, a count of one register, 2 data bytes, and the high byte of the value.
  // The low byte is covered by the module's register below.
  EXPECT_EQ(sent[0].toHex(' ').left(23), "02 10 1f 97 00 01 02 00") << "one register at 8087";
  EXPECT_EQ(Scalar(k3387, qmrmap::sDoDualMode), 1u);
  EXPECT_EQ(uint32_t(records[0].nDualMode), 0xABCD0001u);
  // Changed on the module behind the list's back, so the get-all has something new to bring.
  WithModule(k3387, [](sim::SimModule&, sim::CallModule& c) { c.scalar(qmrmap::sDoDualMode) = 0; });
  ASSERT_TRUE(RunWorker(list, IDC_GET_ALL));
  EXPECT_EQ(uint32_t(records[0].nDualMode), 0xABCD0000u);
  EXPECT_EQ(Shown(list, 0), "从机模式");
  EXPECT_TRUE(LogTexts().isEmpty());
}

// An imported code a row has no entry for is named in the import's box and the row keeps what it
// showed; the file's other codes are taken, and a key the file lacks leaves its row as it was.
TEST_F(BatchLists, AnImportedCodeWithoutAnEntryIsNamedAndTheRowKeepsItsOwn) {
  // `make` is a function so that each case builds its list inside the loop, after the list before
  // it was dropped. `key` is the ini key of that list, under a section named by the channel.
  struct Case {
    const char* name;
    std::function<CBatchList*()> make;
    const char* key;
    const char* bad;
    const char* good;       // row 1's code in the file
    const char* kept;       // row 0's entry, as before the import
    const char* taken;      // row 1's entry after it
  };
  // Shared by the cases through references. An import changes what the rows show and not these
  // records, so a later case on the same array starts from the same entry.
  auto dos = DORecords(1);
  dos[0].nMode = 9;
  std::array<SDIChannelData, 2> dis{};
  dis[0].nMode = 2;
  std::array<SDigitalChannelParam, 2> locks{};
  locks[0].dwKnown = ~0u;  // mode 0 read
  // The bad codes are of two kinds: 4096, beyond every entry, and codes close to valid ones, such
  // as 3 in the gap between 0 and 5 of the extended set or 4 just past the DI entries.
  const Case cases[] = {
      {"DO extended set", [&] { return Make<CDlgDO_DOModeList>(dos.data(), 2); }, "DOMode", "4096", "12",
       "双机自锁联动", "闪断模式"},
      {"DO extended set, a code below its entries", [&] { return Make<CDlgDO_DOModeList>(dos.data(), 2); },
       "DOMode", "3", "0", "双机自锁联动", "普通输出模式"},
      {"DI modes", [&] { return Make<CDlgDI_DIModeList>(dis.data(), 2); }, "DIMode", "4", "3", "低到高锁存",
       "高到低锁存"},
      {"DI modes", [&] { return Make<CDlgDI_DIModeList>(dis.data(), 2); }, "DIMode", "4096", "2", "低到高锁存",
       "低到高锁存"},
      {"lock list", [&] { return Make<CDlgDO_LockDoubleList>(locks.data(), 2); }, "ClientServerMode", "4096", "1",
       "从机模式", "主机模式"},
  };
  kiv::test::TempDir dir;
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name) + " " + c.bad);
    CBatchList* list = c.make();
    // A new name per case, because writing to an existing ini would leave the keys of the case
    // before in it.
    const QString path = dir.file(QStringLiteral("modes%1.ini").arg(n++));
    kiv::Profile ini(path);
    ASSERT_TRUE(ini.writeString("0", c.key, c.bad));
    ASSERT_TRUE(ini.writeString("1", c.key, c.good));
    m_boxes.clear();
    SentFrames();
    // The path has to be waiting before the click, as the import asks for its file while the click
    // is handled.
    m_boxes.answerPath(path);
    ASSERT_TRUE(kiv::test::click(list, IDC_IMPORT));
    const QStringList boxes = m_boxes.messages();
    // An ASSERT, since both boxes are indexed below: first the one naming the refused entries,
    // then the one reporting the end.
    ASSERT_EQ(boxes.size(), 2) << boxes.join(" | ").toStdString();
    EXPECT_TRUE(boxes[0].contains(path));
    EXPECT_TRUE(boxes[0].contains(QStringLiteral("[0] %1=%2").arg(c.key, c.bad))) << boxes[0].toStdString();
    // Row 1's code was taken, so the box must not list it beside the refused one.
    EXPECT_FALSE(boxes[0].contains(QStringLiteral("[1]")));
    EXPECT_EQ(boxes[1], "导入配置文件完成");
    EXPECT_EQ(Shown(list, 0), QString::fromUtf8(c.kept));
    EXPECT_EQ(Shown(list, 1), QString::fromUtf8(c.taken));
    EXPECT_TRUE(SentFrames().empty()) << "the module is not touched";
    m_lists.clear();
  }
  // A file without the key (another list's): the row keeps the module's mode (not code 0), and the
  // box says the file holds none of the list's values.
  std::array<SDIChannelData, 1> di{};
  // Mode 3 is not code 0, so a missing key read as a default of 0 would show as the input entry.
  di[0].nMode = 3;
  auto* list = Make<CDlgDI_DIModeList>(di.data(), 1);
  const QString path = dir.file("none.ini");
  ASSERT_TRUE(kiv::Profile(path).writeString("0", "Other", "1"));
  m_boxes.clear();
  m_boxes.answerPath(path);
  ASSERT_TRUE(kiv::test::click(list, IDC_IMPORT));
  // The whole list of boxes is this one text: no report of a finished import follows it.
  EXPECT_EQ(m_boxes.messages(), QStringList{QString::fromUtf8(kiv::batch::kTextNotTheListsFile)});
  EXPECT_EQ(Shown(list, 0), "高到低锁存");

  // A mode never read whose key the file lacks shows no entry (not 立即输出 or DI输入, code 0).
  auto unreadDO = DORecords(0);
  // Left at the struct's default, which shows no entry, as for the DO records.
  std::array<SDIChannelData, 2> unreadDI{};
  const std::pair<CBatchList*, const char*> unread[] = {
      {Make<CDlgDO_DOModeList>(unreadDO.data(), 2, "QMR-35642"), "DOMode"},
      {Make<CDlgDI_DIModeList>(unreadDI.data(), 2), "DIMode"}};
  for (const auto& [modes, key] : unread) {
    SCOPED_TRACE(key);
    const QString file = dir.file(QStringLiteral("%1.ini").arg(QString::fromUtf8(key)));
    // Only channel 1 has the key. Its row must gain an entry, which proves that the import ran,
    // while row 0 stays empty.
    ASSERT_TRUE(kiv::Profile(file).writeString("1", key, "1"));
    EXPECT_EQ(Shown(modes, 0), QString());
    m_boxes.answerPath(file);
    ASSERT_TRUE(kiv::test::click(modes, IDC_IMPORT));
    EXPECT_EQ(Shown(modes, 0), QString());
    EXPECT_NE(Shown(modes, 1), QString());
  }
}

}  // namespace
}  // namespace batchtest
