#pragma once
// The capture device's capture-pin property dialog: the output size and frame rate the
// camera asks its device for, in RGB24. OK sets them on the camera, for its next opening.
#include "video/Sources.h"

#include <QDialog>
#include <functional>

class QComboBox;
class QDoubleSpinBox;

namespace video {

class VideoCapturePinDialog : public QDialog {
    Q_OBJECT
public:
    explicit VideoCapturePinDialog(Capture &camera, QWidget *parent = nullptr);

    QComboBox *OutputSize;
    QDoubleSpinBox *FrameRate;
    void OkClick();

    // The sizes offered, "640 x 480" ... "1280 x 960".
    static QList<QSize> Sizes();

private:
    Capture &camera_;
};

// Shows the dialog of `camera` modally; tests replace the modal run (nullptr restores it).
using CapturePinDialogRunner = std::function<void(VideoCapturePinDialog &)>;
void setCapturePinDialogRunner(CapturePinDialogRunner runner);
void showVideoCapturePinDialog(Capture &camera, QWidget *parent = nullptr);

} // namespace video
