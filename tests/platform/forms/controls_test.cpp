/*
 * Checks how controls and dialogs behave when the program or synthetic events drive them. A large
 * part sends key events to a QLineEdit whose handler, set with SetKeyPressHandler, sees one
 * character at a time and refuses it by clearing it; the edit's text and the record of what the
 * handler saw are then compared. The rest covers stacking of child widgets, button groups, the
 * printer dialog and scripted dialog answers. The first App makes the QApplication and the later
 * ones find it in place. The clipboard is shared as well, so a test fills it before it pastes.
 */
#include "forms/Controls.h"
#include "forms/DialogService.h"
#include "forms/Painted.h"

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QDir>
#include <QMenu>
#include <QTimer>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace forms;

namespace {
struct App {
    // QApplication keeps a reference to argc, which must therefore outlive this constructor; qApp
    // is non-null once an application exists, so a second App makes none.
    App() { static int argc = 0; if (!qApp) new QApplication(argc, nullptr); }
};
}

// A parent whose first child is a windowed control: the picture and label made after it, and
// raised, still lie beneath it, so a press there reaches the button.
TEST(PaintedByParent, PicturesMadeAfterAWindowedControlStayBeneathIt)
{
    App app;
    QWidget parent;
    parent.resize(100, 100);
    auto *button = new QPushButton(&parent);
    button->setGeometry(0, 0, 50, 50);
    auto *picture = new Image(&parent);
    picture->setGeometry(0, 0, 80, 80);
    auto *label = new Label(&parent);
    label->setGeometry(0, 0, 90, 90);
    picture->raise();
    label->raise();
    EXPECT_EQ(parent.childAt(10, 10), button);
    // (60, 60) lies outside the 50 by 50 button but inside both painted children, so here the one
    // raised last wins. Raising the picture below turns the answer round, while (10, 10) still
    // belongs to the button.
    EXPECT_EQ(parent.childAt(60, 60), label);
    picture->raise();
    EXPECT_EQ(parent.childAt(60, 60), picture);
    EXPECT_EQ(parent.childAt(10, 10), button);
}

TEST(SpeedButton, ProgrammaticDownFiresNothingClickDoes)
{
    App app;
    QWidget parent;
    SpeedButton a(&parent), b(&parent);
    a.setGroupIndex(2);
    b.setGroupIndex(2);
    int clicks = 0;
    a.onClick = [&] { ++clicks; };
    a.setDown(true);
    EXPECT_TRUE(a.isDown());
    EXPECT_EQ(clicks, 0);
    // This releases a without counting as a click on it: the total must be 1 after a's own next
    // click, not 2.
    b.click();
    EXPECT_TRUE(b.isDown());
    EXPECT_FALSE(a.isDown());   // one down button per group
    a.click();
    EXPECT_EQ(clicks, 1);
    EXPECT_TRUE(a.isDown());
    a.click();                  // without AllowAllUp a down button stays down
    EXPECT_TRUE(a.isDown());
    a.setAllowAllUp(true);
    a.click();
    EXPECT_FALSE(a.isDown());
    a.setEnabled(false);
    a.click();
    // Three clicks reached a while it was enabled: one put it down, one left it down, one let it
    // up. The click on the disabled button is not counted.
    EXPECT_EQ(clicks, 3);
}

TEST(KeyPressHandler, SeesEachCharacterAndKeepsOutWhatItClears)
{
    App app;
    QLineEdit edit;
    QString seen;
    SetKeyPressHandler(&edit, [&](QChar &k) {
        seen += k;
        if (!k.isDigit() && k != QChar(8)) k = QChar();
    });
    auto key = [&](int code, const QString &text, Qt::KeyboardModifiers mods = Qt::NoModifier) {
        QKeyEvent e(QEvent::KeyPress, code, mods, text);
        QCoreApplication::sendEvent(&edit, &e);
    };
    key(Qt::Key_1, "1");
    key(Qt::Key_A, "a");
    key(Qt::Key_2, "2");
    key(Qt::Key_Return, "\r");
    EXPECT_EQ(edit.text(), "12");
    EXPECT_EQ(seen, "1a2\r") << "Enter reaches the handler as a character";
    key(Qt::Key_Backspace, QString(QChar(8)));
    EXPECT_EQ(edit.text(), "1") << "a kept key edits as usual";
    // The cursor has to stand before the 1 here, because Delete removes what follows it; the 0x7F
    // it carries reaches the handler as character 8.
    key(Qt::Key_Left, QString());
    key(Qt::Key_Delete, QString(QChar(0x7F)));   // as X11 gives it
    EXPECT_EQ(edit.text(), "") << "Delete deletes, judged as Backspace";
    key(Qt::Key_4, "4");
    key(Qt::Key_5, "5");
    key(Qt::Key_Home, QString());
    key(Qt::Key_Right, QString());
    key(Qt::Key_Delete, QString());
    EXPECT_EQ(edit.text(), "4") << "moving keys pass, Delete without text deletes as well";
    QApplication::clipboard()->setText("7x8");
    key(Qt::Key_V, QString(), Qt::ControlModifier);
    EXPECT_EQ(edit.text(), "478") << "pasted characters judged one by one";
    key(Qt::Key_3, "3a");
    EXPECT_EQ(edit.text(), "4783") << "several characters at once: judged as typed";
    key(Qt::Key_Tab, "\t");
    EXPECT_EQ(seen, "1a2\r\b\b45\b7x83a") << "Tab moves the focus without the handler";
    // Text dropped with the mouse would come in without key events, so setting a handler also
    // turns off the drops that a QLineEdit accepts by default.
    EXPECT_FALSE(edit.acceptDrops());
}

TEST(KeyPressHandler, AHandlerThatRefusesBackspaceKeepsEveryDeletingKeyOut)
{
    App app;
    QLineEdit edit("90");
    SetKeyPressHandler(&edit, [](QChar &k) { k = QChar(); });
    // The order matters: the first Delete has nothing after the cursor, Backspace could take the
    // 0, and Home then puts the cursor in front so that the last Delete could take the 9.
    for (int code : {int(Qt::Key_Delete), int(Qt::Key_Backspace), int(Qt::Key_Home), int(Qt::Key_Delete)}) {
        QKeyEvent e(QEvent::KeyPress, code, Qt::NoModifier, code == Qt::Key_Delete ? QString(QChar(0x7F)) : QString());
        QCoreApplication::sendEvent(&edit, &e);
    }
    EXPECT_EQ(edit.text(), "90");
}

TEST(KeyPressHandler, ATypingLimitStopsTheTypingNotTheProgram)
{
    App app;
    QLineEdit edit;
    QString seen;
    SetKeyPressHandler(&edit, [&](QChar &k) { seen += k; }, 3);
    auto type = [&](QChar c) {
        QKeyEvent e(QEvent::KeyPress, c == QChar(8) ? int(Qt::Key_Backspace) : int(c.toUpper().unicode()),
                    Qt::NoModifier, QString(c));
        QCoreApplication::sendEvent(&edit, &e);
    };
    for (QChar c : QString("abcd")) type(c);
    EXPECT_EQ(edit.text(), "abc");
    EXPECT_EQ(seen, "abcd") << "the handler judges first";
    type(QChar(13));
    type(QChar(8));
    EXPECT_EQ(edit.text(), "ab") << "keys that are no printable characters pass the limit";
    // A maximum length on the QLineEdit itself would cut this text to three characters; the limit
    // given with the handler must leave it whole and merely refuse further typing.
    edit.setText("a longer text");
    EXPECT_EQ(edit.text(), "a longer text");
    type('x');
    EXPECT_EQ(edit.text(), "a longer text");
    edit.setText("abc");
    // Selects the b: three characters less one selected plus one typed is three, still within the
    // limit.
    edit.setSelection(1, 1);
    type('x');
    EXPECT_EQ(edit.text(), "axc") << "a character that replaces the selection stays within the limit";
}

// On X11 the editing keys with Ctrl carry their control code as text: they are still judged
// by what they do, never as the typed control character.
TEST(KeyPressHandler, EditingKeysWithTheirControlCodeAreJudgedByWhatTheyDo)
{
    App app;
    // kind is how the key is classed and judged the character the handler is to see: 8 for keys
    // that take back or change text, 0 where there is no single character to judge, as with a
    // paste, whose characters are judged one by one.
    struct Case { Qt::Key key; Qt::KeyboardModifiers mods; char text; EditKey kind; char judged; };
    // Keys every key scheme binds (Ctrl+K and Ctrl+U delete only under the X11 one).
    const Case cases[] = {
        {Qt::Key_V, Qt::ControlModifier, 0x16, EditKey::Inserts, 0},    // paste
        {Qt::Key_Z, Qt::ControlModifier, 0x1a, EditKey::Types, 8},      // undo
        {Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier, 0x1a, EditKey::Types, 8},   // redo
        {Qt::Key_X, Qt::ControlModifier, 0x18, EditKey::Types, 8},      // cut
        {Qt::Key_A, Qt::ControlModifier, 0x01, EditKey::Moves, 0},      // select all
        {Qt::Key_C, Qt::ControlModifier, 0x03, EditKey::Moves, 0},      // copy
        {Qt::Key_B, Qt::ControlModifier, 0x02, EditKey::Types, 0x02},   // no editing key: its control code
    };
    for (const Case &c : cases) {
        QKeyEvent e(QEvent::KeyPress, c.key, c.mods, QString(QChar(c.text)));
        QChar judged;
        EXPECT_EQ(ClassifyEditKey(e, judged), c.kind) << int(c.text);
        EXPECT_EQ(judged, QChar(c.judged)) << int(c.text);
    }

    // A free-text edit with a typing limit: Ctrl+V pastes up to the limit, Ctrl+A selects,
    // Ctrl+X cuts as Backspace, Ctrl+Z and Ctrl+Shift+Z undo and redo.
    QLineEdit edit("ab");
    QString seen;
    SetKeyPressHandler(&edit, [&](QChar &k) { seen += k; }, 5);
    auto press = [&](Qt::Key k, Qt::KeyboardModifiers mods, char code) {
        QKeyEvent e(QEvent::KeyPress, k, mods, QString(QChar(code)));
        QCoreApplication::sendEvent(&edit, &e);
    };
    QApplication::clipboard()->setText("a text far longer than the limit");
    press(Qt::Key_V, Qt::ControlModifier, 0x16);
    // Two characters stand already, so only three of the pasted ones, "a t", fit under the limit
    // of 5.
    EXPECT_EQ(edit.text(), "aba t");
    EXPECT_EQ(seen, "a text far longer than the limit") << "the handler judges every pasted character";
    seen.clear();
    press(Qt::Key_A, Qt::ControlModifier, 0x01);
    EXPECT_EQ(edit.selectedText(), "aba t");
    press(Qt::Key_X, Qt::ControlModifier, 0x18);
    EXPECT_EQ(edit.text(), "");
    EXPECT_EQ(QApplication::clipboard()->text(), "aba t");
    press(Qt::Key_Z, Qt::ControlModifier, 0x1a);
    EXPECT_EQ(edit.text(), "aba t");
    press(Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier, 0x1a);
    EXPECT_EQ(edit.text(), "");
    // Cut, undo and redo each showed the handler one Backspace; Ctrl+A showed it nothing.
    EXPECT_EQ(seen, QString(3, QChar(8)));
}

// A number edit as the station's windows have them: what is selected with Ctrl+A is replaced
// by what is typed or pasted; pasted text keeps the rule of typing, by key and by the menu.
TEST(KeyPressHandler, SelectAllAndPasteInANumberEdit)
{
    App app;
    QLineEdit edit;
    SetKeyPressHandler(&edit, [](QChar &k) {
        if (!k.isDigit() && k != QLatin1Char('.') && k != QChar(8)) k = QChar();
    });
    auto type = [&](const QString &text) {
        for (QChar c : text) {
            QKeyEvent e(QEvent::KeyPress, c.toUpper().unicode(), Qt::NoModifier, QString(c));
            QCoreApplication::sendEvent(&edit, &e);
        }
    };
    auto ctrl = [&](Qt::Key k, char code) {
        QKeyEvent e(QEvent::KeyPress, k, Qt::ControlModifier, QString(QChar(code)));
        QCoreApplication::sendEvent(&edit, &e);
    };
    type("0.000125");
    // If the control code 0x01 were judged as a typed character, the handler would clear it,
    // nothing would be selected and 12.5 would be added after the old number.
    ctrl(Qt::Key_A, 0x01);
    type("12.5");
    EXPECT_EQ(edit.text(), "12.5");

    QApplication::clipboard()->setText("D = 3.75 mm");
    ctrl(Qt::Key_A, 0x01);
    ctrl(Qt::Key_V, 0x16);
    EXPECT_EQ(edit.text(), "3.75");

    // The edit's own menu: Paste goes the same way.
    QApplication::clipboard()->setText("x9");
    edit.setCursorPosition(0);
    bool pasted = false;
    // Queued before the event is sent, because nothing here runs the event loop between sendEvent
    // and the checks: the menu has to be opened, used and closed while that call lasts.
    QTimer::singleShot(0, [&] {
        auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        if (!menu) return;
        for (QAction *a : menu->actions())
            if (a->text() == QLineEdit::tr("&Paste") && a->isEnabled()) {
                a->trigger();
                pasted = true;
            }
        menu->close();
    });
    QContextMenuEvent menuEvent(QContextMenuEvent::Mouse, edit.rect().center(), edit.mapToGlobal(edit.rect().center()));
    QCoreApplication::sendEvent(&edit, &menuEvent);
    EXPECT_TRUE(pasted);
    EXPECT_EQ(edit.text(), "93.75");
}

// With every job going to the PDF file of STATION_PRINT_PDF, the printer set-up dialog names
// that file as its output.
TEST(PrinterSetup, TheDialogNamesThePdfFileTheJobsGoTo)
{
    App app;
    QTemporaryDir dir;
    const QString pdf = dir.filePath("jobs.pdf");
    qputenv("STATION_PRINT_PDF", pdf.toLocal8Bit());
    QString printerFile;
    QStringList shown;
    QTimer watch;
    watch.setInterval(5);
    // printerSetup blocks while its dialog is open, so a repeating timer looks for the dialog from
    // inside that wait. What the checks need is copied out before reject, since the dialog may be
    // gone once the call returns; reject also makes printerSetup return false.
    QObject::connect(&watch, &QTimer::timeout, [&] {
        auto *dialog = qobject_cast<QPrintDialog *>(QApplication::activeModalWidget());
        if (!dialog || !dialog->isVisible()) return;
        watch.stop();
        printerFile = dialog->printer()->outputFileName();
        for (QLineEdit *e : dialog->findChildren<QLineEdit *>())
            if (e->isVisible()) shown << e->text();
        dialog->reject();
    });
    watch.start();
    EXPECT_FALSE(makeQtDialogs()->printerSetup());
    // Unset at once, so that later print jobs in this process do not go to a file in the temporary
    // folder.
    qunsetenv("STATION_PRINT_PDF");
    EXPECT_EQ(printerFile, pdf);
    EXPECT_TRUE(shown.contains(QDir::toNativeSeparators(pdf))) << shown.join(" | ").toStdString();
}

TEST(ScriptedDialogs, AnswersInOrderRecordsAndRefusesTheUnanswered)
{
    ScopedDialogs d;
    d.script.answer(MsgResult::No);
    d.script.answerInput(QString("T1"));
    EXPECT_EQ(dialogs().message("Quit?", "Title", MsgButtons::YesNo, MsgIcon::Question), MsgResult::No);
    EXPECT_EQ(dialogs().input("c", "name", ""), std::optional<QString>("T1"));
    dialogs().showMessage("note");   // plain notices need no answer
    EXPECT_EQ(dialogs().message("ok box", "t", MsgButtons::Ok, MsgIcon::None), MsgResult::Ok);
    EXPECT_THROW(dialogs().message("again?", "t", MsgButtons::YesNo, MsgIcon::Question), UnansweredDialog);
    EXPECT_THROW(dialogs().openFile({}), UnansweredDialog);
    // Six calls were made and all are recorded, the two that threw included; the assertion stops
    // the test before the indexing below if some are missing.
    ASSERT_EQ(d.script.asked.size(), 6u);
    EXPECT_EQ(d.script.asked[0].caption, QString("Title"));
    EXPECT_EQ(d.script.asked[0].icon, MsgIcon::Question);
    EXPECT_EQ(d.script.texts().mid(0, 4), QStringList({"Quit?", "name", "note", "ok box"}));
}
