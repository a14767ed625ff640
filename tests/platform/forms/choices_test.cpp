/*
 * Drives a check box and a radio group from code and counts the calls of onClick, to pin down
 * which changes made by the program count as clicks.
 */
#include "forms/Choices.h"

#include <QApplication>
#include <QRadioButton>
#include <gtest/gtest.h>

using namespace forms;

namespace {
struct App {
    App() { static int argc = 0; if (!qApp) new QApplication(argc, nullptr); }
};
}

TEST(CheckBox, ChangesByTheProgramAreClicksToo)
{
    App app;
    CheckBox c(QStringLiteral("Mirror"));
    int clicks = 0;
    c.onClick = [&] { ++clicks; };
    c.setChecked(false);   // no change
    EXPECT_EQ(clicks, 0);
    c.setChecked(true);
    EXPECT_EQ(clicks, 1);
    c.click();
    EXPECT_FALSE(c.isChecked());
    EXPECT_EQ(clicks, 2);
}

TEST(RadioGroup, SelectingAnotherItemIsAClickClearingIsNot)
{
    App app;
    RadioGroup g(QStringLiteral("Porta"), {"DEMO", "Com1", "Com2", "Com3", "Com4"}, 5);
    EXPECT_EQ(g.count(), 5);
    EXPECT_EQ(g.itemIndex(), -1);
    int clicks = 0;
    g.onClick = [&] { ++clicks; };
    struct Step { int set, index, clicks; };
    // Each step sets an index, then gives the index and the running click total expected: the
    // repeated 2 adds no click, and the 7, past the last of five items, leaves none selected.
    const Step steps[] = {{2, 2, 1}, {2, 2, 1}, {0, 0, 2}, {-1, -1, 2}, {7, -1, 2}, {4, 4, 3}};
    for (const Step &s : steps) {
        g.setItemIndex(s.set);
        EXPECT_EQ(g.itemIndex(), s.index) << s.set;
        EXPECT_EQ(clicks, s.clicks) << s.set;
    }
    g.item(1)->click();
    EXPECT_EQ(g.itemIndex(), 1);
    EXPECT_EQ(clicks, 4);
    EXPECT_EQ(g.item(5), nullptr);
}
