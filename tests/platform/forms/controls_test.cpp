#include "forms/Controls.h"
#include "forms/DialogService.h"

#include <QApplication>
#include <gtest/gtest.h>

using namespace forms;

namespace {
struct App {
    App() { static int argc = 0; if (!qApp) new QApplication(argc, nullptr); }
};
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
