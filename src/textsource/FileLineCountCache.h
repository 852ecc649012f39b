// Process-wide cache of line counts, so the preview and the conversion of
// an unchanged file count its lines only once. An entry is recomputed when
// the file's stamp (last-write time to the millisecond, and its size)
// changes. Keys are file names as given; Linux file names are
// case-sensitive. No lock: used from one thread at a time.
#pragma once

#include <QString>

class TFileLineCountCache {
public:
    TFileLineCountCache() = delete;

    static qint64 GetLineCount(const QString& fileName);
    // Drops every entry (for tests and for freeing memory).
    static void Clear();
};
