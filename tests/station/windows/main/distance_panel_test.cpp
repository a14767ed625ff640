// The distance panel, the manual zero of the gauges and the radius/diameter switch on the
// main window. The window starts offline (gauge values set by the test, the poll does
// nothing) or, for the zero shown by the poll, against the simulated controller.
#include "peers/SimController.h"
#include "station/OfflineCameraWindow.h"
#include "video/Instruments.h"
#include "video/VideoView.h"

#include <QCoreApplication>
#include <QFrame>
#include <QKeyEvent>
#include <QLineEdit>
#include <QLocale>
#include <QMouseEvent>
#include <gtest/gtest.h>

using stationtest::ProcessUntil;

namespace {

// Sends one key press per character straight to the widget, so focus is not needed and each key is
// handled before the next. The control characters 13, 27 and 8 get their Qt key codes for Enter,
// Esc and Backspace. For the others the key is simply the character code, and the text of the
// event tells them apart: "a" goes out as 0x61, not as Qt::Key_A.
void typeInto(QWidget *edit, const QString &keys)
{
    for (QChar c : keys) {
        int key = c.unicode();
        if (c == QChar(13)) key = Qt::Key_Return;
        if (c == QChar(27)) key = Qt::Key_Escape;
        if (c == QChar(8)) key = Qt::Key_Backspace;
        QKeyEvent e(QEvent::KeyPress, key, Qt::NoModifier, QString(c));
        QCoreApplication::sendEvent(edit, &e);
    }
}

// The release goes to the widget that got the press, at the same point and with no button left
// down, as Qt reports a finished click. Tests that need a click broken off send the two events
// themselves.
void leftClick(QWidget *w, QPointF at = {5, 5})
{
    QMouseEvent press(QEvent::MouseButtonPress, at, at, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(w, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, at, at, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(w, &release);
}

// Sends the double-click event alone, without the press and release that come before it from a
// real mouse. A handler that reacts to single clicks therefore sees nothing from here.
void doubleClick(QWidget *w)
{
    const QPointF at(10, 10);
    QMouseEvent e(QEvent::MouseButtonDblClick, at, at, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(w, &e);
}

// Fixture for the tests against the offline window. With no poll to overwrite them, gauge values
// and fields of Variabili keep what a test puts there until the window itself changes them.
class DistancePanel : public stationtest::OfflineCameraWindow {
protected:
    void SetUp() override
    {
        OfflineCameraWindow::SetUp();
        // Written before the window starts. The numbered texts make captions such as "M45", "M59"
        // and "M90" predictable, and the tests compare against these numbers instead of words in
        // some language.
        w.writeNumberedLanguageFiles();
        start();
        ASSERT_TRUE(form->createCompleted());
    }
    void TearDown() override
    {
        // The default locale belongs to the whole process. Tests that switch to German would
        // otherwise hand the decimal comma on to the next test, which expects "8.544" and not
        // "8,544".
        QLocale::setDefault(QLocale::c());
        OfflineCameraWindow::TearDown();
    }
    // A point from the gauges, as the operator reads them.
    void takeFromGauges(double quotaX, double quotaY)
    {
        form->QuotaX->setValue(quotaX);
        form->QuotaY->setValue(quotaY);
        form->CmdPOk->click();
    }
    QString text(forms::Panel *p) const { return p->caption(); }
    // Uses EXPECT, so one wrong label does not stop the check of the others; the case text and the
    // object name tell which one failed.
    void expectShown(const std::vector<std::pair<forms::Panel *, QString>> &shown, const char *what = "")
    {
        for (const auto &[label, caption] : shown)
            EXPECT_EQ(label->caption(), caption) << what << " " << label->objectName().toStdString();
    }
    // All labels that a reset has to empty. Pair 1 joins points 1 and 2, pair 2 joins points 2 and
    // 3, pair 3 joins points 3 and 1; the last three labels belong to the circle. A label added to
    // the panel should be added here too, or the start and reset checks pass it by.
    std::vector<forms::Panel *> labels() const
    {
        TFormMain &f = *form;
        return {f.LblP1d, f.LblP1L, f.LblD1, f.LblA1, f.LblP2d, f.LblP2L, f.LblD2, f.LblA2,
                f.LblP3D, f.LblP3L, f.LblD3, f.LblA3, f.LblC1d, f.LblC1L, f.LblRaggio};
    }
};

} // namespace

TEST_F(DistancePanel, StartState)
{
    TFormMain &f = *form;
    EXPECT_TRUE(f.VisDistanza->isHidden());
    EXPECT_EQ(f.VisDistanza->size(), QSize(348, 95));
    EXPECT_EQ(f.CmdPOk->parentWidget(), f.VisDistanza);
    for (forms::Panel *l : labels()) {
        EXPECT_EQ(l->parentWidget(), f.VisDistanza) << l->objectName().toStdString();
        EXPECT_TRUE(l->caption().isEmpty());
    }
    EXPECT_EQ(f.CmdDistanza->menu(), f.MenuDistanza);
    EXPECT_EQ(f.MenuDistanza->actions(), (QList<QAction *>{f.DistUte, f.DistPreset}));
    EXPECT_FALSE(f.MenuTabella->actions().contains(f.DistUte));
    EXPECT_EQ(f.DistUte->text(), "M90");
    EXPECT_EQ(f.DistPreset->text(), "M91");
    EXPECT_TRUE(f.DistUte->isChecked());
    EXPECT_FALSE(f.DistPreset->isChecked());
    for (QLineEdit *e : {f.EditMisuraDirD, f.EditMisuraDirL}) {
        EXPECT_TRUE(e->isHidden());
        EXPECT_EQ(e->size(), QSize(177, 24));
        EXPECT_TRUE(e->font().bold());
        EXPECT_EQ(e->font().family(), "Arial");
    }
    // The index is that of the next point to be taken and counts from 1.
    EXPECT_EQ(Variabili.DistancePointIndex, 1);
    EXPECT_FALSE(Variabili.RadiusMode);
    EXPECT_EQ(f.LblQx->caption(), "D");
    EXPECT_FALSE(f.FrameModes.Copy().DistancePictureMode);
}

TEST_F(DistancePanel, ToolModePointsShowTheirValuesAndTheTrueDistanceBetweenThem)
{
    TFormMain &f = *form;
    Variabili.TangentClickState = 3;
    f.CmdDistanza->click();
    EXPECT_FALSE(f.VisDistanza->isHidden());
    EXPECT_EQ(Variabili.TangentClickState, 0) << "the distance button ends the tangent sequence";
    EXPECT_EQ(f.FrameModes.Copy().TangentClickState, 0);
    EXPECT_FALSE(f.FrameModes.Copy().DistancePictureMode) << "tool mode draws no crosses";

    // Diameter display: the rows show the values as taken, the distance is between radii.
    takeFromGauges(10, 0);
    EXPECT_EQ(text(f.LblP1d), "D 10.000");
    EXPECT_EQ(text(f.LblP1L), "L 0.000");
    EXPECT_TRUE(text(f.LblD1).isEmpty()) << "one point: no pair yet";
    EXPECT_EQ(Variabili.DistancePointIndex, 2);
    // A point from the gauges has no place in the picture. Its pixel entries get 1, which marks it
    // as set, in contrast to the -1 of a point not yet taken.
    EXPECT_EQ(Variabili.PointPixelX[1], 1);
    EXPECT_EQ(Variabili.PointPixelY[1], 1);
    takeFromGauges(16, 8);
    EXPECT_EQ(text(f.LblP2d), "D 16.000");
    EXPECT_EQ(text(f.LblP2L), "L 8.000");
    EXPECT_DOUBLE_EQ(f.DistancePointD[1], 5);
    EXPECT_DOUBLE_EQ(f.DistancePointD[2], 8);
    // D 10 and D 16 become radii 5 and 8, so the steps are 3 and 8 and the distance is the root of
    // 9 + 64 = 73, that is 8.544.
    EXPECT_EQ(text(f.LblD1), "Dist 8.544");
    // The arc tangent of 8/3 is 69.444 degrees. The expected angles come from the window's own
    // conversion and lie slightly higher, by the factor pi/3.141, so exact values from a
    // calculator do not match here.
    EXPECT_EQ(text(f.LblA1), "@ 69.457");
    for (forms::Panel *l : {f.LblD2, f.LblA2, f.LblD3, f.LblA3, f.LblC1d, f.LblC1L, f.LblRaggio})
        EXPECT_TRUE(l->caption().isEmpty()) << l->objectName().toStdString();
    EXPECT_EQ(Variabili.DistancePointIndex, 3);
    EXPECT_EQ(f.FrameModes.Copy().PointPixelX[2], 1);

    // The operator's decimal separator.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    takeFromGauges(16, 0);
    // The points are now (5, 0), (8, 8) and (8, 0) in radii. Pair 2 has equal D and shows the
    // plain "@ 0", while the level pair 3 has a computed angle and shows "@ 0,000". The right
    // angle lies at point 3, so the circle's centre is halfway between points 1 and 2, at (6.5,
    // 4), and its radius is half of 8.544. The centre's D is shown as a radius, not doubled.
    expectShown({{f.LblP3D, "D 16,000"}, {f.LblD2, "Dist 8,000"}, {f.LblA2, "@ 0"}, {f.LblD3, "Dist 3,000"},
                 {f.LblA3, "@ 0,000"}, {f.LblC1d, "D 6,500"}, {f.LblC1L, "L 4,000"}, {f.LblRaggio, "rag 4,272"}});
}

TEST_F(DistancePanel, RadiusModeEvaluations)
{
    TFormMain &f = *form;
    leftClick(f.LblQx);
    ASSERT_TRUE(Variabili.RadiusMode);
    // One evaluation: the points are taken in order as D and L, then just the listed labels are
    // compared. Labels that are not listed are not checked in that case.
    struct Case {
        const char *what;
        std::vector<std::pair<double, double>> points;
        std::vector<std::pair<forms::Panel *, QString>> expected;
    };
    // The circle case has its centre at (2, 2) and radius 1. Points on one line or coinciding have
    // no circle, so the empty captions there must replace the "old" set before the points are
    // taken. The 300000 shows the change to exponent form.
    const Case cases[] = {
        {"a 3-4-5 pair", {{0, 0}, {3, 4}}, {{f.LblD1, "Dist 5.000"}, {f.LblA1, "@ 53.140"}}},
        {"a falling pair", {{0, 4}, {3, 0}}, {{f.LblD1, "Dist 5.000"}, {f.LblA1, "@ -53.140"}}},
        {"the circle through three points",
         {{3, 2}, {2, 3}, {1, 2}},
         {{f.LblC1d, "D 2.000"}, {f.LblC1L, "L 2.000"}, {f.LblRaggio, "rag 1.000"}, {f.LblD2, "Dist 1.414"},
          {f.LblA2, "@ 45.008"}, {f.LblD3, "Dist 2.000"}, {f.LblA3, "@ 0.000"}}},
        {"three points on one line", {{0, 0}, {1, 1}, {2, 2}}, {{f.LblC1d, ""}, {f.LblC1L, ""}, {f.LblRaggio, ""}}},
        {"two coinciding points", {{1, 1}, {1, 1}, {4, 0}}, {{f.LblA1, "@ 0"}, {f.LblD1, "Dist 0.000"}, {f.LblC1d, ""}}},
        {"more than five integer digits", {{0, 0}, {300000, 0}}, {{f.LblD1, "Dist 3E+5"}}},
    };
    for (const Case &c : cases) {
        // In the first round the panel is hidden and one click shows it. Later rounds find it
        // shown, so the first click hides it and the second shows it. Both ways end in a fresh
        // show, with the index back at 1.
        f.CmdDistanza->click();   // hidden, or shown again with everything reset
        if (f.VisDistanza->isHidden()) f.CmdDistanza->click();
        ASSERT_FALSE(f.VisDistanza->isHidden());
        // A circle left in the labels shows that an empty one is emptied by the evaluation.
        f.LblC1d->setCaption("old");
        f.LblC1L->setCaption("old");
        f.LblRaggio->setCaption("old");
        for (const auto &[d, l] : c.points) takeFromGauges(d, l);
        expectShown(c.expected, c.what);
    }
    // This D was taken as the third point of the "two coinciding points" case. The case after it
    // takes two points and leaves entry 3 alone, and a reset of the panel does not clear it
    // either. A three-point case added at the end of the table changes the value expected here.
    EXPECT_DOUBLE_EQ(f.DistancePointD[3], 4) << "radius mode keeps D as taken";
}

TEST_F(DistancePanel, PointsCycleAndTheFourthReplacesTheFirst)
{
    TFormMain &f = *form;
    leftClick(f.LblQx);   // radius: values as taken
    f.CmdDistanza->click();
    takeFromGauges(0, 0);
    takeFromGauges(3, 4);
    takeFromGauges(6, 0);
    ASSERT_EQ(text(f.LblD1), "Dist 5.000");
    // The sides are 5, 5 and 6 and the area is 12, so the radius is 5 * 5 * 6 / (4 * 12) = 3.125.
    ASSERT_EQ(text(f.LblRaggio), "rag 3.125");
    // The index stays at 4 once three points are taken; it goes round with the next point, which
    // is stored as point 1 and leaves the index at 2.
    EXPECT_EQ(Variabili.DistancePointIndex, 4);
    takeFromGauges(3, -4);
    // The new point 1 against the old points 2 and 3, whose rows stay.
    expectShown({{f.LblP1d, "D 3.000"}, {f.LblP1L, "L -4.000"}, {f.LblP2d, "D 3.000"}, {f.LblD1, "Dist 8.000"},
                 {f.LblA1, "@ 0"}, {f.LblD2, "Dist 5.000"}, {f.LblD3, "Dist 5.000"}, {f.LblC1d, "D 1.833"},
                 {f.LblC1L, "L 0.000"}, {f.LblRaggio, "rag 4.167"}});
    EXPECT_EQ(Variabili.DistancePointIndex, 2);
}

TEST_F(DistancePanel, HidingKeepsThePointsAndShowingResetsThem)
{
    TFormMain &f = *form;
    f.CmdDistanza->click();
    takeFromGauges(10, 0);
    takeFromGauges(16, 8);
    f.CmdDistanza->click();   // hidden: kept
    EXPECT_TRUE(f.VisDistanza->isHidden());
    EXPECT_EQ(Variabili.DistancePointIndex, 3);
    EXPECT_EQ(Variabili.PointPixelX[2], 1);
    EXPECT_EQ(text(f.LblD1), "Dist 8.544");

    // One way to show the panel. All of them must reset the points; pictureMode is the mode
    // expected afterwards and also decides whether CmdPOk is hidden and which menu entry is
    // checked.
    struct Show {
        const char *what;
        std::function<void()> act;
        bool pictureMode;
    };
    const Show shows[] = {
        {"CmdDistanza", [&] { f.CmdDistanza->click(); }, false},
        {"DistPreset", [&] { f.DistPreset->trigger(); }, true},
        {"DistUte", [&] { f.DistUte->trigger(); }, false},
    };
    for (const Show &s : shows) {
        // One click hides a shown panel; a hidden one is first shown and then hidden again by the
        // second click. Each entry thus starts from a hidden panel, whatever the one before left.
        f.CmdDistanza->click();   // the panel hidden first when shown
        if (!f.VisDistanza->isHidden()) f.CmdDistanza->click();
        takeFromGauges(1, 1);     // a point taken while hidden still counts
        // No third point is taken in this round, so a value is planted to prove that the reset
        // covers entry 3 as well.
        Variabili.PointPixelX[3] = 5;
        s.act();
        EXPECT_FALSE(f.VisDistanza->isHidden()) << s.what;
        for (forms::Panel *l : labels()) EXPECT_TRUE(l->caption().isEmpty()) << s.what << " " << l->objectName().toStdString();
        for (std::size_t n = 1; n <= 3; ++n) {
            EXPECT_EQ(Variabili.PointPixelX[n], -1) << s.what;
            EXPECT_EQ(Variabili.PointPixelY[n], -1) << s.what;
        }
        EXPECT_EQ(Variabili.DistancePointIndex, 1) << s.what;
        EXPECT_EQ(f.CmdPOk->isHidden(), s.pictureMode) << s.what;
        EXPECT_EQ(f.DistPreset->isChecked(), s.pictureMode) << s.what;
        EXPECT_EQ(f.DistUte->isChecked(), !s.pictureMode) << s.what;
        const FrameModes m = f.FrameModes.Copy();
        EXPECT_EQ(m.DistancePictureMode, s.pictureMode) << s.what;
        EXPECT_EQ(m.PointPixelX[1], -1) << s.what;
    }

    // The tangent button hides the panel and keeps the index; crosses end with it.
    f.DistPreset->trigger();
    // CmdPOk is hidden in picture mode, but its click still takes the point and moves the index
    // from 1 to 2.
    takeFromGauges(2, 2);
    f.CmdTangenza->click();
    EXPECT_TRUE(f.VisDistanza->isHidden());
    EXPECT_FALSE(f.FrameModes.Copy().DistancePictureMode);
    EXPECT_EQ(Variabili.DistancePointIndex, 2);
    f.CmdTangenza->click();
}

TEST_F(DistancePanel, PictureModeTakesClickedPointsInPictureMillimetres)
{
    TFormMain &f = *form;
    // Different factors for the two axes, so that a mix-up of column and row would show in the
    // results.
    Variabili.MmPerPixelD = 0.01;
    Variabili.MmPerPixelL = 0.02;
    // Moves the mouse to the point before clicking there, as sendEvent produces no move of its
    // own. Coordinates are those of the view; the frame position that belongs to them is read from
    // MouseFrameX and MouseFrameY.
    auto clickAt = [&](int viewX, int viewY) {
        QMouseEvent move(QEvent::MouseMove, QPointF(viewX, viewY), QPointF(viewX, viewY), Qt::NoButton, Qt::NoButton,
                         Qt::NoModifier);
        QCoreApplication::sendEvent(f.VisTele, &move);
        leftClick(f.VisTele, QPointF(viewX, viewY));
    };
    // Panel hidden, then shown in tool mode: clicks take nothing.
    clickAt(100, 100);
    f.CmdDistanza->click();
    clickAt(100, 100);
    EXPECT_EQ(Variabili.DistancePointIndex, 1);
    EXPECT_TRUE(f.LblP1d->caption().isEmpty());

    f.DistPreset->trigger();
    ASSERT_TRUE(f.FrameModes.Copy().DistancePictureMode);
    // Column 510 * 0.01 = 5.1 mm is stored as a radius and shown doubled as D 10.200. Row 384 *
    // 0.02 = 7.68 mm is a length and is not doubled.
    clickAt(250, 188);   // frame (510, 384)
    ASSERT_EQ(f.MouseFrameX, 510);
    ASSERT_EQ(f.MouseFrameY, 384);
    EXPECT_EQ(text(f.LblP1d), "D 10.200") << "diameter: twice the column in millimetres";
    EXPECT_EQ(text(f.LblP1L), "L 7.680");
    EXPECT_DOUBLE_EQ(f.DistancePointD[1], 5.1);
    EXPECT_EQ(Variabili.PointPixelX[1], 510);
    EXPECT_EQ(Variabili.PointPixelY[1], 384);
    const FrameModes m = f.FrameModes.Copy();
    EXPECT_EQ(m.PointPixelX[1], 510) << "the cross goes to the frame handler";
    EXPECT_EQ(m.PointPixelY[1], 384);

    clickAt(0, 188);   // column 0: taken, but never counts as set
    EXPECT_EQ(text(f.LblP2d), "D 0.000");
    EXPECT_EQ(Variabili.PointPixelX[2], 0);
    EXPECT_TRUE(f.LblD1->caption().isEmpty());
    // This point has row 0 and still counts as set, since its pair with point 1 is evaluated: the
    // column decides. Both lie in column 510, so the distance is the row difference alone, 7.68
    // mm, and the angle is the plain "@ 0".
    clickAt(250, 0);   // frame (510, 0)
    EXPECT_EQ(text(f.LblD3), "Dist 7.680") << "pair 3-1 in millimetres of the picture";
    EXPECT_EQ(text(f.LblA3), "@ 0");
    EXPECT_TRUE(f.LblD2->caption().isEmpty());
    EXPECT_TRUE(f.LblC1d->caption().isEmpty()) << "no circle while point 2 is not set";

    // A right click or a press released elsewhere takes nothing.
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(50, 50), QPointF(50, 50), Qt::RightButton, Qt::RightButton, Qt::NoModifier);
    QCoreApplication::sendEvent(f.VisTele, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(50, 50), QPointF(50, 50), Qt::RightButton, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(f.VisTele, &release);
    EXPECT_EQ(Variabili.DistancePointIndex, 4);
}

TEST_F(DistancePanel, ManualZeroSetsTheOffsetFromTheTypedValue)
{
    TFormMain &f = *form;
    TVariabili &v = Variabili;
    ASSERT_EQ(f.VisMacchina->caption(), "M45") << "offline: direct values";
    // The typed value is what the gauge shall show at the measured position. The offset is
    // therefore the typed value divided by the unit factor, halved for D in diameter mode, minus
    // the measured value.
    struct Case {
        const char *what;
        bool axisD, radius;
        double unit, measured;
        QString typed;
        double offset;
    };
    // Traced: "diameter" gives 50 / 2 - 20 = 5, "radius" 50 - 20 = 30, "diameter in inches" 100 /
    // 2 / 2 - 20 = 5, "length in inches" 20 / 4 - 3 = 2. Lengths are not halved, whatever the
    // mode. The unit factors are plain numbers that divide without rounding, not real inch
    // factors.
    const Case cases[] = {
        {"diameter", true, false, 1, 20, "50", 5},
        {"radius", true, true, 1, 20, "50", 30},
        {"diameter in inches", true, false, 2, 20, "100", 5},
        {"negative with decimals", true, true, 1, 1.5, "-2.5", -4},
        {"length", false, false, 1, 3, "-2.5", -5.5},
        {"length in inches", false, true, 4, 3, "20", 2},
    };
    for (const Case &c : cases) {
        v.RadiusMode = c.radius;
        v.UnitFactor = c.unit;
        (c.axisD ? v.MeasuredD : v.MeasuredL) = c.measured;
        QLineEdit *edit = c.axisD ? f.EditMisuraDirD : f.EditMisuraDirL;
        // Left over on purpose: the double-click has to empty the edit, or the typed digits would
        // be added to the old text.
        edit->setText("junk");
        doubleClick(c.axisD ? static_cast<QWidget *>(f.QuotaX) : f.QuotaY);
        ASSERT_FALSE(edit->isHidden()) << c.what;
        EXPECT_TRUE(edit->text().isEmpty()) << c.what;
        typeInto(edit, c.typed);
        EXPECT_EQ(edit->text(), c.typed) << c.what;
        typeInto(edit, "\r");
        EXPECT_TRUE(edit->isHidden()) << c.what;
        EXPECT_DOUBLE_EQ(c.axisD ? v.OffsetD : v.OffsetL, c.offset) << c.what;
        EXPECT_EQ(f.VisMacchina->caption(), "M59") << c.what;
        EXPECT_EQ(f.VisMacchinaT->caption(), "M59") << c.what;
        EXPECT_EQ(edit->text(), c.typed) << c.what << ": Enter adds nothing";
    }
}

TEST_F(DistancePanel, ZeroEditKeysAndTextsThatAreNoNumber)
{
    TFormMain &f = *form;
    TVariabili &v = Variabili;
    v.UnitFactor = 1;
    v.MeasuredD = 20;
    QLineEdit *edit = f.EditMisuraDirD;
    // The offset in place once the edit is open (the double-click clears a selection's).
    auto open = [&] {
        doubleClick(f.QuotaX);
        v.OffsetD = 1.25;
    };
    open();
    ASSERT_FALSE(edit->isHidden());
    // Traced: "1" stays, "a" and "," are dropped, "2" stays, the blank and "+" are dropped, "."
    // and "3" stay, "e" is dropped, the backspace removes the "3" and "4" is added, which leaves
    // "12.4".
    typeInto(edit, "1a,2 +.3e\b4");
    EXPECT_EQ(edit->text(), "12.4") << "digits, '-', '.' and backspace only";
    typeInto(edit, QString(QChar(27)));
    EXPECT_TRUE(edit->isHidden());
    EXPECT_EQ(edit->text(), "12.4") << "Esc types nothing";
    EXPECT_DOUBLE_EQ(v.OffsetD, 1.25);
    EXPECT_EQ(f.VisMacchina->caption(), "M45");

    // These texts consist of permitted keys, or of none, so the key filter lets them through and
    // Enter is where they are refused. The edit then shows "0" and closes, but no zero is set:
    // offset and caption stay as they were.
    for (const QString &typed : {QString(), QString("-"), QString("1.2.3"), QString("--4"), QString(".")}) {
        open();
        ASSERT_FALSE(edit->isHidden());
        typeInto(edit, typed + "\r");
        EXPECT_EQ(edit->text(), "0") << typed.toStdString();
        EXPECT_TRUE(edit->isHidden());
        EXPECT_DOUBLE_EQ(v.OffsetD, 1.25) << typed.toStdString();
        EXPECT_EQ(f.VisMacchina->caption(), "M45");
    }

    // Under a comma locale the typed point is no separator.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    open();
    // The point passes the key filter, but German uses it to group thousands, so "2.5" is no
    // number there and is refused like the texts above.
    typeInto(edit, "2.5\r");
    EXPECT_EQ(edit->text(), "0");
    EXPECT_DOUBLE_EQ(v.OffsetD, 1.25);
}

TEST_F(DistancePanel, ZeroEditOpensOnlyOverDirectValuesOrAManualZero)
{
    TFormMain &f = *form;
    TVariabili &v = Variabili;
    // Setting the caption alone stands for the two states, a manual zero and direct values. Esc
    // closes the edit again, so that the next round proves a new opening.
    for (const QString &caption : {QString("M59"), QString("M45")}) {
        f.VisMacchina->setCaption(caption);
        doubleClick(f.QuotaY);
        EXPECT_FALSE(f.EditMisuraDirL->isHidden()) << caption.toStdString();
        typeInto(f.EditMisuraDirL, QString(QChar(27)));
    }
    // A machine selected, its changes in the edit panel not to be discarded.
    f.VisMacchina->setCaption("MACHINE 1");
    v.OffsetD = 0.5;
    f.InserisceCambia->show();
    v.EditPanelDirty = true;
    // The answer has to be ready before the double-click, because the question comes up and is
    // answered while the event is still being handled.
    dialogs.script.answer(forms::MsgResult::No);
    doubleClick(f.QuotaX);
    EXPECT_TRUE(f.EditMisuraDirD->isHidden());
    EXPECT_EQ(f.VisMacchina->caption(), "MACHINE 1");
    EXPECT_DOUBLE_EQ(v.OffsetD, 0.5) << "the machine's offsets stay";
    EXPECT_TRUE(dialogs.script.texts().contains("M30"));
    // Discarded: the selection is cleared, the offsets go and the edit opens.
    dialogs.script.answer(forms::MsgResult::Yes);
    doubleClick(f.QuotaX);
    EXPECT_FALSE(f.EditMisuraDirD->isHidden());
    EXPECT_EQ(f.VisMacchina->caption(), "M45");
    EXPECT_DOUBLE_EQ(v.OffsetD, 0);
}

TEST_F(DistancePanel, CaptionClickSwitchesRadiusAndDiameter)
{
    TFormMain &f = *form;
    leftClick(f.LblQx);
    EXPECT_TRUE(Variabili.RadiusMode);
    EXPECT_EQ(f.LblQx->caption(), "R");
    EXPECT_EQ(f.LblQxT->caption(), "R");
    EXPECT_TRUE(f.FrameModes.Copy().RadiusMode) << "the deviation gauge follows";
    leftClick(f.LblQxT);
    EXPECT_FALSE(Variabili.RadiusMode);
    EXPECT_EQ(f.LblQx->caption(), "D");
    EXPECT_EQ(f.LblQxT->caption(), "D");
    EXPECT_FALSE(f.FrameModes.Copy().RadiusMode);
    // A press released outside the caption is no click.
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(5, 5), QPointF(5, 5), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(f.LblQx, &press);
    // Qt sends the release to the widget that got the press even when the pointer has left it. The
    // event therefore goes to LblQx as well, with a position beyond its edge.
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(500, 5), QPointF(500, 5), Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(f.LblQx, &release);
    EXPECT_FALSE(Variabili.RadiusMode);
}

// The zero as the poll shows it, with the controller's positions.
TEST(DistancePanelOnLine, ManualZeroMakesThePollShowTheTypedValues)
{
    stationtest::WorkFolder work;
    forms::ScopedDialogs dialogs;
    peers::SimController sim{peers::SimController::Generation::Older};
    peers::PortTableFile table{{{1, sim.slavePath(), "Preset"}}};
    stationtest::WriteSimulatedControllerStation(work);
    // The controller counts 1000 to the millimetre: 20000 is read as 20 and, in diameter mode,
    // shown as 40.
    sim.setPositions(20000, 3000);

    TFormMain f;
    f.show();
    ASSERT_TRUE(ProcessUntil([&] { return f.VisMacchina->caption() == "M45" && f.QuotaX->value() == 40; }, 8000));
    ASSERT_TRUE(f.CmdFissa->isDown()) << "plain positions: MeasuredD 20, MeasuredL 3";

    doubleClick(f.QuotaX);
    ASSERT_FALSE(f.EditMisuraDirD->isHidden());
    typeInto(f.EditMisuraDirD, "50\r");
    // 50 / 2 - 20 = 5. The next poll then shows (20 + 5) * 2 = 50.
    EXPECT_DOUBLE_EQ(Variabili.OffsetD, 5);
    EXPECT_TRUE(ProcessUntil([&] { return f.QuotaX->value() == 50; }, 4000));
    EXPECT_EQ(f.QuotaX->text(), "50.000");
    // Checked without a wait of its own, so QuotaXT has to be updated along with QuotaX.
    EXPECT_DOUBLE_EQ(f.QuotaXT->value(), 50);
    EXPECT_DOUBLE_EQ(f.QuotaY->value(), 3);

    // The same position and offset shown as a radius, then taken into the panel.
    leftClick(f.LblQx);
    // 20 + 5 = 25, no longer doubled. The wait matters, because the point below is taken from what
    // the gauge shows and not from the measured position.
    EXPECT_TRUE(ProcessUntil([&] { return f.QuotaX->value() == 25; }, 4000));
    f.CmdDistanza->click();
    f.CmdPOk->click();
    EXPECT_EQ(f.LblP1d->caption(), "D 25.000");
    EXPECT_EQ(f.LblP1L->caption(), "L 3.000");

    // The controller moves: the zero stays with the axis.
    sim.setPositions(21000, 3000);
    // 21 + 5 = 26 in radius mode.
    EXPECT_TRUE(ProcessUntil([&] { return f.QuotaX->value() == 26; }, 4000));

    // The manual zero's caption lets the other axis be zeroed too.
    doubleClick(f.QuotaY);
    ASSERT_FALSE(f.EditMisuraDirL->isHidden());
    typeInto(f.EditMisuraDirL, "7.5\r");
    // 7.5 - 3 = 4.5.
    EXPECT_DOUBLE_EQ(Variabili.OffsetL, 4.5);
    EXPECT_TRUE(ProcessUntil([&] { return f.QuotaY->value() == 7.5; }, 4000));
    // Clearing the selection on the way takes the D zero with it.
    EXPECT_TRUE(ProcessUntil([&] { return f.QuotaX->value() == 21; }, 4000));
    f.CloseWithoutQuery();
}
