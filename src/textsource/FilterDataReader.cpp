// Description of a filtering reader.
#include "FilterDataReader.h"

QString TFilterDataReader::GetDescription() const {
    return QStringLiteral("FilterDataReader class ") + ClassName() + QStringLiteral("\r\n ")
         + m_inner.GetDescription();
}
