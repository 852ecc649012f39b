// The common enumeration of field types shared by column sampling, type maps
// and statement building, with the type classes (numeric, date-time, binary
// and text large objects). Names such as "ftString" are the enumerators'
// text form, as stored in name=type lists.
#pragma once

#include <QString>

#include <cstdint>
#include <optional>

#define LK_FIELD_TYPES(X)                                                                          \
    X(ftUnknown) X(ftString) X(ftSmallint) X(ftInteger) X(ftWord) X(ftBoolean) X(ftFloat)          \
    X(ftCurrency) X(ftBCD) X(ftDate) X(ftTime) X(ftDateTime) X(ftBytes) X(ftVarBytes) X(ftAutoInc) \
    X(ftBlob) X(ftMemo) X(ftGraphic) X(ftFmtMemo) X(ftParadoxOle) X(ftDBaseOle) X(ftTypedBinary)   \
    X(ftCursor) X(ftFixedChar) X(ftWideString) X(ftLargeint) X(ftADT) X(ftArray) X(ftReference)    \
    X(ftDataSet) X(ftOraBlob) X(ftOraClob) X(ftVariant) X(ftInterface) X(ftIDispatch) X(ftGuid)    \
    X(ftTimeStamp) X(ftFMTBcd) X(ftFixedWideChar) X(ftWideMemo) X(ftOraTimeStamp)                  \
    X(ftOraInterval) X(ftLongWord) X(ftShortint) X(ftByte) X(ftExtended) X(ftConnection)           \
    X(ftParams) X(ftStream) X(ftTimeStampOffset) X(ftObject) X(ftSingle)

enum class TFieldType : std::uint8_t {
#define LK_FIELD_TYPE_ENUMERATOR(name) name,
    LK_FIELD_TYPES(LK_FIELD_TYPE_ENUMERATOR)
#undef LK_FIELD_TYPE_ENUMERATOR
};

QString FieldTypeName(TFieldType type);
std::optional<TFieldType> FieldTypeFromName(const QString& name);

bool IsBinaryLobType(TFieldType type);
bool IsTextLobType(TFieldType type);
bool IsLobType(TFieldType type);
bool IsDateTimeType(TFieldType type);
bool IsNumericType(TFieldType type);
