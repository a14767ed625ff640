// Labels and the tool list: layouts on the recording canvas, the label grid and its
// remembered position, the print command's choices, the label position window, the main
// window's print button and one real PDF job.
#include "common/Variabili.h"
#include "forms/DialogService.h"
#include "forms/NumberText.h"
#include "labels/PrintRoutines.h"
#include "labels/ToolPrinting.h"
#include "platform/printing/PdfText.h"
#include "printing/QtCanvas.h"
#include "printing/RecordingCanvas.h"
#include "records/StationDatabases.h"
#include "station/StationTestSupport.h"
#include "windows/EtiQv.h"
#include "windows/main/main.h"

#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <gtest/gtest.h>

using printing::CanvasCall;
using stationtest::WorkFolder;

namespace {

// The part of a recorded canvas call that a layout test compares: the text, where it starts, its
// point size and its weight. The page is left out, so a test that cares about pages has to ask the
// canvas separately.
struct Drawn {
    QString text;
    int x, y, size;
    bool bold;
};

// Keeps the order of the calls, since expectDrawn compares entry by entry; drawing the same texts
// in another order counts as a difference.
std::vector<Drawn> drawn(const std::vector<CanvasCall> &texts)
{
    std::vector<Drawn> out;
    for (const auto &c : texts) out.push_back({c.text, c.x, c.y, c.size, c.bold});
    return out;
}

// Compares the recorded texts with the expected ones in drawing order. The size check comes first
// because the loop indexes both lists with one counter. A failed ASSERT leaves only this helper,
// so the calling test still runs its remaining checks.
void expectDrawn(const std::vector<CanvasCall> &texts, const std::vector<Drawn> &expected)
{
    const auto got = drawn(texts);
    ASSERT_EQ(got.size(), expected.size());
    for (std::size_t i = 0; i < got.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(got[i].text, expected[i].text);
        EXPECT_EQ(got[i].x, expected[i].x);
        EXPECT_EQ(got[i].y, expected[i].y);
        EXPECT_EQ(got[i].size, expected[i].size);
        EXPECT_EQ(got[i].bold, expected[i].bold);
    }
}

// Station state and the tool list of machine M1: assembly A1 (its record, tools 7 and 12),
// a tool of another assembly and one of another machine. Labels 35 x 70 mm, 3 across, 8 down.
class Printing : public ::testing::Test {
protected:
    // Runs before each test. The rows go into the database file first and the tables are opened
    // after that, so the open tables hold them from the start. The label position is not set here:
    // Variabili is global, so a test that prints labels sets it with at().
    void SetUp() override
    {
        // Every message text is its own index, so "M134" on the canvas proves that message 134 was
        // used, whatever the language files say.
        for (int i = 0; i < MessageTextCount; ++i) Variabili.MessageTexts[std::size_t(i)] = QStringLiteral("M%1").arg(i);
        for (int i = 0; i < HintTextCount; ++i) Variabili.HintTexts[std::size_t(i)] = QStringLiteral("H%1").arg(i);
        // At the 10 pixels per mm of the recording canvas one label is 700 pixels wide and 350
        // high; the expected coordinates below are built on these two steps.
        Variabili.LabelHeight = 35;
        Variabili.LabelWidth = 70;
        Variabili.LabelsAcross = 3;
        Variabili.LabelsDown = 8;
        select("M1", "A1", "");
        // The tool numbers are text. The record whose Utensile equals the assembly's own name
        // stands for the assembly itself and gets neither a label nor a list entry. The B2 and M2
        // rows must never show up in the output for M1 and A1.
        addTools("('M1','A1','A1','assembly',1,1,'HOLDER'), ('M1','A1','7','drill',5,12.5,'HSS D5'),"
                 "('M1','B2','3','other',1,1,''), ('M2','A1','4','other machine',1,1,''),"
                 "('M1','A1','72','mill',-25.25,100,'')");
        ASSERT_TRUE(db.Open(work.path()));
        tools().First();
        // Drops whatever the canvas recorded before the test proper, so calls.front() is the first
        // call of the job under test.
        printer.canvas.calls.clear();
        // A fixed date makes the page line of the list the same on every day the test runs.
        job.Today = QDate(2026, 12, 31);
    }
    // Takes one or more value groups in parentheses, separated by commas, in the column order
    // given below. They are written to the file behind the open tables, so a test that adds rows
    // after SetUp calls reopen() before printing.
    void addTools(const QString &values)
    {
        ASSERT_TRUE(stationtest::ExecSql(work.file(ToolListFile),
                                         "INSERT INTO TabLista (Macchina, Assieme, Utensile, Commento, QuotaX, QuotaY, "
                                         "Modello) VALUES " + values));
    }
    // Closes and opens the tables again, so that rows added since SetUp are read.
    void reopen()
    {
        db.CloseTables();
        ASSERT_TRUE(db.Open(work.path()));
    }
    // Sets the global selection that the print command reads. An empty tool with a machine and an
    // assembly leads to the question between labels and list; a tool leads straight to a single
    // label.
    static void select(const QString &m, const QString &a, const QString &t)
    {
        Variabili.SelectedMachine = m;
        Variabili.SelectedAssembly = a;
        Variabili.SelectedTool = t;
    }
    // Sets the position of the next label, both counted from 0; -1 means that none has been chosen
    // yet.
    static void at(int column, int row)
    {
        Variabili.LabelColumn = column;
        Variabili.LabelRow = row;
    }
    dataset::Table &tools() { return db.TabellaUtensili; }
    // The print command with the edit panel's texts; counts the label window's showings.
    void command(const QString &tool = "12", const QString &d = "25.400", const QString &l = "100.000")
    {
        // The first callback plays the edit panel and fills in the three texts. The second plays
        // the label window: it counts the call and sets a position only when the prepared column
        // is 0 or more. With a negative column both the column and the row stay as they were, as
        // if the operator had closed the window without choosing.
        job.PrintCommand(
            tools(), [&](QString &t, QString &dt, QString &lt) { t = tool; dt = d; lt = l; },
            [&] { ++positionAsked; if (positionAnswer.first >= 0) at(positionAnswer.first, positionAnswer.second); });
    }
    printing::RecordingCanvas &canvas() { return printer.canvas; }

    // The folder is declared before the database, so it is destroyed after it and the files
    // outlast the object that has them open.
    WorkFolder work;
    StationDatabases db;
    forms::ScopedDialogs dialogs;
    printing::ScopedPrinter printer;
    ToolPrinting job;
    int positionAsked = 0;
    std::pair<int, int> positionAnswer{-1, -1};
};

// One label at column 1, row 2: x0 = 1 x 10 px/mm x 70 mm, y0 = 2 x 10 x 35.
TEST_F(Printing, SingleLabelFromTheEditPanel)
{
    // The table has no tool 12. The label still prints, because a single label takes its texts
    // from the edit panel and not from the tool list.
    select("M1", "A1", "12");
    at(1, 2);
    dialogs.script.answerPrinter(true);
    command();
    const auto &c = canvas();
    ASSERT_EQ(c.calls.front().kind, CanvasCall::Title);
    EXPECT_EQ(c.calls.front().text, "M100 A1");
    EXPECT_EQ(job.Hlinea, 24);
    EXPECT_DOUBLE_EQ(job.PrinterPixelsPerMm, 10.0);
    // The texts start 3 pixels inside the label, 700 + 3 = 703. The 18-point title takes 36
    // pixels, so the next line is at 736; after that each 10-point line adds Hlinea, 24, giving
    // 760 and 784. The machine shares the line of the tool number, 110 pixels from the label's
    // left edge.
    expectDrawn(c.texts(), {{"M134", 703, 700, 18, true},
                            {" T 12", 703, 736, 10, true},
                            {"MAC: M1", 700 + 110, 736, 10, true},
                            {"D  =25.400", 703, 760, 10, true},
                            {"L  =100.000", 703, 784, 10, true}});
    EXPECT_EQ(c.count(CanvasCall::BeginDoc), 1);
    EXPECT_EQ(c.count(CanvasCall::EndDoc), 1);
    EXPECT_EQ(c.calls.back().kind, CanvasCall::EndDoc);
    EXPECT_EQ(c.pages(), 1);
    // The remembered position has moved one column on, ready for the next label on the same sheet.
    EXPECT_EQ(Variabili.LabelColumn, 2);
    EXPECT_EQ(Variabili.LabelRow, 2);
    EXPECT_EQ(positionAsked, 0);
    ASSERT_EQ(dialogs.script.asked.size(), 1u);   // only the set-up dialog: no question
    EXPECT_EQ(dialogs.script.asked[0].kind, forms::AskedDialog::PrinterSetup);
}

// Drives BeginLabels, PrintLabel and EndPrinting directly, one label per case, and checks where
// the next one would go. Columns fill first, then rows: from column 1 the next is column 2, and
// from column 2, the last of three, it is column 0 of the row below.
TEST_F(Printing, GridAdvanceAndNewSheet)
{
    struct Case {
        int column, row, nextColumn, nextRow, pages;
    } cases[] = {
        {0, 0, 1, 0, 1},
        {1, 3, 2, 3, 1},
        {2, 3, 0, 4, 1},
        {2, 7, 0, 0, 2},   // the sheet's last label: a new page, left empty
        {5, 2, 0, 3, 1},   // past the edge of a sheet made narrower since
    };
    for (const Case &k : cases) {
        // Column and row as one number for the failure message: column 2, row 7 shows as 27.
        SCOPED_TRACE(k.column * 10 + k.row);
        canvas().clear();
        at(k.column, k.row);
        ASSERT_TRUE(job.BeginLabels());
        job.PrintLabel("1", "1", "1", "D");
        job.EndPrinting();
        EXPECT_EQ(Variabili.LabelColumn, k.nextColumn);
        EXPECT_EQ(Variabili.LabelRow, k.nextRow);
        EXPECT_EQ(canvas().pages(), k.pages);
        // Holds for every case: either there is no second page, or it was opened by the sheet's
        // last label and nothing has been drawn on it.
        EXPECT_TRUE(canvas().textsOnPage(2).empty());
    }
}

// Yes: a label per tool of the assembly, D and L in fixed form; the next job goes on where
// this one stopped.
TEST_F(Printing, AssemblyLabelsAndTheRememberedPosition)
{
    // Column 1 of the bottom row leaves exactly two places on the sheet, one for each of the tools
    // 7 and 72.
    at(1, 7);
    dialogs.script.answer(forms::MsgResult::Yes);
    dialogs.script.answerPrinter(true);
    command();
    // Two dialogs in this order: the question whether to print labels, then the printer set-up.
    ASSERT_EQ(dialogs.script.asked.size(), 2u);
    EXPECT_EQ(dialogs.script.asked[0].text, "M86");
    EXPECT_EQ(dialogs.script.asked[0].caption, Variabili.ProgramTitle);
    EXPECT_EQ(dialogs.script.asked[0].icon, forms::MsgIcon::Question);
    // D and L come from the table as numbers here and are written with the locale's decimal
    // separator, so the expected texts are put together with it. The single label above shows the
    // panel's texts unchanged.
    const QChar sep = forms::LocaleDecimalSeparator();
    QStringList seen;
    // Packs each text as text@x,y and its page, so one list comparison covers content, place, page
    // and order.
    for (const auto &t : canvas().texts()) seen << QString("%1@%2,%3p%4").arg(t.text).arg(t.x).arg(t.y).arg(t.page);
    const QString d5 = QString("D  =5") + sep + "000", l12 = QString("L  =12") + sep + "500";
    const QString d25 = QString("D  =-25") + sep + "250", l100 = QString("L  =100") + sep + "000";
    EXPECT_EQ(seen, QStringList({"M134@703,2450p1", " T 7@703,2486p1", "MAC: M1@810,2486p1", d5 + "@703,2510p1",
                                 l12 + "@703,2534p1",
                                 // the sheet's last position, then a new sheet
                                 "M134@1403,2450p1", " T 72@1403,2486p1", "MAC: M1@1510,2486p1",
                                 d25 + "@1403,2510p1", l100 + "@1403,2534p1"}));
    // The second label filled the last place, so a second page was begun although both labels are
    // on the first.
    EXPECT_EQ(canvas().pages(), 2);
    EXPECT_EQ(canvas().count(CanvasCall::EndDoc), 1);
    EXPECT_EQ(Variabili.LabelColumn, 0);
    EXPECT_EQ(Variabili.LabelRow, 0);

    // The next job, a single label, starts at the top left of the new sheet.
    canvas().clear();
    // With a tool selected no question comes up, so only the printer answer is prepared.
    select("M1", "A1", "7");
    dialogs.script.answerPrinter(true);
    command("7");
    ASSERT_FALSE(canvas().texts().empty());
    // Column 0, row 0: x is only the 3-pixel inset and y is 0. Had the position not been carried
    // over, the label would lie elsewhere.
    EXPECT_EQ(canvas().texts()[0].x, 3);
    EXPECT_EQ(canvas().texts()[0].y, 0);
    EXPECT_EQ(Variabili.LabelColumn, 1);
    EXPECT_EQ(positionAsked, 0);
}

// Each case stops the command at a different point, and the canvas must stay untouched: no title,
// no document begun. The cases also fix the order of the steps. A cancelled set-up means that the
// label window is not shown, and labels for a whole assembly never show it, even when no position
// is known.
TEST_F(Printing, NothingIsPrintedWithoutSetUpOrPosition)
{
    struct Case {
        const char *name;
        QString tool;
        // No value means that the question must not appear, because a tool is selected; the
        // expected number of dialogs follows from this.
        std::optional<forms::MsgResult> question;
        bool printerOk;
        std::pair<int, int> position;
        std::pair<int, int> answer;   // the label window's choice, -1 = none
        int asked;                    // the label window shown
    } cases[] = {
        {"list, set-up cancelled", "", forms::MsgResult::No, false, {0, 0}, {-1, -1}, 0},
        {"assembly labels, set-up cancelled", "", forms::MsgResult::Yes, false, {0, 0}, {-1, -1}, 0},
        {"assembly labels, no position", "", forms::MsgResult::Yes, true, {-1, -1}, {0, 0}, 0},
        {"single label, set-up cancelled", "7", std::nullopt, false, {-1, -1}, {0, 0}, 0},
        {"single label, no position chosen", "7", std::nullopt, true, {-1, -1}, {-1, -1}, 1},
        {"single label, column left at -1", "7", std::nullopt, true, {-1, -1}, {-1, 0}, 1},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.name);
        // The rounds share one canvas, one dialog script and one counter, so all three are reset
        // before each case.
        canvas().clear();
        dialogs.script.asked.clear();
        positionAsked = 0;
        select("M1", "A1", k.tool);
        at(k.position.first, k.position.second);
        positionAnswer = k.answer;
        if (k.question) dialogs.script.answer(*k.question);
        dialogs.script.answerPrinter(k.printerOk);
        command();
        EXPECT_TRUE(canvas().calls.empty());
        EXPECT_EQ(positionAsked, k.asked);
        EXPECT_EQ(dialogs.script.asked.size(), k.question ? 2u : 1u);
        // No prepared answer may be left over. This proves that the dialogs were really shown, and
        // keeps an unused answer from slipping into the next case.
        EXPECT_EQ(dialogs.script.pending(), 0u);
    }
    // No machine selected: nothing at all, not even the set-up dialog.
    dialogs.script.asked.clear();
    // The case before left the column at -1, but the missing machine already ends the command
    // before any dialog.
    select("", "", "");
    command();
    EXPECT_TRUE(dialogs.script.asked.empty());
    EXPECT_TRUE(canvas().calls.empty());
}

// With only a machine selected the command prints a single label without asking the question. The
// position chosen in the label window is used at once by the same command: column 1, row 1 gives x
// = 700 + 3 and y = 350.
TEST_F(Printing, LabelWindowChoiceThenLabel)
{
    select("M1", "", "");
    at(-1, -1);
    positionAnswer = {1, 1};
    dialogs.script.answerPrinter(true);
    command();
    EXPECT_EQ(positionAsked, 1);
    ASSERT_EQ(canvas().texts().size(), 5u);
    EXPECT_EQ(canvas().texts()[0].x, 703);
    EXPECT_EQ(canvas().texts()[0].y, 350);
    // The title is the message, a blank and the assembly; with no assembly the blank remains.
    EXPECT_EQ(canvas().calls.front().text, "M100 ");
}

TEST_F(Printing, PrinterThatWillNotStartIsReported)
{
    // Makes the canvas refuse to begin the document, after the set-up dialog has been accepted.
    canvas().failBegin = true;
    at(0, 0);
    dialogs.script.answerPrinter(true);
    select("M1", "A1", "7");
    command();
    EXPECT_EQ(canvas().count(CanvasCall::Text), 0);
    EXPECT_EQ(Variabili.LabelColumn, 0);   // no label went out, the position stays
    // The set-up dialog and then the message about the failure. The wording is left open, only an
    // empty text would fail.
    ASSERT_EQ(dialogs.script.asked.size(), 2u);
    EXPECT_EQ(dialogs.script.asked[1].kind, forms::AskedDialog::ShowMessage);
    EXPECT_FALSE(dialogs.script.asked[1].text.isEmpty());
}

// Header: "A1 M1" right-aligned in 18-point bold at y = Hlinea; the page line and its rule at
// 36 + 24; entries from 60 + 24 + 12 on, three line pitches each.
TEST_F(Printing, ToolListLayout)
{
    // "No" to the question about labels chooses the list.
    dialogs.script.answer(forms::MsgResult::No);
    dialogs.script.answerPrinter(true);
    command();
    const auto &c = canvas();
    EXPECT_EQ(c.calls.front().text, "M100 A1");
    const QString page = PageLineText(1, QDate(2026, 12, 31));
    EXPECT_TRUE(page.startsWith("  Pag: 1    "));
    EXPECT_TRUE(page.endsWith(QLocale::system().toString(QDate(2026, 12, 31), QLocale::ShortFormat) + "    "));
    // c1 = 7 x 10, c2 = c1 + 15 x 10, c3 = c2 + 15 x 10, c4 = c3 + 35 x 10
    expectDrawn(c.texts(), {{"A1 M1", 2000 - 5 * 19, 24, 18, true},
                            {page, 0, 60, 10, true},
                            {" T  7", 0, 96, 10, true},
                            {"D     5.000", 70, 96, 10, false},
                            {"L   12.500", 220, 96, 10, false},
                            {"drill", 370, 96, 10, false},
                            {"HSS D5", 370, 120, 10, false},
                            {"M1", 720, 120, 10, false},
                            {" T 72", 0, 168, 10, true},
                            {"D    -25.250", 70, 168, 10, false},
                            {"L   100.000", 220, 168, 10, false},
                            {"mill", 370, 168, 10, false},
                            {"", 370, 192, 10, false},
                            {"M1", 720, 192, 10, false}});
    // One rule for the single page. It begins where the page line ends, at 11 pixels per
    // character, and runs to the right edge at 2000.
    ASSERT_EQ(c.lines().size(), 1u);
    EXPECT_EQ(c.lines()[0].fromX, int(page.size()) * 11);
    EXPECT_EQ(c.lines()[0].fromY, 60);
    EXPECT_EQ(c.lines()[0].x, 2000);
    EXPECT_EQ(c.lines()[0].y, 60);
    EXPECT_EQ(c.pages(), 1);
    EXPECT_EQ(c.count(CanvasCall::EndDoc), 1);
    // Where a third entry would start: the second is at 168 and takes three pitches of 24, so 168
    // + 72 = 240.
    EXPECT_EQ(job.Hstampato, 240);
}

// The page breaks before an entry when fewer than three line pitches are left below Hstampato.
TEST_F(Printing, ToolListPageBreak)
{
    // Both heights lie right at the limit. The second entry starts at 168 and needs 72 pixels: a
    // height of 240 just holds it, 239 does not. It then moves to page 2 and stands at 96, below
    // the repeated header, like the first entry of any page.
    struct Case {
        int height, pages, secondEntryY;
    } cases[] = {{240, 1, 168}, {239, 2, 96}};
    for (const Case &k : cases) {
        SCOPED_TRACE(k.height);
        canvas().clear();
        canvas().height = k.height;
        dialogs.script.answer(forms::MsgResult::No);
        dialogs.script.answerPrinter(true);
        command();
        EXPECT_EQ(canvas().pages(), k.pages);
        const auto texts = canvas().texts();
        auto second = std::find_if(texts.begin(), texts.end(), [](const CanvasCall &t) { return t.text == " T 72"; });
        ASSERT_NE(second, texts.end());
        EXPECT_EQ(second->y, k.secondEntryY);
        // The entry is on the last page in both cases, which is page 1 or page 2.
        EXPECT_EQ(second->page, k.pages);
        if (k.pages == 2) {
            const auto page2 = canvas().textsOnPage(2);
            ASSERT_GE(page2.size(), 2u);
            // The new page repeats the heading, and its page line carries the new number.
            EXPECT_EQ(page2[0].text, "A1 M1");
            EXPECT_EQ(page2[1].text, PageLineText(2, QDate(2026, 12, 31)));
        }
    }
}

TEST_F(Printing, ToolNumberThatIsNoIntegerStopsTheList)
{
    // The rows come back in text order, so "20" stands before "5X" and "5X" before "7". One good
    // entry is therefore printed before the bad number is met.
    addTools("('M1','A1','5X','bad',1,1,''), ('M1','A1','20','before',1,1,'')");
    reopen();
    dialogs.script.answer(forms::MsgResult::No);
    dialogs.script.answerPrinter(true);
    command();
    QStringList numbers;
    for (const auto &t : canvas().texts())
        if (t.text.startsWith(" T ")) numbers << t.text;
    // Nothing follows the bad number: tools 7 and 72 are valid but are no longer reached.
    EXPECT_EQ(numbers, QStringList({" T 20"}));   // table order: 20, 5X, 7, 72
    // The document is still closed after the error, exactly once and as the last call, so the
    // printer is not left in an open job.
    EXPECT_EQ(canvas().count(CanvasCall::EndDoc), 1);
    EXPECT_EQ(canvas().calls.back().kind, CanvasCall::EndDoc);
    // The question, the printer set-up and the error message.
    ASSERT_EQ(dialogs.script.asked.size(), 3u);
    EXPECT_EQ(dialogs.script.asked[2].text, "'5X' is not a valid integer value");
    EXPECT_EQ(dialogs.script.asked[2].icon, forms::MsgIcon::Error);
}

// Three decimals, rounded, padded on the left to six characters; a longer number is not cut. 5
// becomes " 5.000", while -123456.123 keeps all its eleven characters. The separator is a point
// here, unlike on the labels of an assembly.
TEST(ToolListNumbers, RightAlignedWithAPoint)
{
    EXPECT_EQ(ListNumberText(5), " 5.000");
    EXPECT_EQ(ListNumberText(-0.5), "-0.500");
    EXPECT_EQ(ListNumberText(123.4567), "123.457");
    EXPECT_EQ(ListNumberText(-123456.123), "-123456.123");
}

// Numbers run from 1, along the rows. Number 5 on a sheet three across gives column (5 - 1) mod 3
// = 1 and row (5 - 1) / 3 = 1; 24 gives column 2, row 7, the last of 3 x 8. Blanks around the
// number are accepted, a fraction is not, and neither is a sheet with no columns.
TEST(LabelPosition, NumberToGridPosition)
{
    struct Case {
        const char *text;
        int across, down;
        bool taken;
        int column, row;
    } cases[] = {
        {"1", 3, 8, true, 0, 0},  {"5", 3, 8, true, 1, 1}, {"3", 3, 8, true, 2, 0}, {"24", 3, 8, true, 2, 7},
        {" 4 ", 3, 8, true, 0, 1},
        {"0", 3, 8, false, 0, 0},   // no position: the column stays at -1, no label
        {"25", 3, 8, false, 0, 0},  // beyond the sheet
        {"-5", 3, 8, false, 0, 0},  {"", 3, 8, false, 0, 0}, {"-", 3, 8, false, 0, 0},
        {"2.5", 3, 8, false, 0, 0}, {"1", 0, 8, false, 0, 0},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.text);
        // Both start at -1 so that a refused text shows: the function must leave them alone when
        // it returns false.
        int column = -1, row = -1;
        EXPECT_EQ(LabelPositionFromNumber(k.text, k.across, k.down, column, row), k.taken);
        EXPECT_EQ(column, k.taken ? k.column : -1);
        EXPECT_EQ(row, k.taken ? k.row : -1);
    }
}

// Calls the window's handlers directly, without showing it, then sends real key events to the edit
// field to prove that the key filter is connected.
TEST(LabelWindow, OpeningKeysAndChoice)
{
    WorkFolder work;
    for (int i = 0; i < MessageTextCount; ++i) Variabili.MessageTexts[std::size_t(i)] = QStringLiteral("M%1").arg(i);
    for (int i = 0; i < HintTextCount; ++i) Variabili.HintTexts[std::size_t(i)] = QStringLiteral("H%1").arg(i);
    Variabili.LabelsAcross = 3;
    Variabili.LabelsDown = 8;
    TFormEti form;
    // The constructor enters the window in the global pointer.
    EXPECT_EQ(FormEti, &form);
    EXPECT_EQ(form.windowTitle(), Variabili.ProgramTitle);
    // FormShow has to clear the number left from the last time the window was open.
    form.NumEti->setText("old");
    form.FormShow();
    EXPECT_EQ(form.windowTitle(), "M55");
    EXPECT_EQ(form.NumEti->text(), "");
    EXPECT_EQ(form.NumEti->toolTip(), "H49");
    EXPECT_EQ(form.LbLEti->text(), "M56");
    EXPECT_EQ(form.CmdUscita->text(), "M48");
    EXPECT_EQ(form.Sheet().size(), QSize(273, 497));
    // Numbers in black at (40 c, 40 r): something dark near the first and the last position.
    auto darkNear = [&](int x, int y) {
        // Looks for one dark pixel in a square of 30 x 30 to the right of and below the point, so
        // the test does not depend on the font's exact shapes.
        for (int dy = 0; dy < 30; ++dy)
            for (int dx = 0; dx < 30; ++dx)
                if (qGray(form.Sheet().pixel(x + dx, y + dy)) < 100) return true;
        return false;
    };
    EXPECT_TRUE(darkNear(40, 40));
    // Third column and eighth row, counted from 1: 40 x 3 and 40 x 8.
    EXPECT_TRUE(darkNear(120, 320));
    EXPECT_FALSE(darkNear(160, 40));   // no fourth column

    // Digits, "-", "." and backspace pass; other keys are swallowed.
    for (const char *key : {"1", "9", "-", ".", "\b", "a", " ", ","}) {
        QChar k = QLatin1Char(key[0]);
        form.NumEtiKeyPress(k);
        // A refused key comes back as the null character; an accepted one is unchanged.
        EXPECT_EQ(k.isNull(), QByteArray("a ,").contains(key[0])) << key;
    }
    QKeyEvent letter(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, "a");
    QKeyEvent digit(QEvent::KeyPress, Qt::Key_5, Qt::NoModifier, "5");
    QCoreApplication::sendEvent(form.NumEti, &letter);
    QCoreApplication::sendEvent(form.NumEti, &digit);
    EXPECT_EQ(form.NumEti->text(), "5");

    // The number 5 left by the key events becomes column 1, row 1.
    form.BitBtn2Click();
    EXPECT_EQ(Variabili.LabelRow, 1);
    EXPECT_EQ(Variabili.LabelColumn, 1);
    // setText does not pass through the key filter, so this text reaches the OK handler, which has
    // to refuse it itself.
    form.NumEti->setText("x");
    form.BitBtn2Click();   // no number: nothing changes
    EXPECT_EQ(Variabili.LabelRow, 1);
    EXPECT_EQ(Variabili.LabelColumn, 1);
}

// The main window's print button: no position yet, so the label window opens modally; the
// operator types 5 and presses OK; the label of the edit panel goes out at column 1, row 1.
TEST(MainWindowPrint, ButtonAsksThePositionAndPrintsTheLabel)
{
    WorkFolder work;
    work.copyData("goniometro1024_BN.bmp");
    // The settings and language files must be in place before the main window is created, further
    // down.
    work.writeLines("TaraQv.TXT", stationtest::OfflineSettings());
    work.writeNumberedLanguageFiles();
    forms::ScopedDialogs dialogs;
    printing::ScopedPrinter printer;
    TFormMain main;
    ASSERT_TRUE(main.createCompleted());
    // The label window is a child of the main window but also a local object. Declared after it,
    // it is destroyed first and leaves its parent, so it is not deleted twice.
    TFormEti eti(&main);
    ASSERT_TRUE(bool(main.CmdPrint->onClick));
    EXPECT_EQ(Variabili.LabelColumn, -1);
    // The edit panel's tool, D and L.
    main.EditUtensile->setText("3");
    main.EditQuotaX->setText("1.000");
    main.EditQuotay->setText("2.000");
    // Without a machine the print command would end before any dialog.
    Variabili.SelectedMachine = "M1";
    dialogs.script.answerPrinter(true);
    bool modal = false;
    // Must be queued before the click, because the click does not return while the label window is
    // open. The timer fires inside the window's own event loop, notes the state, types the number
    // and presses OK, which ends that loop.
    QTimer::singleShot(0, &eti, [&] {
        modal = eti.isVisible() && eti.isModal();
        eti.NumEti->setText("5");
        eti.BitBtn2->click();
    });
    // click() does nothing on a disabled button.
    main.CmdPrint->setEnabled(true);
    main.CmdPrint->click();
    EXPECT_TRUE(modal);
    const auto texts = printer.canvas.texts();
    ASSERT_EQ(texts.size(), 5u);
    EXPECT_EQ(texts[0].text, "M134");
    EXPECT_EQ(texts[0].x, 3 + 700);   // 70 mm across, 35 mm down at 10 px/mm
    EXPECT_EQ(texts[0].y, 350);
    EXPECT_EQ(texts[1].text, " T 3");
    EXPECT_EQ(texts[3].text, "D  =1.000");
    // The label went out at column 1, so the next place is column 2 of the same row.
    EXPECT_EQ(Variabili.LabelColumn, 2);
    EXPECT_EQ(Variabili.LabelRow, 1);
}

// A real job into a PDF file: thirty tools give a list of two pages with their headers.
TEST_F(Printing, ToolListAsPdf)
{
    // The PDF is read back with outside tools; where they are missing the test is skipped and not
    // failed.
    if (!pdftest::toolsPresent()) GTEST_SKIP() << "poppler-utils not installed";
    QString rows;
    // Builds the thirty value groups for tools 20 to 49. The second arg() replaces every %2, so
    // the number, the comment, QuotaX and the model of a row all carry the same value.
    for (int i = 20; i < 50; ++i) rows += QString("%1('M1','A1','%2','tool %2',%2,1.5,'MOD%2')").arg(rows.isEmpty() ? "" : ",").arg(i);
    addTools(rows);
    reopen();
    printing::QtCanvas pdf;
    const QString file = work.file("list.pdf");
    pdf.setPdfOutput(file);
    // Sends the job to the PDF canvas. The recording canvas is put back right after the command,
    // because pdf is a local object and must not remain the current printer once it is gone.
    printing::setPrinter(&pdf);
    dialogs.script.answer(forms::MsgResult::No);
    dialogs.script.answerPrinter(true);
    command();
    printing::setPrinter(&canvas());
    // The job has ended, so the file is complete before it is read.
    EXPECT_FALSE(pdf.printing());
    // With this variable set, the PDF is copied to the path it names, so that it can be looked at
    // after the work folder is gone.
    if (qEnvironmentVariableIsSet("PRINT_TEST_KEEP")) QFile::copy(file, qEnvironmentVariable("PRINT_TEST_KEEP"));
    const int pages = pdftest::pageCount(file);
    EXPECT_GE(pages, 2);
    // The page count read from the file has to agree with the canvas's own.
    EXPECT_EQ(pages, pdf.pageNumber());
    const QString first = pdftest::pageText(file, 1), last = pdftest::pageText(file, pages);
    // Table order: 20 to 49, then 7 and 72.
    EXPECT_TRUE(first.contains("A1 M1"));
    EXPECT_TRUE(first.contains("Pag: 1"));
    EXPECT_TRUE(first.contains("T 20"));
    EXPECT_TRUE(first.contains("20.000"));
    EXPECT_TRUE(first.contains("1.500"));
    EXPECT_TRUE(first.contains("tool 20"));
    EXPECT_TRUE(first.contains("MOD20"));
    EXPECT_TRUE(last.contains("A1 M1"));
    EXPECT_TRUE(last.contains(QString("Pag: %1").arg(pages)));
    EXPECT_TRUE(last.contains("T 72"));
    EXPECT_TRUE(last.contains("HSS D5"));
    EXPECT_TRUE(last.contains("12.500"));
    // "HSS D5" belongs to tool 7, which comes after the thirty added tools, so it must not be on
    // the first page.
    EXPECT_FALSE(first.contains("HSS D5"));
}

} // namespace
