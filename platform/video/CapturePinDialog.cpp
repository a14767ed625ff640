/*
 * Lets the user pick an output size and a frame rate, and holds both in the widgets until OK. The
 * constructor fills them from the camera; OkClick alone writes back, so Cancel leaves the camera
 * as it was. As a replaced runner receives the finished dialog, it can set the widgets and call
 * OkClick itself.
 */
#include "video/CapturePinDialog.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace video {

namespace {

CapturePinDialogRunner &runner()
{
    static CapturePinDialogRunner r;
    return r;
}

QString sizeText(const QSize &s) { return QStringLiteral("%1 x %2").arg(s.width()).arg(s.height()); }

} // namespace

QList<QSize> VideoCapturePinDialog::Sizes() { return {{640, 480}, {800, 600}, {1024, 768}, {1280, 960}}; }

VideoCapturePinDialog::VideoCapturePinDialog(Capture &camera, QWidget *parent) : QDialog(parent), camera_(camera)
{
    setWindowTitle(camera.deviceName().isEmpty() ? QStringLiteral("Capture Pin") : camera.deviceName());
    OutputSize = new QComboBox(this);
    OutputSize->setObjectName(QStringLiteral("OutputSize"));
    const QSize now = camera.frameSize();
    for (const QSize &s : Sizes()) OutputSize->addItem(sizeText(s), s);
    // A camera running at a size outside the list, such as 320 x 240, gets a fifth entry. Without
    // it findData would give -1, nothing would be selected, and OK would send an invalid size.
    if (OutputSize->findData(now) < 0) OutputSize->addItem(sizeText(now), now);
    OutputSize->setCurrentIndex(OutputSize->findData(now));
    FrameRate = new QDoubleSpinBox(this);
    FrameRate->setObjectName(QStringLiteral("FrameRate"));
    FrameRate->setRange(1, 60);
    FrameRate->setDecimals(3);
    // Rounded to the three decimals and clamped to the range set above: 23.976 is kept, while 0
    // shows as 1 and OK would then store 1.
    FrameRate->setValue(camera.frameRate());
    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("Color Space / Compression:"), new QLabel(QStringLiteral("RGB24"), this));
    form->addRow(QStringLiteral("Output Size:"), OutputSize);
    form->addRow(QStringLiteral("Frame Rate:"), FrameRate);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, [this] { OkClick(); });
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto *all = new QVBoxLayout(this);
    all->addLayout(form);
    all->addWidget(buttons);
}

// Reads both widgets and sets size before rate, then closes the dialog with the Accepted result.
void VideoCapturePinDialog::OkClick()
{
    const QSize s = OutputSize->currentData().toSize();
    camera_.setFrameSize(s.width(), s.height());
    camera_.setFrameRate(FrameRate->value());
    accept();
}

void setCapturePinDialogRunner(CapturePinDialogRunner r) { runner() = std::move(r); }

void showVideoCapturePinDialog(Capture &camera, QWidget *parent)
{
    VideoCapturePinDialog d(camera, parent);
    if (runner()) runner()(d);
    else d.exec();
}

} // namespace video
