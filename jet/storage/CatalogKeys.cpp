// General Legacy text sort codes for U+0000..U+00FF and the key algorithm
// that turns them into index key bytes (jet-format.md 8.5 and Appendix C.1).
// Checked against the catalog index pages of adox_jet4.mdb and
// empty2007.accdb by CatalogKeysTest.
#include "CatalogKeys.h"

#include "Error.h"

#include <array>
#include <string>

namespace jet {
namespace {

constexpr std::uint8_t kAscendingFlag = 0x7F;
constexpr std::uint8_t kNullAscending = 0x00;
constexpr std::uint8_t kEndText = 0x01;
constexpr std::uint8_t kExtraPlaceholder = 0x02;
constexpr std::size_t kMaxKeyChars = 255;
constexpr std::uint16_t kUnprintableStart = 7;
constexpr std::uint16_t kUnprintableMultiplier = 4;
constexpr std::uint16_t kUnprintableFlags = 0x8000;
constexpr std::uint8_t kUnprintableMid = 0x06;

// One cell per code point: a kind letter then comma-separated hex fields.
// X ignored, S simple (inline bytes), I international (inline, extra),
// U unprintable (unprintable bytes).
constexpr std::array<const char*, 256> kGeneralLegacyCodes = {
    "X", "U3", "U4", "U5", "U6", "U7", "U8", "U9",
    "UA", "S803", "S804", "S805", "S806", "S807", "UB", "UC",
    "UD", "UE", "UF", "U10", "U11", "U12", "U13", "U14",
    "U15", "U16", "U17", "U18", "U19", "U1A", "U1B", "U1C",
    "S7", "S9", "SA", "SC", "SE", "S10", "S12", "U80",
    "S14", "S16", "S18", "S2C", "S1A", "U82", "S1C", "S1E",
    "S36", "S38", "S3A", "S3C", "S3E", "S40", "S42", "S44",
    "S46", "S48", "S20", "S22", "S2E", "S30", "S32", "S24",
    "S26", "S4A", "S4C", "S4D", "S4F", "S51", "S53", "S55",
    "S57", "S59", "S5B", "S5C", "S5E", "S60", "S62", "S64",
    "S66", "S68", "S69", "S6B", "S6D", "S6F", "S71", "S73",
    "S75", "S76", "S78", "S27", "S29", "S2A", "S2B02", "S2B03",
    "S2B07", "S4A", "S4C", "S4D", "S4F", "S51", "S53", "S55",
    "S57", "S59", "S5B", "S5C", "S5E", "S60", "S62", "S64",
    "S66", "S68", "S69", "S6B", "S6D", "S6F", "S71", "S73",
    "S75", "S76", "S78", "S2B09", "S2B0B", "S2B0D", "S2B0F", "U1D",
    "U1E", "U1F", "U20", "U21", "U22", "U23", "U24", "U25",
    "U26", "U27", "U28", "U29", "U2A", "U2B", "U2C", "U2D",
    "U2E", "U2F", "U30", "U31", "U32", "U33", "U34", "U35",
    "U36", "U37", "U38", "U39", "U3A", "U3B", "U3C", "U3D",
    "S802", "S2B10", "S34A6", "S34A7", "S34A8", "S34A9", "S2B11", "S34AA",
    "S2B12", "S34AB", "I4A,3", "S3305", "S34AC", "U83", "S34AD", "S2B13",
    "S34AE", "S3304", "S3A", "S3C", "S2B14", "S34AF", "S34B0", "S34B1",
    "S2B15", "S38", "I64,3", "S3307", "S3712", "S3716", "S371A", "S2B16",
    "I4A,F", "I4A,E", "I4A,12", "I4A,19", "I4A,13", "I4A,1A", "S4A51", "I4D,1C",
    "I51,F", "I51,E", "I51,12", "I51,13", "I59,F", "I59,E", "I59,12", "I59,13",
    "I4F,68", "I62,19", "I64,F", "I64,E", "I64,12", "I64,19", "I64,13", "S3309",
    "I64,21", "I6F,F", "I6F,E", "I6F,12", "I6F,13", "I76,E", "S6D57", "S6B6B",
    "I4A,F", "I4A,E", "I4A,12", "I4A,19", "I4A,13", "I4A,1A", "S4A51", "I4D,1C",
    "I51,F", "I51,E", "I51,12", "I51,13", "I59,F", "I59,E", "I59,12", "I59,13",
    "I4F,68", "I62,19", "I64,F", "I64,E", "I64,12", "I64,19", "I64,13", "S330A",
    "I64,21", "I6F,F", "I6F,E", "I6F,12", "I6F,13", "I76,E", "S6D57", "I76,13",
};

struct SortCode {
    char kind = 'X';
    std::vector<std::uint8_t> inlineBytes;
    std::vector<std::uint8_t> extraBytes;
    std::vector<std::uint8_t> unprintableBytes;
};

std::vector<std::uint8_t> ParseHexField(std::string_view field) {
    std::string digits(field);
    if (digits.size() % 2 != 0) digits.insert(digits.begin(), '0');
    std::vector<std::uint8_t> bytes;
    for (std::size_t i = 0; i < digits.size(); i += 2)
        bytes.push_back(static_cast<std::uint8_t>(std::stoul(digits.substr(i, 2), nullptr, 16)));
    return bytes;
}

SortCode ParseCell(std::string_view cell) {
    SortCode code;
    code.kind = cell[0];
    const std::string_view rest = cell.substr(1);
    const std::size_t comma = rest.find(',');
    const std::string_view first = rest.substr(0, comma);
    const std::string_view second = comma == std::string_view::npos ? std::string_view{} : rest.substr(comma + 1);
    switch (code.kind) {
    case 'S': code.inlineBytes = ParseHexField(first); break;
    case 'I':
        code.inlineBytes = ParseHexField(first);
        code.extraBytes = ParseHexField(second);
        break;
    case 'U': code.unprintableBytes = ParseHexField(first); break;
    default: break;
    }
    return code;
}

const std::array<SortCode, 256>& Codes() {
    static const std::array<SortCode, 256> codes = [] {
        std::array<SortCode, 256> parsed;
        for (std::size_t i = 0; i < parsed.size(); ++i) parsed[i] = ParseCell(kGeneralLegacyCodes[i]);
        return parsed;
    }();
    return codes;
}

} // namespace

void AppendLongKey(KeyBytes& key, std::optional<std::int32_t> value) {
    if (!value) {
        key.push_back(kNullAscending);
        return;
    }
    const std::uint32_t flipped = static_cast<std::uint32_t>(*value) ^ 0x80000000u;
    key.push_back(kAscendingFlag);
    for (int shift = 24; shift >= 0; shift -= 8) key.push_back(static_cast<std::uint8_t>(flipped >> shift));
}

void AppendGeneralLegacyTextKey(KeyBytes& key, std::optional<std::u16string_view> text) {
    if (!text) {
        key.push_back(kNullAscending);
        return;
    }
    std::u16string_view value = text->substr(0, kMaxKeyChars);
    while (!value.empty() && value.back() == u' ') value.remove_suffix(1);

    KeyBytes out;
    KeyBytes extra;
    KeyBytes unprintable;
    bool hasExtra = false;
    std::size_t extraChars = 0;
    std::size_t pos = 0;
    for (const char16_t ch : value) {
        if (ch > 0xFF)
            throw Unsupported("index keys for text with characters above U+00FF are not supported yet");
        const SortCode& code = Codes()[ch];
        const std::size_t cur = pos;
        if (!code.inlineBytes.empty()) {
            out.insert(out.end(), code.inlineBytes.begin(), code.inlineBytes.end());
            ++pos;
        }
        if (!code.extraBytes.empty()) {
            if (extraChars < cur) {
                extra.insert(extra.end(), cur - extraChars, kExtraPlaceholder);
                extraChars = cur;
            }
            extra.insert(extra.end(), code.extraBytes.begin(), code.extraBytes.end());
            ++extraChars;
            hasExtra = true;
        }
        if (!code.unprintableBytes.empty()) {
            const std::size_t q = hasExtra ? extra.size() + (cur - extraChars) : cur;
            const auto offset = static_cast<std::uint16_t>((kUnprintableStart + kUnprintableMultiplier * q) |
                                                           kUnprintableFlags);
            unprintable.push_back(static_cast<std::uint8_t>(offset >> 8));
            unprintable.push_back(static_cast<std::uint8_t>(offset & 0xFF));
            unprintable.push_back(kUnprintableMid);
            unprintable.insert(unprintable.end(), code.unprintableBytes.begin(), code.unprintableBytes.end());
        }
    }
    out.push_back(kEndText);
    while (!extra.empty() && extra.back() <= kExtraPlaceholder) extra.pop_back();
    if (!extra.empty() || !unprintable.empty()) {
        out.insert(out.end(), extra.begin(), extra.end());
        if (!unprintable.empty()) {
            // two end flags close the extra codes, a third opens the unprintables
            out.push_back(kEndText);
            out.push_back(kEndText);
            out.push_back(kEndText);
            out.insert(out.end(), unprintable.begin(), unprintable.end());
        }
    }
    out.push_back(0x00);
    key.push_back(kAscendingFlag);
    key.insert(key.end(), out.begin(), out.end());
}

} // namespace jet
