#include "pages/base/CSaveFile.h"

#include "pages/base/ReadValue.h"
#include "platform/CodePage.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

namespace {

const char* const kKindSuffix[] = {"", "_AI", "_AO", "_DI", "_DO"};
const QString kCsvExt = QStringLiteral(".csv");

// The chosen file's name for one kind: every ".csv" in the name gets the kind's suffix in front.
// A name without ".csv" gets the suffix before its extension, so kinds never share one file.
QString kindFileName(const QString& name, const QString& suffix)
{
    if (name.contains(kCsvExt)) {
        QString n = name;
        return n.replace(kCsvExt, suffix + kCsvExt);
    }
    const int dot = name.lastIndexOf(QLatin1Char('.'));
    return dot > 0 ? name.left(dot) + suffix + name.mid(dot) : name + suffix;
}

// A row's field that holds a number that is none ("nan", "inf") is written blank, its width kept:
// a file holds no value that was not read.
QString withoutNonNumbers(const QString& line)
{
    if (!line.contains(QLatin1String("nan"), Qt::CaseInsensitive) && !line.contains(QLatin1String("inf"), Qt::CaseInsensitive))
        return line;
    QStringList fields = line.split(QLatin1Char(','));
    for (QString& field : fields)
        if (kiv::NonNumberText(field))
            field = QString(field.size(), QLatin1Char(' '));
    return fields.join(QLatin1Char(','));
}

}  // namespace

void CSaveFile::Configure(int multiFile, int kindMask)
{
    std::lock_guard lock(m_mutex);
    m_bMultiFile = multiFile != 0;
    m_nKindMask = kindMask & (kAI | kAO | kDI | kDO);
}

int CSaveFile::Slot(int kind)
{
    switch (kind) {
    case kSingle: return 0;
    case kAI: return 1;
    case kAO: return 2;
    case kDI: return 3;
    case kDO: return 4;
    default: return -1;
    }
}

void CSaveFile::InitPaths(const QString& folder, int com, int address, const QString& model, const QDateTime& now)
{
    std::lock_guard lock(m_mutex);
    const QString base = folder + QStringLiteral("/COM") + QString::number(com) + QStringLiteral("_ID") +
                         QString::number(address) + QLatin1Char('_') + SafeFileNamePart(model);
    m_bMoveDue = {};
    if (!m_bMultiFile) {
        m_strSingle = m_strPath[0] = base + kCsvExt;
        m_strHeader[0].clear();
        return;
    }
    m_strDefaultBase = base;
    NameKindsLocked(now);
    for (int slot = 1; slot < kSlots; ++slot)
        m_strHeader[slot].clear();
}

void CSaveFile::NameKindsLocked(const QDateTime& now)
{
    for (int slot = 1; slot < kSlots; ++slot)
        if (m_nKindMask & kKindOfSlot[slot]) {
            m_strPath[slot] = KindPathLocked(slot, now.toString(QStringLiteral("yyyyMMddhhmmss")));
            m_bMoveDue[slot] = false;
        }
}

// The kind's file with a stamp: the single file "data.csv" -> "data_<stamp>.csv"; a kind of the
// chosen "data.csv" -> "data_<stamp>_AI.csv", of the default names "COM3_ID1_QMR-3449C_<stamp>_AI.csv".
// No stamp: the file as chosen.
QString CSaveFile::KindPathLocked(int slot, const QString& stamp) const
{
    const QString tag = stamp.isEmpty() ? QString() : QLatin1Char('_') + stamp;
    const QFileInfo fi(m_strSingle);
    if (slot == 0) {
        const QString ext = fi.suffix().isEmpty() ? QString() : QLatin1Char('.') + fi.suffix();
        return m_strSingle.left(m_strSingle.size() - ext.size()) + tag + ext;
    }
    const QString kind = tag + QLatin1String(kKindSuffix[slot]);
    if (!m_strDefaultBase.isEmpty())
        return m_strDefaultBase + kind + kCsvExt;
    return fi.path() + QLatin1Char('/') + kindFileName(fi.fileName(), kind);
}

// A file of the kind that does not exist yet, stamped with the time (and a count within one second).
QString CSaveFile::FreshPathLocked(int slot, const QDateTime& now) const
{
    const QString time = now.toString(QStringLiteral("yyyyMMddhhmmss"));
    QString fresh = KindPathLocked(slot, time);
    for (int n = 2; QFileInfo::exists(fresh); ++n)
        fresh = KindPathLocked(slot, time + QLatin1Char('_') + QString::number(n));
    return fresh;
}

void CSaveFile::ChoosePath(const QString& path)
{
    std::lock_guard lock(m_mutex);
    m_strSingle = m_strPath[0] = path;
    m_bMoveDue = {};
    if (!m_bMultiFile)
        return;
    m_strDefaultBase.clear();
    for (int slot = 1; slot < kSlots; ++slot) {
        if (!(m_nKindMask & kKindOfSlot[slot]))
            continue;
        if (!m_strHeader[slot].isEmpty())
            m_bPending[slot] = true;
        m_strPath[slot] = KindPathLocked(slot, QString());
    }
}

std::vector<int> CSaveFile::SwitchOn(const QDateTime& now)
{
    std::lock_guard lock(m_mutex);
    std::vector<int> failed;
    const auto opens = [](const QString& path) {
        QFile f(path);
        return !path.isEmpty() && f.open(QIODevice::WriteOnly | QIODevice::Append);
    };
    if (!m_bMultiFile) {
        if (!opens(m_strPath[0])) {
            failed.push_back(kSingle);
            return failed;
        }
        m_bRecording = true;
        if (!m_strHeader[0].isEmpty() && m_bPending[0])
            WriteHeaderLocked(0);
        return failed;
    }
    if (!m_strDefaultBase.isEmpty())
        NameKindsLocked(now);  // the files of this recording carry its start
    m_bRecording = false;
    for (int slot = 1; slot < kSlots; ++slot) {
        if (!(m_nKindMask & kKindOfSlot[slot]))
            continue;
        m_bKindOpen[slot] = opens(m_strPath[slot]);
        if (!m_bKindOpen[slot])
            failed.push_back(kKindOfSlot[slot]);
        m_bRecording = m_bRecording || m_bKindOpen[slot];
    }
    if (m_bRecording) {
        for (int slot = 1; slot < kSlots; ++slot)
            if (RecordingLocked(slot) && !m_strHeader[slot].isEmpty() && m_bPending[slot])
                WriteHeaderLocked(slot);
    }
    return failed;
}

// The pending marks survive: a header still pending goes into each file a later switch-on opens
// that lacks it (a new file of its own time, or one chosen since).
void CSaveFile::SwitchOff()
{
    std::lock_guard lock(m_mutex);
    m_bRecording = false;
}

bool CSaveFile::RecordingLocked(int slot) const
{
    if (!m_bRecording || slot < 0)
        return false;
    if (slot == 0)
        return !m_bMultiFile;
    return m_bMultiFile && (m_nKindMask & kKindOfSlot[slot]) && m_bKindOpen[slot];
}

// A row due for a new file opens it with the kind's header first.
int CSaveFile::WriteLocked(const QString& line, int slot)
{
    if (line.isEmpty() || !RecordingLocked(slot))
        return 0;
    if (m_bMoveDue[slot]) {
        const QString fresh = FreshPathLocked(slot, QDateTime::currentDateTime());
        if (!AppendLine(fresh, m_strHeader[slot]))
            return 0;
        m_strPath[slot] = fresh;
        m_bMoveDue[slot] = false;
    }
    return AppendLine(m_strPath[slot], withoutNonNumbers(line)) ? 1 : 0;
}

// Into an empty file at once; a file that starts with the header takes the rows after it as they
// are; a file that starts otherwise stays as it is, and the kind's next row opens a new file beside
// it (a header given again before that row decides anew, so a file holds no header without rows).
void CSaveFile::WriteHeaderLocked(int slot)
{
    const std::optional<QString> top = FirstLine(m_strPath[slot]);
    m_bMoveDue[slot] = top && *top != m_strHeader[slot];
    if (!top)
        AppendLine(m_strPath[slot], m_strHeader[slot]);
}

int CSaveFile::WriteLine(const QString& line, int kind)
{
    std::lock_guard lock(m_mutex);
    return WriteLocked(line, Slot(kind));
}

void CSaveFile::SetHeader(const QString& header, int kind)
{
    const int slot = Slot(kind);
    if (slot < 0)
        return;
    std::lock_guard lock(m_mutex);
    if (header.isEmpty()) {
        m_bPending[slot] = false;  // the stored header stays; no rows follow for a new file
        m_bMoveDue[slot] = false;
        return;
    }
    m_strHeader[slot] = header;
    m_bPending[slot] = true;
    if (RecordingLocked(slot))
        WriteHeaderLocked(slot);
}

void CSaveFile::StoreHeader(const QString& header, int kind)
{
    const int slot = Slot(kind);
    if (slot < 0)
        return;
    std::lock_guard lock(m_mutex);
    m_strHeader[slot] = header;
}

bool CSaveFile::IsRecording(int kind) const
{
    std::lock_guard lock(m_mutex);
    return kind == kSingle ? m_bRecording : RecordingLocked(Slot(kind));
}

QString CSaveFile::Path(int kind) const
{
    const int slot = Slot(kind);
    std::lock_guard lock(m_mutex);
    return slot < 0 ? QString() : m_strPath[slot];
}

QString CSaveFile::StoredHeader(int kind) const
{
    const int slot = Slot(kind);
    std::lock_guard lock(m_mutex);
    return slot < 0 ? QString() : m_strHeader[slot];
}

bool CSaveFile::IsHeaderPending(int kind) const
{
    const int slot = Slot(kind);
    std::lock_guard lock(m_mutex);
    return slot >= 0 && m_bPending[slot];
}

bool CSaveFile::AppendLine(const QString& path, const QString& line)
{
    QByteArray bytes = kiv::codepage::toCp936(line);
    bytes.replace("\r\n", "\n").replace("\n", "\r\n");
    bytes += "\r\n";
    QFile f(path);
    if (path.isEmpty() || !f.open(QIODevice::WriteOnly | QIODevice::Append))
        return false;
    const bool written = f.write(bytes) == bytes.size();
    f.close();
    return written && f.error() == QFileDevice::NoError;
}

std::optional<QString> CSaveFile::FirstLine(const QString& path)
{
    QFile f(path);
    if (path.isEmpty() || !f.open(QIODevice::ReadOnly))
        return std::nullopt;
    QByteArray line = f.readLine();
    if (line.isEmpty())
        return std::nullopt;
    while (line.endsWith('\n') || line.endsWith('\r'))
        line.chop(1);
    return kiv::codepage::fromCp936(line);
}

QString CSaveFile::DefaultFolder()
{
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    const QFileInfo fi(documents);
    if (!documents.isEmpty() && fi.isDir() && fi.isWritable())
        return fi.absoluteFilePath();
    return QDir::homePath();
}

QString CSaveFile::SafeFileNamePart(const QString& text)
{
    QString s = text;
    for (QChar& c : s)
        if (c == QLatin1Char('/') || c == QLatin1Char('\\') || c.unicode() < 0x20)
            c = QLatin1Char('_');
    return s;
}
