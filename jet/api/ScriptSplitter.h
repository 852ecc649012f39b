// Splits a script into its statements at each ";" that is outside quotes
// ('...', "...") and brackets ([...]), so that one statement's syntax
// error does not stop the ones after it from being run. Empty statements
// are dropped.
#pragma once

#include <string>
#include <vector>

namespace jet {

std::vector<std::u16string> SplitScript(std::u16string_view script);

} // namespace jet
