#include "platform/CodePage.h"
#include "platform/Profile.h"
#include "tests/support/EventLoop.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <csignal>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace kiv;

namespace {

QByteArray readAll(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void writeAll(const QString& path, const QByteArray& bytes) {
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(bytes);
}

timespec modified(const QString& path) {
  struct stat st {};
  EXPECT_EQ(::stat(QFile::encodeName(path).constData(), &st), 0);
  return st.st_mtim;
}

void setModified(const QString& path, timespec when) {
  const timespec times[2] = {when, when};
  EXPECT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0), 0);
}

}  // namespace

TEST(Profile, ReadsAsTheProfileCallsDo) {
  test::TempDir dir;
  const QString path = dir.file("a.ini");
  // LF and CRLF mixed, CP936 text, an empty-named section, duplicates, comments.
  writeAll(path, codepage::toCp936(QString::fromUtf8(
                     "top=no section\n"
                     "[Channel]\r\n"
                     "  Mode = 3 \r\n"
                     "Name=\"  quoted  \"\r\n"
                     "Unit='℃'\n"
                     "mode=9\n"
                     ";Gain=5\n"
                     "Empty=\n"
                     "Neg=-12abc\n"
                     "Text=abc\n"
                     "Big=4294967295\n"
                     "[ 0 ]\n"
                     "DOMode=2\n"
                     "[]\n"
                     "Blank=温度\n"
                     "[channel]\n"
                     "Late=1\n")));
  Profile p(path);
  struct Case { const char* section; const char* key; const char* expected; };
  const Case strings[] = {
      {"CHANNEL", "MODE", "3"},          // names without case, value trimmed, first duplicate wins
      {"Channel", "Name", "  quoted  "}, // one pair of quotes stripped, inner blanks kept
      {"Channel", "Unit", "℃"},          // CP936 on disk
      {"Channel", "Gain", "dflt"},       // a comment is no key
      {"Channel", "Empty", ""},
      {"Channel", "Late", "dflt"},       // a later section of the same name is not read
      {"0", "domode", "2"},              // section name trimmed
      {"", "Blank", "温度"},              // the [] section
      {"", "top", "dflt"},               // lines before any section belong to none
      {"Missing", "Mode", "dflt"},
  };
  for (const Case& c : strings)
    EXPECT_EQ(p.getString(QString::fromUtf8(c.section), QString::fromUtf8(c.key), "dflt"), QString::fromUtf8(c.expected))
        << c.section << "/" << c.key;

  struct IntCase { const char* key; int expected; };
  const IntCase ints[] = {{"Mode", 3}, {"Neg", -12}, {"Text", 0}, {"Empty", 77}, {"Nope", 77}, {"Big", -1}};
  for (const IntCase& c : ints) EXPECT_EQ(p.getInt("Channel", c.key, 77), c.expected) << c.key;

  EXPECT_EQ(p.keys("channel"), (QStringList{"Mode", "Name", "Unit", "mode", "Empty", "Neg", "Text", "Big"}));
  EXPECT_TRUE(p.hasSection(""));
  EXPECT_EQ(Profile(dir.file("none.ini")).getString("A", "B", "d"), "d");
}

// An imported setting is used as it stands: a value that is not a number or lies outside the
// range is refused with its text, never read as 0 or wrapped to 32 bits.
TEST(Profile, CheckedIntegerRefusesWhatIsNoNumberOfTheRange) {
  test::TempDir dir;
  const QString path = dir.file("c.ini");
  writeAll(path, "[0]\nZero=0\nTop=65535\nPast=65536\nNeg=-1\nText=abc\nEmpty=\nWide=4294967296\n"
                 "Huge=99999999999999999999999\nTail= 12ms\nSigned=-5\n");
  const Profile p(path);
  using R = Profile::CheckedInt;
  struct Case { const char* key; int64_t min, max; R::State state; int64_t value; const char* text; };
  const Case cases[] = {
      {"Zero", 0, 65535, R::Number, 0, "0"},
      {"Top", 0, 65535, R::Number, 65535, "65535"},
      {"Past", 0, 65535, R::Refused, 0, "65536"},
      {"Neg", 0, 65535, R::Refused, 0, "-1"},
      {"Text", 0, 65535, R::Refused, 0, "abc"},
      {"Empty", 0, 65535, R::Refused, 0, ""},
      {"Wide", 0, 4294967295LL, R::Refused, 0, "4294967296"},
      {"Huge", 0, 4294967295LL, R::Refused, 0, "99999999999999999999999"},
      {"Tail", 0, 65535, R::Number, 12, "12ms"},
      {"Signed", -10, 10, R::Number, -5, "-5"},
      {"Missing", 0, 65535, R::Missing, 0, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    const R r = p.getCheckedInt("0", c.key, c.min, c.max);
    EXPECT_EQ(r.state, c.state);
    EXPECT_EQ(r.value, c.value);
    EXPECT_EQ(r.text, QString::fromUtf8(c.text));
  }
}

TEST(Profile, WritesCreateFileAndSectionInCp936WithCrlf) {
  test::TempDir dir;
  const QString path = dir.file("new.ini");
  Profile p(path);
  ASSERT_TRUE(p.writeString("0", "DOMode", "1"));
  ASSERT_TRUE(p.writeInt("1", "DOMode", -4));
  ASSERT_TRUE(p.writeString("", "Unit", QString::fromUtf8("℃")));
  ASSERT_TRUE(p.writeString("0", "domode", "5"));  // same key, other case: replaced in place
  ASSERT_TRUE(p.writeString("0", "Delay", "20"));   // new key at the end of its section
  EXPECT_EQ(readAll(path), QByteArray("[0]\r\nDOMode=5\r\nDelay=20\r\n[1]\r\nDOMode=-4\r\n[]\r\nUnit=\xA1\xE6\r\n"));
  EXPECT_EQ(p.getInt("1", "DOMode", 0), -4);
  EXPECT_EQ(p.getString("", "unit"), QString::fromUtf8("℃"));

  ASSERT_TRUE(p.deleteKey("0", "Delay"));
  ASSERT_TRUE(p.deleteSection("1"));
  EXPECT_EQ(readAll(path), QByteArray("[0]\r\nDOMode=5\r\n[]\r\nUnit=\xA1\xE6\r\n"));
}

TEST(Profile, WriteKeepsOtherLinesAndTheBlankBeforeTheNextSection) {
  test::TempDir dir;
  const QString path = dir.file("keep.ini");
  writeAll(path, "; exported\n[A]\nx=1\n\n[B]\ny=2\n");
  Profile p(path);
  ASSERT_TRUE(p.writeString("a", "z", "3"));
  EXPECT_EQ(readAll(path), QByteArray("; exported\r\n[A]\r\nx=1\r\nz=3\r\n\r\n[B]\r\ny=2\r\n"));
}

TEST(Profile, WriteKeepsTheBytesOfLinesItDoesNotTouch) {
  // Bytes that are no CP936 character, or no whole one, stay as they were: a write that decoded and
  // encoded the whole file would turn them into '?' (and a section name with them would be lost).
  struct Case { const char* name; QByteArray before; QByteArray after; };
  const Case cases[] = {
      {"lone lead byte in a value", "[A]\nUnit=\x81\n", "[A]\r\nUnit=\x81\r\nz=3\r\n"},
      {"byte CP936 has no character for", "[A]\nx=\x80\x80\n", "[A]\r\nx=\x80\x80\r\nz=3\r\n"},
      {"broken comment before the section", "; \xff\xfe\n[A]\n", "; \xff\xfe\r\n[A]\r\nz=3\r\n"},
      {"broken other section", "[A]\n[\xa1]\nk=\xa1\n", "[A]\r\nz=3\r\n[\xa1]\r\nk=\xa1\r\n"},
  };
  test::TempDir dir;
  const QString path = dir.file("bytes.ini");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    writeAll(path, c.before);
    Profile p(path);
    ASSERT_TRUE(p.writeString("A", "z", "3"));
    EXPECT_EQ(readAll(path), c.after);
  }
}

TEST(Profile, WriteIntoMissingFolderFailsAndLeavesNothing) {
  test::TempDir dir;
  Profile p(dir.file("no/such/dir/x.ini"));
  EXPECT_FALSE(p.writeString("A", "k", "v"));
  EXPECT_FALSE(QFileInfo::exists(dir.file("no")));
}

TEST(Profile, InterruptedWriteKeepsTheOldFileWhole) {
  test::TempDir dir;
  const QString path = dir.file("cfg.ini");
  Profile p(path);
  ASSERT_TRUE(p.writeString("0", "DOMode", "2"));
  ASSERT_TRUE(p.writeString("0", "Delay", "20"));
  const QByteArray before = readAll(path);

  // A child whose file-size limit stops the write half way (as a full disk would).
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    rlimit limit{4096, 4096};
    setrlimit(RLIMIT_FSIZE, &limit);
    signal(SIGXFSZ, SIG_IGN);
    _exit(Profile(path).writeString("0", "Data", QString(100000, 'x')) ? 0 : 3);
  }
  int status = 0;
  waitpid(child, &status, 0);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 3) << "the failed write is reported";
  EXPECT_EQ(readAll(path), before);
  EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"cfg.ini"}) << "no temporary file left";
}

// A file changed behind the class is read again, however close the change comes to the last read
// and whatever stays of its size and times; a write through any object is seen by every other.
TEST(Profile, AFileChangedSinceTheLastLookupIsReadAgain) {
  test::TempDir dir;
  const QString path = dir.file("kept.ini");
  const QString other = dir.file("other.ini");
  struct Case {
    const char* name;
    bool settled;  // the file's time long past, so its stamp alone may be trusted
    void (*change)(const QString& path, const QString& other);
  };
  const Case cases[] = {
      {"rewritten in place, same size", false, [](const QString& p, const QString&) { writeAll(p, "[A]\nk=2\n"); }},
      {"replaced by a rename", false,
       [](const QString& p, const QString& o) {
         writeAll(o, "[A]\nk=2\n");
         ASSERT_EQ(::rename(QFile::encodeName(o).constData(), QFile::encodeName(p).constData()), 0);
       }},
      {"rewritten in place, its time put back", false,
       [](const QString& p, const QString&) {
         const timespec before = modified(p);
         writeAll(p, "[A]\nk=2\n");
         setModified(p, before);
       }},
      {"long unchanged, rewritten, its time put back", true,
       [](const QString& p, const QString&) {
         const timespec before = modified(p);
         writeAll(p, "[A]\nk=2\n");
         setModified(p, before);
       }},
      {"written through another object", false,
       [](const QString& p, const QString&) { ASSERT_TRUE(Profile(p).writeString("A", "k", "2")); }},
      {"removed", false, [](const QString& p, const QString&) { ASSERT_TRUE(QFile::remove(p)); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    writeAll(path, "[A]\nk=1\n");
    if (c.settled) setModified(path, timespec{1'000'000'000, 0});
    const Profile ini(path);
    ASSERT_EQ(ini.getInt("A", "k", 0), 1);
    ASSERT_EQ(ini.getInt("A", "k", 0), 1);  // kept
    c.change(path, other);
    const int expected = QFile::exists(path) ? 2 : 0;
    EXPECT_EQ(ini.getInt("A", "k", 0), expected);
    EXPECT_EQ(ini.keys("A").size(), expected ? 1 : 0);
  }
}
