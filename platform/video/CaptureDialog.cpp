/*
 * Builds a settings dialog whose controls write straight to a live camera. The constructor reads
 * the camera's adjustments once, turns a table of rows into sliders and connects them last, so
 * every later move goes through the row's setter. Nothing is read back and nothing is undone:
 * Close only ends the dialog. showVideoCaptureDialog hands the dialog to the stored runner if one
 * is set, otherwise to exec().
 */
#include "video/CaptureDialog.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QSlider>
#include <QVBoxLayout>

namespace video {

namespace {

// Empty until setCaptureDialogRunner fills it. As a function-local static it is built on first
// use, so a call made during another static's initialization still finds it constructed.
CaptureDialogRunner &runner()
{
    static CaptureDialogRunner r;
    return r;
}

// One slider: value points to the member that holds its starting position, set to the setter that
// takes its changes. A null set sends the changes to setExposure instead.
struct Row {
    const char *name;
    const char *label;
    int minimum, maximum;
    int PictureAdjustments::*value;
    void (Capture::*set)(int);
};

void setExposure(Capture &c, int v) { c.setExposure(v); }

} // namespace

VideoCaptureDialog::VideoCaptureDialog(Capture &camera, QWidget *parent) : QDialog(parent), camera_(camera)
{
    setWindowTitle(camera.deviceName().isEmpty() ? QStringLiteral("Video Capture") : camera.deviceName());
    static const Row rows[] = {
        {"brightness", "Brightness", 0, 255, &PictureAdjustments::brightness, &Capture::setBrightness},
        {"contrast", "Contrast", 0, 127, &PictureAdjustments::contrast, &Capture::setContrast},
        {"hue", "Hue", -15, 15, &PictureAdjustments::hue, &Capture::setHue},
        {"saturation", "Saturation", 0, 127, &PictureAdjustments::saturation, &Capture::setSaturation},
        {"sharpness", "Sharpness", 0, 15, &PictureAdjustments::sharpness, &Capture::setSharpness},
        {"gamma", "Gamma", 1, 10, &PictureAdjustments::gamma, &Capture::setGamma},
        {"whiteBalance", "White Balance", 2800, 6500, &PictureAdjustments::whiteBalance, &Capture::setWhiteBalance},
        {"gain", "Gain", 0, 255, &PictureAdjustments::gain, &Capture::setGain},
        {"exposure", "Exposure", -10, 0, &PictureAdjustments::exposure, nullptr},
    };
    const PictureAdjustments now = camera.adjustments();
    auto *form = new QFormLayout;
    for (const Row &r : rows) {
        auto *s = new QSlider(Qt::Horizontal, this);
        s->setObjectName(QLatin1String(r.name));
        s->setRange(r.minimum, r.maximum);
        // Must follow setRange and precede connect. A value outside the range is clamped, so a
        // gamma of 0 shows as 1, and the camera is not told of it until the slider moves.
        s->setValue(now.*r.value);
        auto *shown = new QLabel(QString::number(s->value()), this);
        shown->setMinimumWidth(40);
        auto *line = new QHBoxLayout;
        line->addWidget(s, 1);
        line->addWidget(shown);
        form->addRow(QLatin1String(r.label), line);
        const auto set = r.set;
        connect(s, &QSlider::valueChanged, this, [this, shown, set](int v) {
            shown->setText(QString::number(v));
            if (set) (camera_.*set)(v);
            else setExposure(camera_, v);
        });
    }
    backlight_ = new QCheckBox(QStringLiteral("BacklightComp"), this);
    backlight_->setObjectName(QStringLiteral("backlight"));
    backlight_->setChecked(now.backlightCompensation);
    connect(backlight_, &QCheckBox::toggled, this, [this](bool on) { camera_.setBacklightCompensation(on); });
    form->addRow(QString(), backlight_);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto *all = new QVBoxLayout(this);
    all->addLayout(form);
    all->addWidget(buttons);
}

// Finds the slider by the object name given from the row table; null for an unknown name, and for
// "backlight", which is a check box.
QSlider *VideoCaptureDialog::slider(const QString &name) const { return findChild<QSlider *>(name); }

void setCaptureDialogRunner(CaptureDialogRunner r) { runner() = std::move(r); }

void showVideoCaptureDialog(Capture &camera, QWidget *parent)
{
    // Lives only for this call, so a runner must not keep the reference it is given.
    VideoCaptureDialog d(camera, parent);
    if (runner()) runner()(d);
    else d.exec();
}

} // namespace video
