// The tool list tree built from TabLista files, decoded into the selection and located back.
#include "records/StationDatabases.h"
#include "records/ToolTree.h"
#include "station/StationTestSupport.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

using stationtest::WorkFolder;

// Both printers stand outside the unnamed namespace because GoogleTest finds PrintTo by
// argument-dependent lookup, in the namespace of the printed type.
inline void PrintTo(const ToolListItem &i, std::ostream *os) { *os << '{' << i.text.toStdString() << ' ' << int(i.kind) << '}'; }
inline void PrintTo(const ToolSelection &s, std::ostream *os)
{
    *os << '{' << s.machine.toStdString() << '/' << s.assembly.toStdString() << '/' << s.tool.toStdString() << '}';
}

namespace {

// The members follow the column order of the INSERT in open(), which binds them by position.
struct Row {
    QString machine, assembly, tool, comment;
};

// A work folder whose tool list holds the rows, opened as the station opens it.
class Tree : public ::testing::Test {
protected:
    // Writes the rows over a connection of its own and closes it before the station opens the
    // file. A failed ASSERT leaves only this method, not the calling test.
    void open(const std::vector<Row> &rows)
    {
        sqlite3 *db = nullptr;
        ASSERT_EQ(sqlite3_open(work.file(ToolListFile).toUtf8().constData(), &db), SQLITE_OK);
        sqlite3_stmt *s = nullptr;
        sqlite3_prepare_v2(db, "INSERT INTO TabLista (Macchina, Assieme, Utensile, Commento) VALUES (?,?,?,?)", -1, &s,
                           nullptr);
        for (const Row &r : rows) {
            int i = 0;
            // SQLite numbers its parameters from 1, hence the increment before use. An empty
            // QString is stored as empty text, not NULL, because constData() gives a valid pointer
            // even then.
            for (const QString *t : {&r.machine, &r.assembly, &r.tool, &r.comment}) {
                const QByteArray b = t->toUtf8();
                // SQLITE_TRANSIENT makes SQLite copy the text; b is gone by the time the statement
                // is stepped.
                sqlite3_bind_text(s, ++i, b.constData(), int(b.size()), SQLITE_TRANSIENT);
            }
            ASSERT_EQ(sqlite3_step(s), SQLITE_DONE);
            // A statement that has been stepped takes no new bindings until it is reset.
            sqlite3_reset(s);
        }
        sqlite3_finalize(s);
        sqlite3_close(db);
        ASSERT_TRUE(dbs.Open(work.path()));
    }
    // The arguments name the one machine and the one assembly to expand; left empty, the list
    // holds machines only.
    ToolList build(const QString &machine = {}, const QString &assembly = {})
    {
        return BuildToolTree(dbs.TabellaUtensili, machine, assembly);
    }
    // Names the row under the table's cursor, which shows where LocateToolRecord has put it.
    QString current()
    {
        dataset::Table &t = dbs.TabellaUtensili;
        return t.FieldByName("Macchina").AsString() + "/" + t.FieldByName("Assieme").AsString() + "/" +
               t.FieldByName("Utensile").AsString();
    }

    WorkFolder work;
    StationDatabases dbs;
};

constexpr auto M = ToolItemKind::Machine;
constexpr auto AT = ToolItemKind::AssemblyWithTools;
constexpr auto SA = ToolItemKind::SingleAssembly;
constexpr auto T = ToolItemKind::Tool;

} // namespace

TEST_F(Tree, EmptyTableGivesAnEmptyListAndNoSelection)
{
    open({});
    EXPECT_TRUE(build().empty());
    EXPECT_TRUE(build("M1", "A1").empty());
    // Index 0 is already past the end of an empty list and is treated like -1, no highlight.
    EXPECT_EQ(DecodeListSelection({}, -1), ToolSelection{});
    EXPECT_EQ(DecodeListSelection({}, 0), ToolSelection{});
    EXPECT_FALSE(LocateToolRecord(dbs.TabellaUtensili, "M1", "A1", ""));
}

TEST_F(Tree, TextOrderAndOneLevelAtATime)
{
    // Inserted out of order on purpose, so the sorted result cannot come from the order of
    // insertion.
    open({{"M2", "B", "B", ""}, {"M1", "A1", "T2", "two"}, {"M1", "A1", "A1", "own"}, {"M1", "A1", "T10", "ten"}});
    EXPECT_EQ(build(), (ToolList{{"M1", M}, {"M2", M}}));
    // Building walks the table to its end, so the cursor's former row is lost and has to be
    // located again.
    EXPECT_TRUE(dbs.TabellaUtensili.Eof());
    EXPECT_EQ(build("M1"), (ToolList{{"M1", M}, {"A1", AT}, {"M2", M}}));
    // Texts compare as texts: T10 before T2; the assembly's own row is no tool item.
    EXPECT_EQ(build("M1", "A1"), (ToolList{{"M1", M}, {"A1", AT}, {"T10 -> ten", T}, {"T2 -> two", T}, {"M2", M}}));
    EXPECT_TRUE(dbs.TabellaUtensili.Eof());
    // An assembly of another machine is not expanded.
    EXPECT_EQ(build("M2", "A1"), (ToolList{{"M1", M}, {"M2", M}, {"B", SA}}));
}

TEST_F(Tree, MachineWhoseOnlyRowIsItsAssemblyRecord)
{
    open({{"M1", "A1", "A1", "c"}, {"M2", "A1", "A1", "c"}});
    // The look-ahead also compares the machine: M2's A1 does not make M1's A1 an assembly with tools.
    const ToolList items = build("M1", "A1");
    // In sorted order the two A1 rows are neighbours, so comparing the assembly alone would take
    // the second for a tool of the first.
    EXPECT_EQ(items, (ToolList{{"M1", M}, {"A1", SA}, {"M2", M}}));
    const ToolSelection s = DecodeListSelection(items, 1);
    // A single assembly decodes with its own name as the tool, unlike an assembly with tools,
    // whose tool stays empty.
    EXPECT_EQ(s, (ToolSelection{"M1", "A1", "A1"}));
    ASSERT_TRUE(LocateToolRecord(dbs.TabellaUtensili, s.machine, s.assembly, s.tool));
    EXPECT_EQ(current(), "M1/A1/A1");
    EXPECT_EQ(build("M2"), (ToolList{{"M1", M}, {"M2", M}, {"A1", SA}}));
}

TEST_F(Tree, ToolUnderASingleAssemblyDecodesWithoutAssembly)
{
    // A0 with tools comes first: its item must not be taken for B's.
    open({{"M1", "A0", "A0", ""}, {"M1", "A0", "X", "x"}, {"M1", "B", "T5", "five"}});
    const ToolList items = build("M1", "B");
    // B has just one row, T5, and no record of its own. With no second row to follow it counts as
    // single, yet its expansion still lists the tool.
    EXPECT_EQ(items, (ToolList{{"M1", M}, {"A0", AT}, {"B", SA}, {"T5 -> five", T}}));
    EXPECT_EQ(DecodeListSelection(items, 3), (ToolSelection{"M1", "", "T5"}));
    EXPECT_EQ(DecodeListSelection(items, 2), (ToolSelection{"M1", "B", "B"}));
}

TEST_F(Tree, RowWithoutAssemblyAddsNoAssemblyItemButATool)
{
    open({{"M1", "", "T1", "c"}, {"M1", "A", "A", ""}});
    const ToolList items = build("M1");
    // The tool appears although no assembly was expanded, and it comes first because an empty text
    // sorts before "A".
    EXPECT_EQ(items, (ToolList{{"M1", M}, {"T1 -> c", T}, {"A", SA}}));
    const ToolSelection s = DecodeListSelection(items, 1);
    EXPECT_EQ(s, (ToolSelection{"M1", "", "T1"}));
    ASSERT_TRUE(LocateToolRecord(dbs.TabellaUtensili, s.machine, s.assembly, s.tool));
    EXPECT_EQ(current(), "M1//T1");
}

TEST_F(Tree, SelectionDecodedForEveryItemKind)
{
    // Built by hand, with no table involved. Item 3 takes its machine from item 0 and its assembly
    // from item 1, passing over T1; -1 and 6 lie outside 0 to 5 and select nothing.
    const ToolList items{{"M1", M}, {"A1", AT}, {"T1 -> c", T}, {"T2 -> ", T}, {"S1", SA}, {"M2", M}};
    struct Case {
        int highlighted;
        ToolSelection expected;
    } cases[] = {
        {0, {"M1", "", ""}},   {1, {"M1", "A1", ""}}, {2, {"M1", "A1", "T1"}}, {3, {"M1", "A1", "T2"}},
        {4, {"M1", "S1", "S1"}}, {5, {"M2", "", ""}},  {-1, {}},                  {6, {}},
    };
    for (const Case &c : cases) EXPECT_EQ(DecodeListSelection(items, c.highlighted), c.expected) << c.highlighted;
}

TEST_F(Tree, NameHoldingTheSeparatorIsCutAtItsFirstOccurrence)
{
    open({{"M1", "A1", "A1", ""}, {"M1", "A1", "T1 -> X", "c"}, {"M1", "A1", "T1", "plain"}});
    const ToolList items = build("M1", "A1");
    EXPECT_EQ(items, (ToolList{{"M1", M}, {"A1", AT}, {"T1 -> plain", T}, {"T1 -> X -> c", T}}));
    const ToolSelection s = DecodeListSelection(items, 3);
    // "T1 -> X -> c" is cut at the first separator, so the tool is T1 and the " -> X" of its real
    // name is lost.
    EXPECT_EQ(s, (ToolSelection{"M1", "A1", "T1"}));
    // Located as T1: the other row, not its own.
    ASSERT_TRUE(LocateToolRecord(dbs.TabellaUtensili, s.machine, s.assembly, "T1 -> X -> c"));
    EXPECT_EQ(current(), "M1/A1/T1");
}

TEST_F(Tree, LocateIsExactAndKeepsTheCursorWhenNothingMatches)
{
    // Holds names that differ only in case, and one with SQL's wildcards and quote, which have to
    // be matched as plain characters.
    open({{"M1", "A1", "A1", ""}, {"M1", "A1", "t1", ""}, {"M1", "A1", "T1", ""}, {"M1", "A_%'", "T1", ""}});
    dataset::Table &t = dbs.TabellaUtensili;
    ASSERT_TRUE(LocateToolRecord(t, "M1", "A1", ""));   // the assembly record
    EXPECT_EQ(current(), "M1/A1/A1");
    ASSERT_TRUE(LocateToolRecord(t, "M1", "A1", "t1"));
    EXPECT_EQ(current(), "M1/A1/t1");
    ASSERT_TRUE(LocateToolRecord(t, "M1", "A_%'", "T1"));
    // The cursor is first placed on a known row, so a failed search that moved it would show
    // below.
    const int at = t.RecNo();
    // Neither a prefix ("T", "A"), nor another case ("a1"), nor a wildcard ("A_") may match.
    for (const auto &[a, u] : std::vector<std::pair<QString, QString>>{{"A1", "T"}, {"A", "T1"}, {"a1", "T1"}, {"A_", "T1"}})
        EXPECT_FALSE(LocateToolRecord(t, "M1", a, u)) << (a + "/" + u).toStdString();
    EXPECT_EQ(t.RecNo(), at);
}

TEST(LastWord, TextAfterTheLastBlank)
{
    // A text without a blank is returned whole, and one that ends in a blank gives an empty word,
    // as nothing follows the last blank.
    const std::pair<QString, QString> cases[] = {
        {"T 12", "12"}, {"12", "12"}, {"12 ", ""}, {"A B  C", "C"}, {"", ""}, {" ", ""},
    };
    for (const auto &[text, word] : cases) EXPECT_EQ(LastWord(text), word) << text.toStdString();
}
