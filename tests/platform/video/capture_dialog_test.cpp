/*
 * Checks that the capture dialog shows the camera's picture settings and writes each change back
 * at once. A runner function is installed that receives the dialog and moves its controls from
 * code, so no user is needed. The last test sets the exposure on the camera directly.
 */
#include "VideoTestSupport.h"
#include "video/CaptureDialog.h"

#include <QCheckBox>
#include <QSlider>
#include <gtest/gtest.h>

using namespace video;

TEST(VideoCaptureDialog, ShowsTheCamerasValuesAndSetsEachChangeAtOnce)
{
    videotest::ensureApp();
    Capture cam;
    cam.setBrightness(90);
    cam.setGamma(0);            // outside the slider's range: shown at its end
    cam.setBacklightCompensation(true);
    int runs = 0;
    setCaptureDialogRunner([&](VideoCaptureDialog &d) {
        ++runs;
        EXPECT_EQ(d.slider("brightness")->value(), 90);
        // The camera holds 0 but the slider starts at 1. The line after next makes sure that this
        // 1 is not written back to the camera merely by showing it.
        EXPECT_EQ(d.slider("gamma")->value(), 1);
        EXPECT_TRUE(d.backlight()->isChecked());
        EXPECT_EQ(cam.adjustments().gamma, 0) << "showing changes nothing";
        // Pairs a slider's name with the member it must change, so one loop covers them all.
        struct Case {
            const char *name;
            int value;
            int PictureAdjustments::*field;
        };
        const Case cases[] = {
            {"brightness", 12, &PictureAdjustments::brightness}, {"contrast", 100, &PictureAdjustments::contrast},
            {"hue", -7, &PictureAdjustments::hue},               {"saturation", 64, &PictureAdjustments::saturation},
            {"sharpness", 4, &PictureAdjustments::sharpness},    {"gamma", 9, &PictureAdjustments::gamma},
            {"whiteBalance", 5000, &PictureAdjustments::whiteBalance}, {"gain", 33, &PictureAdjustments::gain},
            {"exposure", -8, &PictureAdjustments::exposure},
        };
        for (const Case &c : cases) {
            ASSERT_NE(d.slider(c.name), nullptr) << c.name;
            d.slider(c.name)->setValue(c.value);
            EXPECT_EQ(cam.adjustments().*c.field, c.value) << c.name;
        }
        EXPECT_TRUE(cam.adjustments().exposureSet);
        EXPECT_FALSE(cam.adjustments().exposureAuto) << "moved by hand: manual exposure";
        d.backlight()->setChecked(false);
        EXPECT_FALSE(cam.adjustments().backlightCompensation);
    });
    showVideoCaptureDialog(cam);
    // The runner refers to local variables of this test and must not outlive it.
    setCaptureDialogRunner(nullptr);
    // The checks above sit inside the runner; had it not been called, they would all have been
    // passed over silently.
    EXPECT_EQ(runs, 1);
}

TEST(Capture, ExposureIsManualOrAutomatic)
{
    Capture cam;
    EXPECT_FALSE(cam.adjustments().exposureSet);
    cam.setExposure(-5);
    EXPECT_TRUE(cam.adjustments().exposureSet);
    EXPECT_FALSE(cam.adjustments().exposureAuto);
    cam.setExposure(-3, true);
    EXPECT_TRUE(cam.adjustments().exposureAuto);
    // Automatic exposure still stores the given value.
    EXPECT_EQ(cam.adjustments().exposure, -3);
}
