// JSON string escaping shared by the command-line tools (jetdump, jetsql).
#pragma once

#include <cstdio>
#include <string>
#include <string_view>

namespace jet::tools {

// Appends UTF-8 text as a quoted JSON string; control characters are escaped.
inline void AppendJsonString(std::string& out, std::string_view utf8) {
    out.push_back('"');
    for (char ch : utf8) {
        const auto c = static_cast<unsigned char>(ch);
        switch (c) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        default:
            if (c < 0x20) {
                char buffer[8];
                std::snprintf(buffer, sizeof buffer, "\\u%04x", c);
                out += buffer;
            } else {
                out.push_back(ch);
            }
        }
    }
    out.push_back('"');
}

} // namespace jet::tools
