// The launcher buttons: the tool-tag hand-off file, the programs started, the calculator,
// the help contexts and the settings window.
#include "forms/DialogService.h"
#include "launch/Launchers.h"
#include "station/StationTestSupport.h"
#include "video/Instruments.h"
#include "video/VideoView.h"
#include "windows/GeImpostaQv.h"
#include "windows/main/main.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QKeyEvent>
#include <QLocale>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <gtest/gtest.h>

using stationtest::WorkFolder;
using namespace launchers;

namespace {

// Writes a shell script that its owner may execute. With the default empty body it does nothing,
// which is enough where a test only needs the program to exist. The folder has to be there
// already, as the file is opened without creating it.
void makeProgram(const QString &path, const QByteArray &body = QByteArray())
{
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write("#!/bin/sh\n" + body);
    f.close();
    f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

// Sets the default locale for a block. The destructor goes back to the C locale and not to the one
// set before, so one scope inside another would end the outer one early.
class LocaleScope {
public:
    explicit LocaleScope(const QLocale &l) { QLocale::setDefault(l); }
    ~LocaleScope() { QLocale::setDefault(QLocale::c()); }
};

// Replaces the whole search path, so that programs installed on the machine cannot be found by
// accident. The old value is read in the initializer, before the body overwrites it, and put back
// at the end.
class PathScope {
public:
    explicit PathScope(const QString &path) : old_(qgetenv("PATH")) { qputenv("PATH", path.toLocal8Bit()); }
    ~PathScope() { qputenv("PATH", old_); }
private:
    QByteArray old_;
};

// A main window started offline in a work folder.
QStringList offlineSettings()
{
    // Each string becomes one line of TaraQv.TXT, the last two being empty lines. The values carry
    // no names, so a string added or removed shifts all those after it.
    return {"0.001", "0.001", "I", "1", "35", "70", "3", "8", "0", "2", "0.01", "0.01",
            "Cam", "FALSE", "5", "0", "1", "TRUE", "FALSE", "", ""};
}

} // namespace

// The first number goes to the first line and the second to the next, each with three decimals and
// CR LF. The separator follows the locale, but thousands are not grouped: 1234567.25 in German
// gives "1234567,250". Rounding shows in -3.14159, which becomes -3.142.
TEST(ToolTagHandOff, FileBytesUnderEachDecimalSeparator)
{
    struct Case { QLocale locale; double d, l; QByteArray bytes; };
    const Case cases[] = {
        {QLocale::c(), 25.4, 100, "25.400\r\n100.000\r\n"},
        {QLocale(QLocale::Italian, QLocale::Italy), 25.4, 100, "25,400\r\n100,000\r\n"},
        {QLocale(QLocale::English, QLocale::UnitedStates), -3.14159, 12345.6786, "-3.142\r\n12345.679\r\n"},
        {QLocale(QLocale::German, QLocale::Germany), 1234567.25, 0, "1234567,250\r\n0,000\r\n"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.bytes.toStdString());
        WorkFolder w;
        // Records the programs that would be started and runs none of them.
        ScopedLaunchers run;
        // The file is only handed over when the program exists, so it has to be made first.
        makeProgram(w.file("Rifolio"));
        LocaleScope locale(c.locale);
        HandOverToToolTag(c.d, c.l);
        EXPECT_EQ(w.read("QuoteRL.TXT"), c.bytes);
        ASSERT_EQ(run.record.started.size(), 1u);
        EXPECT_EQ(run.record.started[0].program, w.file("Rifolio"));
        EXPECT_EQ(run.record.started[0].workDir, w.path());
    }
}

// With no program to read it, a file from an earlier hand-off is removed as well, and the operator
// is not told anything.
TEST(ToolTagHandOff, WithoutRifolioNoFileIsLeftBehind)
{
    WorkFolder w;
    ScopedLaunchers run;
    forms::ScopedDialogs d;
    w.write("QuoteRL.TXT", "1\r\n2\r\n");
    HandOverToToolTag(1, 2);
    EXPECT_FALSE(w.exists("QuoteRL.TXT"));
    EXPECT_TRUE(run.record.started.empty());
    EXPECT_TRUE(d.script.asked.empty());
}

TEST(ToolTagHandOff, AFileThatCannotBeWrittenIsReportedAndNothingStarts)
{
    WorkFolder w;
    ScopedLaunchers run;
    forms::ScopedDialogs d;
    makeProgram(w.file("Rifolio"));
    // A folder of the same name makes the writing fail for any user; taking away write permission
    // would not stop root.
    QDir(w.path()).mkdir("QuoteRL.TXT");
    HandOverToToolTag(1, 2);
    EXPECT_TRUE(run.record.started.empty());
    ASSERT_EQ(d.script.asked.size(), 1u);
    EXPECT_EQ(d.script.asked[0].icon, forms::MsgIcon::Error);
    // The failed attempt must not clear the folder away.
    EXPECT_TRUE(QFileInfo(w.file("QuoteRL.TXT")).isDir());
}

// The second file replaces the first and nothing is appended; a program started earlier does not
// hold back the next start.
TEST(ToolTagHandOff, ASecondPressOverwritesAndStartsAgain)
{
    WorkFolder w;
    ScopedLaunchers run;
    makeProgram(w.file("Rifolio"));
    HandOverToToolTag(1, 2);
    HandOverToToolTag(3.5, -4);
    EXPECT_EQ(w.read("QuoteRL.TXT"), "3.500\r\n-4.000\r\n");
    EXPECT_EQ(run.record.started.size(), 2u);
}

// The real launcher: the program by its absolute path, WorkDir as its working directory,
// no shell between (a name with a blank and a semicolon is one program), no waiting.
TEST(RealLauncher, StartsTheProgramInWorkDirWithoutAShell)
{
    struct Case { const char *what; QString program; };
    // A shell would cut the second name at the semicolon and run touch, leaving a file called
    // "hacked".
    const Case cases[] = {{"tool-tag hand-off", "Rifolio"}, {"EseguiQv.TXT", "my tool; touch hacked"}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        WorkFolder w;
        QTemporaryDir elsewhere;
        // The test's own directory is a different one, so the script can only report WorkDir if
        // the launcher sets it.
        QDir::setCurrent(elsewhere.path());
        // The script writes its directory, its own path and the hand-off file, if there is one, to
        // a temporary name and renames it at the end. The waiting loop below therefore never sees
        // a half-written started.txt.
        makeProgram(w.file(c.program), "pwd > started.tmp\necho \"$0\" >> started.tmp\n"
                                       "cat QuoteRL.TXT >> started.tmp 2>/dev/null\nmv started.tmp started.txt\n");
        if (c.program == "Rifolio") HandOverToToolTag(25.4, 100);
        else {
            w.write("EseguiQv.TXT", c.program.toLatin1() + "\r\n");
            RunEseguiQv();
        }
        // The launcher does not wait for the program, so the test does, for ten seconds at most;
        // if nothing has come by then, the comparison below fails.
        QElapsedTimer t;
        t.start();
        while (!w.exists("started.txt") && t.elapsed() < 10000) QThread::msleep(10);
        QByteArray expected = w.path().toLocal8Bit() + "\n" + w.file(c.program).toLocal8Bit() + "\n";
        if (c.program == "Rifolio") expected += "25.400\r\n100.000\r\n";
        EXPECT_EQ(w.read("started.txt"), expected);
        // Looked for in both folders, as a shell could have run in either.
        EXPECT_FALSE(w.exists("hacked"));
        EXPECT_FALSE(QFile::exists(QDir(elsewhere.path()).filePath("hacked")));
    }
}

// Only the first line counts, and all of it is one name, blanks included. A relative name is
// resolved against WorkDir. Where there is nothing to start, the button stays silent.
TEST(EseguiQv, TheFirstLineIsStartedAsOneProgram)
{
    struct Case { const char *what; QByteArray file; QString expected; };   // expected: below WorkDir, "" none
    const Case cases[] = {
        {"missing file", QByteArray(), ""},
        {"empty first line", "\r\nother\r\n", ""},
        {"name with a blank", "my tool\r\nsecond line\r\n", "my tool"},
        {"relative path", "bin/tool", "bin/tool"},
        {"program not there", "nothing-like-this\r\n", ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        WorkFolder w;
        ScopedLaunchers run;
        forms::ScopedDialogs d;
        QDir(w.path()).mkdir("bin");
        makeProgram(w.file("my tool"));
        makeProgram(w.file("bin/tool"));
        // A null array means that the file is not written at all, unlike a file whose first line
        // is empty.
        if (!c.file.isNull()) w.write("EseguiQv.TXT", c.file);
        RunEseguiQv();
        EXPECT_TRUE(d.script.asked.empty());
        if (c.expected.isEmpty()) {
            EXPECT_TRUE(run.record.started.empty());
            continue;
        }
        ASSERT_EQ(run.record.started.size(), 1u);
        EXPECT_EQ(run.record.started[0].program, QDir(w.path()).filePath(c.expected));
        EXPECT_EQ(run.record.started[0].workDir, w.path());
    }
}

// The name is not in WorkDir, so it is found through PATH. The working directory is still WorkDir
// and not the program's folder.
TEST(EseguiQv, ANameOnTheSearchPathIsStartedByItsAbsolutePath)
{
    WorkFolder w;
    QTemporaryDir bin;
    makeProgram(bin.filePath("editor"));
    PathScope path(bin.path());
    ScopedLaunchers run;
    w.write("EseguiQv.TXT", "editor\r\n");
    RunEseguiQv();
    ASSERT_EQ(run.record.started.size(), 1u);
    EXPECT_EQ(run.record.started[0].program, bin.filePath("editor"));
    EXPECT_EQ(run.record.started[0].workDir, w.path());
}

TEST(EseguiQv, AReadErrorAfterOpeningIsReported)
{
    WorkFolder w;
    ScopedLaunchers run;
    forms::ScopedDialogs d;
    // On Linux this file can be opened, but reading from its start fails because nothing is mapped
    // at address 0. That separates a read error, which is reported, from a missing file, which is
    // not.
    ASSERT_TRUE(QFile::link("/proc/self/mem", w.file("EseguiQv.TXT")));
    RunEseguiQv();
    EXPECT_TRUE(run.record.started.empty());
    ASSERT_EQ(d.script.asked.size(), 1u);
    EXPECT_EQ(d.script.asked[0].icon, forms::MsgIcon::Error);
}

TEST(Calculator, TheFirstCommandOfTheSetFoundIsStarted)
{
    WorkFolder w;
    QTemporaryDir bin;
    PathScope path(bin.path());
    ScopedLaunchers run;
    // With an empty search path there is no calculator to find, and nothing is started.
    StartCalculator();
    EXPECT_TRUE(run.record.started.empty());
    const QStringList &set = CalculatorCommands();
    // The later command is created first, to show that the order of the set decides and not the
    // order of creation. The set's first command stays missing and is passed over.
    makeProgram(bin.filePath(set.last()));
    makeProgram(bin.filePath(set[1]));
    StartCalculator();
    ASSERT_EQ(run.record.started.size(), 1u);
    EXPECT_EQ(run.record.started[0].program, bin.filePath(set[1]));
    EXPECT_EQ(run.record.started[0].workDir, w.path());
}

// A control's own context wins; without one the parent's applies, so the child gets the 180 of its
// window. A widget can also be known by its object name, as VisUte is. If nothing is found, or for
// a null pointer, the result is 0.
TEST(HelpContexts, ControlsAndWindows)
{
    stationtest::EnsureApplication();
    TFormImposta imposta;
    QWidget child(&imposta);
    QWidget control(&imposta);
    SetHelpContext(&control, 999);
    QWidget visUte;
    visUte.setObjectName("VisUte");
    QWidget plain;
    EXPECT_EQ(HelpContextOf(&imposta), 180);
    EXPECT_EQ(HelpContextOf(&child), 180);
    EXPECT_EQ(HelpContextOf(&control), 999);
    EXPECT_EQ(HelpContextOf(&visUte), 220);
    EXPECT_EQ(HelpContextOf(&plain), 0);
    EXPECT_EQ(HelpContextOf(nullptr), 0);
    // The window is a local object, so the global pointer must not go on pointing to it after the
    // test.
    if (FormImposta == &imposta) FormImposta = nullptr;
}

// The main window is held by pointer so that it can be created in SetUp after its settings file
// has been written; a plain member would be built too early.
class MainWindowLaunchers : public ::testing::Test {
protected:
    void SetUp() override
    {
        w.writeLines("TaraQv.TXT", offlineSettings());
        f = std::make_unique<TFormMain>();
    }
    void TearDown() override
    {
        // Destroys the window while the folder, the dialogs and the recorded launchers still
        // exist.
        f.reset();
        FormImposta = nullptr;
    }
    WorkFolder w;
    forms::ScopedDialogs d;
    ScopedLaunchers run;
    std::unique_ptr<TFormMain> f;
};

TEST_F(MainWindowLaunchers, ButtonsReachTheirHandlers)
{
    makeProgram(w.file("Rifolio"));
    ASSERT_NE(f->QuotaX, nullptr);
    ASSERT_NE(f->QuotaY, nullptr);
    // QuotaX supplies the first line of the hand-off file and QuotaY the second.
    f->QuotaX->setValue(25.4);
    f->QuotaY->setValue(100);
    f->CmdBalluff->setEnabled(true);   // enabled once the axes are referenced
    f->CmdBalluff->click();
    EXPECT_EQ(w.read("QuoteRL.TXT"), "25.400\r\n100.000\r\n");
    ASSERT_EQ(run.record.started.size(), 1u);
    EXPECT_EQ(run.record.started[0].program, w.file("Rifolio"));

    // The name is found in WorkDir, so the same script counts as a second start.
    w.write("EseguiQv.TXT", "Rifolio\r\n");
    f->CmdExe->click();
    EXPECT_EQ(run.record.started.size(), 2u);

    f->CmdHelp->click();
    ASSERT_EQ(run.record.helps.size(), 1u);
    EXPECT_EQ(run.record.helps[0].context, 100);
    EXPECT_EQ(run.record.helps[0].file, w.file("VelmoraHelp.chm"));
}

// Without the help file the operator is told so, in the station's language.
TEST_F(MainWindowLaunchers, AMissingHelpFileIsReported)
{
    launchers::setHelp(nullptr);   // the real help
    // Counted from here, as dialogs may already have been recorded while the window was created.
    const std::size_t before = d.script.asked.size();
    f->CmdHelp->click();
    // Put back before the checks, since a failed ASSERT leaves the test at once.
    launchers::setHelp(&run.record);
    ASSERT_EQ(d.script.asked.size(), before + 1);
    EXPECT_EQ(d.script.asked.back().text, "Impossibile aprire il file della guida " + w.file("VelmoraHelp.chm") + ".");
    EXPECT_EQ(d.script.asked.back().icon, forms::MsgIcon::Error);
}

// The event goes straight to each control, so neither focus nor a visible window is needed.
// Exactly one topic must open: the key must not be handled again by a parent on its way up. The
// window itself and the Stato control share the general topic 300.
TEST_F(MainWindowLaunchers, F1OpensTheTopicOfTheControl)
{
    struct Case { QWidget *control; int context; };
    const Case cases[] = {{f->CmdHelp, 100},    {f->CmdPrint, 110},    {f->CmdAutocad, 120}, {f->CmdBalluff, 130},
                          {f->CmdCalc, 140},    {f->CmdExe, 150},      {f->CmdFine, 160},    {f->CmdHome, 170},
                          {f->CmdImposta, 180}, {f->CMdMacchina, 190}, {f->CmdMagazzino, 200},
                          {f->CmdDIretta, 210}, {f->CmdVisTool, 220},  {f->VisUte, 220},     {f->Stato, 300},
                          {f.get(), 300}};
    for (const Case &c : cases) {
        run.record.helps.clear();
        QKeyEvent f1(QEvent::KeyPress, Qt::Key_F1, Qt::NoModifier);
        QApplication::sendEvent(c.control, &f1);
        ASSERT_EQ(run.record.helps.size(), 1u) << c.context;
        EXPECT_EQ(run.record.helps[0].context, c.context);
    }
}

TEST_F(MainWindowLaunchers, SettingsWindowIsShownModally)
{
    TFormImposta imposta(f.get());
    // The button shows the window this global pointer names; TearDown clears it, as the window is
    // local to the test.
    FormImposta = &imposta;
    bool modal = false;
    // Queued before the click, which returns only when the modal window closes. Closing it from
    // inside its event loop lets the test go on.
    QTimer::singleShot(0, &imposta, [&] {
        modal = imposta.isVisible() && imposta.isModal();
        imposta.closeWithoutQuery();
    });
    f->CmdImposta->click();
    EXPECT_TRUE(modal);
    EXPECT_FALSE(imposta.isVisible());
}
