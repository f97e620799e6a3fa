/*
 * Builds recorded lines as padded CSV text, one field at a time. A column list is fixed first, and
 * Columns then asks a callback for each channel in it, so the fields follow the list even where a
 * value is missing. Every Field overload ends either in the text one, which counts a read, or in
 * Unread, which adds an empty field; Line compares the two counts.
 */
#include "pages/base/RecordedRow.h"

#include "pages/base/CSaveDataDlg_csv.h"

#include <algorithm>

void CRecordColumns::Fix(int count, const std::function<bool(int)>& enabled)
{
    m_nChannels.clear();
    for (int ch = 0; ch < count; ++ch)
        if (enabled(ch))
            m_nChannels.push_back(ch);
    // Set even when no channel was enabled, so IsFixed tells an empty fixed list from a cleared
    // one.
    m_bFixed = true;
}

void CRecordColumns::Fix(std::vector<int> channels)
{
    m_nChannels = std::move(channels);
    m_bFixed = true;
}

void CRecordColumns::Clear()
{
    m_nChannels.clear();
    m_bFixed = false;
}

bool CRecordColumns::Has(int channel) const
{
    return std::find(m_nChannels.begin(), m_nChannels.end(), channel) != m_nChannels.end();
}

// The time is not counted as a field: a row of time alone still gives its line, while a time with
// two unread fields (2 fields, 0 read) gives an empty one.
CRecordRow::CRecordRow(const QDateTime& time) : m_strLine(PadCsvField(CsvRowTime(time))) {}

CRecordRow::CRecordRow(const QString& timeField) : m_strLine(PadCsvField(timeField)) {}

CRecordRow& CRecordRow::Field(const QString& text)
{
    // A value that gave no text (a code no range converts) or a number that is none is not a reading.
    if (text.isEmpty() || kiv::NonNumberText(text))
        return Unread();
    m_strLine += PadCsvField(text);
    ++m_nFields;
    ++m_nRead;
    return *this;
}

CRecordRow& CRecordRow::Field(const std::optional<QString>& text)
{
    return text ? Field(*text) : Unread();
}

CRecordRow& CRecordRow::Field(const kiv::ReadText& text)
{
    return text ? Field(text.Value()) : Unread();
}

CRecordRow& CRecordRow::Unread()
{
    m_strLine += PadCsvField(QString());
    ++m_nFields;
    return *this;
}

CRecordRow& CRecordRow::Columns(const CRecordColumns& columns,
                                const std::function<std::optional<QString>(int)>& field)
{
    for (int ch : columns.Channels())
        Field(field(ch));
    return *this;
}
