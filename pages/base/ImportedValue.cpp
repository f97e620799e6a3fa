/*
 * Reads single keys of a Profile, each checked against its range, and gathers the refused ones as
 * lines. The caller passes one ImportRefusals through its reads and calls Report after the last,
 * so a single box names them together.
 */
#include "pages/base/ImportedValue.h"

#include "platform/Dialogs.h"
#include "platform/Profile.h"

namespace kiv {

void ImportRefusals::Add(const QString& section, const QString& key, const QString& text) {
  m_lines << QStringLiteral("[%1] %2=%3").arg(section, key, text);
}

QString ImportRefusals::Text(const QString& path) const {
  // The path goes in before the lines are joined on, so a %1 inside a refused value stays as it
  // is.
  return QStringLiteral("配置文件%1中以下数值无效(不是数值或超出范围),未导入:\n").arg(path) + m_lines.join(QLatin1Char('\n'));
}

void ImportRefusals::Report(const QString& path, QWidget* over) const {
  if (!Empty()) kiv::appMessageBox(over, Text(path));
}

std::optional<int64_t> ImportedInteger(const Profile& ini, const QString& section, const QString& key,
                                       StoredRange range, ImportRefusals& refused, std::optional<int64_t> missing) {
  const Profile::CheckedInt v = ini.getCheckedInt(section, key, range.min, range.max);
  if (v.state == Profile::CheckedInt::Missing) return missing;
  if (v.state == Profile::CheckedInt::Number) return v.value;
  refused.Add(section, key, v.text);
  // A caller that passes nullopt as `missing` can tell a refusal from an absent key only by
  // `refused`.
  return std::nullopt;
}

std::optional<double> ImportedNumber(const Profile& ini, const QString& section, const QString& key, double min,
                                     double max, ImportRefusals& refused, std::optional<double> missing) {
  const QString text = ini.getString(section, key);
  if (text.isEmpty()) return missing;
  const std::optional<double> v = ParseStoredNumber(text, min, max);
  if (!v) refused.Add(section, key, text);
  return v;
}

}  // namespace kiv
