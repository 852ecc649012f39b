#include "PropertyMap.h"

#include "RowCodec.h"
#include "TableDef.h"

#include <algorithm>
#include <iterator>

namespace jet {

namespace {

constexpr std::uint8_t kSignature[4] = {'M', 'R', '2', 0};
constexpr std::size_t kBlockHeaderSize = 6;
constexpr std::uint16_t kBlockNames = 0x0080;
constexpr std::uint16_t kBlockObject = 0x0000;
constexpr std::uint16_t kBlockColumn = 0x0001;
constexpr std::size_t kRecordHeaderSize = 8;

std::u16string Utf16At(const PageView& view, std::size_t offset, std::size_t byteLength) {
    auto bytes = view.BytesAt(offset, byteLength);
    std::u16string text;
    for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) text.push_back(static_cast<char16_t>(bytes[i] | (bytes[i + 1] << 8)));
    return text;
}

Value DecodeValue(const PageView& view, std::size_t offset, std::size_t length, std::uint8_t typeCode) {
    switch (typeCode) {
    case 0x01: return length > 0 && view.U8At(offset) != 0;
    case 0x0A:
    case 0x0C: return RowCodec::DecodeText(view.BytesAt(offset, length));
    default: break;
    }
    // Fixed-size types use the row encoding when the length matches.
    ColumnDef column;
    column.typeCode = typeCode;
    const std::size_t sizes[] = {0, 0, 1, 2, 4, 8, 4, 8, 8, 0, 0, 0, 0, 0, 0, 16, 17, 0, 4, 8};
    if (typeCode < std::size(sizes) && sizes[typeCode] != 0 && sizes[typeCode] == length)
        return RowCodec::DecodeFixedType(view, offset, column);
    auto bytes = view.BytesAt(offset, length);
    return Bytes(bytes.begin(), bytes.end());
}

} // namespace

const Property* PropertySet::Find(std::u16string_view name) const {
    for (const auto& p : properties)
        if (SameName(p.name, name)) return &p;
    return nullptr;
}

PropertyMap PropertyMap::Parse(const PageView& blob) {
    PropertyMap map;
    if (blob.Size() == 0) return map;
    auto signature = blob.BytesAt(0, 4);
    if (!std::equal(signature.begin(), signature.end(), kSignature)) blob.Fail(0, "property blob has no MR2 signature");

    std::vector<std::u16string> names;
    std::size_t pos = 4;
    while (pos < blob.Size()) {
        const std::uint32_t blockLength = blob.U32At(pos);
        const std::uint16_t blockType = blob.U16At(pos + 4);
        if (blockLength < kBlockHeaderSize || blockLength > blob.Size() - pos)
            blob.Fail(pos, "property block has an impossible length");
        const std::size_t end = pos + blockLength;
        std::size_t at = pos + kBlockHeaderSize;
        if (blockType == kBlockNames) {
            while (at < end) {
                const std::uint16_t byteLength = blob.U16At(at);
                if (at + 2 + byteLength > end) blob.Fail(at, "property name runs past its block");
                names.push_back(Utf16At(blob, at + 2, byteLength));
                at += 2 + byteLength;
            }
        } else if (blockType == kBlockObject || blockType == kBlockColumn) {
            const std::uint32_t headerLength = blob.U32At(at);
            const std::uint16_t nameLength = blob.U16At(at + 4);
            if (headerLength < 6 || headerLength > end - at || std::size_t(6) + nameLength > headerLength)
                blob.Fail(at, "property set header has an impossible length");
            PropertySet set;
            set.target = Utf16At(blob, at + 6, nameLength);
            at += headerLength;
            while (at < end) {
                const std::uint16_t recordLength = blob.U16At(at);
                if (recordLength < kRecordHeaderSize || recordLength > end - at)
                    blob.Fail(at, "property record has an impossible length");
                const std::uint8_t typeCode = blob.U8At(at + 3);
                const std::uint16_t nameIndex = blob.U16At(at + 4);
                const std::uint16_t valueLength = blob.U16At(at + 6);
                if (nameIndex >= names.size()) blob.Fail(at + 4, "property refers to an unknown name");
                if (kRecordHeaderSize + valueLength > recordLength) blob.Fail(at + 6, "property value runs past its record");
                set.properties.push_back(
                    {names[nameIndex], typeCode, DecodeValue(blob, at + kRecordHeaderSize, valueLength, typeCode)});
                at += recordLength;
            }
            map.m_sets.push_back(std::move(set));
        }
        // Other block types are skipped.
        pos = end;
    }
    return map;
}

const PropertySet* PropertyMap::ForTarget(std::u16string_view target) const {
    for (const auto& set : m_sets)
        if (SameName(set.target, target)) return &set;
    return nullptr;
}

const PropertySet* PropertyMap::Column(std::u16string_view columnName) const {
    if (columnName.empty()) return nullptr;
    return ForTarget(columnName);
}

bool PropertyMap::ColumnFlag(std::u16string_view columnName, std::u16string_view property) const {
    const PropertySet* set = Column(columnName);
    const Property* p = set ? set->Find(property) : nullptr;
    if (!p) return false;
    if (auto b = std::get_if<bool>(&p->value)) return *b;
    return false;
}

} // namespace jet
