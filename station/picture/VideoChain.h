#pragma once
// The main window's fixed video chain: camera -> VLResize1 -> (VLMirror1) -> VLGenericFilter1
// -> FilterZoom -> ResizeZoom, -> ResizeTele, -> mixer channel 2; the picture generators
// for the reticle, the goniometer and the operator's bitmap; the mixer of the tool view.
// The views are the window's; they connect to the outputs named here.
#include "video/Sources.h"
#include "video/Stages.h"

#include <QString>
#include <array>

// Mixer channels of the tool view.
enum MixerChannel { ChannelCamera = 0, ChannelReticle = 1, ChannelProcessed = 2, ChannelGoniometer = 3, ChannelBitmap = 4 };

inline const QString GoniometerFileName = QStringLiteral("goniometro1024_BN.bmp");
inline constexpr int SizeTeleMinimum = 530;

class VideoChain {
public:
    VideoChain();   // components with their design settings and fixed links
    ~VideoChain();  // frame filter stopped first, then the camera and the generators
    VideoChain(const VideoChain &) = delete;
    VideoChain &operator=(const VideoChain &) = delete;

    video::Capture camera;
    video::Resize VLResize1;
    video::Mirror VLMirror1;
    video::GenericFilter VLGenericFilter1;
    video::GenericFilter FilterZoom;
    video::Resize ResizeZoom;
    video::Resize ResizeTele;
    video::PictureGenerator GenReticolo;
    video::PictureGenerator GenGoniometro;
    video::Rotate RuotaGoniometro;
    video::PictureGenerator GenBmp;
    video::Resize ResizeBmp;
    video::Rotate RuotaBmp;
    video::Mixer Mixer;

    // Creation step: the frame sizes and the mirror or its bypass.
    void SetUpResizeAndMirror(bool mirrorImage);
    // The main view's size from the scroll bar position.
    void SizeTeleChange(int position);
    // Brightness .. white balance, backlight compensation on exactly for 1, then the roll.
    // The set's exposure (entry 9) is not applied.
    void ApplyPictureSettings(const std::array<int, 9> &set, int roll);

    bool LoadGoniometer(const QString &path, QString *error);
    // The operator's bitmap into GenBmp and ResizeBmp at its own size; false with an error
    // text when it cannot be read (nothing changes then).
    bool LoadBitmap(const QString &path, QString *error);
    int BitmapWidth() const { return bitmapW_; }
    int BitmapHeight() const { return bitmapH_; }
    // ResizeBmp for a zoom position in per mille (-50..50) of the bitmap's size.
    void ResizeBitmapForZoom(int zoom);

    // Channels of the tool view.
    void ToolViewOn(bool fullToolHandling);
    void ToolViewOff();

    // The generators run from creation to the end.
    void StartGenerators();
    // Shutdown: the frame filter stops (its handler runs no more), then the camera closes.
    void FreeFrameFilter();
    void CloseCamera();

    // The pictures that come with the window when no file gives them.
    static QImage ReticlePicture();
    static QImage BitmapPlaceholder();

private:
    int bitmapW_ = 0, bitmapH_ = 0;
};
