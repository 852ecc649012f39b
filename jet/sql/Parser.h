// Parses Access SQL text into statements. A script holds statements
// separated by ";"; empty statements are skipped. Errors raise SqlError with
// the position of the offending token and the message Access gives for the
// statement or clause ("Syntax error in CREATE TABLE statement.", "Syntax
// error (missing operator) in query expression '...'.").
#pragma once

#include "Ast.h"
#include "Lexer.h"

#include <string>
#include <string_view>
#include <vector>

namespace jet::sql {

class Parser {
public:
    explicit Parser(std::u16string_view sql);
    std::vector<Statement> ParseScript();
    // The next statement of the script; false at its end. Lets a caller
    // run each statement before the next one is parsed.
    bool ParseNext(Statement& statement);

private:
    // Statements (Parser.cpp)
    Statement ParseStatement();
    std::shared_ptr<SelectStatement> ParseSelect();
    StatementBody ParseCreate();
    CreateTableStatement ParseCreateTable();
    ColumnDef ParseColumnType(ColumnDef column);
    std::optional<IndexDef> ParseColumnConstraint(const std::u16string& column, bool& notNull);
    IndexDef ParseTableConstraint();
    std::vector<IndexColumn> ParseIndexColumns(bool allowOrder);
    CreateIndexStatement ParseCreateIndex(bool unique);
    StatementBody ParseDrop();
    StatementBody ParseAlter();
    InsertStatement ParseInsert();
    UpdateStatement ParseUpdate();
    DeleteStatement ParseDelete();
    TransactionStatement ParseTransaction();
    std::unique_ptr<FromItem> ParseFromTerm();
    std::unique_ptr<FromItem> ParseFromPrimary();
    std::u16string ParseOptionalAlias();

    // Expressions (ParserExpressions.cpp), lowest precedence first
    ExprPtr ParseExpression();
    ExprPtr ParseImp();
    ExprPtr ParseEqv();
    ExprPtr ParseXor();
    ExprPtr ParseOr();
    ExprPtr ParseAnd();
    ExprPtr ParseNot();
    ExprPtr ParseComparison();
    ExprPtr ParseConcat();
    ExprPtr ParseAdditive();
    ExprPtr ParseMod();
    ExprPtr ParseIntDivide();
    ExprPtr ParseMultiplicative();
    ExprPtr ParseUnary();
    ExprPtr ParsePower();
    ExprPtr ParsePrimary();
    ExprPtr ParseNameExpression();
    ExprPtr MakeBinary(BinaryOp op, ExprPtr left, ExprPtr right, SourcePosition position);

    // Tokens
    const Token& Peek(std::size_t ahead = 0) const;
    const Token& Take();
    bool PeekWord(std::string_view word, std::size_t ahead = 0) const;
    bool AcceptWord(std::string_view word);
    void ExpectWord(std::string_view word);
    bool PeekSymbol(std::u16string_view symbol, std::size_t ahead = 0) const;
    bool AcceptSymbol(std::u16string_view symbol);
    void ExpectSymbol(std::u16string_view symbol);
    std::u16string ExpectName(); // plain (not reserved) or bracketed name
    bool PeekName(std::size_t ahead = 0) const;
    bool AtStatementEnd() const;
    [[noreturn]] void Fail() const; // the clause's syntax error at the current token
    [[noreturn]] void FailWith(const std::string& message) const;
    [[noreturn]] void FailExpression(std::size_t startOffset) const;

    std::u16string_view m_sql;
    std::vector<Token> m_tokens;
    std::size_t m_index = 0;
    std::string m_clauseError; // message for a syntax error in the current clause
    int m_parameterCount = 0;
    std::size_t m_expressionStart = 0;
    int m_expressionDepth = 0;
    int m_fromDepth = 0; // nesting of ( in FROM, bounded like expressions
};

// Parses a script; convenience for Parser(sql).ParseScript().
std::vector<Statement> ParseSql(std::u16string_view sql);

bool IsReservedWord(std::u16string_view word);

} // namespace jet::sql
