// One level of quoting removed from a value; see QuotedText.h.
#include "QuotedText.h"

QString RemoveQuoting(const QString& text, QChar quoteChar) {
    if (text.size() < 2 || !text.startsWith(quoteChar) || !text.endsWith(quoteChar))
        return text;
    const QString single(quoteChar);
    return text.mid(1, text.size() - 2).replace(single + single, single);
}
