// The measuring aids of the main window: the mode buttons, the template menu of CmdAngolo,
// the clicks on the picture that place points, the value panels under it and the zoom
// window. The drawing itself is the frame handler's (MeasuringOverlays); everything here
// runs on the main thread except FilterZoomProcessData.
#include "common/Variabili.h"
#include "forms/DialogService.h"
#include "forms/NumberText.h"
#include "video/Instruments.h"
#include "video/VideoView.h"
#include "windows/main/main.h"

#include <QLineEdit>
#include <QSpinBox>
#include <cmath>

namespace {

// The caption of the template input boxes.
const QString TemplateInputCaption = QStringLiteral("Velmora 1.51  by Zenk System 2023");

// VisTele shows the 1024 x 768 frame at 501 x 376.
constexpr int ViewWidth = 501, ViewHeight = 376;
// Scales a view column to a frame column and cuts off the fraction: 250 gives 250 * 1024 / 501 =
// 510.98, so 510. The last column, 500, gives 1021.
int frameColumn(int x) { return int(std::trunc(x * 1024.0 / ViewWidth)); }
int frameRow(int y) { return int(std::trunc(y * 768.0 / ViewHeight)); }

// Group indices that make the mode buttons toggles of their own.
enum ModeGroup { GroupDigitale = 25, GroupTangenza, GroupProfilo, GroupCattura, GroupZoom };

// Toolbar pictures of the mode buttons.
enum ModeImage { ImageEccentricoUp = 18, ImageTangenzaUp = 30, ImageTangenzaDown = 32 };

// The platform's error box for a text that is no number.
void reportNotANumber(const QString &text)
{
    forms::dialogs().message(forms::NotAFloatText(text), Variabili.ProgramTitle,
                             forms::MsgButtons::Ok, forms::MsgIcon::Error);
}

// An input box for a template value; Cancel gives the default back. False when the text
// is no number (reported).
bool askTemplateValue(const QString &prompt, double current, double &value)
{
    // The same separator writes the proposal and reads the answer, so a proposal accepted
    // unchanged can be parsed.
    const QChar sep = forms::LocaleDecimalSeparator();
    const QString proposed = forms::GeneralNumberText(current, sep);
    // Cancel goes on with the proposed value just like OK, so the caller switches its template on
    // in that case too.
    const QString text = forms::dialogs().input(TemplateInputCaption, prompt, proposed).value_or(proposed);
    if (forms::TryParseTypedNumber(text, sep, value)) return true;
    reportNotANumber(text);
    return false;
}

void setPoint(TVariabili &v, int n, int x, int y)
{
    v.PointPixelX[std::size_t(n)] = x;
    v.PointPixelY[std::size_t(n)] = y;
}

void clearPoints(TVariabili &v)
{
    // -1 means "not placed". The tangents use all four points, the circle the first three.
    for (int n = 1; n <= 4; ++n) setPoint(v, n, -1, -1);
}

} // namespace

void TFormMain::buildModeControls()
{
    // Value panels under the picture and its deviation gauge: first and second tangent angle,
    // three-point radius.
    int x = VisTele->x();
    // The panels are 120 wide with a gap of 6, hence the step of 126. They start hidden; the first
    // click of a tangent or circle sequence shows them.
    for (forms::Panel **p : {&ValoreM1, &ValoreM2, &ValoreM3}) {
        *p = new forms::Panel(Panel1);
        (*p)->setGeometry(x, DistanzaL->geometry().bottom() + 4, 120, 22);
        (*p)->hide();
        x += 126;
    }
    ValoreM1->setObjectName(QStringLiteral("ValoreM1"));
    ValoreM2->setObjectName(QStringLiteral("ValoreM2"));
    ValoreM3->setObjectName(QStringLiteral("ValoreM3"));

    // The template menu, items in their order.
    MenuAngolo = new QMenu(this);
    auto item = [&](const QString &caption, void (TFormMain::*handler)()) {
        QAction *a = MenuAngolo->addAction(caption);
        // The handler is captured by value, because the connection outlives this local helper and
        // its parameters.
        connect(a, &QAction::triggered, this, [this, handler] { (this->*handler)(); });
        return a;
    };
    gradi15 = item(QStringLiteral("15 \u00B0"), &TFormMain::gradi15Click);
    gradi30 = item(QStringLiteral("30 \u00B0"), &TFormMain::gradi30Click);
    gradi45 = item(QStringLiteral("45 \u00B0"), &TFormMain::gradi45Click);
    gradi60 = item(QStringLiteral("60 \u00B0"), &TFormMain::gradi60Click);
    GradiTAs = item(QStringLiteral("@....."), &TFormMain::GradiTAsClick);
    DeleteAng = item(QStringLiteral("Delete"), &TFormMain::DeleteAngClick);
    N1 = MenuAngolo->addSeparator();   // the designed caption "-": a line without text
    R021 = item(QStringLiteral("R=0,2"), &TFormMain::R021Click);
    R041 = item(QStringLiteral("R=0,4"), &TFormMain::R041Click);
    R081 = item(QStringLiteral("R=0.8"), &TFormMain::R081Click);
    R101 = item(QStringLiteral("R=1,0"), &TFormMain::R101Click);
    R121 = item(QStringLiteral("R=1,2"), &TFormMain::R121Click);
    R141 = item(QStringLiteral("R=1,4"), &TFormMain::R141Click);
    R201 = item(QStringLiteral("R=2,0"), &TFormMain::R201Click);
    CerchioTas = item(QStringLiteral("R....."), &TFormMain::CerchioTasClick);
    DeleteCer = item(QStringLiteral("Delete"), &TFormMain::DeleteCerClick);
    CmdAngolo->setMenu(MenuAngolo);
    // The arrow opens the templates; the body of the button runs CmdAngoloClick, which switches an
    // angle template off.
    CmdAngolo->setPopupMode(QToolButton::MenuButtonPopup);

    // Toggles: each stays down until clicked again.
    const std::pair<forms::SpeedButton *, int> toggles[] = {
        {CmdDigitale, GroupDigitale}, {CmdTangenza, GroupTangenza}, {CmdProfilo, GroupProfilo},
        {CmdCattura, GroupCattura},   {CmdZoom, GroupZoom}};
    for (const auto &[b, group] : toggles) {
        // A group number of its own keeps one button from releasing another, and setAllowAllUp
        // lets a second click raise it.
        b->setGroupIndex(group);
        b->setAllowAllUp(true);
    }
    CmdEccentrico->setImageIndex(ImageEccentricoUp);
    CmdTangenza->setImageIndex(ImageTangenzaUp);

    CmdFissa->onClick = [this] { CmdFissaClick(); };
    CmdProfilo->onClick = [this] { CmdProfiloClick(); };
    CmdCattura->onClick = [this] { CmdCatturaClick(); };
    CmdTangenza->onClick = [this] { CmdTangenzaClick(); };
    CmdAngolo->onClick = [this] { CmdAngoloClick(); };
    CmdGon->onClick = [this] { CmdGonClick(); };
    // No handlers of their own: the frame handlers look at whether they are down.
    CmdDigitale->onClick = [this] { ChangeFrameModes(); };
    CmdZoom->onClick = [this] { ChangeFrameModes(); };

    VisTele->onMouseDown = [this](Qt::MouseButton b, int px, int py) { VisTeleMouseDown(b, px, py); };
    VisTele->onMouseMove = [this](int px, int py) { VisTeleMouseMove(px, py); };
    forms::SetKeyPressHandler(RotBmp, [this](QChar &k) { RotBmpKeyPress(k); });
    // Ezoom shares the filter of RotBmp: both refuse typed keys.
    forms::SetKeyPressHandler(Ezoom, [this](QChar &k) { RotBmpKeyPress(k); });
    forms::SetKeyPressHandler(RotGon, [this](QChar &k) { RotGonKeyPress(k); });

    // This callback does not run on the main thread, so it must not touch widgets directly.
    Chain->FilterZoom.setOnProcessData(
        [this](const video::Frame &in, video::Frame &out, bool &send) { FilterZoomProcessData(in, out, send); });

    buildDistanceControls();
}

void TFormMain::ChangeFrameModes(const std::function<void(::FrameModes &)> &alsoChange)
{
    // Counted up with each change, so that ApplyValuePanels can drop results computed from older
    // modes.
    ++PanelGeneration;
    FrameModes.Change([&](::FrameModes &m) {
        // The modes are filled first and alsoChange runs after that, so its values win. Both
        // happen within one Change call, and the reader gets them together.
        FillFrameModes(m);
        if (alsoChange) alsoChange(m);
    });
}

// ---- Status texts ----

void TFormMain::PutHintInStatus(forms::SpeedButton *b, bool on)
{
    // The hint itself is the key for removing it later, so it must still be the same text then.
    if (on) Stato->setCaption(b->hint() + QLatin1Char(' ') + Stato->caption());
    else RemoveFromStatus(b->hint());
}

void TFormMain::SwitchEccentricOff()
{
    CmdEccentrico->setDown(false);
    CmdEccentrico->setImageIndex(ImageEccentricoUp);
    RemoveFromStatus(CmdEccentrico->hint());
}

void TFormMain::SetCrossHairHint()
{
    // The old hint has to leave the status line before setHint replaces it; afterwards its text
    // could no longer be found there. Text 17 belongs to the pressed button, text 64 to the raised
    // one.
    RemoveFromStatus(CmdFissa->hint());
    CmdFissa->setHint(Variabili.HintTexts[CmdFissa->isDown() ? 17 : 64]);
    PutHintInStatus(CmdFissa, true);
}

// ---- Mode buttons ----

void TFormMain::CmdFissaClick()
{
    // The eccentric mode and the fixed cross-hair exclude each other, as do the eccentric mode and
    // the profile.
    SwitchEccentricOff();
    LblQy->setCaption(QStringLiteral("L"));
    SetCrossHairHint();
    ChangeFrameModes();
}

void TFormMain::CmdProfiloClick()
{
    SwitchEccentricOff();
    PutHintInStatus(CmdProfilo, CmdProfilo->isDown());
    LblQy->setCaption(QStringLiteral("L"));
    // The reset request travels in the same change as the new button state, so the handler does
    // not see one without the other.
    ChangeFrameModes([](::FrameModes &m) { m.RowProfileResetRequested = true; });
}

void TFormMain::CmdCatturaClick()
{
    // A capture point from an earlier use is forgotten on pressing as well as on releasing; a new
    // left click has to set it.
    Variabili.CapturePointSet = false;
    ChangeFrameModes();
}

void TFormMain::CmdTangenzaClick()
{
    const bool on = CmdTangenza->isDown();
    CmdTangenza->setImageIndex(on ? ImageTangenzaDown : ImageTangenzaUp);
    PutHintInStatus(CmdTangenza, on);
    // The distance panel and the tangent clicks share the PointPixel arrays, so the panel closes,
    // its picture mode ends and all points are cleared.
    VisDistanza->hide();
    TVariabili &v = Variabili;
    // With both states at 0 the next click decides: the left button starts the tangents, the right
    // one the circle.
    v.TangentClickState = 0;
    v.CircleClickState = 0;
    for (forms::Panel *p : {ValoreM1, ValoreM2, ValoreM3}) p->hide();
    clearPoints(v);
    ChangeFrameModes([](::FrameModes &m) { m.DistancePictureMode = false; });
}

void TFormMain::CmdAngoloClick()
{
    // With only a circle template on, this click changes nothing; that template goes through a
    // Delete item of the menu or by choosing an angle.
    if (Variabili.AngleTemplateOn) TemplatesOff();
}

void TFormMain::CmdGonClick()
{
    const bool on = CmdGon->isDown();
    RotGon->setEnabled(on);
    UdGon->setEnabled(on);
    // The mixer channel is switched directly, so no ChangeFrameModes is needed here.
    Chain->Mixer.setChannelEnabled(ChannelGoniometer, on);
}

// ---- Templates ----

void TFormMain::SetAngleTemplate(double degrees)
{
    TVariabili &v = Variabili;
    v.AngleTemplateDeg = degrees;
    v.AngleTemplateOn = true;
    // Only one template is on at a time: this method and SetCircleTemplate each switch the other's
    // off.
    v.CircleTemplateOn = false;
    ChangeFrameModes();
}

void TFormMain::SetCircleTemplate(double millimetres)
{
    TVariabili &v = Variabili;
    // Millimetres to pixels; the absolute value gives a positive radius whatever the sign of the
    // scale. 0.4 mm at 0.02 mm per pixel is 20 pixels. MmPerPixelL must not be zero.
    v.CircleTemplateRadiusPx = std::abs(millimetres / v.MmPerPixelL);
    v.CircleTemplateOn = true;
    v.AngleTemplateOn = false;
    ChangeFrameModes();
}

void TFormMain::TemplatesOff()
{
    // The last angle and radius are kept, and the input boxes propose them next time.
    Variabili.AngleTemplateOn = false;
    Variabili.CircleTemplateOn = false;
    ChangeFrameModes();
}

void TFormMain::gradi15Click() { SetAngleTemplate(15); }
void TFormMain::gradi30Click() { SetAngleTemplate(30); }
void TFormMain::gradi45Click() { SetAngleTemplate(45); }
void TFormMain::gradi60Click() { SetAngleTemplate(60); }

void TFormMain::GradiTAsClick()
{
    double degrees = 0;
    if (askTemplateValue(QStringLiteral("@ "), Variabili.AngleTemplateDeg, degrees)) SetAngleTemplate(degrees);
}

void TFormMain::DeleteAngClick() { TemplatesOff(); }
void TFormMain::R021Click() { SetCircleTemplate(0.2); }
void TFormMain::R041Click() { SetCircleTemplate(0.4); }
void TFormMain::R081Click() { SetCircleTemplate(0.8); }
void TFormMain::R101Click() { SetCircleTemplate(1.0); }
void TFormMain::R121Click() { SetCircleTemplate(1.2); }
void TFormMain::R141Click() { SetCircleTemplate(1.4); }
void TFormMain::R201Click() { SetCircleTemplate(2.0); }

void TFormMain::CerchioTasClick()
{
    const TVariabili &v = Variabili;
    double mm = 0;
    // The radius is stored in pixels, so it is turned back into millimetres for the box: 20 pixels
    // at 0.02 mm per pixel are proposed as 0.4.
    if (askTemplateValue(QStringLiteral("R "), v.CircleTemplateRadiusPx * std::abs(v.MmPerPixelL), mm)) SetCircleTemplate(mm);
}

void TFormMain::DeleteCerClick() { TemplatesOff(); }

// ---- Mouse on the picture ----

void TFormMain::VisTeleMouseMove(int X, int Y)
{
    // Kept for VisTeleClick, which takes a distance point at the position of the last move.
    MouseFrameX = frameColumn(X);
    MouseFrameY = frameRow(Y);
}

void TFormMain::VisTeleMouseDown(Qt::MouseButton Button, int X, int Y)
{
    TVariabili &v = Variabili;
    const int a = frameColumn(X), b = frameRow(Y);
    if (Button == Qt::LeftButton) {
        // 1
        if (CmdTangenza->isDown() && v.TangentClickState == 0) {
            // The first left click of a sequence discards what a circle left behind, and its
            // points are then placed by the switch below in the same click.
            clearPoints(v);
            v.TangentClickState = 1;
            v.CircleClickState = 0;
            for (forms::Panel *p : {ValoreM1, ValoreM2}) {
                p->setCaption(QStringLiteral("@"));
                p->show();
            }
            ValoreM3->hide();
        }
        // 2
        int &s = v.TangentClickState;
        // The state names the point the next click places. From 1 it runs through 4, then cycles 5
        // to 8: the fourth click sets 5, the fifth replaces point 1 and sets 6. Points 1 and 2
        // form one pair, 3 and 4 the other; placing the first of a pair clears its second and
        // leaves the other pair standing.
        switch (s) {
        case 1:
        case 5:
            setPoint(v, 1, a, b);
            setPoint(v, 2, -1, -1);
            ++s;
            break;
        case 2:
        case 6:
            setPoint(v, 2, a, b);
            ++s;
            break;
        case 3:
        case 7:
            setPoint(v, 3, a, b);
            setPoint(v, 4, -1, -1);
            ++s;
            break;
        case 4:
        case 8:
            setPoint(v, 4, a, b);
            s = 5;
            break;
        default:
            break;
        }
        // A running tangent sequence ends the circle sequence, so the next right click starts a
        // circle from its first point. At 0 no tangents are being placed and the circle state is
        // left alone.
        if (s != 0) v.CircleClickState = 0;
        // 3
        if (CmdCattura->isDown()) {
            v.CapturePointX = a;
            v.CapturePointY = b;
            // Columns above 510 are replaced by their distance from 1024, rows above 330 by their
            // distance from 768: a click at (700, 500) is stored as (324, 268).
            if (v.CapturePointX > 510) v.CapturePointX = std::abs(1024 - a);
            if (v.CapturePointY > 330) v.CapturePointY = std::abs(768 - b);
            v.CapturePointSet = true;
        }
    } else if (Button == Qt::RightButton) {
        // 1
        if (CmdTangenza->isDown() && v.CircleClickState == 0) {
            // The first right click clears the tangent points and swaps the two angle panels for
            // the radius panel.
            clearPoints(v);
            v.CircleClickState = 1;
            v.TangentClickState = 0;
            ValoreM1->hide();
            ValoreM2->hide();
            ValoreM3->setCaption(QStringLiteral("R"));
            ValoreM3->show();
        }
        // 2
        int &s = v.CircleClickState;
        // Like the tangent states, but with three points: 1 to 3, then 4 to 6 in a cycle. The
        // first click of a round clears points 2 and 3, so a new circle needs three new clicks.
        switch (s) {
        case 1:
        case 4:
            setPoint(v, 1, a, b);
            setPoint(v, 2, -1, -1);
            setPoint(v, 3, -1, -1);
            ++s;
            break;
        case 2:
        case 5:
            setPoint(v, 2, a, b);
            setPoint(v, 3, -1, -1);
            ++s;
            break;
        case 3:
        case 6:
            setPoint(v, 3, a, b);
            s = 4;
            break;
        default:
            break;
        }
        if (s != 0) v.TangentClickState = 0;
    } else {
        // Other buttons place nothing, so the modes are not sent again.
        return;
    }
    ChangeFrameModes();
}

// ---- Key filters of the up-down edits ----

void TFormMain::RotBmpKeyPress(QChar &Key) { Key = QChar(); }
// Each typed key is replaced by the null character, digits included.
void TFormMain::RotGonKeyPress(QChar &Key) { Key = QChar(); }

// ---- Value panels ----

void TFormMain::ApplyValuePanels(const FrameResults &r)
{
    // What a frame drawn before the main thread's last change set is out of date.
    if (r.PanelGeneration < PanelGeneration) return;
    // Results of the current generation pass the test above; only older ones are dropped.
    const std::pair<forms::Panel *, const ValuePanelResult *> panels[] = {
        {ValoreM1, &r.ValoreM1}, {ValoreM2, &r.ValoreM2}, {ValoreM3, &r.ValoreM3}};
    for (const auto &[panel, result] : panels) {
        // Caption and visibility are optional: one the frame did not set leaves the panel as it
        // is.
        if (result->Caption) panel->setCaption(*result->Caption);
        if (result->Visible) panel->setVisible(*result->Visible);
    }
    // Stored in Variabili, so CerchioTasClick proposes the radius the frame handler has set.
    if (r.CircleTemplateRadiusPx) Variabili.CircleTemplateRadiusPx = *r.CircleTemplateRadiusPx;
}

// ---- Zoom ----

void TFormMain::FilterZoomProcessData(const video::Frame &in, video::Frame &out, bool &sendOutput)
{
    sendOutput = true;
    // One copy serves the whole frame, so the place of the window and the block copied for it come
    // from the same state.
    const ::FrameModes m = FrameModes.Copy();
    // -1 tells ApplyZoomView to hide the window.
    const int left = m.CmdZoomDown ? ZoomViewLeft(m.RightSide()) : -1;
    if (m.CmdZoomDown) CopyZoomBlock(in, out);
    // Queued to the main thread, where widgets may be touched. The position is captured by value
    // because this call returns before the lambda runs.
    QMetaObject::invokeMethod(this, [this, left] { ApplyZoomView(left); }, Qt::QueuedConnection);
}

void TFormMain::ApplyZoomView(int left)
{
    if (left < 0) {
        VisZoom->hide();
        return;
    }
    // Only the column changes; the window keeps its row.
    VisZoom->move(left, VisZoom->y());
    VisZoom->show();
    VisZoom->raise();
}
