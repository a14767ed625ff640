// DXF export: the exact text of the drawing in both units, the chain of lines, files that
// cannot be written, the options window and the main window's capture through the camera.
#include "picture/DxfProfile.h"
#include "station/OfflineCameraWindow.h"
#include "windows/DxfImpostaQv.h"

#include <QCheckBox>
#include <QDir>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTimer>
#include <gtest/gtest.h>

using stationtest::WorkFolder;

namespace {

using Points = ProfileDxf::Points;

// Points fill the arrays from index 0 and the other entries stay -1, so a column of -1 marks the
// end of the chain. An empty list gives a profile without points.
struct Profile {
    Points columns, rows;
    Profile(std::initializer_list<std::pair<int, int>> points)
    {
        columns.fill(-1);
        rows.fill(-1);
        std::size_t k = 0;
        for (auto [c, r] : points) {
            columns[k] = c;
            rows[k] = r;
            ++k;
        }
    }
};

// Opening stops after the group code 0, so the next text must be an entity name. line() begins
// with such a name and ends with a 0 of its own, which lets zero or more lines sit between Opening
// and Ending.
const QByteArray Opening = "0\r\nSECTION\r\n2\r\nENTITIES\r\n0\r\n";
const QByteArray Ending = "TEXT\r\n8\r\n0\r\n10\r\n10\r\n20\r\n10\r\n30\r\n0\r\n40\r\n10\r\n1\r\n"
                          "Zenk System Velmora   \r\n62\r\n5\r\n0\r\nENDSEC\r\n0\r\nEOF\r\n";

// Coordinates come in as ready text, blanks included, because the tests compare the file byte for
// byte. A number here would have to be formatted by the code under test.
QByteArray line(const char *x1, const char *y1, const char *x2, const char *y2)
{
    return QByteArray("LINE\r\n8\r\n0\r\n6\r\nCONTINUOUS\r\n62\r\n10\r\n10\r\n") + x1 + "\r\n20\r\n" + y1 +
           "\r\n30\r\n0.0\r\n11\r\n" + x2 + "\r\n21\r\n" + y2 + "\r\n31\r\n0.0\r\n0\r\n";
}

// Saves the drawing to a work folder and reads the bytes back, so both the text and the line ends
// on disk are checked. The same scale serves both axes.
QByteArray written(const Profile &p, bool real, double mm = 0.01)
{
    WorkFolder w;
    QString error;
    EXPECT_TRUE(ProfileDxf(p.columns, p.rows, real, mm, mm).Save(w.file("p.dxf"), &error)) << error.toStdString();
    return w.read("p.dxf");
}

} // namespace

// In pixel units x is the column and y is 376 minus the row, which turns the picture's downward
// rows into upward coordinates: row 200 gives 176.
TEST(ProfileDxf, TwoPointsInPixelUnits)
{
    EXPECT_EQ(written({{100, 200}, {300, 200}}, false),
              Opening + line("   100.000", "   176.000", "   300.000", "   176.000") + Ending);
}

// In real units the column is mirrored and the row is kept. At 0.01 mm per pixel one pixel is one
// unit, so column 100 gives 376 - 100 = 276 and row 200 stays 200.
TEST(ProfileDxf, TwoPointsInRealUnits)
{
    EXPECT_EQ(written({{100, 200}, {300, 200}}, true),
              Opening + line("   276.000", "   200.000", "    76.000", "   200.000") + Ending);
}

TEST(ProfileDxf, SinglePointGivesNoLine)
{
    EXPECT_EQ(written({{100, 200}}, false), Opening + Ending);
}

TEST(ProfileDxf, ChainEndsAtTheLastPointAndSkipsColumnsOfZeroOrLess)
{
    // Point 1 has column 0: no line ends there, but the line to point 2 starts there.
    EXPECT_EQ(written({{10, 5}, {0, 6}, {20, 7}}, false),
              Opening + line("     0.000", "   370.000", "    20.000", "   369.000") + Ending);

    Profile full({});
    // Columns alternate between 12 and 15 and rows grow by 3 every second point, so neighbours
    // always differ and no column is zero or less. With every entry in use there is no -1 to stop
    // at, and the chain must end at the array's end.
    for (int k = 0; k < ProfilePointCount; ++k) {
        full.columns[std::size_t(k)] = 12 + 3 * (k % 2);
        full.rows[std::size_t(k)] = 12 + 3 * (k / 2);
    }
    const QStringList lines = ProfileDxf(full.columns, full.rows, false, 0.01, 0.01).Lines();
    EXPECT_EQ(lines.count(QStringLiteral("LINE")), 375);
    // Five opening texts, 20 for each line, 16 from TEXT to the 0 before ENDSEC, then ENDSEC, 0
    // and EOF.
    EXPECT_EQ(lines.size(), 5 + 375 * 20 + 16 + 3);
}

TEST(ProfileDxf, CoordinateForm)
{
    // Three decimals, right-aligned in ten characters; a longer number widens the field instead of
    // being cut. 0.0625 lies exactly halfway and must round up to 0.063, and the noise in
    // 276.00000000000003 must vanish.
    const std::pair<double, const char *> cases[] = {
        {12, "    12.000"},      {0, "     0.000"},      {-5.5, "    -5.500"},
        {276.00000000000003, "   276.000"}, {0.0625, "     0.063"}, {1234567.125, "1234567.125"},
    };
    for (auto [v, text] : cases) EXPECT_EQ(ProfileDxf::Coordinate(v), QString::fromLatin1(text)) << v;
}

TEST(ProfileDxf, EmptyProfileOrUnwritablePlaceWritesNothing)
{
    WorkFolder w;
    Profile empty({});
    QString error;
    EXPECT_FALSE(ProfileDxf(empty.columns, empty.rows, false, 0.01, 0.01).HasPoints());
    // A drawing without points must be refused before the target is opened, or the old file would
    // be emptied.
    w.write("old.dxf", "old drawing");
    EXPECT_FALSE(ProfileDxf(empty.columns, empty.rows, false, 0.01, 0.01).Save(w.file("old.dxf"), &error));
    EXPECT_TRUE(error.contains("no point")) << error.toStdString();
    EXPECT_EQ(w.read("old.dxf"), QByteArray("old drawing"));

    const Profile two{{100, 200}, {300, 200}};
    const ProfileDxf drawing(two.columns, two.rows, false, 0.01, 0.01);
    w.write("plain.txt", "keep");
    // Cleared so that the message of the first failure cannot satisfy the next check.
    error.clear();
    // plain.txt is a file, so no path below it can be created.
    EXPECT_FALSE(drawing.Save(w.file("plain.txt/p.dxf"), &error));
    EXPECT_TRUE(error.contains(QDir::toNativeSeparators(w.file("plain.txt/p.dxf")))) << error.toStdString();
    EXPECT_EQ(w.read("plain.txt"), QByteArray("keep"));

    const QString locked = stationtest::UnwritableFolder(w);
    EXPECT_FALSE(drawing.Save(locked + "/p.dxf", &error));
    EXPECT_FALSE(QFile::exists(locked + "/p.dxf"));
}

// ---- The windows ----

class DxfWindow : public stationtest::OfflineCameraWindow {
protected:
    // The options window was built with the main form's address, so it is destroyed before the
    // base class takes down the rest.
    void TearDown() override
    {
        dxf.reset();
        OfflineCameraWindow::TearDown();
    }
    // With camera set to false the camera is closed first, so the test alone decides what reaches
    // the main form.
    TFormMain &start(bool camera = true)
    {
        TFormMain &f = OfflineCameraWindow::start();
        if (!camera) f.CloseCamera();
        dxf = std::make_unique<TFormDxf>(&f);
        return f;
    }
    std::unique_ptr<TFormDxf> dxf;
};

TEST_F(DxfWindow, OptionsWindowTextsAndSteps)
{
    TFormMain &f = start(false);
    f.move(40, 20);
    dxf->FormCreate();
    const TVariabili &v = Variabili;
    EXPECT_EQ(dxf->windowTitle(), v.ProgramTitle);
    EXPECT_EQ(dxf->LblIncX->text(), v.MessageTexts[92]);
    EXPECT_EQ(dxf->LblIncY->text(), v.MessageTexts[93]);
    // Two empty texts would also compare equal, so this proves that the caption was really loaded.
    EXPECT_FALSE(v.MessageTexts[92].isEmpty());
    EXPECT_EQ(dxf->pos(), QPoint(f.x() + 300, f.y() + 30));
    EXPECT_EQ(dxf->EditX->toolTip(), v.HintTexts[30]);
    EXPECT_EQ(dxf->EditY->toolTip(), v.HintTexts[31]);
    EXPECT_EQ(dxf->Ok->toolTip(), v.HintTexts[32]);
    EXPECT_EQ(dxf->Annulla->toolTip(), v.HintTexts[33]);
    EXPECT_EQ(dxf->CheckDxfReale->toolTip(), v.HintTexts[34]);

    EXPECT_EQ(dxf->EditX->text(), "3");
    EXPECT_EQ(dxf->EditY->text(), "3");
    dxf->UpDownY->stepUp();
    EXPECT_EQ(dxf->EditY->text(), "4");
    EXPECT_EQ(dxf->EditX->text(), "3");
    // Twelve steps from 3 would reach 15 without the limit.
    for (int i = 0; i < 12; ++i) dxf->UpDownX->stepUp();
    EXPECT_EQ(dxf->EditX->text(), "10") << "the up-down stops at 10";

    // Typed keys are swallowed.
    QKeyEvent key(QEvent::KeyPress, Qt::Key_7, Qt::NoModifier, QStringLiteral("7"));
    dxf->EditY->setFocus();
    QCoreApplication::sendEvent(dxf->EditY, &key);
    EXPECT_EQ(dxf->EditY->text(), "4");
}

TEST_F(DxfWindow, OkArmsTheCaptureWithItsStepsAndAnnullaDoesNot)
{
    TFormMain &f = start(false);
    dxf->UpDownX->setValue(5);
    dxf->UpDownY->setValue(2);
    dxf->CheckDxfReale->setChecked(true);
    dxf->AnnullaClick();
    // The values set above stay in the window: only OkClick passes them on.
    EXPECT_FALSE(f.FrameModes.Copy().ProfileCaptureRequested);
    EXPECT_FALSE(f.DxfRealUnits);

    dxf->OkClick();
    const FrameModes m = f.FrameModes.Copy();
    EXPECT_TRUE(m.ProfileCaptureRequested);
    EXPECT_EQ(m.DxfStepX, 5);
    EXPECT_EQ(m.DxfStepY, 2);
    // The steps go both to the record of modes that frames are processed with and to the main
    // form's own fields.
    EXPECT_EQ(f.DxfStepX, 5);
    EXPECT_EQ(f.DxfStepY, 2);
    EXPECT_TRUE(f.DxfRealUnits);
    EXPECT_EQ(dxf->result(), QDialog::Accepted);
}

TEST_F(DxfWindow, DeliveredCaptureIsWrittenWhereTheOperatorChose)
{
    TFormMain &f = start(false);
    // This scale makes the expected text the same as in TwoPointsInRealUnits.
    Variabili.MmPerPixelD = Variabili.MmPerPixelL = 0.01;
    CapturedProfile p;
    p.Columns.fill(-1);
    p.Rows.fill(-1);
    p.Columns[0] = 100;
    p.Rows[0] = 200;
    p.Columns[1] = 300;
    p.Rows[1] = 200;
    f.DxfRealUnits = true;
    dialogs.script.answerFile(w.file("tool.dxf"));
    f.ProfileCaptureDelivered(p);
    ASSERT_EQ(dialogs.script.asked.size(), 1u);
    EXPECT_EQ(dialogs.script.asked[0].kind, forms::AskedDialog::SaveFile);
    EXPECT_EQ(w.read("tool.dxf"), Opening + line("   276.000", "   200.000", "    76.000", "   200.000") + Ending);
    // The delivered profile is also kept in Variabili, not just written to the file.
    EXPECT_EQ(Variabili.ProfileColumns[1], 300);

    // Cancelled: no file.
    dialogs.script.answerFile({});
    // The save dialog is still asked, so the count grows to 2 although the answer is empty.
    f.ProfileCaptureDelivered(p);
    EXPECT_EQ(dialogs.script.asked.size(), 2u);

    // Nothing captured: no dialog, no file.
    dialogs.script.strictMessages = true;
    CapturedProfile none;
    none.Columns.fill(-1);
    none.Rows.fill(-1);
    f.ProfileCaptureDelivered(none);
    EXPECT_EQ(dialogs.script.asked.size(), 2u);

    // A place that cannot be written: the error box, nothing written, the old file kept.
    dialogs.script.strictMessages = false;
    w.write("plain.txt", "keep");
    dialogs.script.answerFile(w.file("plain.txt/tool.dxf"));
    f.ProfileCaptureDelivered(p);
    // Entry 2 is the save dialog and entry 3 the message that follows the failed write.
    ASSERT_EQ(dialogs.script.asked.size(), 4u);
    EXPECT_EQ(dialogs.script.asked[3].kind, forms::AskedDialog::Message);
    EXPECT_EQ(dialogs.script.asked[3].icon, forms::MsgIcon::Error);
    EXPECT_TRUE(dialogs.script.asked[3].text.contains(QDir::toNativeSeparators(w.file("plain.txt/tool.dxf"))));
    EXPECT_EQ(w.read("plain.txt"), QByteArray("keep"));
}

TEST_F(DxfWindow, ButtonCapturesTheNextCameraFrameIntoTheFile)
{
    TFormMain &f = start();
    // A value other than -1, so that the clearing before the window opens can be seen.
    Variabili.ProfileColumns.fill(7);
    dialogs.script.answerFile(w.file("camera.dxf"));
    bool clearedBeforeShow = false;
    // Queued before the click because the window runs inside it: the flag is checked straight
    // after click() returns, so the timer must have fired by then.
    QTimer::singleShot(0, dxf.get(), [&] {
        clearedBeforeShow = Variabili.ProfileColumns[0] == -1 && Variabili.ProfileColumns[375] == -1 &&
                            Variabili.ProfileRows[0] == -1;
        ASSERT_TRUE(dxf->isVisible());
        dxf->Ok->click();
    });
    ASSERT_TRUE(f.CmdAutocad->isEnabled());
    f.CmdAutocad->click();
    EXPECT_TRUE(clearedBeforeShow);
    // The click only arms the capture; the file appears once a later frame has been processed and
    // its result delivered, so events must keep running.
    ASSERT_TRUE(stationtest::ProcessUntil([&] { return w.exists("camera.dxf"); }));
    // The offline picture has tip and end pixels, so the capture found points.
    ASSERT_NE(Variabili.ProfileColumns[0], -1);
    // Built from the profile the capture left in Variabili, in pixel units because the real-units
    // box was not ticked.
    const ProfileDxf expected(Variabili.ProfileColumns, Variabili.ProfileRows, false, Variabili.MmPerPixelD,
                              Variabili.MmPerPixelL);
    QByteArray text;
    for (const QString &l : expected.Lines()) text += l.toLatin1() + "\r\n";
    EXPECT_EQ(w.read("camera.dxf"), text);
    EXPECT_TRUE(text.contains("LINE"));
    EXPECT_FALSE(f.FrameModes.Copy().ProfileCaptureRequested);
}
