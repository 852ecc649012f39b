// Finds the byte offset at which a given line of a text file begins, with
// lines split as the block reader splits them (CR, LF, CR LF) and line
// breaks read in the encoding's code units (bytes, or UTF-16 units).
#pragma once

#include <QString>

// Offset of line `lineNumber` (1-based; 0 for line 1 and below) of the file
// read in `resolvedEncodingName`; the file size when it has fewer lines.
// Throws EInOutError when the file cannot be opened.
qint64 FindLineStartOffset(const QString& fileName, const QString& resolvedEncodingName, qint64 lineNumber);
