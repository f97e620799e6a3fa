#pragma once
// The recorder's files without its widgets: where each data kind goes, whether it records, its
// stored header and pending mark. One lock serialises the writes of worker threads against the
// user's switching and browsing, so a line that races a switch-off is written before it or not at all.
// A file holds one header, its first line: a header goes into a file that is empty, a file that
// starts with it already takes the rows that follow, and one that starts otherwise is left as it is:
// the rows go to a new file beside it ("data.csv" -> "data_<time>.csv", "data_<time>_AI.csv").
#include <QDateTime>
#include <QString>

#include <array>
#include <mutex>
#include <optional>
#include <vector>

class CSaveFile {
public:
    // Data kinds: the single file, or one file per kind of the mask.
    enum Kind { kSingle = 0, kAI = 1, kAO = 2, kDI = 4, kDO = 8 };

    CSaveFile() = default;
    CSaveFile(int multiFile, int kindMask) { Configure(multiFile, kindMask); }

    void Configure(int multiFile, int kindMask);
    bool IsMultiFile() const { return m_bMultiFile; }
    int KindMask() const { return m_nKindMask; }

    // Default names in folder: "COM%d_ID%d_%s.csv", or "COM%d_ID%d_%s_<time>_AI.csv" (and AO, DI, DO)
    // for the kinds of the mask, with the time as yyyyMMddhhmmss (named again by each switch-on with
    // its own time, until the user chooses a file). Empties the stored headers.
    void InitPaths(const QString& folder, int com, int address, const QString& model, const QDateTime& now);
    // A file the user chose: it becomes the single path; in multi-file mode each kind's path is made
    // from it ("data.csv" -> "data_AI.csv") and a stored header is marked to be written again.
    void ChoosePath(const QString& path);

    // Switching on at `now` opens (and closes) each file; a kind whose file cannot be opened is left
    // out. A stored header still pending goes into each file that lacks it. Returns the kinds that
    // failed (kSingle in single-file mode) in the order AI, AO, DI, DO.
    std::vector<int> SwitchOn(const QDateTime& now = QDateTime::currentDateTime());
    void SwitchOff();

    int WriteLine(const QString& line, int kind);     // 1 written, 0 not
    void SetHeader(const QString& header, int kind);
    // The kind's stored header, its pending mark unchanged.
    void StoreHeader(const QString& header, int kind);
    bool IsRecording(int kind = kSingle) const;      // kind 0: the recording flag; else that kind records
    QString Path(int kind) const;
    QString StoredHeader(int kind) const;
    bool IsHeaderPending(int kind) const;

    // Appends one line in CP936 with CR LF (a lone LF inside becomes CR LF too), opening and closing
    // the file. False when the file cannot be opened or written.
    static bool AppendLine(const QString& path, const QString& line);
    // The file's first line without its line end; none when the file is missing or empty.
    static std::optional<QString> FirstLine(const QString& path);
    // The user's documents folder when it exists and is writable, otherwise the home folder.
    static QString DefaultFolder();
    // "COM3_ID1_QMR-3449C": characters that would leave the folder become '_'.
    static QString SafeFileNamePart(const QString& text);

private:
    static int Slot(int kind);  // 0 single, 1 AI, 2 AO, 3 DI, 4 DO; -1 for anything else
    bool RecordingLocked(int slot) const;
    int WriteLocked(const QString& line, int slot);
    void WriteHeaderLocked(int slot);
    void NameKindsLocked(const QDateTime& now);
    QString KindPathLocked(int slot, const QString& stamp) const;
    QString FreshPathLocked(int slot, const QDateTime& now) const;

    static constexpr int kSlots = 5;
    static constexpr int kKindOfSlot[kSlots] = {kSingle, kAI, kAO, kDI, kDO};

    mutable std::mutex m_mutex;
    bool m_bMultiFile = false;
    int m_nKindMask = 0;
    bool m_bRecording = false;
    std::array<bool, kSlots> m_bKindOpen{};  // slots 1..4: the kind's file opened at switch-on
    std::array<QString, kSlots> m_strPath;
    std::array<QString, kSlots> m_strHeader;
    std::array<bool, kSlots> m_bPending{};
    QString m_strDefaultBase;  // folder and "COM%d_ID%d_%s" while the multi-file names are the default ones
    QString m_strSingle;       // the single file as named or chosen (new files are named after it)
    std::array<bool, kSlots> m_bMoveDue{};  // the file starts with another header: the next row opens a new one
};
