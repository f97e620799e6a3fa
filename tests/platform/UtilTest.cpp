/*
 * Checks the small helpers for text, slope rate tables, picture files and processes. Most tests
 * compare a helper's result with a literal; the picture and process tests also write to a
 * temporary folder or start a real program and look at what it leaves behind. Tests that create
 * widgets or start a process call test::app() first.
 */
#include "platform/Pictures.h"
#include "platform/Process.h"
#include "platform/SlopeRateTables.h"
#include "platform/TextUtil.h"
#include "tests/support/EventLoop.h"

#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QLabel>
#include <QProcess>

#include <gtest/gtest.h>

#include <cstring>

using namespace kiv;

TEST(TextUtil, HexTextOfFrameBytes) {
  const uint8_t frame[] = {0x01, 0x03, 0x00, 0x00, 0x00, 0xAB};
  char out[32];
  // The fill makes a stray write visible: six bytes give 6 * 3 = 18 characters, each pair followed
  // by a space, so the 19th must still be X.
  std::memset(out, 'X', sizeof out);
  EXPECT_EQ(BytesToHexText(6, frame, out), 1);
  EXPECT_EQ(std::string(out, 19), std::string("01 03 00 00 00 ab X")) << "18 characters, no terminator";
  // The length is given explicitly, so the bytes are taken as they are and not measured up to a
  // terminator.
  EXPECT_EQ(bytesToHexText(QByteArray("\xff\x10", 2)), "ff 10 ");
  EXPECT_EQ(bytesToHexText(QByteArray()), "");
}

TEST(TextUtil, CodePageConversionsAndProgramFolder) {
  // The degree sign is one character in the QString but two bytes in the code page, so byte and
  // character counts differ.
  EXPECT_EQ(WideToOem(QString::fromUtf8("AI3(mA)℃")), QByteArray("AI3(mA)\xA1\xE6"));
  EXPECT_EQ(AnsiToWide("\xA1\xE6 ok"), QString::fromUtf8("℃ ok"));
  EXPECT_EQ(AnsiToWide(nullptr), QString());
  const QString dir = GetAppDirectory();
  EXPECT_FALSE(dir.endsWith('/'));
  // Ties the test to its program's file name: a renamed test binary fails here.
  EXPECT_TRUE(QFile::exists(dir + "/platform_tests"));
  EXPECT_EQ(appFilePath("ListData.txt"), dir + "/ListData.txt");  // the build folder is writable
}

TEST(SlopeRates, TablesByCode) {
  EXPECT_EQ(g_SlopeRateNamesMA[10], "A:32mA/S");
  EXPECT_EQ(g_SlopeRateNamesV[1], "1:0.0625V/S");
  EXPECT_EQ(g_SlopeRateNamesV[15], "F:1024V/S");
  // The joint list holds the V names at 0 to 15 and the mA names at 16 to 31, so code 10 in mA is
  // entry 26. Each V name starts with its code as one upper-case hex digit.
  for (int code = 0; code < 16; ++code) {
    EXPECT_EQ(g_SlopeRateList[code], g_SlopeRateNamesV[code]);
    EXPECT_EQ(g_SlopeRateList[16 + code], g_SlopeRateNamesMA[code]);
    EXPECT_TRUE(g_SlopeRateNamesV[code].startsWith(QString::number(code, 16).toUpper() + ":")) << code;
  }
  test::app();
  QComboBox combo;
  // Combo row n shows list entry 16 + n, so the row number is again the slope code.
  for (int i = 16; i < 32; ++i) combo.addItem(g_SlopeRateList[i]);
  EXPECT_EQ(combo.count(), 16);
  EXPECT_EQ(combo.itemText(0), QString::fromUtf8("0:立即改变"));
  EXPECT_EQ(combo.itemText(15), "F:1024mA/S");
}

TEST(Pictures, WidgetSavedInEveryFormatReadsBack) {
  test::app();
  test::TempDir dir;
  QLabel w;
  w.setFixedSize(64, 32);
  w.setStyleSheet("background: rgb(0, 128, 255);");
  w.show();
  test::processEvents();
  for (const char* suffix : {"bmp", "jpg", "png", "gif"}) {
    const QString path = dir.file(QString("shot.") + suffix);
    ASSERT_TRUE(savePicture(&w, path)) << suffix;
    QImageReader reader(path);
    EXPECT_EQ(QString(reader.format()), QString(suffix) == "jpg" ? "jpeg" : suffix);
    const QImage img = reader.read();
    ASSERT_FALSE(img.isNull()) << suffix;
    // The file holds device pixels: at a ratio of 2 the 64 x 32 label gives a 128 x 64 picture.
    EXPECT_EQ(img.size(), QSize(64, 32) * w.devicePixelRatioF());
    const QColor c = img.pixelColor(10, 10);
    // JPEG is lossy and GIF has a limited palette, so each channel may be off by up to 8.
    EXPECT_NEAR(c.red(), 0, 8) << suffix;
    EXPECT_NEAR(c.green(), 128, 8) << suffix;
    EXPECT_NEAR(c.blue(), 255, 8) << suffix;
  }
  EXPECT_FALSE(savePicture(&w, dir.file("shot.tif"))) << "unknown format";
  EXPECT_FALSE(saveImage(QImage(), dir.file("empty.png")));
}

TEST(Process, OnlyWebAddressesAreOpenedAndProgramsStartWithoutShell) {
  struct Case { const char* url; bool ok; };
  const Case urls[] = {{"http://example.invalid/", true}, {"https://example.invalid/a?b=1", true},
                       {"file:///etc/passwd", false},     {"javascript:alert(1)", false},
                       {"http://", false},                {"; rm -rf ~", false},
                       {"ftp://example.invalid/", false}};
  for (const Case& c : urls) EXPECT_EQ(isWebAddress(c.url), c.ok) << c.url;

  test::app();
  test::TempDir dir;
  // Shell syntax in an argument stays one literal argument.
  const QString marker = dir.file("made");
  // If a shell read these arguments, either the $(touch ...) part or the words after the semicolon
  // would create the marker file.
  QProcess* p = startProcess("/bin/echo", {"$(touch " + marker + ")", ";", "touch", marker}, nullptr);
  ASSERT_NE(p, nullptr);
  ASSERT_TRUE(p->waitForFinished(5000));
  EXPECT_EQ(p->exitCode(), 0);
  EXPECT_FALSE(QFile::exists(marker));
  // Started without a parent, so the test has to delete the process itself.
  delete p;
  EXPECT_EQ(startProcess(dir.file("missing-program"), {}, nullptr, 1000), nullptr);
  EXPECT_EQ(programPath("Tabulist"), GetAppDirectory() + "/Tabulist");
}
