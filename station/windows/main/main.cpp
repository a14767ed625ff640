/*
 * Builds the main window, starts the station in numbered stages and shuts it down in a fixed
 * order. The constructor first creates the controls and the serial port, then FormCreate reads the
 * settings into Variabili, sets up the video, opens the databases and ends either offline or with
 * the controller port opened. Other windows reach this one and its camera through MainWindow.
 * Closing passes through closeEvent, which asks the user and then runs FormClose; shutdownDone_
 * makes sure the shutdown runs at most once.
 */
#include "windows/main/main.h"

#include "common/SettingFiles.h"
#include "common/Sottoprogrammi.h"
#include "common/Variabili.h"
#include "forms/DialogService.h"
#include "link/ControllerLink.h"

#include <QApplication>
#include <QCloseEvent>
#include <QWheelEvent>
#include <QDir>
#include <QGuiApplication>
#include <QPainter>
#include <QScreen>
#include <QThread>

TFormMain *FormMain = nullptr;

// Null before the window is built and after it is destroyed, so callers must test the result.
MainWindowLink *MainWindow() { return FormMain; }

namespace {

// The still pictures that come with the main window: the offline picture and the pause picture.
QPixmap paintedPicture(int w, int h, const QColor &back, const QString &text)
{
    QPixmap p(w, h);
    p.fill(back);
    QPainter g(&p);
    g.setPen(QColor(230, 230, 230));
    QFont f = g.font();
    // The letters grow with the picture: 55 pixels for a height of 440, 90 for 720.
    f.setPixelSize(h / 8);
    f.setBold(true);
    g.setFont(f);
    g.drawText(p.rect(), Qt::AlignCenter, text);
    return p;
}

forms::SpeedButton *makeButton(QWidget *parent, const QString &text, int x, int y, int w = 40, int h = 30)
{
    auto *b = new forms::SpeedButton(parent);
    b->setText(text);
    b->setGeometry(x, y, w, h);
    return b;
}

} // namespace

TFormMain::TFormMain(QWidget *parent) : QWidget(parent)
{
    // Set before the steps below, so that code they call already finds the window through
    // MainWindow. FormCreate uses the controls and the port, so buildControls must come first.
    FormMain = this;
    setObjectName(QStringLiteral("FormMain"));
    resize(1280, 696);   // whole on a 1366 x 768 screen beside a desktop panel
    buildControls();
    FormCreate();
}

TFormMain::~TFormMain()
{
    // ComPort2 is deleted together with the window, so the shared pointer must not go on pointing
    // at it. A port that someone else has registered is left alone.
    if (MachinePort() == ComPort2.get()) SetMachinePort(nullptr);
    if (FormMain == this) FormMain = nullptr;
}

void TFormMain::buildControls()
{
    // Toolbar along the top, each caption whole on its button.
    int x = 8;
    // Each call takes the next place, so the order of the calls is the order on screen. The step
    // of 48 leaves 2 pixels between buttons: the first stands at 8, the second at 56, the
    // sixteenth at 728.
    auto tool = [&](const QString &text) { auto *b = makeButton(this, text, x, 4, 46); x += 48; return b; };
    CMdMacchina = tool(QStringLiteral("Mac"));
    CmdMagazzino = tool(QStringLiteral("Mag"));
    CmdDIretta = tool(QStringLiteral("Dir"));
    CmdHome = tool(QStringLiteral("Home"));
    CmdPrint = tool(QStringLiteral("Print"));
    CmdVisTool = tool(QStringLiteral("Tool"));
    CmdTele = tool(QStringLiteral("Tele"));
    CmdImposta = tool(QStringLiteral("Set"));
    CmdBalluff = tool(QStringLiteral("Tag"));
    CmdExe = tool(QStringLiteral("Exe"));
    CmdAutocad = tool(QStringLiteral("Dxf"));
    CmdCalc = tool(QStringLiteral("Calc"));
    CmdHelp = tool(QStringLiteral("?"));
    CmdInvioCnc = tool(QStringLiteral("Cnc"));
    ConCamera = tool(QStringLiteral("Cam"));
    ConCamera->setHint(QStringLiteral("Camera ON"));
    CmdFine = tool(QStringLiteral("Exit"));
    // The buttons that may all be up each have a group number used by no other button here, so
    // pressing one has no effect on the rest through the group.
    CmdTele->setGroupIndex(20);
    CmdTele->setAllowAllUp(true);
    CmdVisTool->setGroupIndex(21);
    CmdVisTool->setAllowAllUp(true);

    // Measuring modes, right of the picture and clear of the tool view.
    int y = 74;
    // Works downwards like the toolbar does sideways: 28 high in steps of 30 from 74, so the
    // fourteenth button ends at 492.
    auto mode = [&](const QString &text) { auto *b = makeButton(this, text, 870, y, 60, 28); y += 30; return b; };
    CmdFissa = mode(QStringLiteral("Fix"));
    CmdEccentrico = mode(QStringLiteral("Ecc"));
    CmdZoom = mode(QStringLiteral("Zoom"));
    CmdDistanza = mode(QStringLiteral("Dist"));
    CmdAngolo = mode(QStringLiteral("Ang"));
    CmdDigitale = mode(QStringLiteral("Dig"));
    CmdTangenza = mode(QStringLiteral("Tan"));
    CmdProfilo = mode(QStringLiteral("Prof"));
    CmdCattura = mode(QStringLiteral("Region"));     // the search region from a clicked point
    CmdSalvaFileBmp = mode(QStringLiteral("Photo"));  // saves the camera picture
    CmdClear = mode(QStringLiteral("Clr"));
    CmdGon = mode(QStringLiteral("Gon"));
    CmdBmp = mode(QStringLiteral("Bmp"));
    CmdOpenBmp = mode(QStringLiteral("Open"));
    CmdFissa->setGroupIndex(1);
    CmdFissa->setAllowAllUp(true);
    CmdGon->setGroupIndex(22);
    CmdGon->setAllowAllUp(true);
    CmdBmp->setGroupIndex(23);
    CmdBmp->setAllowAllUp(true);

    // Orientation buttons, one group.
    int ox = 936, oy = 74;
    // These six share group 2 and are created in the order of the orientation values 1 to 6 used
    // by orientationButton.
    auto orient = [&](const QString &text) {
        auto *b = makeButton(this, text, ox, oy, 40, 28);
        b->setGroupIndex(2);
        oy += 30;
        return b;
    };
    CmdAltoDx = orient(QStringLiteral("AD"));
    CmdBassoDX = orient(QStringLiteral("BD"));
    CmdCentroDX = orient(QStringLiteral("CD"));
    CmdAltoSx = orient(QStringLiteral("AS"));
    CmdBassoSx = orient(QStringLiteral("BS"));
    CmdCentroSx = orient(QStringLiteral("CS"));

    // Tool list commands, under the list.
    int lx = 1106;
    auto listCmd = [&](const QString &text) { auto *b = makeButton(this, text, lx, 410, 48, 28); lx += 50; return b; };
    CmdInserisce = listCmd(QStringLiteral("Ins"));
    CmdModifica = listCmd(QStringLiteral("Mod"));
    CmdCancella = listCmd(QStringLiteral("Del"));
    CmdScaricaMaga = listCmd(QStringLiteral("Store"));
    CmdOk = makeButton(this, QStringLiteral("OK"), 980, 700, 60, 28);
    CmdAnnulla = makeButton(this, QStringLiteral("Cancel"), 1044, 700, 60, 28);

    // The status panels under the measuring panel.
    Stato = new forms::Panel(this);
    Stato->setGeometry(8, 566, 500, 22);
    StatoOrienta = new forms::Panel(this);
    StatoOrienta->setGeometry(8, 592, 500, 22);
    StatoT = new forms::Panel(this);
    StatoT->setGeometry(8, 41, 254, 22);
    StatoT->hide();
    StatoOrientaT = new forms::Panel(this);
    StatoOrientaT->setGeometry(8, 64, 254, 22);
    StatoOrientaT->hide();

    // The measuring panel: the live view with the still picture beneath it, the deviation
    // gauges and the value panels; beside it the axis display. All of it lies where the tool
    // view covers it.
    Panel1 = new QWidget(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setGeometry(0, 41, 575, 518);
    Image1 = new TImage(Panel1);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setGeometry(18, 46, 552, 435);
    // Stays hidden and serves as the store of the offline picture, which startOffline and
    // offlineFallback copy into Image1.
    DemoImage = new TImage(this);
    DemoImage->setGeometry(18, 46, 550, 440);
    DemoImage->setPicture(paintedPicture(550, 440, QColor(40, 60, 90), QStringLiteral("DEMO")));
    DemoImage->hide();
    ImmaginePausa = new TImage(this);
    ImmaginePausa->setPicture(paintedPicture(960, 720, QColor(30, 30, 30), QStringLiteral("PAUSE")));
    ImmaginePausa->hide();

    // The value labels: sunken, painted by their parent.
    const auto sunkenLabel = [](QWidget *parent, const QString &caption, QRect at) {
        auto *l = new forms::Label(parent);
        l->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        l->setCaption(caption);
        l->setGeometry(at);
        return l;
    };
    LblQx = sunkenLabel(this, QStringLiteral("D"), QRect(580, 404, 30, 40));
    LblQy = sunkenLabel(this, QStringLiteral("L"), QRect(580, 454, 30, 40));
    LblNero = sunkenLabel(this, QString(), QRect(575, 400, 285, 150));
    // This label surrounds the D and L labels and is created after them, so without lowering it
    // would lie on top and cover them.
    LblNero->lower();
    VisMacchina = new TDisplay(this);
    VisMacchina->setGeometry(580, 556, 278, 24);

    // The tool view's gauges, within the width of the tool view.
    VisqT = new QWidget(this);
    VisqT->resize(ToolViewSize.width() - 9, 58);
    VisqT->hide();
    LblQxT = sunkenLabel(VisqT, QStringLiteral("D"), QRect(4, 8, 24, 40));
    LblQyT = sunkenLabel(VisqT, QStringLiteral("L"), QRect(480, 8, 24, 40));
    VisMacchinaT = new TDisplay(VisqT);
    VisMacchinaT->setGeometry(250, 16, 220, 24);
    PnlComUte = new QWidget(this);
    PnlComUte->resize(241, 82);
    PnlComUte->hide();

    SizeTele = new QScrollBar(Qt::Horizontal, this);
    SizeTele->hide();

    InserisceCambia = new QWidget(this);
    ListaTabella = new QListWidget(this);
    ListaTabella->setGeometry(1106, 74, 170, 330);
    MenuTabella = new QMenu(this);
    DistUte = MenuTabella->addAction(QString());
    DistPreset = MenuTabella->addAction(QString());

    RtCk = new forms::Timer(this);
    TimerLuce = new forms::Timer(this);
    ComPort2 = std::make_unique<serial::Port>();
    // Only starting values, as the port is not opened here. FormCreate sets the speed to 2400 and
    // chooses the port number before opening.
    ComPort2->SetBaudRate(19200);
    ComPort2->SetComPortNo(1);
    // The shared pointer does not own the port. Whenever ComPort2 is replaced or deleted it has to
    // be set again, as FormClose and the destructor do.
    SetMachinePort(ComPort2.get());

    // Disabled until both axes are referenced.
    for (QWidget *w : std::initializer_list<QWidget *>{ListaTabella, CMdMacchina, CmdMagazzino, CmdDIretta, CmdHome,
                                                        CmdVisTool, CmdTele, CmdBalluff, CmdAutocad})
        w->setEnabled(false);
    MenuTabella->setEnabled(false);
    // The CNC transfer and the print command wait for an assembly to be selected.
    CmdInvioCnc->setEnabled(false);
    CmdPrint->setEnabled(false);

    CmdFine->onClick = [this] { CmdFineClick(); };
    SetUpLaunchers();
    SetUpCapture();
}

// Null while there is no Chain. The address lies inside Chain, so it must not be kept longer than
// Chain lives.
video::Capture *TFormMain::Camera() { return Chain ? &Chain->camera : nullptr; }

// Any other value, such as 0, gives nullptr, and the caller must test for it.
forms::SpeedButton *TFormMain::orientationButton(int orientation) const
{
    switch (orientation) {
    case 1: return CmdAltoDx;
    case 2: return CmdBassoDX;
    case 3: return CmdCentroDX;
    case 4: return CmdAltoSx;
    case 5: return CmdBassoSx;
    case 6: return CmdCentroSx;
    default: return nullptr;
    }
}

// With screens at 0, 0 and 1920, 0 the window goes to 1920, 30 on the second one, or to 0, 0 if
// the primary is asked for. With a single screen the setting makes no difference. An empty list
// gives 0, 0.
QPoint MainWindowPosition(const QList<QRect> &monitors, bool usePrimaryMonitor)
{
    if (monitors.isEmpty()) return {};
    if (monitors.size() < 2 || usePrimaryMonitor) return monitors[0].topLeft();
    return {monitors[1].left(), monitors[1].top() + 30};
}

void TFormMain::placeWindow()
{
    QList<QRect> monitors;
    for (QScreen *s : QGuiApplication::screens()) monitors << s->geometry();
    // Without any screen the window stays where it is instead of being moved to 0, 0.
    if (!monitors.isEmpty()) move(MainWindowPosition(monitors, Variabili.UsePrimaryMonitor));
}

// The numbers index HintTexts and have gaps (30 to 56, 58, 64 and 70 are not used here), so each
// button carries its own. HintTexts must reach at least index 71. The texts are copied, so
// changing them later needs another call.
void TFormMain::applyHints()
{
    const auto &h = Variabili.HintTexts;
    const std::pair<int, QWidget *> table[] = {
        {1, CMdMacchina}, {2, CmdMagazzino}, {3, CmdDIretta}, {4, CmdHome}, {5, CmdPrint}, {6, CmdVisTool},
        {7, CmdImposta}, {8, CmdBalluff}, {9, CmdExe}, {10, CmdAutocad}, {11, CmdCalc}, {12, CmdModifica},
        {13, CmdCancella}, {14, CmdInserisce}, {15, CmdClear}, {16, CmdInvioCnc}, {17, CmdFissa},
        {18, CmdAltoDx}, {19, CmdBassoDX}, {20, CmdCentroDX}, {21, CmdAltoSx}, {22, CmdBassoSx},
        {23, CmdCentroSx}, {24, CmdEccentrico}, {25, CmdZoom}, {26, CmdDistanza}, {27, CmdScaricaMaga},
        {28, CmdOk}, {29, CmdAnnulla}, {57, CmdFine}, {59, SizeTele}, {60, CmdAngolo}, {61, CmdDigitale},
        {62, CmdTangenza}, {63, CmdProfilo}, {65, CmdCattura}, {66, CmdSalvaFileBmp}, {67, CmdGon},
        {68, CmdBmp}, {69, CmdOpenBmp}, {71, CmdTele}};
    for (const auto &[i, w] : table) w->setToolTip(h[std::size_t(i)]);
}

// Without a file the orientation becomes 1, the CmdAltoDx button. A value from the file outside 1
// to 6 presses no button and leaves the panel's caption as it was.
void TFormMain::setOrientationFromFile(bool fileFound)
{
    if (!fileFound) Variabili.Orientation = 1;
    if (forms::SpeedButton *b = orientationButton(Variabili.Orientation)) {
        b->setDown(true);
        StatoOrienta->setCaption(b->hint());
    }
}

// Runs once, from the constructor, and later stages use what earlier ones have set, so they cannot
// be reordered freely. createCompleted_ is set only at the very end: a stop at the databases
// leaves it untouched, and neither startOffline nor openControllerPort has run then.
void TFormMain::FormCreate()
{
    TVariabili &v = Variabili;
    // 1
    forms::SetHintPause(100);
    v.ReticleResolution = 1;
    v.ComPortIndex = 1;
    v.TangentClickState = 0;
    Stato->setCaption(QString());
    StatoOrienta->setCaption(QString());
    v.SnapshotRequested = false;
    // 2
    v.WorkDir = QDir::currentPath();
    v.ProgramTitle = QStringLiteral("Velmora 1.51  by Zenk System 2023");
    // 3
    SettingFiles::ReadTaraQv();
    SettingFiles::ReadRtc();
    // The timers take the values as they are now; a later change of PollInterval or LampOffDelay
    // in Variabili does not reach them by itself.
    RtCk->setInterval(v.PollInterval);
    SettingFiles::ReadTimeLuce();
    TimerLuce->setInterval(v.LampOffDelay);
    // 4
    placeWindow();
    // 5
    SetUpVideoChain();
    // 6
    SettingFiles::ReadLanguageFiles();
    applyHints();
    // 7
    CmdFissa->setDown(true);
    // Put in front of what the panel already shows, so text added since stage 1 is kept.
    Stato->setCaption(CmdFissa->hint() + QLatin1Char(' ') + Stato->caption());
    // 8
    setOrientationFromFile(SettingFiles::ReadOrienta());
    // 9
    v.CncFileDir = v.MessageTexts[118];
    v.LabelColumn = -1;
    v.LabelRow = -1;
    v.DistancePointIndex = 1;
    for (int i = 1; i <= 3; ++i) {
        // Points count from 1 here, as DistancePointIndex does, so entry 0 is left alone. No pixel
        // has the position -1.
        v.PointPixelX[std::size_t(i)] = -1;
        v.PointPixelY[std::size_t(i)] = -1;
    }
    // 10
    SettingFiles::ReadCameraSettings();
    ApplyCameraSettingsAtStart();
    // 11: a database that cannot be opened stops start-up here.
    if (!OpenDatabases()) return;
    // 12
    LoadGoniometerPicture();
    // 13
    v.FrameCentreX = 1024 / 2;
    v.FrameCentreY = 768 / 2;
    ImmaginePausa->setGeometry(QRect(ToolViewPlace, ToolViewSize));
    // 14
    setWindowTitle(v.ProgramTitle);
    v.EditPanelDirty = false;
    v.ClearSelection();
    v.ProfileCaptureActive = false;
    InserisceCambia->hide();
    CmdInserisce->setEnabled(true);
    CmdCancella->setEnabled(false);
    CmdModifica->setEnabled(false);
    DistUte->setText(v.MessageTexts[90]);
    DistPreset->setText(v.MessageTexts[91]);
    // The gauges and the D and L labels start hidden; startOffline shows them again at once.
    SetGaugesVisible(false);
    LblQx->hide();
    LblNero->hide();
    LblQy->hide();
    // 15
    v.RawD = v.RawL = v.OffsetD = v.OffsetL = 0;
    v.RadiusMode = false;
    v.SettingsOpen = false;
    v.AngleTemplateDeg = 30;
    v.CircleTemplateRadiusPx = 0;
    v.AngleTemplateOn = v.CircleTemplateOn = false;
    // 16
    SetCaptureDevice();
    SetGaugeDigits(v.UnitFactor != 1 ? 4 : 3);
    // 17
    BuildEmptyToolList();
    // 18
    ComPort2->SetBaudRate(2400);
    // A device description takes precedence: the port found by it replaces the index 1 set in
    // stage 1. The index then decides how start-up ends: 0 goes to startOffline, any other number,
    // such as 3, is opened as the controller port.
    if (!v.HwDeviceDescription.isEmpty()) {
        v.ComPortIndex = FindComPortByDescription(*ComPort2);
        ComPort2->SetComPortNo(v.ComPortIndex);
    } else {
        ComPort2->SetComPortNo(v.ComPortIndex);
    }
    // 19, 20
    if (v.ComPortIndex == 0) startOffline();
    else openControllerPort();
    createCompleted_ = true;
}

// There is no controller to reference the axes, so both are declared referenced and the list, its
// menu and the Mac, Mag and Dxf buttons are enabled here. The Dir, Home, Tool, Tele and Tag
// buttons, disabled in buildControls as well, are not switched on by name.
void TFormMain::startOffline()
{
    TVariabili &v = Variabili;
    v.AxisDReferenced = v.AxisLReferenced = true;
    ListaTabella->setEnabled(true);
    MenuTabella->setEnabled(true);
    CMdMacchina->setEnabled(true);
    CmdMagazzino->setEnabled(true);
    CmdAutocad->setEnabled(true);
    LblQx->show();
    LblQy->show();
    LblNero->show();
    SetGaugesVisible(true);
    VisMacchina->setCaption(v.MessageTexts[45]);
    VisMacchinaT->setCaption(VisMacchina->caption());
    VisMacchina->repaint();
    EnableCamera();
    CmdFissa->setDown(true);
    DemoImage->resize(550, 440);
    // The still picture lies beneath the live view, so it has to be set and the live view hidden
    // for it to be seen.
    Image1->setPicture(DemoImage->picture());
    SetLiveViewVisible(false);
    setWindowTitle(v.ProgramTitle + QStringLiteral("  **************** DEMO ****************"));
}

void TFormMain::openControllerPort()
{
    TVariabili &v = Variabili;
    // Closed first, so that the opening below is a fresh one with the speed and number just set.
    ComPort2->SetActive(false);
    const bool opened = ComPort2->SetActive(true);
    // Set before the result is looked at; if opening failed, offlineFallback replaces this title
    // with the offline one.
    setWindowTitle(v.ProgramTitle + QStringLiteral("  Usb-->ComPreset:") + QString::number(ComPort2->ComPortNo()));
    PauseMs(500);
    if (!opened) offlineFallback();
}

// Used when a port was chosen but did not open. Setting ComPortIndex to 0 marks the station as
// offline for code that looks at it later. Unlike startOffline it leaves the axis flags and the
// enabled state of the commands alone.
void TFormMain::offlineFallback()
{
    TVariabili &v = Variabili;
    forms::dialogs().showMessage(v.MessageTexts[117]);
    TimerLuce->setEnabled(false);
    Image1->setPicture(DemoImage->picture());
    VisMacchina->setCaption(QStringLiteral("DEMO"));
    v.ComPortIndex = 0;
    SetLiveViewVisible(false);
    setWindowTitle(v.ProgramTitle + QStringLiteral("  **************** DEMO ****************"));
}

// Removes the first occurrence only: taking "Ecc " from "Fix Ecc Zoom" leaves "Fix Zoom". An empty
// text would be found at position 0, so it is ruled out separately.
void TFormMain::RemoveFromStatus(const QString &text)
{
    QString c = Stato->caption();
    const int at = c.indexOf(text);
    if (at < 0 || text.isEmpty()) return;
    c.remove(at, text.size());
    Stato->setCaption(c);
}

void TFormMain::showEvent(QShowEvent *e)
{
    QWidget::showEvent(e);
    if (shown_) return;
    // Set before FormShow, so that a show event arriving while it runs does not start it a second
    // time. Hiding and showing the window later does not repeat it either.
    shown_ = true;
    FormShow();
}

// Takes the wheel turns that no control inside the window has used and does nothing with them.
void TFormMain::wheelEvent(QWheelEvent *e) { e->accept(); }

// Only Yes lets the window close; any other result counts as a refusal.
bool TFormMain::FormCloseQuery()
{
    return forms::dialogs().message(Variabili.MessageTexts[79], Variabili.ProgramTitle, forms::MsgButtons::YesNo,
                                    forms::MsgIcon::Question) == forms::MsgResult::Yes;
}

// A refused question leaves everything running. Once FormClose has run, another close event is
// accepted at once, without asking again.
void TFormMain::closeEvent(QCloseEvent *e)
{
    if (shutdownDone_) {
        e->accept();
        return;
    }
    if (!skipQuery_ && !FormCloseQuery()) {
        e->ignore();
        return;
    }
    FormClose();
    e->accept();
}

// Skips only the question; the shutdown in FormClose still runs.
void TFormMain::CloseWithoutQuery()
{
    skipQuery_ = true;
    close();
}

// Marking the shutdown as done makes closeEvent accept at once and FormClose do nothing: no
// command goes to the machine and the orientation is not written. The exit call ends the event
// loop even if other windows are still open.
void TFormMain::EndWithoutShutdown()
{
    shutdownDone_ = true;
    close();
    QCoreApplication::exit(0);
}

void TFormMain::CmdFineClick() { close(); }

void TFormMain::FormClose()
{
    if (shutdownDone_) return;
    shutdownDone_ = true;
    // Filled by the three commands but never looked at, so closing goes on whatever the controller
    // answers. The commands come first because they need the port, which is closed further down.
    QString reply;
    // 1, 2
    SendMachineCommand(*ComPort2, QStringLiteral("PW20\r"), reply);
    SendMachineCommand(*ComPort2, QStringLiteral("PW10\r"), reply);
    // The digit depends on the protocol: SB0 with the new one, SB1 with the old one.
    SendMachineCommand(*ComPort2, Variabili.NewProtocol ? QStringLiteral("SB0\r") : QStringLiteral("SB1\r"), reply);
    // 3
    RtCk->setEnabled(false);
    PauseMs(100);
    // Stops the timer once more in case something switched it on again during the pause.
    RtCk->setEnabled(false);
    // 4
    CloseTables();
    // 5
    FreeFrameFilter();
    // 6
    ComPort2->SetActive(false);
    PauseMs(500);
    // Freed: what still asks for the port later finds a closed one.
    ComPort2.reset(new serial::Port);
    // The reset above has deleted the port the shared pointer still names, so the new one must be
    // registered straight away.
    SetMachinePort(ComPort2.get());
    // 7
    CloseCamera();
    // 8
    QString error;
    // A failed write is only reported: everything else is already shut down and the window closes
    // all the same.
    if (!SettingFiles::WriteOrienta(&error))
        forms::dialogs().message(error, Variabili.ProgramTitle, forms::MsgButtons::Ok, forms::MsgIcon::Error);
}
