#pragma once
// Values an import takes from an INI file for a module, through the same check as typed ones
// (StoredValue.h): a value that is no number or lies outside what its field holds is not taken.
// Its row keeps what it held, and the import names every refused key, value and the file in one box.
#include "pages/base/StoredValue.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>

class QWidget;

namespace kiv {

class Profile;

// The values of one import that the file holds but the module cannot: "[section] key=value".
class ImportRefusals {
 public:
  void Add(const QString& section, const QString& key, const QString& text);
  bool Empty() const { return m_lines.isEmpty(); }
  // The one box of the import naming the file and every value refused (over the window of the
  // import, if given); nothing when none was.
  void Report(const QString& path, QWidget* over = nullptr) const;
  QString Text(const QString& path) const;

 private:
  QStringList m_lines;
};

// An integer key within `range`: its value; `missing` when the file lacks it; nothing when it is
// refused (named in `refused`).
std::optional<int64_t> ImportedInteger(const Profile& ini, const QString& section, const QString& key,
                                       StoredRange range, ImportRefusals& refused,
                                       std::optional<int64_t> missing = 0);
// A decimal key within min..max, in the same way; an empty value is one the file does not give.
std::optional<double> ImportedNumber(const Profile& ini, const QString& section, const QString& key, double min,
                                     double max, ImportRefusals& refused, std::optional<double> missing = 0);

}  // namespace kiv
