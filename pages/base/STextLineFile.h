#pragma once
// Line appender of the list exports: each line is converted to the ANSI code page and appended.
#include <QString>

class QWidget;

class STextLineFile {
 public:
  explicit STextLineFile(const QString& strFileName = QString()) : m_strFileName(strFileName) {}

  // Creates the file if needed (appending, nothing written); false after the box
  // "数据保存文件打开失败。" (over `over`, the window that saves).
  int TestOpen(const QString& strFileName, QWidget* over = nullptr);
  // Appends the text and a line end; an empty text does nothing. Position 0 start, 1 end: lines of
  // an appending file always land at its end.
  int AppendLine(const QString& strText, int nPosition = 1);

  QString m_strFileName;
};
