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
//
// Writing (ToBlob) keeps what was read: every record's DDL flag and value
// bytes are written back unchanged, blocks of other types are carried over,
// and the name list is rebuilt from the names still in use. Access writes
// the "Required" column property with DDL flag 1 and a one-byte value 01/00
// (checked on nwind.mdb and V2000_no-password.mdb).
#pragma once

#include "PageView.h"
#include "Value.h"

#include <string>
#include <string_view>
#include <vector>

namespace jet {

struct Property {
    static constexpr std::uint8_t kDdl = 0x01; // set through the engine (Required, ...)

    std::u16string name;
    std::uint8_t typeCode = 0;
    Value value;
    std::uint8_t ddlFlag = kDdl;
    Bytes stored; // the value bytes as they are written

    // A Yes/No property as Access writes it.
    static Property YesNo(std::u16string name, bool value);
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
    bool Empty() const { return m_sets.empty() && m_otherBlocks.empty(); }

    // Sets (adds or replaces) a property of a column, adding the column's set
    // when it has none.
    void SetColumnProperty(std::u16string_view columnName, Property property);
    // Forgets every property of a column (it was dropped).
    void RemoveColumn(std::u16string_view columnName);

    // The blob for LvProp, "MR2" form; empty when there is nothing to keep.
    Bytes ToBlob() const;

private:
    const PropertySet* ForTarget(std::u16string_view target) const;

    std::vector<PropertySet> m_sets;
    std::vector<Bytes> m_otherBlocks; // blocks of unknown types, whole, as read
};

} // namespace jet
