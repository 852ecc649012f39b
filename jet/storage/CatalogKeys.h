// Index keys for the engine's own catalog indexes (MSysObjects, MSysACEs,
// ...): 32-bit integers and text in the "General Legacy" sort order, which
// is the order every database this engine creates uses for its catalog.
//
// Key layout (ascending column): flag byte 0x7F, then the encoded value; a
// null value is the single byte 0x00. Integers are big-endian with the top
// bit flipped. Text follows the sort-code algorithm of jet-format.md 8.5,
// restricted to U+0000..U+00FF (the codes we hold); other characters are
// refused with jet::Unsupported.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace jet {

using KeyBytes = std::vector<std::uint8_t>;

// Appends the key part of one ascending Long column.
void AppendLongKey(KeyBytes& key, std::optional<std::int32_t> value);

// Appends the key part of one ascending Text column (General Legacy order).
void AppendGeneralLegacyTextKey(KeyBytes& key, std::optional<std::u16string_view> text);

} // namespace jet
