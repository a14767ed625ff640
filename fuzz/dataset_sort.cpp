// The tool list table read from a database file that anyone can make: rows of any stored type
// (null, integer, real, text, blob) from the input, the sort texts, locates and an appended row
// from the input; then the tool tree, its decoded selections and the CNC tool blocks of the
// first row's machine and assembly, as the station builds them from the table.
#include "FuzzSupport.h"

#include "cnc/CncSetUp.h"
#include "dataset/Dataset.h"
#include "forms/DialogService.h"
#include "forms/TextFile.h"
#include "records/ToolTree.h"

#include <QFile>
#include <sqlite3.h>

namespace {

const char *const Schema = "CREATE TABLE TabLista (ID INTEGER PRIMARY KEY AUTOINCREMENT, Assieme VARCHAR(255), "
                           "Attacco VARCHAR(255), Commento VARCHAR(255), Macchina VARCHAR(255), Utensile VARCHAR(255), "
                           "FileImmagine VARCHAR(255), QuotaX DECIMAL(28,6), QuotaY DECIMAL(28,6), "
                           "Modello VARCHAR(255), Quantita INTEGER, Allerta BOOLEAN);";
const char *const Columns[] = {"Assieme", "Commento", "Macchina", "Utensile", "QuotaX", "QuotaY", "Quantita", "Allerta"};
constexpr int ColumnCount = int(std::size(Columns));

QString databaseFile()
{
    static const QString path = [] {
        const QString p = fuzz::ScratchPath(QStringLiteral("TabLista.mdb"));
        sqlite3 *db = nullptr;
        sqlite3_open(QFile::encodeName(p).constData(), &db);
        sqlite3_exec(db, Schema, nullptr, nullptr, nullptr);
        sqlite3_close(db);
        return p;
    }();
    return path;
}

// One stored value of the kind the input picks, bound to the statement.
void bindValue(sqlite3_stmt *s, int index, fuzz::Reader &in)
{
    const std::uint8_t kind = in.byte();
    const QByteArray bytes = in.chunk();
    switch (kind % 5) {
    case 0: sqlite3_bind_null(s, index); break;
    case 1: sqlite3_bind_int64(s, index, qint64(in.u32()) << (kind / 5 % 33)); break;
    case 2: {
        double v = 0;
        std::memcpy(&v, bytes.leftJustified(sizeof v, '\0').constData(), sizeof v);
        sqlite3_bind_double(s, index, v);
        break;
    }
    case 3: sqlite3_bind_text(s, index, bytes.constData(), int(bytes.size()), SQLITE_TRANSIENT); break;
    default: sqlite3_bind_blob(s, index, bytes.constData(), int(bytes.size()), SQLITE_TRANSIENT); break;
    }
}

void fillTable(fuzz::Reader &in)
{
    sqlite3 *db = nullptr;
    sqlite3_open(QFile::encodeName(databaseFile()).constData(), &db);
    sqlite3_exec(db, "DELETE FROM TabLista; BEGIN;", nullptr, nullptr, nullptr);
    QByteArray sql = "INSERT INTO TabLista (";
    for (int c = 0; c < ColumnCount; ++c) sql += QByteArray(c ? "," : "") + Columns[c];
    sql += ") VALUES (?,?,?,?,?,?,?,?)";
    sqlite3_stmt *s = nullptr;
    sqlite3_prepare_v2(db, sql.constData(), -1, &s, nullptr);
    for (int rows = in.byte() % 16; rows > 0; --rows) {
        for (int c = 1; c <= ColumnCount; ++c) bindValue(s, c, in);
        sqlite3_step(s);
        sqlite3_reset(s);
    }
    sqlite3_finalize(s);
    sqlite3_exec(db, "COMMIT;", nullptr, nullptr, nullptr);
    sqlite3_close(db);
}

QString text(fuzz::Reader &in) { return forms::fromAnsi(in.chunk()); }

} // namespace

STATION_FUZZ_TARGET(dataset_sort)
{
    forms::ScopedDialogs dialogs;   // error boxes are recorded, not shown
    fuzz::Reader in(data, size);
    fillTable(in);

    dataset::Connection connection;
    connection.SetConnectionString(QStringLiteral("Data Source=") + databaseFile());
    if (!connection.Open()) return 0;
    dataset::Table table(QStringLiteral("TabLista"));
    table.SetConnection(&connection);
    table.SetSort(text(in));   // before the table opens
    table.Open();
    table.SetSort(text(in));

    const QString fields = text(in);
    const QVariantList values{text(in), text(in)};
    table.Locate(fields, values, {bool(in.byte() & 1), bool(in.byte() & 1)});
    table.Locate(QStringLiteral("Macchina;Assieme;Utensile"), {text(in), text(in), text(in)});

    table.Append();
    for (int c = 0; c < ColumnCount; ++c) table.FieldByName(QString::fromLatin1(Columns[c])).SetAsString(text(in));
    table.Post();
    table.SetSort(text(in));
    if (in.byte() & 1) table.Delete();
    table.Refresh();

    table.First();
    const QString machine = table.FieldByName(QStringLiteral("Macchina")).AsString();
    const QString assembly = table.FieldByName(QStringLiteral("Assieme")).AsString();
    const ToolList tree = BuildToolTree(table, machine, assembly);
    for (int i = -1; i < int(tree.size()); ++i) {
        const ToolSelection sel = DecodeListSelection(tree, i);
        LocateToolRecord(table, sel.machine, sel.assembly, sel.tool);
    }
    BuildCncToolBlocks(table, machine, assembly);
    return 0;
}
