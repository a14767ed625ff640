/*
 * Feeds synthetic camera frames through a whole VideoChain and checks the pictures at its outputs,
 * the sizes of its resizers, the mixer's channel states and the camera's settings. A test that
 * looks at pictures connects a Tap to an output before it sends a frame, since a Tap keeps only
 * what arrives after it connects. The frame then enters at VLResize1 or at the camera's output.
 * Workers process frames on their own time, so the tests block in Tap::waitNext or waitIdle before
 * they read a result.
 */
#include "picture/VideoChain.h"
#include "station/StationTestSupport.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>

using namespace video;

namespace {

// Keeps the frames that reach an output.
class Tap : public FrameSink {
public:
    // Connects in the body because m_, cv_ and frames_ are declared after input_: in the
    // initialiser list a frame could reach receive() before they exist.
    explicit Tap(OutputPin &source) : input_(this) { input_.connect(source); }
    // Members are destroyed only after this body has run, so the link is cut while the mutex and
    // the list still exist.
    ~Tap() override { input_.disconnect(); }
    void receive(const FramePtr &f) override
    {
        std::lock_guard g(m_);
        frames_.push_back(f);
        cv_.notify_all();
    }
    // The index counts from 0 over all frames since the Tap connected. A frame that has already
    // come is returned at once, and a timeout gives null.
    FramePtr waitNext(size_t index, int ms = 5000)
    {
        std::unique_lock g(m_);
        // The size is tested again after the wait, under the same lock, so the wait's own result
        // is not needed.
        cv_.wait_for(g, std::chrono::milliseconds(ms), [&] { return frames_.size() > index; });
        return frames_.size() > index ? frames_[index] : nullptr;
    }
    size_t count()
    {
        std::lock_guard g(m_);
        return frames_.size();
    }

private:
    InputPin input_;
    std::mutex m_;
    std::condition_variable cv_;
    std::vector<FramePtr> frames_;
};

MutableFramePtr cameraFrame()
{
    auto f = std::make_shared<Frame>(FrameWidth, FrameHeight);
    f->fill(0x202020);
    // The grey has three equal bytes, so this one pixel is the only mark that shows whether rows
    // were moved.
    f->setPixel(0, 0, 0x0000FF);   // red at the top left
    return f;
}

// The chain draws its built-in pictures with Qt, which needs the application object.
class VideoChainTest : public ::testing::Test {
protected:
    void SetUp() override { stationtest::EnsureApplication(); }
};

} // namespace

TEST_F(VideoChainTest, Links_MirrorOrItsBypassFeedsTheFrameHandler)
{
    for (bool mirror : {false, true}) {
        VideoChain chain;
        chain.SetUpResizeAndMirror(mirror);
        std::mutex m;
        uint32_t topLeft = 0, bottomLeft = 0;
        // The callback may run on the filter's worker, so the two corner values are shared under
        // m.
        chain.VLGenericFilter1.setOnProcessData([&](const Frame &in, Frame &, bool &) {
            std::lock_guard g(m);
            topLeft = in.pixel(0, 0);
            bottomLeft = in.pixel(0, FrameHeight - 1);
        });
        Tap tele(chain.ResizeTele.output());
        chain.VLResize1.receive(cameraFrame());   // as the camera delivers it
        // ResizeTele is fed by the frame filter, so a frame at its output means the callback has
        // already stored both corners.
        ASSERT_TRUE(tele.waitNext(0)) << mirror;
        std::lock_guard g(m);
        EXPECT_EQ(topLeft, mirror ? 0x202020u : 0x0000FFu) << mirror;
        EXPECT_EQ(bottomLeft, mirror ? 0x0000FFu : 0x202020u) << "vertical mirror: rows reversed";
        EXPECT_EQ(chain.VLMirror1.input().framesReceived(), mirror ? 1u : 0u) << "bypassed mirror gets nothing";
        EXPECT_EQ(chain.VLResize1.width(), 1024);
        EXPECT_EQ(chain.VLResize1.height(), 768);
    }
}

TEST_F(VideoChainTest, Links_ProcessedFrameReachesEveryConsumer)
{
    VideoChain chain;
    chain.SetUpResizeAndMirror(false);
    // Only one pixel is written, yet the corner is still red in the mixed picture below: the
    // output frame already holds the input's picture when the callback runs.
    chain.VLGenericFilter1.setOnProcessData([](const Frame &, Frame &out, bool &) { out.setPixel(40, 40, 0x00FF00); });
    Tap tele(chain.ResizeTele.output()), zoom(chain.ResizeZoom.output()), mixed(chain.Mixer.output());
    chain.ToolViewOn(true);   // the processed frame alone
    chain.VLResize1.receive(cameraFrame());
    FramePtr t = tele.waitNext(0), z = zoom.waitNext(0), x = mixed.waitNext(0);
    ASSERT_TRUE(t && z && x);
    EXPECT_EQ(t->width(), 501);
    EXPECT_EQ(t->height(), 376);
    EXPECT_EQ(z->width(), 239) << "the zoom's 80 x 80 work area, scaled";
    // Column 120 of 239 maps back to 120 * 80 / 239 = 40.2, which is column 40.
    EXPECT_EQ(z->pixel(120, 90), 0x00FF00u) << "pixel (40, 40) lands in the middle of the 80 x 80 work area";
    EXPECT_EQ(z->pixel(238, 178), 0x202020u);
    EXPECT_EQ(x->pixel(40, 40), 0x00FF00u);
    EXPECT_EQ(x->pixel(0, 0), 0x0000FFu);
}

TEST_F(VideoChainTest, Sizes_SizeTeleChangeGivesWidthAndTruncatedHeight)
{
    VideoChain chain;
    chain.SetUpResizeAndMirror(false);
    Tap tele(chain.ResizeTele.output());
    struct Case { int position, width, height; };
    // The heights are one more than three quarters of the width with the fraction cut: 530 gives
    // 397.5 + 1 = 398.5, so 398, and 1024 gives 769 rather than 768.
    const Case cases[] = {{530, 530, 398}, {1024, 1024, 769}, {700, 700, 526}};
    size_t n = 0;
    for (const Case &c : cases) {
        chain.SizeTeleChange(c.position);
        EXPECT_EQ(chain.ResizeTele.width(), c.width);
        EXPECT_EQ(chain.ResizeTele.height(), c.height);
        EXPECT_TRUE(chain.ResizeTele.input().isConnected()) << "reconnected to the frame filter";
        // The frame filter drops a frame that comes while it is busy: send when it is idle.
        ASSERT_TRUE(chain.VLGenericFilter1.worker().waitIdle(5000));
        ASSERT_TRUE(chain.ResizeTele.worker()->waitIdle(5000));
        chain.VLResize1.receive(cameraFrame());
        // Each round adds exactly one frame, so n is also the round's index. A dropped frame would
        // end in a null here after the timeout.
        FramePtr f = tele.waitNext(n++);
        ASSERT_TRUE(f);
        EXPECT_EQ(f->width(), c.width);
        EXPECT_EQ(f->height(), c.height);
    }
}

TEST_F(VideoChainTest, Sizes_BitmapZoomInPerMilleOfItsSize)
{
    stationtest::WorkFolder w;
    QImage img(640, 480, QImage::Format_RGB888);
    img.fill(Qt::white);
    ASSERT_TRUE(img.save(w.file("tool.bmp")));
    VideoChain chain;
    QString error;
    ASSERT_TRUE(chain.LoadBitmap(w.file("tool.bmp"), &error));
    EXPECT_EQ(chain.ResizeBmp.width(), 640);
    EXPECT_EQ(chain.ResizeBmp.height(), 480);
    struct Case { int zoom, width, height; };
    // Each zoom starts from the bitmap's own 640 x 480, not from the size before: -50 after 50
    // gives 640 * 0.950 = 608, not 672 * 0.950. Fractions are cut: 7 gives 644.48, so 644.
    for (const Case &c : {Case{0, 640, 480}, Case{50, 672, 504}, Case{-50, 608, 456}, Case{7, 644, 483}}) {
        chain.ResizeBitmapForZoom(c.zoom);
        EXPECT_EQ(chain.ResizeBmp.width(), c.width) << c.zoom;
        EXPECT_EQ(chain.ResizeBmp.height(), c.height) << c.zoom;
        EXPECT_TRUE(chain.ResizeBmp.input().isConnected());
    }
    // An unreadable file changes nothing.
    w.write("bad.bmp", "BM not a picture");
    EXPECT_FALSE(chain.LoadBitmap(w.file("bad.bmp"), &error));
    EXPECT_FALSE(error.isEmpty());
    // The last zoom left ResizeBmp at 644, so 640 is the loaded bitmap's own width, untouched by
    // zoom and by the failed load.
    EXPECT_EQ(chain.BitmapWidth(), 640);
}

TEST_F(VideoChainTest, Mixer_ChannelsAtStartAndAfterEachToggle)
{
    VideoChain chain;
    using Enables = std::array<bool, 5>;
    auto enables = [&] {
        Enables e;
        for (int c = 0; c < 5; ++c) e[size_t(c)] = chain.Mixer.channelEnabled(c);
        return e;
    };
    EXPECT_EQ(enables(), (Enables{true, true, true, false, false}));
    chain.ToolViewOn(false);
    EXPECT_EQ(enables(), (Enables{true, true, false, false, false}));
    chain.Mixer.setChannelEnabled(ChannelGoniometer, true);
    chain.Mixer.setChannelEnabled(ChannelBitmap, true);
    // ToolViewOff leaves channel 1 alone on, even after other channels were switched on by hand.
    chain.ToolViewOff();
    EXPECT_EQ(enables(), (Enables{false, true, false, false, false}));
    chain.ToolViewOn(true);
    EXPECT_EQ(enables(), (Enables{false, false, true, false, false}));
    for (int c : {0, 1, 3, 4}) EXPECT_EQ(chain.Mixer.channelMode(c), MixMode::ExclusiveOr) << c;
    // Channel 2 is the one ToolViewOn(true) leaves on; it replaces the picture where the others
    // combine by exclusive or.
    EXPECT_EQ(chain.Mixer.channelMode(2), MixMode::Replace);
}

TEST_F(VideoChainTest, Mixer_ToolViewIsCameraXorReticle)
{
    VideoChain chain;
    chain.ToolViewOn(false);
    Tap mixed(chain.Mixer.output());
    chain.GenReticolo.sendFrame();
    // A reticle frame alone produces no mixed picture. It is held until the camera frame comes, so
    // it has to be sent first.
    EXPECT_EQ(mixed.count(), 0u);
    chain.camera.output().send(cameraFrame());
    FramePtr x = mixed.waitNext(0);
    ASSERT_TRUE(x);
    // 0x20 ^ 0xFF is 0xDF, so the grey turns to 0xDFDFDF on the line. Off the line the reticle is
    // black, and an exclusive or with 0 changes nothing.
    EXPECT_EQ(x->pixel(512, 100), 0x202020u ^ 0xFFFFFFu) << "the reticle's vertical line inverts";
    EXPECT_EQ(x->pixel(100, 100), 0x202020u);
    EXPECT_EQ(x->pixel(0, 0), 0x0000FFu);
}

TEST_F(VideoChainTest, Camera_PictureSetsGoToTheCamera)
{
    VideoChain chain;
    chain.ApplyPictureSettings({1, 2, 3, 4, 5, 6, 4500, 1, 77}, 0);
    PictureAdjustments a = chain.camera.adjustments();
    EXPECT_EQ(a.brightness, 1);
    EXPECT_EQ(a.gamma, 6);
    EXPECT_EQ(a.whiteBalance, 4500);
    EXPECT_TRUE(a.backlightCompensation);
    EXPECT_FALSE(a.exposureSet) << "the set's exposure is not applied";
    // The eighth value is now 2, so a mere test for nonzero would leave the compensation on. The
    // second argument comes back as roll.
    chain.ApplyPictureSettings({0, 0, 0, 0, 0, 0, 0, 2, 0}, 1);
    a = chain.camera.adjustments();
    EXPECT_FALSE(a.backlightCompensation) << "on exactly for 1";
    EXPECT_EQ(a.roll, 1);
}
