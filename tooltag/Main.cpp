/*
 * Builds and runs the fixed-size window in which an operator reads, edits, writes and formats the
 * data of a tool tag through a serial read/write head. The constructor sets up the port, then the
 * controls, and then loads the quote, settings and driver files and opens the head port. Field
 * texts travel as one ToolData value: gathered from the edits for a write, or filled from the tag
 * buffer after a read and put back. Two flags, TagDataChanged and SettingsChanged, record
 * unwritten tag data and unsaved switches, and decide what the window asks when it closes.
 */
#include "Main.h"

#include "forms/Controls.h"
#include "forms/DialogService.h"
#include "forms/TextFile.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QFocusEvent>
#include <QGuiApplication>
#include <QLocale>
#include <QScreen>
#include <QTimer>

// Set by the constructor to the newest window, and null again once that window is destroyed.
TFrmMain *FrmMain = nullptr;

using namespace tooltag;

// The key goes to onKeyPress by reference, and a refused key is overwritten with the null
// character. With no onKeyPress set, the key passes unchanged.
TTagEdit::TTagEdit(QWidget *parent) : QLineEdit(parent)
{
    forms::SetKeyPressHandler(this, [this](QChar &key) {
        if (onKeyPress && !onKeyPress(key)) key = QChar();
    });
}

void TTagEdit::focusInEvent(QFocusEvent *e)
{
    QLineEdit::focusInEvent(e);
    if (onEnter) onEnter();
}

void TTagEdit::focusOutEvent(QFocusEvent *e)
{
    QLineEdit::focusOutEvent(e);
    if (onExit) onExit();
}

// QLineEdit handles the double click first, so its own word selection is over before onDblClick
// replaces the text.
void TTagEdit::mouseDoubleClickEvent(QMouseEvent *e)
{
    QLineEdit::mouseDoubleClickEvent(e);
    if (onDblClick) onDblClick();
}

namespace {

QLabel *rowLabel(QWidget *parent, const QString &text, int x, int y, int w = 200)
{
    auto *l = new QLabel(text, parent);
    l->setGeometry(x, y, w, 22);
    return l;
}

} // namespace

// The order matters: head_ keeps working on *PortRifolio, so the port is made first, and
// FormCreate writes into controls that buildControls must already have created.
TFrmMain::TFrmMain(QWidget *parent) : QWidget(parent)
{
    FrmMain = this;
    setObjectName(QStringLiteral("FrmMain"));
    setWindowTitle(FormTexts::DesignCaption);
    setWindowFlags(Qt::Window | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowStaysOnTopHint);
    setFixedSize(744, 615);
    // Centres the window on the area left free by task bars. With a free area of 1366 x 768 at the
    // origin the centre is (682, 383), less (372, 307), which puts the top left corner at (310,
    // 76).
    if (QScreen *s = QGuiApplication::primaryScreen())
        move(s->availableGeometry().center() - QPoint(744 / 2, 615 / 2));
    PortRifolio = std::make_unique<serial::Port>();
    PortRifolio->SetComPortNo(5);
    PortRifolio->SetBaudRate(9600);
    PortRifolio->SetByteSize(8);
    PortRifolio->SetParity(serial::Parity::None);
    PortRifolio->SetStopBits(serial::StopBits::One);
    PortRifolio->SetHandshake(serial::Handshake::RtsCts);
    head_ = std::make_unique<TagHead>(*PortRifolio);
    buildControls();
    FormCreate();
}

TFrmMain::~TFrmMain()
{
    // The base class closes the window and takes the focus out of an edit after the members
    // are gone: no handler of the window may run by then.
    for (TTagEdit *e : findChildren<TTagEdit *>()) {
        e->onEnter = e->onExit = e->onDblClick = nullptr;
        e->onKeyPress = nullptr;
    }
    // Another window built later may have taken the pointer over, so it is cleared only while it
    // still points here.
    if (FrmMain == this) FrmMain = nullptr;
}

// Creates the controls with fixed coordinates and connects their handlers. Qt's parent ownership
// deletes them with the window, so the raw pointers need no delete. The running y places the rows
// on the left: it starts at 30 and has reached 306 when the corrector group is placed.
void TFrmMain::buildControls()
{
    auto edit = [this](int x, int y, int w, KeyFilter filter) {
        auto *e = new TTagEdit(this);
        e->setGeometry(x, y, w, 22);
        // The limit also cuts texts set by code, so a longer value read from a tag is shortened to
        // FilterLength(filter).
        e->setMaxLength(FilterLength(filter));
        // The filter judges the new key against the text as it stands before the key goes in. The
        // flag is set here and not on a text change, so code that calls setText has to set
        // TagDataChanged itself where it counts as an edit.
        e->onKeyPress = [this, e, filter](QChar key) {
            TagDataChanged = true;
            return KeyAccepted(filter, e->text(), key);
        };
        return e;
    };
    auto check = [this](int x, int y) {
        auto *c = new QCheckBox(this);
        c->setGeometry(x, y, 20, 22);
        // The clicked signal comes from the operator's click and not from setChecked, so loading
        // the stored settings does not mark them as changed.
        connect(c, &QCheckBox::clicked, this, [this] { CheckTipoClick(); });
        return c;
    };

    rowLabel(this, QStringLiteral("Abilita scrittura proprieta'"), 8, 4, 220);
    const int ex = 240;
    int y = 30;
    CheckTipo = check(8, y);
    rowLabel(this, QStringLiteral("Tipo utensile"), 32, y);
    TypeTxt = edit(ex, y, 200, KeyFilter::Type);
    y += 28;
    rowLabel(this, QStringLiteral("Numero di serie"), 32, y);
    SerialTxt = edit(ex, y, 80, KeyFilter::Vita);
    y += 28;
    rowLabel(this, QStringLiteral("Posizione Utensile in Magazzino"), 32, y);
    PosiTxt = edit(ex, y, 80, KeyFilter::Posi);
    y += 28;
    rowLabel(this, QStringLiteral("Posizione Utensile"), 32, y);
    SizeTxt = new QComboBox(this);
    SizeTxt->setGeometry(ex, y, 160, 22);
    SizeTxt->addItems({QStringLiteral("Non Controllare"), QStringLiteral("Posizione 1"), QStringLiteral("Posizione 2"),
                       QStringLiteral("Posizione 3"), QStringLiteral("Posizione 4")});
    y += 36;
    CheckVita = check(8, y);
    auto *vitaLabel = rowLabel(this, QStringLiteral("Vita RESIDUA"), 32, y);
    QFont bold = vitaLabel->font();
    bold.setBold(true);
    VitaTxt = edit(ex, y, 80, KeyFilter::Vita);
    VitaTxt->setFont(bold);
    rowLabel(this, QStringLiteral("Vita Totale"), 330, y, 80);
    VitaTot = edit(410, y, 60, KeyFilter::VitaTot);
    rowLabel(this, QStringLiteral("Vita Usata"), 480, y, 80);
    VitaUsa = edit(560, y, 60, KeyFilter::VitaTot);
    y += 36;
    CheckLimite = check(8, y);
    rowLabel(this, QStringLiteral("Limite Critico"), 32, y);
    WearTxt = edit(ex, y, 100, KeyFilter::Power);
    y += 28;
    CheckSpeed = check(8, y);
    rowLabel(this, QStringLiteral("Speed"), 32, y);
    SpeedTxt = edit(ex, y, 100, KeyFilter::Power);
    y += 28;
    CheckFeed = check(8, y);
    rowLabel(this, QStringLiteral("Feed"), 32, y);
    FeedTxt = edit(ex, y, 100, KeyFilter::Power);
    y += 28;
    CheckPower = check(8, y);
    rowLabel(this, QStringLiteral("Power"), 32, y);
    PowerTxt = edit(ex, y, 100, KeyFilter::Power);
    y += 36;

    // These ten fields get the focus colour and recompute the residual life on leaving. The six
    // corrector edits made below are not in the list and do neither.
    for (TTagEdit *e : {TypeTxt, SerialTxt, PosiTxt, VitaTxt, WearTxt, SpeedTxt, FeedTxt, PowerTxt, VitaTot, VitaUsa}) {
        e->onEnter = [this, e] { TypeTxtEnter(e); };
        e->onExit = [this, e] { TypeTxtExit(e); };
    }

    CmdCorrettori = new QGroupBox(QStringLiteral("Abilita Correttori"), this);
    CmdCorrettori->setGeometry(8, y, 470, 140);
    auto corrector = [this](const QString &text, int cy) {
        // The group box as parent makes the three radios exclusive among themselves and
        // independent of the write/read pair in RadioRemoto.
        auto *r = new QRadioButton(text, CmdCorrettori);
        r->setGeometry(8, cy, 110, 22);
        connect(r, &QRadioButton::clicked, this, [this] { CheckTipoClick(); });
        return r;
    };
    auto correctorEdit = [this](int x, int cy) {
        auto *e = new TTagEdit(CmdCorrettori);
        e->setGeometry(x, cy, 110, 22);
        e->setMaxLength(FilterLength(KeyFilter::Ute));
        e->setToolTip(QStringLiteral("doppio click memorizza quota correttore"));
        e->onKeyPress = [this, e](QChar key) {
            TagDataChanged = true;
            return KeyAccepted(KeyFilter::Ute, e->text(), key);
        };
        return e;
    };
    // These boxes have no click handler because they are not among the nine switches that
    // FormClose stores. They take effect only through switches() on a write.
    auto radius = [this](int cy) {
        auto *c = new QCheckBox(CmdCorrettori);
        c->setGeometry(370, cy, 20, 22);
        return c;
    };
    auto *lblL = new QLabel(QStringLiteral("L"), CmdCorrettori);
    lblL->setGeometry(130, 18, 20, 18);
    auto *lblR = new QLabel(QStringLiteral("R"), CmdCorrettori);
    lblR->setGeometry(250, 18, 20, 18);
    auto *lblOk = new QLabel(QStringLiteral("Abilita raggio preset"), CmdCorrettori);
    lblOk->setGeometry(340, 18, 130, 18);
    RadioCor1 = corrector(QStringLiteral("Correttore 1"), 40);
    RadioCor2 = corrector(QStringLiteral("Correttore 2"), 70);
    RadioCor3 = corrector(QStringLiteral("Correttore 3"), 100);
    RadioCor1->setChecked(true);
    Ute1Ltxt = correctorEdit(130, 40);
    Ute2Ltxt = correctorEdit(130, 70);
    Ute3Ltxt = correctorEdit(130, 100);
    Ute1RTxt = correctorEdit(250, 40);
    Ute2RTxt = correctorEdit(250, 70);
    Ute3Rtxt = correctorEdit(250, 100);
    OkR1 = radius(40);
    OkR2 = radius(70);
    Okr3 = radius(100);
    // A double click takes over the length shown in the L gauge. setText bypasses the key handler,
    // so the flag is set by hand.
    for (TTagEdit *e : {Ute1Ltxt, Ute2Ltxt, Ute3Ltxt})
        e->onDblClick = [this, e] {
            e->setText(QuotaL->text());
            TagDataChanged = true;
        };
    // The R column does the same with the D gauge.
    for (TTagEdit *e : {Ute1RTxt, Ute2RTxt, Ute3Rtxt})
        e->onDblClick = [this, e] {
            e->setText(QuotaX->text());
            TagDataChanged = true;
        };

    auto gauge = [this](const QString &name, int gy, const char *colour) {
        rowLabel(this, name, 500, gy + 10, 24);
        auto *l = new TTagLabel(this);
        l->setGeometry(530, gy, 200, 44);
        l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        l->setStyleSheet(QStringLiteral("color: %1; background-color: black; font-size: 28px; font-weight: bold;")
                             .arg(QLatin1String(colour)));
        return l;
    };
    QuotaX = gauge(QStringLiteral("D"), 380, "lime");
    QuotaL = gauge(QStringLiteral("L"), 430, "red");
    QuotaL->onDblClick = [this] { QuotaLDblClick(); };

    RadioRemoto = new QGroupBox(QStringLiteral("Sequenza "), this);
    RadioRemoto->setGeometry(8, 540, 300, 60);
    RadioScrive = new QRadioButton(QStringLiteral("Scrive Balluff"), RadioRemoto);
    RadioScrive->setGeometry(8, 24, 130, 22);
    RadioLegge = new QRadioButton(QStringLiteral("Legge Balluff"), RadioRemoto);
    RadioLegge->setGeometry(150, 24, 130, 22);
    RadioScrive->setChecked(true);

    CmdSend = new QPushButton(QStringLiteral("Legge-Scrive"), this);
    CmdSend->setGeometry(320, 556, 130, 40);
    connect(CmdSend, &QPushButton::clicked, this, [this] { CmdSendClick(); });
    CmdReset = new QPushButton(QStringLiteral("Formatta Balluff"), this);
    CmdReset->setGeometry(460, 556, 130, 40);
    connect(CmdReset, &QPushButton::clicked, this, [this] { CmdResetClick(); });
    BitBtn1 = new QPushButton(QStringLiteral("&Chiude"), this);
    BitBtn1->setGeometry(600, 556, 130, 40);
    // close() runs through closeEvent, so this button asks the same questions as the title bar.
    connect(BitBtn1, &QPushButton::clicked, this, [this] { close(); });
}

QString TFrmMain::fileInWorkDir(const QString &name) const { return QDir(WorkDir).filePath(name); }

// Loads the start state from the files in the work directory and ends by opening the port. WorkDir
// is fixed first because fileInWorkDir builds each path from it, and later changes of the current
// directory then have no effect.
void TFrmMain::FormCreate()
{
    // 1
    WorkDir = QDir::currentPath();
    QLocale::setDefault(QLocale::c());
    // 2
    TagDataChanged = false;
    // 3
    if (const auto quote = TakeQuoteFile(fileInWorkDir(QuoteFile))) {
        QuotaX->setText(quote->first);
        QuotaL->setText(quote->second);
    } else {
        // Missing quotes do not stop the start: after the message both gauges show NoValue and
        // loading goes on.
        forms::dialogs().showMessage(FormTexts::QuoteMissing);
        QuotaX->setText(FormTexts::NoValue);
        QuotaL->setText(FormTexts::NoValue);
    }
    // 4
    if (const auto lines = forms::readTextLines(fileInWorkDir(ImpostazioniFile))) {
        const SettingLines s = SettingsFromLines(*lines);
        // The order of the boxes must match the list FormClose writes: indices 0 to 5 are the
        // check boxes, 6 to 8 the corrector radios. With Correttore 2 chosen, for instance, the
        // entry at index 7 is the true one.
        QCheckBox *boxes[] = {CheckTipo, CheckVita, CheckLimite, CheckSpeed, CheckFeed, CheckPower};
        for (std::size_t i = 0; i < 6; ++i) boxes[i]->setChecked(s[i]);
        setCorrector(CorrectorFromSettings(s));
    }
    // 5
    QString description;
    // Without this file the description stays empty and has_value() is false, so openHeadPort
    // skips the search and opens no port.
    const auto driver = forms::readTextLines(fileInWorkDir(DriverBalluffFile));
    if (driver) description = forms::lineAt(*driver, 0);
    // 6
    SettingsChanged = false;
    SizeTxt->setCurrentIndex(0);
    // 7 to 9
    openHeadPort(description, driver.has_value());
}

// Finds the head's port by comparing each present device's description with the one from the
// driver file, exactly and with case. The result is left in PortRifolio->Active(), which FormShow
// checks later.
void TFrmMain::openHeadPort(const QString &description, bool haveDescription)
{
    PortRifolio->SetActive(false);
    Pause(100);
    PortRifolio->SetBaudRate(9600);
    SetBusyCursor(true);
    // The mode has to be set before Update(), which refreshes the device list used below.
    PortRifolio->SetEnumPorts(serial::EnumMode::FullPresent);
    PortRifolio->Update();
    SetBusyCursor(false);
    if (haveDescription) {
        for (int i = 0; i < PortRifolio->DeviceCount(); ++i) {
            const serial::DeviceInfo &dev = PortRifolio->Device(i);
            if (dev.description != description) continue;
            PortRifolio->SetComPortNo(PortNumberOf(dev.portName));
            // The port is closed before it is opened, so the new number applies to a fresh
            // connection.
            PortRifolio->SetActive(false);
            if (!PortRifolio->SetActive(true)) {
                forms::dialogs().message(PortRifolio->LastError(), TagTexts::Caption, forms::MsgButtons::Ok,
                                         forms::MsgIcon::Error);
                // The window keeps its design caption here, and FormShow then finds the port
                // closed and ends the window.
                return;
            }
        }
    }
    // Also reached when no device matched, so a port number in the caption does not prove that the
    // port is open.
    setWindowTitle(CaptionForPort(PortRifolio->ComPortNo()));
}

// Without an open port the window is of no use, so it reports this and closes itself.
void TFrmMain::FormShow()
{
    if (PortRifolio->Active()) return;
    forms::dialogs().showMessage(FormTexts::NoHead);
    close();
}

void TFrmMain::showEvent(QShowEvent *e)
{
    QWidget::showEvent(e);
    // Qt sends a show event each time the window is shown again. The flag limits the port check to
    // the first one.
    if (shown_) return;
    shown_ = true;
    // The zero timer delays FormShow until control is back in the event loop, so its message and
    // close() do not run inside the show event.
    QTimer::singleShot(0, this, [this] { FormShow(); });
}

// Returns true if the window may close. The question is put so that Yes means staying to write the
// data, and any other answer lets the window go.
bool TFrmMain::FormCloseQuery()
{
    if (!TagDataChanged) return true;
    return forms::dialogs().message(FormTexts::DataChanged, FormTexts::Attention, forms::MsgButtons::YesNo,
                                    forms::MsgIcon::Question) != forms::MsgResult::Yes;
}

// Returns true if the window may close. Any answer but Yes drops the changed switches. After Yes,
// a failed save shows the error and returns false, so the window stays open and SettingsChanged
// remains set for the next try.
bool TFrmMain::FormClose()
{
    if (!SettingsChanged) return true;
    if (forms::dialogs().message(FormTexts::SettingsChanged, FormTexts::Attention, forms::MsgButtons::YesNo,
                                 forms::MsgIcon::Question) != forms::MsgResult::Yes)
        return true;
    const WriteSwitches w = switches();
    const SettingLines s{w.CheckTipo,   w.CheckVita,   w.CheckLimite, w.CheckSpeed, w.CheckFeed,
                         w.CheckPower,  w.RadioCor[0], w.RadioCor[1], w.RadioCor[2]};
    QString error;
    if (forms::writeTextLines(fileInWorkDir(ImpostazioniFile), SettingsToLines(s), &error)) return true;
    forms::dialogs().message(error, TagTexts::Caption, forms::MsgButtons::Ok, forms::MsgIcon::Error);
    return false;
}

void TFrmMain::closeEvent(QCloseEvent *e)
{
    // The tag data question comes first, and if it keeps the window, the settings question is not
    // asked.
    if (!FormCloseQuery() || !FormClose()) {
        e->ignore();
        return;
    }
    e->accept();
}

void TFrmMain::TypeTxtEnter(TTagEdit *edit)
{
    QPalette p = edit->palette();
    p.setColor(QPalette::Base, QColor(0x00, 0xFF, 0x00));
    edit->setPalette(p);
}

void TFrmMain::TypeTxtExit(TTagEdit *edit)
{
    // A default palette drops the green set on entry and lets the edit inherit its colours again.
    edit->setPalette(QPalette());
    // With the residual life switch on, leaving any of the ten fields recomputes it from the total
    // and used life. If ResidualLife gives no value, VitaTxt keeps its text.
    if (!CheckVita->isChecked()) return;
    if (const auto residual = ResidualLife(VitaTot->text(), VitaUsa->text())) VitaTxt->setText(*residual);
}

void TFrmMain::CheckTipoClick() { SettingsChanged = true; }

void TFrmMain::QuotaLDblClick() { Ute1Ltxt->setText(QuotaX->text()); }

void TFrmMain::setCorrector(int index)
{
    QRadioButton *radios[] = {RadioCor1, RadioCor2, RadioCor3};
    // Qt does not let the checked button of an exclusive group be unchecked, so exclusivity is off
    // while the states are set. Index 1 gives off, on, off, and an index outside 0 to 2 leaves all
    // three off.
    for (QRadioButton *r : radios) r->setAutoExclusive(false);
    for (int i = 0; i < 3; ++i) radios[i]->setChecked(i == index);
    for (QRadioButton *r : radios) r->setAutoExclusive(true);
}

ToolData TFrmMain::data() const
{
    ToolData d;
    d.Type = TypeTxt->text();
    d.Serial = SerialTxt->text();
    d.Posi = PosiTxt->text();
    d.SizeIndex = SizeTxt->currentIndex();
    d.Vita = VitaTxt->text();
    d.VitaTot = VitaTot->text();
    d.VitaUsa = VitaUsa->text();
    d.Wear = WearTxt->text();
    d.Speed = SpeedTxt->text();
    d.Feed = FeedTxt->text();
    d.Power = PowerTxt->text();
    d.UteL = {Ute1Ltxt->text(), Ute2Ltxt->text(), Ute3Ltxt->text()};
    d.UteR = {Ute1RTxt->text(), Ute2RTxt->text(), Ute3Rtxt->text()};
    return d;
}

// The counterpart of data(): a field added to one must be added to the other, or a read would lose
// it. It does not touch TagDataChanged.
void TFrmMain::setData(const ToolData &d)
{
    TypeTxt->setText(d.Type);
    SerialTxt->setText(d.Serial);
    PosiTxt->setText(d.Posi);
    SizeTxt->setCurrentIndex(d.SizeIndex);
    VitaTxt->setText(d.Vita);
    VitaTot->setText(d.VitaTot);
    VitaUsa->setText(d.VitaUsa);
    WearTxt->setText(d.Wear);
    SpeedTxt->setText(d.Speed);
    FeedTxt->setText(d.Feed);
    PowerTxt->setText(d.Power);
    TTagEdit *l[] = {Ute1Ltxt, Ute2Ltxt, Ute3Ltxt}, *r[] = {Ute1RTxt, Ute2RTxt, Ute3Rtxt};
    for (std::size_t i = 0; i < 3; ++i) {
        l[i]->setText(d.UteL[i]);
        r[i]->setText(d.UteR[i]);
    }
}

WriteSwitches TFrmMain::switches() const
{
    WriteSwitches w;
    w.CheckTipo = CheckTipo->isChecked();
    w.CheckVita = CheckVita->isChecked();
    w.CheckLimite = CheckLimite->isChecked();
    w.CheckSpeed = CheckSpeed->isChecked();
    w.CheckFeed = CheckFeed->isChecked();
    w.CheckPower = CheckPower->isChecked();
    w.RadioCor = {RadioCor1->isChecked(), RadioCor2->isChecked(), RadioCor3->isChecked()};
    w.OkR = {OkR1->isChecked(), OkR2->isChecked(), Okr3->isChecked()};
    return w;
}

// Writes or reads the tag, depending on the radio chosen. The buffer is emptied first so nothing
// from an earlier operation remains in it.
void TFrmMain::CmdSendClick()
{
    head_->TagBuffer.clear();
    if (RadioScrive->isChecked()) {
        // The flag is cleared only after a successful write, so after a failure closing still asks
        // about the data.
        if (head_->WriteOperation(FieldsToWrite(data(), switches()))) TagDataChanged = false;
        return;
    }
    // A failed read leaves the fields and the flag as they were.
    if (!head_->ReadOperation()) return;
    TagDataChanged = false;
    // Starting from the values on screen means that whatever FillFromTag does not set keeps its
    // present text.
    ToolData d = data();
    FillFromTag(head_->TagBuffer, d);
    setData(d);
}

void TFrmMain::CmdResetClick()
{
    head_->TagBuffer.clear();
    // After a successful format there counts as nothing left to write, though the fields on screen
    // keep their values.
    if (head_->FormatOperation()) TagDataChanged = false;
}
