// The main window's tool list: its items and pictures, clicks that set the selection and the
// buttons, double-clicks that expand, and the drag of a tool.
#include "Fifo.h"
#include "common/Variabili.h"
#include "forms/DialogService.h"
#include "station/StationTestSupport.h"
#include "windows/main/main.h"

#include <QImage>
#include <QMouseEvent>
#include <QMimeData>
#include <QPainter>
#include <gtest/gtest.h>
#include <sqlite3.h>

using stationtest::WorkFolder;

namespace {

// Runs one or more SQL statements on the database file and reports SQLite's own message on
// failure. ASSERT_EQ returns only from this helper, so the calling test goes on after a failed
// open.
void exec(const QString &file, const QString &sql)
{
    sqlite3 *db = nullptr;
    ASSERT_EQ(sqlite3_open(file.toUtf8().constData(), &db), SQLITE_OK);
    char *err = nullptr;
    // err stays null when the statements succeed, hence the fallback to an empty string. The
    // message is streamed into the test result before sqlite3_free releases it, and sqlite3_free
    // accepts null.
    EXPECT_EQ(sqlite3_exec(db, sql.toUtf8().constData(), nullptr, nullptr, &err), SQLITE_OK) << (err ? err : "");
    sqlite3_free(err);
    sqlite3_close(db);
}

// An offline station whose tool list holds machine M1 (in the archive, with offsets) with the
// assembly A1 (its record and two tools) and the single assembly S1, and machine M9 (not in
// the archive) with the single assembly B.
class ListWindow : public ::testing::Test {
protected:
    // The files and rows are written before the window is built, because the start-up test expects
    // the two machines without any reload. The ASSERTs at the end stop a test whose window did not
    // come up with a usable list.
    void SetUp() override
    {
        work.copyData("goniometro1024_BN.bmp");
        work.writeLines("TaraQv.TXT", stationtest::OfflineSettings());
        QStringList msgs, hints;
        // Text number i reads "M" plus i, so an expected "M45" names the message at index 45. The
        // machines M1 and M9 look the same but come from the tables; no machine here is called
        // M45, M30 or M4.
        for (int i = 0; i < 141; ++i) msgs << QString("M%1").arg(i);
        for (int i = 0; i < 81; ++i) hints << QString("H%1").arg(i);
        work.writeLines("ITesto.TXT", msgs);
        work.writeLines("ITestoH.TXT", hints);
        // The 20 by 10 size is how the picture test recognises that this file, and not another
        // picture, was loaded.
        QImage picture(20, 10, QImage::Format_RGB32);
        picture.fill(Qt::red);
        picture.save(work.file("a1.bmp"));
        // An assembly's own record is the row whose Utensile equals its Assieme. T2 is inserted
        // before T1, so a list showing T1 first proves the sort. No file is created for
        // missing.bmp.
        exec(work.file(ToolListFile),
             "INSERT INTO TabLista (Macchina, Assieme, Utensile, Commento, FileImmagine) VALUES"
             "('M1','A1','A1','own','a1.bmp'), ('M1','A1','T2','two',''), ('M1','A1','T1','one','missing.bmp'),"
             "('M1','S1','S1','',''), ('M9','B','B','','')");
        // SpostaX has more digits than a float can hold, so the expected offset tells single from
        // double precision.
        exec(work.file(MachinesFile),
             "INSERT INTO TabMacchine (Macchina, SpostaX, SpostaY) VALUES ('M1', 0.1234567891, -2.5)");
        form = std::make_unique<TFormMain>();
        ASSERT_TRUE(form->createCompleted());
        ASSERT_TRUE(form->ListaTabella->isEnabled());
        // Clicks are aimed at item rectangles, so the list needs a fixed size and a finished
        // layout before at() is first used.
        form->ListaTabella->resize(170, 440);
        form->ListaTabella->doItemsLayout();
    }
    // The window goes first, while its work folder and the scripted dialogs still exist.
    void TearDown() override { form.reset(); }

    QStringList texts() const
    {
        QStringList l;
        for (const ToolListItem &i : form->ListaTabellaBox->Items()) l << i.text;
        return l;
    }
    QPoint at(int index) const { return form->ListaTabella->visualItemRect(form->ListaTabella->item(index)).center(); }
    // Delivers the event synchronously to the viewport, so its effects can be checked on return.
    // As in Qt, held includes the button on a press, leaves it out on a release, and on a move is
    // the only sign that a button is down.
    void send(QEvent::Type type, QPoint pos, Qt::MouseButton button, Qt::MouseButtons held)
    {
        QWidget *vp = form->ListaTabella->viewport();
        QMouseEvent e(type, pos, vp->mapToGlobal(pos), button, held, Qt::NoModifier);
        QCoreApplication::sendEvent(vp, &e);
    }
    void click(int index, Qt::MouseButton button = Qt::LeftButton)
    {
        send(QEvent::MouseButtonPress, at(index), button, button);
        send(QEvent::MouseButtonRelease, at(index), button, Qt::NoButton);
    }
    // Follows Qt's order of press, release, double-click, release, so the handling of a single
    // click runs first. at(index) is evaluated again for the later events, which matters if the
    // first click moved the items.
    void doubleClick(int index)
    {
        click(index);
        send(QEvent::MouseButtonDblClick, at(index), Qt::LeftButton, Qt::LeftButton);
        send(QEvent::MouseButtonRelease, at(index), Qt::LeftButton, Qt::NoButton);
    }
    // The selection is read from the global Variabili, not from the list widget, so it can outlive
    // a rebuild of the items.
    ToolSelection selection() const
    {
        return {Variabili.SelectedMachine, Variabili.SelectedAssembly, Variabili.SelectedTool};
    }
    // Enabled states of Print, InvioCnc, Macchina, DIretta, Home, Cancella, Modifica, Inserisce.
    QString buttons() const
    {
        // One digit per button in the order above: "11000111" means Print and InvioCnc on,
        // Macchina, DIretta and Home off, and the last three on.
        QString s;
        for (QWidget *b : {form->CmdPrint, form->CmdInvioCnc, form->CMdMacchina, form->CmdDIretta, form->CmdHome,
                           form->CmdCancella, form->CmdModifica, form->CmdInserisce})
            s += b->isEnabled() ? '1' : '0';
        return s;
    }
    // Setting the buttons on beforehand makes the ones a click turns off visible. A '1' read
    // afterwards can mean either enabled by the click or left alone.
    void allButtons(bool on)
    {
        for (QWidget *b : {form->CmdPrint, form->CmdInvioCnc, form->CMdMacchina, form->CmdDIretta, form->CmdHome,
                           form->CmdCancella, form->CmdModifica, form->CmdInserisce})
            b->setEnabled(on);
    }
    // Names the row the table's cursor stands on, for example "M1/A1/T2". It moves with the record
    // and need not match the selection held in Variabili.
    QString current()
    {
        dataset::Table &t = form->TabellaUtensili;
        return t.FieldByName("Macchina").AsString() + "/" + t.FieldByName("Assieme").AsString() + "/" +
               t.FieldByName("Utensile").AsString();
    }

    WorkFolder work;
    forms::ScopedDialogs dialogs;
    // Declared last so that it is destroyed before the dialogs and the folder, even without
    // TearDown.
    std::unique_ptr<TFormMain> form;
};

} // namespace

TEST_F(ListWindow, StartsCollapsedWithSortedTablesAndClosesThemAtShutdown)
{
    EXPECT_EQ(texts(), (QStringList{"M1", "M9"}));
    EXPECT_EQ(form->ListaTabellaBox->Highlighted(), -1);
    EXPECT_EQ(form->TabellaUtensili.Sort(), "Macchina ASC, Assieme ASC, Utensile ASC");
    EXPECT_EQ(form->TabellaMacchina.Sort(), "Macchina ASC");
    EXPECT_EQ(form->TabellaCosti.Sort(), "Utensile ASC");
    EXPECT_EQ(form->ListaTabella->font().family(), "Tahoma");
    EXPECT_EQ(form->ListaTabella->font().pixelSize(), 13);
    EXPECT_EQ(form->ListaTabella->visualItemRect(form->ListaTabella->item(0)).height(), 18);
    EXPECT_EQ(form->ListaTabella->viewport()->cursor().shape(), Qt::PointingHandCursor);
    form->CloseWithoutQuery();
    EXPECT_FALSE(form->TabellaUtensili.Active() || form->TabellaMacchina.Active() || form->TabellaCosti.Active());
}

// The indexes refer to the list as it stands after the previous step: index 1 is A1 once M1 is
// open, and index 3 is T2 once A1 is open too.
TEST_F(ListWindow, DoubleClicksExpandOneLevelAtATimeAndKeepTheSelection)
{
    doubleClick(0);
    EXPECT_EQ(texts(), (QStringList{"M1", "A1", "S1", "M9"}));
    EXPECT_EQ(selection(), (ToolSelection{"M1", "", ""}));
    // The rebuild drops the highlight, while the selection in Variabili survives it.
    EXPECT_EQ(form->ListaTabellaBox->Highlighted(), -1);
    EXPECT_FALSE(form->CmdPrint->isEnabled());
    doubleClick(1);
    EXPECT_EQ(texts(), (QStringList{"M1", "A1", "T1 -> one", "T2 -> two", "S1", "M9"}));
    EXPECT_EQ(selection(), (ToolSelection{"M1", "A1", ""}));
    EXPECT_TRUE(form->CmdPrint->isEnabled() && form->CmdInvioCnc->isEnabled());
    // This differs from the single click in the next test, which leaves Cancella and Modifica on
    // for an assembly.
    EXPECT_FALSE(form->CmdCancella->isEnabled() || form->CmdModifica->isEnabled());
    EXPECT_TRUE(form->PannelloDB->isHidden());
    // A tool rebuilds the same list.
    doubleClick(3);
    EXPECT_EQ(texts(), (QStringList{"M1", "A1", "T1 -> one", "T2 -> two", "S1", "M9"}));
    EXPECT_EQ(selection(), (ToolSelection{"M1", "A1", "T2"}));
    EXPECT_FALSE(form->CmdPrint->isEnabled());
}

TEST_F(ListWindow, MouseUpSetsSelectionButtonsRecordAndMachine)
{
    form->BuildToolTree("M1", "A1");   // M1, A1, T1, T2, S1, M9
    const QString none;
    struct Case {
        int index;
        ToolSelection selection;
        QString buttons;   // Print, InvioCnc, Macchina, DIretta, Home, Cancella, Modifica, Inserisce
        QString record;    // current row, empty: the picture panel is hidden
        QString display;
        // The expected D offset goes through a float because the value is rounded to single
        // precision on its way from the table. -2.5 is exact in binary and needs no such step.
        double offsetD, offsetL;
    } cases[] = {
        {0, {"M1", "", ""}, "00000111", none, "M1", double(0.1234567891f), -2.5},
        {1, {"M1", "A1", ""}, "11000111", "M1/A1/A1", "M1", double(0.1234567891f), -2.5},
        {2, {"M1", "A1", "T1"}, "00000110", "M1/A1/T1", "M1", double(0.1234567891f), -2.5},
        {4, {"M1", "S1", "S1"}, "00000111", "M1/S1/S1", "M1", double(0.1234567891f), -2.5},
        {5, {"M9", "", ""}, "00000111", none, "M45", 0, 0},
    };
    for (const Case &c : cases) {
        // Each case starts from a state the click has to change: the buttons on and both offsets
        // 7. For M9, which has no archive row, the click must therefore write the zeros itself and
        // show message 45 in place of the machine's name.
        allButtons(true);
        Variabili.OffsetD = Variabili.OffsetL = 7;
        click(c.index);
        EXPECT_EQ(selection(), c.selection) << c.index;
        EXPECT_EQ(buttons(), c.buttons) << c.index;
        EXPECT_EQ(form->PannelloDB->isHidden(), c.record.isEmpty()) << c.index;
        if (!c.record.isEmpty()) {
            EXPECT_EQ(current(), c.record) << c.index;
        }
        EXPECT_EQ(form->VisMacchina->caption(), c.display) << c.index;
        EXPECT_EQ(form->VisMacchinaT->caption(), c.display) << c.index;
        EXPECT_EQ(Variabili.OffsetD, c.offsetD) << c.index;
        EXPECT_EQ(Variabili.OffsetL, c.offsetL) << c.index;
    }
    // The edit panel holds no unsaved changes here, so none of the clicks may raise a question.
    EXPECT_TRUE(dialogs.script.asked.empty());
}

TEST_F(ListWindow, RecordPictureLoadedOrCleared)
{
    form->BuildToolTree("M1", "A1");
    click(1);   // a1.bmp
    EXPECT_EQ(form->ImmagineDB->picture().size(), QSize(20, 10));
    // T1's row names a picture with no file behind it. The picture of A1 must go, or the panel
    // would show one record with another's picture.
    click(2);   // missing.bmp
    EXPECT_TRUE(form->ImmagineDB->picture().isNull());
    {
        // The record's picture is a FIFO: no picture, and the window does not wait on it.
        click(1);
        // The FIFO takes the very name that T1's row holds. Opening a FIFO for reading normally
        // blocks until a writer appears, so a plain open would hang the click below. The click on
        // A1 just before puts a real picture in place, so a null one afterwards shows that it was
        // cleared.
        testfaults::Fifo fifo(work.file("missing.bmp"));
        ASSERT_TRUE(fifo.made());
        click(2);
        EXPECT_TRUE(form->ImmagineDB->picture().isNull());
        EXPECT_FALSE(fifo.letGo());
    }
    // Loads a picture again, since after the FIFO case there is none for the machine click to
    // leave alone.
    click(1);
    click(0);   // a machine leaves the picture as it was
    EXPECT_FALSE(form->ImmagineDB->picture().isNull());
}

TEST_F(ListWindow, UnsavedEditPanelAsksFirstAndNoLeavesEverything)
{
    form->BuildToolTree("M1", "A1");
    click(2);
    const ToolSelection before = selection();
    // The panel is shown and marked dirty by hand; both are the state in which a click has to ask
    // before it moves the selection.
    form->InserisceCambia->show();
    Variabili.EditPanelDirty = true;
    allButtons(true);
    dialogs.script.answer(forms::MsgResult::No);
    click(1);
    ASSERT_EQ(dialogs.script.asked.size(), 1u);
    EXPECT_EQ(dialogs.script.asked[0].text, "M30");
    EXPECT_EQ(dialogs.script.asked[0].caption, "M4");
    EXPECT_EQ(dialogs.script.asked[0].buttons, forms::MsgButtons::YesNo);
    EXPECT_EQ(dialogs.script.asked[0].icon, forms::MsgIcon::Question);
    // The first five buttons are off although the answer was No, so they are turned off whatever
    // the operator replies. A completed click on A1 would have given "11000111".
    EXPECT_EQ(buttons(), "00000111");
    EXPECT_EQ(selection(), before);
    EXPECT_FALSE(form->InserisceCambia->isHidden());
    EXPECT_TRUE(Variabili.EditPanelDirty);

    dialogs.script.answer(forms::MsgResult::Yes);
    click(1);
    // The list of questions is never cleared in this test, so 2 means one more than before, and
    // the same 2 further down means that nothing was asked.
    EXPECT_EQ(dialogs.script.asked.size(), 2u);
    EXPECT_TRUE(form->InserisceCambia->isHidden());
    EXPECT_FALSE(Variabili.EditPanelDirty);
    EXPECT_EQ(selection(), (ToolSelection{"M1", "A1", ""}));

    // A panel without changes is hidden without asking.
    form->InserisceCambia->show();
    click(0);
    EXPECT_EQ(dialogs.script.asked.size(), 2u);
    EXPECT_TRUE(form->InserisceCambia->isHidden());
}

TEST_F(ListWindow, DragOfAClickedToolEndsOnTheEditPanel)
{
    form->BuildToolTree("M1", "A1");
    click(3);   // T2
    ASSERT_EQ(selection(), (ToolSelection{"M1", "A1", "T2"}));
    // Moves the cursor to M1/A1/A1, so that finding it on T2 at the end is the work of the drag
    // and not left over from the click.
    form->TabellaUtensili.First();
    QObject *ended = nullptr;
    int highlightedDuringDrag = -1;
    // Takes the place of the real drag loop, which would wait for the mouse. It runs when the list
    // starts a drag and returns the object on which the tool was dropped.
    form->ListaTabellaBox->runDrag = [&]() -> QObject * {
        highlightedDuringDrag = form->ListaTabellaBox->Highlighted();
        // The drag passes over the list, then is dropped on the edit panel.
        QMimeData data;
        QDragEnterEvent over(at(2), Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(form->ListaTabella->viewport(), &over);
        EXPECT_TRUE(over.isAccepted());
        ended = form->InserisceCambia;
        return form->InserisceCambia;
    };
    // Pressed on another item: the selection of the last click is the one that opens.
    send(QEvent::MouseButtonPress, at(2), Qt::LeftButton, Qt::LeftButton);
    // The 30 pixels with the left button held are what makes the list start the drag, and with it
    // runDrag.
    send(QEvent::MouseMove, at(2) + QPoint(0, 30), Qt::NoButton, Qt::LeftButton);
    send(QEvent::MouseButtonRelease, at(2) + QPoint(0, 30), Qt::LeftButton, Qt::NoButton);
    EXPECT_EQ(ended, form->InserisceCambia);
    EXPECT_EQ(current(), "M1/A1/T2");
    // The finished drag of a tool resets the flag. In the test of drags that do nothing, an
    // assembly that passes over the list leaves it set.
    EXPECT_FALSE(form->ListDragging);
    EXPECT_EQ(selection(), (ToolSelection{"M1", "A1", "T2"}));   // the release was the drag's
    // The highlight stays on the tool that opens, not on the pressed item.
    EXPECT_EQ(highlightedDuringDrag, 3);
    EXPECT_EQ(form->ListaTabellaBox->Highlighted(), 3);
    // The tool is open in the edit panel.
    EXPECT_FALSE(form->InserisceCambia->isHidden());
    EXPECT_TRUE(form->EditModifyMode);
    EXPECT_EQ(form->EditUtensile->text(), "T2");
    EXPECT_EQ(form->EditCommento->text(), "two");
}

TEST_F(ListWindow, RightClickClearsTheSelectionAfterTheDiscardQuestion)
{
    form->BuildToolTree("M1", "A1");
    click(3);   // T2
    // Opens T2 in the edit panel through the window's own handler; marking it dirty then makes the
    // right click ask.
    form->CmdModificaClick();
    Variabili.EditPanelDirty = true;
    dialogs.script.answer(forms::MsgResult::No);
    click(3, Qt::RightButton);
    EXPECT_EQ(dialogs.script.texts(), (QStringList{"M30"}));
    EXPECT_EQ(selection(), (ToolSelection{"M1", "A1", "T2"}));
    EXPECT_FALSE(form->InserisceCambia->isHidden());
    dialogs.script.answer(forms::MsgResult::Yes);
    click(3, Qt::RightButton);
    EXPECT_EQ(selection(), ToolSelection{});
    EXPECT_TRUE(form->InserisceCambia->isHidden());
    // Answering Yes also folds the list back to its machines, and the caption returns to message
    // 45 because no machine is selected any more.
    EXPECT_EQ(texts(), (QStringList{"M1", "M9"}));
    EXPECT_EQ(form->VisMacchina->caption(), "M45");
}

TEST_F(ListWindow, DragOfAnAssemblyOrWithoutPassingOverTheListDoesNothing)
{
    form->BuildToolTree("M1", "A1");
    struct Case {
        int clicked;
        // Whether the drag reports passing over the list, which is what sets ListDragging. The
        // third case drags the tool T2 without it, and so shows that a tool alone is not enough to
        // move the record.
        bool passesOver;
        bool draggingAfter;
    } cases[] = {{1, true, true}, {4, true, true}, {3, false, false}};
    for (const Case &c : cases) {
        // The assembly cases end with the flag set, so it is reset here or the third case would
        // start with the second one's state.
        form->ListDragging = false;
        click(c.clicked);
        // For the tool T2, a drag that wrongly took effect would move the cursor away from this
        // first row, M1/A1/A1.
        form->TabellaUtensili.First();
        form->ListaTabellaBox->runDrag = [&]() -> QObject * {
            if (c.passesOver) form->ListaTabellaBox->onDragOver(nullptr);
            return nullptr;
        };
        send(QEvent::MouseButtonPress, at(c.clicked), Qt::LeftButton, Qt::LeftButton);
        send(QEvent::MouseMove, at(c.clicked) + QPoint(40, 0), Qt::NoButton, Qt::LeftButton);
        send(QEvent::MouseButtonRelease, at(c.clicked) + QPoint(40, 0), Qt::LeftButton, Qt::NoButton);
        EXPECT_EQ(current(), "M1/A1/A1") << c.clicked;   // not moved
        EXPECT_EQ(form->ListDragging, c.draggingAfter) << c.clicked;
    }
}

TEST_F(ListWindow, ItemsDrawnWithTheirPicturesAtTheirSizes)
{
    struct Case {
        ToolItemKind kind;
        QSize size;
    } cases[] = {{ToolItemKind::Machine, {16, 16}},
                 {ToolItemKind::AssemblyWithTools, {50, 16}},
                 {ToolItemKind::SingleAssembly, {80, 16}},
                 {ToolItemKind::Tool, {80, 16}}};
    form->ListaTabellaBox->SetItems({{"Mx", ToolItemKind::Machine},
                                     {"Ax", ToolItemKind::AssemblyWithTools},
                                     {"Sx", ToolItemKind::SingleAssembly},
                                     {"Ux -> c", ToolItemKind::Tool}});
    for (int i = 0; i < 4; ++i) {
        const QPixmap &picture = ToolItemPicture(cases[i].kind);
        EXPECT_EQ(picture.size(), cases[i].size) << i;
        QImage canvas(200, 18, QImage::Format_RGB32);
        canvas.fill(Qt::white);
        {
            QPainter p(&canvas);
            p.setPen(Qt::black);
            p.setFont(form->ListaTabella->font());
            form->ListaTabellaDrawItem(p, i, QRect(0, 0, 200, 18), false);
        }
        const int w = picture.width();
        // The picture 4 pixels down, nothing in the 2 pixels before the text, then the text.
        bool top = false, gap = false, text = false;
        // Sorts the inked pixels by region. For the machine picture, 16 wide, columns 0 to 15
        // belong to the picture, 16 and 17 to the gap, and the text starts at 18. Ink above row 4
        // counts as an error only within the picture's width, since text may reach higher.
        for (int y = 0; y < 18; ++y)
            for (int x = 0; x < 200; ++x) {
                if (canvas.pixel(x, y) == qRgb(255, 255, 255)) continue;
                if (x < w && y < 4) top = true;
                if (x >= w && x < w + 2) gap = true;
                if (x >= w + 2) text = true;
            }
        EXPECT_FALSE(top) << i;
        EXPECT_FALSE(gap) << i;
        EXPECT_TRUE(text) << i;
    }
    const QImage dot = GrMacchina().toImage();
    // The colours are checked against limits and not exact values, so slight differences in
    // drawing do not matter: the dot has to be clearly blue, the tool's line red and the
    // assembly's green.
    const QColor centre = dot.pixelColor(8, 8);
    EXPECT_GT(centre.blue(), 200);
    EXPECT_LT(centre.red(), 60);
    const QColor toolLine = GrUtensile().toImage().pixelColor(72, 8);
    EXPECT_GT(toolLine.red(), 200);
    EXPECT_LT(toolLine.green(), 60);
    const QColor assemblyLine = GrAssUte().toImage().pixelColor(78, 8);
    EXPECT_GT(assemblyLine.green(), 120);
    EXPECT_LT(assemblyLine.red(), 60);
}
