/*
 * Appends lines to a file that is opened and closed again within each call, so only the name is
 * kept between them and it must be set before the first AppendLine.
 */
#include "pages/base/STextLineFile.h"

#include "platform/CodePage.h"
#include "platform/Dialogs.h"

#include <QFile>

int STextLineFile::TestOpen(const QString& strFileName, QWidget* over) {
  m_strFileName = strFileName;
  QFile f(m_strFileName);
  if (m_strFileName.isEmpty() || !f.open(QIODevice::WriteOnly | QIODevice::Append)) {
    kiv::messageBox(over, QStringLiteral("数据保存文件打开失败。"), QStringLiteral("Kiv"), kiv::MB_OK);
    return 0;
  }
  return 1;
}

int STextLineFile::AppendLine(const QString& strText, int) {
  if (strText.isEmpty()) return 1;
  QFile f(m_strFileName);
  if (!f.open(QIODevice::WriteOnly | QIODevice::Append)) return 0;
  QByteArray line = kiv::codepage::toCp936(strText);
  line += "\r\n";
  // The size is that of the converted bytes with the line end, so a write that takes fewer returns
  // 0.
  return f.write(line) == line.size() ? 1 : 0;
}
