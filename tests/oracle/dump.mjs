// Independent reader used by the tests: prints what mdb-reader sees in an
// Access database as one JSON object on stdout.
//
//   node dump.mjs FILE [--password PW] [--table NAME] [--system] [--rows]
//
// Output: {"tables":[{"name","rowCount","columns":[{name,type,size,precision,
// scale,nullable,autoLong,autoUUID}],"rows":[[...],...]}]}: every user table
// (with --system also the system tables) or the one named by --table. Rows
// are listed with --rows or --table. A table mdb-reader cannot read is
// listed as {"name","error"}. Values are normalised so that C++ tests
// can compare them as text: Date -> ISO text without zone ("1974-09-21T00:00:00.000",
// the stored local time), Buffer -> uppercase hex, bigint -> decimal text,
// attachments -> their names. On error: message on stderr, exit status 1.
import { readFileSync } from "node:fs";
import MDBReader from "mdb-reader";

function normalise(value) {
  if (value === null || value === undefined) return null;
  if (value instanceof Date) return value.toISOString().replace(/Z$/, "");
  if (Buffer.isBuffer(value)) return value.toString("hex").toUpperCase();
  if (typeof value === "bigint") return value.toString();
  if (Array.isArray(value)) return value.map((a) => a.name ?? null);
  return value;
}

function main(argv) {
  const args = { file: null, password: undefined, table: null, system: false, rows: false };
  for (let i = 0; i < argv.length; ++i) {
    if (argv[i] === "--password") args.password = argv[++i];
    else if (argv[i] === "--table") args.table = argv[++i];
    else if (argv[i] === "--system") args.system = true;
    else if (argv[i] === "--rows") args.rows = true;
    else args.file = argv[i];
  }
  if (!args.file) throw new Error("usage: node dump.mjs FILE [--password PW] [--table NAME] [--system] [--rows]");
  const reader = new MDBReader(readFileSync(args.file), args.password ? { password: args.password } : undefined);
  const names = args.table
    ? [args.table]
    : reader.getTableNames({ normalTables: true, systemTables: args.system, linkedTables: false });
  const tables = names.map((name) => {
    try {
      return describe(reader, name, args.rows || args.table !== null);
    } catch (error) {
      if (args.table) throw error;
      return { name, error: error.message };
    }
  });
  process.stdout.write(JSON.stringify({ tables }) + "\n");
}

function describe(reader, name, withRows) {
  const table = reader.getTable(name);
  const columns = table.getColumns().map((c) => ({
    name: c.name, type: c.type, size: c.size, precision: c.precision ?? null, scale: c.scale ?? null,
    nullable: c.nullable, autoLong: c.autoLong, autoUUID: c.autoUUID,
  }));
  const out = { name, rowCount: table.rowCount, columns };
  if (withRows) {
    const columnNames = columns.map((c) => c.name);
    out.rows = table.getData().map((row) => columnNames.map((n) => normalise(row[n])));
  }
  return out;
}

try {
  main(process.argv.slice(2));
} catch (error) {
  process.stderr.write(`dump.mjs: ${error.message}\n`);
  process.exit(1);
}
