// Text helpers for the SQL layer: UTF-8 <-> UTF-16, case folding as Access
// compares text (letter case ignored), and number formatting the way
// Access turns numbers into text.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "Utf8.h"

namespace jet::sql {

using jet::FromUtf8;
using jet::ToUtf8;

// Lower-case form of one UTF-16 unit for the scripts Access users mostly
// write (Latin, Greek, Cyrillic); other units are returned unchanged.
char16_t FoldChar(char16_t c);
std::u16string Fold(std::u16string_view text);
std::u16string Upper(std::u16string_view text);

// <0, 0, >0 comparing text without regard to letter case.
int CompareNoCase(std::u16string_view a, std::u16string_view b);
bool EqualsNoCase(std::u16string_view a, std::u16string_view b);
// For ASCII keywords: compares text against a lower-case ASCII word.
bool IsWord(std::u16string_view text, std::string_view lowerAscii);

// A double as Access writes it in text: up to 15 significant digits, no
// trailing zeros, exponent form only for very large or small magnitudes.
std::u16string FormatDouble(double value);
std::u16string FormatInt(std::int64_t value);
std::u16string Ascii(std::string_view text);

} // namespace jet::sql
