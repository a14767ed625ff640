/*
 * Sends the offsets of an assembly's tools to a machine control by running a text template, either
 * byte by byte over the serial port or into a file saved at the end. Each show rebuilds the tool
 * blocks in the main window's list and preselects the CNC type of the selected machine. SEND then
 * loads the set-up and template, opens the port, and runs the engine inside the click handler; the
 * engine reaches back through callbacks to send text, show the current line and ask about a stop.
 * CncSetupIndex links the steps: a negative value means there is nothing to send with, and the
 * next activation of the window reports it.
 */
#include "windows/MainCncQv.h"

#include "common/Sottoprogrammi.h"
#include "common/Variabili.h"
#include "forms/DialogService.h"
#include "forms/TextFile.h"
#include "link/ControllerLink.h"
#include "records/TableFields.h"
#include "windows/MainWindowLink.h"

#include <QApplication>
#include <QButtonGroup>
#include <QDir>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QVBoxLayout>

TFrmCnc *FrmCnc = nullptr;

namespace {

QString cannotOpenText(const QString &path)
{
    // The path is shown with the separators of the platform, so on Windows C:/a/b.txt reads
    // C:\a\b.txt.
    return QStringLiteral("Cannot open file \"%1\".").arg(QDir::toNativeSeparators(path));
}

} // namespace

TFrmCnc::TFrmCnc(QWidget *parent)
    : forms::Form(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowStaysOnTopHint)
{
    setObjectName(QStringLiteral("FrmCnc"));
    setModal(false);
    // Only the first window registers itself in FrmCnc, and the destructor clears the pointer only
    // for that same window, so a second instance cannot leave it null while the first still lives.
    if (!FrmCnc) FrmCnc = this;
    buildControls();
    // Design values of the port.
    PortCnc.SetBaudRate(19200);
    PortCnc.SetByteSize(8);
    PortCnc.SetParity(serial::Parity::None);
    PortCnc.SetStopBits(serial::StopBits::One);
    PortCnc.SetHandshake(serial::Handshake::RtsCts);
    FormCreate();
}

TFrmCnc::~TFrmCnc()
{
    if (FrmCnc == this) FrmCnc = nullptr;
}

void TFrmCnc::buildControls()
{
    auto panel = [this](const char *name, bool bold = false) {
        auto *p = new forms::Panel(this);
        p->setObjectName(QString::fromLatin1(name));
        if (bold) {
            QFont f = p->font();
            f.setBold(true);
            p->setFont(f);
        }
        return p;
    };
    auto button = [this](const char *name, const QString &caption) {
        auto *b = new QPushButton(caption, this);
        b->setObjectName(QString::fromLatin1(name));
        b->setAutoDefault(false);   // Enter presses no button
        return b;
    };
    auto radio = [this](const char *name) {
        auto *r = new QRadioButton(this);
        r->setObjectName(QString::fromLatin1(name));
        return r;
    };
    Msg1 = panel("Msg1", true);
    Msg2 = panel("Msg2", true);
    LblMacchina = panel("LblMacchina");
    LblCnc = panel("LblCnc");
    AttMac = panel("AttMac");
    AttMac->setFrameShape(QFrame::Panel);
    AttMac->setFrameShadow(QFrame::Sunken);
    AttCncI = new QComboBox(this);
    AttCncI->setObjectName(QStringLiteral("AttCncI"));
    AttCncI->setEditable(true);
    AttCncI->setInsertPolicy(QComboBox::NoInsert);
    // The type is chosen from the list only: the edit takes no text, typed keys are swallowed
    // (the arrow keys still move through the list).
    AttCncI->lineEdit()->setReadOnly(true);
    // Key presses can arrive at the combo box or at its inner edit, so eventFilter watches both.
    AttCncI->lineEdit()->installEventFilter(this);
    AttCncI->installEventFilter(this);
    StartCnc = button("StartCnc", QStringLiteral("SEND"));
    {
        QPalette p = StartCnc->palette();
        p.setColor(QPalette::ButtonText, Qt::red);
        StartCnc->setPalette(p);
        QFont f = StartCnc->font();
        f.setBold(true);
        StartCnc->setFont(f);
    }
    StopCnc = button("StopCnc", QStringLiteral("STOP"));
    CmdChiude = button("CmdChiude", QString());
    PannelloInvio = panel("PannelloInvio");
    PannelloInvio->setFrameShape(QFrame::Panel);
    PannelloInvio->hide();
    RadioDisco = radio("RadioDisco");
    RadioSeriale = radio("RadioSeriale");
    RadioTutto = radio("RadioTutto");
    RadioPreset = radio("RadioPreset");
    RadioSel = radio("RadioSel");
    // Two groups keep the output choice and the range choice independent. All five radio buttons
    // still share this window as parent when the defaults are checked below; without the groups,
    // checking RadioTutto would uncheck RadioDisco.
    auto *output = new QButtonGroup(this);
    output->addButton(RadioDisco);
    output->addButton(RadioSeriale);
    auto *range = new QButtonGroup(this);
    range->addButton(RadioTutto);
    range->addButton(RadioPreset);
    range->addButton(RadioSel);
    RadioDisco->setChecked(true);
    RadioTutto->setChecked(true);

    auto *grid = new QGridLayout(this);
    grid->addWidget(Msg1, 0, 0, 1, 3);
    grid->addWidget(Msg2, 1, 0, 1, 3);
    grid->addWidget(LblMacchina, 2, 0);
    grid->addWidget(AttMac, 2, 1, 1, 2);
    grid->addWidget(LblCnc, 3, 0);
    grid->addWidget(AttCncI, 3, 1, 1, 2);
    auto *outBox = new QGroupBox(this);
    auto *outLayout = new QVBoxLayout(outBox);
    outLayout->addWidget(RadioDisco);
    outLayout->addWidget(RadioSeriale);
    auto *rangeBox = new QGroupBox(this);
    auto *rangeLayout = new QVBoxLayout(rangeBox);
    rangeLayout->addWidget(RadioTutto);
    rangeLayout->addWidget(RadioPreset);
    rangeLayout->addWidget(RadioSel);
    grid->addWidget(outBox, 4, 0, 1, 2);
    grid->addWidget(rangeBox, 4, 2);
    grid->addWidget(PannelloInvio, 5, 0, 1, 3);
    // SEND and STOP share one place, shown in turn; the line being sent keeps its place while
    // hidden, so the window neither grows nor moves its buttons when a transfer starts.
    grid->addWidget(StartCnc, 6, 0);
    grid->addWidget(StopCnc, 6, 0);
    grid->addWidget(CmdChiude, 6, 2);
    QSizePolicy keepPlace = PannelloInvio->sizePolicy();
    keepPlace.setRetainSizeWhenHidden(true);
    keepPlace.setHorizontalPolicy(QSizePolicy::Ignored);   // a long line does not widen the window
    PannelloInvio->setSizePolicy(keepPlace);

    connect(StartCnc, &QPushButton::clicked, this, [this] { StartCncClick(); });
    connect(StopCnc, &QPushButton::clicked, this, [this] { StopCncClick(); });
    connect(CmdChiude, &QPushButton::clicked, this, [this] { close(); });
}

void TFrmCnc::FormCreate() { setWindowTitle(Variabili.ProgramTitle); }

bool TFrmCnc::AttCncIKeyPress(int) { return true; }

bool TFrmCnc::eventFilter(QObject *watched, QEvent *event)
{
    // The test is on the text a key carries, not on its code: a key with no text goes on to the
    // base filter, a key with text ends here.
    if ((watched == AttCncI || watched == AttCncI->lineEdit()) && event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        if (!key->text().isEmpty()) return AttCncIKeyPress(key->key());
    }
    return forms::Form::eventFilter(watched, event);
}

void TFrmCnc::showEvent(QShowEvent *e)
{
    forms::Form::showEvent(e);
    // Spontaneous show events come from the window system, for instance when a minimized window is
    // restored. Running FormShow for them would rebuild the tool blocks and reset the operator's
    // choice of CNC type.
    if (!e->spontaneous()) FormShow();
}

void TFrmCnc::changeEvent(QEvent *e)
{
    forms::Form::changeEvent(e);
    // Qt sends ActivationChange both when the window gains and when it loses activation; only the
    // gain counts here.
    if (e->type() != QEvent::ActivationChange || !isActiveWindow()) return;
    if (ignoreActivation_) {
        ignoreActivation_ = false;
        return;
    }
    FormActivate();
}

void TFrmCnc::FormShow()
{
    TVariabili &v = Variabili;
    // 1. Placement
    const QList<QScreen *> screens = QGuiApplication::screens();
    // With two or more screens the window goes to the second in the list, otherwise to the only
    // one, 400 pixels from its left edge and at an unchanged height. A second screen that starts
    // at x = 1920 puts it at 2320.
    if (!screens.isEmpty()) {
        const QRect monitor = screens.value(screens.size() >= 2 ? 1 : 0)->geometry();
        move(monitor.left() + 400, y());
    }
    // Override cursors stack, so this one needs exactly one restore, which must come before the
    // message at the end of this method or the box would appear under a wait cursor.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // 2. Tool blocks of the selected assembly
    QStringList problems;
    if (MainWindowLink *main = MainWindow()) {
        // The blocks live in the main window's list, not here. RunCncTransfer hands that same list
        // to the engine, and nothing in this class rebuilds it between show and SEND.
        main->ToolBlocks().clear();
        const CncToolBlocks blocks = BuildCncToolBlocks(main->ToolTable(), v.SelectedMachine, v.SelectedAssembly);
        main->ToolBlocks().setLines(blocks.lines);
        problems = blocks.problems;
    }
    // 3. Captions and hints
    QApplication::restoreOverrideCursor();
    setWindowTitle(v.ProgramTitle);
    LblMacchina->setCaption(v.MessageTexts[123]);
    LblCnc->setCaption(QStringLiteral("CnC"));
    Msg1->setCaption(v.MessageTexts[121]);
    Msg2->setCaption(v.MessageTexts[122]);
    CmdChiude->setText(v.MessageTexts[48]);
    const std::pair<QRadioButton *, int> radios[] = {
        {RadioDisco, 126}, {RadioSeriale, 127}, {RadioTutto, 128}, {RadioPreset, 129}, {RadioSel, 130}};
    for (const auto &[r, i] : radios) r->setText(v.MessageTexts[std::size_t(i)]);
    AttMac->setCaption(v.SelectedMachine);
    StartCnc->setToolTip(v.HintTexts[50]);
    RadioSeriale->setToolTip(v.HintTexts[51]);
    RadioPreset->setToolTip(v.HintTexts[52]);
    CmdChiude->setToolTip(v.HintTexts[53]);
    AttCncI->setToolTip(v.HintTexts[54]);
    // 4. CNC types and the machine's type; a machine without a record has none.
    AttCncI->clear();
    AttCncI->addItems(ReadCncTypeList(v.WorkDir));
    // Cleared first so that a machine without a record, or a closed table, does not keep the type
    // found at the previous show.
    CncName.clear();
    // The conditions run left to right: the table must exist and be open before Locate is tried,
    // and the field is read only when Locate has found the machine.
    if (MainWindowLink *main = MainWindow();
        main && main->MachineTable().Active() && main->MachineTable().Locate(MachineFields::Macchina, v.SelectedMachine))
        CncName = main->MachineTable().FieldByName(MachineFields::Cnc).AsString();
    // The match is on the whole name and case sensitive. A type that is not in the list gives
    // index -1, which selects nothing.
    AttCncI->setCurrentIndex(AttCncI->findText(CncName, Qt::MatchFixedString | Qt::MatchCaseSensitive));
    // Set after the index, because choosing an index rewrites the edit text. A type from the
    // record that is missing in the list is thus still displayed, and SEND uses it, since it reads
    // currentText.
    AttCncI->setEditText(CncName);
    // 5.
    StartCnc->show();
    StopCnc->hide();
    // Problems from building the blocks are held back until here, when the window is filled in and
    // the normal cursor is back.
    if (!problems.isEmpty()) forms::dialogs().showMessage(problems.join(QLatin1Char('\n')));
}

// Tells the operator that the last SEND found no usable set-up or template. CncSetupIndex starts
// at 0, so nothing is reported before a first SEND has failed.
void TFrmCnc::FormActivate()
{
    if (CncSetupIndex >= 0) return;
    // Must be set before the message box opens: closing the box activates this window again, and
    // without the flag changeEvent would call this method again and the message would never end.
    ignoreActivation_ = true;
    forms::dialogs().showMessage(Variabili.MessageTexts[120]);
    Msg1->setCaption(Variabili.MessageTexts[120]);
    Msg2->setCaption(Variabili.MessageTexts[116]);
}

// Runs after the window has closed, through closed(). Pending output is discarded before the port
// is shut, then the pause holds the caller for ClosePauseMs, one second.
void TFrmCnc::FormClose()
{
    StartCnc->show();
    StopCnc->hide();
    PannelloInvio->hide();
    PortCnc.ClearDeviceOutput();
    PortCnc.SetActive(false);
    PauseMs(ClosePauseMs);
}

// Only raises a flag. The transfer sees it the next time the engine calls its stop callback, and
// ends from there.
void TFrmCnc::StopCncClick() { CncStopRequested = true; }

// Each call overwrites CncSetupValues, so a caller must use the values of one line before it
// parses the next, as openPort does.
void TFrmCnc::ParseCncSetupLine(int LineIndex) { CncSetupValues = ParseCncSetupValues(CncSetUp.line(LineIndex)); }

// An empty path counts as a failure, like a file that cannot be read. On failure the list keeps
// its earlier content, so callers that need an empty list must clear it first.
bool TFrmCnc::loadInto(forms::LineList &list, const QString &path, bool reportFailure)
{
    const auto lines = path.isEmpty() ? std::nullopt : forms::readTextLines(path);
    if (!lines) {
        if (reportFailure) forms::dialogs().showMessage(cannotOpenText(path));
        return false;
    }
    list.setLines(*lines);
    return true;
}

// Configures and opens the port from the section that starts at CncSetupIndex, which must not be
// negative: every setting is read at a fixed distance from that line. All settings are made before
// SetActive(true).
void TFrmCnc::openPort()
{
    CncPortOpen = false;
    ParseCncSetupLine(CncSetupIndex + CncLinePort);
    const int port = CncPortNumber(CncSetupValues);
    // Port number 0 means no port for this type. No message appears here; CncPortOpen stays false
    // and SendCncText reports it if serial output is attempted.
    if (port == 0) return;
    PortCnc.SetComPortNo(port);
    ParseCncSetupLine(CncSetupIndex + CncLineBaud);
    PortCnc.SetBaudRate(CncBaudRate(CncSetupValues));
    // Parity, like the output coding below, is taken from the raw text of its line, not from the
    // parsed values.
    PortCnc.SetParity(CncParity(CncSetUp.line(CncSetupIndex + CncLineParity)));
    ParseCncSetupLine(CncSetupIndex + CncLineDataBits);
    PortCnc.SetByteSize(CncDataBits(CncSetupValues));
    ParseCncSetupLine(CncSetupIndex + CncLineStopBits);
    PortCnc.SetStopBits(CncStopBits(CncSetupValues));
    const bool opened = PortCnc.SetActive(true);
    CncRawOutput = CncRawOutputCoding(CncSetUp.line(CncSetupIndex + CncLineCoding));
    // A port that does not open is reported and stays not ready: serial output then stops
    // with "Serial Port not ready!! " instead of going nowhere.
    if (!opened) {
        forms::dialogs().showMessage(PortCnc.LastError());
        return;
    }
    CncPortOpen = true;
}

// Reloads everything from disk at each click, so edits to the set-up or template files take effect
// at the next SEND. The order matters: the section must be found before the port can be
// configured, and the template must be loaded before the engine runs, because the engine works on
// CncDef in place.
void TFrmCnc::StartCncClick()
{
    TVariabili &v = Variabili;
    // 1.
    CncSetUp.clear();
    CncDef.clear();
    CncSetupIndex = 0;
    // A missing set-up file raises no message here; the list just stays empty for the section
    // search.
    loadInto(CncSetUp, QDir(v.WorkDir).filePath(CncSetUpFileName), false);
    // 2.
    CncPortOpen = false;
    const QString cncType = AttCncI->currentText();
    // A negative result means the set-up has no section for this type. The port is then not
    // opened, and the method returns before sending.
    CncSetupIndex = FindCncSetupSection(CncSetUp, cncType);
    // 3.
    if (CncSetupIndex >= 0) openPort();
    // 4. Range; the merge file
    const QString templatePath = forms::fileInFolder(v.WorkDir, cncType + QStringLiteral(".TXT"));
    // Emptied for each range, so that lines collected or merged by an earlier transfer cannot end
    // up in this one.
    CncFile.clear();
    if (RadioSel->isChecked()) {
        CncCollectOutput = true;
    } else if (RadioPreset->isChecked()) {
        forms::FileDialogRequest req;
        req.initialDir = v.CncFileDir;
        const forms::FileDialogResult chosen = forms::dialogs().openFile(req);
        if (chosen.accepted()) {
            // A merge file that cannot be read is reported; nothing is sent.
            if (!loadInto(CncFile, chosen.fileName, true)) return;
            CncCollectOutput = true;
        } else {
            // Cancelling the file dialog does not cancel SEND: the template itself takes the place
            // of the merge file and nothing is collected, which also makes saveOutput write
            // CncDef.
            CncCollectOutput = false;
            loadInto(CncFile, templatePath, false);
        }
    }
    // 5. The template
    if (!loadInto(CncDef, templatePath, false)) CncSetupIndex = -1;
    // 6.
    if (CncSetupIndex < 0) return;
    // 7. Sending
    StartCnc->hide();
    StopCnc->show();
    // Closing by this button is blocked while the transfer runs, because the engine lets events
    // through and a click could otherwise close the window in the middle of a send. setIdle
    // enables it again.
    CmdChiude->setEnabled(false);
    PannelloInvio->show();
    // A stop left over from an earlier transfer, by STOP or by a port that was not ready, would
    // otherwise end this one at its first check.
    CncStopRequested = false;
    Msg1->setCaption(RadioDisco->isChecked() ? v.MessageTexts[126] : v.MessageTexts[124]);
    Msg2->setCaption(v.MessageTexts[125]);
    sending_ = true;
    // Returns only when the transfer is over; by then setIdle has cleared sending_ and restored
    // the buttons.
    RunCncTransfer();
}

// The engine's output callback. Text passes only when serial output is chosen and CncSendEnabled
// is true; with file output it is dropped here and the result is written later from the line
// lists.
void TFrmCnc::SendCncText(const QString &Text)
{
    if (!RadioSeriale->isChecked() || !CncSendEnabled) return;
    if (!CncPortOpen) {
        forms::dialogs().showMessage(PortNotReadyText);
        // Requests a stop as well as showing the message, so the transfer does not go on without a
        // port.
        CncStopRequested = true;
        return;
    }
    QByteArray bytes = CncTextBytes(Text);
    // Unless the set-up selects raw coding, parity is put into the bytes themselves, after the
    // text has been converted and before the first byte leaves.
    if (!CncRawOutput) ApplyEvenParity(bytes);
    for (const char b : bytes) {
        // The cast keeps bytes from 0x80 up positive: where char is signed, 0xC3 would otherwise
        // be passed on as -61.
        PortCnc.SendChar(static_cast<unsigned char>(b));
        PortCnc.FlushOutputBuffer();
    }
}

// Brings buttons, captions and port back to the state before SEND. Output still waiting in the
// port is dropped before the port closes, so a stopped transfer does not keep sending.
void TFrmCnc::setIdle()
{
    sending_ = false;
    StartCnc->show();
    StopCnc->hide();
    CmdChiude->setEnabled(true);
    PannelloInvio->hide();
    Msg1->setCaption(Variabili.MessageTexts[121]);
    Msg2->setCaption(Variabili.MessageTexts[122]);
    PortCnc.ClearDeviceOutput();
    PortCnc.SetActive(false);
}

void TFrmCnc::RunCncTransfer()
{
    static const forms::LineList noBlocks;
    CncTemplateEngine engine(CncDef, CncFile, MainWindow() ? MainWindow()->ToolBlocks() : noBlocks, CncSendEnabled,
                             {[this](const QString &text) { SendCncText(text); },
                              [this](const QString &line) { PannelloInvio->setCaption(line); },
                              [this] {
                                  // The transfer occupies the GUI thread, so a click on STOP is
                                  // delivered only while events are processed here. The flag is
                                  // read afterwards to catch a click that has just arrived.
                                  QCoreApplication::processEvents();
                                  return CncStopRequested;
                              }});
    engine.Range = RadioPreset->isChecked() ? CncRange::Preset
                   : RadioSel->isChecked()  ? CncRange::Selected
                                            : CncRange::All;
    engine.CollectOutput = CncCollectOutput;
    engine.Sequences = ReadCncSequences(CncSetUp, CncSetupIndex);
    const CncTemplateEngine::Result result = engine.Run();
    // Comes before saving, so the port is already closed and the buttons are back while the file
    // dialog is open.
    setIdle();
    // A transfer that was stopped or did not complete offers no file to save.
    if (result == CncTemplateEngine::Result::Completed) saveOutput();
}

void TFrmCnc::saveOutput()
{
    if (!RadioDisco->isChecked()) return;
    forms::FileDialogRequest req;
    req.initialDir = Variabili.CncFileDir;
    const forms::FileDialogResult chosen = forms::dialogs().saveFile(req);
    if (!chosen.accepted()) return;
    // Collected or merged lines are in CncFile, otherwise the processed template in CncDef is the
    // result. RadioSel takes CncFile; RadioPreset takes it only if a merge file was chosen;
    // RadioTutto takes CncDef even if CncCollectOutput is still true from before.
    const bool fromFile = (RadioPreset->isChecked() && CncCollectOutput) || RadioSel->isChecked();
    QString error;
    if (!forms::writeTextLines(chosen.fileName, (fromFile ? CncFile : CncDef).lines(), &error))
        forms::dialogs().showMessage(error);
}
