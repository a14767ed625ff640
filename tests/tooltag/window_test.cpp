// The tool-tag window under the offscreen platform: start-up, switches, key filters,
// double-click copies, closing, and the tag operations against the simulated head.
#include "Main.h"
#include "TagFields.h"
#include "forms/DialogService.h"
#include "peers/PseudoTerminal.h"
#include "peers/SimHead.h"
#include "ShortPauses.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QProcess>
#include <QTemporaryDir>
#include "WindowInput.h"

#include <gtest/gtest.h>

using namespace tooltag;
using peers::SimHead;

// Lets a failed comparison print the text of a QString. It has to stand in the global namespace,
// where QString is declared: GoogleTest finds it through the type of its argument and would not
// look into the unnamed namespace below.
inline void PrintTo(const QString &s, std::ostream *os) { *os << '"' << s.toStdString() << '"'; }

namespace {

const QString Driver = QStringLiteral("Balluff USB Serial");

// Qt allows one application object per process, so the first caller creates it and the later ones
// find qApp set. QApplication keeps referring to argc and argv, which is why they are static and
// outlive this call.
void ensureApplication()
{
    static int argc = 1;
    static char name[] = "tooltag_test";
    static char *argv[] = {name, nullptr};
    if (!qApp) new QApplication(argc, argv);
}

// A temporary folder that is the current directory as long as the object lives, because the window
// looks for its files there. The current directory belongs to the whole process, so two of these
// must be released in reverse order.
class WorkFolder {
public:
    WorkFolder()
    {
        ensureApplication();
        previous_ = QDir::currentPath();
        QDir::setCurrent(dir_.path());
    }
    // The destructor body runs before dir_ is destroyed, so the process has left the folder by the
    // time it is removed.
    ~WorkFolder() { QDir::setCurrent(previous_); }
    QString path() const { return dir_.path(); }
    QString file(const QString &name) const { return dir_.filePath(name); }
    // Replaces any earlier content. The file is opened without text conversion, so the line ends
    // reach the disk as given.
    void write(const QString &name, const QByteArray &bytes) const
    {
        QFile f(file(name));
        f.open(QIODevice::WriteOnly | QIODevice::Truncate);
        f.write(bytes);
    }
    // A missing file and an empty one both give an empty array; exists() tells them apart.
    QByteArray read(const QString &name) const
    {
        QFile f(file(name));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    bool exists(const QString &name) const { return QFile::exists(file(name)); }
private:
    QTemporaryDir dir_;
    QString previous_;
};

// Sends each character straight to the widget as a key press, so the window needs neither to be
// shown nor to have the focus. The key code is that of the capital, 0x41 for 'a', while the text
// of the event keeps the case. Backspace travels as a key code with no text.
void typeKeys(QWidget *w, const QString &text)
{
    for (QChar c : text) {
        const int key = c == Backspace ? int(Qt::Key_Backspace) : int(c.toUpper().unicode());
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, c == Backspace ? QString() : QString(c));
        QApplication::sendEvent(w, &press);
    }
}

void doubleClick(QWidget *w)
{
    QMouseEvent e(QEvent::MouseButtonDblClick, QPointF(5, 5), w->mapToGlobal(QPointF(5, 5)), Qt::LeftButton,
                  Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(w, &e);
}

// A work folder with the head behind COM3 and its description in DriverBalluff.TXT.
class TagWindow : public ::testing::Test {
protected:
    // Both files must be in place before open(), since the window reads them while it is being
    // constructed. A test that wants other content writes it before that call.
    void SetUp() override
    {
        w.write(DriverBalluffFile, Driver.toLatin1() + "\r\n");
        w.write(QuoteFile, "25.400\r\n100.000\r\n");
    }
    std::unique_ptr<TFrmMain> open() { return std::make_unique<TFrmMain>(); }
    QStringList texts() const { return d.script.texts(); }

    ShortPauses pauses;
    WorkFolder w;
    SimHead head;
    peers::PseudoTerminal other;
    // Two adapters are listed and just one carries the description from the driver file, so the
    // window has to choose by description and not take the first port.
    peers::PortTableFile table{{{1, other.slavePath(), QStringLiteral("Other adapter")},
                                {3, head.slavePath(), Driver}}};
    forms::ScopedDialogs d;
};

} // namespace

TEST_F(TagWindow, StartUpTakesTheValuesDeletesTheFileAndOpensTheHead)
{
    // Nine lines: six for the check boxes, then three for the correctors. Here the second
    // corrector is on, as line eight is TRUE.
    w.write(ImpostazioniFile, "TRUE\r\nFALSE\r\nTRUE\r\nFALSE\r\nFALSE\r\nTRUE\r\nFALSE\r\nTRUE\r\nFALSE\r\n");
    auto f = open();
    EXPECT_EQ(f->QuotaX->text(), "25.400");
    EXPECT_EQ(f->QuotaL->text(), "100.000");
    // The values are taken once: the file is gone after start-up, so a second window in the same
    // folder finds none unless the test writes it again.
    EXPECT_FALSE(w.exists(QuoteFile));
    EXPECT_EQ(f->WorkDir, w.path());
    EXPECT_TRUE(f->PortRifolio->Active());
    EXPECT_EQ(f->PortRifolio->ComPortNo(), 3);
    EXPECT_EQ(head.pty().slaveBaud(), 9600);
    EXPECT_EQ(f->windowTitle(), "Gestione Balluff      by Zenk System rel 1.00 9/2023 su com: 3 Virtual USB COM Port");
    const WriteSwitches s = f->switches();
    EXPECT_TRUE(s.CheckTipo && !s.CheckVita && s.CheckLimite && !s.CheckSpeed && !s.CheckFeed && s.CheckPower);
    EXPECT_EQ(s.RadioCor, (std::array<bool, 3>{false, true, false}));
    // Setting the switches from the file must not count as a change by the user, or each close
    // would ask whether to save them.
    EXPECT_FALSE(f->SettingsChanged);
    EXPECT_FALSE(f->TagDataChanged);
    EXPECT_EQ(f->SizeTxt->currentIndex(), 0);
    EXPECT_TRUE(d.script.asked.empty());
    // With the head open, showing the window brings up no message either.
    f->FormShow();
    EXPECT_TRUE(d.script.asked.empty());
}

TEST_F(TagWindow, MissingQuoteFileShowsZeroAndGoesOn)
{
    // SetUp has already written the file, so it is removed again here.
    QFile::remove(w.file(QuoteFile));
    auto f = open();
    EXPECT_EQ(texts(), QStringList({"Manca File quote!"}));
    EXPECT_EQ(f->QuotaX->text(), "0.000");
    EXPECT_EQ(f->QuotaL->text(), "0.000");
    EXPECT_TRUE(f->PortRifolio->Active());
}

TEST_F(TagWindow, SettingFileLines)
{
    struct Case {
        const char *file;   // nullptr: no file
        std::array<bool, 6> boxes;
        std::array<bool, 3> correctors;
    };
    // No file selects the first corrector, but a file without a TRUE in its last three lines
    // selects none. Only the exact word counts: true in small letters and TRUE with a blank behind
    // it are both off. Of several TRUE lines the last corrector wins, and lines missing at the end
    // count as off.
    const Case cases[] = {
        {nullptr, {}, {true, false, false}},
        {"true\r\ntrue\r\ntrue\r\ntrue\r\ntrue\r\ntrue\r\ntrue\r\ntrue\r\ntrue\r\n", {}, {false, false, false}},
        {"FALSE\r\nFALSE\r\nFALSE\r\nFALSE\r\nFALSE\r\nFALSE\r\nTRUE\r\nTRUE\r\nTRUE\r\n", {}, {false, false, true}},
        {"TRUE\r\nTRUE\r\nTRUE\r\nTRUE\r\nTRUE\r\nTRUE \r\nFALSE\r\nFALSE\r\nFALSE\r\n",
         {true, true, true, true, true, false},
         {false, false, false}},
        {"TRUE\r\nTRUE\r\n", {true, true, false, false, false, false}, {false, false, false}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.file ? c.file : "no file");
        // Each case starts without the file of the previous one. The quote file is there for the
        // first window alone; the later ones report it missing, which this test does not look at.
        QFile::remove(w.file(ImpostazioniFile));
        if (c.file) w.write(ImpostazioniFile, c.file);
        auto f = open();
        const WriteSwitches s = f->switches();
        EXPECT_EQ((std::array<bool, 6>{s.CheckTipo, s.CheckVita, s.CheckLimite, s.CheckSpeed, s.CheckFeed,
                                       s.CheckPower}),
                  c.boxes);
        EXPECT_EQ(s.RadioCor, c.correctors);
        EXPECT_FALSE(f->SettingsChanged);
    }
}

TEST_F(TagWindow, NoCorrectorChosenWritesNoCorrectorField)
{
    w.write(ImpostazioniFile, "FALSE\r\nFALSE\r\nFALSE\r\nFALSE\r\nFALSE\r\nFALSE\r\nFALSE\r\nFALSE\r\nFALSE\r\n");
    auto f = open();
    f->Ute1Ltxt->setText("12.5");
    f->CmdSendClick();
    // The two telegrams are the read that comes before a write. The text in Ute1Ltxt is not sent,
    // as no corrector is chosen.
    EXPECT_EQ(head.telegrams().size(), 2u);
    EXPECT_EQ(texts(), QStringList({TagTexts::WriteDone}));
}

TEST_F(TagWindow, TwoMatchingDevicesOpenTheLastOne)
{
    SimHead second;
    // Both port 3 and port 9 carry the wanted description, with a different one between them. The
    // search does not stop at the first match, so 9 is opened.
    peers::PortTableFile t{{{3, head.slavePath(), Driver}, {4, other.slavePath(), "Other"},
                            {9, second.slavePath(), Driver}}};
    auto f = open();
    EXPECT_EQ(f->PortRifolio->ComPortNo(), 9);
    EXPECT_TRUE(f->PortRifolio->Active());
    EXPECT_TRUE(f->windowTitle().contains("su com: 9 Virtual"));
}

TEST_F(TagWindow, WithoutTheHeadTheProgramEnds)
{
    struct Case {
        const char *what;
        bool driverFile;
        QString description;
        QString path;
        QString caption;
        int errors;
    };
    // If no device matches, the title is the one for port 5. A match whose port does not open
    // gives FormTexts::DesignCaption instead, and one message during construction.
    const QString design = CaptionForPort(5);
    const Case cases[] = {
        {"no driver file", false, Driver, head.slavePath(), design, 0},
        {"no such device", true, "Another head", head.slavePath(), design, 0},
        {"open fails", true, Driver, "/nonexistent/tty", FormTexts::DesignCaption, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh script for each case, so that the count of messages starts at zero.
        forms::ScopedDialogs sd;
        peers::PortTableFile t{{{6, c.path, Driver}}};
        QFile::remove(w.file(DriverBalluffFile));
        if (c.driverFile) w.write(DriverBalluffFile, c.description.toLatin1() + "\r\n");
        // The window before has used up the quote file. Without a new one its message would be
        // added to the count expected below.
        w.write(QuoteFile, "1\r\n2\r\n");
        auto f = open();
        EXPECT_FALSE(f->PortRifolio->Active());
        EXPECT_EQ(f->windowTitle(), c.caption);
        EXPECT_EQ(int(sd.script.asked.size()), c.errors);
        // Construction leaves the window standing without a head. It is showing it that brings up
        // the NoHead message and closes it, and the events have to be processed before that can be
        // seen.
        f->show();
        QApplication::processEvents();
        EXPECT_FALSE(f->isVisible());
        ASSERT_FALSE(sd.script.asked.empty());
        EXPECT_EQ(sd.script.asked.back().text, FormTexts::NoHead);
    }
}

TEST(KeyFilters, WhatEachFilterLetsThrough)
{
    struct Case { KeyFilter filter; const char *before; char key; bool accepted; };
    // The filter sees the text so far and one key, here with 8 for Backspace, which passes even
    // when the field is full. It judges the character and the length, not the number as a whole: a
    // second minus after -12.5 is accepted.
    const Case cases[] = {
        {KeyFilter::Type, "", 'x', true},
        {KeyFilter::Type, "12345678901234567", ' ', true},
        {KeyFilter::Type, "123456789012345678", 'x', false},
        {KeyFilter::Type, "123456789012345678", 8, true},
        {KeyFilter::Posi, "A12", 'B', true},
        {KeyFilter::Posi, "A123", '1', false},
        {KeyFilter::Vita, "", 'a', false},
        {KeyFilter::Vita, "123", '4', true},
        {KeyFilter::Vita, "1234", '5', false},
        {KeyFilter::VitaTot, "12", '.', false},
        {KeyFilter::VitaTot, "1234", 8, true},
        {KeyFilter::Power, "12345", '.', true},
        {KeyFilter::Power, "12345", '-', false},
        {KeyFilter::Power, "123456", '.', false},   // never beyond six characters
        {KeyFilter::Power, "123456", '7', false},
        {KeyFilter::Ute, "-12.5", '-', true},
        {KeyFilter::Ute, "123456789", '.', true},
        {KeyFilter::Ute, "1234567890", '-', false},   // never beyond ten characters
        {KeyFilter::Ute, "12", 'e', false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(KeyAccepted(c.filter, c.before, QChar(c.key)), c.accepted) << c.before << " + " << int(c.key);
}

TEST_F(TagWindow, TypingIsFilteredAndMarksTheDataChanged)
{
    auto f = open();
    // The letter is refused, yet the data counts as changed: the mark is set by the key and not by
    // its effect on the text.
    typeKeys(f->SerialTxt, "a");
    EXPECT_EQ(f->SerialTxt->text(), "");
    EXPECT_TRUE(f->TagDataChanged);
    typeKeys(f->SerialTxt, "12345");
    EXPECT_EQ(f->SerialTxt->text(), "1234");
    typeKeys(f->SerialTxt, QString(Backspace));
    EXPECT_EQ(f->SerialTxt->text(), "123");
    typeKeys(f->PowerTxt, "123456..");
    // Six digits fill the field, so both points are refused although the filter allows a point in
    // a shorter text.
    EXPECT_EQ(f->PowerTxt->text(), "123456");
    typeKeys(f->Ute2Ltxt, "-12.5x");
    EXPECT_EQ(f->Ute2Ltxt->text(), "-12.5");
    typeKeys(f->TypeTxt, "FRESA A CANDELA D20 Z4");
    // The eighteenth character is the 2 of D20; the rest of the typing is dropped.
    EXPECT_EQ(f->TypeTxt->text(), "FRESA A CANDELA D2");
    // Pasted text stays within the field as well.
    f->Ute3Rtxt->insert("12345678901234");
    EXPECT_EQ(f->Ute3Rtxt->text(), "1234567890");

    // Closing now asks; Yes keeps the window open for the write, No lets it close.
    f->show();
    QApplication::processEvents();
    // The answer has to be ready before close() is called, because the question is put and
    // answered inside that call.
    d.script.answer(forms::MsgResult::Yes);
    EXPECT_FALSE(f->close());
    EXPECT_EQ(d.script.asked.back().text, FormTexts::DataChanged);
    EXPECT_EQ(d.script.asked.back().caption, "Attenzione");
    d.script.answer(forms::MsgResult::No);
    EXPECT_TRUE(f->close());
}

TEST_F(TagWindow, EditingKeysWorkInEveryEditAndARefusedKeyChangesNothing)
{
    namespace wi = windowinput;
    auto f = open();
    // From here on the keys go to the window and reach whichever edit has the focus, so the window
    // must really be active.
    ASSERT_TRUE(wi::showActive(f.get()));
    struct Case {
        TTagEdit *edit;
        QString refused;   // a typed character the edit's filter refuses ("" for none)
    };
    const Case cases[] = {
        {f->TypeTxt, ""},   {f->SerialTxt, "x"}, {f->PosiTxt, ""},   {f->VitaTxt, "."},  {f->VitaTot, "-"},
        {f->VitaUsa, "a"},  {f->WearTxt, "-"},   {f->SpeedTxt, "x"}, {f->FeedTxt, "x"},  {f->PowerTxt, "-"},
        {f->Ute1Ltxt, "x"}, {f->Ute2Ltxt, "x"},  {f->Ute3Ltxt, "x"}, {f->Ute1RTxt, "x"}, {f->Ute2RTxt, "x"},
        {f->Ute3Rtxt, "x"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.edit->geometry().topLeft().y());
        wi::click(c.edit);
        ASSERT_TRUE(c.edit->hasFocus());
        // With 12 typed and the cursor moved left, Delete removes the 2. The 3 typed next gives
        // 13, and Backspace from behind the 1 leaves 3, which the last Backspace removes. Each
        // step would give another result if the cursor keys were swallowed by the filter.
        wi::type(f.get(), "12");
        wi::key(f.get(), Qt::Key_Left);
        // The typing has already set the mark. It is cleared here so that the check below shows
        // that Delete sets it by itself.
        f->TagDataChanged = false;
        wi::key(f.get(), Qt::Key_Delete);
        EXPECT_EQ(c.edit->text(), "1");
        EXPECT_TRUE(f->TagDataChanged);
        wi::type(f.get(), "3");
        wi::key(f.get(), Qt::Key_Home);
        wi::key(f.get(), Qt::Key_Right);
        wi::key(f.get(), Qt::Key_Backspace);
        EXPECT_EQ(c.edit->text(), "3");
        wi::key(f.get(), Qt::Key_End);
        wi::key(f.get(), Qt::Key_Backspace);
        EXPECT_EQ(c.edit->text(), "");
        // TypeTxt and PosiTxt take any character while there is room, so they have nothing to
        // refuse.
        if (c.refused.isEmpty()) continue;
        wi::type(f.get(), "4");
        f->TagDataChanged = false;
        wi::type(f.get(), c.refused);
        EXPECT_EQ(c.edit->text(), "4");
        EXPECT_TRUE(f->TagDataChanged);   // every key marks the data changed, a refused one too
    }
    // A full field still takes Delete.
    wi::click(f->PosiTxt);
    wi::type(f.get(), "abcd");
    wi::type(f.get(), "e");
    EXPECT_EQ(f->PosiTxt->text(), "abcd");
    wi::key(f.get(), Qt::Key_Home);
    wi::key(f.get(), Qt::Key_Delete);
    EXPECT_EQ(f->PosiTxt->text(), "bcd");

    // Typed, moved back, deleted and written: the tag gets what the edit shows.
    f->CheckTipo->setChecked(true);
    // The loop above left a 4 in this edit, which would otherwise end up on the tag as well.
    f->SerialTxt->clear();
    wi::click(f->SerialTxt);
    wi::type(f.get(), "12");
    wi::key(f.get(), Qt::Key_Left);
    wi::key(f.get(), Qt::Key_Delete);
    wi::click(f->CmdSend);
    EXPECT_EQ(texts().back(), TagTexts::WriteDone);
    EXPECT_EQ(head.field(19, 4), QByteArray("   1"));
    f->TagDataChanged = false;
}

// Ctrl+V and Ctrl+X as the X11 keyboard gives them, with their control codes as text: pasted
// text goes in as if typed, by each edit's rule and length.
TEST_F(TagWindow, CtrlVPastesByTheTypingRuleAndCtrlXCutsAsBackspace)
{
    namespace wi = windowinput;
    auto f = open();
    ASSERT_TRUE(wi::showActive(f.get()));
    QApplication::clipboard()->setText("PASTED");
    wi::click(f->TypeTxt);
    wi::type(f.get(), "AB");
    // The control code is the letter less 0x40: 0x56 for V gives 0x16. It arrives as the text of
    // the key press, so even the edit that takes any character must treat it as a paste and not
    // insert it.
    wi::key(f.get(), Qt::Key_V, Qt::ControlModifier, QChar(0x16));
    EXPECT_EQ(f->TypeTxt->text(), "ABPASTED");
    QApplication::clipboard()->setText("MAG-12");
    wi::click(f->PosiTxt);
    wi::key(f.get(), Qt::Key_V, Qt::ControlModifier, QChar(0x16));
    EXPECT_EQ(f->PosiTxt->text(), "MAG-") << "four characters, then only Backspace";
    QApplication::clipboard()->setText("1a2b345");
    wi::click(f->SerialTxt);
    // Selecting all has the code 0x01, which the digit filter would refuse as a character; the
    // edit is empty at this point, so the paste starts from nothing.
    wi::key(f.get(), Qt::Key_A, Qt::ControlModifier, QChar(0x01));
    wi::key(f.get(), Qt::Key_V, Qt::ControlModifier, QChar(0x16));
    // The clipboard goes through the filter character by character: 1, 2, 3 and 4 are taken, a and
    // b are skipped, and 5 finds the field full.
    EXPECT_EQ(f->SerialTxt->text(), "1234") << "digits while fewer than four";
    EXPECT_TRUE(f->TagDataChanged);
    f->SerialTxt->clear();
    // A digits-only edit refuses the control code but lets Backspace pass.
    wi::click(f->SerialTxt);
    wi::type(f.get(), "12");
    f->SerialTxt->selectAll();
    wi::key(f.get(), Qt::Key_X, Qt::ControlModifier, QChar(0x18));
    EXPECT_EQ(f->SerialTxt->text(), "");
    // The cut text must also arrive on the clipboard; an empty edit alone would not tell a cut
    // from a plain deletion.
    EXPECT_EQ(QApplication::clipboard()->text(), "12");
}

TEST_F(TagWindow, NoControlCoversAnotherAndEveryCaptionShowsWhole)
{
    auto f = open();
    ASSERT_TRUE(windowinput::showActive(f.get()));
    // Both helpers return a list of what they object to, so an empty list is the pass and a
    // failure prints the entries.
    EXPECT_EQ(windowinput::coveredControls(f.get()), QStringList());
    EXPECT_EQ(windowinput::cutCaptions(f.get(), {f->QuotaX, f->QuotaL}), QStringList());
}

TEST_F(TagWindow, LeavingAnEditColoursItBackAndWorksOutTheResidualLife)
{
    auto f = open();
    f->CheckVita->setChecked(true);
    f->VitaTot->setText("120");
    f->VitaUsa->setText("20");
    // The focus events are sent by hand, which spares the test from showing the window and moving
    // a real focus.
    QFocusEvent in(QEvent::FocusIn, Qt::TabFocusReason), out(QEvent::FocusOut, Qt::TabFocusReason);
    QApplication::sendEvent(f->PosiTxt, &in);
    EXPECT_EQ(f->PosiTxt->palette().color(QPalette::Base), QColor(0, 255, 0));
    QApplication::sendEvent(f->PosiTxt, &out);
    EXPECT_EQ(f->PosiTxt->palette().color(QPalette::Base), QApplication::palette(f->PosiTxt).color(QPalette::Base));
    // Leaving PosiTxt is enough, although it has no part in the sum: 120 total less 20 used gives
    // 100.
    EXPECT_EQ(f->VitaTxt->text(), "100");
    f->VitaUsa->setText("120");
    f->TypeTxtExit(f->WearTxt);
    // With 120 used of 120 nothing remains, and the field is emptied rather than set to 0.
    EXPECT_EQ(f->VitaTxt->text(), "");
    // Blanks of a freshly read tag are no number: the residual life stays.
    f->VitaTxt->setText("7");
    f->VitaTot->setText("    ");
    f->TypeTxtExit(f->WearTxt);
    EXPECT_EQ(f->VitaTxt->text(), "7");
    f->CheckVita->setChecked(false);
    f->VitaTot->setText("500");
    f->TypeTxtExit(f->WearTxt);
    // With CheckVita off nothing is worked out. The 7 stays, although 500 less 120 would give 380.
    EXPECT_EQ(f->VitaTxt->text(), "7");
    // Leading blanks, as a right-aligned field of the tag has them, do not stop the number from
    // being read.
    EXPECT_EQ(ResidualLife("  30", "10"), QString("20"));
}

namespace {

// The window whose destruction has begun once its own destructor ran.
class GoingWindow : public TFrmMain {
public:
    // Keeps a reference, so the flag must outlive the window.
    explicit GoingWindow(bool &ended) : ended_(ended) {}
    // The destructor of the derived class runs before that of TFrmMain, so the flag is already set
    // when the base class starts to take the window apart.
    ~GoingWindow() override { ended_ = true; }
private:
    bool &ended_;
};

} // namespace

TEST_F(TagWindow, NoEditHandlerRunsOnceTheWindowIsGoing)
{
    bool ended = false, ranLate = false;
    auto *f = new GoingWindow(ended);
    // Every focus handler records whether it was called after the window began to go.
    for (TTagEdit *e : f->findChildren<TTagEdit *>())
        for (std::function<void()> *h : {&e->onEnter, &e->onExit})
            *h = [&ended, &ranLate, old = *h] {
                // A late call is recorded and not passed on, so the original handler does not run
                // on a window that is half gone. Earlier calls go through to the copy of the old
                // handler kept in the lambda.
                if (ended) ranLate = true;
                else if (old) old();
            };
    ASSERT_TRUE(windowinput::showActive(f));
    windowinput::click(f->VitaTot);
    // Without the focus in an edit the deletion would cause no focus-out event, and the test would
    // pass without having tried anything.
    ASSERT_TRUE(f->VitaTot->hasFocus());
    // The base class closes the window and takes the focus out of the edit.
    delete f;
    EXPECT_TRUE(ended);
    EXPECT_FALSE(ranLate);
}

TEST_F(TagWindow, DoubleClicksCopyTheValues)
{
    auto f = open();
    // The left edits take the value of QuotaL, the right ones below that of QuotaX.
    for (TTagEdit *e : {f->Ute1Ltxt, f->Ute2Ltxt, f->Ute3Ltxt}) {
        doubleClick(e);
        EXPECT_EQ(e->text(), "100.000");
    }
    for (TTagEdit *e : {f->Ute1RTxt, f->Ute2RTxt, f->Ute3Rtxt}) {
        doubleClick(e);
        EXPECT_EQ(e->text(), "25.400");
    }
    EXPECT_TRUE(f->TagDataChanged);
    f->TagDataChanged = false;
    doubleClick(f->QuotaL);
    // Ute1Ltxt held 100.000 from the loop above. A double click on QuotaL puts the value of QuotaX
    // there and leaves the change mark alone.
    EXPECT_EQ(f->Ute1Ltxt->text(), "25.400");
    EXPECT_FALSE(f->TagDataChanged);
}

TEST_F(TagWindow, SwitchesAreRewrittenOnlyWhenChangedAndConfirmed)
{
    auto f = open();
    f->show();
    QApplication::processEvents();
    // Clicked and clicked back still counts as a change.
    f->CheckFeed->click();
    f->CheckFeed->click();
    f->RadioCor3->click();
    EXPECT_TRUE(f->SettingsChanged);
    d.script.answer(forms::MsgResult::Yes);
    EXPECT_TRUE(f->close());
    EXPECT_EQ(d.script.asked.back().text, FormTexts::SettingsChanged);
    // There was no setting file before, so this one was created on closing. The TRUE in line nine
    // is the third corrector; the fifth line is FALSE after the double click-over.
    EXPECT_EQ(w.read(ImpostazioniFile),
              "FALSE\r\nFALSE\r\nFALSE\r\nFALSE\r\nFALSE\r\nFALSE\r\nFALSE\r\nFALSE\r\nTRUE\r\n");

    // Not confirmed: the file stays as it was.
    auto g = open();
    g->show();
    QApplication::processEvents();
    g->CheckTipo->click();
    // The answer is given after open(), because this window finds no quote file and already shows
    // a message during start-up.
    d.script.answer(forms::MsgResult::No);
    EXPECT_TRUE(g->close());
    EXPECT_EQ(w.read(ImpostazioniFile),
              "FALSE\r\nFALSE\r\nFALSE\r\nFALSE\r\nFALSE\r\nFALSE\r\nFALSE\r\nFALSE\r\nTRUE\r\n");

    // A file that cannot be written keeps the window open.
    auto h = open();
    h->show();
    QApplication::processEvents();
    h->CheckTipo->click();
    QFile::remove(w.file(ImpostazioniFile));
    // A folder under the name of the setting file makes opening it for writing fail. The file
    // itself must go first, or the name would be taken.
    QDir(w.path()).mkdir(ImpostazioniFile);
    d.script.answer(forms::MsgResult::Yes);
    EXPECT_FALSE(h->close());
    EXPECT_EQ(d.script.asked.back().icon, forms::MsgIcon::Error);
    EXPECT_TRUE(h->isVisible());
    h->SettingsChanged = false;
}

TEST_F(TagWindow, WriteThenReadThroughTheWindow)
{
    auto f = open();
    f->CheckTipo->setChecked(true);
    f->CheckPower->setChecked(true);
    f->RadioCor2->setChecked(true);
    // The right value of the chosen corrector goes to the tag because its OkR2 box is checked.
    f->OkR2->setChecked(true);
    f->OkR1->setChecked(true);   // not the chosen corrector: not written
    f->TypeTxt->setText("DRILL 8");
    f->SerialTxt->setText("77");
    f->PosiTxt->setText("12");
    f->SizeTxt->setCurrentIndex(3);
    f->PowerTxt->setText("5.5");
    f->Ute1RTxt->setText("1.0");
    f->Ute2Ltxt->setText("-100.25");
    f->Ute2RTxt->setText("4.000");
    f->SpeedTxt->setText("999");   // its switch is off
    f->TagDataChanged = true;
    f->CmdSendClick();
    EXPECT_EQ(texts(), QStringList({TagTexts::WriteDone}));
    EXPECT_FALSE(f->TagDataChanged);
    EXPECT_EQ(head.field(1, 18), QByteArray("DRILL 8").rightJustified(18, ' '));
    // Three neighbouring fields in one look: Serial as two blanks and 77, Posi as two blanks and
    // 12, and the chosen index 3 of SizeTxt as a single digit.
    EXPECT_EQ(head.field(19, 9), "  77  123");
    EXPECT_EQ(head.field(58, 6), "   5.5");
    EXPECT_EQ(head.field(84, 20), "   -100.25     4.000");
    EXPECT_EQ(head.field(46, 6), "      ");
    EXPECT_EQ(head.field(74, 10), "          ");
    // Seven fields with a command and data each: Type, Serial, Posi, Size, Power and the left and
    // right value of the second corrector. The first four go together under CheckTipo.
    EXPECT_EQ(head.telegrams().size(), 2u + 2 * 7);

    // Read back into a fresh window.
    w.write(QuoteFile, "1\r\n2\r\n");
    auto g = open();
    g->RadioLegge->setChecked(true);
    // Set to something other than the 3 on the tag, so that the read is seen to change it.
    g->SizeTxt->setCurrentIndex(1);
    g->TagDataChanged = true;
    g->CmdSendClick();
    EXPECT_EQ(texts().last(), TagTexts::ReadDone);
    EXPECT_FALSE(g->TagDataChanged);
    // The edits show the fields as they stand on the tag, leading blanks included.
    EXPECT_EQ(g->TypeTxt->text(), QString("DRILL 8").rightJustified(18, ' '));
    EXPECT_EQ(g->SerialTxt->text(), "  77");
    EXPECT_EQ(g->SizeTxt->currentIndex(), 3);
    EXPECT_EQ(g->Ute2Ltxt->text(), "   -100.25");
    EXPECT_EQ(g->SpeedTxt->text(), "      ");
}

TEST_F(TagWindow, PositionChoiceOfTheTag)
{
    struct Case { char byte; int expected; };
    // A digit from 0 to 4 selects that entry. For a blank, 5 or A the choice stays where it was,
    // which is the 2 set before each read.
    const Case cases[] = {{' ', 2}, {'0', 0}, {'4', 4}, {'5', 2}, {'A', 2}};
    auto f = open();
    f->RadioLegge->setChecked(true);
    for (const Case &c : cases) {
        QByteArray m(130, ' ');
        // Without the mark the read would stop as unformatted and the choice would stay at 2 in
        // all cases.
        m.replace(124, 4, "ZENK");
        m[27] = c.byte;
        head.setMemory(m);
        f->SizeTxt->setCurrentIndex(2);
        f->CmdSendClick();
        EXPECT_EQ(f->SizeTxt->currentIndex(), c.expected) << c.byte;
    }
}

TEST_F(TagWindow, FormatFromTheWindow)
{
    head.setUnformatted();
    auto f = open();
    f->TagDataChanged = true;
    d.script.answer(forms::MsgResult::Yes);
    f->CmdResetClick();
    // A formatted tag settles the pending change, just as a successful write or read does.
    EXPECT_FALSE(f->TagDataChanged);
    EXPECT_EQ(texts(), QStringList({TagTexts::FormatQuestion, TagTexts::FormatDone}));
    QByteArray formatted(130, ' ');
    formatted.replace(124, 4, "ZENK");
    EXPECT_EQ(head.memory(), formatted);
}

TEST(RifolioProgram, EndsWhenNoHeadIsConnected)
{
    const QString program = QStringLiteral(RIFOLIO_PROGRAM);
    ASSERT_TRUE(QFile::exists(program)) << program.toStdString();
    // The folder is empty: there is no quote file, no driver file and no setting file.
    WorkFolder w;
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    // The program runs in its own process, where no script can answer its messages, so they are
    // read from this log afterwards.
    env.insert("STATION_DIALOG_LOG", w.file("dialogs.log"));
    // A port table inherited from the environment of the test run could lead the program to a
    // device.
    env.remove("STATION_PORTS");
    p.setProcessEnvironment(env);
    p.setWorkingDirectory(w.path());
    p.start(program, {});
    // The program has to end without any input. The exit code and the log are complete only after
    // that.
    ASSERT_TRUE(p.waitForFinished(20000));
    EXPECT_EQ(p.exitCode(), 0);
    const QByteArray log = w.read("dialogs.log");
    EXPECT_TRUE(log.contains("Manca File quote!"));
    EXPECT_TRUE(log.contains("Apparecchio Balluff NON CONNESSO\n\rcontrolla alimentazione o connessione USB"));
}
