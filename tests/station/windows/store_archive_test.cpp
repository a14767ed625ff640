// The tool store archive window on real database files: showing a record and its picture,
// moving with the save question, search, insert, change, delete, the picture choice, the key
// filters, closing and the printed record list.
#include "common/Sottoprogrammi.h"
#include "forms/Controls.h"
#include "forms/DialogService.h"
#include "forms/NumberText.h"
#include "OtherProgram.h"
#include "labels/PrintRoutines.h"
#include "launch/Launchers.h"
#include "platform/printing/PdfText.h"
#include "printing/QtCanvas.h"
#include "printing/RecordingCanvas.h"
#include "records/StoreArchive.h"
#include "station/StationTestSupport.h"
#include "windows/GeCostiQv.h"
#include "windows/main/main.h"

#include <QCheckBox>
#include <QImage>
#include <QKeyEvent>
#include <QLineEdit>
#include <QLocale>
#include <QMouseEvent>
#include <QPushButton>
#include <QTimer>
#include "WindowInput.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

using stationtest::WorkFolder;

namespace {

// Sends each character straight to the widget as a key press with key code 0, so only the event's
// text carries it. The edit needs no focus, and the keys pass through its filter, upper-casing and
// length limit, which setText need not do.
void type(QWidget *edit, const QString &text)
{
    for (QChar c : text) {
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
        QApplication::sendEvent(edit, &press);
    }
}

// A record of the file as "Utensile|Costo|Scorta|Quantita_attuale|Fornitore|Commento|Allerta|FileImmagine".
QStringList storeRows(const QString &file)
{
    // Reads through its own connection, so the result is what the file really holds and not what
    // the window's table has in memory. Rows come by ID, which is insertion order, while the
    // window moves in name order: with ThreeModels, index 0 is FRESA B, 1 is FRESA A and 2 is
    // PUNTA.
    QStringList rows;
    sqlite3 *db = nullptr;
    if (sqlite3_open(file.toUtf8().constData(), &db) != SQLITE_OK) return rows;
    sqlite3_stmt *st = nullptr;
    sqlite3_prepare_v2(db,
                       "SELECT Utensile, Costo, Scorta, Quantita_attuale, Fornitore, Commento, Allerta, FileImmagine "
                       "FROM TabCosti ORDER BY ID",
                       -1, &st, nullptr);
    while (sqlite3_step(st) == SQLITE_ROW) {
        QStringList cols;
        for (int i = 0; i < 8; ++i) {
            const auto *t = reinterpret_cast<const char *>(sqlite3_column_text(st, i));
            // A NULL column is written as the word NULL so that an expected row can tell it from
            // an empty text, which leaves nothing between the bars.
            cols << (sqlite3_column_type(st, i) == SQLITE_NULL ? QStringLiteral("NULL") : QString::fromUtf8(t));
        }
        rows << cols.join('|');
    }
    sqlite3_finalize(st);
    sqlite3_close(db);
    return rows;
}

// Reads the cost as a number, because the text form in storeRows could hide the difference between
// 0.1 and its single precision value. A model that is not in the file gives -1.
double storedCost(const QString &file, const QString &model)
{
    sqlite3 *db = nullptr;
    sqlite3_open(file.toUtf8().constData(), &db);
    sqlite3_stmt *st = nullptr;
    sqlite3_prepare_v2(db, "SELECT Costo FROM TabCosti WHERE Utensile = ?", -1, &st, nullptr);
    const QByteArray m = model.toUtf8();
    sqlite3_bind_text(st, 1, m.constData(), -1, SQLITE_TRANSIENT);
    const double c = sqlite3_step(st) == SQLITE_ROW ? sqlite3_column_double(st, 0) : -1;
    sqlite3_finalize(st);
    sqlite3_close(db);
    return c;
}

// Goes through QImage because its comparison is by pixels; two pictures loaded separately are
// equal when they look the same.
QImage pictureOf(const TImage *image) { return image->picture().toImage(); }

// Keeps a work folder, scripted dialogs and the two windows for one test. A test calls start()
// with its records and then open(), or shows the window itself when it needs the create mode.
class StoreWindow : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The flag is a global, so a value left by the previous test would otherwise carry over.
        // The files are written here because start() builds the main window on them.
        StoreFormDirty = false;
        work.copyData("goniometro1024_BN.bmp");
        work.writeLines("TaraQv.TXT", stationtest::OfflineSettings());
        work.writeNumberedLanguageFiles();
    }
    void TearDown() override
    {
        // The windows go first, while the scripted dialogs and the work folder still exist. The
        // default locale belongs to the whole process, so the German one that some tests set has
        // to be taken back.
        form.reset();
        QLocale::setDefault(QLocale::c());
    }
    // The main window on the rows given as SQL values, and the store window.
    void start(const QString &values = QString())
    {
        if (!values.isEmpty()) {
            // The rows go into the file before the main window is built, so that its table finds
            // them when it opens. A failed assertion here leaves only start(), not the calling
            // test.
            ASSERT_TRUE(stationtest::ExecSql(work.file(StoreFile),
                                             "INSERT INTO TabCosti (Utensile, Costo, Scorta, Quantita_attuale, Fornitore, "
                                             "Commento, Allerta, FileImmagine) VALUES " + values));
        }
        form = std::make_unique<TFormMain>();
        ASSERT_TRUE(form->createCompleted());
        // The fixture holds this as a plain pointer and never deletes it. It is null until start()
        // has run, so a test cannot touch the store window earlier.
        store = new TFormMagazzino(form.get());
    }
    // Opening in normal use, as the main window's button does.
    void open()
    {
        // An empty name and a clear flag before show() make this a normal opening that loads the
        // table's current record. With a name filled in and the flag set, the window keeps its
        // contents instead, as CreateModeKeepsTheNameAndPictureForTheInsert shows.
        store->EditUtensile->clear();
        StoreFormDirty = false;
        form->TabellaCosti.First();
        store->show();
        // Lets the events queued by show() run, so that the tests find the window filled.
        QCoreApplication::processEvents();
    }
    QStringList rows() const { return storeRows(work.file(StoreFile)); }
    QString shownName() const { return store->EditUtensile->text(); }
    // Saves a plain 40 by 30 picture in the work folder and returns the bare name, so that a call
    // can stand inside work.file() or work.read().
    QString picture(const QString &name, const QColor &colour, const char *format = "BMP")
    {
        QImage img(40, 30, QImage::Format_RGB32);
        img.fill(colour);
        img.save(work.file(name), format);
        return name;
    }

    WorkFolder work;
    forms::ScopedDialogs dialogs;
    std::unique_ptr<TFormMain> form;
    TFormMagazzino *store = nullptr;
};

// Insertion order differs from name order on purpose of the checks: FRESA B has ID 1, FRESA A ID 2
// and PUNTA ID 3, yet the window shows FRESA A first. A mix-up of ID and position therefore shows
// up. No picture file exists unless a test writes it.
const QString ThreeModels = QStringLiteral("('FRESA B', 12.5, 3, 7, 'Sup B', 'com B', 1, 'b.bmp'),"
                                           "('FRESA A', 2, 1, 0, 'Sup A', 'com A', 0, ''),"
                                           "('PUNTA', 0.25, 10, 4, 'Sup P', 'com P', 0, 'missing.bmp')");

// ---- Showing ----

TEST_F(StoreWindow, OpeningShowsTheFirstModelInTheWindowsForms)
{
    start(ThreeModels);
    open();
    // The test language files give texts that are their own numbers, so each expectation tells
    // which message or hint a control takes.
    EXPECT_EQ(store->windowTitle(), "M29");
    EXPECT_EQ(store->LblUtensile->text(), "M1");
    EXPECT_EQ(store->LblCosto->text(), "M11");
    EXPECT_EQ(store->LblScorta->text(), "M12");
    EXPECT_EQ(store->LblQuantita->text(), "M10");
    EXPECT_EQ(store->LblFornitore->text(), "M13");
    EXPECT_EQ(store->LblCommento->text(), "M8");
    EXPECT_EQ(store->LblAllerta->text(), "M14");
    EXPECT_EQ(store->First->hint(), "H35");
    EXPECT_EQ(store->CmdStampa->hint(), "H43");
    EXPECT_EQ(store->CmdChiude->toolTip(), "H44");
    EXPECT_EQ(store->x(), SecondaryWindowLeft());
    EXPECT_EQ(store->y(), 190);
    EXPECT_EQ(launchers::HelpContextOf(store->EditCosto), 230);
    // The sort order puts FRESA A first.
    EXPECT_EQ(shownName(), "FRESA A");
    EXPECT_EQ(store->EditCosto->text(), "2.00");
    EXPECT_EQ(store->EditScorta->text(), "1");
    EXPECT_EQ(store->EditQuantita->text(), "0");
    EXPECT_EQ(store->EditFornitore->text(), "Sup A");
    EXPECT_EQ(store->EditCommento->text(), "com A");
    EXPECT_FALSE(store->BoxAllerta->isChecked());
    // No picture file: the placeholder, and the caption with one blank.
    EXPECT_EQ(store->LblImmagine->caption(), "M9 ");
    EXPECT_EQ(pictureOf(store->ImmagineCrea), pictureOf(store->ImmagineSup));
    // The shown record is first by name but was inserted second, so its ID is 2.
    EXPECT_EQ(Variabili.StoreRecordId, 2);
    EXPECT_EQ(store->ID->caption(), "2");
    EXPECT_FALSE(store->Prior->isEnabled());
    EXPECT_TRUE(store->Next->isEnabled());
    EXPECT_FALSE(StoreFormDirty);
    EXPECT_TRUE(dialogs.script.asked.empty());
}

// With no record at all the window still opens: the numbers read as zero, not as empty edits, and
// neither direction can be moved in.
TEST_F(StoreWindow, EmptyStoreShowsEmptyNameAndZeroes)
{
    start();
    open();
    EXPECT_EQ(shownName(), "");
    EXPECT_EQ(store->EditCosto->text(), "0.00");
    EXPECT_EQ(store->EditScorta->text(), "0");
    EXPECT_FALSE(store->Next->isEnabled());
    EXPECT_FALSE(store->Prior->isEnabled());
}

TEST_F(StoreWindow, RecordPicturesLoadOrGiveThePlaceholderWithoutMessage)
{
    picture("red.bmp", Qt::red);
    picture("blue.jpg", Qt::blue, "JPG");
    // Thirty bytes are fewer than the 54 of a bitmap's two usual headers, so this file begins like
    // a picture but cannot be decoded. text.bmp covers the other case, a picture name on contents
    // that never were one.
    work.write("cut.bmp", work.read(picture("whole.bmp", Qt::green)).left(30));
    work.write("text.bmp", "not a picture");
    start("('A', 1, 0, 0, '', '', 0, 'red.bmp'), ('B', 1, 0, 0, '', '', 0, 'blue.jpg'),"
          "('C', 1, 0, 0, '', '', 0, 'cut.bmp'), ('D', 1, 0, 0, '', '', 0, 'text.bmp'),"
          "('E', 1, 0, 0, '', '', 0, 'nowhere.bmp')");
    open();
    EXPECT_EQ(pictureOf(store->ImmagineCrea).pixelColor(5, 5), QColor(Qt::red));
    EXPECT_EQ(store->LblImmagine->caption(), "M9 red.bmp");
    store->nextClick();
    EXPECT_EQ(pictureOf(store->ImmagineCrea).size(), QSize(40, 30));
    // JPEG is lossy, so the blue picture is recognised by a low red part and not by an exact
    // colour as the bitmap is.
    EXPECT_LT(qRed(pictureOf(store->ImmagineCrea).pixel(5, 5)), 40);
    for (const char *file : {"cut.bmp", "text.bmp", "nowhere.bmp"}) {
        store->nextClick();
        // The name stays even though the file gives no picture. A later change therefore writes
        // the same name back and does not lose it, as ChangeWritesTheShownRecord does with its
        // absent b.bmp.
        EXPECT_EQ(Variabili.EditPictureFile, file);
        EXPECT_EQ(store->LblImmagine->caption(), QStringLiteral("M9 ") + file);
        EXPECT_EQ(pictureOf(store->ImmagineCrea), pictureOf(store->ImmagineSup)) << file;
    }
    EXPECT_TRUE(dialogs.script.asked.empty());
}

TEST_F(StoreWindow, CostIsShownInTheLocalesFixedForm)
{
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    start("('A', 1234.5, 0, 0, '', '', 0, ''), ('B', 123456789, 0, 0, '', '', 0, ''), ('C', 0.125, 0, 0, '', '', 0, '')");
    open();
    // The decimal sign comes from the locale but no thousands separator is put in: 1234,50 and not
    // 1.234,50.
    EXPECT_EQ(store->EditCosto->text(), "1234,50");
    store->nextClick();
    // More than eight integer digits: the exponent form.
    EXPECT_EQ(store->EditCosto->text(), forms::FormatFixed(float(123456789), 8, 2, QLatin1Char(',')));
    EXPECT_TRUE(store->EditCosto->text().contains('E'));
    store->nextClick();
    // 0.125 is exact in binary, so this is a true tie; it goes up to 0,13, where rounding to the
    // even digit would give 0,12.
    EXPECT_EQ(store->EditCosto->text(), "0,13");
}

// ---- Moving ----

TEST_F(StoreWindow, NavigationEnablesNextAndPriorByTheTablesFlags)
{
    start(ThreeModels);
    open();
    store->nextClick();
    store->nextClick();
    EXPECT_EQ(shownName(), "PUNTA");
    // Moved onto the last record, Next stays enabled until one more Next hits the end.
    EXPECT_TRUE(store->Next->isEnabled());
    store->nextClick();
    EXPECT_EQ(shownName(), "PUNTA");
    EXPECT_FALSE(store->Next->isEnabled());
    // LastClick is tried from the first record, and it disables Next at once. That differs from
    // reaching the last record by Next, which needs one more step to find the end.
    store->FirstClick();
    store->LastClick();
    EXPECT_EQ(shownName(), "PUNTA");
    EXPECT_FALSE(store->Next->isEnabled());
    EXPECT_TRUE(store->Prior->isEnabled());
    store->PriorClick();
    EXPECT_EQ(shownName(), "FRESA B");
    EXPECT_EQ(store->EditCosto->text(), "12.50");
    EXPECT_TRUE(store->BoxAllerta->isChecked());
    store->FirstClick();
    // A step back from the first record changes nothing shown and leaves Prior disabled.
    store->PriorClick();
    EXPECT_EQ(shownName(), "FRESA A");
    EXPECT_FALSE(store->Prior->isEnabled());
    EXPECT_TRUE(dialogs.script.asked.empty());
}

TEST_F(StoreWindow, LeavingAChangedRecordAsksAndStoresOnYesOnly)
{
    start(ThreeModels);
    open();
    store->EditFornitore->setFocus();
    type(store->EditFornitore, "X");
    EXPECT_TRUE(StoreFormDirty);
    // Answers are queued before the action that asks, since the question is answered inside the
    // nextClick call.
    dialogs.script.answer(forms::MsgResult::No);
    store->nextClick();
    ASSERT_EQ(dialogs.script.asked.size(), 1u);
    EXPECT_EQ(dialogs.script.asked[0].text, "M24");
    EXPECT_EQ(dialogs.script.asked[0].caption, "M29");
    EXPECT_EQ(dialogs.script.asked[0].buttons, forms::MsgButtons::YesNo);
    EXPECT_EQ(shownName(), "FRESA B");
    EXPECT_FALSE(StoreFormDirty);
    // After No the typed X is dropped: the file still has the old supplier, the flag is cleared
    // and the move goes on.
    EXPECT_TRUE(rows()[1].endsWith("|Sup A|com A|0|"));

    store->PriorClick();
    // The supplier is set without a key press, and the mark typed into the comment is what surely
    // sets the flag. Yes must then store all the edits, not just the one typed in, so both Sup A2
    // and com A! are expected.
    store->EditFornitore->setText("Sup A2");
    type(store->EditCommento, "!");
    dialogs.script.answer(forms::MsgResult::Yes);
    store->nextClick();
    EXPECT_EQ(rows()[1], "FRESA A|2|1|0|Sup A2|com A!|0|");
    EXPECT_EQ(shownName(), "FRESA B");
}

// The alert box does not set the flag, so moving away asks nothing and the tick is gone on return,
// when the record is read again. The tick is stored only along with a change or an insert.
TEST_F(StoreWindow, TickingTheAlertAloneIsNotAChange)
{
    start(ThreeModels);
    open();
    store->BoxAllerta->click();
    EXPECT_FALSE(StoreFormDirty);
    store->nextClick();
    store->PriorClick();
    EXPECT_FALSE(store->BoxAllerta->isChecked());
    EXPECT_TRUE(dialogs.script.asked.empty());
    EXPECT_TRUE(rows()[1].endsWith("|0|"));
}

TEST_F(StoreWindow, SearchTakesTheFirstModelThatBeginsWithTheText)
{
    start("('A10', 1, 0, 0, '', '', 0, ''), ('MA20', 2, 0, 0, '', '', 0, ''), ('MA10', 3, 0, 0, '', '', 0, '')");
    open();
    // Starting on MA20, the last record, shows that the search runs from the beginning of the
    // table: going on from here would not reach MA10. By name the order is A10, MA10, MA20, though
    // MA20 was inserted before MA10.
    store->LastClick();
    store->EditUtensile->clear();
    type(store->EditUtensile, "MA");
    store->CercaClick();
    EXPECT_EQ(shownName(), "MA10");
    EXPECT_FALSE(StoreFormDirty);
    store->EditUtensile->setText("MA20");
    store->CercaClick();
    EXPECT_EQ(shownName(), "MA20");
    // Nothing matches: the record stays.
    store->EditUtensile->setText("ZZ");
    store->CercaClick();
    // The unmatched ZZ does not stay in the edit; the name of the record still shown comes back.
    EXPECT_EQ(shownName(), "MA20");
    EXPECT_TRUE(store->First->isEnabled());
    EXPECT_TRUE(dialogs.script.asked.empty());
}

// ---- Writing ----

TEST_F(StoreWindow, InsertRefusesAnEmptyOrTakenName)
{
    start(ThreeModels);
    open();
    store->EditUtensile->clear();
    store->InsertClick();
    store->EditUtensile->setText("PUNTA");
    store->InsertClick();
    // M39 answers the empty name and M40 the name already in the file. Both are plain messages
    // that need no scripted answer.
    EXPECT_EQ(dialogs.script.texts(), QStringList({"M39", "M40"}));
    for (const auto &asked : dialogs.script.asked) EXPECT_EQ(asked.kind, forms::AskedDialog::ShowMessage);
    EXPECT_EQ(rows().size(), 3);
    EXPECT_EQ(shownName(), "PUNTA");
}

TEST_F(StoreWindow, InsertStoresZeroesForEmptyNumbersAndEmptiesTheWindow)
{
    start(ThreeModels);
    open();
    // The insert takes the picture's file name from this global and not from the caption or the
    // picture shown.
    Variabili.EditPictureFile = "tool.bmp";
    store->EditUtensile->setText("NEW");
    store->EditCosto->clear();
    store->EditScorta->clear();
    store->EditQuantita->clear();
    store->EditFornitore->setText("S");
    store->EditCommento->setText("C");
    store->BoxAllerta->setChecked(true);
    StoreFormDirty = true;
    store->InsertClick();
    EXPECT_TRUE(dialogs.script.asked.empty());
    // The new record has the highest ID, so it is the last row. The three cleared number edits are
    // stored as 0 and not as NULL.
    EXPECT_EQ(rows().last(), "NEW|0|0|0|S|C|1|tool.bmp");
    for (QLineEdit *e : {store->EditUtensile, store->EditCosto, store->EditScorta, store->EditQuantita,
                         store->EditFornitore, store->EditCommento})
        EXPECT_EQ(e->text(), "") << e->objectName().toStdString();
    EXPECT_FALSE(store->BoxAllerta->isChecked());
    EXPECT_EQ(pictureOf(store->ImmagineCrea), pictureOf(store->ImmagineSup));
    EXPECT_EQ(store->LblImmagine->caption(), "");
    // The flag is cleared with the edits; otherwise the now empty window would ask to be saved on
    // the next move.
    EXPECT_FALSE(StoreFormDirty);
    // The next model without a new picture choice stores the same picture file.
    EXPECT_EQ(Variabili.EditPictureFile, "tool.bmp");
    store->EditUtensile->setText("NEWER");
    store->EditCosto->setText("1.5");
    store->InsertClick();
    EXPECT_EQ(rows().last(), "NEWER|1.5|0|0|||0|tool.bmp");
}

TEST_F(StoreWindow, ChangeWritesTheShownRecord)
{
    start(ThreeModels);
    open();
    store->nextClick();   // FRESA B, ID 1
    store->EditCosto->setText("-3.75");
    store->EditScorta->setText("20");
    store->EditQuantita->setText("");
    store->EditFornitore->setText("New sup");
    store->BoxAllerta->setChecked(false);
    StoreFormDirty = true;
    store->ChangeClick();
    EXPECT_TRUE(dialogs.script.asked.empty());
    // All eight columns are written, with the comment and picture name taken from the window as
    // they were loaded. The emptied quantity becomes 0.
    EXPECT_EQ(rows()[0], "FRESA B|-3.75|20|0|New sup|com B|0|b.bmp");
    EXPECT_FALSE(StoreFormDirty);
    // Not refreshed: the empty edit reads the 0 it was given.
    EXPECT_EQ(store->EditQuantita->text(), "0");
}

TEST_F(StoreWindow, ChangeRefusals)
{
    start(ThreeModels);
    open();   // FRESA A
    // The flag is set once and checked after all three refusals, to show that a refused change
    // still counts as not stored.
    StoreFormDirty = true;
    store->EditUtensile->clear();
    store->ChangeClick();
    // A name that no record bears is no rename.
    store->EditUtensile->setText("FRESA Z");
    store->ChangeClick();
    // Another record's name would give two records of one model.
    store->EditUtensile->setText("PUNTA");
    store->EditCosto->setText("9");
    store->ChangeClick();
    // The messages follow the three tries: M39 for no name, M50 for a name in no record, M40 for
    // the name of a different record. A model therefore cannot be renamed with this button.
    EXPECT_EQ(dialogs.script.texts(), QStringList({"M39", "M50", "M40"}));
    EXPECT_TRUE(StoreFormDirty);
    EXPECT_EQ(rows()[1], "FRESA A|2|1|0|Sup A|com A|0|");
    EXPECT_EQ(rows()[2], "PUNTA|0.25|10|4|Sup P|com P|0|missing.bmp");
}

TEST_F(StoreWindow, ChangeOfARecordGoneWritesTheRecordOfThatName)
{
    start(ThreeModels);
    open();
    // No record has ID 99, so the change has to fall back on the name in the edit.
    Variabili.StoreRecordId = 99;
    store->EditUtensile->setText("PUNTA");
    store->EditCommento->setText("by name");
    store->ChangeClick();
    // PUNTA receives everything in the window, which was loaded from FRESA A: cost 2, stock 1,
    // quantity 0, Sup A, and the empty picture name in place of missing.bmp.
    EXPECT_EQ(rows()[2], "PUNTA|2|1|0|Sup A|by name|0|");
}

TEST_F(StoreWindow, NumbersThatDoNotConvertWriteNothing)
{
    start(ThreeModels);
    open();
    const QStringList before = rows();
    struct Case {
        const char *cost, *stock, *current, *message;
    };
    // The first two costs use only characters the key filter lets through, so the conversion has
    // to refuse them. 1e39 is beyond single precision, whose limit is about 3.4e38, and the two
    // whole numbers exceed 32 bits: 2147483648 is one more than the largest value.
    for (const Case &c : {Case{"1.2.3", "1", "1", "'1.2.3' is not a valid floating point value"},
                          Case{"-", "1", "1", "'-' is not a valid floating point value"},
                          Case{"1e39", "1", "1", "'1e39' is not a valid floating point value"},
                          Case{"1", "99999999999", "1", "'99999999999' is not a valid integer value"},
                          Case{"1", "1", "2147483648", "'2147483648' is not a valid integer value"}}) {
        dialogs.script.asked.clear();
        store->EditCosto->setText(c.cost);
        store->EditScorta->setText(c.stock);
        store->EditQuantita->setText(c.current);
        store->ChangeClick();
        // A free name takes the insert past the M40 check, so that it gets as far as the numbers.
        // The name is put back afterwards because the next round's change needs that of the shown
        // record.
        store->EditUtensile->setText("OTHER");
        store->InsertClick();
        store->EditUtensile->setText("FRESA A");
        // One message comes from the change and one from the insert, with the same text.
        ASSERT_EQ(dialogs.script.asked.size(), 2u) << c.cost;
        EXPECT_EQ(dialogs.script.asked[0].text, c.message);
        EXPECT_EQ(dialogs.script.asked[0].icon, forms::MsgIcon::Error);
        EXPECT_EQ(dialogs.script.asked[1].text, c.message);
    }
    EXPECT_EQ(rows(), before);
    // A failed conversion must not leave the table in the middle of an edit or insert, or later
    // moves would start from a half-filled record.
    EXPECT_EQ(form->TabellaCosti.GetState(), dataset::State::Browse);
}

TEST_F(StoreWindow, CostIsStoredInSinglePrecisionFromTheLocalesFormOrThePoint)
{
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    start("('A', 1, 0, 0, '', '', 0, '')");
    open();
    EXPECT_EQ(store->EditCosto->text(), "1,00");
    store->EditCosto->setText("12,25");
    store->ChangeClick();
    EXPECT_EQ(storedCost(work.file(StoreFile), "A"), 12.25);
    // The point is accepted although the locale uses a comma. The cost passes through single
    // precision, so the file holds about 0.1000000015 and not 0.1; 12.25 above is exact in both
    // and comes back unchanged.
    store->EditCosto->setText("0.1");
    store->ChangeClick();
    EXPECT_EQ(storedCost(work.file(StoreFile), "A"), double(0.1f));
    EXPECT_TRUE(dialogs.script.asked.empty());
}

TEST_F(StoreWindow, DeleteAsksAndRemovesTheModelOfThatName)
{
    start(ThreeModels);
    open();
    // FRESA A is on show, but the delete goes by the name in the edit, so FRESA B is the one
    // removed.
    store->EditUtensile->setText("FRESA B");
    dialogs.script.answer(forms::MsgResult::No);
    store->DeleteClick();
    EXPECT_EQ(rows().size(), 3);
    StoreFormDirty = true;
    dialogs.script.answer(forms::MsgResult::Yes);
    store->DeleteClick();
    EXPECT_EQ(dialogs.script.texts(), QStringList({"M44", "M44"}));
    EXPECT_EQ(dialogs.script.asked[1].caption, "M29");
    EXPECT_EQ(rows().size(), 2);
    EXPECT_FALSE(rows().join(' ').contains("FRESA B"));
    // The record that took its place.
    EXPECT_EQ(shownName(), "PUNTA");
    EXPECT_FALSE(StoreFormDirty);
    // No such model: nothing happens.
    store->EditUtensile->setText("NONE");
    StoreFormDirty = true;
    dialogs.script.answer(forms::MsgResult::Yes);
    store->DeleteClick();
    EXPECT_EQ(rows().size(), 2);
    // The flag and the typed name are both kept, which shows that the window was not filled again.
    EXPECT_TRUE(StoreFormDirty);
    EXPECT_EQ(shownName(), "NONE");
}

// ---- Picture choice ----

TEST_F(StoreWindow, ChosenPictureIsShownAndStoredByTheNextChange)
{
    const QString file = work.file(picture("green.bmp", Qt::green));
    start(ThreeModels);
    open();
    dialogs.script.answerFile(file);
    store->ImmagineCrea->onClick();
    ASSERT_EQ(dialogs.script.asked.size(), 1u);
    EXPECT_EQ(dialogs.script.asked[0].kind, forms::AskedDialog::OpenFile);
    EXPECT_EQ(dialogs.script.asked[0].file.filter, "File Bit Map (*.bmp);;File JPEG (*.jpg);;File JPEG (*.ipeg)");
    // The choice is kept with its full path, while the records inserted by the tests hold bare
    // names. Only the change below puts it into the file.
    EXPECT_EQ(Variabili.EditPictureFile, file);
    EXPECT_EQ(store->LblImmagine->caption(), "M9 " + file);
    EXPECT_EQ(pictureOf(store->ImmagineCrea).pixelColor(3, 3), QColor(Qt::green));
    EXPECT_TRUE(StoreFormDirty);
    store->ChangeClick();
    EXPECT_TRUE(rows()[1].endsWith("|" + file));
}

TEST_F(StoreWindow, CancelledPictureChoiceStoresNoPicture)
{
    picture("b.bmp", Qt::red);
    start(ThreeModels);
    open();
    store->nextClick();   // FRESA B with b.bmp
    const QImage shown = pictureOf(store->ImmagineCrea);
    // An empty file name is how the script cancels the dialog.
    dialogs.script.answerFile(QString());
    store->ImmagineCreaClick();
    // Cancelling empties the file name but leaves the picture and caption on show, and does not
    // set the flag. The following change therefore stores an empty picture name for FRESA B, with
    // its other columns unchanged.
    EXPECT_EQ(Variabili.EditPictureFile, "");
    EXPECT_EQ(pictureOf(store->ImmagineCrea), shown);
    EXPECT_EQ(store->LblImmagine->caption(), "M9 b.bmp");
    EXPECT_FALSE(StoreFormDirty);
    store->ChangeClick();
    EXPECT_EQ(rows()[0], "FRESA B|12.5|3|7|Sup B|com B|1|");
}

TEST_F(StoreWindow, ChosenFileThatIsNoPictureIsReportedAndKeepsTheWindow)
{
    work.write("bad.jpg", "no picture here");
    start(ThreeModels);
    open();
    const QImage shown = pictureOf(store->ImmagineCrea);
    dialogs.script.answerFile(work.file("bad.jpg"));
    store->ImmagineCreaClick();
    // The first dialog is the file choice, the second the error about the file.
    ASSERT_EQ(dialogs.script.asked.size(), 2u);
    EXPECT_EQ(dialogs.script.asked[1].icon, forms::MsgIcon::Error);
    EXPECT_TRUE(dialogs.script.asked[1].text.contains("bad.jpg"));
    // The name is taken over before the file is loaded, while the caption, picture and flag follow
    // only a successful load. After the error the name and the display therefore differ.
    EXPECT_EQ(Variabili.EditPictureFile, work.file("bad.jpg"));
    EXPECT_EQ(store->LblImmagine->caption(), "M9 ");
    EXPECT_EQ(pictureOf(store->ImmagineCrea), shown);
    EXPECT_FALSE(StoreFormDirty);
    EXPECT_TRUE(store->isVisible());
}

// ---- Create mode, keys, closing ----

TEST_F(StoreWindow, CreateModeKeepsTheNameAndPictureForTheInsert)
{
    const QString file = work.file(picture("tool.bmp", Qt::blue));
    start(ThreeModels);
    // The name, picture and flag are set before show(), and open() is not used because it would
    // clear the name and flag. That state makes the window skip loading a record.
    Variabili.EditPictureFile = file;
    store->EditUtensile->setText("NEW MODEL");
    store->ImmagineCrea->setPicture(QPixmap(file));
    StoreFormDirty = true;
    store->show();
    QCoreApplication::processEvents();
    EXPECT_EQ(shownName(), "NEW MODEL");
    // Empty and not 0.00: no record was loaded into the number edits.
    EXPECT_EQ(store->EditCosto->text(), "");
    EXPECT_TRUE(StoreFormDirty);
    EXPECT_EQ(Variabili.EditPictureFile, file);
    EXPECT_EQ(pictureOf(store->ImmagineCrea).pixelColor(1, 1), QColor(Qt::blue));
    store->EditCosto->setText("4.5");
    store->InsertClick();
    EXPECT_EQ(rows().last(), "NEW MODEL|4.5|0|0|||0|" + file);
}

TEST_F(StoreWindow, KeyFiltersAndTheNameEdit)
{
    start(ThreeModels);
    open();
    store->EditCosto->clear();
    type(store->EditCosto, "1a,2.-5x");
    // With the default C locale the letters and the comma are swallowed, while digits, point and
    // minus pass in any order. The filter does not check that the result is a number; the
    // conversion does that on writing.
    EXPECT_EQ(store->EditCosto->text(), "12.-5");
    EXPECT_TRUE(StoreFormDirty);
    StoreFormDirty = false;
    store->EditScorta->clear();
    type(store->EditScorta, "x");
    EXPECT_TRUE(StoreFormDirty);   // a swallowed key too
    type(store->EditScorta, "4.-2");
    // The edits for whole numbers take digits only, so the point and the minus are dropped.
    EXPECT_EQ(store->EditScorta->text(), "42");
    store->EditQuantita->clear();
    type(store->EditQuantita, "7b");
    EXPECT_EQ(store->EditQuantita->text(), "7");

    // Upper case, and typing stops at 30 characters; a longer name set by the program stays whole.
    store->EditUtensile->clear();
    type(store->EditUtensile, "abc");
    EXPECT_EQ(shownName(), "ABC");
    type(store->EditUtensile, QString(40, 'x'));
    // Three characters are already there, so 27 of the 40 still fit into the 30.
    EXPECT_EQ(shownName(), "ABC" + QString(27, 'X'));
    const QString longName = QString(45, 'L');
    store->EditUtensile->setText(longName);
    EXPECT_EQ(shownName(), longName);
    store->EditFornitore->clear();
    type(store->EditFornitore, QString(60, 's'));
    EXPECT_EQ(store->EditFornitore->text(), QString(50, 's'));

    // Focused edits turn lime.
    store->activateWindow();
    store->EditCommento->setFocus();
    QCoreApplication::processEvents();
    // Without real focus the colour checks would say nothing, so the test stops here if the window
    // was not made active.
    ASSERT_TRUE(store->EditCommento->hasFocus());
    EXPECT_TRUE(store->EditCommento->styleSheet().contains("lime"));
    store->EditCosto->setFocus();
    QCoreApplication::processEvents();
    EXPECT_EQ(store->EditCommento->styleSheet(), "");
    EXPECT_TRUE(store->EditCosto->styleSheet().contains("lime"));
}

TEST_F(StoreWindow, ClosingWithChangesAsks)
{
    start(ThreeModels);
    open();
    // With the flag clear the window closes without a question.
    store->close();
    EXPECT_FALSE(store->isVisible());
    EXPECT_TRUE(dialogs.script.asked.empty());

    open();
    StoreFormDirty = true;
    dialogs.script.answer(forms::MsgResult::No);
    store->CmdChiude->click();
    EXPECT_TRUE(store->isVisible());
    // The window has no cancel button: Escape closes nothing.
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(store, &escape);
    EXPECT_TRUE(store->isVisible());
    dialogs.script.answer(forms::MsgResult::Yes);
    store->close();
    EXPECT_FALSE(store->isVisible());
    // Two questions in all: the close button and close() both ask, and Escape asked nothing
    // although the flag was still set.
    EXPECT_EQ(dialogs.script.texts(), QStringList({"M41", "M41"}));
    EXPECT_EQ(dialogs.script.asked[0].caption, "M29");
    EXPECT_EQ(rows()[1], "FRESA A|2|1|0|Sup A|com A|0|");
}

TEST_F(StoreWindow, MainWindowButtonOpensOnTheFirstRecord)
{
    start(ThreeModels);
    // The table's last record, a left-over name and a set flag are what the button must put right.
    // If it did not, the window would open in create mode.
    form->TabellaCosti.Last();
    store->EditUtensile->setText("LEFT OVER");
    StoreFormDirty = true;
    QString shown;
    bool dirty = true;
    // The timer fires only when an event loop runs, which is the one of the opened window: onClick
    // comes back after done() ends it. If the timer never ran, shown would stay empty and dirty
    // true, and the test would fail.
    QTimer::singleShot(0, store, [&] {
        shown = shownName();
        dirty = StoreFormDirty;
        store->done(0);
    });
    ASSERT_TRUE(form->CmdMagazzino->onClick);
    form->CmdMagazzino->onClick();
    EXPECT_EQ(shown, "FRESA A");
    EXPECT_FALSE(dirty);
}

// ---- Printing ----

class StorePrinting : public StoreWindow {
protected:
    // Six models S1..S6; S2 with the alert ticked.
    void startSix()
    {
        // Six records are one more than a page takes, so a full list needs a second page. Those
        // from S3 on have empty texts, to show that empty fields still get their lines.
        start("('S1', 1, 1, 1, 'F1', 'C1', 0, 'p1.bmp'), ('S2', 2, 2, 2, 'F2', 'C2', 1, ''),"
              "('S3', 3, 3, 3, '', '', 0, ''), ('S4', 4, 4, 4, '', '', 0, ''),"
              "('S5', 5, 5, 5, '', '', 0, ''), ('S6', 6, 6, 6, '', '', 0, '')");
        open();
    }
    // Puts the recording canvas in the printer's place, so that a test can read the texts,
    // positions and pages afterwards.
    printing::ScopedPrinter printer;
    printing::RecordingCanvas &canvas = printer.canvas;
};

// The value texts of the record lines and separators on a page, in order.
QStringList valuesOn(const printing::RecordingCanvas &c, int page)
{
    // Captions and page headings are drawn in bold, so leaving out bold texts keeps the values and
    // the blank separators.
    QStringList values;
    for (const auto &t : c.textsOnPage(page))
        if (!t.bold) values << t.text;
    return values;
}

TEST_F(StorePrinting, AllOfSixRecordsGiveTwoPages)
{
    startSix();
    // Yes prints all the records and No only the one shown. The printer set-up is answered
    // separately, after this question.
    dialogs.script.answer(forms::MsgResult::Yes);
    dialogs.script.answerPrinter(true);
    store->CmdStampaClick();
    ASSERT_EQ(dialogs.script.asked.size(), 2u);
    EXPECT_EQ(dialogs.script.asked[0].text, "M87");
    EXPECT_EQ(dialogs.script.asked[0].caption, Variabili.ProgramTitle);
    EXPECT_EQ(dialogs.script.asked[1].kind, forms::AskedDialog::PrinterSetup);
    EXPECT_EQ(canvas.title(), "M88");
    EXPECT_EQ(canvas.pages(), 2);
    EXPECT_EQ(canvas.count(printing::CanvasCall::EndDoc), 1);

    // Page 1: header, five records of eight lines, four separators.
    const QStringList page1 = valuesOn(canvas, 1);
    QStringList expected;
    for (int i = 1; i <= 5; ++i) {
        // The separator stands between records only, so five records give 5 x 8 values and 4
        // separators, 44 texts. S1 is traced as S1, C1, p1.bmp, 1.00, F1, 1, 1 and two blanks for
        // the alert that is not ticked.
        if (i > 1) expected << " ";
        const QString n = QString::number(i);
        expected << "S" + n << (i <= 2 ? "C" + n : "") << (i == 1 ? "p1.bmp" : "") << n + ".00"
                 << (i <= 2 ? "F" + n : "") << n << n << (i == 2 ? "OK" : "  ");
    }
    EXPECT_EQ(page1, expected);
    // The record that opens a new page has no separator above it.
    EXPECT_EQ(valuesOn(canvas, 2), QStringList({"S6", "", "", "6.00", "", "6", "6", "  "}));

    // Each page starts with its header, with its page number.
    for (int page : {1, 2}) {
        const auto texts = canvas.textsOnPage(page);
        ASSERT_GE(texts.size(), 3u);
        EXPECT_EQ(texts[0].text, "M88");
        EXPECT_EQ(texts[0].size, 18);
        EXPECT_TRUE(texts[0].bold);
        EXPECT_EQ(texts[1].text, PageLineText(page, QDate::currentDate()));
    }
    // The window shows the last record.
    EXPECT_EQ(shownName(), "S6");
}

TEST_F(StorePrinting, FieldLinesAreBoldCaptionsWithTheValueBesideThem)
{
    startSix();
    dialogs.script.answer(forms::MsgResult::No);
    dialogs.script.answerPrinter(true);
    store->CmdStampaClick();
    // Hlinea: "Ag" is 20 pixels high at 10 points, 20 + 4.
    const int hlinea = 24;
    const auto texts = canvas.textsOnPage(1);
    // Two texts of heading, then a caption and a value for each of the eight fields.
    ASSERT_EQ(texts.size(), 2u + 16u);
    // Header: title at y = Hlinea, page line at 36 + Hlinea; the record from 60 + 1.5 Hlinea.
    EXPECT_EQ(texts[0].y, hlinea);
    // The title is set against the right edge: M88 has three characters, 19 pixels wide each on
    // this canvas.
    EXPECT_EQ(texts[0].x, canvas.width - 3 * 19);
    EXPECT_EQ(texts[1].y, 36 + hlinea);
    const QStringList captions{"M1", "M8", "M9", "M11", "M13", "M12", "M10", "M14"};
    // 36 + 24 + 24 + 12 gives 96 for the first field; with 24 more for each line the eighth lies
    // at 264.
    int y = 36 + hlinea + hlinea + hlinea / 2;
    for (int i = 0; i < 8; ++i) {
        // After the two heading texts captions and values alternate, so field 0 is at 2 and 3 and
        // field 7 at 16 and 17.
        const auto &label = texts[2 + 2 * i];
        const auto &value = texts[3 + 2 * i];
        const QString caption = " " + captions[i] + ": ";
        EXPECT_EQ(label.text, caption);
        EXPECT_TRUE(label.bold);
        EXPECT_EQ(label.x, 0);
        EXPECT_EQ(label.y, y);
        EXPECT_FALSE(value.bold);
        // The value begins where its caption ends, at 11 pixels a character: " M1: " has five
        // characters and gives 55, " M11: " has six and gives 66.
        EXPECT_EQ(value.x, caption.size() * 11);
        EXPECT_EQ(value.y, y);
        y += hlinea;
    }
    EXPECT_EQ(texts[3].text, "S1");
    // The shown record, then a new page: the job has a second, empty page.
    EXPECT_EQ(canvas.pages(), 2);
    EXPECT_TRUE(canvas.textsOnPage(2).empty());
}

TEST_F(StorePrinting, ShownRecordReplacesUnsavedTyping)
{
    startSix();
    store->nextClick();
    store->EditFornitore->setText("typed");
    dialogs.script.answer(forms::MsgResult::No);
    dialogs.script.answerPrinter(true);
    store->CmdStampaClick();
    // The supplier is F2 and not the typed text, because the record is read again from the table.
    // S2 and not S1 shows that the current record is printed, not the first.
    EXPECT_EQ(valuesOn(canvas, 1), QStringList({"S2", "C2", "", "2.00", "F2", "2", "2", "OK"}));
}

TEST_F(StorePrinting, CancelledSetUpOrPrinterThatWillNotStartPrintsNothing)
{
    startSix();
    dialogs.script.answer(forms::MsgResult::Yes);
    dialogs.script.answerPrinter(false);
    store->CmdStampaClick();
    // A cancelled set-up leaves the canvas untouched; not even a document is begun.
    EXPECT_TRUE(canvas.calls.empty());

    canvas.failBegin = true;
    dialogs.script.answer(forms::MsgResult::Yes);
    dialogs.script.answerPrinter(true);
    store->CmdStampaClick();
    // The job was tried this time, so only drawn texts are ruled out; the operator gets a message
    // as the last dialog.
    EXPECT_EQ(canvas.texts().size(), 0u);
    EXPECT_EQ(dialogs.script.asked.back().kind, forms::AskedDialog::ShowMessage);
}

TEST_F(StorePrinting, TheListPrintedIntoAPdfFile)
{
    if (!pdftest::toolsPresent()) GTEST_SKIP() << "pdfinfo and pdftotext are not installed";
    printing::QtCanvas pdf;
    const QString path = work.file("store.pdf");
    pdf.setPdfOutput(path);
    // The real canvas takes the place of the recording one for this job only. It must stay alive
    // as long as it is the printer.
    printing::setPrinter(&pdf);
    startSix();
    dialogs.script.answer(forms::MsgResult::Yes);
    dialogs.script.answerPrinter(true);
    store->CmdStampaClick();
    // Taken back before the local pdf object ends, so that the printer never points to a canvas
    // that is gone.
    printing::setPrinter(&canvas);
    // The test stops on a wrong page count, since the lines below read the text of both pages.
    ASSERT_EQ(pdftest::pageCount(path), 2);
    const QString first = pdftest::pageText(path, 1), second = pdftest::pageText(path, 2);
    EXPECT_TRUE(first.contains("M88"));
    EXPECT_TRUE(first.contains("Pag: 1"));
    for (int i = 1; i <= 5; ++i) EXPECT_TRUE(first.contains(QStringLiteral("S%1").arg(i))) << i;
    EXPECT_TRUE(first.contains("p1.bmp"));
    EXPECT_FALSE(first.contains("S6"));
    EXPECT_TRUE(second.contains("Pag: 2"));
    EXPECT_TRUE(second.contains("S6"));
    EXPECT_TRUE(second.contains("6.00"));
}

} // namespace

// ---- The archive windows' focus watch ----

namespace {

// A window whose leave handler tells whether it ran after the window's destruction began.
class WatchedWindow : public QWidget {
public:
    // Both references are to variables of the test, which outlive the window and can be read after
    // it is deleted.
    WatchedWindow(bool &ended, bool &ranLate) : ended_(ended)
    {
        edit = new QLineEdit(this);
        // The leave handler captures the test's variables and not the window, so that it could run
        // late without touching destroyed members. ranLate stays true once set, so a later call
        // cannot hide an earlier one.
        watch.watch({edit}, [](QLineEdit *) {}, [&ended, &ranLate](QLineEdit *) { ranLate = ranLate || ended; });
    }
    // This body runs first, then watch is destroyed as the last member declared, and only then
    // does the QWidget part close the window and delete the edit. The leave event of that last
    // step must find no handler.
    ~WatchedWindow() override { ended_ = true; }
    QLineEdit *edit;

private:
    bool &ended_;
    EditFocusWatch watch;
};

} // namespace

TEST(EditFocusWatch, NoHandlerRunsOnceTheWindowIsGoing)
{
    stationtest::EnsureApplication();
    bool ended = false, ranLate = false;
    auto *window = new WatchedWindow(ended, ranLate);
    window->show();
    window->activateWindow();
    window->edit->setFocus();
    QCoreApplication::processEvents();
    // Without focus in the edit the deletion would take none away, and the checks below would pass
    // without proving anything.
    ASSERT_TRUE(window->edit->hasFocus());
    // The base class closes the window and takes the focus out of the edit.
    delete window;
    EXPECT_TRUE(ended);
    EXPECT_FALSE(ranLate);
}

TEST(EditFocusWatch, EachWatchAddsItsEditsAndADoubleClickHandlerTakesTheDoubleClick)
{
    stationtest::EnsureApplication();
    QWidget window;
    auto *a = new QLineEdit("alpha beta", &window);
    auto *b = new QLineEdit("gamma delta", &window);
    b->move(0, 40);
    QStringList seen;
    EditFocusWatch watch;
    // The second watch() call adds b and must not replace a, whose handlers are still expected to
    // run below.
    watch.watch({a}, [&](QLineEdit *) { seen << "enter a"; }, [&](QLineEdit *) { seen << "leave a"; });
    watch.watch({b}, {}, {}, [&](QLineEdit *e) { seen << "double-click " + e->text(); });
    // Focus events come only in an active window, so the rest has no meaning if this fails.
    ASSERT_TRUE(windowinput::showActive(&window));
    a->setFocus();
    b->setFocus();   // b has no focus handlers
    for (QLineEdit *e : {a, b}) {
        // This point lies in the first word, which a plain QLineEdit selects on a double-click.
        // Only b has a handler for it, so a keeps the usual selection and b must not get one.
        const QPointF at(5, 5);
        QMouseEvent dbl(QEvent::MouseButtonDblClick, at, e->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                        Qt::NoModifier);
        QCoreApplication::sendEvent(e, &dbl);
    }
    EXPECT_EQ(seen, QStringList({"enter a", "leave a", "double-click gamma delta"}));
    EXPECT_TRUE(a->hasSelectedText()) << "an edit without a double-click handler selects the word";
    EXPECT_FALSE(b->hasSelectedText()) << "the handler took the double-click";
}

TEST_F(StoreWindow, NoControlCoversAnother)
{
    start(ThreeModels);
    open();
    ASSERT_TRUE(windowinput::showActive(store));
    EXPECT_EQ(windowinput::coveredControls(store), QStringList());
}

// ---- Records another program changes, met by the operator in the window ----

namespace {

enum class StoreAct { Change, Delete, Insert };

// One meeting of the two programs: the other's write, the operator's button, and the questions and
// records expected after the first and second press. An empty rowsAgain means there is no second
// press; an empty askedAgain beside filled rows means that the second press works silently.
struct SharedStoreCase {
    const char *name;
    std::function<bool(testfaults::OtherProgram &)> other;   // while the window shows FRESA A
    StoreAct act;
    QStringList asked;
    QStringList rows;        // the file's records afterwards, by ID
    QStringList askedAgain;  // a second press of the same button: its questions
    QStringList rowsAgain;
};

// Lets GoogleTest show the case's name in a failure instead of the bytes of the struct.
void PrintTo(const SharedStoreCase &c, std::ostream *os) { *os << c.name; }

class SharedStore : public StoreWindow, public ::testing::WithParamInterface<SharedStoreCase> {};

const QString Changed = dataset::RecordChangedText;
// Listed by ID to match rows(): B, A, P, the same contents as ThreeModels.
const QString B = "FRESA B|12.5|3|7|Sup B|com B|1|b.bmp", A = "FRESA A|2|1|0|Sup A|com A|0|",
              P = "PUNTA|0.25|10|4|Sup P|com P|0|missing.bmp";
const QString ATheirs = "FRESA A|2|1|0|theirs|com A|0|";
const QStringList XRows = {"X1|12.5|3|7|Sup B|com B|1|b.bmp", "X2|2|1|0|Sup A|com A|0|", "X3|0.25|10|4|Sup P|com P|0|missing.bmp"};
const auto TheirSupplier = [](testfaults::OtherProgram &o) {
    return o.exec("UPDATE TabCosti SET Fornitore = 'theirs' WHERE Utensile = 'FRESA A'");
};

// The first press is refused when the shown record has changed in the file, and a second press
// goes through: the cost 5 is stored and Sup A replaces theirs. Where the record was renamed the
// second press gets M50, because FRESA A is then in no record.
const SharedStoreCase SharedStoreCases[] = {
    {"ChangedRecordIsNotWrittenOver", TheirSupplier, StoreAct::Change, {Changed}, {B, ATheirs, P}, {},
     {B, "FRESA A|5|1|0|Sup A|com A|0|", P}},
    {"ChangedRecordIsNotDeleted", TheirSupplier, StoreAct::Delete, {"M44", Changed}, {B, ATheirs, P}, {"M44"}, {B, P}},
    {"RenamedRecordIsNotWrittenOver",
     [](testfaults::OtherProgram &o) { return o.exec("UPDATE TabCosti SET Utensile = 'FRESA Z' WHERE Utensile = 'FRESA A'"); },
     StoreAct::Change, {Changed}, {B, "FRESA Z|2|1|0|Sup A|com A|0|", P}, {"M50"}, {B, "FRESA Z|2|1|0|Sup A|com A|0|", P}},
    {"NameAnotherProgramStoredIsRefused",
     [](testfaults::OtherProgram &o) { return o.exec("INSERT INTO TabCosti (Utensile) VALUES ('NEW')"); }, StoreAct::Insert,
     {"M40"}, {B, A, P, "NEW|NULL|NULL|NULL|NULL|NULL|NULL|NULL"}, {}, {}},
    {"FileCopiedOverInPlaceKeepsItsRecords",
     [](testfaults::OtherProgram &o) { return o.copyOver(o.changedCopy("UPDATE TabCosti SET Utensile = 'X' || ID")); },
     StoreAct::Change, {Changed}, XRows, {"M50"}, XRows},
    {"FileReplacedByRenameIsReadAndWrittenAgain",
     [](testfaults::OtherProgram &o) {
         // After the rename the path names another file, so both the comparison and the second
         // press must reach that file and not one held open from before.
         return o.renameOnto(o.changedCopy("UPDATE TabCosti SET Fornitore = 'theirs' WHERE Utensile = 'FRESA A'"));
     },
     StoreAct::Change, {Changed}, {B, ATheirs, P}, {}, {B, "FRESA A|5|1|0|Sup A|com A|0|", P}},
};

TEST_P(SharedStore, TheOperatorsWriteMeetsTheFileAsItIs)
{
    const SharedStoreCase &c = GetParam();
    start(ThreeModels);
    open();   // FRESA A
    ASSERT_TRUE(windowinput::showActive(store));
    ASSERT_EQ(shownName(), "FRESA A");
    // The other program writes after the window has loaded FRESA A, so what the window holds is
    // already out of date when the button is pressed.
    testfaults::OtherProgram other(work.file(StoreFile));
    ASSERT_TRUE(c.other(other)) << other.error().toStdString();
    forms::SpeedButton *button = c.act == StoreAct::Change ? store->Change : c.act == StoreAct::Delete ? store->Delete
                                                                                                     : store->Insert;
    // An insert needs a new name, here the one the other program has just stored. Change and
    // delete keep the name FRESA A and get a new cost, which also sets the flag checked below.
    QLineEdit *typed = c.act == StoreAct::Insert ? store->EditUtensile : store->EditCosto;
    const QString text = c.act == StoreAct::Insert ? "NEW" : "5";
    windowinput::retype(typed, text);
    // The delete question comes before the record is compared with the file, so it needs an answer
    // even when the delete is then refused: M44 first, the message about the change after it.
    if (c.act == StoreAct::Delete) dialogs.script.answer(forms::MsgResult::Yes);
    windowinput::click(button);
    EXPECT_EQ(dialogs.script.texts(), c.asked);
    EXPECT_EQ(rows(), c.rows);
    // The window keeps what the operator typed, still to be stored.
    EXPECT_EQ(typed->text(), text);
    EXPECT_TRUE(StoreFormDirty);
    if (c.rowsAgain.isEmpty()) return;
    // Forgets the first press's dialogs, so that askedAgain lists those of the second alone.
    dialogs.script.asked.clear();
    if (c.act == StoreAct::Delete) dialogs.script.answer(forms::MsgResult::Yes);
    windowinput::click(button);
    EXPECT_EQ(dialogs.script.texts(), c.askedAgain);
    EXPECT_EQ(rows(), c.rowsAgain);
}

// GoogleTest builds the test names from these, so each name must be unique and made of letters,
// digits or underscores.
INSTANTIATE_TEST_SUITE_P(Cases, SharedStore, ::testing::ValuesIn(SharedStoreCases),
                         [](const ::testing::TestParamInfo<SharedStoreCase> &i) { return std::string(i.param.name); });

TEST_F(StoreWindow, SearchWithAnEmptyBoxShowsTheFirstRecordAlsoWhenItsNameIsNull)
{
    // SQLite sorts NULL before any text, so the record without a name comes first although it was
    // inserted last.
    start(ThreeModels + ", (NULL, 0, 0, 0, '', 'no name', 0, '')");
    open();
    ASSERT_TRUE(windowinput::showActive(store));
    windowinput::click(store->Last);
    ASSERT_EQ(shownName(), "PUNTA");
    windowinput::retype(store->EditUtensile, "");
    // A key press in the box that is already empty, so that the search starts from real typing
    // that leaves no text.
    windowinput::key(store->EditUtensile, Qt::Key_Backspace);
    windowinput::click(store->Cerca);
    // A NULL name shows as an empty text, the same as the emptied box, so the comment is what
    // proves that the first record was loaded.
    EXPECT_EQ(store->EditCommento->text(), "no name");
    EXPECT_EQ(shownName(), "");
}

} // namespace
