/*
 * Builds the modal settings window, loads its controls from Variabili when it is shown, and on
 * closing can take them back into memory and into the settings file. Most key and click handlers
 * just raise Variabili.SettingsDirty, some also RestartNeeded; FormCloseQuery later reads both to
 * decide on the save question and the restart notice. The lamp and exposure up-downs work
 * differently: each step goes into Variabili at once, and the lamp step is also sent to the
 * machine. Reticle calibration hides the window while samples are taken, then puts its results in
 * two edits, so they are saved like typed values.
 */
#include "windows/GeImpostaQv.h"

#include "common/Sottoprogrammi.h"
#include "common/Variabili.h"
#include "forms/Choices.h"
#include "forms/Controls.h"
#include "forms/DialogService.h"
#include "forms/NumberText.h"
#include "link/ControllerLink.h"
#include "windows/deviceQv.h"
#include "windows/MainWindowLink.h"

#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QSpinBox>

// Set by the first window constructed and cleared by that same window's destructor, so a second
// instance neither takes over the pointer nor clears it.
TFormImposta *FormImposta = nullptr;

namespace {

QLabel *caption(QWidget *parent, const QString &text, int x, int y, int w = 204)
{
    auto *l = new QLabel(text, parent);
    l->setGeometry(x, y, w, 20);
    return l;
}

QLineEdit *edit(QWidget *parent, const char *name, int x, int y, int w = 100)
{
    auto *e = new QLineEdit(parent);
    e->setObjectName(QString::fromLatin1(name));
    e->setGeometry(x, y, w, 24);
    return e;
}

// Only the arrows of an up-down show beside its edit.
QSpinBox *upDown(QWidget *parent, const char *name, int min, int max, int x, int y)
{
    // The spin box is 18 pixels wide, so its number is not readable; the edit beside it shows the
    // value, and the valueChanged handlers copy each step there.
    auto *u = new QSpinBox(parent);
    u->setObjectName(QString::fromLatin1(name));
    u->setRange(min, max);
    u->setGeometry(x, y, 18, 24);
    u->setButtonSymbols(QAbstractSpinBox::UpDownArrows);
    // Its value changes by steps only.
    if (auto *text = u->findChild<QLineEdit *>()) text->setReadOnly(true);
    return u;
}

QPushButton *button(QWidget *parent, const char *name, const QString &text, int x, int y, int w = 150)
{
    auto *b = new QPushButton(text, parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setGeometry(x, y, w, 28);
    b->setAutoDefault(false);
    return b;
}

QString notAnInteger(const QString &text) { return forms::NotAnIntegerText(text); }

void notice(const QString &text)
{
    forms::dialogs().message(text, Variabili.ProgramTitle, forms::MsgButtons::Ok, forms::MsgIcon::None);
}

} // namespace

TFormImposta::TFormImposta(QWidget *parent) : forms::Form(parent)
{
    setObjectName(QStringLiteral("FormImposta"));
    setModal(true);
    // No system close button: the window closes through BitBtn1.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    // Captions, then edits, then the groups and buttons: each column clear of the next, the
    // window narrow enough to lie whole on the screen from its left edge 580 pixels in.
    resize(770, 560);

    // y advances inside the caption calls (y += 30), so the edit created next lands on the same
    // row. From 10 the fourteen rows run to 400; a new row must keep the increment in its caption
    // call.
    int y = 10;
    const int cx = 8, ex = 214;
    caption(this, QStringLiteral("Costante riga D"), cx, y);
    VKD = edit(this, "VKD", ex, y);
    caption(this, QStringLiteral("Costante Riga L"), cx, y += 30);
    VkL = edit(this, "VkL", ex, y);
    caption(this, QStringLiteral("Prima Lettera Nazione I D F S U"), cx, y += 30);
    VL = edit(this, "VL", ex, y, 30);
    VL->setMaxLength(1);
    // An upper-case edit.
    connect(VL, &QLineEdit::textChanged, VL, [this](const QString &t) {
        // setText emits textChanged again, but by then the text equals its upper-case form, so the
        // nested call stops there.
        if (t != t.toUpper()) VL->setText(t.toUpper());
    });
    caption(this, QStringLiteral("Altezza etichetta cm"), cx, y += 30);
    Valt = edit(this, "Valt", ex, y);
    caption(this, QStringLiteral("Larghezza Etichetta cm"), cx, y += 30);
    VLE = edit(this, "VLE", ex, y);
    caption(this, QStringLiteral("Etichette orizzontali"), cx, y += 30);
    VEO = edit(this, "VEO", ex, y);
    caption(this, QStringLiteral("Etichette verticali"), cx, y += 30);
    VEV = edit(this, "VEV", ex, y);
    caption(this, QStringLiteral("K Reticolo D"), cx, y += 30);
    EditReticoloD = edit(this, "EditReticoloD", ex, y);
    caption(this, QStringLiteral("K Reticolo L"), cx, y += 30);
    EditReticoloL = edit(this, "EditReticoloL", ex, y);
    caption(this, QStringLiteral("Dispositivo di cattura video"), cx, y += 30);
    EditCattura = edit(this, "EditCattura", ex, y, 150);
    Dcattura = button(this, "Dcattura", QStringLiteral("Sel Camera"), ex + 154, y, 86);
    caption(this, QStringLiteral("Intenstà Led"), cx, y += 30);
    Led = edit(this, "Led", ex, y, 60);
    // The range also clamps what FormShow sets: a stored 2000 leaves the edit at 2000 and the
    // up-down at 1023, so the first step down writes 1022.
    UpDownLed = upDown(this, "UpDownLed", 1, 1023, ex + 62, y);
    caption(this, QStringLiteral("Tempo Esposizione"), cx, y += 30);
    Texp = edit(this, "Texp", ex, y, 60);
    UpDownExp = upDown(this, "UpDownExp", 0, 100, ex + 62, y);
    caption(this, QStringLiteral("Dispositivo Hw QV"), cx, y += 30);
    EditHWQV = edit(this, "EditHWQV", ex, y, 240);
    caption(this, QStringLiteral("Livello Hardware assi "), cx, y += 30);
    Livellosw = new forms::Panel(this);
    Livellosw->setObjectName(QStringLiteral("Livellosw"));
    Livellosw->setGeometry(ex, y, 240, 20);

    // The right column starts at 466, 12 pixels clear of the widest left control, which ends at
    // 214 + 240 = 454.
    const int rx = 466;
    MMInc = new forms::RadioGroup(QStringLiteral("MM/ Incs"), {QStringLiteral("Millimetri"), QStringLiteral("Pollici")}, 1, this);
    MMInc->setObjectName(QStringLiteral("MMInc"));
    MMInc->setGeometry(rx, 10, 140, 70);
    BaudRate = new forms::RadioGroup(QStringLiteral("Baud rate"),
                                     {QStringLiteral("4800"), QStringLiteral("9600"), QStringLiteral("19200")}, 1, this);
    BaudRate->setObjectName(QStringLiteral("BaudRate"));
    BaudRate->setGeometry(rx + 150, 10, 140, 90);
    SelIO = new forms::RadioGroup(QStringLiteral("Porta COM_USB"),
                                  {QStringLiteral("DEMO"), QStringLiteral("Com1"), QStringLiteral("Com2"),
                                   QStringLiteral("Com3"), QStringLiteral("Com4")},
                                  5, this);
    SelIO->setObjectName(QStringLiteral("SelIO"));
    // With y at 400 the group lies from 436 to 486 and is 214 + 240 - 8 = 446 pixels wide.
    SelIO->setGeometry(cx, y + 36, ex + 240 - cx, 50);   // under the edits, over their width
    SelIO->setItemIndex(2);   // as designed
    RadioRisRet = new forms::RadioGroup(QStringLiteral("Risoluzione Reticolo"),
                                        {QStringLiteral("640x480"), QStringLiteral("800x600"),
                                         QStringLiteral("1000x750"), QStringLiteral("1280x960")},
                                        1, this);
    RadioRisRet->setObjectName(QStringLiteral("RadioRisRet"));
    RadioRisRet->setGeometry(rx, 105, 140, 110);
    // Hidden but still in use: ShowFields sets its index and Fields reads it back, so the stored
    // resolution survives a save. Mirror, MonitorP and SchermoI occupy its place.
    RadioRisRet->hide();
    Mirror = new forms::CheckBox(QStringLiteral("Mirror"), this);
    Mirror->setObjectName(QStringLiteral("Mirror"));
    Mirror->setGeometry(rx, 110, 200, 22);
    MonitorP = new forms::CheckBox(QStringLiteral("Monitor principale"), this);
    MonitorP->setObjectName(QStringLiteral("MonitorP"));
    MonitorP->setGeometry(rx, 135, 200, 22);
    SchermoI = new forms::CheckBox(QStringLiteral("Gestione Utensile Completa"), this);
    SchermoI->setObjectName(QStringLiteral("SchermoI"));
    SchermoI->setGeometry(rx, 160, 290, 22);

    CmdCatReticolo = button(this, "CmdCatReticolo", QStringLiteral("Imposta reticolo"), rx, 205);
    Button1 = button(this, "Button1", QStringLiteral("imposta risoluz. telec"), rx, 240);
    Button2 = button(this, "Button2", QStringLiteral("imposta lum, col, telec"), rx, 275);
    BitBtn1 = button(this, "BitBtn1", QStringLiteral("&Chiude"), rx, 500, 100);

    // Keys and focus colours of the edits.
    for (QLineEdit *e : {VKD, VkL, Valt, VLE, VEO, VEV, EditReticoloD, EditReticoloL})
        forms::SetKeyPressHandler(e, [this](QChar &k) { VKDKeyPress(k); });
    forms::SetKeyPressHandler(VL, [this](QChar &k) { VLKeyPress(k); });
    for (QLineEdit *e : {Led, Texp}) forms::SetKeyPressHandler(e, [this](QChar &k) { LedKeyPress(k); });
    for (QLineEdit *e : {EditCattura, EditHWQV})
        forms::SetKeyPressHandler(e, [this](QChar &k) { EditCatturaKeyPress(k); });
    // Led and Texp are left out, so they do not change colour on focus; typed keys do not alter
    // them anyway.
    for (QLineEdit *e : {VKD, VkL, VL, Valt, VLE, VEO, VEV, EditReticoloD, EditReticoloL, EditCattura, EditHWQV})
        e->installEventFilter(this);

    // The click handlers are attached after SelIO got its initial index, so that choice marks no
    // change.
    Mirror->onClick = [this] { MirrorClick(); };
    for (forms::RadioGroup *g : {MMInc, SelIO, RadioRisRet}) g->onClick = [this] { MMIncClick(); };
    BaudRate->onClick = [this] { BaudRateClick(); };
    for (forms::CheckBox *c : {MonitorP, SchermoI}) c->onClick = [this] { MonitorPClick(); };
    connect(UpDownLed, &QSpinBox::valueChanged, this, [this](int v) {
        // A disabled up-down is being set by FormShow, not stepped by the operator; the test keeps
        // such a change from sending a lamp command or marking the settings dirty.
        if (UpDownLed->isEnabled()) UpDownLedChangingEx(v);
    });
    connect(UpDownExp, &QSpinBox::valueChanged, this, [this](int v) {
        if (UpDownExp->isEnabled()) UpDownExpChangingEx(v);
    });
    connect(Button1, &QPushButton::clicked, this, [this] { Button1Click(); });
    connect(Button2, &QPushButton::clicked, this, [this] { Button2Click(); });
    connect(Dcattura, &QPushButton::clicked, this, [this] { DcatturaClick(); });
    connect(CmdCatReticolo, &QPushButton::clicked, this, [this] { CmdCatReticoloClick(); });
    connect(BitBtn1, &QPushButton::clicked, this, [this] { close(); });

    if (!FormImposta) FormImposta = this;
    FormCreate();
}

TFormImposta::~TFormImposta()
{
    if (FormImposta == this) FormImposta = nullptr;
}

void TFormImposta::FormCreate() { setWindowTitle(Variabili.ProgramTitle); }

// ---- Controls and fields ----

SettingsFields TFormImposta::Fields() const
{
    // A plain snapshot: texts are copied as typed, without a check. FormCloseQuery passes it to
    // StationSettings::CheckNumbers before anything uses it.
    SettingsFields f;
    f.VKD = VKD->text();
    f.VkL = VkL->text();
    f.VL = VL->text();
    f.MMInc = MMInc->itemIndex();
    f.Valt = Valt->text();
    f.VLE = VLE->text();
    f.VEO = VEO->text();
    f.VEV = VEV->text();
    f.SelIO = SelIO->itemIndex();
    f.BaudRate = BaudRate->itemIndex();
    f.EditReticoloD = EditReticoloD->text();
    f.EditReticoloL = EditReticoloL->text();
    f.EditCattura = EditCattura->text();
    f.Mirror = Mirror->isChecked();
    f.Led = Led->text();
    f.Texp = Texp->text();
    f.RadioRisRet = RadioRisRet->itemIndex();
    f.MonitorP = MonitorP->isChecked();
    f.SchermoI = SchermoI->isChecked();
    f.EditHWQV = EditHWQV->text();
    return f;
}

void TFormImposta::ShowFields(const SettingsFields &f)
{
    // In the window's order; a check box or radio group that changes runs its handler.
    VKD->setText(f.VKD);
    // Led and Texp are not filled here; FormShow sets them from LedLevel and ExposureText together
    // with their up-downs.
    VkL->setText(f.VkL);
    VL->setText(f.VL);
    MMInc->setItemIndex(f.MMInc);
    RadioRisRet->setItemIndex(f.RadioRisRet);
    Valt->setText(f.Valt);
    VLE->setText(f.VLE);
    VEO->setText(f.VEO);
    VEV->setText(f.VEV);
    EditReticoloD->setText(f.EditReticoloD);
    EditReticoloL->setText(f.EditReticoloL);
    EditCattura->setText(f.EditCattura);
    Mirror->setChecked(f.Mirror);
    MonitorP->setChecked(f.MonitorP);
    SchermoI->setChecked(f.SchermoI);
    SelIO->setItemIndex(f.SelIO);
    BaudRate->setItemIndex(f.BaudRate);
    EditHWQV->setText(f.EditHWQV);
}

QLineEdit *TFormImposta::numberEdit(const char *name) const
{
    // The name is the object name given in the constructor, which is how CheckNumbers reports the
    // control at fault. The result is null when no direct child edit has that name, so callers
    // must test it.
    return findChild<QLineEdit *>(QString::fromLatin1(name), Qt::FindDirectChildrenOnly);
}

// ---- Opening and closing ----

void TFormImposta::showEvent(QShowEvent *e)
{
    forms::Form::showEvent(e);
    // Shown again after a calibration: the controls keep what the operator typed.
    if (!calibrating_) FormShow();
}

// The order of the steps matters. ShowFields runs click handlers that raise SettingsDirty and
// RestartNeeded, so both are lowered after it, not just before. SettingsDirty is lowered there
// when ComPortIndex is not 0; with 0, a mark left by the filling remains and closing asks to save.
void TFormImposta::FormShow()
{
    TVariabili &v = Variabili;
    // 1
    v.SettingsDirty = false;
    // 2: centred vertically on the screen, the left edge by the monitors.
    if (QScreen *s = QGuiApplication::primaryScreen())
        move(SecondaryWindowLeft(v.UsePrimaryMonitor), s->geometry().top() + (s->geometry().height() - height()) / 2);
    // 3
    setWindowTitle(v.ProgramTitle);
    // Stays true while the window is open, including during a calibration when it is hidden;
    // closed() lowers it.
    v.SettingsOpen = true;
    // 4
    ShowFields(StationSettings::FieldsFromVariabili());
    // 5
    RestartNeeded = false;
    // 6: the up-downs follow without a command.
    const std::pair<QSpinBox *, QLineEdit *> levels[] = {{UpDownLed, Led}, {UpDownExp, Texp}};
    Led->setText(v.LedLevel);
    Texp->setText(v.ExposureText);
    for (const auto &[u, e] : levels) {
        int n = 0;
        // Each level is handled alone: a text that is no integer gives a message and leaves its
        // up-down where it was, and the loop goes on with the other.
        if (!forms::TryStrictInteger(e->text(), n)) {
            // The text stays as read and is saved unchanged unless the up-down is stepped.
            forms::dialogs().message(notAnInteger(e->text()), v.ProgramTitle, forms::MsgButtons::Ok,
                                     forms::MsgIcon::Error);
            continue;
        }
        // setValue emits valueChanged before it returns, so the up-down must be disabled around
        // it; the constructor's handlers test isEnabled and skip the change.
        u->setEnabled(false);
        u->setValue(n);
        u->setEnabled(true);
    }
    // 7
    if (v.ComPortIndex != 0) v.SettingsDirty = false;
    // 8
    const auto &h = v.HintTexts;
    CmdCatReticolo->setToolTip(h[45]);
    Button2->setToolTip(h[46]);
    Button1->setToolTip(h[47]);
    BitBtn1->setToolTip(h[48]);
    // 9
    QString reply;
    // An empty reply leaves the panel's caption as it was, so a version shown by an earlier
    // opening can remain.
    SendMachineCommand(QStringLiteral("LSW\r"), reply);
    if (!reply.isEmpty()) Livellosw->setCaption(reply);
}

bool TFormImposta::FormCloseQuery()
{
    TVariabili &v = Variabili;
    // Any answer other than Yes skips the saving and lets the window close. Lamp and exposure
    // steps are already in Variabili by then, so declining does not take them back.
    if (v.SettingsDirty &&
        forms::dialogs().message(v.MessageTexts[51], v.MessageTexts[52], forms::MsgButtons::YesNo,
                                 forms::MsgIcon::Question) == forms::MsgResult::Yes) {
        // One snapshot serves the check, the memory and the file, so all three work on the same
        // values.
        const SettingsFields f = Fields();
        // A number edit that holds no number keeps the window open, nothing taken.
        if (const auto bad = StationSettings::CheckNumbers(f)) {
            forms::dialogs().message(bad->text, v.ProgramTitle, forms::MsgButtons::Ok, forms::MsgIcon::Error);
            if (QLineEdit *e = numberEdit(bad->control.toLatin1().constData())) e->setFocus();
            return false;
        }
        // Memory comes first because ApplySavedSettings is called without the values, and the file
        // last. If writing fails, memory and main window already hold the new settings, while the
        // window stays open with SettingsDirty still raised, so the next close asks again.
        StationSettings::TakeIntoMemory(f);
        if (MainWindow()) MainWindow()->ApplySavedSettings();
        QString error;
        if (!SettingFiles::WriteTaraQv(StationSettings::FileValues(f), &error)) {
            forms::dialogs().message(error, v.ProgramTitle, forms::MsgButtons::Ok, forms::MsgIcon::Error);
            return false;
        }
        // Reached after the file was written, so the operator is not told to restart for settings
        // that were not stored.
        if (RestartNeeded) notice(v.MessageTexts[53]);
    }
    v.SettingsDirty = false;
    return true;
}

void TFormImposta::closed()
{
    // Leaves both shared flags lowered however the closing was decided, since other code can read
    // them through Variabili.
    Variabili.SettingsDirty = false;
    Variabili.SettingsOpen = false;
}

bool TFormImposta::eventFilter(QObject *watched, QEvent *event)
{
    // Focus events are just observed for the colour; every event still goes on to the base class,
    // so the edit behaves as usual.
    if (auto *e = qobject_cast<QLineEdit *>(watched)) {
        if (event->type() == QEvent::FocusIn) VKDEnter(e);
        else if (event->type() == QEvent::FocusOut) VKDExit(e);
    }
    return forms::Form::eventFilter(watched, event);
}

void TFormImposta::VKDEnter(QLineEdit *edit) { edit->setStyleSheet(QStringLiteral("background-color: lime;")); }

// An empty style sheet removes the lime background and gives the edit back its inherited look.
void TFormImposta::VKDExit(QLineEdit *edit) { edit->setStyleSheet(QString()); }

// ---- Keys and clicks ----

void TFormImposta::VKDKeyPress(QChar &Key)
{
    // The mark is raised before the key is judged, so even a refused key makes closing ask.
    Variabili.SettingsDirty = true;
    // isDigit also accepts digits of other scripts; the limit of 128 keeps 0 to 9. A null Key
    // means the key is refused: typing 12,5 leaves 125, as the comma is dropped. Whether the whole
    // text is a number is checked at closing.
    const bool allowed = Key.isDigit() && Key.unicode() < 128;
    if (!allowed && Key != QLatin1Char('-') && Key != QLatin1Char('.') && Key != QChar(8)) Key = QChar();
}

void TFormImposta::VLKeyPress(QChar &Key)
{
    Variabili.SettingsDirty = true;
    // Backspace must pass before the letter test, which would refuse it. A typed d becomes D,
    // while G is refused.
    if (Key == QChar(8)) return;
    const QChar upper = Key.toUpper();
    if (QStringLiteral("IDFSU").contains(upper)) Key = upper;
    else Key = QChar();
}

// Refuses typed keys, so the operator changes these two edits through their up-downs, which also
// keep Variabili in step.
void TFormImposta::LedKeyPress(QChar &Key) { Key = QChar(); }

// Leaves the key as it is; the handler serves for the two marks, as a changed device name takes
// effect after a restart.
void TFormImposta::EditCatturaKeyPress(QChar &)
{
    Variabili.SettingsDirty = true;
    RestartNeeded = true;
}

void TFormImposta::MirrorClick()
{
    Variabili.SettingsDirty = true;
    RestartNeeded = true;
}

// Shared by the MMInc, SelIO and RadioRisRet groups. It also runs when ShowFields changes one of
// them, not just on a click.
void TFormImposta::MMIncClick()
{
    Variabili.SettingsDirty = true;
    RestartNeeded = true;
}

void TFormImposta::BaudRateClick()
{
    Variabili.SettingsDirty = true;
    RestartNeeded = true;
}

// Raises no restart mark, so a save that changes just these boxes closes without the restart
// notice.
void TFormImposta::MonitorPClick() { Variabili.SettingsDirty = true; }

void TFormImposta::OrientaClick() { Variabili.SettingsDirty = true; }

void TFormImposta::UpDownLedChangingEx(int newValue)
{
    TVariabili &v = Variabili;
    // The text is set first because LedLevel and the lamp command are both derived from it. With a
    // main window the command goes through SendPausingPoll; without one it is sent directly and
    // the reply is dropped.
    Led->setText(QString::number(newValue));
    v.LedLevel = Led->text();
    const QString command = StationSettings::LampCommand(v.LedLevel);
    if (MainWindow()) MainWindow()->SendPausingPoll(command);
    else {
        QString reply;
        SendMachineCommand(command, reply);
    }
    v.SettingsDirty = true;
}

void TFormImposta::UpDownExpChangingEx(int newValue)
{
    // Unlike a lamp step this sends nothing; the new exposure goes to Variabili and waits there.
    Texp->setText(QString::number(newValue));
    Variabili.ExposureText = Texp->text();
    Variabili.SettingsDirty = true;
}

void TFormImposta::Button1Click()
{
    if (MainWindow()) MainWindow()->ShowCameraDialog(MainWindowLink::CameraDialog::CapturePin);
}

void TFormImposta::Button2Click()
{
    if (MainWindow()) MainWindow()->ShowCameraDialog(MainWindowLink::CameraDialog::CaptureFilter);
}

void TFormImposta::DcatturaClick()
{
    // Does nothing when no chooser window exists. The callback is set before each exec because it
    // writes into this window's edit; it raises SettingsDirty itself, since setText is no key
    // press.
    if (!Device) return;
    Device->onChosen = [this](const QString &name) {
        EditCattura->setText(name);
        Variabili.SettingsDirty = true;
    };
    Device->exec();
}

// ---- Reticle calibration ----

void TFormImposta::CmdCatReticoloClick()
{
    TVariabili &v = Variabili;
    // 1: hidden without ending the modal run.
    calibrating_ = true;
    // The base class version is called on purpose: a dialog's own hiding ends its exec loop, which
    // would close the settings in the middle of the calibration.
    QWidget::setVisible(false);
    // 2
    if (MainWindow()) MainWindow()->PrepareReticleCalibration();
    else {
        v.OffsetD = v.OffsetL = 0;
        v.SelectedMachine.clear();
    }
    // 3
    const auto prompt = [&](int entry) {
        forms::dialogs().message(v.MessageTexts[entry], v.ProgramTitle, forms::MsgButtons::Ok, forms::MsgIcon::None);
    };
    // Each prompt blocks until it is answered, and the sample is read right after, so it is the
    // edge and measure present when the operator pressed OK. Prompts 63 and 64 take the two D
    // samples, 65 and 66 the two L samples.
    prompt(63);
    CalibColumn1 = v.EdgeColumn;
    CalibD1 = v.MeasuredD;
    prompt(64);
    CalibColumn2 = v.EdgeColumn;
    CalibD2 = v.MeasuredD;
    prompt(65);
    CalibRow1 = v.EdgeRow;
    CalibL1 = v.MeasuredL;
    prompt(66);
    CalibRow2 = v.EdgeRow;
    CalibL2 = v.MeasuredL;
    // 4
    if (CalibD1 < CalibD2) std::swap(CalibD1, CalibD2);
    // Puts the larger measure first: 10 and 25 become 25 and 10. Columns and rows keep the order
    // in which they were sampled.
    if (CalibL1 < CalibL2) std::swap(CalibL1, CalibL2);
    // 5
    QWidget::setVisible(true);
    // Lowered after the window is visible again: showing it runs showEvent at once, and without
    // the flag FormShow would reload the stored settings over what was typed.
    calibrating_ = false;
    // 6
    const StationSettings::CalibrationResult r = StationSettings::Calibrate(
        {CalibColumn1, CalibColumn2, CalibRow1, CalibRow2, CalibD1, CalibD2, CalibL1, CalibL2});
    // Computed results go into the edits alone and reach memory and file when the closing question
    // is answered with Yes. With any other outcome both edits keep their texts.
    if (r.outcome == StationSettings::CalibrationResult::Computed) {
        EditReticoloD->setText(StationSettings::CalibrationText(r.MmPerPixelD));
        EditReticoloL->setText(StationSettings::CalibrationText(r.MmPerPixelL));
    } else if (r.outcome == StationSettings::CalibrationResult::NoEdge) {
        notice(StationSettings::NoEdgeText(r.sample));
    }
    // 7
    v.SettingsDirty = true;
    RestartNeeded = true;
}
