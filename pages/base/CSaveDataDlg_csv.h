#pragma once
// The recorder panel that every recording page embeds: "保存使能" switches recording, the edit shows
// where the data goes, "浏览" chooses another file. The page hands it header lines and one line per
// sample (WriteLine and SetHeader are safe from worker threads); the file logic is CSaveFile's.
#include "pages/base/CSaveFile.h"

#include <QString>
#include <QWidget>

class QCheckBox;
class QDateTime;
class QPlainTextEdit;
class QPushButton;

// Control numbers of the panel (template 257).
constexpr int IDD_SAVE_DATA_CSV = 257;
constexpr int IDC_SAVE_ENABLE = 1398;
constexpr int IDC_SAVE_PATH = 1675;
constexpr int IDC_SAVE_BROWSE = 1352;

class CSaveDataDlg_csv : public QWidget {
public:
    // multiFile 0: one file (data kind 0); otherwise one file per kind of kindMask (1 AI, 2 AO, 4 DI, 8 DO).
    CSaveDataDlg_csv(int nComPort, int nAddress, const QString& strModel, QWidget* pParent, int multiFile,
                     int kindMask);

    // Builds the controls and initialises them; the page then places and shows the panel.
    bool Create(int nIDTemplate = IDD_SAVE_DATA_CSV, QWidget* pParent = nullptr);

    // Any thread. filePos (0 start, 1 end) changes nothing: files are only appended to.
    int WriteLine(const QString& line, int filePos, int kind);
    void SetHeader(const QString& header, int filePos, int kind);
    // Any thread: keeps a header for the kind's next switch-on without marking it to be written.
    void StoreHeader(const QString& header, int kind) { m_file.StoreHeader(header, kind); }
    bool IsHeaderPending(int kind) const { return m_file.IsHeaderPending(kind); }
    // Any thread: kind 0 the panel's recording flag, 1/2/4/8 whether that kind records.
    bool IsRecording(int kind = CSaveFile::kSingle) const { return m_file.IsRecording(kind); }
    // Ends recording as switching off does (pages that stop recording when they close). UI thread.
    void StopRecording();

    QString GetPath(int kind) const { return m_file.Path(kind); }
    // The header last handed for a kind (written when that kind records).
    QString StoredHeader(int kind) const { return m_file.StoredHeader(kind); }
    // Folder of the default files: the user's documents folder, else the home folder.
    static QString DefaultDataFolder();

    void OnBnClickedSaveEnable();
    void OnBnClickedBrowse();

protected:
    virtual bool OnInitDialog();
    // The frame the page placed the panel in hugs it: the panel keeps its template size, so a frame
    // that widened with the page would stand empty beside it.
    void showEvent(QShowEvent* event) override;

private:
    void BuildControls();
    void ShowSinglePath();
    void HugFrame();

    int m_nComPort;
    int m_nAddress;
    QString m_strModel;
    CSaveFile m_file;
    QCheckBox* m_pSaveEnable = nullptr;
    QPlainTextEdit* m_pPath = nullptr;
    QPushButton* m_pBrowse = nullptr;
};

// The time stamp of a CSV row: "%d-%02d-%02d:%02d-%02d-%02d" of the local time.
QString CsvRowTime(const QDateTime& time);
// The text padded with blanks to 19 bytes of CP936 and followed by ","; a longer text is kept whole.
QString PadCsvField(const QString& text);
// PadCsvField("Time"), then for each channel i whose enable byte is not 0 PadCsvField of
// "<prefix><i>(<texts1[i]>)(<texts2[i]>)". Channel numbers start at 0.
void BuildChannelCsvHeader(const QString* texts1, QString& result, const QString& prefix, int count,
                           const unsigned char* enables, const QString* texts2);
