// Date format proposals for database tables; see TableDateFormatMatcher.h.
#include "TableDateFormatMatcher.h"

#include "TableStruct.h"

TDateFormatParser* TTableDateFormatMatcher::GetParser() {
    return &m_tableStruct.DateParser();
}

bool TTableDateFormatMatcher::IsDateField(const QString& fieldName) const {
    return m_tableStruct.IsDateTimeField(fieldName);
}
