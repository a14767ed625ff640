/*
 * Checks how frames keep their pixels and how they are made from pictures, camera data in YUYV and
 * JPEG. Small inputs with known colours are converted and single pixels compared, exactly where
 * nothing is lost and within a tolerance where it is. Damaged or unsuitable input must give a null
 * frame, and where an error text is asked for, it must be filled in.
 */
#include "Fifo.h"
#include "video/Codecs.h"
#include "video/Frame.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

using video::Frame;

TEST(Frame, PixelValueHasRedInTheLowByteOnRealPictures)
{
    // A picture as Qt paints it: red at the top left, blue at the bottom right.
    QImage img(4, 3, QImage::Format_RGB32);
    img.fill(Qt::black);
    img.setPixel(0, 0, qRgb(255, 0, 0));
    img.setPixel(1, 0, qRgb(0, 255, 0));
    img.setPixel(3, 2, qRgb(0, 0, 255));
    img.setPixel(2, 1, qRgb(0x12, 0x34, 0x56));
    auto f = video::frameFromImage(img);
    ASSERT_TRUE(f);
    EXPECT_EQ(f->pixel(0, 0), 0x0000FFu);
    EXPECT_EQ(f->pixel(1, 0), 0x00FF00u);
    EXPECT_EQ(f->pixel(3, 2), 0xFF0000u) << "row 0 is the top row";
    // Three different bytes show the order: red 0x12 ends up lowest, green 0x34 in the middle and
    // blue 0x56 highest, giving 0x563412.
    EXPECT_EQ(f->pixel(2, 1), 0x563412u);

    f->setPixel(1, 2, 0x0000FF);   // red, as the overlays write it
    const QImage back = f->toImage();
    EXPECT_EQ(back.pixel(1, 2), qRgb(255, 0, 0));
    EXPECT_EQ(back.pixel(2, 1), qRgb(0x12, 0x34, 0x56));
}

TEST(Frame, LoadPictureFileReportsMissingAndTruncatedFiles)
{
    QTemporaryDir dir;
    QString error;
    EXPECT_EQ(video::loadPictureFile(dir.filePath("none.bmp"), &error), nullptr);
    EXPECT_FALSE(error.isEmpty());

    QImage img(64, 48, QImage::Format_RGB888);
    img.fill(qRgb(10, 20, 30));
    const QString good = dir.filePath("good.bmp");
    ASSERT_TRUE(img.save(good));
    auto f = video::loadPictureFile(good, &error);
    ASSERT_TRUE(f);
    EXPECT_EQ(f->width(), 64);
    // Red 10, green 20 and blue 30 are 0x0A, 0x14 and 0x1E, read from blue down to red.
    EXPECT_EQ(f->pixel(5, 5), 0x1E140Au);

    QFile in(good);
    ASSERT_TRUE(in.open(QIODevice::ReadOnly));
    const QByteArray bytes = in.readAll();
    QFile cut(dir.filePath("cut.bmp"));
    ASSERT_TRUE(cut.open(QIODevice::WriteOnly));
    // 40 bytes end inside the headers of a BMP, which take at least 54 bytes with the usual info
    // header, so no pixel data is left.
    cut.write(bytes.left(40));
    cut.close();
    // Cleared so that a text from an earlier call cannot pass for this one.
    error.clear();
    EXPECT_EQ(video::loadPictureFile(cut.fileName(), &error), nullptr);
    EXPECT_FALSE(error.isEmpty());
}

TEST(Frame, APictureNameThatIsNoFileIsNoPictureAndNothingWaitsOnIt)
{
    QTemporaryDir dir;
    testfaults::Fifo fifo(dir.filePath("fifo.bmp"));
    ASSERT_TRUE(fifo.made());
    // Three names that exist but are no regular files: a pipe, whose opening for reading normally
    // blocks until a writer comes, a folder, and a device that never runs out of bytes.
    for (const QString &name : {dir.filePath("fifo.bmp"), dir.path(), QStringLiteral("/dev/zero")}) {
        QString error;
        EXPECT_EQ(video::loadPictureFile(name, &error), nullptr) << name.toStdString();
        EXPECT_EQ(error, QString("Cannot read the picture \"%1\": not a picture file").arg(name));
    }
    EXPECT_FALSE(fifo.letGo());
}

TEST(Codecs, YuyvConvertsGreyAndColour)
{
    // Two pixels per four bytes: Y0 U Y1 V.
    const uint8_t white[] = {235, 128, 16, 128};
    auto f = video::framefromYuyv(white, sizeof white, 2, 1);
    ASSERT_TRUE(f);
    EXPECT_EQ(f->pixel(0, 0), 0xFFFFFFu);
    EXPECT_EQ(f->pixel(1, 0), 0x000000u);
    const uint8_t red[] = {81, 90, 81, 240};   // BT.601 red
    f = video::framefromYuyv(red, sizeof red, 2, 1);
    ASSERT_TRUE(f);
    const uint32_t v = f->pixel(0, 0);
    // Converting to RGB involves rounding, so red need only be close to 255 and the others close
    // to 0.
    EXPECT_GE(v & 0xFF, 250u);
    EXPECT_LE((v >> 8) & 0xFF, 5u);
    EXPECT_LE((v >> 16) & 0xFF, 5u);
    // Two pixels need four bytes; with three the conversion must refuse instead of reading past
    // the end.
    EXPECT_EQ(video::framefromYuyv(red, 3, 2, 1), nullptr) << "short buffer";
}

TEST(Codecs, JpegRoundTripAndDamagedPictures)
{
    Frame f(64, 32);
    f.fill(0x0000C8);   // red 200
    const auto jpeg = video::jpegFromFrame(f, 90);
    // Also makes sure that the cuts to 10 and 2 bytes below really shorten the picture.
    ASSERT_GT(jpeg.size(), 100u);
    QString error;
    auto back = video::frameFromJpeg(jpeg.data(), jpeg.size(), &error);
    ASSERT_TRUE(back) << error.toStdString();
    EXPECT_EQ(back->width(), 64);
    // JPEG loses a little even on a plain colour, so red may be off by 4 from the 200 (0xC8) put
    // in.
    EXPECT_NEAR(int(back->pixel(10, 10) & 0xFF), 200, 4);
    EXPECT_LE((back->pixel(10, 10) >> 16) & 0xFF, 6u);

    struct Case { size_t keep; const char *what; };
    // The data stays the same and only the stated length shrinks.
    for (const Case &c : {Case{jpeg.size() / 2, "truncated"}, Case{10, "header only"}, Case{2, "too short"}}) {
        error.clear();
        EXPECT_EQ(video::frameFromJpeg(jpeg.data(), c.keep, &error), nullptr) << c.what;
        EXPECT_FALSE(error.isEmpty()) << c.what;
    }
    // Long enough not to fail for its length, but without the FF D8 that begins a JPEG.
    std::vector<uint8_t> garbage(500, 0x55);
    EXPECT_EQ(video::frameFromJpeg(garbage.data(), garbage.size(), &error), nullptr);
}
