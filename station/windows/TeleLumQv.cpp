/*
 * Drives the camera's brightness from a slider while the window is open. Showing it switches the
 * outputs to backlight and applies the view settings; closing it switches to the lamp outputs and
 * applies the capture settings. Commands sent on show, slider change and close run with the axis
 * poll paused.
 */
#include "windows/TeleLumQv.h"

#include "common/Variabili.h"
#include "forms/DialogService.h"
#include "forms/NumberText.h"
#include "forms/Timer.h"
#include "picture/CameraSets.h"
#include "windows/MainWindowLink.h"
#include "windows/TeleSetupQv.h"

#include <QPushButton>
#include <QScrollBar>
#include <QShowEvent>
#include <QVBoxLayout>

TFormPTele *FormPTele = nullptr;

namespace {

// The poll timer paused around lamp and camera commands, so that the poll sends nothing
// between them; started again afterwards.
template <class F> void withPollStopped(F &&f)
{
    // Without a main window there is no timer to pause, and the commands still run. Calls must not
    // be nested: the inner one would start the poll again while the outer one is still sending.
    forms::Timer *poll = MainWindow() ? MainWindow()->PollTimer() : nullptr;
    if (poll) poll->setEnabled(false);
    f();
    if (poll) poll->setEnabled(true);
}

// A set with its backlight, automatic exposure and manual roll.
void applyWithRoll(const CameraSet &set)
{
    // Without a camera nothing is applied, and the caller gets no sign of it.
    if (video::Capture *camera = StationCamera())
        CameraSets::Apply(*camera, set, {true, CameraSetParts::AutomaticExposure, Variabili.CameraRoll});
}

} // namespace

TFormPTele::TFormPTele(QWidget *parent) : forms::Form(parent)
{
    setObjectName(QStringLiteral("FormPTele"));
    if (!FormPTele) FormPTele = this;
    Luce = new QScrollBar(Qt::Horizontal, this);
    Luce->setObjectName(QStringLiteral("Luce"));
    Luce->setRange(0, 255);
    // Range and start value are set before valueChanged is connected, so building the window sends
    // nothing to the camera.
    Luce->setValue(LuceStartPosition);
    Luce->setMinimumWidth(300);
    CmdChiude = new QPushButton(this);
    CmdChiude->setObjectName(QStringLiteral("CmdChiude"));
    CmdChiude->setAutoDefault(false);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(Luce);
    layout->addWidget(CmdChiude);
    connect(Luce, &QScrollBar::valueChanged, this, [this] { LuceChange(); });
    connect(CmdChiude, &QPushButton::clicked, this, [this] { close(); });
    FormCreate();
}

TFormPTele::~TFormPTele()
{
    if (FormPTele == this) FormPTele = nullptr;
}

void TFormPTele::FormCreate()
{
    setWindowTitle(Variabili.ProgramTitle);
    if (MainWindow()) move(MainWindow()->Window()->x() + 700, MainWindow()->Window()->y() + 30);
    Luce->setToolTip(Variabili.HintTexts[58]);
}

void TFormPTele::showEvent(QShowEvent *e)
{
    QDialog::showEvent(e);
    // Skips show events from the window system, such as a restore after minimizing, which would
    // send the whole set again.
    if (!e->spontaneous()) FormShow();
}

void TFormPTele::FormShow()
{
    const TVariabili &v = Variabili;
    CmdChiude->setText(v.MessageTexts[48]);
    withPollStopped([&] {
        CameraSets::SendBackLightOutputs();
        applyWithRoll(v.ViewSettings);
    });
    video::Capture *camera = StationCamera();
    // Follows the view settings, so that the slider position decides the final brightness.
    if (camera) camera->setBrightness(Luce->value());
    int gamma = 0;
    // Text that is no integer is reported and the gamma left as it is; the backlight, view
    // settings and brightness above have already been applied by then.
    if (!forms::TryStrictInteger(v.ExposureText, gamma)) {
        forms::dialogs().message(forms::NotAnIntegerText(v.ExposureText),
                                 v.ProgramTitle, forms::MsgButtons::Ok, forms::MsgIcon::Error);
        return;
    }
    if (camera) camera->setGamma(gamma);
}

// Runs at every step while the slider is dragged, so each step pauses and restarts the poll.
void TFormPTele::LuceChange()
{
    withPollStopped([&] {
        if (video::Capture *camera = StationCamera()) camera->setBrightness(Luce->value());
    });
}

// The counterpart of FormShow: lamp outputs first, then the capture settings, in one pause of the
// poll.
void TFormPTele::FormClose()
{
    withPollStopped([&] {
        CameraSets::SendLampOutputs();
        applyWithRoll(Variabili.CaptureSettings);
    });
}

