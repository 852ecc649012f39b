// The public header of the SQL layer: parse Access SQL, run it with an
// Executor over any TableStore (MemoryStore here, the file store of the
// storage layer elsewhere), read SELECT results through a ResultCursor, and
// convert values to column types the way INSERT and UPDATE do.
//
//   jet::sql::MemoryStore store;
//   jet::sql::Executor executor(store);
//   executor.ExecuteScript(u"create table [T] ([id] integer not null, [Name] text(50))");
//   jet::sql::Parameters params;
//   params.Set(u"p_id_0", std::int64_t{1}).Set(u"p_Name_0", std::u16string(u"Ann"));
//   executor.ExecuteScript(u"insert into [T] ([id],[Name]) values (:p_id_0,:p_Name_0)", params);
//   auto result = executor.ExecuteScript(u"select * from [T]");
//   while (result.rows->Next()) { const jet::sql::Row& row = result.rows->Current(); ... }
#pragma once

#include "Ast.h"
#include "Evaluator.h"
#include "Executor.h"
#include "MemoryStore.h"
#include "Parser.h"
#include "ResultCursor.h"
#include "Schema.h"
#include "SqlError.h"
#include "TableStore.h"
#include "Text.h"
#include "ValueConversion.h"
#include "ValueOps.h"
