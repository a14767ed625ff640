// The CNC template engine on plain line lists: every marker, the three ranges, the tool slots
// that lines use up and share, the sequences around the lines, STOP, and the lines that wait
// for a filled slot.
#include "cnc/CncTemplate.h"

#include <gtest/gtest.h>
#include <map>

// Outside the unnamed namespace because GoogleTest finds PrintTo through the namespace of its
// argument, and QString lives in the global one.
inline void PrintTo(const QString &s, std::ostream *os) { *os << '"' << s.toStdString() << '"'; }

namespace {

// The texts of one tool as they stand in the first three lines of its block: the D value, the L
// value and the comment.
struct Tool {
    QString d, l, comment;
};

// Six lines a tool number, empty blocks for the numbers without a tool.
forms::LineList Blocks(const std::map<int, Tool> &tools)
{
    forms::LineList list;
    const int last = tools.empty() ? 0 : tools.rbegin()->first;
    for (int n = 1; n <= last; ++n) {
        const auto it = tools.find(n);
        const Tool t = it != tools.end() ? it->second : Tool{};
        for (const QString &line : {t.d, t.l, t.comment, QString(), QString(), QString()}) list.add(line);
    }
    return list;
}

// What a run leaves behind: the template and the merge file after processing, the texts sent, the
// lines shown and how the run ended.
struct RunResult {
    QStringList def, file, sent, shown;
    CncTemplateEngine::Result result;
};

// One run's settings. A case that gives just lines and tools runs over every slot, collects
// nothing, has no sequences and is not stopped.
struct Input {
    QStringList templ;
    std::map<int, Tool> tools;
    CncRange range = CncRange::All;
    bool collect = false;
    QStringList mergeFile = {};
    CncSequences sequences = {};
    // The count of finished lines starts at 1, so -1 is never met.
    int stopAfterLines = -1;   // STOP seen after this many lines
};

// Runs the engine; `sent` holds the non-empty texts given out while sending was enabled.
RunResult RunEngine(const Input &in)
{
    // The engine works on these copies and its changes are read back after Run(), so the same
    // Input can be run again with another range.
    forms::LineList def(in.templ), file(in.mergeFile);
    const forms::LineList blocks = Blocks(in.tools);
    // Shared with the engine, which switches it while it runs. The first callback looks at it for
    // each text, so a text given out while it is false is not recorded as sent.
    bool sendEnabled = false;
    RunResult r;
    int lines = 0;
    CncTemplateEngine engine(def, file, blocks, sendEnabled,
                             {[&](const QString &t) { if (sendEnabled && !t.isEmpty()) r.sent << t; },
                              [&](const QString &t) { r.shown << t; },
                              [&] { return ++lines == in.stopAfterLines; }});
    // The range, the collecting and the sequences have to be set before Run(), which does the
    // whole job in one call.
    engine.Range = in.range;
    engine.CollectOutput = in.collect;
    engine.Sequences = in.sequences;
    r.result = engine.Run();
    r.def = def.lines();
    r.file = file.lines();
    return r;
}

// The marker letters are built from their code points, so the encoding in which this source is
// saved cannot change them.
const QString e_grave = QString(QChar(0xE8)), a_umlaut = QString(QChar(0xE4)), a_grave = QString(QChar(0xE0)),
              c_cedil = QString(QChar(0xE7)), u_umlaut = QString(QChar(0xFC)), C_cedil = QString(QChar(0xC7)),
              i_grave = QString(QChar(0xEC)), e_circ = QString(QChar(0xEA)), e_umlaut = QString(QChar(0xEB)),
              pound = QString(QChar(0xA3)), a_ring = QString(QChar(0xE5)), u_grave = QString(QChar(0xF9)),
              degree = QString(QChar(0xB0)), e_acute = QString(QChar(0xE9)), a_circ = QString(QChar(0xE2)),
              i_umlaut = QString(QChar(0xEF)), i_circ = QString(QChar(0xEE)), section = QString(QChar(0xA7));

// Slots 1 and 2 are empty here. Cases using this tool begin with two blank lines, which use up
// those slots, so that the third line meets tool 3.
const std::map<int, Tool> Tool3{{3, {"12.500", "-0.250", "FRESA D20 LUNGA"}}};

struct LineCase {
    const char *name;
    Input in;
    QStringList def;   // the processed template
};
// Prints the case's name in a failure in place of the bytes of the struct. It stands beside
// LineCase so that GoogleTest finds it.
void PrintTo(const LineCase &c, std::ostream *os) { *os << c.name; }

class TemplateLines : public ::testing::TestWithParam<LineCase> {};

// Compares the finished template twice, as left in the list and as shown line by line, so a line
// that is dropped must be missing from both.
TEST_P(TemplateLines, ProcessedTemplate)
{
    const LineCase &c = GetParam();
    const RunResult r = RunEngine(c.in);
    EXPECT_EQ(r.result, CncTemplateEngine::Result::Completed);
    EXPECT_EQ(r.def, c.def) << c.name;
    EXPECT_EQ(r.shown, c.def) << c.name;   // every finished line is shown
}

// Slots explain most results: a line takes the next one unless a mark prevents it. In the sharing
// case "?" gives slot 1 back after the first line, so the second line writes the L value 2.5 of
// tool 1, and the third goes on to tool 2 with 4.000. In the decimals case 7.126 is rounded to two
// places and written as "7,13"; the next line has no comma mark but keeps the two places, giving
// "7.13". In the suffix case the negated L holds for one line: tool 5 gives -2.000, tool 6 gives
// 4.000 again.
INSTANTIATE_TEST_SUITE_P(
    Markers, TemplateLines,
    ::testing::Values(
        LineCase{"values of the slot's tool", {{"", "", "T^ D& L" + C_cedil}, Tool3}, {"", "", "T3 D12.500 L-0.250"}},
        LineCase{"signs always written",
                 {{"", "", "T^ D!& L" + i_grave + C_cedil}, Tool3},
                 {"", "", "T3 D+12.500 L-0.250 "}},
        LineCase{"decimals and comma; later lines keep the decimals",
                 {{"@" + e_circ + "2" + e_umlaut + "X&", "@X&"}, {{1, {"7.126", "1", ""}}, {2, {"7.126", "1", ""}}}},
                 {"X7,13", "X7.13"}},
        LineCase{"a value without a point keeps no comma",
                 {{"@" + e_circ + "0" + e_umlaut + "X&"}, {{1, {"13", "1", ""}}}},
                 {"X13"}},
        LineCase{"blanks after the tool number",
                 {{"", "", "T^" + a_umlaut + "05 X"}, Tool3},
                 {"", "", "T3      X"}},
        LineCase{"blanks before the tool number",
                 {{"", "", "T" + a_grave + "05^ X"}, Tool3},
                 {"", "", "T     3 X"}},
        LineCase{"zero-filled tool numbers",
                 {{"", "", "", "", "T" + c_cedil + "3", "T" + u_umlaut + "3"}, {{5, {"1", "1", ""}}, {6, {"1", "1", ""}}}},
                 {"", "", "", "", "T005", "T006"}},
        LineCase{"a second zero-filled number takes the same tool",
                 {{"T" + u_umlaut + "2 D" + u_umlaut + "3"}, {{1, {"1", "1", ""}}}},
                 {"T01 D001"}},
        LineCase{"comment cut and filled to its width",
                 {{"@|10", "@|10"}, {{1, {"1", "1", "FRESA D20 LUNGA"}}, {2, {"1", "1", "PUNTA"}}}},
                 {"FRESA D20 ", "PUNTA     "}},
        LineCase{"two lines share a tool, the next goes on",
                 {{"G10 P^ X&?", "G10 P^ Z" + C_cedil, "G10 P^ Z" + C_cedil}, {{1, {"1.5", "2.5", ""}}, {2, {"3", "4", ""}}}},
                 {"G10 P1 X1.500", "G10 P1 Z2.500", "G10 P2 Z4.000"}},
        LineCase{"suffix .1 and L negated once after the mark",
                 {{"", "", "", "", "T^" + e_grave, "T^ L" + C_cedil, "T^ L" + C_cedil},
                  {{5, {"1", "2", ""}}, {6, {"3", "4", ""}}}},
                 {"", "", "", "", "T5", "T5.1 L-2.000", "T6 L4.000"}},
        LineCase{"values by tool number",
                 {{e_acute + "003 " + a_circ + "003 X&"}, Tool3},
                 {"12.500 -0.250 X12.500"}},
        LineCase{"data markers without a tool read nothing",
                 {{"X& Y" + C_cedil + " C|03."}, Tool3},
                 {"X0.000 Y0.000 C   ."}},
        LineCase{"has-data flag", {{"T^ " + i_umlaut, i_umlaut}, {{1, {"1", "1", ""}}}}, {"T1 1", "0"}},
        LineCase{"the previous line's tool", {{"O1" + pound, "T^"}, {{1, {"1", "1", ""}}}}, {"O1", "T1"}},
        LineCase{"the kept mark stays", {{"N" + section}, {}}, {"N" + section}},
        LineCase{"a width that is no number: the marker alone goes",
                 {{"T^" + a_umlaut + "x5"}, {{1, {"1", "1", ""}}}},
                 {"T1x5"}},
        LineCase{"empty slots in every-slot mode give zero values",
                 {{"T^ D&", "T^ D&"}, {{2, {"1", "1", ""}}}},
                 {"T1 D0.000", "T2 D1.000"}},
        LineCase{"a waiting line takes the next filled slot and goes past the last",
                 {{"T" + c_cedil + "1", "T" + c_cedil + "1", "T" + c_cedil + "1"}, {{1, {"1", "1", ""}}, {3, {"1", "1", ""}}}},
                 {"T1", "T3"}},
        LineCase{"a waiting line that takes its slot back ends",
                 {{pound + "T" + c_cedil + "1", "N2"}, {{2, {"1", "1", ""}}}},
                 {"N2"}},
        LineCase{"empty slots without collecting drop their lines",
                 {{"T^", "T^", "T^"}, {{1, {"1", "1", ""}}, {3, {"1", "1", ""}}}, CncRange::Preset, false},
                 {"T1", "T3"}},
        LineCase{"an empty slot's shared-tool mark still gives the slot back",
                 {{"T^?", "T^"}, {{2, {"1", "1", ""}}}, CncRange::Selected, true},
                 {"T0", "T1"}}));

TEST(CncTemplate, BlankAndZeroFilling)
{
    // Blank filling goes to one character more than the width: "12" with 5 becomes six characters
    // long, and "123" with 2 is already full. The flag puts the blanks in front.
    EXPECT_EQ(CncTemplateEngine::BlankFill("12", 5, false), "12    ");
    EXPECT_EQ(CncTemplateEngine::BlankFill("12", 2, true), " 12");
    EXPECT_EQ(CncTemplateEngine::BlankFill("123", 2, false), "123");
    // A negative width leaves the text as it is.
    EXPECT_EQ(CncTemplateEngine::BlankFill("12", -1, false), "12");
    // Zero filling goes to exactly the width, and a longer number is not cut.
    EXPECT_EQ(CncTemplateEngine::ZeroFill("5", 3), "005");
    EXPECT_EQ(CncTemplateEngine::ZeroFill("1234", 3), "1234");
}

TEST(CncTemplate, SelectedRangeCollectsOnlyLinesWithData)
{
    Input in;
    in.tools = {{1, {"1.25", "2", ""}}, {3, {"3.5", "4", ""}}};
    in.range = CncRange::Selected;
    in.collect = true;
    // The mark after the header keeps it from using a slot, so the ten lines below start at tool
    // 1.
    in.templ << "O1000" + pound;
    for (int i = 0; i < 10; ++i) in.templ << "T^ D&";
    RunResult r = RunEngine(in);
    EXPECT_EQ(r.file, QStringList({"T1 D1.250", "T3 D3.500"}));
    // Lines of empty slots stay in the template but are not sent; the header is sent.
    EXPECT_EQ(r.def.size(), 11);
    // Index 0 is the header and index 1 is tool 1, so this is the line of empty slot 2, written
    // with a zero value.
    EXPECT_EQ(r.def[2], "T2 D0.000");
    EXPECT_EQ(r.sent, QStringList({"O1000", "T1 D1.250", "T3 D3.500"}));

    in.templ[0] = "O1000";   // the header takes tool 1's slot
    r = RunEngine(in);
    // With the header on slot 1, the first "T^" line gets empty slot 2 and the second gets tool 3.
    // Tool 1's values therefore appear nowhere.
    EXPECT_EQ(r.file, QStringList({"T3 D3.500"}));
}

TEST(CncTemplate, PresetMergesLinesWithDataIntoTheMergeFile)
{
    Input in;
    in.tools = {{1, {"1", "2", ""}}};
    in.range = CncRange::Preset;
    in.collect = true;
    in.mergeFile = {"AAAA tail0", "BBBB tail1", "CCCC"};
    // The two digits are a position counted from 1: the sixth character of "AAAA tail0" is the
    // "t", so "tail0" is put in at the closing mark.
    in.templ = {"X^ " + u_grave + "06" + degree, "Y^ " + u_grave + "06" + degree};
    const RunResult r = RunEngine(in);
    // Template lines and merge lines are paired by position. Tool 2 has no data, so the second
    // merge line stays "BBBB tail1", although the template itself shows "Y2 tail1".
    EXPECT_EQ(r.file, QStringList({"X1 tail0", "BBBB tail1", "CCCC"}));
    EXPECT_EQ(r.def, QStringList({"X1 tail0", "Y2 tail1"}));
    EXPECT_EQ(r.sent, QStringList({"X1 tail0"}));
}

TEST(CncTemplate, MergeTailKeepsTheSameToolMark)
{
    Input in;
    in.tools = {{1, {"1", "2", ""}}};
    in.range = CncRange::Preset;
    in.collect = true;
    in.mergeFile = {"N1 OLD", "N2 OLD"};
    in.templ = {u_grave + "04P^ " + degree + "ignored" + e_grave, "P^"};
    const RunResult r = RunEngine(in);
    // From its fourth character "N1 OLD" gives "OLD", which replaces "ignored". The same-tool mark
    // behind that text still counts, so the next line repeats tool 1 with the suffix .1.
    EXPECT_EQ(r.def, QStringList({"P1 OLD", "P1.1"}));
    // Outside the merge range the marker goes and the text stays.
    in.range = CncRange::All;
    EXPECT_EQ(RunEngine(in).def, QStringList({"P1 ignored", "P1.1"}));
}

TEST(CncTemplate, EveryRangeOnlyLineIsHeldBackElsewhere)
{
    // The "%" line uses slot 1 like any other, which is why the one tool has number 2.
    Input in{{"%" + a_ring, "T^"}, {{2, {"1", "1", ""}}}};
    EXPECT_EQ(RunEngine(in).sent, QStringList({"%", "T2"}));
    in.range = CncRange::Selected;
    in.collect = true;
    EXPECT_EQ(RunEngine(in).sent, QStringList({"T2"}));
}

TEST(CncTemplate, SequencesAroundTheProgram)
{
    Input in{{"N1", "T^"}, {{2, {"1", "1", ""}}}};
    // In order: two texts at the start, one before and one after each line sent, and two at the
    // end.
    in.sequences = {"S1", "S2", "<", ">", "E1", "E2"};
    const RunResult r = RunEngine(in);
    EXPECT_EQ(r.sent, QStringList({"S1", "S2", "<", "N1", ">", "<", "T2", ">", "E1", "E2"}));

    // A line held back sends neither its prefix nor its suffix; the end still goes out.
    in.range = CncRange::Selected;
    in.collect = true;
    in.templ = {"%" + a_ring};
    // The single line is marked for the full range, so in the selected range the start and end
    // texts follow each other directly.
    EXPECT_EQ(RunEngine(in).sent, QStringList({"S1", "S2", "E1", "E2"}));

    in.templ.clear();   // no lines: the sequences alone
    EXPECT_EQ(RunEngine(in).sent, QStringList({"S1", "S2", "E1", "E2"}));
}

TEST(CncTemplate, StopEndsAfterTheLineWithoutEndSequences)
{
    Input in{{"N1", "N2", "N3"}, {}};
    in.sequences = {"S", "", "", "", "E", ""};
    // The stop is asked for after a line has been finished, so "N2" still goes out and "N3" does
    // not. The end text "E" is left out as well.
    in.stopAfterLines = 2;
    const RunResult r = RunEngine(in);
    EXPECT_EQ(r.result, CncTemplateEngine::Result::Stopped);
    EXPECT_EQ(r.sent, QStringList({"S", "N1", "N2"}));
    EXPECT_EQ(r.def, QStringList({"N1", "N2", "N3"}));
}

} // namespace
