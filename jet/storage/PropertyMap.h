// Property blobs: the Access properties of an object (MSysObjects.LvProp),
// such as a column's "Required", "Description" or "Format".
//
// | Offset | Size | Field                                                    |
// |--------|------|----------------------------------------------------------|
// | 0      | 4    | signature "MR2" 00 (Jet 4 / ACE)                         |
// | 4      | ...  | blocks: 4-byte length (header included), 2-byte type,    |
// |        |      | payload                                                  |
// Block 0x0080: the property names, {2-byte byte length, UTF-16LE name}...;
// records refer to them by position. Block 0x0000: properties of the object
// itself; 0x0001: of one of its columns. Their payload: a name header
// {4-byte length including itself, 2-byte byte length, UTF-16LE name (empty
// for the object)}, then records {2-byte record length, 1-byte DDL flag,
// 1-byte column type code, 2-byte name index, 2-byte value length, value}.
// Values use the row encodings; Yes/No is one byte (non-zero = true), text is
// plain UTF-16LE.
#pragma once

#include "PageView.h"
#include "Value.h"

#include <string>
#include <string_view>
#include <vector>

namespace jet {

struct Property {
    std::u16string name;
    std::uint8_t typeCode = 0;
    Value value;
};

struct PropertySet {
    std::u16string target; // column name; empty = the object itself
    std::vector<Property> properties;

    const Property* Find(std::u16string_view name) const;
};

class PropertyMap {
public:
    // Parses a blob; an empty blob gives an empty map. Throws CorruptFile
    // (for the view's page) on a malformed blob.
    static PropertyMap Parse(const PageView& blob);

    const std::vector<PropertySet>& Sets() const { return m_sets; }
    const PropertySet* Object() const { return ForTarget(u""); }
    const PropertySet* Column(std::u16string_view columnName) const;
    // A Yes/No property of a column (false when absent).
    bool ColumnFlag(std::u16string_view columnName, std::u16string_view property) const;

private:
    const PropertySet* ForTarget(std::u16string_view target) const;

    std::vector<PropertySet> m_sets;
};

} // namespace jet
