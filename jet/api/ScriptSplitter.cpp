#include "ScriptSplitter.h"

namespace jet {

namespace {

bool IsBlank(std::u16string_view text) {
    for (char16_t c : text)
        if (c != u' ' && c != u'\t' && c != u'\r' && c != u'\n') return false;
    return true;
}

} // namespace

std::vector<std::u16string> SplitScript(std::u16string_view script) {
    std::vector<std::u16string> statements;
    std::size_t start = 0;
    char16_t closing = 0; // the character that ends the quote or bracket we are in
    for (std::size_t i = 0; i <= script.size(); ++i) {
        if (i < script.size()) {
            const char16_t c = script[i];
            if (closing) {
                if (c == closing) closing = 0; // a doubled quote reopens on the next character
                continue;
            }
            if (c == u'\'' || c == u'"') closing = c;
            else if (c == u'[') closing = u']';
            if (c != u';') continue;
        }
        const std::u16string_view piece = script.substr(start, i - start);
        if (!IsBlank(piece)) statements.emplace_back(piece);
        start = i + 1;
    }
    return statements;
}

} // namespace jet
