/*
 * Feeds small made-up frames to the processing stages and compares the pixels that come out with
 * values worked out by hand or by a plain loop. Some stages are called directly through process()
 * or compose(), others through their pins with a Collector at the end. Frames travel as shared
 * pointers, so comparing pointers tells whether a stage passed a frame on, reused its result or
 * made a new one. The threaded tests hold handlers back with locks and counters, and the pin test
 * changes links while two threads are sending.
 */
#include "VideoTestSupport.h"
#include "video/Stages.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using namespace video;
using videotest::Collector;
using videotest::solidFrame;

namespace {

// Both numbers wrap at 256, so positions are unique only within a 256 x 256 block; the checks that
// rely on them stay inside one.
MutableFramePtr numbered(int w, int h)
{
    // Each pixel tells its own position: red = column, green = row.
    auto f = std::make_shared<Frame>(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) f->setPixel(x, y, uint32_t(x & 0xFF) | (uint32_t(y & 0xFF) << 8));
    return f;
}

} // namespace

TEST(Resize, ScalesToItsSizeAndCropsItsWorkArea)
{
    Resize r;
    r.setSize(501, 376);
    auto in = numbered(1024, 768);
    FramePtr out = r.process(in);
    EXPECT_EQ(out->width(), 501);
    EXPECT_EQ(out->height(), 376);
    // A plain picture stays exactly what it was.
    out = r.process(solidFrame(1024, 768, 0x3C7B19));
    // The steps end exactly on the last row and column, 375 = 15 * 25 and 500 = 25 * 20, so the
    // borders are checked as well.
    for (int y = 0; y < 376; y += 25)
        for (int x = 0; x < 501; x += 20) ASSERT_EQ(out->pixel(x, y), 0x3C7B19u) << x << "," << y;

    r.setSize(1024, 768);
    EXPECT_EQ(r.process(in), in) << "no change: the same frame passes";

    // Twice the size of its work area: every source pixel becomes four.
    r.setWorkArea(QRect(0, 0, 80, 80));
    r.setWorkAreaEnabled(true);
    r.setSize(160, 160);
    out = r.process(in);
    // Halving the output position gives the source pixel: 159 / 2 = 79, and both (2, 0) and (3, 1)
    // come from (1, 0).
    EXPECT_EQ(out->pixel(159, 159), in->pixel(79, 79));
    EXPECT_EQ(out->pixel(2, 0), in->pixel(1, 0));
    EXPECT_EQ(out->pixel(3, 1), in->pixel(1, 0));
}

TEST(Resize, EachPixelIsTheMeanOfTheAreaItCovers)
{
    // Half the size: each output pixel covers two by two source pixels.
    auto in = std::make_shared<Frame>(4, 2);
    in->setPixel(0, 0, 0x0000FF);
    in->setPixel(1, 1, 0x0000FF);
    in->setPixel(2, 0, 0xFFFFFF);
    in->setPixel(3, 0, 0xFFFFFF);
    Resize r;
    r.setSize(2, 1);
    FramePtr out = r.process(in);
    EXPECT_EQ(out->pixel(0, 0), 0x000080u);   // red in two of four: 127.5, rounded
    // Two white pixels of four average 127.5 in each channel, which rounds up to 128 = 0x80.
    EXPECT_EQ(out->pixel(1, 0), 0x808080u);
}

TEST(Resize, OnePixelLinesReachTheView)
{
    // A line one source pixel wide, at any column or row, leaves a clear trace in the view
    // near where it belongs. Lines eight pixels apart, one frame per remainder.
    Resize r;
    // The width shrinks by 1024 / 501 = 2.04, so taking only the nearest source pixel would lose
    // whole lines.
    r.setSize(501, 376);
    // With lines at k, k + 8, k + 16 and so on, the eight rounds together put a line on every
    // column and every row.
    for (int k = 0; k < 8; ++k) {
        auto columns = solidFrame(1024, 768, 0), rows = solidFrame(1024, 768, 0);
        for (int y = 0; y < 768; ++y)
            for (int x = k; x < 1024; x += 8) columns->setPixel(x, y, 0xFFFFFF);
        for (int y = k; y < 768; y += 8)
            for (int x = 0; x < 1024; ++x) rows->setPixel(x, y, 0xFFFFFF);
        FramePtr across = r.process(columns), down = r.process(rows);
        // Gives the largest low byte among the output pixel at the given place and its two
        // neighbours, kept inside the frame. One byte is enough because the lines are white on
        // black. Columns are read along row 100, rows along column 100.
        auto brightest = [](const Frame &f, int at, bool column) {
            uint32_t most = 0;
            const int n = column ? f.width() : f.height();
            for (int i = std::max(0, at - 1); i <= std::min(n - 1, at + 1); ++i)
                most = std::max(most, (column ? f.pixel(i, 100) : f.pixel(100, i)) & 0xFF);
            return most;
        };
        // A line inside one output pixel gives about 255 / 2.04 = 125, and one split evenly
        // between two gives about 62 in each, so 60 lies just under the worst case. Column 512 is
        // looked for at 512 * 501 / 1024 = 250.
        for (int c = k; c < 1024; c += 8) ASSERT_GE(brightest(*across, c * 501 / 1024, true), 60u) << "column " << c;
        for (int row = k; row < 768; row += 8) ASSERT_GE(brightest(*down, row * 376 / 768, false), 60u) << "row " << row;
    }
}

TEST(Resize, ThreadedResizeSendsFromItsWorker)
{
    Resize r;
    r.setSize(10, 10);
    r.setThreaded(true);
    Collector c;
    c.input.connect(r.output());
    r.receive(numbered(20, 20));
    // The work is done on another thread, so receive() may return before the result exists.
    ASSERT_TRUE(c.waitFor(1));
    EXPECT_EQ(c.last()->width(), 10);
}

TEST(Mirror, VerticalReversesRowsHorizontalReversesColumns)
{
    // Width and height differ, so a mix-up of rows and columns would show.
    auto in = numbered(8, 6);
    FramePtr v = Mirror::process(*in, MirrorType::Vertical);
    FramePtr h = Mirror::process(*in, MirrorType::Horizontal);
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 8; ++x) {
            EXPECT_EQ(v->pixel(x, y), in->pixel(x, 5 - y));
            EXPECT_EQ(h->pixel(x, y), in->pixel(7 - x, y));
        }
}

TEST(Rotate, TurnsAboutTheCentreWithBlackOutside)
{
    Frame in(40, 20);
    in.fill(0xFFFFFF);
    in.setPixel(39, 10, 0x0000FF);   // right end of the middle row
    // 90 degrees counter-clockwise into a square: the right end goes to the top.
    FramePtr out = Rotate::process(in, 90, 40, 40);
    // The 40-pixel row becomes a column through the centre at x = 20, and the picture, now 20
    // wide, covers only about x = 10 to 30. That is why (0, 20) is black.
    EXPECT_EQ(out->pixel(20, 0), 0x0000FFu);
    EXPECT_EQ(out->pixel(20, 20), 0xFFFFFFu);
    EXPECT_EQ(out->pixel(0, 20), 0x000000u) << "outside the turned picture";
    EXPECT_EQ(out->pixel(39, 39), 0x000000u);

    // Angle 0 into a larger output: centred, black around it.
    out = Rotate::process(in, 0, 60, 30);
    // The margins are (60 - 40) / 2 = 10 and (30 - 20) / 2 = 5, so (5, 5) below still lies left of
    // the picture.
    EXPECT_EQ(out->pixel(10 + 39, 5 + 10), 0x0000FFu);
    EXPECT_EQ(out->pixel(5, 5), 0x000000u);

    Rotate stage;
    Collector c;
    c.input.connect(stage.output());
    auto f = solidFrame(40, 20, 0x123456);
    stage.receive(f);
    EXPECT_EQ(c.last(), f) << "angle 0 at its own size passes the frame";
    stage.setAngle(-10);
    stage.receive(f);
    stage.receive(f);
    ASSERT_EQ(c.count(), 3u);
    // The new angle has to end the pass-through seen at angle 0, although the incoming frame is
    // the same one.
    EXPECT_NE(c.frames[1], f);
    EXPECT_EQ(c.frames[2], c.frames[1]) << "same input and angle: the turned frame is reused";
}

TEST(GenericFilter, HandlerGetsFrameAndCopyAndDecidesPassOn)
{
    GenericFilter gf;
    Collector c;
    c.input.connect(gf.output());
    int calls = 0;
    // The handler writes only to its own copy, and its third argument decides whether that copy
    // goes out: 0x010101 is sent, and the black frame below is not.
    gf.setOnProcessData([&](const Frame &in, Frame &out, bool &send) {
        ++calls;
        EXPECT_EQ(out.pixel(3, 3), in.pixel(3, 3)) << "the outgoing frame starts as a copy";
        out.setPixel(0, 0, 0x0000FF);
        send = in.pixel(1, 1) != 0;
    });
    auto in = solidFrame(8, 8, 0x010101);
    gf.receive(in);
    ASSERT_EQ(c.count(), 1u);
    EXPECT_EQ(c.last()->pixel(0, 0), 0x0000FFu);
    EXPECT_EQ(in->pixel(0, 0), 0x010101u) << "the incoming frame is never changed";
    gf.receive(solidFrame(8, 8, 0));
    EXPECT_EQ(calls, 2);
    EXPECT_EQ(c.count(), 1u) << "sendOutput false holds the frame back";
}

TEST(GenericFilter, ThreadedQueueOfOneDropsFramesWhileBusy)
{
    GenericFilter gf;
    // Holding this lock from the test keeps the handler stuck inside its first frame for as long
    // as the test needs.
    std::mutex gate;
    std::atomic<int> started{0};
    gf.setOnProcessData([&](const Frame &, Frame &, bool &) {
        ++started;
        std::lock_guard g(gate);
    });
    // Taken after the handler is set: the setter waits for a frame the handler holds.
    std::unique_lock hold(gate);
    gf.setQueueSize(1);
    gf.setDropFrames(true);
    gf.setPriority(ThreadPriority::TimeCritical);
    gf.setThreaded(true);
    auto f = solidFrame(4, 4, 0);
    // Pushed straight to the worker so that its acceptance can be checked. The loop then waits
    // until the handler really holds this frame; otherwise the number of drops below would depend
    // on timing.
    EXPECT_TRUE(gf.worker().push(f));
    while (started.load() == 0) std::this_thread::yield();
    for (int i = 0; i < 5; ++i) gf.receive(f);
    EXPECT_EQ(gf.worker().framesDropped(), 5u) << "a frame arriving while one is handled is dropped";
    // Released before waiting, as the handler could not finish otherwise and waitIdle() would run
    // into its 5 second limit.
    hold.unlock();
    ASSERT_TRUE(gf.worker().waitIdle(5000));
    EXPECT_EQ(gf.framesHandled(), 1u);
}

TEST(GenericFilter, DestroyingStopsTheWorkerBeforeTheSourceGoes)
{
    // Declared outside the inner block because the handler uses them by reference until the
    // filter's destructor has ended, and because they are read after it.
    std::atomic<int> running{0}, handled{0};
    auto source = std::make_unique<OutputPin>();
    {
        GenericFilter gf;
        gf.setOnProcessData([&](const Frame &, Frame &, bool &) {
            ++running;
            // The pause makes it likely that the destructor meets a handler at work, which is the
            // case under test.
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
            ++handled;
            --running;
        });
        gf.setThreaded(true);
        gf.connectInput(*source);
        std::atomic<bool> stop{false};
        std::thread feeder([&] {
            auto f = solidFrame(16, 16, 0);
            while (!stop) source->send(f);
        });
        while (handled.load() < 3) std::this_thread::yield();
        // The feeder ends before the filter does, so only the filter's own worker can still be
        // busy when the block closes.
        stop = true;
        feeder.join();
    }
    EXPECT_EQ(running.load(), 0) << "no handler runs after the filter is gone";
    EXPECT_EQ(source->sinkCount(), 0u);
}

TEST(Pins, InputsReconnectWhileFramesFlow)
{
    OutputPin a, b;
    Collector c;
    std::atomic<bool> stop{false};
    // Both frames are made before the threads start and only read afterwards, so the threads can
    // share them without a lock.
    auto fa = solidFrame(2, 2, 0xA), fb = solidFrame(2, 2, 0xB);
    std::thread ta([&] { while (!stop) a.send(fa); });
    std::thread tb([&] { while (!stop) b.send(fb); });
    // At least 2000 changes, and on until frames got through (the senders may start late on
    // a busy machine).
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    for (int i = 0; i < 2000 || (c.count() == 0 && std::chrono::steady_clock::now() < deadline); ++i) {
        // Switches directly from one source to the other, without a disconnect in between, except
        // after each third pass: 1 links a, 2 moves to b, 3 moves to a and unlinks.
        c.input.connect(i % 2 ? a : b);
        if (i % 3 == 0) c.input.disconnect();
    }
    c.input.disconnect();
    const size_t n = c.count();
    // Both senders are still running here, so a frame slipping through after the disconnect would
    // change the count.
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_EQ(c.count(), n) << "nothing arrives once disconnect returned";
    stop = true;
    ta.join();
    tb.join();
    EXPECT_GT(n, 0u);

    // The source is destroyed while linked, so it is the output that has to clear the link held by
    // the input.
    auto gone = std::make_unique<OutputPin>();
    c.input.connect(*gone);
    gone.reset();
    EXPECT_FALSE(c.input.isConnected()) << "a source that is destroyed leaves its inputs unlinked";
}

TEST(Mixer, EveryPixelOfWideFramesIsTheExclusiveOrOfItsChannels)
{
    // Rows of 37 pixels (111 bytes), the channels replacing and exclusive-oring in turn.
    auto numberedBy = [](int w, int h, uint32_t seed) {
        // A fixed pseudo-random sequence: the same seed gives the same picture in each run, and
        // the shift leaves a 24-bit colour.
        auto f = std::make_shared<Frame>(w, h);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) f->setPixel(x, y, (seed = seed * 1103515245u + 12345u) >> 8);
        return f;
    };
    const FramePtr frames[Mixer::ChannelCount] = {numberedBy(37, 3, 1), numberedBy(37, 3, 2), numberedBy(37, 3, 3), nullptr,
                                                  numberedBy(20, 2, 4)};
    Mixer m;
    m.setFrameSize(37, 3);
    // Channel 2 keeps the default mode and replaces what lies below it; channel 3 has no frame and
    // is skipped.
    for (int i : {0, 1, 4}) m.setChannelMode(i, MixMode::ExclusiveOr);
    const FramePtr out = m.compose(frames);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 37; ++x) {
            uint32_t expected = frames[2]->pixel(x, y);   // replaces what the first two made
            // Channel 4 is only 20 x 2 and sits at the top left, so pixels beyond it keep the
            // value of channel 2.
            if (x < 20 && y < 2) expected ^= frames[4]->pixel(x, y);
            ASSERT_EQ(out->pixel(x, y), expected) << x << "," << y;
        }
    const FramePtr two[Mixer::ChannelCount] = {frames[0], frames[1], nullptr, nullptr, nullptr};
    const FramePtr both = m.compose(two);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 37; ++x) ASSERT_EQ(both->pixel(x, y), frames[0]->pixel(x, y) ^ frames[1]->pixel(x, y)) << x << "," << y;
    // A smaller first channel on black, then a whole one exclusive-ored over it.
    const FramePtr smallFirst[Mixer::ChannelCount] = {nullptr, frames[4], nullptr, nullptr, frames[1]};
    const FramePtr over = m.compose(smallFirst);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 37; ++x)
            ASSERT_EQ(over->pixel(x, y), (x < 20 && y < 2 ? frames[4]->pixel(x, y) : 0u) ^ frames[1]->pixel(x, y)) << x << "," << y;
}

TEST(Mixer, ExclusiveOrChannelsOverTheDefaultAndEnablesAtRunTime)
{
    Mixer m;
    m.setFrameSize(4, 2);
    m.setChannelMode(0, MixMode::ExclusiveOr);
    m.setChannelMode(1, MixMode::ExclusiveOr);
    m.setChannelMode(3, MixMode::ExclusiveOr);
    OutputPin src[Mixer::ChannelCount];
    for (int i = 0; i < Mixer::ChannelCount; ++i) m.connectChannel(i, src[i]);
    // Only 0 and 1 stay enabled. Channel 0 is then the lowest, and its frames alone trigger an
    // output.
    m.setChannelEnabled(2, false);
    m.setChannelEnabled(3, false);
    m.setChannelEnabled(4, false);
    Collector out;
    out.input.connect(m.output());

    auto camera = solidFrame(4, 2, 0x405060);
    auto reticle = solidFrame(4, 2, 0x000000);
    auto reticleLine = std::make_shared<Frame>(*reticle);
    reticleLine->setPixel(1, 1, 0xFFFFFF);
    // Sent first on purpose: the mixer keeps the frame and uses it when channel 0 delivers.
    src[1].send(reticleLine);
    EXPECT_EQ(out.count(), 0u) << "only the lowest enabled channel produces frames";
    src[0].send(camera);
    ASSERT_EQ(out.count(), 1u);
    EXPECT_EQ(out.last()->pixel(0, 0), 0x405060u);
    EXPECT_EQ(out.last()->pixel(1, 1), 0x405060u ^ 0xFFFFFFu) << "camera xor reticle";

    // Tool view with the processed frame: 0 and 1 off, 2 on, goniometer (3) xor on top.
    m.setChannelEnabled(0, false);
    m.setChannelEnabled(1, false);
    m.setChannelEnabled(2, true);
    m.setChannelEnabled(3, true);
    auto gon = solidFrame(2, 1, 0x0000FF);   // smaller: placed at the top left
    src[3].send(gon);
    // Channel 2 is now the lowest enabled one, so this frame triggers the output and picks up the
    // goniometer frame sent before it.
    src[2].send(solidFrame(4, 2, 0x111111));
    ASSERT_EQ(out.count(), 2u);
    EXPECT_EQ(out.last()->pixel(0, 0), 0x111111u ^ 0x0000FFu);
    // The goniometer frame covers only x = 0 to 1 in row 0, so the last pixel is plain channel 2.
    EXPECT_EQ(out.last()->pixel(3, 1), 0x111111u);
    src[0].send(camera);
    EXPECT_EQ(out.count(), 2u) << "a disabled channel adds nothing";
    EXPECT_TRUE(m.channelEnabled(3));
    EXPECT_FALSE(m.channelEnabled(0));
}
