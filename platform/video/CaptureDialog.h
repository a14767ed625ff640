#pragma once
// The capture device's own video-capture property dialog: one slider per picture adjustment
// and a check box for the backlight compensation, each change set on the camera at once.
#include "video/Sources.h"

#include <QDialog>
#include <functional>

class QCheckBox;
class QSlider;

namespace video {

class VideoCaptureDialog : public QDialog {
    Q_OBJECT
public:
    explicit VideoCaptureDialog(Capture &camera, QWidget *parent = nullptr);

    // The controls, named after the adjustment ("brightness" .. "exposure", "backlight").
    QSlider *slider(const QString &name) const;
    QCheckBox *backlight() const { return backlight_; }

private:
    Capture &camera_;
    QCheckBox *backlight_ = nullptr;
};

// Shows the dialog of `camera` modally. Tests replace the modal run with their own
// (nullptr restores it); the runner gets the dialog before it would be shown.
using CaptureDialogRunner = std::function<void(VideoCaptureDialog &)>;
void setCaptureDialogRunner(CaptureDialogRunner runner);
void showVideoCaptureDialog(Capture &camera, QWidget *parent = nullptr);

} // namespace video
