// TTxtParseOptions holds a text file's layout in a session (encoding, start
// row, delimiter, quote character, header, multi-line records, column
// count), saves it under the "Source..." keys of the session file, still
// reads the keys of older session files, and configures a TTxtReader.
#pragma once

#include "DataConvertModel.h"

#include <QChar>
#include <QString>

class TTxtReader;

class TTxtParseOptions : public TDataConvertModel {
    LK_CLASS(TTxtParseOptions)
public:
    QString FileName;
    QString EncodingName = QStringLiteral("Auto Detect");
    int StartRow = 1;
    QChar Delimiter = QLatin1Char(',');
    QChar QuoteChar = QChar(0);
    bool HasHeader = false;
    bool MultiLine = false;
    int ColumnCount = 0;

    // Writes every key but the file name (the file-choice options own it).
    void SaveToFile(const QString& fileName, const QString& section) override;
    // Reads the "Source..." keys, falling back to the older key names.
    void LoadFromFile(const QString& fileName, const QString& section) override;
    // The layout only; the file name is not compared.
    bool IsSame(const TDataConvertModel& other) const override;

    // Configures the reader (SetFileName may raise "Can not find file: " or
    // "The file is empty: ") and returns it.
    TTxtReader& ApplyTo(TTxtReader& reader) const;
};
