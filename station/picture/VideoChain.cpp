#include "picture/VideoChain.h"

#include "picture/CameraSets.h"

#include <QPainter>

using namespace video;

VideoChain::VideoChain()
{
    camera.setFrameSize(FrameWidth, FrameHeight);
    camera.setFrameRate(10);

    VLResize1.setSize(FrameWidth, FrameHeight);
    VLResize1.connectInput(camera.output());
    VLMirror1.setMirrorType(MirrorType::Vertical);
    VLMirror1.connectInput(VLResize1.output());

    VLGenericFilter1.setQueueSize(1);
    VLGenericFilter1.setDropFrames(true);
    VLGenericFilter1.setPriority(ThreadPriority::TimeCritical);
    VLGenericFilter1.setThreaded(true);

    FilterZoom.connectInput(VLGenericFilter1.output());
    ResizeZoom.setWorkArea(QRect(0, 0, 80, 80));
    ResizeZoom.setWorkAreaEnabled(true);
    ResizeZoom.setSize(239, 179);
    ResizeZoom.connectInput(FilterZoom.output());

    ResizeTele.setThreaded(true);
    ResizeTele.setSize(501, 376);
    ResizeTele.connectInput(VLGenericFilter1.output());

    GenReticolo.setPicture(ReticlePicture());
    GenReticolo.setFrameRate(30);
    GenGoniometro.setFrameRate(30);
    RuotaGoniometro.setOutputSize(FrameWidth, FrameHeight);
    RuotaGoniometro.setAngle(0);
    RuotaGoniometro.connectInput(GenGoniometro.output());

    const QImage placeholder = BitmapPlaceholder();
    GenBmp.setPicture(placeholder);
    GenBmp.setFrameRate(5);
    bitmapW_ = placeholder.width();
    bitmapH_ = placeholder.height();
    ResizeBmp.setThreaded(true);
    ResizeBmp.setSize(bitmapW_, bitmapH_);
    ResizeBmp.connectInput(GenBmp.output());
    RuotaBmp.setOutputSize(FrameWidth, FrameHeight);
    RuotaBmp.setAngle(0);
    RuotaBmp.connectInput(ResizeBmp.output());

    Mixer.setFrameSize(FrameWidth, FrameHeight);
    Mixer.connectChannel(ChannelCamera, camera.output());
    Mixer.connectChannel(ChannelReticle, GenReticolo.output());
    Mixer.connectChannel(ChannelProcessed, VLGenericFilter1.output());
    Mixer.connectChannel(ChannelGoniometer, RuotaGoniometro.output());
    Mixer.connectChannel(ChannelBitmap, RuotaBmp.output());
    for (int c : {ChannelCamera, ChannelReticle, ChannelGoniometer, ChannelBitmap}) Mixer.setChannelMode(c, MixMode::ExclusiveOr);
    Mixer.setChannelMode(ChannelProcessed, MixMode::Replace);
    for (int c : {ChannelCamera, ChannelReticle, ChannelProcessed}) Mixer.setChannelEnabled(c, true);
    for (int c : {ChannelGoniometer, ChannelBitmap}) Mixer.setChannelEnabled(c, false);
}

VideoChain::~VideoChain()
{
    FreeFrameFilter();
    CloseCamera();
    GenReticolo.stop();
    GenGoniometro.stop();
    GenBmp.stop();
}

void VideoChain::SetUpResizeAndMirror(bool mirrorImage)
{
    VLResize1.setHeight(FrameHeight);
    VLResize1.setWidth(FrameWidth);
    if (mirrorImage) {
        VLMirror1.connectInput(VLResize1.output());
        VLGenericFilter1.connectInput(VLMirror1.output());
        VLMirror1.setMirrorType(MirrorType::Vertical);
    } else {
        // The mirror is bypassed and gets no frames at all.
        VLMirror1.disconnectInput();
        VLGenericFilter1.connectInput(VLResize1.output());
    }
}

void VideoChain::SizeTeleChange(int position)
{
    ResizeTele.disconnectInput();
    ResizeTele.setSize(position, int(position / 1.33));
    ResizeTele.connectInput(VLGenericFilter1.output());
}

void VideoChain::ApplyPictureSettings(const std::array<int, 9> &set, int roll)
{
    CameraSetParts parts;
    parts.roll = roll;
    CameraSets::Apply(camera, set, parts);
}

bool VideoChain::LoadGoniometer(const QString &path, QString *error)
{
    return GenGoniometro.loadFromFile(path, error);
}

bool VideoChain::LoadBitmap(const QString &path, QString *error)
{
    MutableFramePtr f = loadPictureFile(path, error);
    if (!f) return false;
    bitmapW_ = f->width();
    bitmapH_ = f->height();
    GenBmp.setFrame(std::move(f));
    ResizeBmp.disconnectInput();
    ResizeBmp.setSize(bitmapW_, bitmapH_);
    ResizeBmp.connectInput(GenBmp.output());
    return true;
}

void VideoChain::ResizeBitmapForZoom(int zoom)
{
    const int w = bitmapW_, h = bitmapH_;
    if (w <= 0 || h <= 0) return;
    ResizeBmp.disconnectInput();
    const int width = w * zoom / 1000 + w;
    const int height = int(int64_t(width) * h / w);
    ResizeBmp.setSize(width, height);
    ResizeBmp.connectInput(GenBmp.output());
}

void VideoChain::ToolViewOn(bool fullToolHandling)
{
    if (fullToolHandling) {
        Mixer.setChannelEnabled(ChannelCamera, false);
        Mixer.setChannelEnabled(ChannelReticle, false);
        Mixer.setChannelEnabled(ChannelProcessed, true);
    } else {
        Mixer.setChannelEnabled(ChannelProcessed, false);
        Mixer.setChannelEnabled(ChannelReticle, true);
        Mixer.setChannelEnabled(ChannelCamera, true);
    }
}

void VideoChain::ToolViewOff()
{
    Mixer.setChannelEnabled(ChannelGoniometer, false);
    Mixer.setChannelEnabled(ChannelBitmap, false);
    Mixer.setChannelEnabled(ChannelCamera, false);
    Mixer.setChannelEnabled(ChannelProcessed, false);
}

void VideoChain::StartGenerators()
{
    GenReticolo.start();
    GenGoniometro.start();
    GenBmp.start();
}

void VideoChain::FreeFrameFilter() { VLGenericFilter1.stop(); }

void VideoChain::CloseCamera() { camera.close(); }

QImage VideoChain::ReticlePicture()
{
    // Black stays as it is under exclusive-or; the white lines invert the camera picture.
    QImage img(FrameWidth, FrameHeight, QImage::Format_RGB888);
    img.fill(Qt::black);
    QPainter p(&img);
    p.setPen(QPen(Qt::white, 1));
    const int cx = FrameWidth / 2, cy = FrameHeight / 2;
    p.drawLine(cx, 0, cx, FrameHeight - 1);
    p.drawLine(0, cy, FrameWidth - 1, cy);
    for (int r : {50, 100, 200, 300}) p.drawEllipse(QPoint(cx, cy), r, r);
    for (int k = -500; k <= 500; k += 10) {
        const int len = k % 50 == 0 ? 8 : 4;
        p.drawLine(cx + k, cy - len, cx + k, cy + len);
        p.drawLine(cx - len, cy + k, cx + len, cy + k);
    }
    return img;
}

QImage VideoChain::BitmapPlaceholder()
{
    QImage img(320, 240, QImage::Format_RGB888);
    img.fill(Qt::black);
    QPainter p(&img);
    p.setPen(Qt::white);
    p.drawRect(0, 0, 319, 239);
    p.drawText(img.rect(), Qt::AlignCenter, QStringLiteral("No file"));
    return img;
}
