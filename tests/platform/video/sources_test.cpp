/*
 * Runs both ends of the video path: sources that turn a picture file into a stream of frames, and
 * the view that shows frames and reports the mouse. Source tests write a small picture to a
 * temporary directory, link a Collector to the source's output pin, wait for a number of frames,
 * then stop or close the source before reading what was collected. View tests send frames from
 * another thread and run the event loop themselves, since the view takes up a new frame only
 * there.
 */
#include "Fifo.h"
#include "VideoTestSupport.h"
#include "video/Sources.h"
#include "video/VideoView.h"

#include <QDir>
#include <QMouseEvent>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace video;
using videotest::Collector;

namespace {

// The suffix of the name chooses the file format. The callers use .bmp, which is lossless, so the
// tests can compare colours exactly.
QString writePicture(const QTemporaryDir &dir, const QString &name, int w, int h, QRgb colour)
{
    QImage img(w, h, QImage::Format_RGB888);
    img.fill(colour);
    const QString path = dir.filePath(name);
    img.save(path);
    return path;
}

} // namespace

TEST(PictureGenerator, SendsTheSameFrameAtItsRateAndKeepsItOnABadFile)
{
    QTemporaryDir dir;
    PictureGenerator gen;
    QString error;
    // A failed load is tried twice: here with nothing loaded, where frame() stays null, and again
    // after a good load, where the 64 x 48 picture has to survive.
    EXPECT_FALSE(gen.loadFromFile(dir.filePath("missing.bmp"), &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_EQ(gen.frame(), nullptr);
    ASSERT_TRUE(gen.loadFromFile(writePicture(dir, "g.bmp", 64, 48, qRgb(0, 0, 255)), &error));
    EXPECT_EQ(gen.pictureWidth(), 64);
    EXPECT_FALSE(gen.loadFromFile(dir.filePath("missing.bmp"), &error));
    EXPECT_EQ(gen.pictureHeight(), 48) << "a failed load keeps the picture";

    Collector c;
    c.input.connect(gen.output());
    gen.setFrameRate(200);
    gen.start();
    ASSERT_TRUE(c.waitFor(3));
    gen.stop();
    EXPECT_EQ(c.frames[0], c.frames[2]) << "one frame, shared";
    // The picture is blue, qRgb(0, 0, 255), yet reads 0xFF0000: a frame pixel holds blue in the
    // high byte and red in the low one.
    EXPECT_EQ(c.frames[0]->pixel(1, 1), 0xFF0000u);
}

TEST(Capture, PlaysAPictureFileAsACameraByName)
{
    QTemporaryDir dir;
    writePicture(dir, "tool.bmp", 512, 384, qRgb(100, 0, 0));
    const QString old = QDir::currentPath();
    // The device name holds a bare file name, so it resolves against the current directory. That
    // directory is needed only during open() and is put back before the frames are awaited.
    QDir::setCurrent(dir.path());
    Capture cam;
    cam.setDeviceName(Capture::PictureFilePrefix + "tool.bmp");
    cam.setFrameRate(100);
    Collector c;
    c.input.connect(cam.output());
    ASSERT_TRUE(cam.open()) << cam.lastError().toStdString();
    QDir::setCurrent(old);
    ASSERT_TRUE(c.waitFor(2));
    cam.close();
    const size_t n = c.count();
    EXPECT_EQ(c.frames[0]->width(), 1024) << "fitted to the requested frame size";
    EXPECT_EQ(c.frames[0]->height(), 768);
    // This point lies outside the 512 x 384 original, so it exists only if the picture was
    // enlarged. Red 100 is 0x64, in the low byte.
    EXPECT_EQ(c.frames[0]->pixel(700, 500), 0x000064u);
    EXPECT_LT(c.frames[0]->sequence, c.frames[1]->sequence);
    EXPECT_NE(c.frames[0], c.frames[1]) << "a new frame each time";
    // At 100 frames a second, 30 ms would bring about three more frames if the camera were still
    // running.
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    EXPECT_EQ(c.count(), n) << "closed: no more frames";
}

TEST(Capture, AdjustmentsSetWhileClosedApplyAtOpenAndRollMirrors)
{
    QTemporaryDir dir;
    // The picture already has the size of the frames, so no scaling blurs the single white pixel
    // that shows the mirroring: column 0 has to end up at 1023.
    QImage img(1024, 768, QImage::Format_RGB888);
    img.fill(Qt::black);
    img.setPixel(0, 0, qRgb(255, 255, 255));
    img.save(dir.filePath("p.bmp"));
    Capture cam;
    cam.setDeviceName(Capture::PictureFilePrefix + dir.filePath("p.bmp"));
    cam.setBrightness(12);
    cam.setContrast(3);
    cam.setWhiteBalance(4600);
    cam.setBacklightCompensation(true);
    cam.setRoll(1);
    EXPECT_EQ(cam.applyCount(), 0) << "closed: kept for later";
    cam.setFrameRate(100);
    Collector c;
    c.input.connect(cam.output());
    ASSERT_TRUE(cam.open());
    // The five adjustments made while closed reach the device in one application, not one each.
    EXPECT_EQ(cam.applyCount(), 1);
    const PictureAdjustments a = cam.appliedAdjustments();
    EXPECT_EQ(a.brightness, 12);
    EXPECT_EQ(a.contrast, 3);
    EXPECT_EQ(a.whiteBalance, 4600);
    EXPECT_TRUE(a.backlightCompensation);
    // No exposure was set above, and the applied set has to say so instead of passing a default
    // off as a choice.
    EXPECT_FALSE(a.exposureSet);
    cam.setSaturation(7);
    EXPECT_EQ(cam.appliedAdjustments().saturation, 7) << "open: applied at once";
    ASSERT_TRUE(c.waitFor(1));
    EXPECT_EQ(c.frames[0]->pixel(1023, 0), 0xFFFFFFu) << "roll 1: mirrored left to right";
    cam.close();
}

TEST(Capture, UnknownDeviceOrPictureFailsWithAReason)
{
    Capture cam;
    cam.setDeviceName("No Such Camera 42");
    EXPECT_FALSE(cam.open());
    EXPECT_TRUE(cam.lastError().contains("No Such Camera 42"));
    cam.setDeviceName(Capture::PictureFilePrefix + "/nonexistent/x.bmp");
    EXPECT_FALSE(cam.open());
    EXPECT_FALSE(cam.isOpen());
    EXPECT_FALSE(cam.lastError().isEmpty());
    // A FIFO named as the picture is no picture, and the camera does not wait on it.
    QTemporaryDir dir;
    testfaults::Fifo fifo(dir.filePath("camera.bmp"));
    ASSERT_TRUE(fifo.made());
    cam.setDeviceName(Capture::PictureFilePrefix + dir.filePath("camera.bmp"));
    EXPECT_FALSE(cam.open());
    EXPECT_FALSE(cam.isOpen());
    EXPECT_TRUE(cam.lastError().contains("not a picture file")) << cam.lastError().toStdString();
    EXPECT_FALSE(fifo.letGo());
    // Holds on a machine without cameras too, where the list may be empty.
    for (const QString &n : Capture::deviceNames()) EXPECT_FALSE(n.isEmpty());
}

TEST(VideoView, ShowsTheNewestFrameOnTheGuiThreadAndReportsClicks)
{
    videotest::ensureApp();
    VideoView view;
    view.resize(501, 376);
    OutputPin src;
    view.connectInput(src);
    std::thread t([&] {
        for (uint32_t i = 1; i <= 5; ++i) {
            // The frame number is also the colour, and red is the low byte, so the red value 5
            // read from the screen below identifies the fifth frame.
            auto f = videotest::solidFrame(1024, 768, i);
            f->sequence = i;
            src.send(f);
        }
    });
    t.join();
    EXPECT_EQ(view.currentFrame(), nullptr) << "nothing shown before the GUI thread runs";
    ASSERT_TRUE(videotest::processUntil([&] { return view.framesShown() > 0; }));
    EXPECT_EQ(view.currentFrame()->sequence, 5u) << "the newest frame wins";
    // All five frames are counted as received, even those replaced before they could be shown.
    EXPECT_EQ(view.framesReceived(), 5u);
    const QImage shot = view.grab().toImage();
    EXPECT_EQ(shot.pixelColor(250, 188).red(), 5);

    int bx = -1, by = -1;
    Qt::MouseButton button = Qt::NoButton;
    view.onMouseDown = [&](Qt::MouseButton b, int x, int y) { button = b; bx = x; by = y; };
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(100, 50), QPointF(100, 50), Qt::RightButton, Qt::RightButton, Qt::NoModifier);
    // sendEvent() delivers before it returns, so the handler's results can be checked straight
    // away.
    QCoreApplication::sendEvent(&view, &press);
    EXPECT_EQ(button, Qt::RightButton);
    EXPECT_EQ(bx, 100);
    EXPECT_EQ(by, 50);
}

TEST(VideoView, ClickIsALeftPressAndReleaseInsideTheView)
{
    videotest::ensureApp();
    VideoView view;
    view.resize(501, 376);
    std::vector<QString> order;
    int clicks = 0;
    view.onMouseDown = [&](Qt::MouseButton, int, int) { order.push_back("down"); };
    view.onClick = [&] { ++clicks; order.push_back("click"); };
    auto send = [&](QEvent::Type type, Qt::MouseButton b, QPointF at) {
        // As in real Qt events, the button that changed is given in both cases, but the set of
        // buttons still held is empty on release.
        QMouseEvent e(type, at, at, b, type == QEvent::MouseButtonPress ? b : Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(&view, &e);
    };
    struct Case {
        const char *what;
        Qt::MouseButton button;
        QPointF press, release;
        int clicks;
    };
    // The view is 501 x 376, so (500, 375) is its last pixel, while x = 600 and x = -1 fall
    // outside.
    const Case cases[] = {
        {"left inside", Qt::LeftButton, {100, 50}, {102, 51}, 1},
        {"right button", Qt::RightButton, {100, 50}, {100, 50}, 0},
        {"released outside", Qt::LeftButton, {100, 50}, {600, 50}, 0},
        {"pressed at the corner, released left of the view", Qt::LeftButton, {500, 375}, {-1, 10}, 0},
    };
    for (const Case &c : cases) {
        clicks = 0;
        order.clear();
        send(QEvent::MouseButtonPress, c.button, c.press);
        send(QEvent::MouseButtonRelease, c.button, c.release);
        EXPECT_EQ(clicks, c.clicks) << c.what;
        if (c.clicks) {
            EXPECT_EQ(order, (std::vector<QString>{"down", "click"})) << c.what;
        }
    }
    clicks = 0;
    // The last case ended with a release outside the view. That release must have used up its
    // press, or this one would count as a click.
    send(QEvent::MouseButtonRelease, Qt::LeftButton, {100, 50});
    EXPECT_EQ(clicks, 0) << "a release without its press";
}
