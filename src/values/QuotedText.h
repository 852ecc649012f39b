// Removal of one level of quoting, as values arrive from files that quote
// some of their fields with apostrophes or double quotes.
#pragma once

#include <QChar>
#include <QString>

// When text starts and ends with quoteChar (and is at least two characters
// long), returns it without those two, doubled quote characters inside
// becoming single; otherwise returns text unchanged.
QString RemoveQuoting(const QString& text, QChar quoteChar);
