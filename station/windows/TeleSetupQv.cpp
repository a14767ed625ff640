/*
 * Shows two columns of camera bars and sends each change straight to the main window's camera. The
 * row number ties together a bar's caption, range, handler, place in a CameraSet and camera
 * setting, so these must keep one order. A user's move runs the bar's handler and then barChanged;
 * filling the bars from Variabili goes through setBars, which sends nothing, so its callers apply
 * a set themselves. The camera is looked up at each use and may be absent, and the bars still work
 * then. SalvaClick writes both sets to the file, while a roll choice reaches Variabili at once.
 */
#include "windows/TeleSetupQv.h"

#include "common/SettingFiles.h"
#include "common/Variabili.h"
#include "forms/DialogService.h"
#include "video/CaptureDialog.h"
#include "windows/MainWindowLink.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QVBoxLayout>

TFormSetCamera *FormSetCamera = nullptr;

// Asked anew at each use instead of being kept, because the main window and its camera can each be
// missing. Callers must test for nullptr.
video::Capture *StationCamera() { return MainWindow() ? MainWindow()->Camera() : nullptr; }

namespace {

// Paired by index with CaptureBars and ViewBars, so the order must be theirs. The accented letters
// are UTF-8, which is why the constructor reads them with fromUtf8 while the plain object names
// use QLatin1String.
const char *const RowCaptions[CameraRowCount] = {
    "Luminsità", "Contrasto", "Tonalità", "Saturazione", "Nitidezza",
    "Gamma", "Bilanciamento bianco", "Controluce", "Esposizione",
};

// The range depends on the row alone, so the capture bar and the view bar of one row accept the
// same values. The bars are connected later in the constructor, so setting the range here runs no
// handler.
QScrollBar *makeBar(QWidget *parent, const char *name, int row)
{
    auto *b = new QScrollBar(Qt::Horizontal, parent);
    b->setObjectName(QLatin1String(name));
    b->setRange(CameraRowRanges[row].minimum, CameraRowRanges[row].maximum);
    b->setPageStep(1);
    b->setMinimumWidth(180);
    return b;
}

// Reads what the bars show, not what was stored: a value that setBars had to pull to the end of a
// range is saved as that end.
CameraSet positions(const std::array<QScrollBar *, CameraRowCount> &bars)
{
    CameraSet s{};
    for (int row = 0; row < CameraRowCount; ++row) s[row] = bars[row]->value();
    return s;
}

} // namespace

TFormSetCamera::TFormSetCamera(QWidget *parent) : forms::Form(parent)
{
    setObjectName(QStringLiteral("FormSetCamera"));
    // The first window made takes the global pointer and a second one leaves it alone. The
    // destructor clears it only if it is its own.
    if (!FormSetCamera) FormSetCamera = this;

    Clum = makeBar(this, "Clum", RowBrightness);
    Ccont = makeBar(this, "Ccont", RowContrast);
    CTon = makeBar(this, "CTon", RowHue);
    CSat = makeBar(this, "CSat", RowSaturation);
    CNit = makeBar(this, "CNit", RowSharpness);
    CGam = makeBar(this, "CGam", RowGamma);
    CBil = makeBar(this, "CBil", RowWhiteBalance);
    Cluc = makeBar(this, "Cluc", RowBacklight);
    Cesp = makeBar(this, "Cesp", RowExposure);
    VLum = makeBar(this, "VLum", RowBrightness);
    VCont = makeBar(this, "VCont", RowContrast);
    VTon = makeBar(this, "VTon", RowHue);
    VSat = makeBar(this, "VSat", RowSaturation);
    VNit = makeBar(this, "VNit", RowSharpness);
    VGam = makeBar(this, "VGam", RowGamma);
    VBil = makeBar(this, "VBil", RowWhiteBalance);
    VLuc = makeBar(this, "VLuc", RowBacklight);
    VEsp = makeBar(this, "VEsp", RowExposure);

    Ruota = new QGroupBox(this);
    Ruota->setObjectName(QStringLiteral("Ruota"));
    RuotaItems = new QButtonGroup(this);
    auto *ruotaLayout = new QVBoxLayout(Ruota);
    // The ids follow the order of the list, so a new entry belongs at the end: RuotaClick takes id
    // 1 for the mirrored picture.
    int id = 0;
    for (const char *item : {"normale", "mirror"}) {
        auto *r = new QRadioButton(QLatin1String(item), Ruota);
        RuotaItems->addButton(r, id++);
        ruotaLayout->addWidget(r);
    }

    Salva = new QPushButton(QStringLiteral("OK-_>  Salva"), this);
    BitBtn2 = new QPushButton(QStringLiteral("Abort"), this);
    Default = new QPushButton(QStringLiteral("Default"), this);
    CmdSetTEle = new QPushButton(QStringLiteral("Set Telecamera"), this);
    CmdSetTEle->setToolTip(QStringLiteral("passa al controllo telecamera"));
    Button1 = new QPushButton(QStringLiteral("Test Analog"), this);
    Button1->setToolTip(QStringLiteral("permette la regolazione della analogica"));
    // Qt makes push buttons in a dialog auto-default, and Enter would then click one of them.
    // Switched off, so that Enter does not save or abort by that route.
    for (QPushButton *b : {Salva, BitBtn2, Default, CmdSetTEle, Button1}) b->setAutoDefault(false);

    auto *grid = new QGridLayout(this);
    grid->addWidget(new QLabel(QStringLiteral("Valori Cattura"), this), 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("Valori Visualizza"), this), 0, 2);
    const auto capture = CaptureBars();
    const auto view = ViewBars();
    for (int row = 0; row < CameraRowCount; ++row) {
        grid->addWidget(new QLabel(QString::fromUtf8(RowCaptions[row]), this), row + 1, 0);
        grid->addWidget(capture[row], row + 1, 1);
        grid->addWidget(view[row], row + 1, 2);
    }
    grid->addWidget(Ruota, CameraRowCount + 1, 0);
    auto *buttons = new QHBoxLayout;
    for (QPushButton *b : {CmdSetTEle, Button1, Default, BitBtn2, Salva}) buttons->addWidget(b);
    grid->addLayout(buttons, CameraRowCount + 1, 1, 1, 2);

    // Must follow the order of CaptureBars, as viewHandlers must follow ViewBars. Each handler
    // reads its own bar, so a swapped entry would still compile, but moving one bar would send the
    // value of another.
    const std::array<void (TFormSetCamera::*)(), CameraRowCount> captureHandlers{
        &TFormSetCamera::ClumChange, &TFormSetCamera::CcontChange, &TFormSetCamera::CTonChange,
        &TFormSetCamera::CSatChange, &TFormSetCamera::CNitChange,  &TFormSetCamera::CGamChange,
        &TFormSetCamera::CBilChange, &TFormSetCamera::ClucChange,  &TFormSetCamera::CespChange};
    const std::array<void (TFormSetCamera::*)(), CameraRowCount> viewHandlers{
        &TFormSetCamera::VLumChange, &TFormSetCamera::VContChange, &TFormSetCamera::VTonChange,
        &TFormSetCamera::VSatChange, &TFormSetCamera::VNitChange,  &TFormSetCamera::VGamChange,
        &TFormSetCamera::VBilChange, &TFormSetCamera::VLucChange,  &TFormSetCamera::VEspChange};
    // The handler arrays end with the constructor, so each lambda keeps its own copy of the member
    // pointer.
    for (int row = 0; row < CameraRowCount; ++row) {
        connect(capture[row], &QScrollBar::valueChanged, this, [this, h = captureHandlers[row]] { (this->*h)(); });
        connect(view[row], &QScrollBar::valueChanged, this, [this, h = viewHandlers[row]] { (this->*h)(); });
    }
    // idClicked comes from a user's click and not from setChecked, so SetRuotaIndex does not run
    // RuotaClick.
    connect(RuotaItems, &QButtonGroup::idClicked, this, [this] { RuotaClick(); });
    connect(Salva, &QPushButton::clicked, this, [this] { SalvaClick(); });
    connect(BitBtn2, &QPushButton::clicked, this, [this] { reject(); });
    connect(Default, &QPushButton::clicked, this, [this] { DefaultClick(); });
    connect(CmdSetTEle, &QPushButton::clicked, this, [this] { CmdSetTEleClick(); });
    connect(Button1, &QPushButton::clicked, this, [this] { Button1Click(); });

    // Comes last because it fills the bars and the roll buttons, which must all exist by then.
    FormCreate();
}

TFormSetCamera::~TFormSetCamera()
{
    if (FormSetCamera == this) FormSetCamera = nullptr;
}

// Element r is the bar of row r. The grid, the connections, setBars and the saved sets all rely on
// this order.
std::array<QScrollBar *, CameraRowCount> TFormSetCamera::CaptureBars() const
{
    return {Clum, Ccont, CTon, CSat, CNit, CGam, CBil, Cluc, Cesp};
}

std::array<QScrollBar *, CameraRowCount> TFormSetCamera::ViewBars() const
{
    return {VLum, VCont, VTon, VSat, VNit, VGam, VBil, VLuc, VEsp};
}

CameraSet TFormSetCamera::CapturePositions() const { return positions(CaptureBars()); }
CameraSet TFormSetCamera::ViewPositions() const { return positions(ViewBars()); }

// Gives -1 while neither button is checked; RuotaClick counts that as normal.
int TFormSetCamera::RuotaIndex() const { return RuotaItems->checkedId(); }

// An index without a button, here anything but 0 and 1, changes nothing.
void TFormSetCamera::SetRuotaIndex(int index)
{
    if (QAbstractButton *b = RuotaItems->button(index)) b->setChecked(true);
}

void TFormSetCamera::setBars(const CameraSet &capture, const CameraSet &view)
{
    // Set by the program: the bars' handlers do not run. A stored value outside a bar's
    // range shows at the nearer end.
    const auto c = CaptureBars();
    const auto v = ViewBars();
    for (int row = 0; row < CameraRowCount; ++row) {
        // The blockers last to the end of each pass and so cover both setValue calls. Without them
        // the view values would be sent to the camera right after the capture values of the same
        // rows.
        const QSignalBlocker bc(c[row]), bv(v[row]);
        c[row]->setValue(capture[row]);
        v[row]->setValue(view[row]);
    }
}

// The bars are filled silently, so the capture set is then sent to the camera in one call. The
// view set is only shown.
void TFormSetCamera::FormCreate()
{
    const TVariabili &v = Variabili;
    setWindowTitle(v.ProgramTitle);
    setBars(v.CaptureSettings, v.ViewSettings);
    // Any roll other than 0 shows as mirror: a stored 2 checks button 1.
    SetRuotaIndex(v.CameraRoll != 0 ? 1 : 0);
    if (video::Capture *camera = StationCamera())
        CameraSets::Apply(*camera, v.CaptureSettings, {true, CameraSetParts::ManualExposure, std::nullopt});
}

// Sends one row only and leaves the sets in Variabili as they are. Both columns use the same row
// numbers, so the camera follows whichever of a row's two bars was moved last.
void TFormSetCamera::barChanged(QScrollBar *bar, int row)
{
    if (video::Capture *camera = StationCamera()) CameraSets::SetRow(*camera, row, bar->value());
}

void TFormSetCamera::ClumChange() { barChanged(Clum, RowBrightness); }
void TFormSetCamera::CcontChange() { barChanged(Ccont, RowContrast); }
void TFormSetCamera::CTonChange() { barChanged(CTon, RowHue); }
void TFormSetCamera::CSatChange() { barChanged(CSat, RowSaturation); }
void TFormSetCamera::CNitChange() { barChanged(CNit, RowSharpness); }
void TFormSetCamera::CGamChange() { barChanged(CGam, RowGamma); }
void TFormSetCamera::CBilChange() { barChanged(CBil, RowWhiteBalance); }
void TFormSetCamera::ClucChange() { barChanged(Cluc, RowBacklight); }
void TFormSetCamera::CespChange() { barChanged(Cesp, RowExposure); }
void TFormSetCamera::VLumChange() { barChanged(VLum, RowBrightness); }
void TFormSetCamera::VContChange() { barChanged(VCont, RowContrast); }
void TFormSetCamera::VTonChange() { barChanged(VTon, RowHue); }
void TFormSetCamera::VSatChange() { barChanged(VSat, RowSaturation); }
void TFormSetCamera::VNitChange() { barChanged(VNit, RowSharpness); }
void TFormSetCamera::VGamChange() { barChanged(VGam, RowGamma); }
void TFormSetCamera::VBilChange() { barChanged(VBil, RowWhiteBalance); }
void TFormSetCamera::VLucChange() { barChanged(VLuc, RowBacklight); }
void TFormSetCamera::VEspChange() { barChanged(VEsp, RowExposure); }

// Goes back to the sets held in Variabili, dropping bar moves made since. Only the capture set is
// sent to the camera, and the roll stays as chosen.
void TFormSetCamera::DefaultClick()
{
    const TVariabili &v = Variabili;
    setBars(v.CaptureSettings, v.ViewSettings);
    if (video::Capture *camera = StationCamera())
        CameraSets::Apply(*camera, v.CaptureSettings, {false, CameraSetParts::ManualExposure, std::nullopt});
}

// The roll is kept in Variabili even when there is no camera, and SalvaClick takes it from there
// and not from the buttons.
void TFormSetCamera::RuotaClick()
{
    const int roll = RuotaIndex() == 1 ? 1 : 0;
    if (video::Capture *camera = StationCamera()) camera->setRoll(roll);
    Variabili.CameraRoll = roll;
}

void TFormSetCamera::CmdSetTEleClick()
{
    if (video::Capture *camera = StationCamera()) video::showVideoCaptureDialog(*camera, this);
}

// Switches the outputs for the back-light view; FormClose sends the lamp outputs when the window
// closes.
void TFormSetCamera::Button1Click() { CameraSets::SendBackLightOutputs(); }

// If writing fails, the window stays open with the bars as they are, so the user can try again or
// abort. accept runs only after a successful write.
void TFormSetCamera::SalvaClick()
{
    QString error;
    if (!SettingFiles::WriteCameraSettings(CapturePositions(), ViewPositions(), Variabili.CameraRoll, &error)) {
        forms::dialogs().message(error, Variabili.ProgramTitle, forms::MsgButtons::Ok, forms::MsgIcon::Error);
        return;
    }
    accept();
}

void TFormSetCamera::FormClose() { CameraSets::SendLampOutputs(); }

