#pragma once
// INI ("profile") files as the Windows profile calls treat them: section and key names compared
// without case, the first of duplicate entries wins, values trimmed of blanks and of one pair of
// enclosing quotes, integer reads, a write creates the file and the section. A section with an
// empty name ("[]") is a section like any other. On disk the text is CP936 with CRLF line ends;
// a write replaces the file through a temporary file and a rename, so it is never left half written.
// A file's parse is shared by every lookup (any object, any thread) while the file is unchanged.
#include <QString>
#include <QStringList>

#include <cstdint>

namespace kiv {

class Profile {
 public:
  explicit Profile(QString path);

  const QString& path() const { return m_path; }

  // The value, or `def` when the file, section or key is missing.
  QString getString(const QString& section, const QString& key, const QString& def = QString()) const;
  // Leading decimal integer of the value (optional sign, as atoi; non-numeric text is 0);
  // `def` when the key is missing or its value empty.
  int getInt(const QString& section, const QString& key, int def = 0) const;
  // A key read as a number a caller will use as it stands (an imported setting): the value's
  // leading decimal integer (blanks, a sign, the digits; the rest ignored) when it lies in
  // [min, max]; a value that is empty, not a number or outside the range is refused, never
  // turned into 0 or wrapped. `text` is the value as the file holds it.
  struct CheckedInt {
    enum State { Missing, Number, Refused } state = Missing;
    int64_t value = 0;
    QString text;
  };
  CheckedInt getCheckedInt(const QString& section, const QString& key, int64_t min, int64_t max) const;
  // Key names of a section, in file order; empty when it is missing.
  QStringList keys(const QString& section) const;
  QStringList sections() const;
  bool hasSection(const QString& section) const;

  // Sets the value, adding the key at the end of its section and the section at the end of the
  // file when missing. False when the file cannot be written.
  bool writeString(const QString& section, const QString& key, const QString& value);
  bool writeInt(const QString& section, const QString& key, int value);
  bool deleteKey(const QString& section, const QString& key);
  bool deleteSection(const QString& section);

 private:
  QString m_path;
};

}  // namespace kiv
