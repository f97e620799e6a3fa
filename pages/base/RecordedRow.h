#pragma once
// What every recorder shares between its header and its rows. The columns are fixed when the header is
// given at Start; each row then has one field per column whatever changes while recording (a channel
// switched off since, or whose read failed, gets an empty field), and a pass whose reads all failed
// gives no row at all.
#include "pages/base/ReadValue.h"

#include <QDateTime>
#include <QString>

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

class CRecordColumns {
public:
    // The channels 0..count-1 for which enabled(ch) holds, in order.
    void Fix(int count, const std::function<bool(int)>& enabled);
    void Fix(std::vector<int> channels);
    void Clear();
    bool IsFixed() const { return m_bFixed; }
    const std::vector<int>& Channels() const { return m_nChannels; }
    bool Has(int channel) const;

private:
    std::vector<int> m_nChannels;
    bool m_bFixed = false;
};

// One recorded line: the time field, then the fields in the header's order.
class CRecordRow {
public:
    explicit CRecordRow(const QDateTime& time);   // CsvRowTime
    explicit CRecordRow(const QString& timeField);  // a page's own time text (padded here)

    CRecordRow& Field(const QString& text);  // a value read for this row; an empty text is none
    CRecordRow& Field(const std::optional<QString>& text);
    CRecordRow& Field(const kiv::ReadText& text);  // the text when read, else an empty field
    // A read's field as format(value) gives it; an empty field when not read.
    template <class T, class Format>
    CRecordRow& Field(const kiv::ReadValue<T>& value, Format&& format) {
        return Field(value.Map(std::forward<Format>(format)));
    }
    CRecordRow& Unread();                    // an empty field: the read failed or the channel is off
    // One field per column: field(ch) when it has a value, else an empty one.
    CRecordRow& Columns(const CRecordColumns& columns, const std::function<std::optional<QString>(int)>& field);

    int FieldCount() const { return m_nFields; }
    const QString& Text() const { return m_strLine; }  // the line as built, whatever was read
    int ReadCount() const { return m_nRead; }
    // The line to write; empty when it has fields and none was read (the recorder writes nothing for it).
    QString Line() const { return m_nFields > 0 && m_nRead == 0 ? QString() : m_strLine; }

private:
    QString m_strLine;
    int m_nFields = 0;
    int m_nRead = 0;
};

// A register's unsigned value kept in a signed holder, as the module holds it.
inline QString UnsignedText(int32_t stored) { return QString::number(uint32_t(stored)); }
inline QString UnsignedText(uint32_t value) { return QString::number(value); }
