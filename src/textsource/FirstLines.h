// The first lines of a text file, for layout detection and previews.
#pragma once

#include <QString>
#include <QStringList>

// Clears `target` and adds up to `count` lines read with `encodingName`
// ("Auto Detect": byte-order mark only), each without trailing blanks and
// control characters.
void ReadFirstLines(const QString& fileName, int count, QStringList& target, const QString& encodingName);

// The first `count` lines in the encoding DetectFileEncoding names, each
// followed by CR LF.
QString ReadHeadText(const QString& fileName, int count);

// `text` without trailing characters up to and including the space.
QString TrimRightBlanks(const QString& text);
