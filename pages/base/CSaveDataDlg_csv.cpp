/*
 * Connects a small recording panel to a CSaveFile, which holds the paths, headers and recording
 * state. Create() builds the controls and sets the default paths; after that the check box
 * switches recording and the page sends headers and rows. Rows may come from worker threads, so a
 * changed path reaches the edit through a queued call. The free functions at the end format the
 * time stamps, fields and header lines that make up the CSV text.
 */
#include "pages/base/CSaveDataDlg_csv.h"

#include "platform/CodePage.h"
#include "platform/DialogBuilder.h"
#include "platform/Dialogs.h"
#include "platform/Fonts.h"

#include <QCheckBox>
#include <QDateTime>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>

namespace {

constexpr int kCsvFieldBytes = 19;
const QSize kPanelDlu(249, 47);

QString openFailureText(int kind)
{
    switch (kind) {
    case CSaveFile::kAI: return QStringLiteral("AI数据保存文件打开失败。");
    case CSaveFile::kAO: return QStringLiteral("AO数据保存文件打开失败。");
    case CSaveFile::kDI: return QStringLiteral("DI数据保存文件打开失败。");
    case CSaveFile::kDO: return QStringLiteral("DO数据保存文件打开失败。");
    default: return QStringLiteral("数据保存文件打开失败。");
    }
}

}  // namespace

CSaveDataDlg_csv::CSaveDataDlg_csv(int nComPort, int nAddress, const QString& strModel, QWidget* pParent,
                                   int multiFile, int kindMask)
    : QWidget(pParent), m_nComPort(nComPort), m_nAddress(nAddress), m_strModel(strModel), m_file(multiFile, kindMask)
{
    kiv::markDialogRoot(this);
}

// The controls are built once; a further call only runs the initialisation again. OnInitDialog is
// virtual and is called here rather than in the constructor, so that an override takes effect.
bool CSaveDataDlg_csv::Create(int /*nIDTemplate*/, QWidget* pParent)
{
    if (pParent)
        setParent(pParent);
    if (!m_pSaveEnable)
        BuildControls();
    return OnInitDialog();
}

void CSaveDataDlg_csv::BuildControls()
{
    // The font comes first because the dialog units below are converted to pixels with font().
    setFont(kiv::SongTiPointFont(9));
    m_pSaveEnable = kiv::makeControl<QCheckBox>(IDC_SAVE_ENABLE, QStringLiteral("保存使能"), this);
    m_pSaveEnable->setLayoutDirection(Qt::RightToLeft);  // text on the left of the box
    m_pPath = kiv::makeControl<QPlainTextEdit>(IDC_SAVE_PATH, this);
    m_pPath->setReadOnly(true);
    m_pPath->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_pPath->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_pPath->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    m_pPath->setWordWrapMode(QTextOption::WrapAnywhere);
    m_pBrowse = kiv::makeControl<QPushButton>(IDC_SAVE_BROWSE, QStringLiteral("浏览"), this);
    auto* label = new QLabel(QStringLiteral("文件路径"), this);

    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(kiv::dluX(font(), 4), kiv::dluY(font(), 3), kiv::dluX(font(), 4), kiv::dluY(font(), 3));
    grid->setHorizontalSpacing(kiv::dluX(font(), 4));
    grid->setVerticalSpacing(kiv::dluY(font(), 2));
    grid->addWidget(m_pSaveEnable, 0, 0, Qt::AlignLeft);
    grid->addWidget(label, 1, 0, Qt::AlignLeft | Qt::AlignTop);
    grid->addWidget(m_pPath, 0, 1, 2, 1);
    grid->addWidget(m_pBrowse, 0, 2, 2, 1, Qt::AlignVCenter);
    grid->setColumnStretch(1, 1);
    setFixedSize(kiv::dluToPixels(font(), kPanelDlu));

    // clicked is emitted for the user's clicks but not for setChecked(), so the handlers can set
    // the box without being called again.
    connect(m_pSaveEnable, &QCheckBox::clicked, this, [this] { OnBnClickedSaveEnable(); });
    connect(m_pBrowse, &QPushButton::clicked, this, [this] { OnBnClickedBrowse(); });
}

QString CSaveDataDlg_csv::DefaultDataFolder()
{
    return CSaveFile::DefaultFolder();
}

bool CSaveDataDlg_csv::OnInitDialog()
{
    m_pSaveEnable->setChecked(false);
    m_pPath->clear();
    const QString folder = DefaultDataFolder();
    // This also clears the stored headers, so a page must hand over its headers after Create().
    m_file.InitPaths(folder, m_nComPort, m_nAddress, m_strModel, QDateTime::currentDateTime());
    // With several files no single path is right, so the folder is shown instead.
    m_pPath->setPlainText(m_file.IsMultiFile() ? folder : m_file.Path(CSaveFile::kSingle));
    m_pBrowse->setEnabled(true);
    return true;
}

// The box has already changed its state when this runs, so isChecked() is what the user asked for.
void CSaveDataDlg_csv::OnBnClickedSaveEnable()
{
    if (!m_pSaveEnable->isChecked()) {
        m_file.SwitchOff();
        m_pBrowse->setEnabled(true);
        return;
    }
    const std::vector<int> failed = m_file.SwitchOn();
    ShowSinglePath();
    // kSingle asks for the panel's overall flag in both modes. If the AI file fails but the DI
    // file opens, recording goes on, the box stays checked and only the AI failure is reported.
    const bool recording = m_file.IsRecording(CSaveFile::kSingle);
    m_pSaveEnable->setChecked(recording);
    m_pBrowse->setEnabled(!recording);
    for (int kind : failed)
        kiv::messageBox(this, openFailureText(kind), QStringLiteral("Kiv"), kiv::MB_OK);
}

void CSaveDataDlg_csv::OnBnClickedBrowse()
{
    kiv::FileDialogOptions options;
    options.filter = QStringLiteral("数据文件(*.csv)|*.csv||");
    options.defaultExt = QStringLiteral("csv");
    options.overwritePrompt = false;  // files are only appended to
    const QString path = kiv::saveFileName(this, options);
    if (path.isEmpty())
        return;
    // With several files the choice is a pattern: "data.csv" gives "data_AI.csv", "data_DI.csv"
    // and so on for the kinds in use. The edit then shows just the chosen name.
    m_file.ChoosePath(path);
    m_pPath->setPlainText(m_file.IsMultiFile() ? QFileInfo(path).fileName() : path);
}

// The frame is fitted here because the page has placed the panel in its layout by the time it is
// shown. The panel's size is fixed, so fitting again gives the same width.
void CSaveDataDlg_csv::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    HugFrame();
}

// A group box whose layout holds the panel alone takes the panel's width with its margins.
void CSaveDataDlg_csv::HugFrame()
{
    auto* frame = qobject_cast<QGroupBox*>(parentWidget());
    QLayout* layout = frame ? frame->layout() : nullptr;
    if (!layout || layout->count() != 1 || layout->indexOf(this) != 0)
        return;
    const QMargins outer = frame->contentsMargins();
    const QMargins inner = layout->contentsMargins();
    // A panel of 400 pixels with frame margins of 1 and layout margins of 9 on each side gives
    // 420.
    frame->setFixedWidth(width() + outer.left() + outer.right() + inner.left() + inner.right());
}

// May be called before Create(), when the control pointers are still null. The button is built
// together with the box, so one check covers both.
void CSaveDataDlg_csv::StopRecording()
{
    m_file.SwitchOff();
    if (m_pSaveEnable) {
        m_pSaveEnable->setChecked(false);
        m_pBrowse->setEnabled(true);
    }
}

// Returns 1 if the row was written and 0 if it was empty, its kind is not recording or the file
// failed. A row can move the single file to a new name, which the comparison of paths detects; the
// edit belongs to the UI thread, hence the queued call.
int CSaveDataDlg_csv::WriteLine(const QString& line, int /*filePos*/, int kind)
{
    const QString before = m_file.Path(CSaveFile::kSingle);
    const int written = m_file.WriteLine(line, kind);
    if (m_file.Path(CSaveFile::kSingle) != before)
        QMetaObject::invokeMethod(this, [this] { ShowSinglePath(); }, Qt::QueuedConnection);
    return written;
}

// The shown path needs no refresh here: a header that differs from the file's first line only
// marks the kind, and its next row opens the new file.
void CSaveDataDlg_csv::SetHeader(const QString& header, int /*filePos*/, int kind)
{
    m_file.SetHeader(header, kind);
}

// A row that went on in a new file (the old one starts with another header) shows that file.
void CSaveDataDlg_csv::ShowSinglePath()
{
    // In multi-file mode the edit keeps the folder or the chosen name.
    if (m_pPath && !m_file.IsMultiFile())
        m_pPath->setPlainText(m_file.Path(CSaveFile::kSingle));
}

// The time is formatted as given, without conversion: 9:05:02 ends in ":09-05-02". With a
// four-digit year the stamp has 19 characters, so PadCsvField adds only the comma.
QString CsvRowTime(const QDateTime& time)
{
    const QDate d = time.date();
    const QTime t = time.time();
    return QString::asprintf("%d-%02d-%02d:%02d-%02d-%02d", d.year(), d.month(), d.day(), t.hour(), t.minute(),
                             t.second());
}

// The width counts CP936 bytes, not characters, because the file is written in that encoding.
// "Time" has 4 bytes and gets 15 blanks; "温度" also has 4 bytes and gets the same.
QString PadCsvField(const QString& text)
{
    const int bytes = kiv::codepage::cp936Length(text);
    QString field = text;
    if (bytes < kCsvFieldBytes)
        field += QString(kCsvFieldBytes - bytes, QLatin1Char(' '));
    return field + QLatin1Char(',');
}

// Replaces result. The three arrays need count entries each. A disabled channel gets no column but
// keeps its number: enables 1, 0, 1 with prefix "AI" give the columns AI0 and AI2, so rows must
// leave out the same channels.
void BuildChannelCsvHeader(const QString* texts1, QString& result, const QString& prefix, int count,
                           const unsigned char* enables, const QString* texts2)
{
    result = PadCsvField(QStringLiteral("Time"));
    for (int i = 0; i < count; ++i)
        if (enables[i])
            result += PadCsvField(prefix + QString::number(i) + QLatin1Char('(') + texts1[i] + QStringLiteral(")(") +
                                  texts2[i] + QLatin1Char(')'));
}
