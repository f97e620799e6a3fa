#include "platform/CodePage.h"

#include <gtest/gtest.h>

using namespace kiv::codepage;

TEST(CodePage, ByteLengths) {
  struct Case { const char* text; int bytes; };
  const Case cases[] = {{"℃", 2}, {"AI3(mA)", 7}, {"", 0}, {"历史数据", 8}, {"温度℃,", 7}};
  for (const auto& c : cases) EXPECT_EQ(cp936Length(QString::fromUtf8(c.text)), c.bytes) << c.text;
}

TEST(CodePage, RoundTrip) {
  const QString text = QString::fromUtf8("地址：001 (QMR-3425) ℃ 数据文件不合规范");
  EXPECT_EQ(fromCp936(toCp936(text)), text);
  EXPECT_EQ(toCp936(QString::fromUtf8("℃")), QByteArray("\xA1\xE6"));
}

TEST(CodePage, InvalidBytesKeepTheRest) {
  // 0xFF is never valid in GBK; a lone lead byte at the end is a cut sequence.
  QString s = fromCp936(QByteArray("ab\xFF" "cd\xA1\xE6" "ef\x81", 10));
  EXPECT_EQ(s, QString::fromUtf8("ab\uFFFDcd℃ef\uFFFD"));
}

TEST(CodePage, UnmappableCharacterBecomesQuestionMark) {
  // An emoji has no CP936 code; the text around it survives.
  EXPECT_EQ(toCp936(QString::fromUtf8("a\U0001F600b℃")), QByteArray("a?b\xA1\xE6"));
}
