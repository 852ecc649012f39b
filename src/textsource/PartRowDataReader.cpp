// Record range over another reader.
#include "PartRowDataReader.h"

#include <algorithm>

qint64 TPartRowDataReader::RowCount() const {
    const qint64 left = std::min(Inner().RowCount() + 1 - m_firstRow, m_maxRows);
    return std::max<qint64>(left, 0);
}
