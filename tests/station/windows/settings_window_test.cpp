// The station settings window: the controls filled from TaraQv.TXT, saving into memory and
// the file, the key filters, the restart notice, the lamp level and version query against
// the simulated controller, the capture-device chooser and the reticle calibration.
#include "common/SettingFiles.h"
#include "common/StationSettings.h"
#include "forms/Choices.h"
#include "forms/DialogService.h"
#include "FullDisk.h"
#include "link/ControllerLink.h"
#include "peers/SimController.h"
#include "picture/VideoChain.h"
#include "station/StationTestSupport.h"
#include "video/CaptureDialog.h"
#include "video/CapturePinDialog.h"
#include "video/Instruments.h"
#include "WindowInput.h"
#include "windows/deviceQv.h"
#include "windows/GeImpostaQv.h"
#include "windows/main/main.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QComboBox>
#include <QDir>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTimer>
#include <cerrno>
#include <cstring>
#include <gtest/gtest.h>
#include <thread>

using peers::SimController;
using stationtest::WorkFolder;

namespace {

// Port COM1, 9600 baud, lamp 5, exposure 0, monitor 0, line 20 and an adapter description.
QStringList stationSettings()
{
    // The position in this list is the line's index in TaraQv.TXT, and tests pick lines by it: 2
    // is the language letter, 8 the port, 14 the lamp level. The baud line counts from one, so "2"
    // is the item at index 1.
    return {"0.001", "0.001", "I", "1", "35", "70", "3", "8", "1", "2", "0.01", "0.01",
            "Cam", "FALSE", "5", "0", "1", "TRUE", "FALSE", "res20", "Adapter X"};
}

// The last line gets its CR LF too, so this matches the file byte for byte. For the same reason,
// tests that split the file at '\n' see a '\r' at the end of each line.
QByteArray crlf(const QStringList &lines)
{
    QByteArray b;
    for (const QString &l : lines) b += l.toLatin1() + "\r\n";
    return b;
}

// Sends bare key presses that carry only text and key code 0, straight to the edit. This needs no
// focus or active window and reaches the edit's key filter one character at a time, but it cannot
// stand for Delete, Home or other editing keys.
void type(QWidget *edit, const QString &text)
{
    for (QChar c : text) {
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
        QApplication::sendEvent(edit, &press);
    }
}

// Returns the texts in the order asked, error boxes included. The script keeps collecting over a
// whole test, so an expected list covers everything since the start or the last clear.
std::vector<QString> askedTexts(const forms::ScriptedDialogs &s)
{
    std::vector<QString> t;
    for (const auto &a : s.asked) t.push_back(a.text);
    return t;
}

class SettingsWindow : public ::testing::Test {
protected:
    // The settings are read into Variabili before any window exists. A test can then change a
    // value in memory, leaving the file alone, before it calls open().
    void SetUp() override
    {
        w.writeNumberedLanguageFiles();
        w.writeLines("TaraQv.TXT", stationSettings());
        ASSERT_TRUE(SettingFiles::ReadTaraQv());
        SettingFiles::ReadLanguageFiles();
    }
    // The settings window goes before the main window. The main window's poll is stopped and its
    // frame filter freed before it is destroyed, and the machine port is dropped last, because in
    // the derived fixture it points at a member that dies right after this.
    void TearDown() override
    {
        form.reset();
        if (mainWindow) {
            mainWindow->RtCk->setEnabled(false);
            mainWindow->CloseWithoutQuery();
            mainWindow->FreeFrameFilter();
            mainWindow.reset();
        }
        SetMachinePort(nullptr);
    }
    // The main window offline, whatever its start-up asked.
    TFormMain &startMain()
    {
        // This replaces the file written by SetUp, so after startMain() the file no longer holds
        // stationSettings().
        w.writeLines("TaraQv.TXT", stationtest::OfflineSettings());
        w.copyData("goniometro1024_BN.bmp");
        mainWindow = std::make_unique<TFormMain>();
        // Start-up questions are dropped, so that later comparisons see only what the settings
        // window asks.
        dialogs.script.asked.clear();
        return *mainWindow;
    }
    TFormImposta &open()
    {
        // The new window is built before the assignment destroys an old one. Tests that open twice
        // therefore reset form first, so that two windows never overlap.
        form = std::make_unique<TFormImposta>();
        form->show();
        return *form;
    }
    WorkFolder w;
    forms::ScopedDialogs dialogs;
    std::unique_ptr<TFormMain> mainWindow;
    std::unique_ptr<TFormImposta> form;
};

} // namespace

TEST_F(SettingsWindow, ControlsShowTheFileAndClosingUnchangedAsksNothing)
{
    TFormImposta &f = open();
    EXPECT_TRUE(Variabili.SettingsOpen);
    EXPECT_EQ(f.VKD->text(), "     0.001");
    EXPECT_EQ(f.VkL->text(), "     0.001");
    EXPECT_EQ(f.VL->text(), "I");
    // The unit line holds a factor, not an index: 1 selects millimetres at index 0, and 1/25.4
    // stands for inches at index 1.
    EXPECT_EQ(f.MMInc->itemIndex(), 0);
    EXPECT_EQ(f.Valt->text(), "    35.000");
    EXPECT_EQ(f.VLE->text(), "    70.000");
    EXPECT_EQ(f.VEO->text(), "         3");
    EXPECT_EQ(f.VEV->text(), "         8");
    EXPECT_EQ(f.SelIO->itemIndex(), 1);
    // The file says 2, and the box counts from zero.
    EXPECT_EQ(f.BaudRate->itemIndex(), 1);
    EXPECT_EQ(f.EditReticoloD->text(), "0.01000000");
    EXPECT_EQ(f.EditCattura->text(), "Cam");
    EXPECT_FALSE(f.Mirror->isChecked());
    EXPECT_EQ(f.Led->text(), "5");
    EXPECT_EQ(f.UpDownLed->value(), 5);
    EXPECT_EQ(f.Texp->text(), "0");
    EXPECT_EQ(f.RadioRisRet->itemIndex(), 1);
    EXPECT_TRUE(f.MonitorP->isChecked());
    EXPECT_FALSE(f.SchermoI->isChecked());
    EXPECT_EQ(f.EditHWQV->text(), "Adapter X");
    EXPECT_EQ(f.CmdCatReticolo->toolTip(), "H45");
    EXPECT_EQ(f.BitBtn1->toolTip(), "H48");
    EXPECT_EQ(f.x(), 580);   // one monitor
    // Filling the controls marked changes, but a port is chosen.
    EXPECT_FALSE(Variabili.SettingsDirty);
    f.BitBtn1->click();
    EXPECT_TRUE(dialogs.script.asked.empty());
    EXPECT_FALSE(f.isVisible());
    EXPECT_FALSE(Variabili.SettingsOpen);
    EXPECT_EQ(w.read("TaraQv.TXT"), crlf(stationSettings()));
}

TEST_F(SettingsWindow, OfflineOpeningIsMarkedChangedAndAHigherPortSelectsNothing)
{
    // Only the memory changes here; the file still says port 1.
    Variabili.ComPortIndex = 0;
    TFormImposta &f = open();
    EXPECT_TRUE(Variabili.SettingsDirty);   // SelIO moved from its designed third item
    dialogs.script.answer(forms::MsgResult::No);
    f.BitBtn1->click();
    ASSERT_EQ(dialogs.script.asked.size(), 1u);
    EXPECT_EQ(dialogs.script.asked[0].text, "M51");
    EXPECT_EQ(dialogs.script.asked[0].caption, "M52");
    EXPECT_EQ(dialogs.script.asked[0].buttons, forms::MsgButtons::YesNo);
    // Answering No clears the mark as well, so the discarded changes do not raise the question
    // again.
    EXPECT_FALSE(Variabili.SettingsDirty);

    Variabili.ComPortIndex = 7;
    form.reset();
    TFormImposta &g = open();
    EXPECT_EQ(g.SelIO->itemIndex(), -1);
    // Saving with no port chosen keeps the port in use.
    Variabili.SettingsDirty = true;
    dialogs.script.answer(forms::MsgResult::Yes);
    g.BitBtn1->click();
    // The box had no item for port 7, and the line at index 8 still receives 7 from memory and not
    // the box's -1.
    EXPECT_EQ(w.read("TaraQv.TXT").split('\n')[8], "7\r");
}

TEST_F(SettingsWindow, SavingWritesTheFileAndTakesTheValuesThatActAtOnce)
{
    TFormImposta &f = open();
    f.VKD->clear();
    // A zero scale is replaced on saving, not on typing; the expected file and AxisScaleD both
    // hold 1.
    type(f.VKD, "0");                 // 0 becomes 1.0
    f.VEO->clear();
    type(f.VEO, "0");                 // 0 becomes 1
    f.VEV->clear();
    type(f.VEV, "-2");                // stored as typed
    f.VL->clear();                    // an empty letter saves an empty line
    // Inches store the factor 1/25.4, which appears in the file as 3.93700787401575E-0002.
    f.MMInc->item(1)->click();        // "Pollici"
    f.SelIO->item(3)->click();        // "Com3"
    // Index 2 is written as "3", one more than the box's index, while the port's index 3 is
    // written unchanged.
    f.BaudRate->item(2)->click();     // 19200
    f.Mirror->click();
    f.EditReticoloD->setText("0.0052");
    EXPECT_TRUE(Variabili.SettingsDirty);
    EXPECT_TRUE(f.RestartNeeded);
    dialogs.script.answer(forms::MsgResult::Yes);
    f.BitBtn1->click();
    EXPECT_FALSE(f.isVisible());
    // The save question comes first, and the restart notice follows only because RestartNeeded was
    // set.
    EXPECT_EQ(askedTexts(dialogs.script), (std::vector<QString>{"M51", "M53"}));

    // Real numbers are written with a leading space, 15 significant digits and a signed four-digit
    // exponent, so 0.0052 becomes " 5.20000000000000E-0003". Integers and texts go out as they
    // are, and the cleared letter keeps its place as an empty line, or the lines after it would
    // shift.
    const QStringList expected{" 1.00000000000000E+0000",
                               " 1.00000000000000E-0003",
                               "",
                               " 3.93700787401575E-0002",
                               " 3.50000000000000E+0001",
                               " 7.00000000000000E+0001",
                               "1",
                               "-2",
                               "3",
                               "3",
                               " 5.20000000000000E-0003",
                               " 1.00000000000000E-0002",
                               "Cam",
                               "TRUE",
                               "5",
                               "0",
                               "1",
                               "TRUE",
                               "FALSE",
                               "res20",
                               "Adapter X"};
    EXPECT_EQ(w.read("TaraQv.TXT"), crlf(expected));
    const TVariabili &v = Variabili;
    EXPECT_EQ(v.AxisScaleD, 1.0);
    // Compared exactly: the factor in memory is the full quotient, not the 15 digits that went to
    // the file.
    EXPECT_EQ(v.UnitFactor, 1 / 25.4);
    EXPECT_EQ(v.LabelsAcross, 1);
    EXPECT_EQ(v.LabelsDown, -2);
    EXPECT_EQ(v.LanguageLetter, "");
    EXPECT_EQ(v.MmPerPixelD, 0.0052);
    EXPECT_TRUE(v.MirrorImage);
    // These act at the next start.
    EXPECT_EQ(v.ComPortIndex, 1);
    EXPECT_EQ(v.BaudIndex, 2);
    EXPECT_FALSE(v.SettingsDirty);
    EXPECT_FALSE(v.SettingsOpen);
}

TEST_F(SettingsWindow, ValuesWithoutRestartSaveWithoutTheNotice)
{
    TFormImposta &f = open();
    f.VL->clear();
    // The filter turns the letter into a capital, so both the memory and the file hold "D".
    type(f.VL, "d");
    f.SchermoI->click();
    EXPECT_FALSE(f.RestartNeeded);
    dialogs.script.answer(forms::MsgResult::Yes);
    f.BitBtn1->click();
    EXPECT_EQ(askedTexts(dialogs.script), (std::vector<QString>{"M51"}));
    EXPECT_EQ(Variabili.LanguageLetter, "D");
    EXPECT_TRUE(Variabili.FullToolHandling);
    EXPECT_EQ(w.read("TaraQv.TXT").split('\n')[2], "D\r");
}

TEST_F(SettingsWindow, KeyFilters)
{
    TFormImposta &f = open();
    struct Case { QLineEdit *edit; QString typed, shown; bool restart; };
    // Numeric edits drop single characters but do not check the number: "1a2.-5x" loses a and x
    // and leaves "12.-5". A comma is dropped and not turned into a point, so "0,005" becomes
    // "0005". Malformed numbers are caught only on saving.
    const Case cases[] = {
        {f.VKD, "1a2.-5x", "12.-5", false},
        {f.EditReticoloL, "0,005", "0005", false},
        {f.VL, "x", "", false},
        {f.VL, "s", "S", false},
        {f.Led, "123", "", false},
        {f.Texp, "9", "", false},
        {f.EditCattura, "Cam 2!", "Cam 2!", true},
        {f.EditHWQV, "USB", "USB", true},
    };
    for (const Case &c : cases) {
        c.edit->clear();
        // Reset after clear(), so that a mark found later comes from the typed keys alone.
        Variabili.SettingsDirty = false;
        f.RestartNeeded = false;
        type(c.edit, c.typed);
        EXPECT_EQ(c.edit->text(), c.shown) << c.edit->objectName().toStdString();
        // The mark follows the key press and not its result: typing "x" in VL shows nothing and
        // still sets SettingsDirty. The lamp and exposure edits ignore typing altogether and must
        // not set it.
        const bool filtered = c.edit != f.Led && c.edit != f.Texp;
        EXPECT_EQ(Variabili.SettingsDirty, filtered) << c.edit->objectName().toStdString();
        EXPECT_EQ(f.RestartNeeded, c.restart) << c.edit->objectName().toStdString();
    }
    // A focused edit turns lime, and back when the focus leaves.
    f.VKDEnter(f.VKD);
    EXPECT_TRUE(f.VKD->styleSheet().contains("lime"));
    f.VKDExit(f.VKD);
    EXPECT_TRUE(f.VKD->styleSheet().isEmpty());
}

TEST_F(SettingsWindow, EditingKeysWorkInEveryEditAndARefusedKeyChangesNothing)
{
    namespace wi = windowinput;
    TFormImposta &f = open();
    // The keys below go to the window and reach whichever edit has the focus, so the window must
    // be active for the clicks to give it.
    ASSERT_TRUE(wi::showActive(&f));
    struct Case {
        QLineEdit *edit;
        QString typed, refused;   // two accepted characters, one refused ("" for none)
    };
    const Case cases[] = {
        {f.VKD, "12", "x"},           {f.VkL, "12", "x"},           {f.Valt, "12", ","},
        {f.VLE, "12", "a"},           {f.VEO, "12", "+"},           {f.VEV, "12", "e"},
        {f.EditReticoloD, "12", ","}, {f.EditReticoloL, "12", "x"}, {f.EditCattura, "12", ""},
        {f.EditHWQV, "12", ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.edit->objectName().toStdString());
        c.edit->clear();
        wi::click(c.edit);
        ASSERT_TRUE(c.edit->hasFocus());
        wi::type(&f, c.typed);
        // From "12", Left puts the cursor between the digits and Delete leaves "1". Typing 3 gives
        // "13"; Home, Right and Backspace then remove the 1 and leave "3", and End with Backspace
        // empties the edit. Both deleting keys are thus tried with the cursor inside the text.
        wi::key(&f, Qt::Key_Left);
        // Typing has already set the mark, so it is cleared here to show that Delete sets it by
        // itself.
        Variabili.SettingsDirty = false;
        wi::key(&f, Qt::Key_Delete);
        EXPECT_EQ(c.edit->text(), "1");
        EXPECT_TRUE(Variabili.SettingsDirty) << "a deleting key changes the setting";
        wi::type(&f, "3");
        wi::key(&f, Qt::Key_Home);
        wi::key(&f, Qt::Key_Right);
        wi::key(&f, Qt::Key_Backspace);
        EXPECT_EQ(c.edit->text(), "3");
        wi::key(&f, Qt::Key_End);
        wi::key(&f, Qt::Key_Backspace);
        EXPECT_EQ(c.edit->text(), "");
        if (c.refused.isEmpty()) continue;
        wi::type(&f, "4");
        wi::type(&f, c.refused);
        EXPECT_EQ(c.edit->text(), "4");
    }
    // The language letter: one character, I D F S U only.
    f.VL->clear();
    wi::click(f.VL);
    wi::type(&f, "d");
    EXPECT_EQ(f.VL->text(), "D");
    // A refused letter must not push out the one already there.
    wi::type(&f, "x");
    EXPECT_EQ(f.VL->text(), "D");
    wi::key(&f, Qt::Key_Left);
    wi::key(&f, Qt::Key_Delete);
    EXPECT_EQ(f.VL->text(), "");
    // The lamp and exposure texts change only through their up-downs: no key edits them.
    for (QLineEdit *e : {f.Led, f.Texp}) {
        const QString before = e->text();
        wi::click(e);
        for (Qt::Key k : {Qt::Key_Delete, Qt::Key_End, Qt::Key_Backspace}) wi::key(&f, k);
        wi::type(&f, "9");
        EXPECT_EQ(e->text(), before) << e->objectName().toStdString();
    }
}

TEST_F(SettingsWindow, NoControlCoversAnother)
{
    TFormImposta &f = open();
    ASSERT_TRUE(windowinput::showActive(&f));
    EXPECT_EQ(windowinput::coveredControls(&f), QStringList());
    // Every caption shows whole beside its control.
    EXPECT_EQ(windowinput::cutCaptions(&f), QStringList());
    // A width below the size hint would cut the button's text.
    for (QRadioButton *r : f.findChildren<QRadioButton *>())
        EXPECT_LE(r->sizeHint().width(), r->width()) << r->text().toStdString();
}

TEST_F(SettingsWindow, AnEditWithoutANumberIsReportedAndNothingIsLost)
{
    const QByteArray before = w.read("TaraQv.TXT");
    TFormImposta &f = open();
    f.Valt->clear();
    // A valid change next to an invalid one: 70 must not reach LabelHeight while VKD cannot be
    // read, which shows that the numbers are checked before any value is taken.
    type(f.Valt, "70");
    f.VKD->clear();
    type(f.VKD, "1.2.3");
    dialogs.script.answer(forms::MsgResult::Yes);
    f.BitBtn1->click();
    EXPECT_TRUE(f.isVisible());
    ASSERT_EQ(askedTexts(dialogs.script), (std::vector<QString>{"M51", "'1.2.3' is not a valid floating point value"}));
    EXPECT_EQ(dialogs.script.asked[1].icon, forms::MsgIcon::Error);
    EXPECT_EQ(w.read("TaraQv.TXT"), before);
    EXPECT_EQ(Variabili.LabelHeight, 35);   // nothing taken
    EXPECT_TRUE(Variabili.SettingsDirty);
    EXPECT_TRUE(Variabili.SettingsOpen);
    EXPECT_EQ(f.VKD->text(), "1.2.3");

    // Corrected, the same window saves.
    f.VKD->setText("0.002");
    // The failed save left the window open and marked, so the same button asks again and needs a
    // second answer.
    dialogs.script.answer(forms::MsgResult::Yes);
    f.BitBtn1->click();
    EXPECT_FALSE(f.isVisible());
    EXPECT_EQ(Variabili.AxisScaleD, 0.002);
    EXPECT_EQ(Variabili.LabelHeight, 70);
}

TEST_F(SettingsWindow, AFileThatCannotBeWrittenKeepsTheWindowOpen)
{
    TFormImposta &f = open();
    f.VKD->setText("0.5");
    Variabili.SettingsDirty = true;
    // Switched only after the window is open, so that the write is the step that fails. The change
    // is marked by hand because closing asks only when SettingsDirty is set.
    Variabili.WorkDir = stationtest::UnwritableFolder(w);
    dialogs.script.answer(forms::MsgResult::Yes);
    f.BitBtn1->click();
    EXPECT_TRUE(f.isVisible());
    ASSERT_EQ(dialogs.script.asked.size(), 2u);
    EXPECT_FALSE(dialogs.script.asked[1].text.isEmpty());
    EXPECT_EQ(dialogs.script.asked[1].icon, forms::MsgIcon::Error);
    // Unlike with an unreadable number, the values reach memory before the file is written, so a
    // failed write leaves memory ahead of the file. SettingsDirty stays set, and the next close
    // asks again.
    EXPECT_EQ(Variabili.AxisScaleD, 0.5);   // taken into memory all the same
    EXPECT_TRUE(Variabili.SettingsDirty);
    // The operator declines and the window closes.
    dialogs.script.answer(forms::MsgResult::No);
    f.BitBtn1->click();
    EXPECT_FALSE(f.isVisible());
}

TEST_F(SettingsWindow, AFullDiskKeepsTheOldFileWholeAndSaysWhy)
{
    TFormImposta &f = open();
    const QByteArray before = w.read("TaraQv.TXT");
    f.EditHWQV->setText("FTDI USB Serial Converter with a longer description");
    Variabili.SettingsDirty = true;
    dialogs.script.answer(forms::MsgResult::Yes);
    {
        // The limit holds only inside this block, so the later save meets no obstacle. A write
        // past a file-size limit fails with EFBIG, the reason expected in the message.
        testfaults::FullDisk full(100);
        ASSERT_TRUE(full.ok());
        f.BitBtn1->click();
    }
    ASSERT_EQ(dialogs.script.asked.size(), 2u);
    EXPECT_EQ(dialogs.script.asked[1].text, w.file("TaraQv.TXT") + ": " + std::strerror(EFBIG));
    EXPECT_EQ(dialogs.script.asked[1].icon, forms::MsgIcon::Error);
    EXPECT_TRUE(f.isVisible());
    EXPECT_EQ(w.read("TaraQv.TXT"), before) << "all 21 lines, the adapter description last";
    // No hidden ".TaraQv" file may be left beside the old one after the failed save.
    EXPECT_EQ(QDir(w.path()).entryList({".TaraQv*"}, QDir::Files | QDir::Hidden), QStringList{});
    // With room again the same save goes through.
    dialogs.script.answer(forms::MsgResult::Yes);
    f.BitBtn1->click();
    EXPECT_FALSE(f.isVisible());
    EXPECT_TRUE(w.read("TaraQv.TXT").endsWith("res20\r\nFTDI USB Serial Converter with a longer description\r\n"));
}

TEST_F(SettingsWindow, LampAndExposureTextsThatAreNoIntegersAreReportedAndKept)
{
    // Set in memory only, after the file was read. Opening reports the text because the up-down
    // needs an integer, but saving writes it back unchanged and does not replace it with a number.
    Variabili.LedLevel = "high";
    TFormImposta &f = open();
    EXPECT_EQ(askedTexts(dialogs.script), (std::vector<QString>{"'high' is not a valid integer value"}));
    EXPECT_EQ(f.Led->text(), "high");
    Variabili.SettingsDirty = true;
    dialogs.script.answer(forms::MsgResult::Yes);
    f.BitBtn1->click();
    EXPECT_EQ(w.read("TaraQv.TXT").split('\n')[14], "high\r");
}

TEST_F(SettingsWindow, ExposureStepsChangeOnlyTheMemory)
{
    TFormImposta &f = open();
    // One step from the file's 0 gives 1, which goes to memory at once and does not wait for a
    // save.
    f.UpDownExp->stepUp();
    EXPECT_EQ(f.Texp->text(), "1");
    EXPECT_EQ(Variabili.ExposureText, "1");
    EXPECT_TRUE(Variabili.SettingsDirty);
    EXPECT_FALSE(f.RestartNeeded);
}

// ---- The controller ----

class SettingsWindowOnLine : public SettingsWindow {
protected:
    // Points the port at one of the two simulators, found by address: COM1 for the older, COM2 for
    // the newer. NewProtocol has to match the simulator's generation, and nothing else in this
    // fixture sets it.
    void connect(SimController &sim)
    {
        port.SetComPortNo(&sim == &older ? 1 : 2);
        port.SetBaudRate(sim.ownBaud());
        ASSERT_TRUE(port.SetActive(true));
        SetMachinePort(&port);
        Variabili.NewProtocol = sim.generation() == SimController::Generation::Newer;
    }
    SimController older{SimController::Generation::Older};
    SimController newer{SimController::Generation::Newer};
    // Built from the simulators' paths, so it must be declared after them. The port comes last and
    // is therefore destroyed before the simulators it talks to.
    peers::PortTableFile table{{{1, older.slavePath(), "A"}, {2, newer.slavePath(), "B"}}};
    serial::Port port;
};

TEST_F(SettingsWindowOnLine, VersionAndLampLevelOnTheOlderController)
{
    connect(older);
    Variabili.LedLevel = "50";
    TFormImposta &f = open();
    EXPECT_EQ(f.Livellosw->caption(), "VelmorCNC 1.21 05/2022");
    // Filling the up-down with 50 changes its value, yet only the version query may go out;
    // otherwise opening the window would already command the lamp.
    EXPECT_EQ(older.commands(), (std::vector<QByteArray>{"LSW\r"}));   // filling the up-down sends nothing
    EXPECT_EQ(f.UpDownLed->value(), 50);

    f.UpDownLed->stepUp();
    EXPECT_EQ(f.Led->text(), "51");
    EXPECT_EQ(Variabili.LedLevel, "51");
    EXPECT_EQ(older.lampLevel(), "51");
    // The level follows "PW1" directly: 50 stepped up gives 51, sent as "PW151".
    EXPECT_EQ(older.commands().back(), "PW151\r");
    EXPECT_TRUE(Variabili.SettingsDirty);
    EXPECT_FALSE(f.RestartNeeded);

    // At the top a step up keeps 1023.
    f.UpDownLed->setValue(1023);
    // Counted after setValue, so whatever that call sends is left out and only the step at the top
    // is judged.
    const std::size_t sent = older.commands().size();
    f.UpDownLed->stepUp();
    EXPECT_EQ(f.Led->text(), "1023");
    EXPECT_EQ(older.commands().size(), sent);

    // Declining to save keeps the new level in memory, not in the file.
    dialogs.script.answer(forms::MsgResult::No);
    f.BitBtn1->click();
    EXPECT_EQ(Variabili.LedLevel, "1023");
    // The file keeps its original 5; neither the 50 set in memory at the start nor the steps were
    // ever saved.
    EXPECT_EQ(w.read("TaraQv.TXT").split('\n')[14], "5\r");
}

TEST_F(SettingsWindowOnLine, NewerControllerAndASilentOne)
{
    connect(newer);
    Variabili.LedLevel = "9";
    TFormImposta &f = open();
    EXPECT_EQ(f.Livellosw->caption(), QString::fromLatin1(NewControllerVersionText));
    EXPECT_TRUE(newer.commands().empty());   // the link answers "LSW" itself
    f.UpDownLed->stepDown();
    EXPECT_EQ(newer.commands(), (std::vector<QByteArray>{"L"}));
    form.reset();

    // No reply: the label keeps its text.
    SetMachinePort(nullptr);
    port.SetActive(false);
    connect(older);
    older.setSilent(true);
    TFormImposta &g = open();
    g.Livellosw->setCaption("before");
    // Showing the window queries the version again. With no reply the caption must stay "before"
    // and not be emptied.
    g.hide();
    g.show();
    EXPECT_EQ(g.Livellosw->caption(), "before");
}

TEST_F(SettingsWindowOnLine, TheLampCommandPausesThePoll)
{
    TFormMain &main = startMain();
    connect(older);
    Variabili.ComPortIndex = 1;
    main.RtCk->setEnabled(true);
    bool pollDuringCommand = true;
    // The hook is called for the waits made while a command runs, and samples the poll there. The
    // && makes the result stick: once the poll is seen off, it stays false. It must still sleep,
    // or the simulated controller would get no time to answer.
    SetPauseHook([&](std::chrono::microseconds d) {
        pollDuringCommand = pollDuringCommand && main.RtCk->enabled();
        std::this_thread::sleep_for(d);
    });
    TFormImposta &f = open();
    // Set again because the version query made by open() may already have passed through the hook;
    // only the lamp command counts.
    pollDuringCommand = true;
    f.UpDownLed->stepUp();
    // The hook refers to local variables, so it is removed before they go out of scope.
    SetPauseHook(nullptr);
    EXPECT_EQ(older.commands().back(), "PW16\r");
    EXPECT_FALSE(pollDuringCommand);
    EXPECT_TRUE(main.RtCk->enabled());
}

// ---- Capture-device chooser ----

TEST_F(SettingsWindow, DeviceChooser)
{
    // Replaces the list of capture devices, so the test does not depend on the hardware present.
    // It is shared by all choosers and is reset at the end.
    TDevice::SetDeviceNameSource([] { return QStringList{"Cam A", "Cam B"}; });
    TDevice chooser;
    TFormImposta &f = open();
    struct Case { int row; bool cancel; QString expected; bool dirty; };
    // Row 0 is the fixed "Default" entry, so row 2 is "Cam B". Cancelling on that same row keeps
    // "Cam" and leaves the settings unmarked.
    const Case cases[] = {{0, false, "Default", true}, {2, true, "Cam", false}, {2, false, "Cam B", true}};
    for (const Case &c : cases) {
        f.EditCattura->setText("Cam");
        Variabili.SettingsDirty = false;
        QStringList listed;
        // Queued before the click, because the click does not return until the chooser closes; the
        // lambda runs inside the chooser's own loop.
        QTimer::singleShot(0, &chooser, [&] {
            for (int i = 0; i < chooser.ListBox1->count(); ++i) listed << chooser.ListBox1->item(i)->text();
            chooser.ListBox1->setCurrentRow(c.row);
            (c.cancel ? chooser.BitBtn2 : chooser.BitBtn1)->click();
        });
        f.Dcattura->click();
        EXPECT_EQ(listed, (QStringList{"Default", "Cam A", "Cam B"}));
        EXPECT_EQ(f.EditCattura->text(), c.expected);
        EXPECT_EQ(Variabili.SettingsDirty, c.dirty);
        EXPECT_FALSE(f.RestartNeeded);
    }
    TDevice::SetDeviceNameSource(nullptr);
}

// ---- Reticle calibration ----

TEST(ReticleCalibration, Arithmetic)
{
    using StationSettings::CalibrationResult;
    struct Case {
        const char *name;
        StationSettings::CalibrationSamples s;
        CalibrationResult::Outcome outcome;
        QString d, l;
        int sample;
    };
    // The scale is the axis travel divided by the pixel distance, both without sign. In the
    // example 1.5 over 300 columns gives 0.005 and 1.2 over 300 rows gives 0.004, and swapping the
    // two samples changes nothing. Equal pixels would divide by zero and are reported instead. The
    // last number is the sample without an edge, counted from 1 over columns then rows.
    const Case cases[] = {
        {"the example", {200, 500, 100, 400, 101.5, 100.0, 50.0, 51.2}, CalibrationResult::Computed, "0.005", "0.004", 0},
        {"prompts the other way round", {500, 200, 400, 100, 100.0, 101.5, 51.2, 50.0}, CalibrationResult::Computed,
         "0.005", "0.004", 0},
        {"ten digits", {0, 3, 0, 7, 1, 0, 1, 0}, CalibrationResult::Computed, "0.3333333333", "0.1428571429", 0},
        {"same column", {300, 300, 100, 400, 101.5, 100.0, 50.0, 51.2}, CalibrationResult::SamePixels, "", "", 0},
        {"same row", {200, 500, 400, 400, 101.5, 100.0, 50.0, 51.2}, CalibrationResult::SamePixels, "", "", 0},
        {"no edge on the right", {200, 9999, 100, 400, 1, 0, 1, 0}, CalibrationResult::NoEdge, "", "", 2},
        {"no edge on the left", {-1, 500, 100, 400, 1, 0, 1, 0}, CalibrationResult::NoEdge, "", "", 1},
        {"no edge in a row", {200, 500, 100, 9999, 1, 0, 1, 0}, CalibrationResult::NoEdge, "", "", 4},
    };
    for (const Case &c : cases) {
        const CalibrationResult r = StationSettings::Calibrate(c.s);
        EXPECT_EQ(r.outcome, c.outcome) << c.name;
        EXPECT_EQ(r.sample, c.sample) << c.name;
        if (c.outcome != CalibrationResult::Computed) continue;
        EXPECT_EQ(StationSettings::CalibrationText(r.MmPerPixelD), c.d) << c.name;
        EXPECT_EQ(StationSettings::CalibrationText(r.MmPerPixelL), c.l) << c.name;
    }
}

namespace {

// Answers the four prompts, putting each sample's edge and axis positions in place while
// its box is open.
struct Samples {
    int c1, c2, r1, r2;
    double d1, d2, l1, l2;
    // Only this object is copied into the handler. The window and the flag are held by reference,
    // so onAsk has to be cleared before either of them goes away.
    void install(forms::ScriptedDialogs &s, const TFormImposta &window, bool &hiddenDuringPrompts) const
    {
        // A copy of the samples: the answers outlive a temporary Samples.
        s.onAsk = [*this, &window, &hiddenDuringPrompts](const forms::AskedDialog &a) {
            TVariabili &v = Variabili;
            // The prefix covers the four prompts M63 to M66 and leaves out the save question and
            // restart notice, during which the window may be visible. The flag starts true and
            // stays false once the window was seen.
            if (a.text.startsWith("M6")) hiddenDuringPrompts = hiddenDuringPrompts && !window.isVisible();
            if (a.text == "M63") { v.EdgeColumn = c1; v.MeasuredD = d1; }
            if (a.text == "M64") { v.EdgeColumn = c2; v.MeasuredD = d2; }
            if (a.text == "M65") { v.EdgeRow = r1; v.MeasuredL = l1; }
            if (a.text == "M66") { v.EdgeRow = r2; v.MeasuredL = l2; }
        };
    }
};

} // namespace

TEST_F(SettingsWindow, CalibrationFromTheMainWindowModal)
{
    TFormMain &main = startMain();
    TFormImposta settings(&main);
    main.CmdFissa->setDown(true);
    Variabili.OffsetD = 1.5;
    Variabili.OffsetL = 2;
    Variabili.SelectedMachine = "M1";
    bool hidden = true;
    Samples{200, 500, 100, 400, 101.5, 100.0, 50.0, 51.2}.install(dialogs.script, settings, hidden);
    bool stillModal = false;
    // Queued first because CmdImpostaClick runs the settings window modally and returns only when
    // it closes. The calibration and the save both happen inside that loop.
    QTimer::singleShot(0, &settings, [&] {
        settings.VEO->setText("4");   // typed before the calibration, kept after it
        settings.CmdCatReticolo->click();
        // The window hides itself for the prompts, and it must come back still modal for the save
        // that follows.
        stillModal = settings.isVisible() && settings.isModal();
        dialogs.script.onAsk = nullptr;
        dialogs.script.answer(forms::MsgResult::Yes);
        settings.BitBtn1->click();
    });
    main.CmdImpostaClick();
    EXPECT_TRUE(hidden);
    EXPECT_TRUE(stillModal);
    EXPECT_EQ(askedTexts(dialogs.script), (std::vector<QString>{"M63", "M64", "M65", "M66", "M51", "M53"}));
    EXPECT_FALSE(main.CmdFissa->isDown());
    EXPECT_FALSE(main.FrameModes.Copy().CmdFissaDown);
    // Calibration starts without a machine's offsets: 1.5 and 2 are cleared along with the
    // selected machine, and the captions fall back to message 45.
    EXPECT_EQ(Variabili.OffsetD, 0);
    EXPECT_EQ(Variabili.OffsetL, 0);
    EXPECT_EQ(Variabili.SelectedMachine, "");
    EXPECT_EQ(main.VisMacchina->caption(), "M45");
    EXPECT_EQ(main.VisMacchinaT->caption(), "M45");
    EXPECT_EQ(settings.CalibD1, 101.5);
    // The samples came as 50.0 then 51.2, and the larger is kept first. The D pair already arrived
    // in that order.
    EXPECT_EQ(settings.CalibL1, 51.2);   // ordered
    EXPECT_EQ(settings.CalibRow1, 100);
    EXPECT_EQ(settings.EditReticoloD->text(), "0.005");
    EXPECT_EQ(settings.EditReticoloL->text(), "0.004");
    // Saved: the values act at once in the frame handler's record.
    EXPECT_DOUBLE_EQ(Variabili.MmPerPixelD, 0.005);
    // The frame handler reads its own record, so the new scale has to be copied there as well as
    // into Variabili.
    EXPECT_DOUBLE_EQ(main.FrameModes.Copy().MmPerPixelL, 0.004);
    EXPECT_EQ(Variabili.LabelsAcross, 4);
}

TEST_F(SettingsWindow, CalibrationWithoutNewValues)
{
    struct Case { Samples s; std::vector<QString> asked; };
    // In the first case both column samples are 300, so no scale can be computed and no extra
    // message appears. In the second the 9999 means no edge, and the fifth box names sample 2.
    const Case cases[] = {
        {{300, 300, 100, 400, 101.5, 100.0, 50.0, 51.2}, {"M63", "M64", "M65", "M66"}},
        {{300, 9999, 100, 400, 101.5, 100.0, 50.0, 51.2},
         {"M63", "M64", "M65", "M66",
          "Taratura del reticolo: nessuno spigolo nell'immagine al campione 2; i valori restano invariati."}},
    };
    for (const Case &c : cases) {
        dialogs.script.asked.clear();
        TFormImposta &f = open();
        bool hidden = true;
        c.s.install(dialogs.script, f, hidden);
        f.CmdCatReticolo->click();
        EXPECT_TRUE(hidden);
        EXPECT_TRUE(f.isVisible());
        EXPECT_EQ(askedTexts(dialogs.script), c.asked);
        EXPECT_EQ(f.EditReticoloD->text(), "0.01000000");
        EXPECT_EQ(f.EditReticoloL->text(), "0.01000000");
        // The marks are set even though both scales stay as they were, so closing would still ask
        // to save.
        EXPECT_TRUE(Variabili.SettingsDirty);
        EXPECT_TRUE(f.RestartNeeded);
        // Removed before the window is destroyed and the flag goes out of scope, since the handler
        // refers to both.
        dialogs.script.onAsk = nullptr;
        form.reset();
    }
}

TEST_F(SettingsWindow, InchesSwitchTheGaugesAtOnce)
{
    TFormMain &main = startMain();
    EXPECT_EQ(main.QuotaX->digits(), 3);
    TFormImposta &f = open();
    f.MMInc->item(1)->click();
    dialogs.script.answer(forms::MsgResult::Yes);
    f.BitBtn1->click();
    // Inches need one more decimal than millimetres, and the open main window takes it over on
    // saving, without a restart.
    EXPECT_EQ(main.QuotaX->digits(), 4);
    EXPECT_EQ(main.QuotaY->digits(), 4);
}

TEST_F(SettingsWindow, CameraDialogsOfTheMainWindowsCamera)
{
    TFormMain &main = startMain();
    TFormImposta &f = open();
    QString sizeShown;
    // The runner takes the place of showing the dialog, so the click returns without an operator.
    // It picks the size by its text and confirms through the dialog's own OK handler, which is
    // what changes the camera.
    video::setCapturePinDialogRunner([&](video::VideoCapturePinDialog &d) {
        sizeShown = d.OutputSize->currentText();
        d.OutputSize->setCurrentIndex(d.OutputSize->findText("800 x 600"));
        d.OkClick();
    });
    bool filterDialog = false;
    video::setCaptureDialogRunner([&](video::VideoCaptureDialog &d) { filterDialog = d.slider("brightness") != nullptr; });
    f.Button1->click();
    f.Button2->click();
    // Both runners write to local variables, so they are taken out before the test ends.
    video::setCapturePinDialogRunner(nullptr);
    video::setCaptureDialogRunner(nullptr);
    EXPECT_EQ(sizeShown, "1024 x 768");
    EXPECT_EQ(main.Chain->camera.frameSize(), QSize(800, 600));
    EXPECT_TRUE(filterDialog);
}
