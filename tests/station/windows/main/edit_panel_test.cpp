// The tool edit panel of the main window on real database files: new assemblies and tools,
// changes, renames of tools, assemblies and machines, deletes, clearing the selection, the
// values from the live gauges, the stock decrement and the picture choice.
#include "common/Variabili.h"
#include "forms/DialogService.h"
#include "forms/NumberText.h"
#include "LockedFile.h"
#include "OtherProgram.h"
#include "peers/PseudoTerminal.h"
#include "peers/SimController.h"
#include "station/StationTestSupport.h"
#include "video/Instruments.h"
#include "windows/GeCostiQv.h"
#include "windows/GeMacchinaQv.h"
#include "windows/main/main.h"
#include "WindowInput.h"

#include <QComboBox>
#include <QImage>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QLocale>
#include <QMouseEvent>
#include <QTimer>
#include <gtest/gtest.h>
#include <sqlite3.h>

using stationtest::WorkFolder;

namespace {

// Sends one key press per character straight to the widget, with no release and no focus needed,
// so the panel's key filters see each key as they would from a keyboard. setText() skips those
// filters and does not mark the panel as changed, which is why tests that use it set
// Variabili.EditPanelDirty themselves.
void typeInto(QWidget *edit, const QString &keys)
{
    for (QChar c : keys) {
        // Qt's key codes for letters are the upper case Latin values, so 'n' is sent as Key_N
        // while the event's text stays "n". A character 8 in the string stands for a press of
        // Backspace.
        const int key = c == QChar(8) ? int(Qt::Key_Backspace) : int(c.toUpper().unicode());
        QKeyEvent e(QEvent::KeyPress, key, Qt::NoModifier, QString(c));
        QCoreApplication::sendEvent(edit, &e);
    }
}

// Delivers a lone double click event, without the press and release that come before a real one.
// That is enough to make a D or L edit take over its gauge.
void doubleClick(QWidget *w)
{
    const QPointF at(5, 5);
    QMouseEvent e(QEvent::MouseButtonDblClick, at, at, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(w, &e);
}

// Rows of a table as "a/b/c" of the named fields, sorted.
QStringList query(const QString &file, const QString &sql)
{
    // Reads through a connection of its own, so it sees what has reached the file and not what the
    // form holds in memory. An empty list can mean no rows, but also a file that did not open or
    // SQL that did not prepare.
    QStringList out;
    sqlite3 *db = nullptr;
    if (sqlite3_open(file.toUtf8().constData(), &db) != SQLITE_OK) return out;
    sqlite3_stmt *st = nullptr;
    if (sqlite3_prepare_v2(db, sql.toUtf8().constData(), -1, &st, nullptr) == SQLITE_OK) {
        while (sqlite3_step(st) == SQLITE_ROW) {
            QStringList cols;
            // A NULL column gives a null pointer here, which fromUtf8 turns into an empty field.
            // NULL and '' therefore look the same in the expected rows, as in "M7/A1/T3///////".
            for (int i = 0; i < sqlite3_column_count(st); ++i)
                cols << QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(st, i)));
            out << cols.join('/');
        }
    }
    // The statement has to be finalized before the close, because sqlite3_close refuses a
    // connection that still has one. After a failed prepare st is null and finalize does nothing.
    sqlite3_finalize(st);
    sqlite3_close(db);
    out.sort();
    return out;
}

// An offline station. Machine M1 (in the archive, offsets 1.5 and -2.5) holds the assembly A1
// (its record and the tools T1, T2) and the single assembly S1; machine M2 (in the archive)
// holds A1 (its record and T1) and the single assembly B2; M9 (not in the archive) the single assembly B.
// The store holds the model MODA (stock 6, minimum 5).
class EditPanel : public ::testing::Test {
protected:
    // All files are in place before the form is built at the end, so its tables open on this data.
    // Rows that a test inserts later need a Refresh() of the form's table before the form sees
    // them.
    void SetUp() override
    {
        work.copyData("goniometro1024_BN.bmp");
        work.writeLines("TaraQv.TXT", stationtest::OfflineSettings());
        // Expected texts such as "M31" or "M7 M46" come from these numbered language files.
        // Machines are called M1, M2 and M9 too, so an expected "M1" can be a text number or a
        // machine name, depending on the control.
        work.writeNumberedLanguageFiles();
        // The width of 20 is checked again in the picture test as proof that this file was loaded.
        // No gone.bmp is written, so the picture named by tool T2 cannot load.
        QImage picture(20, 10, QImage::Format_RGB32);
        picture.fill(Qt::red);
        picture.save(work.file("a1.bmp"));
        // The order of these eight rows matters: the copied-over cases rename the tools to 'X' ||
        // ID and expect X1 to X8 in exactly this order. A row put in between would shift those
        // expectations.
        ASSERT_TRUE(stationtest::ExecSql(
            work.file(ToolListFile),
            "INSERT INTO TabLista (Macchina, Assieme, Utensile, Attacco, Commento, QuotaX, QuotaY, Modello, Quantita,"
            " FileImmagine) VALUES"
            "('M1','A1','A1','HSK','own',10.5,20.25,'MODA',1,'a1.bmp'), ('M1','A1','T1','','one',1,2,'',3,''),"
            "('M1','A1','T2','','two',3,4,'',1,'gone.bmp'), ('M1','S1','S1','','',0,0,'',1,''),"
            "('M2','A1','A1','','m2own',0,0,'',1,''), ('M2','A1','T1','','other',7,8,'',1,''),"
            "('M2','B2','B2','','',0,0,'',1,''),"
            "('M9','B','B','','',0,0,'',1,'')"));
        // M9 is left out on purpose, although it has a row in the tool list. Tests use it as the
        // machine the archive does not know.
        ASSERT_TRUE(stationtest::ExecSql(work.file(MachinesFile),
                                         "INSERT INTO TabMacchine (Macchina, SpostaX, SpostaY) VALUES"
                                         " ('M1', 1.5, -2.5), ('M2', 0, 0)"));
        ASSERT_TRUE(stationtest::ExecSql(work.file(StoreFile),
                                         "INSERT INTO TabCosti (Utensile, Scorta, Quantita_attuale, FileImmagine)"
                                         " VALUES ('MODA', 5, 6, 'a1.bmp')"));
        form = std::make_unique<TFormMain>();
        // The window is built but not shown in this fixture. isVisible() would be false for every
        // control in it, so the tests ask isHidden(), which tells whether the control itself was
        // hidden.
        ASSERT_TRUE(form->createCompleted());
        ASSERT_TRUE(form->InserisceCambia->isHidden());
    }
    void TearDown() override
    {
        // The form goes first, while its folder and the scripted dialogs still exist. The default
        // locale is global to the process, so the Italian one set by the number test must not
        // reach the next test.
        form.reset();
        QLocale::setDefault(QLocale::c());
    }

    // The tree built for (machine, assembly) and item `index` clicked.
    void select(const QString &machine, const QString &assembly, int index)
    {
        // The index counts the lines of the flattened tree. With nothing open they are M1, M2, M9;
        // with ("M1", "") they are M1, A1, S1, M2, M9; with ("M1", "A1") they are M1, A1, T1, T2,
        // S1, M2, M9, so index 2 means T1 in the last and S1 in the one before.
        form->BuildToolTree(machine, assembly);
        // The mouse handler is given only the button, so the item has to be highlighted before it
        // is called.
        form->ListaTabellaBox->SetHighlighted(index);
        form->ListaTabellaMouseUp(Qt::LeftButton);
    }
    QStringList toolRows() const
    {
        return query(work.file(ToolListFile), "SELECT Macchina, Assieme, Utensile FROM TabLista");
    }
    // Expects exactly one match and otherwise returns a text such as "0 rows" or "2 rows". A wrong
    // number of records then shows up in the failure message instead of being taken for an empty
    // value.
    QString row(const QString &fields, const QString &where) const
    {
        const QStringList r = query(work.file(ToolListFile), "SELECT " + fields + " FROM TabLista WHERE " + where);
        return r.size() == 1 ? r[0] : QString("%1 rows").arg(r.size());
    }
    QStringList texts() const
    {
        QStringList l;
        for (const ToolListItem &i : form->ListaTabellaBox->Items()) l << i.text;
        return l;
    }
    // The texts of the boxes shown since script.asked was last cleared, in order. Refusals and
    // error boxes are recorded here as well, and the tests queue no answer for them.
    QStringList asked() const { return dialogs.script.texts(); }
    // Every field of every row, sorted.
    QStringList allRows() const
    {
        return query(work.file(ToolListFile), "SELECT Macchina, Assieme, Utensile, Attacco, Commento, QuotaX, QuotaY,"
                                              " Modello, Quantita, FileImmagine FROM TabLista");
    }
    // The selected machine renamed in the panel and saved, the question answered Yes.
    void renameMachineTo(const QString &name)
    {
        // The flag is set by hand because setText() does not go through the key handler, and OK on
        // an unchanged panel just closes it. One Yes is enough as long as the new name is in the
        // archive; any other name first raises the question whether to create it.
        form->CmdModifica->click();
        form->EditMacchina->setText(name);
        Variabili.EditPanelDirty = true;
        dialogs.script.answer(forms::MsgResult::Yes);
        form->CmdOk->click();
    }

    // Members are destroyed in reverse order, so the form would go before the dialogs and the
    // folder even without TearDown(). Keep the folder first: the others depend on it.
    WorkFolder work;
    forms::ScopedDialogs dialogs;
    std::unique_ptr<TFormMain> form;
};

// In the sorted order that query() returns, so a direct comparison with toolRows() proves that no
// record was added, removed or renamed. It does not cover the other fields; allRows() does.
const QStringList StartRows = {"M1/A1/A1", "M1/A1/T1", "M1/A1/T2", "M1/S1/S1", "M2/A1/A1", "M2/A1/T1", "M2/B2/B2", "M9/B/B"};

TEST_F(EditPanel, NewAssemblyOfAKnownMachineWithGaugeValues)
{
    TFormMain &f = *form;
    select("", "", 0);   // M1
    // More decimals than the panel shows. The double click further down rounds to three, so
    // 12.34567 becomes "12.346", and that rounded text is what gets stored.
    f.QuotaX->setValue(12.34567);
    f.QuotaY->setValue(-3.5);
    f.CmdInserisce->click();
    EXPECT_FALSE(f.InserisceCambia->isHidden());
    EXPECT_FALSE(f.EditModifyMode);
    EXPECT_EQ(f.EditMacchina->text(), "M1");
    EXPECT_TRUE(f.EditMacchina->isEnabled());
    EXPECT_EQ(f.EditUtensile->text(), "");
    // The label and the width of the holder edit tell the layouts apart: M0 and 131 for a new
    // assembly, M1 and 237 for a new tool.
    EXPECT_EQ(f.LblUtensile->caption(), "M0");
    EXPECT_EQ(f.EditAttacco->width(), 131);
    EXPECT_EQ(f.EditQuantita->text(), "1");
    EXPECT_FALSE(f.EditQuotaX->isHidden()) << "both axes referenced";
    EXPECT_TRUE(f.EditQuantita->isHidden());
    EXPECT_TRUE(f.EditModello->isHidden());
    EXPECT_TRUE(f.CmdScaricaMaga->isHidden());
    EXPECT_TRUE(f.SceltaMacchina->isHidden());
    // Selecting the machine took its offsets from the archive: SpostaX became OffsetD and SpostaY
    // became OffsetL.
    EXPECT_DOUBLE_EQ(Variabili.OffsetD, 1.5);
    EXPECT_DOUBLE_EQ(Variabili.OffsetL, -2.5);

    typeInto(f.EditUtensile, "new");
    EXPECT_EQ(f.EditUtensile->text(), "NEW");
    doubleClick(f.EditQuotaX);
    doubleClick(f.EditQuotay);
    EXPECT_EQ(f.EditQuotaX->text(), "12.346");
    EXPECT_EQ(f.EditQuotay->text(), "-3.500");
    f.CmdOk->click();
    EXPECT_TRUE(asked().isEmpty()) << asked().join('|').toStdString();
    EXPECT_TRUE(f.InserisceCambia->isHidden());
    EXPECT_FALSE(Variabili.EditPanelDirty);
    // An assembly's own record carries its name in both Assieme and Utensile. The quantity 1 is
    // the preset of an edit that stays hidden in this layout, and it is stored all the same.
    EXPECT_EQ(row("Assieme, Utensile, QuotaX, QuotaY, Quantita", "Macchina = 'M1' AND Assieme = 'NEW'"),
              "NEW/NEW/12.346/-3.5/1");
    // The tree is rebuilt with the machine expanded, nothing highlighted.
    EXPECT_EQ(texts(), (QStringList{"M1", "A1", "NEW", "S1", "M2", "M9"}));
    EXPECT_EQ(f.ListaTabellaBox->Highlighted(), -1);
    // Change, delete and print act on the highlighted item, so they stay disabled until something
    // is clicked in the rebuilt list.
    EXPECT_FALSE(f.CmdCancella->isEnabled() || f.CmdModifica->isEnabled() || f.CmdPrint->isEnabled());
}

TEST_F(EditPanel, NewToolOfTheSelectedAssemblyStartsFromItsValues)
{
    TFormMain &f = *form;
    // With an assembly selected, the same insert button opens the tool layout. The machine and the
    // holder are then given by the assembly and locked, and the remaining fields start from the
    // assembly's record.
    select("M1", "", 1);   // A1
    f.CmdInserisce->click();
    EXPECT_FALSE(f.EditMacchina->isEnabled());
    EXPECT_FALSE(f.EditAttacco->isEnabled());
    EXPECT_EQ(f.EditAttacco->text(), "M3A1");
    EXPECT_EQ(f.EditAttacco->width(), 237);
    EXPECT_EQ(f.LblUtensile->caption(), "M1");
    EXPECT_TRUE(f.EditUtensile->styleSheet().contains("red"));
    EXPECT_EQ(f.EditUtensile->text(), "");
    EXPECT_EQ(f.EditQuotaX->text(), "10.500");
    EXPECT_EQ(f.EditQuotay->text(), "20.250");
    EXPECT_EQ(f.EditCommento->text(), "own");
    EXPECT_EQ(f.EditModello->text(), "MODA");
    for (QWidget *w : {static_cast<QWidget *>(f.EditQuantita), static_cast<QWidget *>(f.EditModello),
                       static_cast<QWidget *>(f.CmdScaricaMaga), static_cast<QWidget *>(f.EditQuotaX)})
        EXPECT_FALSE(w->isHidden()) << w->objectName().toStdString();

    // Tool numbers: only digits, "-" and "." pass, every key marks the panel.
    Variabili.EditPanelDirty = false;
    // The letter is refused and leaves the edit empty, yet the panel counts as changed from here
    // on.
    typeInto(f.EditUtensile, "x");
    EXPECT_TRUE(Variabili.EditPanelDirty);
    typeInto(f.EditUtensile, "7.5");
    EXPECT_EQ(f.EditUtensile->text(), "7.5");
    // The quantity was preset to 1. The "a" is dropped and the 2 is appended, which gives 12.
    typeInto(f.EditQuantita, "a2");
    EXPECT_EQ(f.EditQuantita->text(), "12");
    typeInto(f.EditModello, "new");
    // No only declines to create the model in the store. The tool is still saved, with MODANEW as
    // its model.
    dialogs.script.answer(forms::MsgResult::No);
    f.CmdOk->click();
    // The model is not in the store: offered for creation, declined.
    EXPECT_EQ(asked(), (QStringList{"MODANEW M47"}));
    EXPECT_EQ(dialogs.script.asked[0].caption, "M28");
    // D and comment come from A1, but the picture does not: A1 has a1.bmp and the new tool is
    // stored without a file.
    EXPECT_EQ(row("Quantita, QuotaX, Commento, Modello, FileImmagine", "Utensile = '7.5'"), "12/10.5/own/MODANEW/");
    EXPECT_EQ(texts(), (QStringList{"M1", "A1", "7.5 -> own", "T1 -> one", "T2 -> two", "S1", "M2", "M9"}));
}

TEST_F(EditPanel, StoringAnExistingToolAsksToReplaceIt)
{
    TFormMain &f = *form;
    select("M1", "", 1);
    f.CmdInserisce->click();
    // Only the 1 gets through, but the typing marks the panel as changed. The next line then puts
    // in the full name, which could not be typed in this layout.
    typeInto(f.EditUtensile, "T1");   // letters swallowed in the tool layout
    f.EditUtensile->setText("T1");
    f.EditCommento->setText("replaced");
    dialogs.script.answer(forms::MsgResult::No);
    f.CmdOk->click();
    EXPECT_EQ(asked(), (QStringList{"M31"}));
    EXPECT_FALSE(f.InserisceCambia->isHidden()) << "No keeps the panel";
    EXPECT_EQ(row("Commento", "Macchina = 'M1' AND Utensile = 'T1'"), "one");
    // The panel kept its contents after the No, so the same save can be repeated without typing
    // anything again.
    dialogs.script.answer(forms::MsgResult::Yes);
    f.CmdOk->click();
    // Yes replaces the whole record and not just the edited comment. T1 had quantity 3 and L 2; it
    // now has the 1 and 20.25 that the panel took over from A1.
    EXPECT_EQ(row("Commento, Quantita, QuotaY", "Macchina = 'M1' AND Utensile = 'T1'"), "replaced/1/20.25");
    EXPECT_EQ(toolRows(), StartRows);
    EXPECT_TRUE(f.InserisceCambia->isHidden());
}

TEST_F(EditPanel, NewAssemblyWithATakenNameIsRefusedAndThePanelStaysOpen)
{
    TFormMain &f = *form;
    select("", "", 0);
    f.CmdInserisce->click();
    // The name is turned to upper case while it is typed, so "s1" meets the existing S1. A taken
    // assembly name is refused outright, whereas a taken tool name leads to the replace question.
    typeInto(f.EditUtensile, "s1");
    f.CmdOk->click();
    EXPECT_EQ(asked(), (QStringList{"M38"}));
    EXPECT_FALSE(f.InserisceCambia->isHidden());
    EXPECT_TRUE(Variabili.EditPanelDirty) << "the refused contents are still unsaved";
    EXPECT_EQ(toolRows(), StartRows);
}

TEST_F(EditPanel, UntouchedPanelStoresNothingAndCloses)
{
    TFormMain &f = *form;
    select("", "", 0);
    f.CmdInserisce->click();
    // The name edit is still empty, yet no M32 appears. The check for changes comes before the
    // check of the name, so an untouched panel closes without being validated.
    f.CmdOk->click();
    EXPECT_TRUE(asked().isEmpty());
    EXPECT_TRUE(f.InserisceCambia->isHidden());
    EXPECT_EQ(toolRows(), StartRows);
}

TEST_F(EditPanel, ChangedToolIsShownAndStoredAfterTheQuestion)
{
    TFormMain &f = *form;
    select("M1", "A1", 2);   // T1
    f.CmdModifica->click();
    EXPECT_TRUE(f.EditModifyMode);
    EXPECT_EQ(f.EditUtensile->text(), "T1");
    EXPECT_EQ(f.EditMacchina->text(), "M1");
    EXPECT_EQ(f.EditQuantita->text(), "3");
    EXPECT_EQ(f.EditCommento->text(), "one");
    EXPECT_EQ(f.EditAttacco->text(), "M3A1");
    // Third layout of the holder edit, here for changing a tool: 217 wide, with its label hidden.
    EXPECT_EQ(f.EditAttacco->width(), 217);
    EXPECT_TRUE(f.LblAttacco->isHidden());
    EXPECT_TRUE(f.CmdPrint->isEnabled());
    EXPECT_FALSE(f.EditQuotaX->isHidden());
    // The single label reads the panel.
    QString tool, d, l;
    // The three values are output parameters and come from the edits, not from the table, so a
    // label shows what is on the panel even before it is saved.
    f.ReadLabelEdits(tool, d, l);
    EXPECT_EQ(tool + " " + d + " " + l, "T1 1.000 2.000");

    // Just off 40, to show that the displayed "40.000" is stored and not the gauge's 40.0004. L
    // and the assembly keep their values.
    f.QuotaX->setValue(40.0004);
    doubleClick(f.EditQuotaX);
    EXPECT_TRUE(Variabili.EditPanelDirty);
    dialogs.script.answer(forms::MsgResult::Yes);
    f.CmdOk->click();
    EXPECT_EQ(asked(), (QStringList{"M31"}));
    EXPECT_EQ(row("QuotaX, QuotaY, Assieme", "Macchina = 'M1' AND Utensile = 'T1'"), "40/2/A1");
}

TEST_F(EditPanel, ToolRenameToAnotherToolsNameIsNotRefused)
{
    TFormMain &f = *form;
    select("M1", "A1", 2);   // T1
    f.CmdModifica->click();
    f.EditUtensile->setText("T2");
    Variabili.EditPanelDirty = true;
    f.CmdOk->click();
    EXPECT_TRUE(asked().isEmpty());
    // COUNT(*) always yields one row, so row() returns the number itself. Two records with the
    // same machine, assembly and tool can exist side by side in the table, unlike two assemblies
    // of one name, which the panel refuses.
    EXPECT_EQ(row("COUNT(*)", "Macchina = 'M1' AND Assieme = 'A1' AND Utensile = 'T2'"), "2");
    EXPECT_TRUE(f.InserisceCambia->isHidden());
}

TEST_F(EditPanel, SingleAssemblyRenameRenamesItsRecord)
{
    TFormMain &f = *form;
    select("M1", "", 2);   // S1
    // S1 has no tools besides its own record, so a click on the assembly selects that record as
    // the tool as well.
    ASSERT_EQ(Variabili.SelectedTool, "S1");
    f.CmdModifica->click();
    EXPECT_EQ(f.EditUtensile->text(), "S1");
    EXPECT_TRUE(f.EditQuantita->isHidden());
    f.EditUtensile->setText("S7");
    Variabili.EditPanelDirty = true;
    f.CmdOk->click();
    // Both name fields have to follow. If only one changed, the row would no longer be the
    // assembly's own record.
    EXPECT_EQ(row("Assieme, Utensile", "Macchina = 'M1' AND Assieme LIKE 'S%'"), "S7/S7");
}

TEST_F(EditPanel, AssemblyRenameMovesItsToolsAndRefusesATakenName)
{
    TFormMain &f = *form;
    select("M1", "", 1);   // A1
    f.CmdModifica->click();
    EXPECT_EQ(f.EditUtensile->text(), "A1");
    EXPECT_EQ(f.EditAttacco->text(), "HSK");
    EXPECT_EQ(f.EditAttacco->width(), 113);
    EXPECT_EQ(f.LblImmagine->caption(), "M9 a1.bmp");
    EXPECT_EQ(Variabili.EditPictureFile, "a1.bmp");
    EXPECT_TRUE(f.EditQuantita->isHidden());
    f.EditUtensile->setText("S1");
    f.EditCommento->setText("renamed");
    Variabili.EditPanelDirty = true;
    f.CmdOk->click();
    // The refusal comes before any row is touched, and the panel stays open with its contents. The
    // second OK below therefore needs nothing but another name.
    EXPECT_EQ(asked(), (QStringList{"M38"}));
    EXPECT_EQ(toolRows(), StartRows);

    f.EditUtensile->setText("A5");
    f.CmdOk->click();
    // All three rows of A1 on M1 get the new assembly name, and the assembly's own record gets it
    // as its tool name too. The A1 of M2 is a different assembly and stays.
    EXPECT_EQ(toolRows(), (QStringList{"M1/A5/A5", "M1/A5/T1", "M1/A5/T2", "M1/S1/S1", "M2/A1/A1", "M2/A1/T1",
                                       "M2/B2/B2", "M9/B/B"}));
    EXPECT_EQ(row("Commento", "Macchina = 'M1' AND Utensile = 'A5'"), "renamed");
    EXPECT_EQ(row("Commento", "Macchina = 'M1' AND Utensile = 'T1'"), "one") << "only the assembly record takes the panel";
}

TEST_F(EditPanel, MachineRenameParksClashingRowsUnderTheOldName)
{
    TFormMain &f = *form;
    select("", "", 0);   // M1
    f.CmdModifica->click();
    EXPECT_FALSE(f.EditMacchina->isHidden());
    EXPECT_TRUE(f.EditUtensile->isHidden());
    EXPECT_TRUE(f.PannelloImmagine->isHidden());
    f.EditMacchina->setText("M2");
    Variabili.EditPanelDirty = true;
    // A single answer for two boxes: M33 is the question, while M37 only reports that clashing
    // rows were found.
    dialogs.script.answer(forms::MsgResult::Yes);
    f.CmdOk->click();
    EXPECT_EQ(asked(), (QStringList{"M33", "M37"}));
    // M1's four rows go to M2. A1/A1 and A1/T1 already existed there, so M2's versions change
    // places with them and end up under M1, while A1/T2, S1 and M2's own B2 meet no clash. No row
    // is lost, and the total stays at eight.
    EXPECT_EQ(toolRows(), (QStringList{"M1/A1/A1", "M1/A1/T1", "M2/A1/A1", "M2/A1/T1", "M2/A1/T2", "M2/B2/B2",
                                       "M2/S1/S1", "M9/B/B"}));
    // The comments tell the swapped rows apart, since their names are equal: "other" and "m2own"
    // belonged to M2 before.
    EXPECT_EQ(row("Commento", "Macchina = 'M1' AND Utensile = 'T1'"), "other") << "the target's clashing rows";
    EXPECT_EQ(row("Commento", "Macchina = 'M1' AND Utensile = 'A1'"), "m2own");
    EXPECT_TRUE(f.InserisceCambia->isHidden());
    EXPECT_FALSE(Variabili.EditPanelDirty);
}

TEST_F(EditPanel, MachineRenameAnsweredNoOrWithoutChangeWritesNothing)
{
    TFormMain &f = *form;
    select("", "", 0);
    f.CmdModifica->click();
    f.EditMacchina->setText("M3");
    Variabili.EditPanelDirty = true;
    // The order counts: the unknown machine is asked about first and the rename second. Refusing
    // to create the machine does not end the save, so both answers are needed.
    dialogs.script.answer(forms::MsgResult::No);   // M3 not in the archive: not created
    dialogs.script.answer(forms::MsgResult::No);   // no rename
    f.CmdOk->click();
    EXPECT_EQ(asked(), (QStringList{"M3 M46", "M33"}));
    EXPECT_FALSE(f.InserisceCambia->isHidden());
    // The name put back: no row is made for the machine.
    f.EditMacchina->setText("M1");
    // The panel still counts as changed, but the name equals the selected machine again, so there
    // is nothing to rename. Neither a question nor a new row results.
    f.CmdOk->click();
    EXPECT_TRUE(f.InserisceCambia->isHidden());
    EXPECT_EQ(toolRows(), StartRows);
}

TEST_F(EditPanel, AssemblyMovedToAMachineWithThatAssemblyIsRefused)
{
    select("M1", "", 1);   // A1
    renameMachineTo("M2");
    // Moving one assembly does not park clashing rows the way a machine rename does. After the
    // Yes, the A1 already on M2 leads to a refusal.
    EXPECT_EQ(asked(), (QStringList{"M33", "M38"}));
    EXPECT_EQ(toolRows(), StartRows);
    EXPECT_FALSE(form->InserisceCambia->isHidden());
}

TEST_F(EditPanel, MachineMissingFromTheArchive)
{
    TFormMain &f = *form;
    // A new tool of an assembly of such a machine is refused.
    select("M9", "", 3);   // B
    f.CmdInserisce->click();
    EXPECT_EQ(asked(), (QStringList{"M67"}));
    EXPECT_TRUE(f.InserisceCambia->isHidden());

    // A new assembly without selection offers the archive's machines.
    f.CmdClear->click();
    f.CmdInserisce->click();
    // No machine is selected, so a list box offers the archive's machines. It holds M1 and M2, not
    // M9, and starts without a choice.
    EXPECT_FALSE(f.SceltaMacchina->isHidden());
    EXPECT_EQ(f.SceltaMacchina->count(), 2);
    EXPECT_EQ(f.SceltaMacchina->currentIndex(), -1);
    EXPECT_EQ(f.EditUtensile->text(), "M4");
    f.SceltaMacchina->setCurrentIndex(1);
    f.EditUtensile->setText("Z1");
    f.CmdOk->click();
    EXPECT_EQ(row("Assieme, Utensile", "Macchina = 'M2' AND Assieme = 'Z1'"), "Z1/Z1");

    // Saving under a machine not in the archive offers to create it there.
    auto *machines = new TFormMacchina(form.get());
    f.CmdInserisce->click();
    f.EditMacchina->setText("NEWM");
    f.EditUtensile->clear();
    typeInto(f.EditUtensile, "q");
    QString preset;
    bool dirtyFlag = false;
    // The save opens the machine window and the click on OK does not return until that window
    // closes. The zero timer fires in the event loop running meanwhile, reads what was preset and
    // closes the window. It must be set before the click, or the test would wait there for good.
    QTimer::singleShot(0, machines, [&] {
        preset = machines->EditMAcchina->text();
        dirtyFlag = MachineFormDirty;
        // Cleared so that the window closes without asking about unsaved data.
        MachineFormDirty = false;
        machines->close();
    });
    dialogs.script.answer(forms::MsgResult::Yes);
    f.CmdOk->click();
    EXPECT_EQ(preset, "NEWM");
    EXPECT_TRUE(dirtyFlag);
    // The machine window was closed without storing anything, and the assembly is saved under NEWM
    // nevertheless.
    EXPECT_EQ(row("Assieme", "Macchina = 'NEWM'"), "Q") << "the save goes on";
}

TEST_F(EditPanel, ModelMissingFromTheStoreOpensItInCreateMode)
{
    TFormMain &f = *form;
    auto *store = new TFormMagazzino(form.get());
    select("M1", "", 1);
    f.CmdInserisce->click();
    typeInto(f.EditUtensile, "9");
    f.EditModello->setText("DRILL");
    QString preset;
    // Same scheme as with the machine window: the timer runs while OK is waiting for the store
    // window, notes the preset model and closes it.
    QTimer::singleShot(0, store, [&] {
        preset = store->EditUtensile->text();
        StoreFormDirty = false;
        store->close();
    });
    dialogs.script.answer(forms::MsgResult::Yes);
    f.CmdOk->click();
    EXPECT_EQ(preset, "DRILL");
    EXPECT_EQ(row("Modello", "Utensile = '9'"), "DRILL");
}

TEST_F(EditPanel, NumberTextsThatDoNotConvertStopTheSaveBeforeAnythingIsWritten)
{
    TFormMain &f = *form;
    struct Case {
        const char *locale;
        const char *d;
        const char *message;
    } cases[] = {{"C", "1.2.3", "'1.2.3' is not a valid floating point value"},
                 {"C", "-", "'-' is not a valid floating point value"},
                 {"it_IT", "1.5", "'1.5' is not a valid floating point value"}};
    for (const Case &c : cases) {
        QLocale::setDefault(QLocale(QString::fromLatin1(c.locale)));
        dialogs.script.asked.clear();
        // The panel is still open from the previous step. With the flag cleared, the next
        // selection and insert start afresh without asking whether to discard anything.
        Variabili.EditPanelDirty = false;
        select("M1", "", 1);
        f.CmdInserisce->click();
        typeInto(f.EditUtensile, "8");
        f.EditQuotaX->setText(c.d);
        f.CmdOk->click();
        ASSERT_EQ(dialogs.script.asked.size(), 1u) << c.d;
        EXPECT_EQ(dialogs.script.asked[0].text, c.message);
        EXPECT_EQ(dialogs.script.asked[0].icon, forms::MsgIcon::Error);
        EXPECT_FALSE(f.InserisceCambia->isHidden());
        // The table must not be left in the middle of an insert, or the next operation would start
        // on a half-made record.
        EXPECT_EQ(f.TabellaUtensili.GetState(), dataset::State::Browse);
        EXPECT_EQ(toolRows(), StartRows) << c.d;
        // Changing the assembly record stops the same way, none of its rows renamed.
        dialogs.script.asked.clear();
        Variabili.EditPanelDirty = false;
        select("M1", "", 1);
        f.CmdModifica->click();
        f.EditUtensile->setText("A9");
        f.EditQuotay->setText(c.d);
        Variabili.EditPanelDirty = true;
        f.CmdOk->click();
        EXPECT_EQ(dialogs.script.asked.size(), 1u);
        // L is checked before the rows of the assembly are renamed. Were the order reversed, the
        // tools could already be under A9 when the conversion fails.
        EXPECT_EQ(toolRows(), StartRows) << c.d;
        // Cancel asks only when there are changes, so clearing the flag lets it close the panel
        // without a scripted answer.
        Variabili.EditPanelDirty = false;
        f.CmdAnnulla->click();
    }
    // With a decimal comma the gauge value is written with it, and it is read back.
    QLocale::setDefault(QLocale(QStringLiteral("it_IT")));
    select("M1", "", 1);
    f.CmdInserisce->click();
    typeInto(f.EditUtensile, "8");
    f.QuotaX->setValue(2.25);
    doubleClick(f.EditQuotaX);
    EXPECT_EQ(f.EditQuotaX->text(), "2,250");
    // An empty number text is not a conversion error when saving: L and quantity are both stored
    // as 0. The stock button, in contrast, refuses an empty quantity.
    f.EditQuotay->clear();
    f.EditQuantita->clear();
    f.CmdOk->click();
    EXPECT_EQ(row("QuotaX, QuotaY, Quantita", "Utensile = '8'"), "2.25/0/0");
}

TEST_F(EditPanel, CancelAsksOnlyForChanges)
{
    TFormMain &f = *form;
    select("M1", "", 1);
    f.CmdModifica->click();
    typeInto(f.EditCommento, "x");
    // No means keep editing: the panel stays as it is. The Yes after it closes the panel, and the
    // typed "x" never reaches the file.
    dialogs.script.answer(forms::MsgResult::No);
    f.CmdAnnulla->click();
    EXPECT_EQ(asked(), (QStringList{"M30"}));
    EXPECT_FALSE(f.InserisceCambia->isHidden());
    dialogs.script.answer(forms::MsgResult::Yes);
    f.CmdAnnulla->click();
    EXPECT_TRUE(f.InserisceCambia->isHidden());
    EXPECT_FALSE(Variabili.EditPanelDirty);
    EXPECT_EQ(texts(), (QStringList{"M1", "A1", "T1 -> one", "T2 -> two", "S1", "M2", "M9"}));
    EXPECT_EQ(toolRows(), StartRows);
}

TEST_F(EditPanel, DeleteByTheSelection)
{
    TFormMain &f = *form;
    // Each case builds on the file left by the one before. That is why deleting machine M1 lists
    // only A1/A1 and A1/T1 as gone: T2 and S1 went in the first two cases. The question tells the
    // level: M36 for one record, M35 for an assembly, M34 for a machine.
    struct Case {
        QString machine, assembly;
        int index;
        QString question;
        QStringList gone;
    } cases[] = {
        {"M1", "A1", 3, "M36", {"M1/A1/T2"}},
        {"M1", "", 2, "M36", {"M1/S1/S1"}},   // a single assembly deletes its record
        {"M2", "", 2, "M35", {"M2/A1/A1", "M2/A1/T1"}},
        {"", "", 0, "M34", {"M1/A1/A1", "M1/A1/T1"}},
    };
    QStringList rows = StartRows;
    for (const Case &c : cases) {
        select(c.machine, c.assembly, c.index);
        dialogs.script.asked.clear();
        dialogs.script.answer(forms::MsgResult::No);
        f.CmdCancella->click();
        // The same item is still selected after the No, so the next click repeats the question
        // without a new selection.
        EXPECT_EQ(toolRows(), rows) << c.question.toStdString();
        dialogs.script.answer(forms::MsgResult::Yes);
        f.CmdCancella->click();
        EXPECT_EQ(asked(), (QStringList{c.question, c.question}));
        for (const QString &r : c.gone) rows.removeAll(r);
        EXPECT_EQ(toolRows(), rows) << c.question.toStdString();
        // The selection has to be emptied together with the rows, otherwise a later button press
        // would act on a record that no longer exists.
        EXPECT_TRUE(Variabili.SelectedMachine.isEmpty() && Variabili.SelectedAssembly.isEmpty() &&
                    Variabili.SelectedTool.isEmpty());
        EXPECT_FALSE(f.CmdCancella->isEnabled() || f.CmdModifica->isEnabled());
        EXPECT_TRUE(f.PannelloDB->isHidden());
    }
    EXPECT_EQ(texts(), (QStringList{"M2", "M9"}));
    // Nothing highlighted: nothing happens.
    f.CmdCancellaClick();
    // The handler was called directly because click() on a disabled button does nothing, and the
    // handler's own check for a highlighted item would not have been reached.
    EXPECT_EQ(toolRows(), rows);
}

// A tool listed under a single assembly (an assembly whose one row is not its own record), and
// an assembly record that bears the tool's name.
TEST_F(EditPanel, DeleteRemovesTheRowsOfTheHighlightedItemAndNoOther)
{
    TFormMain &f = *form;
    ASSERT_TRUE(stationtest::ExecSql(work.file(ToolListFile),
                                     "INSERT INTO TabLista (Macchina, Assieme, Utensile, Commento) VALUES"
                                     " ('M5','S','T7','seven'), ('M5','T7','T7','own'), ('M5','R','T8','eight')"));
    // The rows were inserted past the form, so its table has to read the file again before the
    // tree can show M5.
    ASSERT_TRUE(f.TabellaUtensili.Refresh());
    struct Case {
        QString assembly;
        // T7 exists twice on M5: as a tool under S and as the own record of assembly T7. Deleting
        // by machine and tool name alone could hit the wrong one; the assembly has to be part of
        // the match.
        QString item;
        QString gone;
    } cases[] = {
        {"S", "T7 -> seven", "M5/S/T7"},   // the tool under the single assembly S
        {"", "R", "M5/R/T8"},              // a single assembly whose one row is a tool
    };
    QStringList rows = StartRows;
    rows << "M5/R/T8" << "M5/S/T7" << "M5/T7/T7";
    rows.sort();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.item.toStdString());
        // Built once here just to find the item's index by its text; select() then builds the same
        // tree again and clicks it.
        form->BuildToolTree("M5", c.assembly);
        const int index = texts().indexOf(c.item);
        ASSERT_GE(index, 0) << texts().join(", ").toStdString();
        select("M5", c.assembly, index);
        dialogs.script.asked.clear();
        dialogs.script.answer(forms::MsgResult::Yes);
        f.CmdCancella->click();
        EXPECT_EQ(asked(), QStringList{"M36"});
        rows.removeAll(c.gone);
        EXPECT_EQ(toolRows(), rows);
    }
    EXPECT_TRUE(rows.contains("M5/T7/T7"));
}

TEST_F(EditPanel, NewToolWithoutANameIsRefusedAndTheAssemblyRecordStays)
{
    TFormMain &f = *form;
    // All fields are compared here and not just the names, because a save without a tool name
    // could overwrite A1's own record and leave its three names unchanged.
    const QStringList before = allRows();
    select("M1", "", 1);   // A1
    f.CmdInserisce->click();
    ASSERT_EQ(f.EditUtensile->text(), "");
    typeInto(f.EditCommento, "no name");
    dialogs.script.answer(forms::MsgResult::Yes);   // were the overwrite question asked
    f.CmdOk->click();
    EXPECT_EQ(asked(), QStringList{"M32"});
    EXPECT_FALSE(f.InserisceCambia->isHidden());
    EXPECT_TRUE(Variabili.EditPanelDirty);
    EXPECT_EQ(allRows(), before);

    // A new assembly whose name was emptied is refused the same way.
    Variabili.EditPanelDirty = false;
    // Same refusal in the other layout. The holder is typed only to mark the panel as changed;
    // without that, OK would close it unchecked.
    select("", "", 0);
    f.CmdInserisce->click();
    f.EditUtensile->clear();
    typeInto(f.EditAttacco, "x");
    dialogs.script.asked.clear();
    f.CmdOk->click();
    EXPECT_EQ(asked(), QStringList{"M32"});
    EXPECT_EQ(toolRows(), StartRows);
}

TEST_F(EditPanel, TextsTheProgramPutsIntoTheEditsAreNeverCut)
{
    TFormMain &f = *form;
    // Limits apply to typing only. QLineEdit's own maximum length would also cut texts set with
    // setText(), and a cut name would be stored or compared as a different one.
    const QString machine = "MACHINE NAME OF 25 CHARS";     // more than the 20 typed
    const QString assembly = "AN ASSEMBLY OF 29 CHARACTERS";   // with "M3" in front, more than 20
    ASSERT_TRUE(stationtest::ExecSql(work.file(ToolListFile),
                                     QString("INSERT INTO TabLista (Macchina, Assieme, Utensile, Commento, QuotaX, Quantita)"
                                             " VALUES ('%1','%2','%2','own',1,1), ('%1','%2','T1','one',2,1)")
                                         .arg(machine, assembly)));
    ASSERT_TRUE(stationtest::ExecSql(work.file(MachinesFile),
                                     QString("INSERT INTO TabMacchine (Macchina) VALUES ('%1')").arg(machine)));
    ASSERT_TRUE(f.TabellaUtensili.Refresh());
    // Both tables need the refresh: the tool list for the tree and the archive for the machine
    // check when a new tool is started.
    ASSERT_TRUE(f.TabellaMacchina.Refresh());

    // A new tool of the assembly stores the holder text whole.
    form->BuildToolTree(machine, "");
    // Looked up by text, since the position of the long names depends on how the list is sorted
    // among the fixture's machines.
    select(machine, "", texts().indexOf(assembly));
    f.CmdInserisce->click();
    EXPECT_EQ(f.EditMacchina->text(), machine);
    EXPECT_EQ(f.EditAttacco->text(), "M3" + assembly);
    typeInto(f.EditUtensile, "2");
    f.CmdOk->click();
    EXPECT_TRUE(f.InserisceCambia->isHidden()) << asked().join(", ").toStdString();
    EXPECT_EQ(row("Macchina || '|' || Assieme || '|' || Attacco", "Utensile = '2'"), machine + "|" + assembly + "|M3" + assembly);

    // Changing only a tool's comment asks to overwrite it, renames nothing and moves nothing.
    form->BuildToolTree(machine, assembly);
    select(machine, assembly, texts().indexOf("T1 -> one"));
    f.CmdModifica->click();
    EXPECT_EQ(f.EditMacchina->text(), machine);
    typeInto(f.EditCommento, "!");
    dialogs.script.asked.clear();
    dialogs.script.answer(forms::MsgResult::Yes);
    f.CmdOk->click();
    // M31 alone is the proof: had the panel shortened the machine name, it would differ from the
    // selected one and the save would ask M33 as for a rename.
    EXPECT_EQ(asked(), QStringList{"M31"});
    EXPECT_EQ(row("Commento", "Utensile = 'T1' AND Assieme = '" + assembly + "'"), "one!");
    // The assembly's record, T1 and the new tool 2. Any other number would mean that a row was
    // moved or added by the change of the comment.
    EXPECT_EQ(row("count(*)", "Macchina = '" + machine + "'"), "3");

    // Typing still stops at each edit's length, also over a longer text set by the program.
    Variabili.EditPanelDirty = false;
    select("", "", 0);
    f.CmdInserisce->click();
    struct Case {
        QLineEdit *edit;
        int most;
    } cases[] = {{f.EditMacchina, 20}, {f.EditUtensile, 30}, {f.EditAttacco, 20}, {f.EditCommento, 50}};
    for (const Case &c : cases) {
        c.edit->clear();
        // Five keys too many are sent. With the limit of 20 for the machine, 25 are typed and 20
        // stay.
        typeInto(c.edit, QString(c.most + 5, 'A'));
        EXPECT_EQ(c.edit->text().size(), c.most) << c.edit->objectName().toStdString();
        // A text above the limit, set by the program, must survive further typing. With a limit of
        // 20, the 25 letters stay as they are when "C" is typed, and Backspace takes them to 24.
        c.edit->setText(QString(c.most + 5, 'B'));
        typeInto(c.edit, "C");
        EXPECT_EQ(c.edit->text(), QString(c.most + 5, 'B'));
        typeInto(c.edit, QString(QChar(8)));
        EXPECT_EQ(c.edit->text().size(), c.most + 4) << "backspace shortens it";
    }
}

TEST_F(EditPanel, ClearAsksBeforeDiscardingAndResetsTheMachine)
{
    TFormMain &f = *form;
    select("M1", "A1", 2);
    f.CmdModifica->click();
    Variabili.EditPanelDirty = true;
    dialogs.script.answer(forms::MsgResult::No);
    f.CmdClear->click();
    // After the No, selection, panel and offsets are all still those of T1 on M1. Nothing may be
    // reset before the answer is known.
    EXPECT_EQ(Variabili.SelectedTool, "T1");
    EXPECT_FALSE(f.InserisceCambia->isHidden());
    EXPECT_DOUBLE_EQ(Variabili.OffsetD, 1.5);
    dialogs.script.answer(forms::MsgResult::Yes);
    f.CmdClear->click();
    EXPECT_EQ(asked(), (QStringList{"M30", "M30"}));
    EXPECT_TRUE(f.InserisceCambia->isHidden());
    EXPECT_TRUE(Variabili.SelectedMachine.isEmpty() && Variabili.SelectedTool.isEmpty());
    EXPECT_EQ(texts(), (QStringList{"M1", "M2", "M9"}));
    EXPECT_FALSE(f.CmdCancella->isEnabled() || f.CmdModifica->isEnabled() || f.CmdInvioCnc->isEnabled());
    EXPECT_TRUE(f.CmdInserisce->isEnabled() && f.CMdMacchina->isEnabled() && f.CmdDIretta->isEnabled() &&
                f.CmdHome->isEnabled());
    // Without a machine no offsets may stay in force, so both return to zero and the machine
    // captions change to M45.
    EXPECT_EQ(Variabili.OffsetD, 0);
    EXPECT_EQ(Variabili.OffsetL, 0);
    EXPECT_EQ(f.VisMacchina->caption(), "M45");
    EXPECT_EQ(f.VisMacchinaT->caption(), "M45");

    select("", "", 0);
    EXPECT_EQ(f.VisMacchina->caption(), "M1");
    // Leaves the selected machine in the same way: its offset is dropped and the caption goes back
    // to M45.
    f.CmdDIrettaClick();
    EXPECT_EQ(Variabili.OffsetD, 0);
    EXPECT_EQ(f.VisMacchina->caption(), "M45");
}

TEST_F(EditPanel, StockDecrementWarnsBelowTheMinimumAndMayGoNegative)
{
    TFormMain &f = *form;
    // Read from the file each time. If the model had no record, value(0) would give an empty text,
    // which matches none of the expected stocks.
    auto stock = [&] { return query(work.file(StoreFile), "SELECT Quantita_attuale FROM TabCosti").value(0); };
    select("M1", "A1", 2);
    f.CmdModifica->click();
    f.EditModello->setText("MODA");
    // The stock starts at 6 with a minimum of 5 and carries over from case to case. 6 - 1 = 5 is
    // not below the minimum, so no warning comes; No leaves 5; 5 - 7 = -2 is stored along with the
    // warning; the empty quantity is refused after the Yes and leaves -2.
    struct Case {
        const char *quantity;
        forms::MsgResult answer;
        QStringList asked;
        const char *stock;
    } cases[] = {
        {"1", forms::MsgResult::Yes, {"M85"}, "5"},
        {"1", forms::MsgResult::No, {"M85"}, "5"},
        {"7", forms::MsgResult::Yes, {"M85", "M84 M80"}, "-2"},
        {"", forms::MsgResult::Yes, {"M85", "'' is not a valid integer value"}, "-2"},
    };
    for (const Case &c : cases) {
        dialogs.script.asked.clear();
        f.EditQuantita->setText(c.quantity);
        Variabili.EditPanelDirty = false;
        dialogs.script.answer(c.answer);
        f.CmdScaricaMaga->click();
        EXPECT_EQ(asked(), c.asked) << c.quantity;
        EXPECT_EQ(stock(), c.stock) << c.quantity;
        // Taking parts from the store is not an edit of the tool, so it must not make the panel
        // ask to save.
        EXPECT_FALSE(Variabili.EditPanelDirty);
    }
    EXPECT_EQ(dialogs.script.asked[0].caption, "M54");
    // A model not in the store does nothing.
    dialogs.script.asked.clear();
    f.EditModello->setText("NONE");
    f.CmdScaricaMaga->click();
    EXPECT_TRUE(asked().isEmpty());
    // The quantity edit was used only as the amount to take. T1's own record keeps its 3.
    EXPECT_EQ(row("Quantita", "Macchina = 'M1' AND Utensile = 'T1'"), "3");
}

TEST_F(EditPanel, PictureChoiceAndModelPicture)
{
    TFormMain &f = *form;
    select("M1", "", 1);
    f.CmdInserisce->click();
    typeInto(f.EditUtensile, "4");
    // Cancelled: no picture file for the save.
    Variabili.EditPictureFile = "a1.bmp";
    // An empty file name is how the script plays a cancelled file dialog. The a1.bmp set just
    // before is dropped by it, so cancelling also serves to remove a picture.
    dialogs.script.answerFile(QString());
    f.ImmagineCrea->onClick();
    EXPECT_TRUE(Variabili.EditPictureFile.isEmpty());
    EXPECT_EQ(dialogs.script.asked.back().file.filter, "File Bit Map (*.bmp)");
    // No picture: the error box, the name kept.
    work.write("bad.bmp", "not a picture");
    dialogs.script.answerFile(work.file("bad.bmp"));
    f.ImmagineCrea->onClick();
    EXPECT_EQ(dialogs.script.asked.back().icon, forms::MsgIcon::Error);
    // The name is kept although the picture could not be shown, so a later OK would store it.
    EXPECT_EQ(Variabili.EditPictureFile, work.file("bad.bmp"));
    // A picture.
    Variabili.EditPanelDirty = false;
    dialogs.script.answerFile(work.file("a1.bmp"));
    f.ImmagineCrea->onClick();
    EXPECT_TRUE(Variabili.EditPanelDirty);
    // A chosen file is kept with its full path, while the fixture's records hold the bare
    // "a1.bmp". Both forms occur in the FileImmagine field.
    EXPECT_EQ(f.LblImmagine->caption(), "M9 " + work.file("a1.bmp"));
    EXPECT_EQ(f.ImmagineCrea->picture().width(), 20);
    f.CmdOk->click();
    EXPECT_EQ(row("FileImmagine", "Utensile = '4'"), work.file("a1.bmp"));

    // Leaving the model edit on a stored model takes the model's picture.
    select("M1", "", 1);
    f.CmdInserisce->click();
    Variabili.EditPictureFile.clear();
    // Focus events are sent directly, since a window that is not shown cannot be given the focus.
    QFocusEvent in(QEvent::FocusIn);
    QCoreApplication::sendEvent(f.EditModello, &in);
    EXPECT_TRUE(f.EditModello->styleSheet().contains("lime"));
    f.EditModello->setText("MODA");
    QFocusEvent out(QEvent::FocusOut);
    // Leaving the edit is what triggers the look-up of the model. MODA is in the store, so its
    // a1.bmp becomes the panel's picture and the highlight colour is removed.
    QCoreApplication::sendEvent(f.EditModello, &out);
    EXPECT_EQ(Variabili.EditPictureFile, "a1.bmp");
    EXPECT_EQ(f.LblImmagine->caption(), "M9 a1.bmp");
    EXPECT_TRUE(f.EditModello->styleSheet().isEmpty());
}

} // namespace

namespace {

TEST_F(EditPanel, AWriteTheFileRefusesKeepsThePanelAndWritesNoRow)
{
    TFormMain &f = *form;
    // Triggers make the file itself refuse a write at a known point: the first stops every insert,
    // the second any update that would set the assembly to A6. RAISE(ABORT) fails the statement
    // with the given text, which the error box has to pass on.
    ASSERT_TRUE(stationtest::ExecSql(work.file(ToolListFile),
                                     "CREATE TRIGGER refuse BEFORE INSERT ON TabLista BEGIN"
                                     " SELECT RAISE(ABORT, 'refused by the file'); END;"
                                     "CREATE TRIGGER refuse2 BEFORE UPDATE ON TabLista WHEN NEW.Assieme = 'A6' BEGIN"
                                     " SELECT RAISE(ABORT, 'refused by the file'); END;"));
    select("M1", "", 1);
    f.CmdInserisce->click();
    typeInto(f.EditUtensile, "6");
    f.CmdOk->click();
    ASSERT_EQ(dialogs.script.asked.size(), 1u);
    EXPECT_TRUE(dialogs.script.asked[0].text.contains("refused by the file"));
    EXPECT_EQ(dialogs.script.asked[0].icon, forms::MsgIcon::Error);
    EXPECT_FALSE(f.InserisceCambia->isHidden());
    EXPECT_TRUE(Variabili.EditPanelDirty);
    // After the refused insert the table must be back in browsing with the old number of records.
    // A pending record would otherwise remain in memory that the file does not have.
    EXPECT_EQ(f.TabellaUtensili.GetState(), dataset::State::Browse);
    EXPECT_EQ(f.TabellaUtensili.RecordCount(), StartRows.size());
    EXPECT_EQ(toolRows(), StartRows);

    // An assembly rename stops at the refused row.
    Variabili.EditPanelDirty = false;
    select("M1", "", 1);
    f.CmdModifica->click();
    f.EditUtensile->setText("A6");
    Variabili.EditPanelDirty = true;
    dialogs.script.asked.clear();
    f.CmdOk->click();
    EXPECT_EQ(dialogs.script.asked.size(), 1u);
    EXPECT_FALSE(f.InserisceCambia->isHidden());
    // A1 has three rows to rename. All of them still bear the old name, so the refused rename left
    // no mixture of A1 and A6.
    EXPECT_EQ(toolRows(), StartRows);
}

} // namespace

namespace {

TEST_F(EditPanel, PictureFileOfANewRecordAndOfAChangedRecordWhosePictureDoesNotLoad)
{
    TFormMain &f = *form;
    select("M1", "", 1);   // A1 with a1.bmp
    f.CmdModifica->click();
    // Sets up a leftover: the picture name is shared state and still holds a1.bmp when the next
    // panel opens. A new assembly has to clear it, or it would store the picture of A1.
    ASSERT_EQ(Variabili.EditPictureFile, "a1.bmp");
    Variabili.EditPanelDirty = false;
    // A new assembly stores no picture file.
    select("", "", 0);
    f.CmdInserisce->click();
    EXPECT_TRUE(Variabili.EditPictureFile.isEmpty());
    typeInto(f.EditUtensile, "n1");
    f.CmdOk->click();
    EXPECT_EQ(row("FileImmagine", "Assieme = 'N1'"), "");
    // A changed tool keeps its own file, though it does not load.
    select("M1", "", 1);
    f.CmdModifica->click();
    Variabili.EditPanelDirty = false;
    select("M1", "A1", 3);   // T2 with gone.bmp
    f.CmdModifica->click();
    // The caption carries no file name when the picture does not load, and the preview has the
    // size of ImmagineSup's picture. The record's file name is kept apart from both, which the
    // save below confirms.
    EXPECT_EQ(f.LblImmagine->caption(), "M9");
    EXPECT_EQ(f.ImmagineCrea->picture().size(), f.ImmagineSup->picture().size());
    typeInto(f.EditCommento, "!");
    dialogs.script.answer(forms::MsgResult::Yes);
    f.CmdOk->click();
    EXPECT_EQ(row("FileImmagine, Commento", "Utensile = 'T2'"), "gone.bmp/two!");
}

} // namespace

// The D and L of a new tool from the gauges while the controller's axes move.
TEST(EditPanelOnLine, GaugeDoubleClicksTakeTheLiveAxes)
{
    // Runs without the fixture because the station must be connected here. The form is declared
    // after the folder, the dialogs and the simulator, so it is destroyed before them.
    stationtest::WorkFolder work;
    forms::ScopedDialogs dialogs;
    peers::SimController sim{peers::SimController::Generation::Older};
    peers::PortTableFile table{{{1, sim.slavePath(), "Preset"}}};
    stationtest::WriteSimulatedControllerStation(work);
    ASSERT_TRUE(stationtest::ExecSql(work.file(ToolListFile),
                                     "INSERT INTO TabLista (Macchina, Assieme, Utensile) VALUES ('M2','A1','A1')"));
    ASSERT_TRUE(stationtest::ExecSql(work.file(MachinesFile),
                                     "INSERT INTO TabMacchine (Macchina, SpostaX, SpostaY) VALUES ('M2', 0, 0)"));
    // The first axis is read as a diameter: 20000 shows as 40 and 21234 as 42.468, twice the
    // thousandths, while 3000 on the second shows as 3. The values are set before the form starts,
    // so the first reading is already known.
    sim.setPositions(20000, 3000);

    TFormMain f;
    f.show();
    // The values arrive through the event loop, so the test keeps it running until the list is
    // enabled and the gauge shows 40, for 8 seconds at most.
    ASSERT_TRUE(stationtest::ProcessUntil([&] { return f.ListaTabella->isEnabled() && f.QuotaX->value() == 40; }, 8000));
    f.BuildToolTree("M2", "");
    // M2 is the sole machine in this tool list, so its assembly A1 is at index 1.
    f.ListaTabellaBox->SetHighlighted(1);
    f.ListaTabellaMouseUp(Qt::LeftButton);
    f.CmdInserisce->click();
    typeInto(f.EditUtensile, "1");
    doubleClick(f.EditQuotaX);
    // The edit takes the value at the moment of the double click. It does not follow the axis
    // afterwards, so a second double click is needed after the move.
    EXPECT_EQ(f.EditQuotaX->text(), "40.000");
    sim.setPositions(21234, 3500);
    // D is awaited as "no longer 40" because 42.468 has no exact binary value to compare with; 3.5
    // has one. The exact D is checked below through its text.
    ASSERT_TRUE(stationtest::ProcessUntil([&] { return f.QuotaX->value() != 40 && f.QuotaY->value() == 3.5; }, 4000));
    doubleClick(f.EditQuotaX);
    doubleClick(f.EditQuotay);
    EXPECT_EQ(f.EditQuotaX->text(), forms::FormatFixed(f.QuotaX->value(), 8, 3));
    EXPECT_EQ(f.EditQuotaX->text(), "42.468");
    EXPECT_EQ(f.EditQuotay->text(), "3.500");
    f.CmdOk->click();
    EXPECT_EQ(query(work.file(ToolListFile), "SELECT QuotaX, QuotaY FROM TabLista WHERE Utensile = '1'"),
              (QStringList{"42.468/3.5"}));
    f.CloseWithoutQuery();
}

namespace {

TEST_F(EditPanel, MachineRenameOrAssemblyDeleteThatTheFileRefusesHalfWayChangesNoRow)
{
    TFormMain &f = *form;
    // The last row moved to M2 is refused, after rows were parked and one moved.
    ASSERT_TRUE(stationtest::ExecSql(work.file(ToolListFile),
                                     "CREATE TRIGGER refuse BEFORE UPDATE ON TabLista"
                                     " WHEN NEW.Macchina = 'M2' AND NEW.Utensile = 'S1' BEGIN"
                                     " SELECT RAISE(ABORT, 'refused by the file'); END;"
                                     "CREATE TRIGGER refuseDelete BEFORE DELETE ON TabLista"
                                     " WHEN OLD.Macchina = 'M2' AND OLD.Utensile = 'T1' BEGIN"
                                     " SELECT RAISE(ABORT, 'delete refused by the file'); END;"));
    const QStringList before = allRows();
    select("", "", 0);
    renameMachineTo("M2");
    ASSERT_EQ(dialogs.script.asked.size(), 2u);
    EXPECT_EQ(dialogs.script.asked[0].text, "M33");
    EXPECT_TRUE(dialogs.script.asked[1].text.contains("refused by the file"));
    EXPECT_EQ(dialogs.script.asked[1].icon, forms::MsgIcon::Error);
    EXPECT_FALSE(f.InserisceCambia->isHidden());
    EXPECT_TRUE(Variabili.EditPanelDirty);
    EXPECT_EQ(allRows(), before);
    // The table reads as the file holds it.
    dataset::Table &t = f.TabellaUtensili;
    // Memory has to be put back as well as the file. The table must again find T2 under M1, and no
    // record may be left under the name "£?M1".
    EXPECT_EQ(t.RecordCount(), StartRows.size());
    EXPECT_TRUE(t.Locate("Macchina;Utensile", QVariantList{"M1", "T2"}));
    EXPECT_FALSE(t.Locate("Macchina", QString("£?M1")));

    // The assembly A1 of M2: its record goes first, then T1 is refused.
    Variabili.EditPanelDirty = false;
    f.CmdAnnullaClick();
    // With M2 open the lines are M1, M2, A1, B2, M9, so index 2 is the A1 of M2.
    select("M2", "", 2);
    dialogs.script.asked.clear();
    dialogs.script.answer(forms::MsgResult::Yes);
    f.CmdCancella->click();
    ASSERT_EQ(dialogs.script.asked.size(), 2u);
    EXPECT_EQ(dialogs.script.asked[0].text, "M35");
    EXPECT_TRUE(dialogs.script.asked[1].text.contains("delete refused by the file"));
    EXPECT_EQ(allRows(), before);
    // The assembly's own record had already been deleted when T1 was refused, so finding it again
    // shows that the delete was undone as a whole.
    EXPECT_TRUE(t.Locate("Macchina;Assieme;Utensile", QVariantList{"M2", "A1", "A1"}));
    EXPECT_EQ(t.RecordCount(), StartRows.size());
    // A transaction left open would keep the file locked for other programs and would take in the
    // station's next writes.
    EXPECT_FALSE(f.TabellaUtensili.GetConnection()->InTransaction());
}

TEST_F(EditPanel, AFileAnotherProgramHoldsRefusesEachSaveAndLosesNothing)
{
    TFormMain &f = *form;
    select("", "", 0);
    // While the other program holds the file, the checks compare the list and the table in memory
    // with their state before the lock, and do not read the file.
    const QStringList shown = texts();
    testfaults::LockedFile other(work.file(ToolListFile));
    ASSERT_TRUE(other.locked());

    // A machine rename: refused after the wait; list, table and panel as they were.
    renameMachineTo("M2");
    ASSERT_EQ(dialogs.script.asked.size(), 2u);
    EXPECT_EQ(dialogs.script.asked[0].text, "M33");
    // SQLite's own message for a busy file. The question M33 comes first, so the lock is met only
    // once the write is tried.
    EXPECT_TRUE(dialogs.script.asked[1].text.contains("database is locked")) << dialogs.script.asked[1].text.toStdString();
    EXPECT_EQ(dialogs.script.asked[1].icon, forms::MsgIcon::Error);
    EXPECT_FALSE(f.InserisceCambia->isHidden());
    EXPECT_TRUE(Variabili.EditPanelDirty);
    EXPECT_EQ(texts(), shown);
    EXPECT_EQ(f.TabellaUtensili.RecordCount(), StartRows.size());

    // A new tool: refused as well, and the typing stays in the open panel.
    Variabili.EditPanelDirty = false;
    f.CmdAnnullaClick();
    select("M1", "", 1);
    f.CmdInserisce->click();
    typeInto(f.EditUtensile, "6");
    dialogs.script.asked.clear();
    f.CmdOk->click();
    ASSERT_EQ(dialogs.script.asked.size(), 1u);
    EXPECT_TRUE(dialogs.script.asked[0].text.contains("database is locked"));
    EXPECT_FALSE(f.InserisceCambia->isHidden());
    EXPECT_TRUE(Variabili.EditPanelDirty);
    EXPECT_EQ(f.EditUtensile->text(), "6");
    EXPECT_EQ(f.TabellaUtensili.RecordCount(), StartRows.size());

    // The other program lets go: the same save goes through.
    other.release();
    // Nothing is typed again: the panel kept the tool 6 and its change flag, so a second OK is all
    // the operator needs. The unchanged number of boxes shows that it passed without a question.
    f.CmdOk->click();
    EXPECT_EQ(dialogs.script.asked.size(), 1u);
    EXPECT_TRUE(f.InserisceCambia->isHidden());
    EXPECT_EQ(row("Macchina || Assieme", "Utensile = '6'"), "M1A1");
}

TEST_F(EditPanel, AToolTheFileDropsIsReportedAndNotListed)
{
    TFormMain &f = *form;
    // RAISE(IGNORE) drops the row while the statement still counts as successful. SQLite reports
    // no error, so the save has to notice by itself that its record did not arrive.
    ASSERT_TRUE(stationtest::ExecSql(work.file(ToolListFile), "CREATE TRIGGER dropped BEFORE INSERT ON TabLista BEGIN"
                                                              " SELECT RAISE(IGNORE); END;"));
    select("M1", "A1", 1);
    f.CmdInserisce->click();
    typeInto(f.EditUtensile, "6");
    f.CmdOk->click();
    ASSERT_EQ(dialogs.script.asked.size(), 1u);
    EXPECT_EQ(dialogs.script.asked[0].icon, forms::MsgIcon::Error);
    EXPECT_FALSE(f.InserisceCambia->isHidden());
    EXPECT_TRUE(Variabili.EditPanelDirty);
    // A tool listed here but absent from the file would look saved to the operator.
    EXPECT_EQ(texts(), (QStringList{"M1", "A1", "T1 -> one", "T2 -> two", "S1", "M2", "M9"}));
    EXPECT_EQ(toolRows(), StartRows);
}

TEST_F(EditPanel, KeyFiltersAndFocusColours)
{
    TFormMain &f = *form;
    select("M1", "", 1);
    f.CmdInserisce->click();
    struct Case {
        QLineEdit *edit;
        const char *typed, *shown;
    } cases[] = {{f.EditQuotaX, "a-1.5e", "-1.5"}, {f.EditQuotay, "2,5", "25"}, {f.EditQuantita, "-3.", "3"},
                 {f.EditModello, "m 1", "M 1"}, {f.EditAttacco, "hsk 63", "hsk 63"},
                 {f.EditCommento, "Fresa", "Fresa"}};
    for (const Case &c : cases) {
        // The holder is locked in the tool layout, so the panel is opened again for a new
        // assembly. The order of the cases matters: the comment after it and the name below are
        // tested in this second layout.
        if (c.edit == f.EditAttacco) {
            // A new assembly: the holder is typed there.
            Variabili.EditPanelDirty = false;
            select("", "", 0);
            f.CmdInserisce->click();
        }
        c.edit->clear();
        // Reset before typing, so that the check below shows this edit marks the panel on its own.
        Variabili.EditPanelDirty = false;
        typeInto(c.edit, c.typed);
        EXPECT_EQ(c.edit->text(), c.shown) << c.typed;
        EXPECT_TRUE(Variabili.EditPanelDirty) << c.typed;
    }
    // Only the tool layout filters the name.
    typeInto(f.EditUtensile, "fr-1");
    EXPECT_EQ(f.EditUtensile->text(), "FR-1");
    for (QLineEdit *e : {f.EditMacchina, f.EditAttacco, f.EditQuantita, f.EditCommento}) {
        QFocusEvent in(QEvent::FocusIn), out(QEvent::FocusOut);
        QCoreApplication::sendEvent(e, &in);
        EXPECT_TRUE(e->styleSheet().contains("lime")) << e->objectName().toStdString();
        QCoreApplication::sendEvent(e, &out);
        EXPECT_TRUE(e->styleSheet().isEmpty()) << e->objectName().toStdString();
    }
}

} // namespace

// ---- Records another program changes, met by the operator at the main window ----

namespace {

// What the operator does with the record of the list item.
enum class Act { ChangeD, ChangeComment, Delete, RenameMachine, RenameAssembly, NewTool };

// One meeting of the station and another program. The item is selected first, then the other
// program writes, then the operator acts, so the station always works from rows it read earlier.
// The answers are used a second time when savedAgain is given.
struct SharedCase {
    const char *name;
    QStringList item;                                       // the item, after its machine and assembly
    std::function<bool(testfaults::OtherProgram &)> other;  // done while the station has the rows
    Act act;
    QString typed;                                          // the new D, comment, name or tool
    std::vector<forms::MsgResult> answers;
    QStringList asked;
    bool panelStays;
    QStringList rows;                                       // the file's rows as allRows() gives them
    QString savedAgain;                                     // the row a second OK stores, when the panel stays
};

// GoogleTest picks this up by its signature and shows the case's name in messages instead of the
// raw bytes of the struct.
void PrintTo(const SharedCase &c, std::ostream *os) { *os << c.name; }

// The operator at the main window: items of the tool list clicked (double-clicked to open
// them), the panel's edits typed into and its buttons pressed, all through the window.
class SharedToolList : public EditPanel, public ::testing::WithParamInterface<SharedCase> {
protected:
    void SetUp() override
    {
        EditPanel::SetUp();
        // Unlike in the base fixture the window is really shown, because these clicks and keys go
        // through the window and reach whatever control is there.
        ASSERT_TRUE(windowinput::showActive(form.get()));
    }
    void clickItem(const QString &text, bool twice)
    {
        QListWidget *list = form->ListaTabella;
        const QList<QListWidgetItem *> found = list->findItems(text, Qt::MatchExactly);
        // Exactly one hit is required; with two equal texts the click could land on the wrong
        // item. Note that a failed ASSERT leaves only this helper, not the test that called it.
        ASSERT_EQ(found.size(), 1) << text.toStdString();
        // The click goes to the middle of the item's rectangle, which is given in coordinates of
        // the list's viewport, so the viewport and not the list is the target.
        const QPoint at = list->visualItemRect(found[0]).center();
        windowinput::click(list->viewport(), at);
        if (twice)
            QTest::mouseDClick(windowinput::windowOf(list), Qt::LeftButton, Qt::NoModifier,
                               windowinput::pointOf(list->viewport(), at));
    }
    void answer(const std::vector<forms::MsgResult> &answers)
    {
        for (forms::MsgResult a : answers) dialogs.script.answer(a);
    }
    testfaults::OtherProgram other{work.file(ToolListFile)};
};

// The text of the error box when a record in the file is no longer the one the station read.
const QString Changed = dataset::RecordChangedText;
// Every field of the fixture's rows as allRows() gives them.
const QString A1Own = "M1/A1/A1/HSK/own/10.5/20.25/MODA/1/a1.bmp";
// The fields follow the order of allRows(): machine, assembly, tool, holder, comment, D, L, model,
// quantity, picture. Empty ones leave only their slash, so T1 without holder, model and picture
// reads "M1/A1/T1//one/1/2//3/".
const QString T1One = "M1/A1/T1//one/1/2//3/", T2Two = "M1/A1/T2//two/3/4//1/gone.bmp";
const QStringList OtherRows = {"M1/S1/S1///0/0//1/", "M2/A1/A1//m2own/0/0//1/", "M2/A1/T1//other/7/8//1/",
                               "M2/B2/B2///0/0//1/", "M9/B/B///0/0//1/"};
// Adds the five rows that the cases on A1 leave alone and sorts the result, since allRows()
// returns its rows sorted.
QStringList with(QStringList rows)
{
    rows << OtherRows;
    rows.sort();
    return rows;
}

using R = forms::MsgResult;
const auto theirComment = [](testfaults::OtherProgram &o) {
    // Changes a field that the ChangeD case does not edit. The save has to compare the whole
    // record to notice it, not just the field being changed.
    return o.exec("UPDATE TabLista SET Commento = 'theirs' WHERE Macchina = 'M1' AND Utensile = 'T1'");
};
// A restored copy whose rows are other records under the same row ids.
const auto copiedOver = [](testfaults::OtherProgram &o) {
    // The row ids still exist after this, but each belongs to another record. A write that finds
    // its row by the id alone would land on a stranger's data.
    return o.copyOver(o.changedCopy("UPDATE TabLista SET Macchina = 'X1', Assieme = 'XA', Utensile = 'X' || ID"));
};
// Ids follow the fixture's insert order, so T2, the third row, becomes X3 and keeps its comment
// "two". The expected rows are these very ones after a refused change and a refused delete.
const QStringList XRows = {"X1/XA/X1/HSK/own/10.5/20.25/MODA/1/a1.bmp", "X1/XA/X2//one/1/2//3/",
                           "X1/XA/X3//two/3/4//1/gone.bmp", "X1/XA/X4///0/0//1/", "X1/XA/X5//m2own/0/0//1/",
                           "X1/XA/X6//other/7/8//1/", "X1/XA/X7///0/0//1/", "X1/XA/X8///0/0//1/"};

// Where a row is given for the second save, it shows that saving again writes the panel's whole
// contents over the record. In the first case D is 40, the comment is "one" again instead of
// "theirs", and the holder is the "M3A1" the panel showed.
const SharedCase SharedCases[] = {
    {"ChangedToolIsNotWrittenOver", {"M1", "A1", "T1 -> one"}, theirComment, Act::ChangeD, "40", {R::Yes},
     {"M31", Changed}, true, with({A1Own, "M1/A1/T1//theirs/1/2//3/", T2Two}), "M1/A1/T1/M3A1/one/40/2//3/"},
    {"ChangedToolIsNotDeleted", {"M1", "A1", "T1 -> one"}, theirComment, Act::Delete, "", {R::Yes},
     {"M36", Changed}, false, with({A1Own, "M1/A1/T1//theirs/1/2//3/", T2Two}), ""},
    {"MachineRenameTakesTheRowsAnotherProgramAdded", {"M1"},
     [](testfaults::OtherProgram &o) { return o.exec("INSERT INTO TabLista (Macchina, Assieme, Utensile) VALUES ('M1', 'A1', 'T3')"); },
     Act::RenameMachine, "M7", {R::No, R::Yes}, {"M7 M46", "M33"}, false,
     {"M2/A1/A1//m2own/0/0//1/", "M2/A1/T1//other/7/8//1/", "M2/B2/B2///0/0//1/",
      "M7/A1/A1/HSK/own/10.5/20.25/MODA/1/a1.bmp", "M7/A1/T1//one/1/2//3/", "M7/A1/T2//two/3/4//1/gone.bmp",
      "M7/A1/T3///////", "M7/S1/S1///0/0//1/", "M9/B/B///0/0//1/"},
     ""},
    {"AssemblyRenameToANameAnotherProgramTookIsRefused", {"M1", "A1"},
     [](testfaults::OtherProgram &o) { return o.exec("INSERT INTO TabLista (Macchina, Assieme, Utensile) VALUES ('M1', 'A5', 'A5')"); },
     Act::RenameAssembly, "A5", {}, {"M38"}, true, with({A1Own, T1One, T2Two, "M1/A5/A5///////"}), ""},
    {"AssemblyRenameOfAnAssemblyAnotherProgramChangedRenamesNoRow", {"M1", "A1"},
     [](testfaults::OtherProgram &o) { return o.exec("UPDATE TabLista SET Attacco = 'SK' WHERE Utensile = 'A1' AND Macchina = 'M1'"); },
     Act::RenameAssembly, "A5", {}, {Changed}, true, with({"M1/A1/A1/SK/own/10.5/20.25/MODA/1/a1.bmp", T1One, T2Two}),
     "M1/A5/A5/HSK/own/10.5/20.25/MODA/1/a1.bmp"},
    {"NewToolAnotherProgramStoredFirstAsksToReplaceIt", {"M1", "A1"},
     [](testfaults::OtherProgram &o) {
         // The station's list knows no tool 9 when the operator types it. The M31 question can
         // only come from looking at the file again at the time of the save; the No leaves the
         // other program's record untouched.
         return o.exec("INSERT INTO TabLista (Macchina, Assieme, Utensile, Commento) VALUES ('M1', 'A1', '9', 'theirs')");
     },
     Act::NewTool, "9", {R::No}, {"M31"}, true, with({A1Own, T1One, T2Two, "M1/A1/9//theirs/////"}), ""},
    {"FileCopiedOverInPlaceKeepsItsRecordFromAChange", {"M1", "A1", "T2 -> two"}, copiedOver, Act::ChangeComment, "mine",
     {R::Yes}, {"M31", Changed}, true, XRows, ""},
    {"FileCopiedOverInPlaceKeepsItsRecordFromADelete", {"M1", "A1", "T1 -> one"}, copiedOver, Act::Delete, "", {R::Yes},
     {"M36", Changed}, false, XRows, ""},
    {"FileReplacedByRenameIsReadAndWrittenAgain", {"M1", "A1", "T1 -> one"},
     [](testfaults::OtherProgram &o) {
         // A rename puts a different file under the same path, while a handle opened earlier would
         // still refer to the old one. The station has to notice this and open the path again, or
         // it would write to a file nobody else sees.
         return o.renameOnto(o.changedCopy("UPDATE TabLista SET Commento = 'theirs' WHERE Macchina = 'M1' AND Utensile = 'T1'"));
     },
     Act::ChangeD, "40", {R::Yes}, {"M31", Changed}, true, with({A1Own, "M1/A1/T1//theirs/1/2//3/", T2Two}),
     "M1/A1/T1/M3A1/one/40/2//3/"},
};

TEST_P(SharedToolList, TheOperatorsChangeMeetsTheFileAsItIs)
{
    const SharedCase &c = GetParam();
    TFormMain &f = *form;
    // Items on the way are double-clicked to open them, and the last is just clicked to select it.
    // With a single entry, as in the machine rename, the loop does not run.
    for (qsizetype i = 0; i + 1 < c.item.size(); ++i) clickItem(c.item[i], true);
    clickItem(c.item.last(), false);
    // Must stay between the selection and the button: earlier, the station would already read the
    // changed rows and no conflict would arise.
    ASSERT_TRUE(c.other(other)) << other.error().toStdString();
    // Queued before any click, because the boxes appear while the click is still being handled.
    answer(c.answers);
    switch (c.act) {
    case Act::Delete: windowinput::click(f.CmdCancella); break;
    case Act::NewTool: windowinput::click(f.CmdInserisce); break;
    default: windowinput::click(f.CmdModifica); break;
    }
    switch (c.act) {
    case Act::ChangeD: windowinput::retype(f.EditQuotaX, c.typed); break;
    case Act::ChangeComment: windowinput::retype(f.EditCommento, c.typed); break;
    case Act::RenameMachine: windowinput::retype(f.EditMacchina, c.typed); break;
    case Act::RenameAssembly: windowinput::retype(f.EditUtensile, c.typed); break;
    // Typed at the window and not at an edit, so the text arrives in the name edit only if the
    // opened panel has given it the focus. The check of typedInto below would show it otherwise.
    case Act::NewTool: windowinput::type(&f, c.typed); break;
    case Act::Delete: break;
    }
    if (c.act != Act::Delete) windowinput::click(f.CmdOk);
    EXPECT_EQ(asked(), c.asked);
    if (!c.asked.isEmpty() && c.asked.last() == Changed) {
        EXPECT_EQ(dialogs.script.asked.back().icon, forms::MsgIcon::Error);
    }
    EXPECT_EQ(allRows(), c.rows);
    // isVisible() can be used here because the window is shown, which the base fixture does not
    // do.
    EXPECT_EQ(f.InserisceCambia->isVisible(), c.panelStays);
    if (!c.panelStays) return;
    // The panel keeps what the operator typed, still to be saved.
    EXPECT_TRUE(Variabili.EditPanelDirty);
    // A new tool and an assembly rename are both typed into the name edit. A machine rename would
    // end up there too, but its case closes the panel and returns before this point.
    QLineEdit *typedInto = c.act == Act::ChangeD ? f.EditQuotaX : c.act == Act::ChangeComment ? f.EditCommento
                                                                                              : f.EditUtensile;
    EXPECT_EQ(typedInto->text(), c.typed);
    if (c.savedAgain.isEmpty()) return;
    // Saved again, over the record as the file holds it now.
    answer(c.answers);
    windowinput::click(f.CmdOk);
    EXPECT_FALSE(f.InserisceCambia->isVisible());
    EXPECT_TRUE(allRows().contains(c.savedAgain)) << allRows().join(" | ").toStdString();
}

// The name of each case becomes part of the test's name, so it must be unique and consist of
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Cases, SharedToolList, ::testing::ValuesIn(SharedCases),
                         [](const ::testing::TestParamInfo<SharedCase> &i) { return std::string(i.param.name); });

} // namespace
