// A request and its reply are one library call: no page, window or part of the program reads a
// reply with a call of its own (QMR8642K_ReadDeviceChar) after sending the request with another,
// where a request of another page in between takes the reply. The one call of a raw exchange is
// QMR8642K_WriteReadChar. Only the command tester, whose work is raw frames, may read on its own.
// The sources of every folder the programs are built of are looked through.
#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QTextStream>

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>

namespace {
namespace one_call {

const char* const kFolders[] = {"app", "core", "dialogs", "pages", "platform", "viewer", "widgets"};
// The command tester sends what the user typed and shows what came back.
const char* const kRawFrameTools[] = {"app/CSelfCmdTest.cpp"};
// Sources that still read a reply apart from its request, each to be taken out once it no longer does.
const std::set<std::string> kNotYetOneCall = {};

TEST(OneCall, NoPageReadsAReplyInACallOfItsOwn) {
  static const QRegularExpression read(QStringLiteral("\\bQMR8642K_ReadDeviceChar\\s*\\("));
  std::map<std::string, int> found;  // source: line of its first separate read
  int sources = 0;
  for (const char* folder : kFolders) {
    QDirIterator it(QStringLiteral(KIV_TEST_SOURCE_DIR "/") + folder, {"*.cpp", "*.h"}, QDir::Files,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
      const QString path = it.next();
      const std::string relative = path.mid(int(sizeof(KIV_TEST_SOURCE_DIR))).toStdString();
      if (std::find(std::begin(kRawFrameTools), std::end(kRawFrameTools), relative) != std::end(kRawFrameTools))
        continue;
      QFile f(path);
      ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << relative;
      ++sources;
      QTextStream in(&f);
      for (int line = 1; !in.atEnd(); ++line) {
        const QString text = in.readLine().trimmed();
        if (!text.startsWith(QLatin1String("//")) && read.match(text).hasMatch() && !found.count(relative))
          found[relative] = line;
      }
    }
  }
  EXPECT_GT(sources, 100);
  for (const auto& [source, line] : found)
    if (!kNotYetOneCall.count(source))
      ADD_FAILURE() << source << ':' << line
                    << " reads a reply in a call of its own: send and read in one QMR8642K_WriteReadChar";
  for (const std::string& source : kNotYetOneCall)
    if (!found.count(source)) ADD_FAILURE() << source << " reads its replies in one call now: take it off the list";
}

}  // namespace one_call
}  // namespace
