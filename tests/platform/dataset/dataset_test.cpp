/*
 * Checks tables, fields and connections against a real SQLite file that is made anew for every
 * test. A Table keeps the rows it has read, while the fixture's raw helpers open the file on a
 * connection of their own, so a test can compare what is shown with what is stored. A raw change
 * reaches the shown rows only after the table is opened or refreshed again. The connection has to
 * be open before the table, and most edits go from Locate or Append over the fields to Post. Error
 * messages are collected in the dialog script instead of being shown, and their number adds up
 * within a test unless it is cleared.
 */
#include "dataset/Dataset.h"
#include "forms/DialogService.h"
#include "LockedFile.h"
#include "OtherProgram.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <map>
#include <ostream>
#include <tuple>

using namespace dataset;

// The test library finds this function through the namespace of its argument. QString lives in the
// global one, so it has to stand outside the unnamed namespace below.
inline void PrintTo(const QString &s, std::ostream *os) { *os << '"' << s.toStdString() << '"'; }

namespace {

// SQLite does not enforce the lengths in VARCHAR and takes a column type only as a preference. The
// limit of 255 characters is therefore the table class's own work, and an INTEGER column can hold
// a text. The trigger on Guarded gives the tests an error that comes from the file itself.
const char *Schema = R"(
CREATE TABLE TabLista (ID INTEGER PRIMARY KEY AUTOINCREMENT, Assieme VARCHAR(255), Commento VARCHAR(255),
  Macchina VARCHAR(255), Utensile VARCHAR(255), QuotaX DECIMAL(28,6), Quantita INTEGER, Allerta BOOLEAN);
CREATE TABLE Guarded (ID INTEGER PRIMARY KEY AUTOINCREMENT, Nome VARCHAR(20));
CREATE TRIGGER NoBad BEFORE INSERT ON Guarded WHEN NEW.Nome = 'bad' BEGIN SELECT RAISE(ABORT, 'bad name refused'); END;
)";

// A database file in a temporary folder, with raw access for setting up and checking.
class DatasetTest : public ::testing::Test {
protected:
    // Makes the database with SQLite directly, so that the code under test finds a file it has not
    // written itself.
    void SetUp() override
    {
        // QCoreApplication keeps a reference to argc, so the variable has to live as long as the
        // application object.
        static int argc = 0;
        // A process may have only one application object. The first test makes it and the later
        // ones find it.
        if (!QCoreApplication::instance()) new QCoreApplication(argc, nullptr);
        path = dir.filePath("TabLista.mdb");
        sqlite3 *db = nullptr;
        ASSERT_EQ(sqlite3_open(path.toUtf8().constData(), &db), SQLITE_OK);
        ASSERT_EQ(sqlite3_exec(db, Schema, nullptr, nullptr, nullptr), SQLITE_OK);
        sqlite3_close(db);
        // The provider name is made up: only the data source has to be right for the connection to
        // open.
        connection.SetConnectionString("Provider=whatever;Data Source=" + path);
    }

    // Runs on a second connection that is closed again at once, so it acts like another program:
    // the table's rows read earlier do not change with it.
    void exec(const QString &sql)
    {
        sqlite3 *db = nullptr;
        sqlite3_open(path.toUtf8().constData(), &db);
        char *err = nullptr;
        EXPECT_EQ(sqlite3_exec(db, sql.toUtf8().constData(), nullptr, nullptr, &err), SQLITE_OK) << (err ? err : "");
        // The message belongs to SQLite and is freed with its own function, which also accepts
        // null when there was no error.
        sqlite3_free(err);
        sqlite3_close(db);
    }
    // The first column of every row of a query, as text ("NULL" for null).
    QStringList query(const QString &sql)
    {
        QStringList out;
        sqlite3 *db = nullptr;
        sqlite3_open(path.toUtf8().constData(), &db);
        sqlite3_stmt *s = nullptr;
        // If the statement cannot be prepared, s stays null and the first step returns an error,
        // so a wrong query gives an empty list.
        sqlite3_prepare_v2(db, sql.toUtf8().constData(), -1, &s, nullptr);
        while (sqlite3_step(s) == SQLITE_ROW)
            out << (sqlite3_column_type(s, 0) == SQLITE_NULL
                        ? QStringLiteral("NULL")
                        : QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(s, 0))));
        sqlite3_finalize(s);
        sqlite3_close(db);
        return out;
    }
    // A comment that is not given is stored as an empty text, not as NULL. Tests that need a NULL
    // insert the row with exec.
    void addTool(const QString &m, const QString &a, const QString &u, const QString &comment = QString())
    {
        const auto q = [](QString t) { return t.replace("'", "''"); };
        // The four texts are put in by one call. In a chain of single calls, a "%2" inside the
        // first text would be taken for the next place mark.
        exec(QStringLiteral("INSERT INTO TabLista (Macchina, Assieme, Utensile, Commento) VALUES ('%1','%2','%3','%4')")
                 .arg(q(m), q(a), q(u), q(comment)));
    }
    // May be called again on an open table, which then reads the file's rows anew. With an empty
    // sort SetSort is not called at all, so the table keeps the order it has.
    Table &open(const QString &sort = "Macchina ASC, Assieme ASC, Utensile ASC")
    {
        EXPECT_TRUE(connection.Open()) << connection.LastError().toStdString();
        table.SetConnection(&connection);
        table.SetTableName("TabLista");
        EXPECT_TRUE(table.Open()) << table.LastError().toStdString();
        if (!sort.isEmpty()) {
            EXPECT_TRUE(table.SetSort(sort));
        }
        return table;
    }
    // Joins the three names of the current row. A NULL reads as an empty text, so a row with only
    // a machine gives "M0//".
    QString key() const
    {
        auto &t = const_cast<Table &>(table);
        return t.FieldByName("Macchina").AsString() + "/" + t.FieldByName("Assieme").AsString() + "/" +
               t.FieldByName("Utensile").AsString();
    }
    // Goes through the whole table and leaves the cursor on the last row. A test that needs a
    // certain current row afterwards has to locate it again.
    QStringList walk()
    {
        QStringList keys;
        for (table.First(); !table.Eof(); table.Next()) keys << key();
        return keys;
    }

    // Members are destroyed in reverse order, so the table goes before the connection it points
    // to, and both go before the folder that holds their file.
    QTemporaryDir dir;
    QString path;
    Connection connection;
    Table table;
    forms::ScopedDialogs dialogs;
};

// Texts compare character by character, without regard to the numbers in them: "T10" comes before
// "T2" because '1' is less than '2'.
TEST_F(DatasetTest, SortComparesTextsByTheirCharacters)
{
    addTool("M2", "B", "B");
    addTool("M1", "A1", "T2");
    addTool("M1", "A1", "A1");
    addTool("M1", "A1", "T10");
    addTool("m1", "A1", "A1");   // lower case sorts after every upper-case letter
    open();
    EXPECT_EQ(walk(), (QStringList{"M1/A1/A1", "M1/A1/T10", "M1/A1/T2", "M2/B/B", "m1/A1/A1"}));
    // Each field has its own direction. The machines run backwards, but the three tools of M1
    // still run forwards as A1, T10, T2.
    ASSERT_TRUE(table.SetSort("Macchina DESC, Utensile ASC"));
    EXPECT_EQ(walk(), (QStringList{"m1/A1/A1", "M2/B/B", "M1/A1/A1", "M1/A1/T10", "M1/A1/T2"}));
    // An unknown field makes the whole order invalid. That is reported with one message, and the
    // order set before stays in force.
    EXPECT_FALSE(table.SetSort("Nothing ASC"));
    EXPECT_EQ(dialogs.script.asked.size(), 1u);
    EXPECT_EQ(table.Sort(), "Macchina DESC, Utensile ASC");   // a refused order changes nothing
}

// The rows are inserted with the IDs 3, 1, 2 and come back as 1, 2, 3: without sort fields the
// order is that of the row ids, not that of the inserts.
TEST_F(DatasetTest, AnOrderWithoutFieldsGivesTheFilesOrder)
{
    exec("INSERT INTO TabLista (ID, Macchina, Assieme, Utensile) VALUES (3,'M1','A','A'), (1,'M3','C','C'), (2,'M2','B','B')");
    open();
    EXPECT_EQ(walk(), (QStringList{"M1/A/A", "M2/B/B", "M3/C/C"}));
    ASSERT_TRUE(table.SetSort(""));
    EXPECT_EQ(walk(), (QStringList{"M3/C/C", "M2/B/B", "M1/A/A"}));
    table.Close();
    ASSERT_TRUE(table.Open());   // the order is applied again when the table opens
    EXPECT_EQ(walk(), (QStringList{"M3/C/C", "M2/B/B", "M1/A/A"}));
    exec("DELETE FROM TabLista");
    // The rows are gone from the file, but the table has not read it since. Opening it again after
    // this call has to work with no rows at all.
    ASSERT_TRUE(table.SetSort(""));
    ASSERT_TRUE(table.Open());
    EXPECT_TRUE(table.IsEmpty());
    EXPECT_TRUE(walk().isEmpty());
}

TEST_F(DatasetTest, SortAgreesWithWholeTextComparisonForLongAndSharedPrefixes)
{
    // Texts from a few characters (one outside the first plane), many sharing long beginnings,
    // and one that ends in a NUL character; NULL first, equal texts in the order of their rows.
    const QString alphabet[] = {"A", "B", "a", "\u00e9", "\U0001F600", " ", "0"};
    // A fixed start value gives the same rows in every run, so a failure can be repeated. The
    // unsigned product wraps around by definition, and the shift drops the low bits, which vary
    // least in such a generator.
    std::uint32_t seed = 8;
    const auto next = [&] { return (seed = seed * 1103515245u + 12345u) >> 16; };
    const QString nul(QChar(0));
    // The fixed texts differ at the places where comparing only a part would go wrong: one ends
    // where another goes on, as "ABCDEFGH" and "ABCDEFGH1", and one differs from "AB" only by a
    // NUL at its end.
    QStringList texts{"AB" + nul, "AB", "ABCDEFGH", "ABCDEFGH1", "ABCDEFGH10", "ABCDEFGH2", "ABCDEFG", "", "ABCDEFGHABCDEFGH"};
    for (int i = 0; i < 200; ++i) {
        // Two of three texts begin with the same seven letters, so their order is decided only
        // after that shared beginning.
        QString t = i % 3 ? QStringLiteral("AAAAAAA") : QString();
        for (std::uint32_t n = next() % 6; n > 0; --n) t += alphabet[next() % 7];
        texts << t;
    }
    // One transaction around all inserts spares a commit, with its wait for the disk, for each of
    // more than 200 rows.
    QString sql = "BEGIN;";
    for (QString t : texts)
        sql += "INSERT INTO TabLista (Macchina, Assieme, Utensile) VALUES ('M','A','" + t.replace(nul, "' || char(0) || '") + "');";
    // The extra row has no tool. It is the last row of the file and must come first in the sort,
    // where the expected list has "NULL".
    exec(sql + "INSERT INTO TabLista (Macchina, Assieme) VALUES ('M', 'A'); COMMIT;");
    open("Utensile ASC");
    QStringList expected = texts;
    std::stable_sort(expected.begin(), expected.end(), [](const QString &a, const QString &b) { return a < b; });
    expected.prepend("NULL");
    QStringList got;
    // The field is fetched once and follows the cursor, so it reads the value of whichever row is
    // current.
    Field u = table.FieldByName("Utensile");
    for (table.First(); !table.Eof(); table.Next()) got << (u.IsNull() ? QStringLiteral("NULL") : u.AsString());
    EXPECT_EQ(got, expected);
    // A posted row takes the place the sort gives it.
    table.Append();
    table.FieldByName("Utensile").SetAsString("ABCDEFGH1");
    ASSERT_TRUE(table.Post());
    // The posted row has the same text as one stored earlier and takes the place after it. Prior
    // therefore reaches the older row, and two steps forward pass the posted one and reach
    // "ABCDEFGH10". No random text can lie between them, since their alphabet has no C.
    const int at = table.RecNo();
    table.Prior();
    EXPECT_EQ(u.AsString(), "ABCDEFGH1");
    table.Next();
    table.Next();
    EXPECT_EQ(u.AsString(), "ABCDEFGH10");
    EXPECT_GT(at, 1);
}

// Many rows in a random order: long texts that share their beginnings up to the last
// character, texts that begin others, empty texts, NULLs, numbers and texts in one field, NUL
// characters and characters beyond ASCII and beyond the first plane, and rows with equal
// values, which keep the order of their rows. Each sort order as whole values compared give it.
TEST_F(DatasetTest, ManyRowsSortAsTheirWholeValuesCompare)
{
    // One cell as the test knows it, with the kind kept beside the value. From it come both the
    // SQL that stores the cell and the comparison that gives the expected order.
    struct Value {
        enum Kind { Null, Integer, Real, Text } kind = Null;
        qint64 integer = 0;
        double real = 0;
        QString text;
        QString sql() const
        {
            switch (kind) {
            case Null: return "NULL";
            case Integer: return QString::number(integer);
            // Seventeen significant digits are enough for a double to come back from its text as
            // exactly the same value.
            case Real: return QString::number(real, 'g', 17);
            case Text: break;
            }
            // Quotes are doubled to stay inside the literal. A NUL is joined in with char(0),
            // because the SQL is passed as a C string and a real NUL would end it there.
            QString t = text;
            t.replace("'", "''");
            return "CAST('" + t.replace(QChar(0), "' || char(0) || '") + "' AS TEXT)";
        }
    };
    const auto text = [](const QString &t) { return Value{Value::Text, 0, 0, t}; };
    std::uint32_t seed = 20;
    const auto next = [&] { return (seed = seed * 1103515245u + 12345u) >> 8; };
    const QString shared = "CENTRO LAVORO DMU 65 MONOBLOCK";   // 30 characters
    // The list mixes NULL, an empty text, beginnings of one long name and embedded NULs. U+1F600
    // and U+FF21 are there because their order depends on the encoding: the UTF-16 unit D83D is
    // less than FF21, but the UTF-8 byte F0 is greater than EF. The expected order is the UTF-16
    // one.
    std::vector<Value> machines{Value{}, text(""), text(shared), text(shared.left(12)), text(shared.left(13)),
                                text(shared + QChar(0)), text(shared.left(24) + QChar(0) + "X"), text("\u00e9"),
                                text("\U0001F600"), text("\uFF21"), text("Z")};
    // Cuts the shared name after 12 to 30 characters and adds a digit, so names part ways at many
    // different lengths.
    for (int i = 0; i < 30; ++i) machines.push_back(text(shared.left(12 + i % 19) + QString::number(i % 7)));
    std::vector<Value> assemblies;
    // The two remainders repeat together after 37 * 5 = 185 steps, so 300 entries hold 185
    // different names and the rest are repeats.
    for (int i = 0; i < 300; ++i) assemblies.push_back(text("MANDRINO HSK63 PORTAFRESA " + QString::number(i % 37) + QChar('A' + i % 5)));
    assemblies.push_back(Value{});
    std::vector<Value> tools;
    // Twelve entries give only four different names, D0 to D3, so many rows tie in this field and
    // the next sort field has to decide.
    for (int i = 0; i < 12; ++i) tools.push_back(text(QString("FRESA CANDELA D%1 Z4").arg(i % 4)));
    tools.push_back(text(""));
    const auto integer = [](qint64 v) { return Value{Value::Integer, v, 0, {}}; };
    const auto real = [](double v) { return Value{Value::Real, 0, v, {}}; };
    // The large integer lies just beyond the whole numbers that a double holds exactly, so turning
    // it into a double would change it. The two texts are no numbers, so the INTEGER column leaves
    // them as texts.
    const std::vector<Value> quantities{Value{}, integer(-3), integer(7), real(7.5), real(-2.25), integer(9007199254740993), text("x"), text("")};
    struct Row {
        qint64 id;
        Value m, a, u, q;
    };
    std::vector<Row> rows;
    QString sql = "BEGIN;";
    for (int id = 1; id <= 3000; ++id) {
        // The draws stand in braces, where the language evaluates them from left to right. The
        // same seed therefore gives the same rows with every compiler.
        Row r{id, machines[next() % machines.size()], assemblies[next() % assemblies.size()], tools[next() % tools.size()],
              quantities[next() % quantities.size()]};
        sql += QString("INSERT INTO TabLista (ID, Macchina, Assieme, Utensile, Quantita) VALUES (%1, %2, %3, %4, %5);")
                   .arg(id).arg(r.m.sql(), r.a.sql(), r.u.sql(), r.q.sql());
        rows.push_back(r);
    }
    exec(sql + "COMMIT;");
    // The file keeps every kind of value as it was given.
    ASSERT_EQ(query("SELECT count(DISTINCT typeof(Quantita)) FROM TabLista"), QStringList{"4"});
    // Null and text are the two kinds. It shows that no machine name was turned into another type
    // on its way into the file.
    ASSERT_EQ(query("SELECT count(DISTINCT typeof(Macchina)) FROM TabLista"), QStringList{"2"});

    // Null first, then numbers by value, then texts by their characters' codes.
    const auto compare = [](const Value &x, const Value &y) {
        // Values of different kinds are ordered by kind alone: null 0, numbers 1, texts 2.
        // Integers and reals share a rank so that 7 and 7.5 are compared by value.
        const auto rank = [](const Value &v) { return v.kind == Value::Null ? 0 : v.kind == Value::Text ? 2 : 1; };
        if (rank(x) != rank(y)) return rank(x) < rank(y) ? -1 : 1;
        if (x.kind == Value::Text) return x.text.compare(y.text, Qt::CaseSensitive) < 0 ? -1 : x.text == y.text ? 0 : 1;
        // Two integers are compared as they are, because large ones that differ could become equal
        // as doubles. Only a mixed pair goes through double.
        if (x.kind == Value::Integer && y.kind == Value::Integer) return x.integer < y.integer ? -1 : x.integer > y.integer;
        const double a = x.kind == Value::Integer ? double(x.integer) : x.real, b = y.kind == Value::Integer ? double(y.integer) : y.real;
        return a < b ? -1 : a > b ? 1 : 0;
    };
    struct Key {
        // A pointer to a member lets one comparison loop read whichever column the order names.
        Value Row::*field;
        bool descending;
    };
    const std::vector<std::pair<QString, std::vector<Key>>> orders{
        {"Macchina ASC, Assieme ASC, Utensile ASC", {{&Row::m, false}, {&Row::a, false}, {&Row::u, false}}},
        {"Utensile DESC, Macchina ASC", {{&Row::u, true}, {&Row::m, false}}},
        {"Quantita ASC, Macchina DESC", {{&Row::q, false}, {&Row::m, true}}},
        {"Assieme DESC", {{&Row::a, true}}},
    };
    open("");
    Field id = table.FieldByName("ID");
    for (const auto &entry : orders) {
        const QString &order = entry.first;
        const std::vector<Key> &keys = entry.second;
        std::vector<Row> expected = rows;
        // The rows start in ID order and the sort is stable, so rows that are equal in every key
        // keep that order.
        std::stable_sort(expected.begin(), expected.end(), [&](const Row &x, const Row &y) {
            // A descending key turns the answer round for that key alone. Reversing the finished
            // list instead would also reverse rows that tie, and those must stay in ID order.
            for (const Key &k : keys)
                if (const int c = compare(x.*k.field, y.*k.field); c != 0) return k.descending ? c > 0 : c < 0;
            return false;
        });
        ASSERT_TRUE(table.SetSort(order));
        // IDs are compared instead of texts, so two rows with equal names in the wrong order are
        // noticed too.
        std::vector<qint64> got, want;
        for (table.First(); !table.Eof(); table.Next()) got.push_back(id.AsInteger());
        for (const Row &r : expected) want.push_back(r.id);
        EXPECT_EQ(got, want) << order.toStdString();
    }
    // A row posted takes the place a new sort gives it too.
    ASSERT_TRUE(table.SetSort(orders[0].first));
    table.Append();
    table.FieldByName("Macchina").SetAsString(shared.left(13));
    // This name exists among the random ones, as i = 12 gives "12" and 'C'. The tool is left
    // unset, so it is NULL and comes before every tool of the same machine and assembly.
    table.FieldByName("Assieme").SetAsString("MANDRINO HSK63 PORTAFRESA 12C");
    ASSERT_TRUE(table.Post());
    const qint64 posted = id.AsInteger();
    const int at = table.RecNo();
    ASSERT_TRUE(table.SetSort(orders[0].first));
    ASSERT_TRUE(table.Locate("ID", posted));
    // Post puts a single row into the sorted rows and SetSort orders all of them. Both ways have
    // to agree on its place.
    EXPECT_EQ(table.RecNo(), at);
    EXPECT_TRUE(dialogs.script.asked.empty());
}

// An empty table is at its beginning and its end at once, moving in it changes nothing, and its
// fields read as empty without a message. Loops over Eof need no special case for it.
TEST_F(DatasetTest, CursorFlagsOnEmptyAndFilledTables)
{
    open();
    EXPECT_TRUE(table.IsEmpty());
    EXPECT_TRUE(table.Bof());
    EXPECT_TRUE(table.Eof());
    table.Next();
    EXPECT_TRUE(table.Eof());
    EXPECT_EQ(table.FieldByName("Macchina").AsString(), QString());

    addTool("M1", "A", "A");
    addTool("M2", "A", "A");
    // Opening again is needed because the two rows were added behind the table's back.
    open();
    EXPECT_TRUE(table.Bof());
    EXPECT_FALSE(table.Eof());
    table.Next();
    // Standing on the last row is not yet the end: Eof becomes true only when Next finds nothing
    // further. RecNo counts from 1.
    EXPECT_FALSE(table.Bof());
    EXPECT_FALSE(table.Eof());
    EXPECT_EQ(table.RecNo(), 2);
    table.Next();   // past the last row: the last row stays current
    EXPECT_TRUE(table.Eof());
    EXPECT_EQ(key(), "M2/A/A");
    // The first Prior goes from row 2 to row 1, the second finds nothing before it and sets Bof,
    // while row 1 stays current.
    table.Prior();
    table.Prior();
    EXPECT_TRUE(table.Bof());
    EXPECT_EQ(key(), "M1/A/A");
    // Last sets Eof at once, unlike a Next that arrives on the same row.
    table.Last();
    EXPECT_TRUE(table.Eof());
    EXPECT_EQ(key(), "M2/A/A");
}

// A search goes through the rows in sort order from the top, whatever row is current. Without
// options it compares whole texts with regard to case. The first option accepts a beginning, the
// second ignores case.
TEST_F(DatasetTest, LocateExactPrefixCaseAndId)
{
    addTool("M1", "A1", "A1");
    addTool("M1", "A1", "T1 -> x");
    addTool("M1", "A_%'\"", "T1");
    addTool("MACH", "Z", "Z");
    addTool("MAC", "Z", "Z");
    open();
    // The ID is read as text so that the cases can search for it both as a number and as a text.
    const QString lastId = query("SELECT max(ID) FROM TabLista").value(0);
    struct Case {
        QString fields;
        QVariantList values;
        LocateOptions options;
        QString found;   // empty: not found
    };
    const Case cases[] = {
        {"Macchina;Assieme;Utensile", {"M1", "A1", "A1"}, {}, "M1/A1/A1"},
        {"Macchina;Assieme;Utensile", {"M1", "A1", "T1"}, {}, ""},                    // whole texts only
        {"Macchina;Assieme;Utensile", {"M1", "A1", "T1 -> x"}, {}, "M1/A1/T1 -> x"},
        {"Macchina;Assieme;Utensile", {"m1", "a1", "a1"}, {}, ""},
        {"Macchina;Assieme", {"M1", "A_%'\""}, {}, "M1/A_%'\"/T1"},                   // quotes, % and _ are text
        {"Assieme", {"A_"}, {}, ""},
        {"Assieme", {"A_"}, {true, false}, "M1/A_%'\"/T1"},
        {"Assieme", {"A%"}, {true, false}, ""},
        {"Macchina", {"MA"}, {true, false}, "MAC/Z/Z"},                                // first in the sort order
        {"Macchina", {"mach"}, {false, true}, "MACH/Z/Z"},
        {"ID", {lastId.toInt()}, {}, "MAC/Z/Z"},
        {"ID", {lastId}, {}, "MAC/Z/Z"},
        {"ID", {999}, {}, ""},
    };
    for (const Case &c : cases) {
        // Starting on the last row shows two things: a hit is looked for from the beginning, and a
        // miss leaves the cursor where it was.
        table.Last();
        const QString before = key();
        const bool found = table.Locate(c.fields, c.values, c.options);
        EXPECT_EQ(found, !c.found.isEmpty()) << c.fields.toStdString() << " " << c.values.value(0).toString().toStdString();
        EXPECT_EQ(key(), found ? c.found : before) << c.fields.toStdString();
    }
    EXPECT_TRUE(dialogs.script.asked.empty());
    // Two fields with one value is a wrong call, not a miss. Both return false, but only the wrong
    // call puts up a message.
    EXPECT_FALSE(table.Locate("Macchina;Assieme", QVariantList{"M1"}));   // a value for each field
    EXPECT_EQ(dialogs.script.asked.size(), 1u);
}

// The new row is written with the fields that were set and then read back, so the ID given by the
// file is there at once. It goes between M1 and M3, which makes it record 2.
TEST_F(DatasetTest, AppendWritesOnlyTheSetFieldsAndTakesItsPlaceInTheOrder)
{
    addTool("M1", "A", "A");
    addTool("M3", "A", "A");
    open();
    table.Append();
    table.FieldByName("Macchina").SetAsString("M2 'quoted' \"x\"");
    table.FieldByName("Assieme").SetAsString("A");
    table.FieldByName("Utensile").SetAsString("A");
    table.FieldByName("QuotaX").SetAsFloat(12.345678901);
    ASSERT_TRUE(table.Post());
    EXPECT_EQ(table.GetState(), State::Browse);
    EXPECT_EQ(key(), "M2 'quoted' \"x\"/A/A");
    EXPECT_EQ(table.RecNo(), 2);
    EXPECT_EQ(table.FieldByName("ID").AsInteger(), 3);
    EXPECT_EQ(walk(), (QStringList{"M1/A/A", "M2 'quoted' \"x\"/A/A", "M3/A/A"}));
    // Unset fields stay NULL in the file; the D value is stored as a 64-bit value.
    EXPECT_EQ(query("SELECT Commento FROM TabLista WHERE ID = 3"), QStringList{"NULL"});
    // Quantita was never set, so it has to stay NULL. A zero here would claim a quantity that
    // nobody entered.
    EXPECT_EQ(query("SELECT Quantita FROM TabLista WHERE ID = 3"), QStringList{"NULL"});
    EXPECT_EQ(query("SELECT QuotaX = 12.345678901 FROM TabLista WHERE ID = 3"), QStringList{"1"});
    EXPECT_EQ(query("SELECT Macchina FROM TabLista WHERE ID = 3"), QStringList{"M2 'quoted' \"x\""});
}

// Post writes Macchina alone, so the comment that changed in the file meanwhile survives. That
// change does not stop the post either, because this edit does not touch the comment.
TEST_F(DatasetTest, EditWritesOnlyChangedFieldsAndMovesTheRowInTheOrder)
{
    addTool("M1", "A", "A", "one");
    addTool("M2", "A", "A", "two");
    addTool("M3", "A", "A", "three");
    open();
    ASSERT_TRUE(table.Locate("Macchina", "M1"));
    exec("UPDATE TabLista SET Commento = 'changed elsewhere' WHERE Macchina = 'M1'");
    table.Edit();
    table.FieldByName("Macchina").SetAsString("M9");
    ASSERT_TRUE(table.Post());
    EXPECT_EQ(key(), "M9/A/A");
    // The new name sorts after M3, so the row moves from place 1 to place 3 and the cursor goes
    // with it.
    EXPECT_EQ(table.RecNo(), 3);
    EXPECT_EQ(query("SELECT Commento FROM TabLista WHERE Macchina = 'M9'"), QStringList{"changed elsewhere"});
    EXPECT_EQ(walk(), (QStringList{"M2/A/A", "M3/A/A", "M9/A/A"}));
}

// The posted row shows what the file made of it: null, empty, beyond ASCII and blob as a
// load reads them, in the place those values give it.
TEST_F(DatasetTest, APostedRowReadsWhatTheFileHoldsAfterIt)
{
    addTool("M1", "A", "T1");
    addTool("M2", "A", "T2");
    // The trigger changes the row again after the table's own update. Its inner update also sets
    // Commento but does not start it a second time, since SQLite triggers are not recursive by
    // default.
    exec("CREATE TRIGGER Rewrite AFTER UPDATE OF Commento ON TabLista BEGIN UPDATE TabLista SET"
         " Macchina = CAST('M' || char(233) AS BLOB), Assieme = '', Utensile = NULL, Commento = 'caf' || char(233)"
         " WHERE ID = NEW.ID; END;");
    open();
    ASSERT_TRUE(table.Locate("Macchina", "M1"));
    table.Edit();
    table.FieldByName("Commento").SetAsString("plain");
    ASSERT_TRUE(table.Post());
    // The machine is now "M" with an e acute, whose code is greater than that of '2'. The row
    // therefore belongs behind M2, although the edit never touched the machine.
    EXPECT_EQ(table.RecNo(), 2);
    EXPECT_EQ(key(), "M\u00e9//");
    EXPECT_EQ(table.FieldByName("Commento").AsString(), "caf\u00e9");
    EXPECT_FALSE(table.FieldByName("Assieme").IsNull());
    // An empty text and a NULL both read as no characters, but only the NULL gives a null QString.
    // Code that tells them apart depends on this.
    EXPECT_FALSE(table.FieldByName("Assieme").AsString().isNull());
    EXPECT_TRUE(table.FieldByName("Utensile").IsNull());
    EXPECT_TRUE(table.FieldByName("Utensile").AsString().isNull());
    EXPECT_EQ(walk(), (QStringList{"M2/A/T2", "M\u00e9//"}));
    EXPECT_TRUE(dialogs.script.asked.empty());
}

// Cancel, moving the cursor, Append and Locate each end an edit that was not posted. None of them
// stores it, so a caller has to call Post before it moves on.
TEST_F(DatasetTest, CancelAndMovingDropTheChange)
{
    addTool("M1", "A", "A", "one");
    addTool("M2", "A", "A", "two");
    open();
    table.Locate("Macchina", "M2");
    table.Edit();
    table.FieldByName("Commento").SetAsString("new");
    // The field shows the new value before it is posted, since during an edit it reads from the
    // edit buffer.
    EXPECT_EQ(table.FieldByName("Commento").AsString(), "new");
    table.Cancel();
    EXPECT_EQ(table.FieldByName("Commento").AsString(), "two");

    table.Append();
    table.FieldByName("Macchina").SetAsString("M0");
    table.Cancel();
    EXPECT_EQ(key(), "M2/A/A");   // back where the cursor was
    EXPECT_EQ(table.RecordCount(), 2);

    // A change not posted is never stored, also when the cursor moves on.
    table.Edit();
    table.FieldByName("Commento").SetAsString("half");
    // First drops the half-made edit of M2, and the Locate below drops the appended row in the
    // same way.
    table.First();
    table.Append();
    table.FieldByName("Macchina").SetAsString("M5");
    table.Locate("Macchina", "M1");
    EXPECT_EQ(query("SELECT Commento FROM TabLista ORDER BY ID"), (QStringList{"one", "two"}));
    EXPECT_EQ(table.RecordCount(), 2);
    // A field is written only in the edit or insert state.
    EXPECT_FALSE(table.FieldByName("Commento").SetAsString("browse"));
    EXPECT_EQ(dialogs.script.asked.size(), 1u);
}

// After M2 is deleted M3 takes its place. Deleting M3 leaves no next row, so M1, the new last one,
// becomes current. A loop that deletes should therefore not call Next after each delete.
TEST_F(DatasetTest, DeleteLeavesTheNextRowCurrentOrTheNewLast)
{
    for (const char *m : {"M1", "M2", "M3"}) addTool(m, "A", "A");
    open();
    table.Locate("Macchina", "M2");
    ASSERT_TRUE(table.Delete());
    EXPECT_EQ(key(), "M3/A/A");
    ASSERT_TRUE(table.Delete());
    EXPECT_EQ(key(), "M1/A/A");
    ASSERT_TRUE(table.Delete());
    EXPECT_TRUE(table.IsEmpty());
    EXPECT_TRUE(table.Eof() && table.Bof());
    EXPECT_EQ(query("SELECT count(*) FROM TabLista"), QStringList{"0"});
    // With no current row there is nothing to delete, and the call says so by returning false.
    EXPECT_FALSE(table.Delete());
}

// NULL has a neutral value for every type, so callers that must know the difference have to ask
// IsNull.
TEST_F(DatasetTest, NullsReadAsEmptyZeroFalseAndDecimalsThroughSinglePrecision)
{
    exec("INSERT INTO TabLista (Macchina) VALUES ('M1')");
    exec("INSERT INTO TabLista (Macchina, QuotaX, Quantita, Allerta) VALUES ('M2', 1.23456789, 7, 1)");
    open();
    EXPECT_TRUE(table.FieldByName("Assieme").IsNull());
    EXPECT_EQ(table.FieldByName("Assieme").AsString(), QString());
    EXPECT_EQ(table.FieldByName("Quantita").AsInteger(), 0);
    EXPECT_EQ(table.FieldByName("QuotaX").AsFloat(), 0.0);
    EXPECT_FALSE(table.FieldByName("Allerta").AsBoolean());
    table.Next();
    const double d = table.FieldByName("QuotaX").AsFloat();
    // The stored value has 64 bits, but reading rounds it to a 32-bit float and widens it again.
    // Comparing a read value with the stored constant fails for this reason, as the next line
    // shows.
    EXPECT_EQ(d, double(1.23456789f));
    EXPECT_NE(d, 1.23456789);
    EXPECT_EQ(table.FieldByName("Quantita").AsInteger(), 7);
    EXPECT_EQ(table.FieldByName("Quantita").AsString(), "7");
    EXPECT_TRUE(table.FieldByName("Allerta").AsBoolean());
    EXPECT_TRUE(dialogs.script.asked.empty());
}

// The column allows 255 characters and the comment has 256. The check stops the whole post, so the
// assembly, which fits, is not written either.
TEST_F(DatasetTest, OverlongTextIsRefusedAndNothingIsWritten)
{
    addTool("M1", "A", "A", "old");
    open();
    table.Edit();
    table.FieldByName("Assieme").SetAsString("B");
    table.FieldByName("Commento").SetAsString(QString(256, 'x'));
    EXPECT_FALSE(table.Post());
    // The refused edit is dropped and not kept open for correction. The caller has to start again
    // with Edit.
    EXPECT_EQ(table.GetState(), State::Browse);
    ASSERT_EQ(dialogs.script.asked.size(), 1u);
    EXPECT_EQ(dialogs.script.asked[0].icon, forms::MsgIcon::Error);
    EXPECT_TRUE(dialogs.script.asked[0].text.contains("Commento"));
    EXPECT_EQ(query("SELECT Assieme || Commento FROM TabLista"), QStringList{"Aold"});
    EXPECT_EQ(key(), "M1/A/A");

    table.Append();
    // Together with the 256 characters above, this pins the limit from both sides.
    table.FieldByName("Macchina").SetAsString(QString(255, 'y'));   // exactly the limit is fine
    EXPECT_TRUE(table.Post());
    EXPECT_EQ(table.RecordCount(), 2);
}

TEST_F(DatasetTest, ProviderErrorOnPostIsReportedAndTheRowDropped)
{
    ASSERT_TRUE(connection.Open());
    // A second table on the same connection: one connection serves several tables, each with rows
    // and a cursor of its own.
    Table guarded("Guarded");
    guarded.SetConnection(&connection);
    ASSERT_TRUE(guarded.Open());
    guarded.Append();
    guarded.FieldByName("Nome").SetAsString("bad");
    EXPECT_FALSE(guarded.Post());
    ASSERT_EQ(dialogs.script.asked.size(), 1u);
    // The message carries the text of the trigger, so the user sees the reason the file gave. The
    // appended row disappears from the shown rows as well.
    EXPECT_TRUE(dialogs.script.asked[0].text.contains("bad name refused"));
    EXPECT_TRUE(guarded.IsEmpty());
    EXPECT_EQ(query("SELECT count(*) FROM Guarded"), QStringList{"0"});
}

// SQLite stores a text in an INTEGER column when it cannot be read as a number. As text the value
// is shown as it is. As a number it gives 0 with a message, and reading never changes what the
// file holds.
TEST_F(DatasetTest, CorruptValueGivesAClearErrorAndLosesNothing)
{
    exec("INSERT INTO TabLista (Macchina, Quantita) VALUES ('M1', 'many')");
    open();
    EXPECT_EQ(table.FieldByName("Quantita").AsString(), "many");
    EXPECT_EQ(table.FieldByName("Quantita").AsInteger(), 0);
    ASSERT_EQ(dialogs.script.asked.size(), 1u);
    EXPECT_TRUE(dialogs.script.asked[0].text.contains("many"));
    EXPECT_EQ(query("SELECT Quantita FROM TabLista"), QStringList{"many"});
    // A name that the table does not have gives a message and an empty text, and the program goes
    // on.
    table.FieldByName("NoSuchField").AsString();
    EXPECT_EQ(dialogs.script.asked.size(), 2u);
}

TEST_F(DatasetTest, MissingCorruptOrTablelessFilesFailWithoutWriting)
{
    struct Case {
        const char *name;
        // A null array means that the file is not created at all, which is different from an array
        // with no bytes.
        QByteArray bytes;   // null: no file
        const char *provider;
    };
    const Case cases[] = {
        {"Missing.mdb", QByteArray(), "unable to open"},
        {"Garbage.mdb", QByteArray("this is not a database file, but it is long enough to be read as one....").repeated(20), "not a database"},
    };
    for (const Case &c : cases) {
        const QString file = dir.filePath(c.name);
        if (!c.bytes.isNull()) {
            QFile f(file);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(c.bytes);
        }
        Connection bad;
        bad.SetConnectionString("Data Source=" + file);
        dialogs.script.asked.clear();
        EXPECT_FALSE(bad.Open());
        EXPECT_FALSE(bad.Connected());
        ASSERT_EQ(dialogs.script.asked.size(), 1u) << c.name;
        EXPECT_TRUE(dialogs.script.asked[0].text.contains(file)) << dialogs.script.asked[0].text.toStdString();
        EXPECT_TRUE(dialogs.script.asked[0].text.contains(c.provider)) << dialogs.script.asked[0].text.toStdString();
        // SQLite creates a missing file when it is simply opened, so the connection has to ask for
        // an existing one. Otherwise a mistyped path would leave an empty database behind.
        if (c.bytes.isNull()) EXPECT_FALSE(QFile::exists(file));
        else {
            QFile f(file);
            f.open(QIODevice::ReadOnly);
            // The file is no database, and it has to be left byte for byte as it was found.
            EXPECT_EQ(f.readAll(), c.bytes);
        }
    }
    // A database without the table: the table fails to open and names the file.
    ASSERT_TRUE(connection.Open());
    Table missing("TabCosti");
    missing.SetConnection(&connection);
    dialogs.script.asked.clear();
    EXPECT_FALSE(missing.Open());
    ASSERT_EQ(dialogs.script.asked.size(), 1u);
    EXPECT_TRUE(dialogs.script.asked[0].text.contains(path));
    EXPECT_FALSE(missing.Active());
    // The two files are the fixture's database and the garbage file. A journal or a newly created
    // database would raise the number.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files).size(), 2);   // nothing else appeared
}

} // namespace

namespace {

// A transaction belongs to the connection and covers the file only. The rows a table shows do not
// go back with a rollback, so a caller has to refresh the table after it.
TEST_F(DatasetTest, CommitKeepsEveryWriteAndRollbackUndoesThemAll)
{
    addTool("M1", "A1", "T1");
    addTool("M1", "A1", "T2");
    addTool("M2", "B", "B");
    Table &t = open();
    EXPECT_FALSE(connection.InTransaction());
    ASSERT_TRUE(connection.Begin());
    EXPECT_TRUE(connection.InTransaction());
    ASSERT_TRUE(t.Locate("Utensile", "T1"));
    t.Edit();
    t.FieldByName("Commento").SetAsString("kept");
    ASSERT_TRUE(t.Post());
    ASSERT_TRUE(connection.Commit());
    EXPECT_FALSE(connection.InTransaction());
    EXPECT_EQ(query("SELECT Commento FROM TabLista WHERE Utensile = 'T1'"), QStringList{"kept"});

    // Rows renamed, one added and one deleted, then rolled back; T2 was current.
    ASSERT_TRUE(connection.Begin());
    // Each pass renames one row so that it no longer matches, and the search then finds the next
    // one. The loop ends after T1 and T2 because no M1 is left.
    while (t.Locate("Macchina", "M1")) {
        t.Edit();
        t.FieldByName("Macchina").SetAsString("M7");
        ASSERT_TRUE(t.Post());
    }
    t.Append();
    t.FieldByName("Macchina").SetAsString("M0");
    ASSERT_TRUE(t.Post());
    ASSERT_TRUE(t.Locate("Macchina", "M2"));
    ASSERT_TRUE(t.Delete());
    // Makes T2 the current record before the rollback, since the delete above has moved the
    // cursor.
    ASSERT_TRUE(t.Locate("Utensile", "T2"));
    ASSERT_TRUE(connection.Rollback());
    EXPECT_FALSE(connection.InTransaction());
    EXPECT_EQ(query("SELECT Macchina || Utensile FROM TabLista ORDER BY ID"), (QStringList{"M1T1", "M1T2", "M2B"}));
    // The file is back to its old rows, but the table still shows M0 and the renamed ones, and M2
    // is missing from it.
    EXPECT_EQ(walk(), (QStringList{"M0//", "M7/A1/T1", "M7/A1/T2"})) << "the cache still holds the undone rows";

    // The walk above left the cursor on the last row, so T2 is located explicitly before Refresh
    // has to keep it.
    ASSERT_TRUE(t.Locate("Utensile", "T2"));
    // The record is found again although its machine changes back from M7 to M1, so it cannot be
    // recognised by its name or its place.
    ASSERT_TRUE(t.Refresh());
    EXPECT_EQ(key(), "M1/A1/T2") << "the record stays current, as the file holds it";
    EXPECT_EQ(walk(), (QStringList{"M1/A1/T1", "M1/A1/T2", "M2/B/B"}));
    EXPECT_TRUE(dialogs.script.asked.empty());
}

// Covers a refresh whose current record no longer exists, and transactions that end or start in
// ways the caller did not ask for.
TEST_F(DatasetTest, RefreshWithoutTheCurrentRecordAndTransactionsTheFileEnded)
{
    addTool("M1", "A1", "T1");
    addTool("M2", "B", "B");
    Table &t = open();
    ASSERT_TRUE(connection.Begin());
    t.Append();
    t.FieldByName("Macchina").SetAsString("M0");
    ASSERT_TRUE(t.Post());
    EXPECT_EQ(key(), "M0//");
    ASSERT_TRUE(connection.Rollback());
    ASSERT_TRUE(t.Refresh());
    EXPECT_EQ(t.RecNo(), 1) << "the added record is gone: the first one is current";
    EXPECT_EQ(key(), "M1/A1/T1");

    // A trigger that ends the transaction itself: the rollback still succeeds.
    exec("CREATE TRIGGER Undo BEFORE DELETE ON TabLista BEGIN SELECT RAISE(ROLLBACK, 'delete undone'); END;");
    // Reads the table again after another connection has changed the file's schema by adding the
    // trigger.
    ASSERT_TRUE(t.Refresh());
    ASSERT_TRUE(connection.Begin());
    EXPECT_FALSE(t.Delete());
    // RAISE(ROLLBACK) ends the transaction inside SQLite. InTransaction has to follow that state,
    // because a flag set by Begin alone would still say true.
    EXPECT_FALSE(connection.InTransaction());
    // Nothing is left to undo, and that counts as success. A caller can therefore always answer a
    // failed write with Rollback.
    EXPECT_TRUE(connection.Rollback());
    ASSERT_EQ(dialogs.script.asked.size(), 1u);
    EXPECT_TRUE(dialogs.script.asked[0].text.contains("delete undone"));

    // A second Begin and a Commit without a transaction are reported.
    ASSERT_TRUE(connection.Begin());
    // Transactions do not nest. The second Begin fails with a message but leaves the first one
    // running, so the Rollback below still has something to end.
    EXPECT_FALSE(connection.Begin());
    EXPECT_TRUE(connection.Rollback());
    EXPECT_FALSE(connection.Commit());
    // Three messages: the refused delete, the second Begin, and the Commit without a transaction.
    EXPECT_EQ(dialogs.script.asked.size(), 3u);
    EXPECT_EQ(query("SELECT count(*) FROM TabLista"), QStringList{"2"});
}

// While another program holds the lock, each call tries for the busy time and then gives up with a
// message. A failed refresh must not cost the rows that were read before.
TEST_F(DatasetTest, AFileLockedByAnotherProgramIsWaitedForThenRefusedAndTheRowsStay)
{
    addTool("M1", "A1", "T1");
    addTool("M2", "B", "B");
    Table &t = open();
    ASSERT_TRUE(t.Locate("Utensile", "B"));
    {
        testfaults::LockedFile other(path);
        ASSERT_TRUE(other.locked());
        QElapsedTimer waited;
        waited.start();
        EXPECT_FALSE(t.Refresh());
        // Shows that the call really waited and did not fail at once. The 100 ms are slack for
        // timers that do not agree exactly.
        EXPECT_GE(waited.elapsed(), BusyTimeoutMs - 100);
        ASSERT_EQ(dialogs.script.asked.size(), 1u);
        EXPECT_TRUE(dialogs.script.asked[0].text.contains("database is locked")) << dialogs.script.asked[0].text.toStdString();
        EXPECT_EQ(dialogs.script.asked[0].icon, forms::MsgIcon::Error);
        EXPECT_TRUE(t.Active()) << "the rows read before stay";
        EXPECT_EQ(key(), "M2/B/B");
        EXPECT_EQ(walk(), (QStringList{"M1/A1/T1", "M2/B/B"}));

        // A change of several rows is refused before its first write.
        EXPECT_FALSE(connection.Begin());
        EXPECT_FALSE(connection.InTransaction());
        EXPECT_EQ(dialogs.script.asked.size(), 2u);
    }

    // A lock given up within the wait only delays the write.
    testfaults::LockedFile other(path);
    ASSERT_TRUE(other.locked());
    // The lock goes after 300 ms while Post is still trying, so Post succeeds and no third message
    // appears.
    other.releaseAfter(std::chrono::milliseconds(300));
    ASSERT_TRUE(t.Locate("Utensile", "T1"));
    t.Edit();
    t.FieldByName("Commento").SetAsString("after the lock");
    EXPECT_TRUE(t.Post());
    EXPECT_EQ(query("SELECT Commento FROM TabLista WHERE Utensile = 'T1'"), QStringList{"after the lock"});
    EXPECT_EQ(dialogs.script.asked.size(), 2u);
}

// RAISE(IGNORE) skips the row and reports no error, so the statement looks successful. Whether
// something was stored or deleted can only be told from the rows it affected.
TEST_F(DatasetTest, RowsTheFileDropsWithoutAnErrorAreReportedNotShown)
{
    addTool("M1", "A1", "T1");
    addTool("M1", "A1", "T2");
    exec("CREATE TRIGGER KeepOut BEFORE INSERT ON TabLista WHEN NEW.Utensile = 'T9' BEGIN SELECT RAISE(IGNORE); END;"
         "CREATE TRIGGER KeepIn BEFORE DELETE ON TabLista WHEN OLD.Utensile = 'T2' BEGIN SELECT RAISE(IGNORE); END;");
    Table &t = open();
    t.Append();
    t.FieldByName("Macchina").SetAsString("M1");
    t.FieldByName("Utensile").SetAsString("T9");
    EXPECT_FALSE(t.Post());
    ASSERT_EQ(dialogs.script.asked.size(), 1u);
    EXPECT_EQ(dialogs.script.asked[0].text, "The file did not store the new record of table TabLista");
    EXPECT_EQ(t.GetState(), State::Browse);
    // The row that was not stored must not stay in the shown rows, or the user would take it for
    // saved.
    EXPECT_EQ(walk(), (QStringList{"M1/A1/T1", "M1/A1/T2"}));

    ASSERT_TRUE(t.Locate("Utensile", "T2"));
    EXPECT_FALSE(t.Delete());
    ASSERT_EQ(dialogs.script.asked.size(), 2u);
    EXPECT_EQ(dialogs.script.asked[1].text, "The file did not delete the record of table TabLista");
    EXPECT_EQ(walk(), (QStringList{"M1/A1/T1", "M1/A1/T2"}));
    EXPECT_EQ(query("SELECT Utensile FROM TabLista ORDER BY ID"), (QStringList{"T1", "T2"}));
    // Rows the file takes are stored as before.
    t.Append();
    t.FieldByName("Utensile").SetAsString("T3");
    EXPECT_TRUE(t.Post());
    // The new row has only a tool. Its machine and assembly are NULL and read as empty, and NULL
    // sorts first.
    EXPECT_EQ(key(), "//T3");
}

} // namespace

namespace {

// The bytes include broken UTF-8, a NUL in the middle and a long text. Converting them has to give
// what QString::fromUtf8 gives, whether the file holds them as text or as blob.
TEST_F(DatasetTest, TextsAndBlobsReadAsTheirBytesConvertedWhateverTheyHold)
{
    // Each value stored once as text and once as blob; every one reads as QString reads it.
    const QByteArray values[] = {QByteArray(""), QByteArray("plain"), QByteArray("caf\xc3\xa9"),
                                 QByteArray("\xf0\x9f\x98\x80 x"), QByteArray("\xc3"), QByteArray("\xff\xfe" "ab"),
                                 QByteArray("a\0b", 3), QByteArray(300, 'w') + "\xc3\xa9"};
    // Goes to SQLite directly because these bytes cannot be written as an SQL literal: some are no
    // valid UTF-8 and one value holds a NUL.
    sqlite3 *db = nullptr;
    ASSERT_EQ(sqlite3_open(path.toUtf8().constData(), &db), SQLITE_OK);
    sqlite3_stmt *s = nullptr;
    sqlite3_prepare_v2(db, "INSERT INTO TabLista (ID, Commento) VALUES (?, ?)", -1, &s, nullptr);
    int id = 0;
    for (const QByteArray &v : values)
        for (bool blob : {false, true}) {
            // The number goes up by one for the text and again for the blob, so the third value
            // gets the IDs 5 and 6. The reading loop below counts in the same way and has to keep
            // the same nesting.
            sqlite3_bind_int(s, 1, ++id);
            if (blob) sqlite3_bind_blob(s, 2, v.constData(), int(v.size()), SQLITE_TRANSIENT);
            else sqlite3_bind_text(s, 2, v.constData(), int(v.size()), SQLITE_TRANSIENT);
            sqlite3_step(s);
            // A statement has to be reset before it can be bound and run again.
            sqlite3_reset(s);
        }
    sqlite3_finalize(s);
    sqlite3_close(db);
    open("");
    Field commento = table.FieldByName("Commento");
    id = 0;
    for (const QByteArray &v : values)
        for (bool blob : {false, true}) {
            ASSERT_TRUE(table.Locate("ID", ++id));
            // A blob of no bytes reads as a null text, as QString gives it for no data.
            const QString expected = blob && v.isEmpty() ? QString() : QString::fromUtf8(v);
            // Even a blob of no bytes is a value and not a NULL in the file, although its text is
            // a null QString.
            EXPECT_FALSE(commento.IsNull()) << id;
            EXPECT_EQ(commento.AsString(), expected) << id;
            EXPECT_EQ(commento.AsString().isNull(), expected.isNull()) << id;
            // The view has to show the same characters as the text made by AsString, also where
            // the bytes had to be repaired.
            EXPECT_EQ(commento.AsStringView(), expected) << id;
        }
    // Views of other values and of the edit buffer.
    exec("INSERT INTO TabLista (ID, Macchina, Quantita, Allerta) VALUES (100, 'M', 7, 1)");
    ASSERT_TRUE(table.Refresh());
    ASSERT_TRUE(table.Locate("ID", 100));
    EXPECT_EQ(table.FieldByName("Quantita").AsStringView(), u"7");
    EXPECT_EQ(table.FieldByName("Allerta").AsStringView(), u"True");
    EXPECT_TRUE(table.FieldByName("Assieme").AsStringView().isEmpty());
    // During an edit the view has to come from the edit buffer, and after Cancel it has to show
    // the row's own text again.
    table.Edit();
    table.FieldByName("Macchina").SetAsString("edited");
    EXPECT_EQ(table.FieldByName("Macchina").AsStringView(), u"edited");
    table.Cancel();
    EXPECT_EQ(table.FieldByName("Macchina").AsStringView(), u"M");
    EXPECT_TRUE(dialogs.script.asked.empty());
}

// Rows renamed, added and deleted many times over in one transaction, runs of equal names
// among them: the table's order, its current row, its locates and its sorts stay those of the
// rows the file holds, also when the rows are laid out again.
TEST_F(DatasetTest, ManyPostsAndDeletesKeepTheOrderTheCursorAndSharedTexts)
{
    struct Tool {
        QString m, a, u;
    };
    // The test's own picture of the file, changed step by step along with the table. The map runs
    // in ID order, which is also the order of rows with equal names.
    std::map<qint64, Tool> file;   // by ID
    std::uint32_t seed = 14;
    const auto next = [&](std::uint32_t n) { return ((seed = seed * 1103515245u + 12345u) >> 8) % n; };
    const auto name = [&](const char *prefix, std::uint32_t n) { return prefix + QString::number(next(n)); };
    QString sql = "BEGIN;";
    for (int id = 1; id <= 300; ++id) {
        // Six machines, four assemblies and twelve tools make 288 combinations for 300 rows, so at
        // least some rows are equal in all three names.
        file[id] = {name("Machine ", 6), name("Assembly number ", 4), name("T", 12)};
        sql += QStringLiteral("INSERT INTO TabLista (ID, Macchina, Assieme, Utensile) VALUES (%1, '%2', '%3', '%4');")
                   .arg(id)
                   .arg(file[id].m, file[id].a, file[id].u);
    }
    exec(sql + "COMMIT;");
    open();
    const auto expectedOrder = [&](bool byTool) {
        std::vector<std::pair<qint64, Tool>> rows(file.begin(), file.end());
        // Orders the picture by the three names as whole texts, with the tool first when byTool is
        // set.
        std::stable_sort(rows.begin(), rows.end(), [&](const auto &x, const auto &y) {
            const auto key = [&](const Tool &t) { return byTool ? std::tie(t.u, t.m, t.a) : std::tie(t.m, t.a, t.u); };
            return key(x.second) < key(y.second);
        });
        QStringList keys;
        for (const auto &r : rows) keys << r.second.m + "/" + r.second.a + "/" + r.second.u;
        return keys;
    };
    ASSERT_EQ(walk(), expectedOrder(false));

    ASSERT_TRUE(connection.Begin());
    // The file never gives an ID twice with AUTOINCREMENT, so the next one is known in advance
    // even after rows have been deleted.
    qint64 nextId = 301;
    for (int op = 1; op <= 5000; ++op) {
        // Picks any row that still exists, so changes hit the beginning, the middle and the end of
        // the order.
        const qint64 id = std::next(file.begin(), qsizetype(next(std::uint32_t(file.size()))))->first;
        ASSERT_TRUE(table.Locate("ID", id));
        // Of ten equally likely numbers, 0 deletes, 1 adds a row and the rest edit one. Below 4
        // the machine gets a new name too, which moves the row far. From 4 on only the tool
        // changes.
        const std::uint32_t what = next(10);
        // With 50 rows or fewer a 0 edits instead, so the table cannot run empty.
        if (what == 0 && file.size() > 50) {
            const int at = table.RecNo();
            ASSERT_TRUE(table.Delete());
            file.erase(id);
            // The next row moves up into the same number. Only when the last row was deleted does
            // the number fall by one, to the new size.
            EXPECT_EQ(table.RecNo(), std::min(at, int(file.size())));
        } else {
            Tool t = file[id];
            const bool add = what == 1;
            if (add) table.Append();
            else table.Edit();
            t.m = what < 4 ? name("Machine ", 6) : t.m;
            t.u = name("T", 12);
            table.FieldByName("Macchina").SetAsString(t.m);
            table.FieldByName("Assieme").SetAsString(t.a);
            table.FieldByName("Utensile").SetAsString(t.u);
            ASSERT_TRUE(table.Post());
            // An added row gets a new ID and starts as a copy of the chosen row, whose own entry
            // in the picture stays as it is.
            const qint64 posted = add ? nextId++ : id;
            file[posted] = t;
            EXPECT_EQ(table.FieldByName("ID").AsInteger(), posted) << op;   // the posted row stays current
            EXPECT_EQ(key(), t.m + "/" + t.a + "/" + t.u);
        }
        // Comparing all rows after every step would take long. The cursor and the posted row are
        // checked each time, the whole order every 1000 steps.
        if (op % 1000 == 0) {
            ASSERT_EQ(walk(), expectedOrder(false)) << op;
        }
    }
    ASSERT_TRUE(connection.Commit());
    EXPECT_EQ(walk(), expectedOrder(false));
    ASSERT_TRUE(table.SetSort("Utensile ASC, Macchina ASC, Assieme ASC"));
    EXPECT_EQ(walk(), expectedOrder(true));
    ASSERT_TRUE(table.SetSort("Macchina ASC, Assieme ASC, Utensile ASC"));
    EXPECT_EQ(walk(), expectedOrder(false));

    // A row renamed inside a run of equal names leaves the names of the others whole.
    table.First();
    const QString first = table.FieldByName("Macchina").AsString();
    table.Edit();
    // The random names end at "Machine 5", so this one is unique and sorts last. The first row
    // leaves a run of rows with the same machine.
    table.FieldByName("Macchina").SetAsString("Machine 9");
    ASSERT_TRUE(table.Post());
    // The posted row is still current, so its ID names the entry to change in the picture.
    file[table.FieldByName("ID").AsInteger()].m = "Machine 9";
    table.First();
    // The next row of the run is first now and has to show the old name. If equal texts share
    // storage, writing one must not change the others.
    EXPECT_EQ(table.FieldByName("Macchina").AsString(), first);
    EXPECT_EQ(walk(), expectedOrder(false));

    // Refresh keeps the current row by its identity.
    ASSERT_TRUE(table.Locate("Macchina", "Machine 9"));
    const qint64 current = table.FieldByName("ID").AsInteger();
    ASSERT_TRUE(table.Refresh());
    // The ID and not the name or the place tells whether the same record is current after the rows
    // have been read again.
    EXPECT_EQ(table.FieldByName("ID").AsInteger(), current);
    EXPECT_EQ(walk(), expectedOrder(false));
    EXPECT_TRUE(dialogs.script.asked.empty());
}

} // namespace

// ---- Records another program changes ----

namespace {

// The file's rows as "Macchina/Assieme/Utensile/Commento/QuotaX", in ID order, nulls as NULL.
QStringList fileRows(const QString &file)
{
    // Reads through a separate program's access, so the result is what the file holds and not what
    // the table under test shows.
    return testfaults::OtherProgram(file).rows(
        "SELECT IFNULL(Macchina,'NULL') || '/' || IFNULL(Assieme,'NULL') || '/' || IFNULL(Utensile,'NULL') || '/' ||"
        " IFNULL(Commento,'NULL') || '/' || IFNULL(QuotaX,'NULL') FROM TabLista ORDER BY ID");
}

// Each case builds a new file, reads it, lets another program act and then changes or deletes T1.
// A write goes through only if the record is still as it was read. Otherwise the file keeps the
// other program's state, one message appears, and the table shows the file's rows.
TEST_F(DatasetTest, AChangeOrDeleteTakesOnlyItsRecordAsReadElseItIsRefusedAndTheRowsAreReadAgain)
{
    enum class Op { Change, Delete };
    testfaults::OtherProgram other(path);
    // Other records under the same row ids.
    const QString XRows = "DELETE FROM TabLista; INSERT INTO TabLista (ID, Macchina, Assieme, Utensile, Commento, QuotaX)"
                          " VALUES (1, 'X1', 'XA', 'X2', 'one', 1.5), (2, 'X1', 'XA', 'X3', 'two', 0);";
    // One case: how T1 is stored, what happens between reading and writing, which operation
    // follows, and how it has to end.
    struct Case {
        const char *what;
        const char *commentT1;                  // T1's Commento as stored (SQL), QuotaX below
        const char *quotaT1;
        std::function<void()> other;            // what another program does while the rows are read
        Op op;
        bool refused;
        QStringList after;                      // the file's rows
    };
    const Case cases[] = {
        {"nothing else", "'one'", "1.5", [] {}, Op::Change, false, {"M1/A1/T1/station/1.5", "M1/A1/T2/two/0"}},
        {"nothing else", "'one'", "1.5", [] {}, Op::Delete, false, {"M1/A1/T2/two/0"}},
        {"a null and a blob read as they are", "NULL", "CAST('7' AS BLOB)", [] {}, Op::Change, false,
         {"M1/A1/T1/station/7", "M1/A1/T2/two/0"}},
        {"a null and a blob read as they are", "NULL", "CAST('7' AS BLOB)", [] {}, Op::Delete, false, {"M1/A1/T2/two/0"}},
        // More digits than the 32-bit value that reads them: the stored value is matched.
        {"a decimal untouched", "'one'", "2.0000001", [] {}, Op::Delete, false, {"M1/A1/T2/two/0"}},
        {"a decimal changed below what a 32-bit value shows", "'one'", "2.0000001",
         [&] { ASSERT_TRUE(other.exec("UPDATE TabLista SET QuotaX = 2.0000002 WHERE Utensile = 'T1'")); }, Op::Delete, true,
         {"M1/A1/T1/one/2.0000002", "M1/A1/T2/two/0"}},
        {"the comment changed", "'one'", "1.5", [&] { ASSERT_TRUE(other.exec("UPDATE TabLista SET Commento = 'other' WHERE Utensile = 'T1'")); },
         Op::Change, true, {"M1/A1/T1/other/1.5", "M1/A1/T2/two/0"}},
        {"the comment changed", "'one'", "1.5", [&] { ASSERT_TRUE(other.exec("UPDATE TabLista SET Commento = 'other' WHERE Utensile = 'T1'")); },
         Op::Delete, true, {"M1/A1/T1/other/1.5", "M1/A1/T2/two/0"}},
        {"the record deleted", "'one'", "1.5", [&] { ASSERT_TRUE(other.exec("DELETE FROM TabLista WHERE Utensile = 'T1'")); }, Op::Change, true,
         {"M1/A1/T2/two/0"}},
        {"the record deleted", "'one'", "1.5", [&] { ASSERT_TRUE(other.exec("DELETE FROM TabLista WHERE Utensile = 'T1'")); }, Op::Delete, true,
         {"M1/A1/T2/two/0"}},
        {"the file copied over in place", "'one'", "1.5",
         [&] { ASSERT_TRUE(other.copyOver(other.changedCopy(XRows))); },
         Op::Change, true, {"X1/XA/X2/one/1.5", "X1/XA/X3/two/0"}},
        {"the file copied over in place", "'one'", "1.5",
         [&] { ASSERT_TRUE(other.copyOver(other.changedCopy(XRows))); },
         Op::Delete, true, {"X1/XA/X2/one/1.5", "X1/XA/X3/two/0"}},
        // The same record in the new file: still refused, the rows read came from the old one.
        {"the file replaced by rename", "'one'", "1.5",
         [&] { ASSERT_TRUE(other.renameOnto(other.changedCopy("DELETE FROM TabLista WHERE ID = 2"))); },
         Op::Change, true, {"M1/A1/T1/one/1.5"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what + std::string(c.op == Op::Change ? " / change" : " / delete"));
        dialogs.script.asked.clear();
        // Both are closed before the file is removed. An open connection would go on using the
        // removed file and miss the new one of the same name.
        table.Close();
        connection.Close();
        QFile::remove(path);
        sqlite3 *db = nullptr;
        sqlite3_open(path.toUtf8().constData(), &db);
        sqlite3_exec(db, Schema, nullptr, nullptr, nullptr);
        sqlite3_close(db);
        exec(QStringLiteral("INSERT INTO TabLista (Macchina, Assieme, Utensile, Commento, QuotaX) VALUES"
                            " ('M1', 'A1', 'T1', %1, %2), ('M1', 'A1', 'T2', 'two', 0)")
                 .arg(c.commentT1, c.quotaT1));
        Table &t = open();
        ASSERT_TRUE(t.Locate("Utensile", "T1"));
        // This is the moment under test: the table has its rows and the current record, but its
        // write has not started.
        c.other();
        bool done = false;
        if (c.op == Op::Change) {
            t.Edit();
            // As the edit panel writes a tool: its names and its comment.
            t.FieldByName("Macchina").SetAsString("M1");
            t.FieldByName("Utensile").SetAsString("T1");
            t.FieldByName("Commento").SetAsString("station");
            done = t.Post();
        } else {
            done = t.Delete();
        }
        EXPECT_EQ(done, !c.refused);
        // Checked for refused cases too: nothing of the refused change may have reached the file.
        EXPECT_EQ(fileRows(path), c.after);
        if (!c.refused) {
            EXPECT_TRUE(dialogs.script.asked.empty());
            continue;
        }
        ASSERT_EQ(dialogs.script.asked.size(), 1u);
        EXPECT_EQ(dialogs.script.asked[0].text, RecordChangedText);
        EXPECT_EQ(dialogs.script.asked[0].icon, forms::MsgIcon::Error);
        EXPECT_EQ(t.GetState(), State::Browse);
        // The rows are the file's now, and the same change is made again over them.
        QStringList shown;
        for (t.First(); !t.Eof(); t.Next())
            shown << key() + "/" + t.FieldByName("Commento").AsString() + "/" + t.FieldByName("QuotaX").AsString();
        QStringList expected;
        // The file's list spells out NULL, while a field reads it as empty, so the expected rows
        // are brought to that form.
        for (QString r : c.after) expected << r.replace("NULL", "");
        EXPECT_EQ(shown, expected);
        // Of the refused changes this leaves the file replaced by rename, the only one with a
        // single row that is still T1. In the case of the deleted record the remaining row is T2
        // and the search fails.
        if (c.after.size() == 1 && c.op == Op::Change && t.Locate("Utensile", "T1")) {
            t.Edit();
            t.FieldByName("Commento").SetAsString("station");
            EXPECT_TRUE(t.Post());
            // A rename puts a new file under the old name, while an open handle stays with the old
            // file. The second post shows that the connection has moved to the new one.
            EXPECT_EQ(fileRows(path), QStringList{"M1/A1/T1/station/1.5"}) << "written into the file of that name";
        }
    }
}

// FileHolds asks the file itself and so sees rows that the table has not read. Neither the cursor
// nor the shown rows change, so it can be used in the middle of other work.
TEST_F(DatasetTest, FileHoldsAsksTheFileAndLeavesTheRowsRead)
{
    addTool("M1", "A1", "T1");
    exec("INSERT INTO TabLista (Macchina, Assieme) VALUES ('M2', NULL)");
    Table &t = open();
    ASSERT_TRUE(t.Locate("Utensile", "T1"));
    // Stored after the table was opened: Locate would not find this row, but FileHolds has to.
    exec("INSERT INTO TabLista (Macchina, Assieme, Utensile) VALUES ('M1', 'A9', 'T9')");
    struct Case {
        QString fields;
        QVariantList values;
        bool holds;
    } cases[] = {
        {"Macchina;Assieme", {"M1", "A9"}, true},    // stored by the other program
        {"Macchina;Assieme", {"M1", "a9"}, false},   // whole texts
        {"Macchina;Assieme", {"M2", ""}, true},      // a null text is the empty one, as Locate has it
        {"Macchina;Assieme;Utensile", {"M1", "A1", "T1"}, true},
        {"Macchina;Assieme;Utensile", {"M1", "A1", "T"}, false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(t.FileHolds(c.fields, c.values), std::optional<bool>(c.holds)) << c.values.value(1).toString().toStdString();
    EXPECT_EQ(key(), "M1/A1/T1");
    // The file has three records now, while the table still shows the two it has read.
    EXPECT_EQ(t.RecordCount(), 2) << "the rows read stay";
    EXPECT_TRUE(dialogs.script.asked.empty());
    {
        testfaults::LockedFile other(path);
        ASSERT_TRUE(other.locked());
        // No value means that the file could not be asked. Callers have to keep that apart from
        // false, which says that the file does not hold such a record.
        EXPECT_EQ(t.FileHolds("Macchina", {"M1"}), std::nullopt);
        ASSERT_EQ(dialogs.script.asked.size(), 1u);
        EXPECT_TRUE(dialogs.script.asked[0].text.contains("database is locked"));
    }
}

// Every text begins with no text, so the first row in the sort order matches, and that is the one
// with the NULL. An exact search agrees because it treats a NULL as the empty text.
TEST_F(DatasetTest, APrefixOfNoTextFindsTheFirstRowAlsoWhenItsTextIsNull)
{
    exec("INSERT INTO TabLista (Macchina, Commento) VALUES (NULL, 'null name'), ('', 'empty name'), ('A10', 'a')");
    Table &t = open("Macchina ASC");
    LocateOptions prefix;
    prefix.partialKey = true;
    // A null QString and an empty one are different values in Qt, and the search has to treat them
    // alike.
    for (const QVariant &empty : {QVariant(QString()), QVariant(QString(""))}) {
        // The cursor starts on the last row, "A10", so staying where it was would not pass for
        // finding the first row.
        t.Last();
        ASSERT_TRUE(t.Locate("Macchina", empty, prefix));
        EXPECT_EQ(t.FieldByName("Commento").AsString(), "null name");
        t.Last();
        ASSERT_TRUE(t.Locate("Macchina", empty));
        EXPECT_EQ(t.FieldByName("Commento").AsString(), "null name") << "as an exact search finds it";
    }
}

} // namespace
