// The error raised for SQL text that cannot be run: bad syntax, unknown
// names, values that do not fit. The message reads as Access words it; the
// position (character offset, 1-based line and column) points into the
// statement text when the fault has one.
#pragma once

#include "Error.h"

#include <cstddef>
#include <string>

namespace jet::sql {

struct SourcePosition {
    std::size_t offset = 0; // UTF-16 code units from the start of the text
    int line = 1;
    int column = 1;
};

class SqlError : public Error {
public:
    explicit SqlError(const std::string& message) : Error(message) {}
    SqlError(const std::string& message, SourcePosition position)
        : Error(message), m_position(position), m_hasPosition(true) {}

    bool HasPosition() const { return m_hasPosition; }
    SourcePosition Position() const { return m_position; }

private:
    SourcePosition m_position;
    bool m_hasPosition = false;
};

} // namespace jet::sql
