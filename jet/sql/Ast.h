// The syntax tree of Access SQL statements, as the parser builds it and the
// executor runs it. Expressions are one node type with a kind; the few
// fields named "bound" are filled when a query is planned (which column
// slot or aggregate result a node reads) and are not part of the syntax.
#pragma once

#include "Schema.h"
#include "SqlError.h"
#include "Value.h"

#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace jet::sql {

enum class ExprKind {
    Literal,
    Parameter,   // :name or ?
    Column,      // name or qualifier.name
    Star,        // * inside Count(*)
    Unary,
    Binary,
    Function,    // scalar function or aggregate, by name
    Like,        // args: value, pattern
    Between,     // args: value, low, high
    InList,      // args: value, items...
    InSubquery,  // args: value; subquery
    IsNull,      // args: value
    Exists,      // subquery
    Subquery,    // scalar subquery
};

enum class UnaryOp { Negate, Plus, Not };

enum class BinaryOp {
    Add, Subtract, Multiply, Divide, IntDivide, Mod, Power, Concat,
    Equal, NotEqual, Less, LessEqual, Greater, GreaterEqual,
    And, Or, Xor, Eqv, Imp,
};

struct SelectStatement;

struct Expr {
    ExprKind kind = ExprKind::Literal;
    SourcePosition position;
    Value literal;              // Literal
    std::u16string name;        // Column, Function, named Parameter
    std::u16string qualifier;   // Column: table name or alias
    int parameterIndex = -1;    // positional Parameter: 0-based
    UnaryOp unaryOp = UnaryOp::Negate;
    BinaryOp binaryOp = BinaryOp::Add;
    bool negated = false;       // NOT LIKE, NOT BETWEEN, NOT IN, IS NOT NULL
    std::vector<std::unique_ptr<Expr>> args;
    std::shared_ptr<SelectStatement> subquery;

    // Planning results (see the file comment).
    mutable int boundDepth = -1;     // Column: 0 = own query, 1 = enclosing, ...
    mutable int boundSlot = -1;      // Column: slot in that query's row
    mutable int boundAggregate = -1; // aggregate Function: its result slot
};

using ExprPtr = std::unique_ptr<Expr>;

struct SelectItem {
    ExprPtr expr;              // null for * and t.*
    std::u16string alias;
    std::u16string starQualifier; // t.* ; empty with expr null means *
};

enum class JoinKind { Cross, Inner, Left, Right };

struct FromItem {
    enum class Kind { Table, Subquery, Join } kind = Kind::Table;
    SourcePosition position;
    std::u16string name;  // Table
    std::u16string alias; // Table, Subquery
    std::shared_ptr<SelectStatement> subquery;
    JoinKind join = JoinKind::Inner;
    std::unique_ptr<FromItem> left, right;
    ExprPtr on;
};

struct OrderItem {
    ExprPtr expr;
    bool descending = false;
};

struct TopClause {
    double count = 0;
    bool percent = false;
};

struct SelectStatement {
    SourcePosition position;
    bool distinct = false; // DISTINCT or DISTINCTROW
    std::optional<TopClause> top;
    std::vector<SelectItem> items;
    std::vector<std::unique_ptr<FromItem>> from; // comma list: cross joined
    ExprPtr where;
    std::vector<ExprPtr> groupBy;
    ExprPtr having;
    std::vector<OrderItem> orderBy;
};

struct CreateTableStatement {
    TableDef table; // columns and the indexes its constraints ask for
    std::vector<SourcePosition> columnPositions;
};

struct CreateIndexStatement {
    std::u16string table;
    IndexDef index;
};

struct DropTableStatement {
    std::u16string table;
};

struct DropIndexStatement {
    std::u16string index;
    std::u16string table;
};

struct AddColumnStatement {
    std::u16string table;
    ColumnDef column;
    std::optional<IndexDef> index; // a constraint given with the column
};

struct DropColumnStatement {
    std::u16string table;
    std::u16string column;
};

struct AddConstraintStatement { // ALTER TABLE t ADD CONSTRAINT c PRIMARY KEY/UNIQUE (...)
    std::u16string table;
    IndexDef index;
};

struct DropConstraintStatement {
    std::u16string table;
    std::u16string constraint;
};

struct InsertStatement {
    std::u16string table;
    std::vector<std::u16string> columns; // empty: all, in table order
    std::vector<SourcePosition> columnPositions;
    std::vector<std::vector<ExprPtr>> rows; // VALUES (...)
    std::shared_ptr<SelectStatement> select; // or INSERT ... SELECT
};

struct Assignment {
    std::u16string column;
    SourcePosition position;
    ExprPtr value;
};

struct UpdateStatement {
    std::u16string table;
    std::u16string alias;
    std::vector<Assignment> assignments;
    ExprPtr where;
};

struct DeleteStatement {
    std::u16string table;
    std::u16string alias;
    ExprPtr where;
};

struct TransactionStatement {
    enum class Action { Begin, Commit, Rollback } action = Action::Begin;
};

using StatementBody =
    std::variant<std::shared_ptr<SelectStatement>, CreateTableStatement, CreateIndexStatement,
                 DropTableStatement, DropIndexStatement, AddColumnStatement, DropColumnStatement,
                 AddConstraintStatement, DropConstraintStatement, InsertStatement, UpdateStatement,
                 DeleteStatement, TransactionStatement>;

struct Statement {
    SourcePosition position;
    std::u16string text; // the statement's own text, for messages
    StatementBody body;
    int parameterCount = 0; // number of ? marks
};

} // namespace jet::sql
