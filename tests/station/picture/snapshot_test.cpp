// Snapshots: the name rules, the threshold, the picture forms written and read back, files
// that cannot be written, and the main window's save dialog through the frame handler.
#include "FullDisk.h"
#include "picture/SnapshotFile.h"
#include "station/OfflineCameraWindow.h"
#include "video/Codecs.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <cerrno>
#include <cstring>
#include <gtest/gtest.h>

using stationtest::WorkFolder;

namespace {

// A picture of four colour blocks: red 199 and 200 with odd green and blue, pure red and blue.
QImage testPicture()
{
    // Each colour block is 32 by 24 pixels, which leaves room to sample the lossy JPEG well away
    // from a colour border.
    QImage img(64, 48, QImage::Format_RGB888);
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x) {
            const bool right = x >= 32, low = y >= 24;
            // The green and blue values pull against red on purpose: (199, 250, 250) is bright but
            // must turn black, and (200, 3, 7) is dark but must turn white. A threshold on
            // brightness instead of red would swap the two.
            QColor c = !right && !low ? QColor(199, 250, 250) : right && !low ? QColor(200, 3, 7)
                     : !right          ? QColor(250, 10, 10)  : QColor(5, 5, 240);
            img.setPixelColor(x, y, c);
        }
    return img;
}

// The bit count of a BMP is a little-endian 16-bit value at offset 28, so the bytes 24, 0 read as
// 24. The uchar casts keep bytes above 127 from turning negative. A file shorter than 30 bytes
// gives -1, which matches no expected depth.
int bmpBitsPerPixel(const QByteArray &file) { return file.size() > 29 ? uchar(file[28]) | (uchar(file[29]) << 8) : -1; }

// A file that cannot be opened reads as empty, so the checks built on it fail instead of crashing.
QByteArray readFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Decodes with the program's own JPEG codec, not QImage's reader. A failed decode gives a null
// image, which the callers catch by comparing sizes before they look at pixels.
QImage readJpeg(const QString &path)
{
    const QByteArray bytes = readFile(path);
    const video::MutableFramePtr f = video::frameFromJpeg(reinterpret_cast<const uint8_t *>(bytes.constData()), size_t(bytes.size()));
    return f ? f->toImage() : QImage();
}

} // namespace

TEST(SnapshotFile, NameFollowsTheExtensionOrTheFilter)
{
    struct Case {
        // The name as typed in the dialog; filter is the 1-based position of the chosen entry in
        // the dialog's filter list.
        const char *chosen;
        int filter;
        const char *written;
        bool jpeg;
        // The name kept for the next dialog: an extension stays only if it is jpg or bmp in any
        // case, otherwise it is cut off.
        const char *dialog;
    };
    // A jpg or bmp extension beats the filter. With any other ending, filter 5 gives .jpg and the
    // rest .bmp, so "shot.jpeg" under filter 3 becomes "shot.bmp". A dot in a folder name is no
    // extension, with either kind of slash.
    const Case cases[] = {
        {"C:\\a.b\\pic", 2, "C:\\a.b\\pic.bmp", false, "C:\\a.b\\pic"},
        {"/tmp/a.b/pic", 2, "/tmp/a.b/pic.bmp", false, "/tmp/a.b/pic"},
        {"shot.Jpg", 1, "shot.Jpg", true, "shot.Jpg"},
        {"shot.Jpg", 4, "shot.Jpg", true, "shot.Jpg"},
        {"shot.jpg", 5, "shot.jpg", true, "shot.jpg"},
        {"shot.BMP", 5, "shot.BMP", false, "shot.BMP"},
        {"shot.png", 5, "shot.jpg", true, "shot"},
        {"shot.png", 1, "shot.bmp", false, "shot"},
        {"shot.jpeg", 3, "shot.bmp", false, "shot"},
        {"shot", 5, "shot.jpg", true, "shot"},
        {"pic.", 2, "pic.bmp", false, "pic"},
        {"dir.jpg/pic", 2, "dir.jpg/pic.bmp", false, "dir.jpg/pic"},
    };
    for (const Case &c : cases) {
        const SnapshotTarget t = SnapshotTargetFor(QString::fromLatin1(c.chosen), c.filter);
        EXPECT_EQ(t.FileName, QString::fromLatin1(c.written)) << c.chosen << " filter " << c.filter;
        EXPECT_EQ(t.Jpeg, c.jpeg) << c.chosen << " filter " << c.filter;
        EXPECT_EQ(t.DialogFileName, QString::fromLatin1(c.dialog)) << c.chosen << " filter " << c.filter;
    }
}

TEST(SnapshotFile, FiltersOfTheSaveDialog)
{
    // The order matters as much as the text: filter numbers count these entries from 1, so moving
    // one would change which form a number selects.
    EXPECT_EQ(SalvaBmpFilterText(), QStringLiteral("Tutti(*.jpg;*.bmp;) (*.bmp *.jpg);;Bitmaps (*.bmp);;"
                                                   "Bitmaps 16 colori (*.bmp);;Bitmaps monocromatico (*.bmp);;"
                                                   "JPEG Image File (*.jpg)"));
}

TEST(SnapshotFile, ThresholdTurnsRed200AndMoreWhiteTheRestBlack)
{
    // Starts from a 32-bit format so that the change to RGB888, made in the caller's own image,
    // shows.
    QImage img = testPicture().convertToFormat(QImage::Format_RGB32);
    QImage &same = ThresholdBitmap(img);
    EXPECT_EQ(&same, &img);
    EXPECT_EQ(img.format(), QImage::Format_RGB888);
    EXPECT_EQ(img.pixelColor(0, 0), QColor(0, 0, 0)) << "red 199";
    EXPECT_EQ(img.pixelColor(40, 0), QColor(255, 255, 255)) << "red 200";
    EXPECT_EQ(img.pixelColor(0, 30), QColor(255, 255, 255));
    EXPECT_EQ(img.pixelColor(40, 30), QColor(0, 0, 0));
}

TEST(SnapshotFile, EachFormWrittenAndReadBack)
{
    WorkFolder w;
    const QImage picture = testPicture();

    // 24-bit bitmap, pixels as they came.
    SnapshotSave s = SaveSnapshot(picture, w.file("plain.png"), 2);
    ASSERT_TRUE(s.Ok) << s.Error.toStdString();
    EXPECT_EQ(s.Target.FileName, w.file("plain.bmp"));
    EXPECT_EQ(bmpBitsPerPixel(readFile(w.file("plain.bmp"))), 24);
    QImage back(w.file("plain.bmp"));
    ASSERT_EQ(back.size(), picture.size());
    // QImage compares formats as well as pixels, and the reader may choose another format, hence
    // the conversion.
    EXPECT_EQ(back.convertToFormat(QImage::Format_RGB888), picture);

    // 16 colours: 4 bits a pixel, each pixel the nearest of the 16.
    s = SaveSnapshot(picture, w.file("sixteen.bmp"), 3);
    ASSERT_TRUE(s.Ok) << s.Error.toStdString();
    EXPECT_EQ(bmpBitsPerPixel(readFile(w.file("sixteen.bmp"))), 4);
    back = QImage(w.file("sixteen.bmp"));
    EXPECT_EQ(back.pixelColor(0, 30), QColor(255, 0, 0));
    EXPECT_EQ(back.pixelColor(40, 30), QColor(0, 0, 255));
    // (199, 250, 250) is 56 away from white in red but 199 away from cyan, so white is the
    // nearest.
    EXPECT_EQ(back.pixelColor(0, 0), QColor(255, 255, 255));
    EXPECT_EQ(back.pixelColor(40, 0), QColor(255, 0, 0));

    // Black and white, still 24 bits.
    s = SaveSnapshot(picture, w.file("mono.bmp"), 4);
    ASSERT_TRUE(s.Ok) << s.Error.toStdString();
    EXPECT_EQ(bmpBitsPerPixel(readFile(w.file("mono.bmp"))), 24);
    back = QImage(w.file("mono.bmp"));
    EXPECT_EQ(back.pixelColor(0, 0), QColor(0, 0, 0));
    EXPECT_EQ(back.pixelColor(40, 0), QColor(255, 255, 255));

    // JPEG by filter 5 under a name of another kind.
    s = SaveSnapshot(picture, w.file("shot.png"), 5);
    ASSERT_TRUE(s.Ok) << s.Error.toStdString();
    EXPECT_FALSE(w.exists("shot.png"));
    QImage jpeg = readJpeg(w.file("shot.jpg"));
    ASSERT_EQ(jpeg.size(), picture.size());
    EXPECT_NEAR(jpeg.pixelColor(10, 10).red(), 199, 12);
    EXPECT_NEAR(jpeg.pixelColor(50, 40).blue(), 240, 12);

    // JPEG by its extension, whatever the filter: made from the thresholded picture.
    s = SaveSnapshot(picture, w.file("thresh.Jpg"), 4);
    ASSERT_TRUE(s.Ok) << s.Error.toStdString();
    jpeg = readJpeg(w.file("thresh.Jpg"));
    ASSERT_EQ(jpeg.size(), picture.size());
    // This block had green 250 and only turns black through its red of 199. An unthresholded JPEG
    // would show green near 250 here, and blue near 7 at the next point.
    EXPECT_LT(jpeg.pixelColor(10, 10).green(), 20);
    EXPECT_GT(jpeg.pixelColor(50, 10).blue(), 235);
}

TEST(SnapshotFile, UnwritablePlaceReportedAndNothingLost)
{
    WorkFolder w;
    const QImage picture = testPicture();
    // Below a file: no folder to write into.
    w.write("plain.txt", "keep");
    // A path that runs through a regular file fails whatever the user's permissions are.
    SnapshotSave s = SaveSnapshot(picture, w.file("plain.txt/shot.bmp"), 2);
    EXPECT_FALSE(s.Ok);
    EXPECT_TRUE(s.Error.contains(QDir::toNativeSeparators(w.file("plain.txt/shot.bmp")))) << s.Error.toStdString();
    EXPECT_EQ(w.read("plain.txt"), QByteArray("keep"));

    const QString locked = stationtest::UnwritableFolder(w);
    s = SaveSnapshot(picture, locked + "/shot.jpg", 5);
    EXPECT_FALSE(s.Ok);
    EXPECT_TRUE(s.Error.contains(QDir::toNativeSeparators(locked + "/shot.jpg"))) << s.Error.toStdString();
    EXPECT_FALSE(QFile::exists(locked + "/shot.jpg"));
}

TEST(SnapshotFile, FullDiskKeepsTheEarlierPictureWhole)
{
    WorkFolder w;
    ASSERT_TRUE(SaveSnapshot(testPicture(), w.file("shot.bmp"), 2).Ok);
    const QByteArray before = w.read("shot.bmp");
    QImage other = testPicture();
    // Same size and depth as the first picture but other pixels, so an overwrite, even a partial
    // one, would change the bytes compared below.
    other.fill(Qt::blue);
    SnapshotSave s;
    {
        // The pixels alone take 64 * 48 * 3 = 9216 bytes, so half the earlier file's size makes
        // the write fail midway. The limit ends with this block, before the results are read.
        testfaults::FullDisk full(before.size() / 2);
        ASSERT_TRUE(full.ok());
        s = SaveSnapshot(other, w.file("shot.bmp"), 2);
    }
    EXPECT_FALSE(s.Ok);
    EXPECT_EQ(s.Error, w.file("shot.bmp") + ": " + std::strerror(EFBIG));
    EXPECT_EQ(w.read("shot.bmp"), before);
    // Hidden files are listed too, so that a leftover temporary file is noticed under a dotted
    // name as well.
    EXPECT_EQ(QDir(w.path()).entryList({"*shot*"}, QDir::Files | QDir::Hidden), QStringList{"shot.bmp"});
}

// ---- The main window ----

using SnapshotWindow = stationtest::OfflineCameraWindow;

TEST_F(SnapshotWindow, SaveButtonAsksAndTheNextFrameIsSavedWithoutOverlays)
{
    TFormMain &f = start();
    // Without an overlay on the frames, the comparison with the camera picture below would prove
    // nothing.
    ASSERT_TRUE(f.CmdFissa->isDown()) << "the cross-hair is drawn on the frames";
    dialogs.script.answerFile(w.file("shot.png"), 2);
    f.CmdSalvaFileBmp->click();
    ASSERT_EQ(dialogs.script.asked.size(), 1u);
    const forms::AskedDialog &asked = dialogs.script.asked[0];
    EXPECT_EQ(asked.kind, forms::AskedDialog::SaveFile);
    EXPECT_EQ(asked.file.initialDir, Variabili.WorkDir);
    EXPECT_EQ(asked.file.filter, SalvaBmpFilterText());

    // The click only places a request; the file appears once a later frame is handled, so the test
    // has to wait for it.
    ASSERT_TRUE(stationtest::ProcessUntil([&] { return w.exists("shot.bmp"); }));
    EXPECT_FALSE(w.exists("shot.png"));
    EXPECT_EQ(f.SalvaBmpFileName, w.file("shot")) << "the dialog's name loses the extension";
    // The request is used up by one frame, otherwise the following frames would be saved as well.
    EXPECT_FALSE(f.FrameModes.Copy().SnapshotRequested);
    const QImage saved = QImage(w.file("shot.bmp")).convertToFormat(QImage::Format_RGB888);
    const QImage camera = QImage(w.file("Offline camera.bmp")).convertToFormat(QImage::Format_RGB888);
    // Checked first because two images that failed to load would compare equal.
    ASSERT_EQ(saved.size(), QSize(1024, 768));
    EXPECT_EQ(saved, camera) << "the incoming frame, without the cross-hair";

    // The next time the dialog proposes that name and the filter chosen last.
    dialogs.script.answerFile({});
    f.CmdSalvaFileBmpClick();
    EXPECT_EQ(dialogs.script.asked.back().file.fileName, w.file("shot"));
    EXPECT_EQ(dialogs.script.asked.back().file.filterIndex, 2);
    EXPECT_FALSE(f.FrameModes.Copy().SnapshotRequested) << "cancelled: no request";
}

TEST_F(SnapshotWindow, FileThatCannotBeWrittenIsReportedOnce)
{
    TFormMain &f = start();
    w.write("plain.txt", "keep");
    const QString target = w.file("plain.txt/shot.jpg");
    dialogs.script.answerFile(target, 5);
    f.CmdSalvaFileBmpClick();
    // Searches the whole list because the save dialog is already in it, and the error box joins it
    // only after a frame has tried to write.
    auto errorBox = [&] {
        for (const forms::AskedDialog &d : dialogs.script.asked)
            if (d.kind == forms::AskedDialog::Message && d.icon == forms::MsgIcon::Error) return true;
        return false;
    };
    ASSERT_TRUE(stationtest::ProcessUntil(errorBox));
    EXPECT_TRUE(dialogs.script.asked.back().text.contains(QDir::toNativeSeparators(target)));
    EXPECT_EQ(dialogs.script.asked.back().caption, Variabili.ProgramTitle);
    EXPECT_EQ(w.read("plain.txt"), QByteArray("keep"));
    // Not repeated on later frames.
    const uint64_t handled = f.Chain->VLGenericFilter1.framesHandled();
    // Counted from after the box appeared, three more frames give a repeated attempt time to show.
    ASSERT_TRUE(stationtest::ProcessUntil([&] { return f.Chain->VLGenericFilter1.framesHandled() >= handled + 3; }));
    // The save dialog and one error box.
    EXPECT_EQ(dialogs.script.asked.size(), 2u);
}
