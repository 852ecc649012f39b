// Splits Access SQL text into tokens. Names are plain or in [brackets];
// strings in single or double quotes (a doubled quote stands for one);
// numbers; #date# literals; :name and ? parameters; -- and /* */ comments
// are skipped. Keywords are not told apart here: a plain name is a keyword
// when the parser expects one, a bracketed name never is.
#pragma once

#include "SqlError.h"

#include <string>
#include <string_view>
#include <vector>

namespace jet::sql {

enum class TokenKind {
    Name,          // plain name or keyword
    BracketedName, // [any text]
    String,        // 'text' or "text", quotes removed
    Integer,
    Float,
    Date,          // #...#, text between the marks
    NamedParameter, // :name, text without the colon
    PositionalParameter, // ?
    Symbol,        // operators and punctuation
    End,
};

struct Token {
    TokenKind kind = TokenKind::End;
    std::u16string text;
    SourcePosition position;
};

class Lexer {
public:
    explicit Lexer(std::u16string_view sql);
    // The whole text as tokens, ending with one End token. Throws SqlError
    // for an unterminated string, name, date or comment.
    std::vector<Token> Tokenize();

private:
    SourcePosition PositionAt(std::size_t offset) const;
    [[noreturn]] void Fail(const std::string& message, std::size_t offset) const;
    void SkipSpaceAndComments();
    Token ReadQuoted(char16_t quote, TokenKind kind);
    Token ReadNumber();

    std::u16string_view m_sql;
    std::size_t m_offset = 0;
    std::vector<std::size_t> m_lineStarts;
};

} // namespace jet::sql
