// Video chain and views of the main window, the frame handler's wiring and the handlers of
// the tool view, the back-light view, the camera and the operator's bitmap.
#include "windows/main/main.h"

#include "common/SettingFiles.h"
#include "common/Sottoprogrammi.h"
#include "common/Variabili.h"
#include "forms/DialogService.h"
#include "link/ControllerLink.h"
#include "video/Instruments.h"
#include "video/VideoView.h"

#include <QFileInfo>
#include <QLineEdit>
#include <QSpinBox>

namespace {

// An up-down control beside its edit: only its arrows show.
QSpinBox *makeUpDown(QWidget *parent, int minimum, int maximum, int x, int y)
{
    auto *u = new QSpinBox(parent);
    // The range is set before the value, and both before buildVideoControls connects valueChanged,
    // so building the control runs no handler.
    u->setRange(minimum, maximum);
    u->setValue(0);
    u->setGeometry(x, y, 18, 24);
    u->setButtonSymbols(QAbstractSpinBox::UpDownArrows);
    // The control starts disabled; for the bitmap, CmdBmpClick enables it when its button goes
    // down and disables it when the button comes up.
    u->setEnabled(false);
    return u;
}

QLineEdit *makeValueEdit(QWidget *parent, int x, int y)
{
    auto *e = new QLineEdit(QStringLiteral("0"), parent);
    // The edit is 40 wide, so an up-down placed at x + 40 touches it: RotGon at 44 ends where
    // UdGon begins, at 84, and Ezoom at 150 ends at UdZoom's 190.
    e->setGeometry(x, y, 40, 24);
    e->setEnabled(false);
    return e;
}

void reportError(const QString &text)
{
    forms::dialogs().message(text, Variabili.ProgramTitle, forms::MsgButtons::Ok, forms::MsgIcon::Error);
}

} // namespace

// Runs once, from SetUpVideoChain while Chain is still null. The chain is made first because the
// three views are connected to its outputs, and the frame handler is installed last because its
// results are shown on the gauges built here.
void TFormMain::buildVideoControls()
{
    Chain = std::make_unique<VideoChain>();

    VisTele = new video::VideoView(Panel1);
    VisTele->setObjectName(QStringLiteral("VisTele"));
    VisTele->setGeometry(42, 74, 501, 376);
    VisZoom = new video::VideoView(Panel1);
    VisZoom->setObjectName(QStringLiteral("VisZoom"));
    VisZoom->setGeometry(43, 113, 239, 179);
    VisZoom->hide();
    VisUte = new video::VideoView(this);
    VisUte->setObjectName(QStringLiteral("VisUte"));
    VisUte->setGeometry(QRect(ToolViewPlace, ToolViewSize));
    VisUte->hide();
    VisTele->connectInput(Chain->ResizeTele.output());
    VisZoom->connectInput(Chain->ResizeZoom.output());
    VisUte->connectInput(Chain->Mixer.output());

    QuotaX = new video::TILSegmentGauge(this);
    QuotaX->setGeometry(612, 402, 177, 44);
    QuotaY = new video::TILSegmentGauge(this);
    QuotaY->setGeometry(612, 452, 177, 44);
    QuotaY->setSegmentColor(GaugeRed);
    QuotaY->setCentreColor(GaugeRed);
    QuotaXT = new video::TILSegmentGauge(VisqT);
    QuotaXT->setGeometry(30, 6, 200, 46);
    QuotaYT = new video::TILSegmentGauge(VisqT);
    QuotaYT->setGeometry(506, 6, 200, 46);
    QuotaYT->setSegmentColor(GaugeRed);
    QuotaYT->setCentreColor(GaugeRed);

    Fuoco = new video::TILLinearGauge(this);
    Fuoco->setGeometry(612, 502, 160, 44);
    Fuoco->setCaption(QStringLiteral("Fuoco"));
    Fuoco->setReversed(true);
    Fuoco->setLimits(1, 10);
    Fuoco->setValue(1);
    Fuoco->setBands({0xFF00FF00, 0xFFFFFF00, 0xFFFF0000});
    // The deviation gauges right of and under the live view, clear of the picture.
    DistanzaR = new video::TILLinearGauge(Panel1);
    DistanzaR->setObjectName(QStringLiteral("DistanzaR"));
    // Placed from VisTele's geometry, so it follows a change of the view's place. QRect::right()
    // is x + width - 1, here 42 + 501 - 1 = 542, so the gauge starts at 545 and two pixel columns
    // stay free.
    DistanzaR->setGeometry(VisTele->geometry().right() + 3, VisTele->y(), 26, VisTele->height());
    DistanzaR->setVertical(true);
    DistanzaR->setCaption(DeviationCaption);
    DistanzaR->setLimits(-25, 25);
    DistanzaR->hide();
    DistanzaL = new video::TILLinearGauge(Panel1);
    DistanzaL->setObjectName(QStringLiteral("DistanzaL"));
    // The same reckoning downwards: bottom() is 74 + 376 - 1 = 449, so the gauge starts at 452 and
    // is as wide as the view.
    DistanzaL->setGeometry(VisTele->x(), VisTele->geometry().bottom() + 3, VisTele->width(), 34);
    DistanzaL->setCaption(DeviationCaption);
    DistanzaL->setLimits(-25, 25);
    DistanzaL->hide();

    // The tool view's commands.
    RotGon = makeValueEdit(PnlComUte, 44, 4);
    UdGon = makeUpDown(PnlComUte, -90, 90, 84, 4);
    RotBmp = makeValueEdit(PnlComUte, 44, 30);
    UdBmp = makeUpDown(PnlComUte, -10, 10, 84, 30);
    Ezoom = makeValueEdit(PnlComUte, 150, 30);
    UdZoom = makeUpDown(PnlComUte, -50, 50, 190, 30);
    LblFileBmp = new forms::Panel(PnlComUte);
    LblFileBmp->setGeometry(4, 56, 233, 22);
    LblFileBmp->setCaption(QStringLiteral("No file"));
    CmdGon->setParent(PnlComUte);
    CmdGon->setGeometry(4, 4, 38, 24);
    CmdBmp->setParent(PnlComUte);
    CmdBmp->setGeometry(4, 30, 38, 24);
    CmdOpenBmp->setParent(PnlComUte);
    CmdOpenBmp->setGeometry(110, 30, 38, 24);
    // There is no picture to show yet; CmdOpenBmpClick enables the button after the first
    // successful load.
    CmdBmp->setEnabled(false);
    Ezoom->hide();
    UdZoom->hide();

    // CmdEccentricoClick handles both switching on and switching off by reading isDown(), so this
    // button must be able to come up again without another one being pressed.
    CmdEccentrico->setGroupIndex(24);
    CmdEccentrico->setAllowAllUp(true);

    CmdTele->onClick = [this] { CmdTeleClick(); };
    ConCamera->onClick = [this] { ConCameraClick(); };
    CmdVisTool->onClick = [this] { CmdVisToolClick(); };
    CmdOpenBmp->onClick = [this] { CmdOpenBmpClick(); };
    CmdBmp->onClick = [this] { CmdBmpClick(); };
    CmdEccentrico->onClick = [this] { CmdEccentricoClick(); };
    CmdAltoDx->onClick = [this] { CmdAltoDxClick(); };
    CmdBassoDX->onClick = [this] { CmdBassoDXClick(); };
    CmdCentroDX->onClick = [this] { CmdCentroDXClick(); };
    CmdAltoSx->onClick = [this] { CmdAltoSxClick(); };
    CmdBassoSx->onClick = [this] { CmdBassoSxClick(); };
    CmdCentroSx->onClick = [this] { CmdCentroSxClick(); };
    connect(SizeTele, &QScrollBar::valueChanged, this, [this](int) { SizeTeleChange(); });
    // The spin boxes deliver the new absolute value, not the step, and the handlers pass it on as
    // it stands.
    connect(UdGon, &QSpinBox::valueChanged, this, [this](int v) { UdGonChangingEx(v); });
    connect(UdBmp, &QSpinBox::valueChanged, this, [this](int v) { UdBmpChangingEx(v); });
    connect(UdZoom, &QSpinBox::valueChanged, this, [this](int v) { UdZoomChangingEx(v); });

    buildModeControls();
    Chain->VLGenericFilter1.setOnProcessData(
        [this](const video::Frame &in, video::Frame &out, bool &send) { VLGenericFilter1ProcessData(in, out, send); });
}

// Must run before the methods below that use Chain or the gauges without testing them. The
// controls are built on the first call only; a later call just sets the sizes, the mirror and the
// slider again.
void TFormMain::SetUpVideoChain()
{
    if (!Chain) buildVideoControls();
    // 1
    Chain->SetUpResizeAndMirror(Variabili.MirrorImage);
    // 2
    SizeTele->blockSignals(true);
    // The signals are blocked because changing the range or the value can emit valueChanged, which
    // would run SizeTeleChange while the slider is only half set up.
    SizeTele->setMaximum(Chain->VLResize1.width());
    SizeTele->setMinimum(SizeTeleMinimum);
    SizeTele->setValue(SizeTele->maximum());
    SizeTele->blockSignals(false);
    Chain->ResizeTele.setSize(SizeTele->value(), int(SizeTele->value() / 1.33));
    Chain->ResizeTele.setSize(501, 376);
    Chain->StartGenerators();
    SyncFrameModes();
}

void TFormMain::ApplyCameraSettingsAtStart() { ApplyPictureSettings(Variabili.CaptureSettings); }

// The camera roll goes along with each set of nine values, so callers choose only between sets
// such as ViewSettings and CaptureSettings.
void TFormMain::ApplyPictureSettings(const std::array<int, 9> &set) { Chain->ApplyPictureSettings(set, Variabili.CameraRoll); }

void TFormMain::LoadGoniometerPicture()
{
    // A missing or unreadable picture is reported; the station starts without the overlay.
    QString error;
    if (!Chain->LoadGoniometer(SettingFiles::PathInWorkDir(GoniometerFileName), &error)) reportError(error);
}

// Only hands over the name; the camera is opened separately, in EnableCamera.
void TFormMain::SetCaptureDevice() { Chain->camera.setDeviceName(Variabili.CaptureDeviceName); }

void TFormMain::EnableCamera()
{
    // A camera that cannot be opened leaves the views dark; camera.lastError() tells why.
    Chain->camera.open();
    SyncFrameModes();
}

void TFormMain::FreeFrameFilter()
{
    // Chain is null until SetUpVideoChain has run, so this call and CloseCamera do nothing before
    // then.
    if (Chain) Chain->FreeFrameFilter();
}

void TFormMain::CloseCamera()
{
    if (Chain) Chain->CloseCamera();
}

void TFormMain::SetGaugesVisible(bool on)
{
    // Only the main window's own pair is switched. QuotaXT and QuotaYT are children of VisqT and
    // show or hide with it.
    QuotaX->setVisible(on);
    QuotaY->setVisible(on);
}

void TFormMain::SetGaugeDigits(int decimals)
{
    // The tool view's pair is set together with the main pair, so both show the same number of
    // decimals. ApplySavedSettings passes 4 when UnitFactor is not 1, otherwise 3. The gauges must
    // have been built by then.
    for (video::TILSegmentGauge *g : {QuotaX, QuotaY, QuotaXT, QuotaYT}) g->setDigits(decimals);
}

void TFormMain::SetLiveViewVisible(bool on) { VisTele->setVisible(on); }

// ---- Frame handler ----

void TFormMain::SyncFrameModes()
{
    // Refills the record through Change, so a setting altered elsewhere reaches the frame handler
    // without that code naming the field.
    FrameModes.Change([&](::FrameModes &m) { FillFrameModes(m); });
}

// Gathers what the frame handler needs from the buttons and from Variabili into one record, so
// that ProcessData works from the record it is given and not from the widgets. A new setting that
// frames depend on needs a line here, or a sync will not carry it over.
void TFormMain::FillFrameModes(::FrameModes &m)
{
    const TVariabili &v = Variabili;
    m.Orientation = v.Orientation;
    m.CmdFissaDown = CmdFissa->isDown();
    m.CmdEccentricoDown = CmdEccentrico->isDown();
    m.CmdCatturaDown = CmdCattura->isDown();
    m.CmdDigitaleDown = CmdDigitale->isDown();
    m.CmdProfiloDown = CmdProfilo->isDown();
    m.CmdZoomDown = CmdZoom->isDown();
    m.CapturePointSet = v.CapturePointSet;
    m.CapturePointX = v.CapturePointX;
    m.CapturePointY = v.CapturePointY;
    m.RadiusMode = v.RadiusMode;
    m.MmPerPixelD = v.MmPerPixelD;
    m.MmPerPixelL = v.MmPerPixelL;
    m.AngleTemplateOn = v.AngleTemplateOn;
    m.AngleTemplateDeg = v.AngleTemplateDeg;
    m.CircleTemplateOn = v.CircleTemplateOn;
    m.CircleTemplateRadiusPx = v.CircleTemplateRadiusPx;
    m.TangentClickState = v.TangentClickState;
    m.CircleClickState = v.CircleClickState;
    m.PointPixelX = v.PointPixelX;
    m.PointPixelY = v.PointPixelY;
    m.PanelGeneration = PanelGeneration;
}

void TFormMain::VLGenericFilter1ProcessData(const video::Frame &in, video::Frame &out, bool &sendOutput)
{
    sendOutput = true;
    // Each frame's results are posted, but a call is queued only when Post returns true. The
    // queued connection runs ApplyFrameResults from the event loop of the window's thread, so the
    // widgets are not touched from inside the frame handler.
    if (FrameResultsBox.Post(FrameHandling.ProcessData(in, out, FrameModes)))
        QMetaObject::invokeMethod(this, [this] { ApplyFrameResults(); }, Qt::QueuedConnection);
}

void TFormMain::ApplyFrameResults()
{
    FrameResultsMailbox::Delivery d = FrameResultsBox.Take();
    // Newest may be empty, and then the gauges and the edge values in Variabili stay as they are.
    // It is a single set of results, whereas the loop over Items further down handles each
    // snapshot and profile capture in the delivery.
    if (d.Newest) {
        const FrameResults &r = *d.Newest;
        TVariabili &v = Variabili;
        v.EdgeColumn = r.EdgeColumn;
        v.EdgeRow = r.EdgeRow;
        v.OuterColumn = r.OuterColumn;
        v.EccentricHeight = r.EccentricHeight;

        // Values and colours held as optionals are written only when the frame supplied them;
        // otherwise the gauge keeps its last reading. Caption, limits and visibility are set each
        // time.
        if (r.DistanzaRValue) DistanzaR->setValue(*r.DistanzaRValue);
        if (r.DistanzaRHandColor) DistanzaR->setHandColor(*r.DistanzaRHandColor);
        DistanzaR->setCaption(r.DistanzaRCaption);
        DistanzaR->setLimits(r.DistanzaRMinimum, r.DistanzaRMaximum);
        DistanzaR->setVisible(r.DistanzaRVisible);
        if (r.DistanzaLValue) DistanzaL->setValue(*r.DistanzaLValue);
        if (r.DistanzaLHandColor) DistanzaL->setHandColor(*r.DistanzaLHandColor);
        DistanzaL->setVisible(r.DistanzaLVisible);
        if (r.FuocoValue) {
            // The limits come with the focus value and are set before it, so the value is placed
            // on the scale it belongs to.
            Fuoco->setLimits(r.FuocoMinimum, r.FuocoMaximum);
            Fuoco->setValue(*r.FuocoValue);
        }
        QuotaX->setSegmentColor(r.QuotaXSegmentColor);
        QuotaX->setCentreColor(r.QuotaXCentreColor);
        if (r.QuotaYSegmentColor) QuotaY->setSegmentColor(*r.QuotaYSegmentColor);
        if (r.QuotaYCentreColor) QuotaY->setCentreColor(*r.QuotaYCentreColor);
        ApplyValuePanels(r);
    }
    for (FrameItems &item : d.Items) {
        if (item.Snapshot) SnapshotDelivered(*item.Snapshot);
        if (item.ProfileCapture) ProfileCaptureDelivered(*item.ProfileCapture);
    }
    // Settings that other handlers changed without telling the record reach the next frame.
    SyncFrameModes();
}

// ---- Orientation and eccentric mode ----

void TFormMain::setOrientationByButton(int orientation)
{
    // Variabili is written as well as the record, because the next SyncFrameModes copies
    // Orientation from Variabili and would otherwise bring the old one back. A code without a
    // button leaves the status caption unchanged.
    Variabili.Orientation = orientation;
    if (forms::SpeedButton *b = orientationButton(orientation)) StatoOrienta->setCaption(b->hint());
    FrameModes.Change([&](::FrameModes &m) { m.Orientation = orientation; });
}

// The codes 1 to 3 belong to the three buttons that CmdEccentricoClick counts as right; 4 to 6
// belong to the others.
void TFormMain::CmdAltoDxClick() { setOrientationByButton(1); }
void TFormMain::CmdBassoDXClick() { setOrientationByButton(2); }
void TFormMain::CmdCentroDXClick() { setOrientationByButton(3); }
void TFormMain::CmdAltoSxClick() { setOrientationByButton(4); }
void TFormMain::CmdBassoSxClick() { setOrientationByButton(5); }
void TFormMain::CmdCentroSxClick() { setOrientationByButton(6); }

void TFormMain::CmdEccentricoClick()
{
    // The button has already changed state when this handler runs, so isDown() is the new mode.
    const bool on = CmdEccentrico->isDown();
    // 1: toolbar pictures 33 (down) and 18 (up)
    CmdEccentrico->setImageIndex(on ? 33 : 18);
    PutHintInStatus(CmdEccentrico, on);
    // 2
    const bool right = CmdAltoDx->isDown() || CmdBassoDX->isDown() || CmdCentroDX->isDown();
    // 3
    CmdFissa->setDown(!on);
    SetCrossHairHint();
    // 4
    LblQy->setCaption(on ? QStringLiteral("H") : QStringLiteral("L"));
    // The reset travels in the frame record together with the new button states. Its start value
    // depends on the side: with CmdBassoDX down it is NoEdgeRight, with CmdBassoSx down it is 0.
    ChangeFrameModes([&](::FrameModes &m) {
        m.OuterColumnResetRequested = true;
        m.OuterColumnResetValue = right ? NoEdgeRight : 0;
    });
}

// ---- Chain handlers ----

void TFormMain::SizeTeleChange() { Chain->SizeTeleChange(SizeTele->value()); }

void TFormMain::CmdTeleClick()
{
    QString reply;
    // The poll stays off during the exchange so that its own commands do not come between this
    // command and its reply.
    RtCk->setEnabled(false);
    if (CmdTele->isDown()) {
        SendMachineCommand(*ComPort2, QStringLiteral("PW10\r"), reply);
        ApplyPictureSettings(Variabili.ViewSettings);
    } else {
        // The level is appended to the same command that the other branch sends with 0: a LedLevel
        // of 5 gives PW15 and a carriage return.
        SendMachineCommand(*ComPort2, QStringLiteral("PW1") + Variabili.LedLevel + QLatin1Char('\r'), reply);
        ApplyPictureSettings(Variabili.CaptureSettings);
    }
    RtCk->setEnabled(true);
}

void TFormMain::ConCameraClick()
{
    // The camera is closed while the capture settings are put in place and is then opened again.
    Chain->camera.close();
    ApplyPictureSettings(Variabili.CaptureSettings);
    Chain->camera.open();
}

void TFormMain::CmdVisToolClick()
{
    const TVariabili &v = Variabili;
    // Whether the view opens or closes is decided by VisqT being visible, not by the state of
    // CmdVisTool.
    if (VisqT->isVisible()) {
        // 1
        ImmaginePausa->hide();
        Panel1->show();
        for (QWidget *w : std::initializer_list<QWidget *>{VisqT, VisUte, PnlComUte, Ezoom, StatoT, StatoOrientaT}) w->hide();
        UdZoom->hide();
        UdZoom->setEnabled(false);
        // 2
        CmdGon->setDown(false);
        RotGon->setEnabled(false);
        UdGon->setEnabled(false);
        CmdBmp->setDown(false);
        RotBmp->setEnabled(false);
        UdBmp->setEnabled(false);
        // The rotation controls were released and disabled above, so the tool view opens with them
        // off the next time.
        Chain->ToolViewOff();
        return;
    }
    // 1
    LblQy->setCaption(QStringLiteral("L"));
    // VisUte is placed first because the panels below take their positions from its geometry.
    VisUte->setGeometry(QRect(ToolViewPlace, ToolViewSize));
    VisqT->move(VisUte->x() + 7, VisUte->height() - VisqT->height() / 2);
    StatoOrientaT->move(VisUte->x(), VisUte->y());
    StatoT->move(VisUte->x(), VisUte->y() + StatoOrientaT->height() + 1);
    PnlComUte->move(VisUte->x() + VisUte->width() - PnlComUte->width(), VisUte->y());
    // 2
    Chain->ToolViewOn(v.FullToolHandling);
    // 3
    if (TimerLuce->enabled()) {
        // The live tool view is shown only while TimerLuce is enabled. Otherwise ImmaginePausa is
        // shown and Panel1 is hidden, which the closing branch undoes.
        VisUte->show();
        VisUte->raise();
    } else {
        VisUte->hide();
        ImmaginePausa->show();
        ImmaginePausa->raise();
        Panel1->hide();
    }
    // 4
    VisqT->show();
    StatoOrientaT->show();
    PnlComUte->show();
    // The raising comes after that of VisUte or ImmaginePausa, since whichever was raised last
    // lies on top of its siblings.
    for (QWidget *w : std::initializer_list<QWidget *>{VisqT, StatoOrientaT, PnlComUte}) w->raise();
    VisMacchinaT->setCaption(VisMacchina->caption());
    // Without full tool handling StatoT stays hidden and a fixed hint text stands in for the
    // orientation; otherwise both captions are copied from the main view as they are at this
    // moment.
    if (!v.FullToolHandling) {
        StatoOrientaT->setCaption(v.HintTexts[17]);
    } else {
        StatoT->show();
        StatoT->raise();
        StatoT->setCaption(Stato->caption());
        StatoOrientaT->setCaption(StatoOrienta->caption());
    }
}

void TFormMain::CmdOpenBmpClick()
{
    // 1
    forms::FileDialogRequest req;
    req.defaultExt = QStringLiteral(".bmp");
    req.fileName = QStringLiteral("*.bmp");
    req.filter = QStringLiteral("Bitmaps (*.bmp)");
    // 2
    Chain->Mixer.setChannelEnabled(ChannelBitmap, false);
    const forms::FileDialogResult chosen = forms::dialogs().openFile(req);
    if (!chosen.accepted()) return;
    // 3: exactly ".bmp"
    const QString name = QFileInfo(chosen.fileName).fileName();
    const int dot = name.lastIndexOf(QLatin1Char('.'));
    // The comparison is case-sensitive and looks at the last dot only: "a.b.bmp" passes, while
    // "a.BMP", "a.bmp.txt" and a name without a dot are refused with a message.
    if (dot < 0 || name.mid(dot) != QStringLiteral(".bmp")) {
        forms::dialogs().showMessage(Variabili.HintTexts[70]);
        return;
    }
    // 4
    UdZoom->blockSignals(true);
    // The zoom goes back to 0 for the new picture. With signals on, UdZoomChangingEx would resize
    // the bitmap before the new one is loaded.
    UdZoom->setValue(0);
    UdZoom->blockSignals(false);
    QString error;
    // On failure the file caption and the state of CmdBmp are left as they were.
    if (!Chain->LoadBitmap(chosen.fileName, &error)) {
        reportError(error);
        return;
    }
    LblFileBmp->setCaption(name);
    CmdBmp->setEnabled(true);
    // 5: LoadBitmap gave ResizeBmp the picture's own size.
    Ezoom->setText(QString::number(UdZoom->value()));
    // 6
    UdBmp->setEnabled(false);
    // Loading alone does not show the picture; CmdBmpClick switches its channel on.
    Chain->Mixer.setChannelEnabled(ChannelBitmap, false);
}

void TFormMain::CmdBmpClick()
{
    if (!CmdBmp->isDown()) {
        RotBmp->setEnabled(false);
        UdBmp->setEnabled(false);
        Chain->Mixer.setChannelEnabled(ChannelBitmap, false);
        UdZoom->hide();
        UdZoom->setEnabled(false);
        Ezoom->hide();
        return;
    }
    RotBmp->setEnabled(true);
    UdBmp->setEnabled(true);
    Chain->Mixer.setChannelEnabled(ChannelBitmap, true);
    UdZoom->show();
    UdZoom->setEnabled(true);
    Ezoom->show();
    Ezoom->setEnabled(true);
    // UdZoom keeps its value while hidden, so the picture comes back at the last zoom: with 20 set
    // before switching off, 20 is applied again.
    Chain->ResizeBitmapForZoom(UdZoom->value());
    Ezoom->setText(QString::number(UdZoom->value()));
}

void TFormMain::UdZoomChangingEx(int newValue)
{
    // The argument is the whole zoom setting from -50 to 50, not a difference from the previous
    // one.
    Chain->ResizeBitmapForZoom(newValue);
    Ezoom->setText(QString::number(newValue));
}

void TFormMain::UdBmpChangingEx(int newValue)
{
    RotBmp->setText(QString::number(newValue));
    // The angle is absolute: stepping from 3 to 4 shows "4" and sets the rotation to 4, so
    // repeated steps do not add up.
    Chain->RuotaBmp.setAngle(newValue);
}

void TFormMain::UdGonChangingEx(int newValue)
{
    RotGon->setText(QString::number(newValue));
    // Works like UdBmpChangingEx but turns the goniometer overlay, within the range -90 to 90
    // given to UdGon.
    Chain->RuotaGoniometro.setAngle(newValue);
}
