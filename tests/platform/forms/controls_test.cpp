#include "forms/Controls.h"
#include "forms/DialogService.h"
#include "forms/Painted.h"

#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <gtest/gtest.h>

using namespace forms;

namespace {
struct App {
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
    key(Qt::Key_Left, QString());
    key(Qt::Key_Delete, QString(QChar(0x7F)));   // as X11 gives it
    EXPECT_EQ(edit.text(), "") << "Delete deletes, judged as Backspace";
    key(Qt::Key_4, "4");
    key(Qt::Key_5, "5");
    key(Qt::Key_Home, QString());
    key(Qt::Key_Right, QString());
    key(Qt::Key_Delete, QString());
    EXPECT_EQ(edit.text(), "4") << "moving keys pass, Delete without text deletes as well";
    key(Qt::Key_V, QString(), Qt::ControlModifier);
    EXPECT_EQ(edit.text(), "4") << "paste refused";
    key(Qt::Key_3, "34");
    EXPECT_EQ(edit.text(), "4") << "more than one character at once: refused";
    key(Qt::Key_Tab, "\t");
    EXPECT_EQ(seen, "1a2\r\b\b45\b") << "Tab moves the focus without the handler";
    EXPECT_EQ(edit.contextMenuPolicy(), Qt::NoContextMenu);
    EXPECT_FALSE(edit.acceptDrops());
}

TEST(KeyPressHandler, AHandlerThatRefusesBackspaceKeepsEveryDeletingKeyOut)
{
    App app;
    QLineEdit edit("90");
    SetKeyPressHandler(&edit, [](QChar &k) { k = QChar(); });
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
    edit.setText("a longer text");
    EXPECT_EQ(edit.text(), "a longer text");
    type('x');
    EXPECT_EQ(edit.text(), "a longer text");
    edit.setText("abc");
    edit.setSelection(1, 1);
    type('x');
    EXPECT_EQ(edit.text(), "axc") << "a character that replaces the selection stays within the limit";
}

// On X11 the editing keys with Ctrl carry their control code as text: they are still judged
// by what they do, never as the typed control character.
TEST(KeyPressHandler, EditingKeysWithTheirControlCodeAreJudgedByWhatTheyDo)
{
    App app;
    struct Case { Qt::Key key; Qt::KeyboardModifiers mods; char text; EditKey kind; char judged; };
    // Keys every key scheme binds (Ctrl+K and Ctrl+U delete only under the X11 one).
    const Case cases[] = {
        {Qt::Key_V, Qt::ControlModifier, 0x16, EditKey::Unjudged, 0},   // paste
        {Qt::Key_Z, Qt::ControlModifier, 0x1a, EditKey::Unjudged, 0},   // undo
        {Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier, 0x1a, EditKey::Unjudged, 0},   // redo
        {Qt::Key_X, Qt::ControlModifier, 0x18, EditKey::Types, 8},      // cut
        {Qt::Key_A, Qt::ControlModifier, 0x01, EditKey::Types, 0x01},   // no editing key: its control code
    };
    for (const Case &c : cases) {
        QKeyEvent e(QEvent::KeyPress, c.key, c.mods, QString(QChar(c.text)));
        QChar judged;
        EXPECT_EQ(ClassifyEditKey(e, judged), c.kind) << int(c.text);
        EXPECT_EQ(judged, QChar(c.judged)) << int(c.text);
    }

    // A free-text edit with a typing limit: Ctrl+V pastes nothing, Ctrl+X cuts as Backspace.
    QLineEdit edit("ab");
    QString seen;
    SetKeyPressHandler(&edit, [&](QChar &k) { seen += k; }, 5);
    QApplication::clipboard()->setText("a text far longer than the limit");
    QKeyEvent paste(QEvent::KeyPress, Qt::Key_V, Qt::ControlModifier, QString(QChar(0x16)));
    QCoreApplication::sendEvent(&edit, &paste);
    EXPECT_EQ(edit.text(), "ab");
    edit.selectAll();
    QKeyEvent cut(QEvent::KeyPress, Qt::Key_X, Qt::ControlModifier, QString(QChar(0x18)));
    QCoreApplication::sendEvent(&edit, &cut);
    EXPECT_EQ(edit.text(), "");
    EXPECT_EQ(seen, QString(QChar(8)));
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
    ASSERT_EQ(d.script.asked.size(), 6u);
    EXPECT_EQ(d.script.asked[0].caption, QString("Title"));
    EXPECT_EQ(d.script.asked[0].icon, MsgIcon::Question);
    EXPECT_EQ(d.script.texts().mid(0, 4), QStringList({"Quit?", "name", "note", "ok box"}));
}
