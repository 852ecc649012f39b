// TLineTextParser splits one record of delimited text into field values.
// It is the only field splitter of the program: the text reader and the
// layout detector both use it.
//
// Rules: blanks (every control character except tab, and the space) before
// a value are skipped, trailing blanks of a plain value stay. A value that
// starts with the quote character runs to the next quote that is not
// doubled; doubled quotes inside stand for one. A plain value ends at the
// delimiter or at a control character other than tab, CR and LF, so line
// breaks of a record joined from several lines stay inside values. A
// delimiter at the very end of the text gives a trailing empty value. NUL
// ends the text; a NUL quote character means values are never quoted.
#pragma once

#include <QChar>
#include <QString>
#include <QStringList>

class TLineTextParser {
public:
    void SetText(const QString& text) { m_text = text; }
    void SetDelimiter(QChar delimiter) { m_delimiter = delimiter; }
    void SetQuoteChar(QChar quoteChar) { m_quoteChar = quoteChar; }

    void Parse();
    void CopyFieldsTo(QStringList& target) const { target = m_fields; }

    const QStringList& Fields() const { return m_fields; }
    const QString& Text() const { return m_text; }
    QChar Delimiter() const { return m_delimiter; }
    QChar QuoteChar() const { return m_quoteChar; }

private:
    QStringList m_fields;
    QString m_text;
    QChar m_delimiter = QLatin1Char(',');
    QChar m_quoteChar = QChar(0);
};
