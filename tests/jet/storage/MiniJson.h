// A small JSON reader for the tests: enough to read what the mdb-reader
// oracle script and jetdump print. Numbers keep their text so that tests can
// compare them exactly or as doubles.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace jet::test {

struct Json {
    enum class Kind { Null, Bool, Number, String, Array, Object };
    Kind kind = Kind::Null;
    bool boolean = false;
    std::string text; // Number: its literal text; String: the UTF-8 value
    std::vector<Json> items;
    std::map<std::string, Json> fields;

    bool IsNull() const { return kind == Kind::Null; }
    const Json& operator[](const std::string& key) const; // throws if absent
    const Json& operator[](std::size_t index) const { return items.at(index); }
    bool Has(const std::string& key) const { return fields.count(key) != 0; }
};

// Throws std::runtime_error with the position on malformed input.
Json ParseJson(std::string_view text);

} // namespace jet::test
