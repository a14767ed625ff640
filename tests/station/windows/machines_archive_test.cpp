// The machines archive window on the main window's TabMacchine: browsing, search, insert,
// change and delete by the name, the offsets measured on a reference master, the questions
// before leaving or closing a changed record, key filters, origins in the locale's number
// form, the printed record list on a recording canvas, and the main window's archive button.
#include "common/Sottoprogrammi.h"
#include "forms/DialogService.h"
#include "OtherProgram.h"
#include "platform/printing/PdfText.h"
#include "printing/QtCanvas.h"
#include "printing/RecordingCanvas.h"
#include "records/MachineArchive.h"
#include "station/StationTestSupport.h"
#include "windows/GeMacchinaQv.h"
#include "windows/main/main.h"

#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include "WindowInput.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <optional>

using stationtest::WorkFolder;

namespace {

// One value of a stored machine record; nullopt for NULL or no such record.
std::optional<double> storedNumber(const QString &file, const QString &machine, const char *field)
{
    // A connection of its own reads what has reached the file on disk, independent of the main
    // window's open table and of anything still held in the edits.
    sqlite3 *db = nullptr;
    std::optional<double> out;
    if (sqlite3_open(file.toUtf8().constData(), &db) == SQLITE_OK) {
        sqlite3_stmt *st = nullptr;
        // A column name cannot be bound as a parameter, so it is joined into the statement; the
        // tests pass literals such as "OrigineX". The machine name is data and is bound.
        const QByteArray sql = QByteArray("SELECT ") + field + " FROM TabMacchine WHERE Macchina = ?";
        if (sqlite3_prepare_v2(db, sql.constData(), -1, &st, nullptr) == SQLITE_OK) {
            const QByteArray m = machine.toUtf8();
            // SQLITE_TRANSIENT makes SQLite take its own copy of the bytes, so the binding does
            // not depend on how long m lives.
            sqlite3_bind_text(st, 1, m.constData(), -1, SQLITE_TRANSIENT);
            // The type is tested before the value is read, because sqlite3_column_double gives 0.0
            // for a NULL column. That keeps a stored 0 (B7's origins) apart from a NULL (B7's
            // offsets).
            if (sqlite3_step(st) == SQLITE_ROW && sqlite3_column_type(st, 0) != SQLITE_NULL)
                out = sqlite3_column_double(st, 0);
        }
        // Finalizing a null statement does nothing, so this also serves a failed prepare. It has
        // to come before the close, since sqlite3_close refuses while a statement is still open.
        sqlite3_finalize(st);
    }
    // Runs after a failed open too, because sqlite3_open normally hands back a handle even then
    // and that handle must be released.
    sqlite3_close(db);
    return out;
}

// Counts the machines in the file over a separate connection. The result is -1 when the file
// cannot be opened or queried, so a failure is never mistaken for an empty archive, which gives 0.
int storedCount(const QString &file)
{
    sqlite3 *db = nullptr;
    int n = -1;
    if (sqlite3_open(file.toUtf8().constData(), &db) == SQLITE_OK) {
        sqlite3_stmt *st = nullptr;
        if (sqlite3_prepare_v2(db, "SELECT COUNT(*) FROM TabMacchine", -1, &st, nullptr) == SQLITE_OK &&
            sqlite3_step(st) == SQLITE_ROW)
            n = sqlite3_column_int(st, 0);
        sqlite3_finalize(st);
    }
    sqlite3_close(db);
    return n;
}

// Sends one key press per character straight to the widget, so the window's key filters,
// upper-casing and changed mark take part, unlike with setText. The key code is 0 and only the
// text carries the character; no focus is needed and no release follows.
void typeInto(QWidget *w, const QString &text)
{
    for (QChar c : text) {
        QKeyEvent k(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
        QCoreApplication::sendEvent(w, &k);
    }
}

// Base of the tests here: a work folder with the station's files, the main window and the archive
// window on top of it. Each test calls start() itself, since the stored machines differ, and then
// open() where it needs the window shown. A ScopedDialogs in the test scripts the answers to
// message boxes and records what was asked.
class MachinesArchive : public ::testing::Test {
protected:
    // Machines are stored before the main window opens its tables.
    void start(const QString &machinesSql = QString())
    {
        // All the files are laid down before TFormMain is constructed further on.
        work.copyData("goniometro1024_BN.bmp");
        work.writeLines("TaraQv.TXT", stationtest::OfflineSettings());
        work.writeNumberedLanguageFiles();
        // The list is deliberately unsorted and mixes upper and lower case, so the order shown in
        // the window proves that it was sorted without regard to case.
        work.writeLines("ListaCnc.TXT", {"HEID", "FANUC", "abc"});
        if (!machinesSql.isEmpty()) {
            QString error;
            // A failing ASSERT leaves only start(), not the test that called it; win then stays
            // null, which TearDown allows for.
            ASSERT_TRUE(stationtest::ExecSql(work.file(MachinesFile), machinesSql, &error)) << error.toStdString();
        }
        form = std::make_unique<TFormMain>();
        ASSERT_TRUE(form->createCompleted());
        win = new TFormMacchina(form.get());
    }
    // The normal opening, as the main window's button makes it (without blocking).
    void open()
    {
        // A name left in the box together with the changed mark would make the window open in
        // create mode, with its other edits emptied. Clearing both gives the browsing mode, which
        // shows the table's current record; hence also the First() below.
        win->EditMAcchina->clear();
        MachineFormDirty = false;
        form->TabellaMacchina.First();
        win->show();
        // Lets the events caused by showing the window be handled before the test looks at it.
        QCoreApplication::processEvents();
    }
    // Hides the archive window while the main window still exists, then destroys the main window.
    // The default locale belongs to the whole process, so it is put back here for the tests that
    // follow a German one.
    void TearDown() override
    {
        if (win) win->hide();
        form.reset();
        QLocale::setDefault(QLocale::c());
    }
    QString file() const { return work.file(MachinesFile); }
    // Sets the five edits without key presses, so neither the key filters nor the typing limits
    // apply. Tests that need a changed record set MachineFormDirty themselves afterwards. d goes
    // to the X origin, which CmdD uses, and l to the Y origin, which CmdL uses.
    void fill(const QString &name, const QString &cnc, const QString &comment, const QString &d, const QString &l)
    {
        win->EditMAcchina->setText(name);
        win->EditCnc->setEditText(cnc);
        win->EditCommento->setText(comment);
        win->EditOriX->setText(d);
        win->EditOriY->setText(l);
    }

    // Declared before form and therefore destroyed after it, so the folder outlives the windows
    // that use its files.
    WorkFolder work;
    std::unique_ptr<TFormMain> form;
    TFormMacchina *win = nullptr;
};

// Stored out of name order: the rows are MA20, A10, B7 but browsing gives A10, B7, MA20. A10 has a
// CNC type that ListaCnc.TXT lacks, and B7 has an empty comment, zero origins and NULL offsets;
// several tests lean on these differences.
const char *ThreeMachines =
    "INSERT INTO TabMacchine (Macchina, Cnc, Commento, OrigineX, OrigineY, SpostaX, SpostaY) VALUES"
    "('MA20', 'FANUC', 'lathe', 12.5, 300, 1, 2), ('A10', 'OLD', 'mill', 80, 150.25, 3, 4),"
    "('B7', 'HEID', '', 0, 0, NULL, NULL)";

// ---- Opening and browsing -----------------------------------------------------------------

TEST_F(MachinesArchive, OpeningAnEmptyArchiveShowsNothingToMoveTo)
{
    start();
    forms::ScopedDialogs d;
    open();
    EXPECT_EQ(win->EditMAcchina->text(), "");
    // With no record to show, the origins still appear as a formatted zero, while a finished
    // insert leaves them blank.
    EXPECT_EQ(win->EditOriX->text(), "0.000");
    EXPECT_EQ(win->EditOriY->text(), "0.000");
    EXPECT_FALSE(win->Next->isEnabled());
    EXPECT_FALSE(win->Prior->isEnabled());
    EXPECT_FALSE(MachineFormDirty);
    EXPECT_TRUE(d.script.asked.empty());

    // Captions, hints, the sorted CNC list and the place.
    EXPECT_EQ(win->windowTitle(), "M28");
    // With the numbered language files a caption reads as M and its number and a hint as H and its
    // number, so a control that takes the wrong text fails by name.
    EXPECT_EQ(win->LblMacchina->caption(), "M7");
    EXPECT_EQ(win->LblCnc->caption(), "M15");
    EXPECT_EQ(win->LblCommento->caption(), "M8");
    EXPECT_EQ(win->LblOriX->caption(), "M25");
    EXPECT_EQ(win->LblOriY->caption(), "M26");
    EXPECT_EQ(win->First->toolTip(), "H35");
    EXPECT_EQ(win->CmdStampa->toolTip(), "H43");
    EXPECT_EQ(win->CmdChiude->toolTip(), "H44");
    EXPECT_EQ(win->CmdD->toolTip(), "H55");
    EXPECT_EQ(win->CmdL->toolTip(), "H56");
    QStringList items;
    for (int i = 0; i < win->EditCnc->count(); ++i) items << win->EditCnc->itemText(i);
    // A plain comparison by character code would put "abc" last, after the capitals.
    EXPECT_EQ(items, QStringList({"abc", "FANUC", "HEID"}));
    EXPECT_EQ(win->pos(), QPoint(SecondaryWindowLeft(), TFormMacchina::DesignedTop));
    EXPECT_TRUE(win->EditOriZ->isHidden());
    EXPECT_TRUE(win->LBLOkD->isHidden());
    EXPECT_TRUE(win->isModal());
}

TEST_F(MachinesArchive, MissingCncListLeavesTheListEmpty)
{
    start(ThreeMachines);
    // Removed only after the window was constructed: the empty list below shows that the file is
    // read when the window opens, so edits to the list take effect at the next opening.
    QFile::remove(work.file("ListaCnc.TXT"));
    forms::ScopedDialogs d;
    open();
    EXPECT_EQ(win->EditCnc->count(), 0);
    EXPECT_EQ(win->EditCnc->currentText(), "OLD");   // the record's type all the same
}

TEST_F(MachinesArchive, NavigationShowsRecordsInNameOrder)
{
    start(ThreeMachines);
    forms::ScopedDialogs d;
    open();
    EXPECT_EQ(win->EditMAcchina->text(), "A10");
    EXPECT_EQ(win->EditCnc->currentText(), "OLD");   // not in the list: shown as stored
    EXPECT_EQ(win->EditCommento->text(), "mill");
    EXPECT_EQ(win->EditOriX->text(), "80.000");
    EXPECT_EQ(win->EditOriY->text(), "150.250");
    EXPECT_FALSE(win->Prior->isEnabled());
    EXPECT_TRUE(win->Next->isEnabled());

    win->nextClick();
    EXPECT_EQ(win->EditMAcchina->text(), "B7");
    EXPECT_EQ(win->EditCnc->currentText(), "HEID");
    // Position 2 of the sorted list abc, FANUC, HEID. A listed type selects its entry, whereas
    // "OLD" above appears only as text.
    EXPECT_EQ(win->EditCnc->currentIndex(), 2);
    EXPECT_TRUE(win->Prior->isEnabled());

    // Moved onto the last record, Next stays enabled until one more Next hits the end.
    win->nextClick();
    EXPECT_EQ(win->EditMAcchina->text(), "MA20");
    EXPECT_TRUE(win->Next->isEnabled());
    win->nextClick();
    EXPECT_EQ(win->EditMAcchina->text(), "MA20");
    EXPECT_FALSE(win->Next->isEnabled());
    // Last and First set the end flags at once.
    win->FirstClick();
    win->LastClick();
    EXPECT_FALSE(win->Next->isEnabled());
    win->FirstClick();
    // Prior on the first record stays there, and the button remains disabled.
    win->PriorClick();
    EXPECT_FALSE(win->Prior->isEnabled());
    EXPECT_EQ(win->EditMAcchina->text(), "A10");
    EXPECT_TRUE(d.script.asked.empty());
}

TEST_F(MachinesArchive, SearchFindsTheFirstNameBeginningWithTheText)
{
    start(ThreeMachines);
    forms::ScopedDialogs d;
    open();
    // Set on purpose: Next would ask about storing at this point, but a search drops the typing
    // without a question and clears the mark.
    MachineFormDirty = true;
    win->EditMAcchina->setText("MA");
    win->CercaClick();
    EXPECT_EQ(win->EditMAcchina->text(), "MA20");
    EXPECT_FALSE(MachineFormDirty);
    EXPECT_TRUE(d.script.asked.empty());   // no question before a search

    win->EditMAcchina->setText("ZZ");
    win->CercaClick();
    EXPECT_EQ(win->EditMAcchina->text(), "MA20");   // nothing matches: the record stays
}

// ---- Insert, change, delete ------------------------------------------------------------

TEST_F(MachinesArchive, InsertRefusesAnEmptyOrExistingNameAndStoresANewOne)
{
    start(ThreeMachines);
    forms::ScopedDialogs d;
    open();

    // An insert needs a name that is not empty and not yet stored. Both refusals come before
    // anything is written, so the count stays at 3.
    const struct {
        const char *name;
        const char *message;
    } refused[] = {{"", "M43"}, {"B7", "M42"}};
    for (const auto &c : refused) {
        d.script.asked.clear();
        fill(c.name, "FANUC", "typed", "1", "2");
        win->InsertClick();
        ASSERT_EQ(d.script.asked.size(), 1u) << c.name;
        EXPECT_EQ(d.script.asked[0].text, c.message);
        EXPECT_EQ(storedCount(file()), 3);
        EXPECT_EQ(win->EditCommento->text(), "typed");   // the edits keep what was typed
    }
    EXPECT_EQ(form->TabellaMacchina.FieldByName("Macchina").AsString(), "B7");   // the existing record

    d.script.asked.clear();
    // The empty X origin is stored as 0. The check below compares with 0.0 rather than nullopt, so
    // a NULL in the record would fail it.
    fill("C1", "HEID", "new", "", "25.5");
    MachineFormDirty = true;
    win->InsertClick();
    EXPECT_TRUE(d.script.asked.empty());
    EXPECT_EQ(storedCount(file()), 4);
    EXPECT_EQ(storedNumber(file(), "C1", "OrigineX"), 0.0);
    EXPECT_EQ(storedNumber(file(), "C1", "OrigineY"), 25.5);
    // No offset taken: both stay empty in the new record.
    EXPECT_EQ(storedNumber(file(), "C1", "SpostaX"), std::nullopt);
    EXPECT_EQ(storedNumber(file(), "C1", "SpostaY"), std::nullopt);
    // The main window's own table must find the new record as well, not just the separate
    // connection that storedNumber uses.
    ASSERT_TRUE(form->TabellaMacchina.Locate("Macchina", "C1"));
    EXPECT_EQ(form->TabellaMacchina.FieldByName("Cnc").AsString(), "HEID");
    EXPECT_EQ(form->TabellaMacchina.FieldByName("Commento").AsString(), "new");
    // The window is empty until the next move.
    for (QLineEdit *e : {win->EditMAcchina, win->EditCommento, win->EditOriX, win->EditOriY})
        EXPECT_EQ(e->text(), "") << e->objectName().toStdString();
    EXPECT_EQ(win->EditCnc->currentText(), "");
    EXPECT_FALSE(MachineFormDirty);
}

TEST_F(MachinesArchive, ChangeWritesTheNamedRecordAndKeepsOffsetsNotTaken)
{
    start(ThreeMachines);
    forms::ScopedDialogs d;
    open();   // A10 shown

    // The reverse of an insert: the name must not be empty and must already exist. A10 is the
    // shown record in the first round and has to keep its origin of 80, although 1 was typed into
    // the edit.
    const struct {
        const char *name;
        const char *message;
    } refused[] = {{"", "M43"}, {"NEW", "M50"}};
    for (const auto &c : refused) {
        d.script.asked.clear();
        fill(c.name, "FANUC", "x", "1", "2");
        win->ChangeClick();
        ASSERT_EQ(d.script.asked.size(), 1u) << c.name;
        EXPECT_EQ(d.script.asked[0].text, c.message);
    }
    EXPECT_EQ(storedNumber(file(), "A10", "OrigineX"), 80.0);

    // The record changed is the one named, not the one shown.
    d.script.asked.clear();
    fill("MA20", "HEID", "changed", "40", "7.25");
    MachineFormDirty = true;
    win->ChangeClick();
    EXPECT_TRUE(d.script.asked.empty());
    EXPECT_EQ(storedNumber(file(), "MA20", "OrigineX"), 40.0);
    EXPECT_EQ(storedNumber(file(), "MA20", "OrigineY"), 7.25);
    // The offsets 1 and 2 come from the stored record. Change writes an offset only if its button
    // was pressed since the window opened or last stored.
    EXPECT_EQ(storedNumber(file(), "MA20", "SpostaX"), 1.0);
    EXPECT_EQ(storedNumber(file(), "MA20", "SpostaY"), 2.0);
    EXPECT_EQ(storedNumber(file(), "A10", "OrigineX"), 80.0);
    EXPECT_EQ(win->EditMAcchina->text(), "MA20");   // shown after the change
    EXPECT_EQ(win->EditOriY->text(), "7.250");
    EXPECT_EQ(win->EditCnc->currentText(), "HEID");
    EXPECT_FALSE(MachineFormDirty);
}

TEST_F(MachinesArchive, ANameOrCommentLongerThanTypingAllowsIsShownAndChangedWhole)
{
    const QString name = "MACHINE NAME OF 25 CHARS";
    // Both texts exceed the typing limits of 20 and 50 characters, so a limit that also cut texts
    // set by the program would show here.
    const QString comment = QString(60, 'c');
    start(QString("INSERT INTO TabMacchine (Macchina, Commento, OrigineX) VALUES ('%1', '%2', 1)").arg(name, comment));
    forms::ScopedDialogs d;
    open();
    EXPECT_EQ(win->EditMAcchina->text(), name);
    EXPECT_EQ(win->EditCommento->text(), comment);
    win->EditOriX->setText("9");
    MachineFormDirty = true;
    // The record is looked up by the name in the edit. Had showing it cut the name to 20
    // characters, this change would be refused with M50 instead of writing 9.
    win->ChangeClick();
    EXPECT_TRUE(d.script.asked.empty());
    EXPECT_EQ(storedNumber(file(), name, "OrigineX"), 9.0);
    EXPECT_EQ(storedCount(file()), 1);
    // Typing stops at 20 and 50 characters.
    for (auto [edit, most] : {std::pair{win->EditMAcchina, 20}, std::pair{win->EditCommento, 50}}) {
        edit->clear();
        // Three more characters than allowed are typed, 23 and 53; the surplus must be dropped.
        // Capitals are used because the name edit turns letters into upper case.
        typeInto(edit, QString(most + 3, 'A'));
        EXPECT_EQ(edit->text().size(), most) << edit->objectName().toStdString();
    }
}

TEST_F(MachinesArchive, DeleteAsksAndRemovesTheNamedRecordOnly)
{
    QString error;
    // A tool that belongs to B7, stored before the main window opens its tables, to show at the
    // end that deleting a machine leaves the tool list alone.
    ASSERT_TRUE(stationtest::ExecSql(work.file(ToolListFile),
                                     "INSERT INTO TabLista (Macchina, Assieme, Utensile) VALUES ('B7','A','A')", &error));
    start(ThreeMachines);
    forms::ScopedDialogs d;
    open();
    win->nextClick();   // B7

    // Answers are queued before the click that asks for them, since the scripted dialog has to
    // reply within DeleteClick.
    d.script.answer(forms::MsgResult::No);
    win->DeleteClick();
    EXPECT_EQ(storedCount(file()), 3);
    ASSERT_EQ(d.script.asked.size(), 1u);
    EXPECT_EQ(d.script.asked[0].text, "M44");
    EXPECT_EQ(d.script.asked[0].caption, "M28");
    EXPECT_EQ(d.script.asked[0].buttons, forms::MsgButtons::YesNo);

    // A name that is not in the archive: nothing, no message.
    d.script.asked.clear();
    d.script.answer(forms::MsgResult::Yes);
    win->EditMAcchina->setText("B");
    win->DeleteClick();
    EXPECT_EQ(storedCount(file()), 3);
    // The one entry is the delete question itself. "B" begins B7 and a search would find it, but a
    // delete takes only the exact name.
    EXPECT_EQ(d.script.asked.size(), 1u);

    d.script.answer(forms::MsgResult::Yes);
    win->EditMAcchina->setText("B7");
    MachineFormDirty = true;
    win->DeleteClick();
    EXPECT_EQ(storedCount(file()), 2);
    EXPECT_EQ(storedNumber(file(), "B7", "OrigineX"), std::nullopt);
    // In name order MA20 follows B7, so it moves up into the deleted record's place.
    EXPECT_EQ(win->EditMAcchina->text(), "MA20");   // the record that took its place
    EXPECT_FALSE(MachineFormDirty);
    // The machine's tools stay.
    form->TabellaUtensili.First();
    EXPECT_EQ(form->TabellaUtensili.FieldByName("Macchina").AsString(), "B7");
}

// ---- Offsets -----------------------------------------------------------------------------

TEST_F(MachinesArchive, OffsetsFromTheMasterAreStoredByTheNextInsertOrChange)
{
    start(ThreeMachines);
    forms::ScopedDialogs d;
    open();

    fill("C1", "FANUC", "", "50", "120");
    // The D offset is half the X origin less the measured value: 50 / 2 - 20 = 5. The L offset is
    // the whole Y origin less the measured value: 120 - 100.5 = 19.5.
    Variabili.MeasuredD = 20.0;
    Variabili.MeasuredL = 100.5;
    win->CmdDClick();
    // Taking an offset counts as a change to the record, so leaving without storing it would ask.
    EXPECT_TRUE(MachineFormDirty);
    EXPECT_FALSE(win->LBLOkD->isHidden());
    // Each axis has its own label and its own flag; taking D must not announce L.
    EXPECT_TRUE(win->LbLOkL->isHidden());
    win->CmdLClick();
    EXPECT_FALSE(win->LbLOkL->isHidden());
    EXPECT_DOUBLE_EQ(PendingShiftX, 5.0);
    EXPECT_DOUBLE_EQ(PendingShiftY, 19.5);
    // Insert writes the waiting offsets into the new record and then clears both flags and labels,
    // so the next record does not inherit them.
    win->InsertClick();
    EXPECT_EQ(storedNumber(file(), "C1", "SpostaX"), 5.0);
    EXPECT_EQ(storedNumber(file(), "C1", "SpostaY"), 19.5);
    EXPECT_FALSE(PendingShiftXSet);
    EXPECT_FALSE(PendingShiftYSet);
    EXPECT_TRUE(win->LBLOkD->isHidden());
    EXPECT_TRUE(win->LbLOkL->isHidden());

    // Change with only D taken: L keeps its stored offset. Pressing again replaces the value.
    win->FirstClick();   // A10, origins 80 and 150.25
    // The first press gives 80 / 2 - 30 = 10 and the second 80 / 2 - 39.5 = 0.5. Only 0.5 may be
    // stored; the values are not added up.
    Variabili.MeasuredD = 30;
    win->CmdDClick();
    Variabili.MeasuredD = 39.5;
    win->CmdDClick();
    win->ChangeClick();
    EXPECT_EQ(storedNumber(file(), "A10", "SpostaX"), 0.5);
    EXPECT_EQ(storedNumber(file(), "A10", "SpostaY"), 4.0);
    EXPECT_TRUE(win->LBLOkD->isHidden());

    // An empty origin counts as 0; opening the window again forgets a waiting offset.
    win->EditOriX->clear();
    // 0 / 2 - 2 = -2, so a negative offset is accepted as it is.
    Variabili.MeasuredD = 2;
    win->CmdDClick();
    EXPECT_DOUBLE_EQ(PendingShiftX, -2.0);
    // Hidden first because the waiting offset is forgotten when the window is shown, and showing a
    // window that is already visible would not open it again.
    win->hide();
    open();
    EXPECT_FALSE(PendingShiftXSet);
    // After reopening, the change stores no new offset: A10 keeps the 0.5 written earlier rather
    // than taking -2.
    win->ChangeClick();
    EXPECT_EQ(storedNumber(file(), "A10", "SpostaX"), 0.5);
    EXPECT_TRUE(d.script.asked.empty());
}

TEST_F(MachinesArchive, OriginsThatAreNoNumberWriteNothing)
{
    start(ThreeMachines);
    forms::ScopedDialogs d;
    open();
    // The key filter lets digits, points and minus signs through in any order, so texts like these
    // can really be typed. The conversion at storing time is what stops them.
    for (const char *text : {"-", "1..2", "--3"}) {
        d.script.asked.clear();
        fill("C1", "", "", text, "1");
        win->InsertClick();
        ASSERT_EQ(d.script.asked.size(), 1u) << text;
        EXPECT_EQ(d.script.asked[0].icon, forms::MsgIcon::Error);
        EXPECT_TRUE(d.script.asked[0].text.contains(text));
        EXPECT_EQ(storedCount(file()), 3);

        // Change: the record is not written either, and an offset button takes no value.
        d.script.asked.clear();
        // Only the Y origin is wrong here, while 5 is a valid X. A10 keeping 80 shows that nothing
        // is written unless both origins convert.
        fill("A10", "", "", "5", text);
        win->ChangeClick();
        EXPECT_EQ(storedNumber(file(), "A10", "OrigineX"), 80.0) << text;
        win->CmdLClick();
        EXPECT_FALSE(PendingShiftYSet);
        EXPECT_TRUE(win->LbLOkL->isHidden());
        // One message comes from Change and one from CmdL; the refused offset button reports the
        // text as well.
        EXPECT_EQ(d.script.asked.size(), 2u);
    }
    // After all the refusals the table must be back in Browse. A record left in edit or insert
    // state would affect the next move or write.
    EXPECT_TRUE(form->TabellaMacchina.GetState() == dataset::State::Browse);
}

TEST_F(MachinesArchive, OriginsUnderACommaLocale)
{
    // Set before the windows are built; TearDown restores the C locale.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    start(ThreeMachines);
    forms::ScopedDialogs d;
    open();
    EXPECT_EQ(win->EditOriY->text(), "150,250");
    // The shown form and the point both convert, in Insert and in the offset buttons.
    fill("C1", "", "", "12,5", "7.25");
    // 12.5 / 2 - 5 = 1.25, which comes out only if "12,5" is read with the comma as the decimal
    // sign.
    Variabili.MeasuredD = 5;
    win->CmdDClick();
    EXPECT_DOUBLE_EQ(PendingShiftX, 1.25);
    win->InsertClick();
    EXPECT_TRUE(d.script.asked.empty());
    EXPECT_EQ(storedNumber(file(), "C1", "OrigineX"), 12.5);
    EXPECT_EQ(storedNumber(file(), "C1", "OrigineY"), 7.25);
    EXPECT_EQ(storedNumber(file(), "C1", "SpostaX"), 1.25);
}

TEST_F(MachinesArchive, AWriteTheDatabaseRefusesKeepsTheWindowAndTheWaitingOffsets)
{
    // The machines are inserted before the triggers exist. The first trigger then refuses every
    // update of the table, the second only an insert named BAD, so each button can be made to fail
    // inside the database after the window's own checks have passed.
    start(QString::fromLatin1(ThreeMachines) +
          "; CREATE TRIGGER refuse_update BEFORE UPDATE ON TabMacchine BEGIN SELECT RAISE(ABORT, 'record locked'); END"
          "; CREATE TRIGGER refuse_insert BEFORE INSERT ON TabMacchine WHEN NEW.Macchina = 'BAD'"
          " BEGIN SELECT RAISE(ABORT, 'name refused'); END");
    forms::ScopedDialogs d;
    open();   // A10
    win->EditCommento->setText("changed");
    Variabili.MeasuredD = 10;
    win->CmdDClick();
    win->ChangeClick();
    ASSERT_EQ(d.script.asked.size(), 1u);
    EXPECT_EQ(d.script.asked[0].icon, forms::MsgIcon::Error);
    EXPECT_TRUE(d.script.asked[0].text.contains("record locked"));
    // The offset, its label, the changed mark and the typed comment all survive the refusal, so
    // the operator can press Change again without measuring anew.
    EXPECT_TRUE(PendingShiftXSet);
    EXPECT_FALSE(win->LBLOkD->isHidden());
    EXPECT_TRUE(MachineFormDirty);
    EXPECT_EQ(win->EditCommento->text(), "changed");
    // A10's original offset; the waiting one, 80 / 2 - 10 = 30, never reached the file.
    EXPECT_EQ(storedNumber(file(), "A10", "SpostaX"), 3.0);
    EXPECT_EQ(form->TabellaMacchina.GetState(), dataset::State::Browse);

    d.script.asked.clear();
    fill("BAD", "", "kept", "1", "1");
    win->InsertClick();
    ASSERT_EQ(d.script.asked.size(), 1u);
    EXPECT_TRUE(d.script.asked[0].text.contains("name refused"));
    EXPECT_EQ(storedCount(file()), 3);
    // The table is counted besides the file, because a refused new record must not linger in the
    // open table either.
    EXPECT_EQ(form->TabellaMacchina.RecordCount(), 3);
    EXPECT_EQ(win->EditCommento->text(), "kept");
    // Still the offset taken before the failed change: a refused insert does not use it up.
    EXPECT_TRUE(PendingShiftXSet);
    EXPECT_EQ(form->TabellaMacchina.GetState(), dataset::State::Browse);
}

// ---- Leaving, closing and keys -----------------------------------------------------------

TEST_F(MachinesArchive, LeavingAChangedRecordAsksWhetherToStoreIt)
{
    start(ThreeMachines);
    forms::ScopedDialogs d;
    open();   // A10

    // No: moves on and discards.
    typeInto(win->EditCommento, "x");
    EXPECT_TRUE(MachineFormDirty);
    // The question offers to store the record before moving. No drops the typing and still moves.
    d.script.answer(forms::MsgResult::No);
    win->nextClick();
    ASSERT_EQ(d.script.asked.size(), 1u);
    EXPECT_EQ(d.script.asked[0].text, "M24");
    EXPECT_EQ(d.script.asked[0].caption, "M28");
    EXPECT_EQ(d.script.asked[0].icon, forms::MsgIcon::Question);
    EXPECT_EQ(win->EditMAcchina->text(), "B7");
    EXPECT_FALSE(MachineFormDirty);
    // Locate moves the main window's table without refreshing the edits, which is why FirstClick
    // follows before the next step.
    ASSERT_TRUE(form->TabellaMacchina.Locate("Macchina", "A10"));
    EXPECT_EQ(form->TabellaMacchina.FieldByName("Commento").AsString(), "mill");

    // Yes: stores, then moves on.
    win->FirstClick();
    win->EditCommento->setText("kept");
    MachineFormDirty = true;
    d.script.answer(forms::MsgResult::Yes);
    win->nextClick();
    ASSERT_TRUE(form->TabellaMacchina.Locate("Macchina", "A10"));
    EXPECT_EQ(form->TabellaMacchina.FieldByName("Commento").AsString(), "kept");

    // Yes with an altered name: the change is refused and the typing lost; the move goes on.
    win->FirstClick();
    d.script.asked.clear();
    win->EditMAcchina->setText("A11");
    MachineFormDirty = true;
    d.script.answer(forms::MsgResult::Yes);
    win->LastClick();
    // First the question whether to store, then the refusal, since no record is called A11. The
    // refusal does not hold the operator on the record.
    ASSERT_EQ(d.script.asked.size(), 2u);
    EXPECT_EQ(d.script.asked[1].text, "M50");
    EXPECT_EQ(win->EditMAcchina->text(), "MA20");
    EXPECT_FALSE(MachineFormDirty);
    EXPECT_EQ(storedCount(file()), 3);
}

TEST_F(MachinesArchive, ClosingWithChangesAsks)
{
    start(ThreeMachines);
    forms::ScopedDialogs d;
    open();
    win->close();   // nothing changed: no question
    EXPECT_FALSE(win->isVisible());
    EXPECT_TRUE(d.script.asked.empty());

    open();
    // Typed as a key press, so the mark is set by the window itself and not by the test.
    typeInto(win->EditMAcchina, "z");
    d.script.answer(forms::MsgResult::No);
    // Unlike the question on leaving a record, this one asks whether to close at all: No keeps the
    // window open.
    win->CmdChiude->click();
    EXPECT_TRUE(win->isVisible());
    ASSERT_EQ(d.script.asked.size(), 1u);
    EXPECT_EQ(d.script.asked[0].text, "M41");
    EXPECT_EQ(d.script.asked[0].caption, "M28");

    // Qt dialogs close on Escape by default, which would bypass the question, so the key must have
    // no effect.
    QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QCoreApplication::sendEvent(win, &esc);
    EXPECT_TRUE(win->isVisible());   // Escape closes nothing

    d.script.answer(forms::MsgResult::Yes);
    win->CmdChiude->click();
    EXPECT_FALSE(win->isVisible());
    // Because the mark outlives the window, the next normal opening has to clear it, as open() and
    // the main window's button do.
    EXPECT_TRUE(MachineFormDirty);   // closing does not clear it
    EXPECT_EQ(storedCount(file()), 3);
}

TEST_F(MachinesArchive, KeyFiltersAndCreateMode)
{
    start(ThreeMachines);
    forms::ScopedDialogs d;
    open();
    win->EditOriX->clear();
    // The letter goes, and so does the comma, because the default locale uses the point. The rest
    // may stand in any order, which leaves "12.-5".
    typeInto(win->EditOriX, "1a2.-,5");
    EXPECT_EQ(win->EditOriX->text(), "12.-5");
    win->EditMAcchina->clear();
    typeInto(win->EditMAcchina, "mz");
    EXPECT_EQ(win->EditMAcchina->text(), "MZ");   // upper case

    // A swallowed key marks the record as changed all the same.
    MachineFormDirty = false;
    typeInto(win->EditOriY, "x");
    EXPECT_TRUE(MachineFormDirty);

    // Typing into the CNC type is swallowed; a choice marks the record.
    MachineFormDirty = false;
    const QString cnc = win->EditCnc->currentText();
    typeInto(win->EditCnc->lineEdit(), "Q");
    EXPECT_EQ(win->EditCnc->currentText(), cnc);
    EXPECT_FALSE(MachineFormDirty);
    // The signal is emitted by hand in place of a choice from the list, so it tests the marking
    // only; the current entry is not changed by it.
    emit win->EditCnc->activated(1);
    EXPECT_TRUE(MachineFormDirty);

    // Enter in an edit presses CmdD.
    win->EditOriX->setText("10");
    Variabili.MeasuredD = 1;
    PendingShiftXSet = false;
    // The key carries its usual text "\r", so the check that the edit still reads "10" shows that
    // Enter only triggers the button and is not passed on as typing.
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, "\r");
    QCoreApplication::sendEvent(win->EditOriX, &enter);
    EXPECT_TRUE(PendingShiftXSet);
    // 10 / 2 - 1 = 4.
    EXPECT_DOUBLE_EQ(PendingShiftX, 4.0);
    EXPECT_EQ(win->EditOriX->text(), "10");

    // The edits turn lime while focused.
    for (QLineEdit *e : {win->EditMAcchina, win->EditCommento, win->EditOriX, win->EditOriY}) {
        // The focus events are sent directly, so the colouring can be checked without the window
        // being active on the screen.
        QFocusEvent in(QEvent::FocusIn), out(QEvent::FocusOut);
        QCoreApplication::sendEvent(e, &in);
        EXPECT_TRUE(e->styleSheet().contains("lime")) << e->objectName().toStdString();
        QCoreApplication::sendEvent(e, &out);
        EXPECT_EQ(e->styleSheet(), "");
    }

    // Create mode: the name stays, the other edits are emptied, the record is marked.
    win->hide();
    // A name in the box and the changed mark, both set before showing, select create mode. Open()
    // clears exactly these two.
    win->EditMAcchina->setText("NEWM");
    MachineFormDirty = true;
    win->show();
    QCoreApplication::processEvents();
    EXPECT_EQ(win->EditMAcchina->text(), "NEWM");
    EXPECT_EQ(win->EditOriX->text(), "");
    EXPECT_EQ(win->EditCnc->currentText(), "");
    EXPECT_TRUE(MachineFormDirty);
    win->EditOriX->setText("3");
    // The name that was handed over is stored with what the operator added, and no question comes
    // in between.
    win->InsertClick();
    EXPECT_EQ(storedNumber(file(), "NEWM", "OrigineX"), 3.0);
    EXPECT_TRUE(d.script.asked.empty());
}

// ---- Printing ----------------------------------------------------------------------------

class MachinesPrinting : public MachinesArchive {
protected:
    // Nine machines M1 to M9, one more than a page holds. Record i has comment "c" and i, X origin
    // i and Y origin 10 * i, so M7 has c7, 7 and 70 and each printed value names its record.
    // Single digits keep the name order equal to the number order.
    void SetUp() override
    {
        QString sql = "INSERT INTO TabMacchine (Macchina, Cnc, Commento, OrigineX, OrigineY) VALUES ";
        for (int i = 1; i <= 9; ++i)
            sql += QStringLiteral("%1('M%2', 'FANUC', 'c%2', %2, %3)").arg(i > 1 ? "," : "").arg(i).arg(i * 10);
        start(sql);
    }
    // Holds the recording canvas that takes the printed calls, so the tests can check the texts
    // with their positions.
    printing::ScopedPrinter printer;
};

TEST_F(MachinesPrinting, AllOfNineRecordsGiveTwoPagesOfEightAndOne)
{
    forms::ScopedDialogs d;
    open();
    // Yes to the first question prints all the records, No only the one shown. The second answer
    // accepts the printer set-up that follows.
    d.script.answer(forms::MsgResult::Yes);
    d.script.answerPrinter(true);
    win->CmdStampaClick();
    ASSERT_EQ(d.script.asked.size(), 2u);
    EXPECT_EQ(d.script.asked[0].text, "M87");
    EXPECT_EQ(d.script.asked[0].caption, Variabili.ProgramTitle);
    EXPECT_EQ(d.script.asked[1].kind, forms::AskedDialog::PrinterSetup);

    const printing::RecordingCanvas &c = printer.canvas;
    EXPECT_EQ(c.title(), "M82");
    EXPECT_EQ(c.pages(), 2);
    EXPECT_EQ(c.count(printing::CanvasCall::EndDoc), 1);
    // Recording metrics: 10-point text is 20 high, Hlinea = 24; the 18-point title 36 high.
    const int hlinea = 24, top = 36 + hlinea + hlinea + hlinea / 2;
    // With these metrics top is 36 + 24 + 24 + 12 = 96, the height of the first record line on
    // either page.
    for (int page : {1, 2}) {
        const auto t = c.textsOnPage(page);
        // Page 1 has 2 + 8 * 10 + 7 * 2 = 96 texts and page 2 has 2 + 10 = 12. A separator also
        // counts as a label and a value, and none follows the last record on a page.
        const int records = page == 1 ? 8 : 1;
        // Title, page line, five lines (label and value) a record, a separator between records.
        ASSERT_EQ(int(t.size()), 2 + records * 10 + (records - 1) * 2) << page;
        EXPECT_EQ(t[0].text, "M82");
        EXPECT_EQ(t[0].size, 18);
        EXPECT_TRUE(t[0].bold);
        // The three characters of the title are 19 wide each at 18 points, so it starts at 1943
        // and ends flush at 2000.
        EXPECT_EQ(t[0].x, 2000 - 3 * 19);
        EXPECT_EQ(t[0].y, hlinea);
        EXPECT_TRUE(t[1].text.startsWith(QStringLiteral("  Pag: %1    ").arg(page))) << t[1].text.toStdString();
        EXPECT_EQ(t[1].y, 36 + hlinea);
        // The first record's lines.
        const int first = page == 1 ? 1 : 9;
        const QStringList labels{" M7: ", " M15: ", " M8: ", " M25: ", " M26: "};
        const QStringList values{QStringLiteral("M%1").arg(first), "FANUC", QStringLiteral("c%1").arg(first),
                                 QStringLiteral("%1.000").arg(first), QStringLiteral("%1.000").arg(first * 10)};
        // After the two header texts, labels and values alternate: line k has its label at 2 + 2k
        // and its value at 3 + 2k.
        for (int k = 0; k < 5; ++k) {
            EXPECT_EQ(t[2 + 2 * k].text, labels[k]);
            EXPECT_TRUE(t[2 + 2 * k].bold);
            EXPECT_EQ(t[2 + 2 * k].x, 0);
            EXPECT_EQ(t[2 + 2 * k].y, top + k * hlinea);
            EXPECT_EQ(t[3 + 2 * k].text, values[k]);
            EXPECT_FALSE(t[3 + 2 * k].bold);
            // The value starts where its label ends, at 11 for each character: 55 after " M7: "
            // and 66 after " M15: ".
            EXPECT_EQ(t[3 + 2 * k].x, labels[k].size() * 11);
        }
        if (page == 1) {
            // The separator, then the second record one line further down.
            EXPECT_EQ(t[12].text, "  : ");
            // Text 12 is the first after the header and M1's ten texts. It stands at 96 + 5 * 24 =
            // 216, and M2's first line follows at 240.
            EXPECT_EQ(t[12].y, top + 5 * hlinea);
            EXPECT_EQ(t[15].text, "M2");
            EXPECT_EQ(t[15].y, top + 6 * hlinea);
            // The Y origin of M8, the eighth and last record on the page.
            EXPECT_EQ(t.back().text, "80.000");
        }
    }
    EXPECT_EQ(c.lines().size(), 2u);   // a rule under each header
    // The table stands at its end, the window shows the last record.
    EXPECT_TRUE(form->TabellaMacchina.Eof());
    // Printing walks the main window's own table, so the current record moves and the window has
    // to follow it.
    EXPECT_EQ(win->EditMAcchina->text(), "M9");
}

TEST_F(MachinesPrinting, TheShownRecordGivesItsPageAndAnEmptyOne)
{
    forms::ScopedDialogs d;
    open();
    win->nextClick();   // M2
    win->EditCommento->setText("unsaved");
    d.script.answer(forms::MsgResult::No);
    d.script.answerPrinter(true);
    win->CmdStampaClick();
    const printing::RecordingCanvas &c = printer.canvas;
    // The page break after the record opens a second page that gets no texts, not even a header.
    EXPECT_EQ(c.pages(), 2);
    EXPECT_EQ(c.textsOnPage(1).size(), 12u);
    EXPECT_TRUE(c.textsOnPage(2).empty());
    EXPECT_EQ(c.textsOnPage(1)[3].text, "M2");
    // Text 7 is the value of the third line, the comment. It is read from the table, so what was
    // typed but not stored is not printed, and the window goes back to the stored text.
    EXPECT_EQ(c.textsOnPage(1)[7].text, "c2");   // the stored record, not the typing
    EXPECT_EQ(win->EditCommento->text(), "c2");

    // A cancelled set-up prints nothing; a printer that will not start is reported.
    printer.canvas.clear();
    d.script.answer(forms::MsgResult::Yes);
    d.script.answerPrinter(false);
    win->CmdStampaClick();
    // Not a single canvas call, so the document is not even begun once the set-up is cancelled.
    EXPECT_TRUE(printer.canvas.calls.empty());
    printer.canvas.failBegin = true;
    d.script.asked.clear();
    d.script.answer(forms::MsgResult::Yes);
    d.script.answerPrinter(true);
    win->CmdStampaClick();
    EXPECT_EQ(printer.canvas.count(printing::CanvasCall::Text), 0);
    // The question which records to print, the printer set-up and then the message that printing
    // could not start.
    EXPECT_EQ(d.script.asked.size(), 3u);
}

TEST_F(MachinesPrinting, TheListPrintedIntoAPdfFile)
{
    // The check reads the finished file with outside tools, so it is skipped where they are
    // missing.
    if (!pdftest::toolsPresent()) GTEST_SKIP() << "pdfinfo and pdftotext are not installed";
    printing::QtCanvas pdf;
    const QString path = work.file("machines.pdf");
    pdf.setPdfOutput(path);
    printing::setPrinter(&pdf);
    forms::ScopedDialogs d;
    open();
    d.script.answer(forms::MsgResult::Yes);
    d.script.answerPrinter(true);
    win->CmdStampaClick();
    // The recording canvas is put back before the first ASSERT, which could end the test early:
    // pdf is local and must not remain the current printer once it is gone.
    printing::setPrinter(&printer.canvas);
    ASSERT_EQ(pdftest::pageCount(path), 2);
    const QString first = pdftest::pageText(path, 1), second = pdftest::pageText(path, 2);
    EXPECT_TRUE(first.contains("M82"));
    EXPECT_TRUE(first.contains("Pag: 1"));
    for (int i = 1; i <= 8; ++i) EXPECT_TRUE(first.contains(QStringLiteral("c%1").arg(i))) << i;
    EXPECT_FALSE(first.contains("c9"));
    EXPECT_TRUE(second.contains("Pag: 2"));
    // The Y origin of M9, the only record on the second page.
    EXPECT_TRUE(second.contains("90.000"));
}

// ---- The main window's button ------------------------------------------------------------

TEST_F(MachinesArchive, TheMainWindowOpensTheArchiveModallyWithTheFixedCrossHair)
{
    start(ThreeMachines);
    forms::ScopedDialogs d;
    // The archive window registers itself in the global FormMacchina, so the button opens the same
    // window that the test holds.
    ASSERT_EQ(FormMacchina, win);
    // Everything the button has to put right is first set wrong: the table on its last record, a
    // leftover name with the changed mark that would mean create mode, the cross hair not fixed,
    // and two offsets that are not zero.
    form->TabellaMacchina.Last();
    win->EditMAcchina->setText("LEFT");
    MachineFormDirty = true;
    form->CmdFissa->setDown(false);
    Variabili.OffsetD = 3;
    Variabili.OffsetL = 4;
    bool seen = false;
    // The click below does not return until the modal window closes, so the checks are queued
    // beforehand and run inside its event loop. The close at their end is what lets the click
    // return; the changed mark is clear by then, so no question comes up.
    QTimer::singleShot(0, win, [&] {
        seen = win->isVisible() && win->isModal();
        EXPECT_EQ(win->EditMAcchina->text(), "A10");
        EXPECT_FALSE(MachineFormDirty);
        EXPECT_TRUE(form->CmdFissa->isDown());
        EXPECT_EQ(Variabili.OffsetD, 0);
        EXPECT_EQ(Variabili.OffsetL, 0);
        EXPECT_EQ(form->VisMacchina->caption(), "M45");
        EXPECT_EQ(form->VisMacchinaT->caption(), "M45");
        win->close();
    });
    form->CMdMacchina->click();
    // Shows that the queued checks ran while the window was open and modal.
    EXPECT_TRUE(seen);
    EXPECT_FALSE(win->isVisible());

    // The tool list's right button opens it as well.
    seen = false;
    QTimer::singleShot(0, win, [&] {
        seen = win->isVisible();
        win->close();
    });
    // The handler is called directly with the button, without a mouse event.
    form->ListaTabellaMouseUp(Qt::RightButton);
    EXPECT_TRUE(seen);
}

} // namespace

TEST_F(MachinesArchive, NoControlCoversAnother)
{
    start();
    forms::ScopedDialogs d;
    open();
    ASSERT_TRUE(windowinput::showActive(win));
    EXPECT_EQ(windowinput::coveredControls(win), QStringList());
}

// ---- Records another program changes, met by the operator in the window ----

namespace {

// The file's machines as "Macchina|Cnc|Commento|OrigineX", by name.
QStringList storedMachines(const QString &file)
{
    // In SQL, joining text with a NULL gives NULL, so each field is turned into an empty text
    // first. A machine stored with only a name and a comment then reads "C1||theirs|".
    return testfaults::OtherProgram(file).rows("SELECT IFNULL(Macchina,'') || '|' || IFNULL(Cnc,'') || '|' ||"
                                               " IFNULL(Commento,'') || '|' || IFNULL(OrigineX,'') FROM TabMacchine"
                                               " ORDER BY Macchina");
}

// The button the operator presses in a case.
enum class MachineAct { Change, Delete, Insert };

// One meeting of the operator with another program: what that program does to the file while A10
// is shown, which button is pressed, and the questions and file contents expected after each
// press.
struct SharedMachineCase {
    const char *name;
    // Returns false if the outside change itself failed, which ends the test before the window is
    // judged.
    std::function<bool(testfaults::OtherProgram &)> other;   // while the window shows A10
    MachineAct act;
    QStringList asked;
    QStringList rows;        // the file's machines afterwards
    QStringList askedAgain;  // a second press of the same button: its questions
    // Left empty when the case has no second press.
    QStringList rowsAgain;
};

// GoogleTest finds this by the type's namespace and prints the case name in messages instead of
// the raw bytes of the structure.
void PrintTo(const SharedMachineCase &c, std::ostream *os) { *os << c.name; }

class SharedMachines : public MachinesArchive, public ::testing::WithParamInterface<SharedMachineCase> {};

const QString Changed = dataset::RecordChangedText;
// The two machines that most cases leave alone, in name order and in the form of storedMachines.
const QStringList Others = {"B7|HEID||0", "MA20|FANUC|lathe|12.5"};
// Adds the untouched machines and sorts, to match the query's ORDER BY: A10 and C1 become A10, B7,
// C1, MA20.
QStringList plus(QStringList rows)
{
    rows << Others;
    rows.sort();
    return rows;
}

// Changes the comment, a field the operator does not type into. The write must be refused all the
// same, as the record is no longer the one that was read.
const auto ChangedComment = [](testfaults::OtherProgram &o) {
    return o.exec("UPDATE TabMacchine SET Commento = 'theirs' WHERE Macchina = 'A10'");
};

// A first press on a record that has changed only reports it. The second press acts on the record
// as it now stands, so the window's "mill" and 90 replace "theirs". If A10 is gone by then,
// through a rename or a replaced file, the second press gets M50.
const SharedMachineCase SharedMachineCases[] = {
    {"ChangedRecordIsNotWrittenOver", ChangedComment, MachineAct::Change, {Changed}, plus({"A10|OLD|theirs|80"}), {},
     plus({"A10|OLD|mill|90"})},
    {"ChangedRecordIsNotDeleted",
     [](testfaults::OtherProgram &o) { return o.exec("UPDATE TabMacchine SET Cnc = 'NEW' WHERE Macchina = 'A10'"); },
     MachineAct::Delete, {"M44", Changed}, plus({"A10|NEW|mill|80"}), {"M44"}, Others},
    {"RenamedRecordIsNotWrittenOver",
     [](testfaults::OtherProgram &o) { return o.exec("UPDATE TabMacchine SET Macchina = 'A11' WHERE Macchina = 'A10'"); },
     MachineAct::Change, {Changed}, plus({"A11|OLD|mill|80"}), {"M50"}, plus({"A11|OLD|mill|80"})},
    {"NameAnotherProgramStoredIsRefused",
     [](testfaults::OtherProgram &o) { return o.exec("INSERT INTO TabMacchine (Macchina, Commento) VALUES ('C1', 'theirs')"); },
     MachineAct::Insert, {"M42"}, plus({"A10|OLD|mill|80", "C1||theirs|"}), {}, {}},
    {"FileCopiedOverInPlaceKeepsItsRecords",
     [](testfaults::OtherProgram &o) {
         // The contents are replaced within the same file. Names are built from the ID, which
         // follows the order of insertion, so MA20, A10 and B7 become X1, X2 and X3, and no A10 is
         // left to write to.
         return o.copyOver(o.changedCopy("UPDATE TabMacchine SET Macchina = 'X' || ID, Commento = 'x'"));
     },
     MachineAct::Change, {Changed}, {"X1|FANUC|x|12.5", "X2|OLD|x|80", "X3|HEID|x|0"}, {"M50"},
     {"X1|FANUC|x|12.5", "X2|OLD|x|80", "X3|HEID|x|0"}},
    {"FileReplacedByRenameIsReadAndWrittenAgain",
     [](testfaults::OtherProgram &o) {
         // The path now leads to a different file, while a connection opened earlier would go on
         // using the old one. The second press must therefore reach the new file with its 90.
         return o.renameOnto(o.changedCopy("UPDATE TabMacchine SET Commento = 'theirs' WHERE Macchina = 'A10'"));
     },
     MachineAct::Change, {Changed}, plus({"A10|OLD|theirs|80"}), {}, plus({"A10|OLD|mill|90"})},
};

TEST_P(SharedMachines, TheOperatorsWriteMeetsTheFileAsItIs)
{
    const SharedMachineCase &c = GetParam();
    start(ThreeMachines);
    forms::ScopedDialogs d;
    open();   // A10
    ASSERT_TRUE(windowinput::showActive(win));
    ASSERT_EQ(win->EditMAcchina->text(), "A10");
    testfaults::OtherProgram other(file());
    // Done after the window has read A10 and before the operator types, so the window holds an
    // outdated record.
    ASSERT_TRUE(c.other(other)) << other.error().toStdString();
    QToolButton *button = c.act == MachineAct::Change ? win->Change : c.act == MachineAct::Delete ? win->Delete : win->Insert;
    // An insert needs a new name. The other two type into the X origin, in the delete case only to
    // have some typing that must survive the refusal.
    QLineEdit *typed = c.act == MachineAct::Insert ? win->EditMAcchina : win->EditOriX;
    const QString text = c.act == MachineAct::Insert ? "C1" : "90";
    windowinput::retype(typed, text);
    // Only a delete asks first. For the other buttons a queued answer would have no question to go
    // with.
    if (c.act == MachineAct::Delete) d.script.answer(forms::MsgResult::Yes);
    windowinput::click(button);
    EXPECT_EQ(d.script.texts(), c.asked);
    EXPECT_EQ(storedMachines(file()), c.rows);
    // The window keeps what the operator typed, still to be stored.
    EXPECT_EQ(typed->text(), text);
    EXPECT_TRUE(MachineFormDirty);
    if (c.rowsAgain.isEmpty()) return;
    d.script.asked.clear();
    if (c.act == MachineAct::Delete) d.script.answer(forms::MsgResult::Yes);
    windowinput::click(button);
    EXPECT_EQ(d.script.texts(), c.askedAgain);
    EXPECT_EQ(storedMachines(file()), c.rowsAgain);
}

// The case names become part of the test names, so they have to be unique and contain only
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Cases, SharedMachines, ::testing::ValuesIn(SharedMachineCases),
                         [](const ::testing::TestParamInfo<SharedMachineCase> &i) { return std::string(i.param.name); });

TEST_F(MachinesArchive, SearchWithAnEmptyBoxShowsTheFirstRecordAlsoWhenItsNameIsNull)
{
    // SQLite sorts NULL before any text, so the nameless record comes first, ahead of A10.
    start(QString::fromLatin1(ThreeMachines) + "; INSERT INTO TabMacchine (Macchina, Commento) VALUES (NULL, 'no name')");
    forms::ScopedDialogs d;
    open();
    ASSERT_TRUE(windowinput::showActive(win));
    // Moves off the first record, so that seeing it again proves that the search went there.
    windowinput::click(win->Last);
    ASSERT_EQ(win->EditMAcchina->text(), "MA20");
    windowinput::retype(win->EditMAcchina, "");
    windowinput::key(win->EditMAcchina, Qt::Key_Backspace);
    windowinput::click(win->Cerca);
    // The comment identifies the record. An empty name alone would prove nothing, since the box
    // was empty before the search.
    EXPECT_EQ(win->EditCommento->text(), "no name");
    EXPECT_EQ(win->EditMAcchina->text(), "");
}

} // namespace
