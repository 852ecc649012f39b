// Conversions between the engine's UTF-16 text and UTF-8 (messages, tools,
// tests). Unpaired surrogates become U+FFFD; invalid UTF-8 bytes likewise.
#pragma once

#include <string>
#include <string_view>

namespace jet {

std::string ToUtf8(std::u16string_view text);
std::u16string FromUtf8(std::string_view text);

} // namespace jet
