// The LIKE operator with Access wildcards: * any run of characters, ? one
// character, # one digit, [abc] [a-z] one of a set, [!abc] one not in it;
// [*] [?] [#] match the character itself. Letter case is ignored.
#pragma once

#include <string_view>

namespace jet::sql {

// Throws SqlError for a pattern with an unclosed [ ("Invalid pattern string").
bool MatchLike(std::u16string_view text, std::u16string_view pattern);

} // namespace jet::sql
