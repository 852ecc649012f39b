// Base behaviour of the record source contract.
#include "DataReader.h"

QString TDataReader::GetDescription() const {
    return QStringLiteral("DataReader class ") + ClassName() + QStringLiteral("\r\n Desc: ") + GetSourceDesc();
}
