// The CNC transfer window: the set-up lines and their values, the tool blocks of the selected
// assembly, serial transfers to a simulated control on a pseudo-terminal with their bytes and
// line settings, file output in the three ranges, STOP, and the failures that send nothing.
#include "forms/DialogService.h"
#include "forms/TextFile.h"
#include "link/ControllerLink.h"
#include "peers/SimCnc.h"
#include "station/StationTestSupport.h"
#include "windows/main/main.h"
#include "windows/MainCncQv.h"
#include "WindowInput.h"

#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QWindow>
#include <QPushButton>
#include <QRadioButton>
#include <QThread>
#include <QTimer>
#include <gtest/gtest.h>

using stationtest::WorkFolder;

namespace {

// A failed statement marks the test as failed with the database's message but lets it run on.
void exec(const QString &file, const QString &sql)
{
    QString error;
    EXPECT_TRUE(stationtest::ExecSql(file, sql, &error)) << error.toStdString();
}

// Builds a full-length list in which unused places hold -1, so a comparison with a parsed line
// also checks that nothing follows the expected numbers. An empty list is all -1.
CncSetupValueList values(std::initializer_list<int> v)
{
    CncSetupValueList l;
    l.fill(-1);
    std::copy(v.begin(), v.end(), l.begin());
    return l;
}

// ---- Set-up lines ----------------------------------------------------------------------

TEST(CncSetupLines, NumberListsNeedTheirCommas)
{
    // A number counts when a comma closes it, and reading ends at the first item that is empty or
    // no number. "=13,10" therefore gives just 13, and "=13,x,10," drops the 10 as well. In
    // "KEY=A=1,2," the first item after the key is "A=1", which is no number, so nothing is read.
    const struct {
        const char *line;
        CncSetupValueList expected;
    } cases[] = {
        {"BAUD=9600,", values({9600})},
        {"BAUD=9600", values({})},
        {"=13,10,", values({13, 10})},
        {"=13,10", values({13})},
        {"=13,,10,", values({13})},
        {"=13,x,10,", values({13})},
        {"37,13,", values({37, 13})},              // no "=": the whole line
        {"KEY=A=1,2,", values({})},                // the key ends at the first "="
        {"", values({})},
    };
    for (const auto &c : cases) EXPECT_EQ(ParseCncSetupValues(c.line), c.expected) << c.line;

    // More than 255 values: the first 255 are kept.
    QString longLine = "=";
    for (int i = 0; i < 300; ++i) longLine += QString::number(i % 200) + ",";
    const CncSetupValueList many = ParseCncSetupValues(longLine);
    // The generated values repeat after 200, so the last place kept, index 254, holds 54. The
    // remaining 45 numbers of the line are dropped.
    EXPECT_EQ(many[254], 254 % 200);
}

TEST(CncSetupLines, WhatTheSectionLinesGive)
{
    // Port 0 is kept and means that there is no port to open. A number outside the range, such as
    // 7, and a missing value both give port 1.
    EXPECT_EQ(CncPortNumber(ParseCncSetupValues("PORT=0,")), 0);
    EXPECT_EQ(CncPortNumber(ParseCncSetupValues("PORT=3,")), 3);
    EXPECT_EQ(CncPortNumber(ParseCncSetupValues("PORT=7,")), 1);
    EXPECT_EQ(CncPortNumber(ParseCncSetupValues("")), 1);
    EXPECT_EQ(CncBaudRate(ParseCncSetupValues("BAUD=9600,")), 9600);
    EXPECT_EQ(CncBaudRate(ParseCncSetupValues("BAUD=110,")), 110);
    // Without its comma the line yields no number, so the rate falls back to 2400. A rate that is
    // not accepted, such as 38400, does the same.
    EXPECT_EQ(CncBaudRate(ParseCncSetupValues("BAUD=9600")), 2400);
    EXPECT_EQ(CncBaudRate(ParseCncSetupValues("BAUD=38400,")), 2400);
    // The letter counts directly after "PAR=", in either case; "PARITY=E" gives no parity.
    EXPECT_EQ(CncParity("PAR=e"), serial::Parity::Even);
    EXPECT_EQ(CncParity("PAR=O"), serial::Parity::Odd);
    EXPECT_EQ(CncParity("PARITY=E"), serial::Parity::None);
    EXPECT_EQ(CncParity("PAR"), serial::Parity::None);
    // Of the values tried, 7 alone selects seven data bits; the others give eight.
    for (int bits : {5, 6, 8, 9}) EXPECT_EQ(CncDataBits(values({bits})), 8) << bits;
    EXPECT_EQ(CncDataBits(values({7})), 7);
    EXPECT_EQ(CncStopBits(values({1})), serial::StopBits::One);
    EXPECT_EQ(CncStopBits(values({2})), serial::StopBits::Two);
    // A value of 0 gives two stop bits, not one.
    EXPECT_EQ(CncStopBits(values({0})), serial::StopBits::Two);
    EXPECT_TRUE(CncRawOutputCoding("CODIFICA=A"));
    EXPECT_TRUE(CncRawOutputCoding("CODIFICA=a"));
    EXPECT_FALSE(CncRawOutputCoding("CODING=A"));
    // The numbers are character codes: 37 is "%", 13 and 10 are CR and LF. An empty list gives an
    // empty string.
    EXPECT_EQ(CncSequenceText(values({37, 13, 10})), QString("%\r\n"));
    EXPECT_EQ(CncSequenceText(values({})), QString());

    // The search ignores case and the first match wins, so "FANUC" finds "[fanuc]" at index 2
    // rather than the exact spelling at 3. The whole name must match: "FAN" finds nothing and
    // gives -1.
    forms::LineList setup(QStringList{"[OTHER]", "x", "[fanuc]", "[FANUC]"});
    EXPECT_EQ(FindCncSetupSection(setup, "FANUC"), 2);
    EXPECT_EQ(FindCncSetupSection(setup, "other"), 0);
    EXPECT_EQ(FindCncSetupSection(setup, "FAN"), -1);
}

TEST(CncSetupLines, EvenParityAndBytes)
{
    // "A" is 0x41 with two bits set and stays. "C" is 0x43 with three, so bit 7 is added and it
    // becomes 0xC3. The last byte is 0xC3 already, with four bits set, and stays.
    QByteArray b("AC\xC3", 3);
    ApplyEvenParity(b);
    EXPECT_EQ(b, QByteArray("\x41\xC3\xC3", 3));
    // Characters of the 8-bit code page go out as its bytes.
    EXPECT_EQ(CncTextBytes(QString::fromUtf8("\u20AC\u00E8A")), QByteArray("\x80\xE8\x41", 3));
}

// ---- The window ------------------------------------------------------------------------

// A section of 17 lines.
QStringList Section(const QString &name, const QString &port, const QString &baud, const QString &parity,
                    const QString &bits, const QString &stop, const QString &coding)
{
    // The lines are found by their place after the section name, so empty ones must remain. With
    // these sequences a serial program starts with "%" and LF, each line ends with CR LF, and a
    // closing "%" follows. START2, PREFIX and END2 contribute no characters.
    return {"[" + name + "]", port, baud, parity, bits, stop,
            "START1=37,10,", "START2=", "PREFIX=", "SUFFIX=13,10,", "", "", "", "",
            "END1=37,", "END2=", coding};
}

// Creates the main window over a small tool database and the transfer window as its child, then
// sets the selection directly in Variabili. Tests add the set-up and template files themselves,
// since the send reads them when it starts.
class CncWindow : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The hook records the requested waits and returns at once, so the tests do not spend that
        // time. It is set before the form exists, so waits during start-up go through it too.
        SetPauseHook([this](std::chrono::microseconds d) { pauses.push_back(d); });
        work.copyData("goniometro1024_BN.bmp");
        work.writeLines("TaraQv.TXT", stationtest::OfflineSettings());
        work.writeNumberedLanguageFiles();
        // Rows the window must leave out stand beside the wanted ones: the assembly's own row
        // "A1", a tool of assembly B and a tool of machine M2. The wanted tools 5, 1 and 2 are
        // inserted out of order.
        exec(work.file(ToolListFile),
             "INSERT INTO TabLista (Macchina, Assieme, Utensile, Commento, QuotaX, QuotaY) VALUES"
             "('M1','A1','A1','own',1,1), ('M1','A1','T 5','five',5.5,-5.25), ('M1','A1','T 1','one',12.5,-0.25),"
             "('M1','A1','T 2','two',2,20), ('M1','B','T 3','other',3,3), ('M2','A1','T 4','x',4,4)");
        exec(work.file(MachinesFile), "INSERT INTO TabMacchine (Macchina, Cnc) VALUES ('M1', 'FANUC'), ('M2', 'HEID')");
        work.writeLines("ListaCnc.TXT", {"HEID", "FANUC", "", "abc"});
        form = std::make_unique<TFormMain>();
        ASSERT_TRUE(form->createCompleted());
        // Owned by the form as its parent, which is why the pointer is raw and is not deleted by
        // the tests.
        cnc = new TFrmCnc(form.get());
        Variabili.SelectedMachine = "M1";
        Variabili.SelectedAssembly = "A1";
    }
    void TearDown() override
    {
        // The form goes first, so a wait caused by closing the port still meets the recording
        // hook. The hook captures the fixture and has to be removed before the fixture ends.
        form.reset();
        SetPauseHook(nullptr);
    }
    void show()
    {
        cnc->show();
        // Lets the pending window events be handled before a test looks at the result.
        QCoreApplication::processEvents();
    }
    // Template FANUC.TXT and a set-up with a section before FANUC's.
    void writeSetup(const QStringList &fanuc, const QStringList &templ)
    {
        // The leading section has a different port, rate and parity, so settings taken from the
        // wrong section would show in the results.
        QStringList setup = Section("OTHER", "PORT=4,", "BAUD=300,", "PAR=O", "BIT=8,", "STOP=1,", "");
        setup << fanuc;
        work.writeLines("CncSetUp.TXT", setup);
        QByteArray t;
        // Written as single bytes of the 8-bit code page, because markers such as 0xA3 and 0xC7
        // must reach the file as one byte each. An empty list makes an empty file.
        for (const QString &l : templ) t += forms::toAnsi(l) + "\r\n";
        work.write("FANUC.TXT", t);
    }

    WorkFolder work;
    std::unique_ptr<TFormMain> form;
    TFrmCnc *cnc = nullptr;
    std::vector<std::chrono::microseconds> pauses;
};

TEST_F(CncWindow, ShowingBuildsTheToolBlocksAndTheCaptions)
{
    forms::ScopedDialogs d;
    // Showing the window is what fills the tool list, so the checks below need no send.
    show();
    // Tools 1, 2 and 5: blocks 3 and 4 empty; the assembly's own row and other assemblies out.
    QStringList expected{"12.500", "-0.250", "one", "", "", "", "2.000", "20.000", "two", "", "", ""};
    for (int i = 0; i < 12; ++i) expected << "";
    expected << QStringList{"5.500", "-5.250", "five", "", "", ""};
    EXPECT_EQ(form->TempLista.lines(), expected);
    EXPECT_TRUE(d.script.asked.empty());

    QStringList items;
    for (int i = 0; i < cnc->AttCncI->count(); ++i) items << cnc->AttCncI->itemText(i);
    // The list is sorted without regard to case, since "abc" comes before "FANUC", and the blank
    // line of the file stays as an entry.
    EXPECT_EQ(items, QStringList({"", "abc", "FANUC", "HEID"}));
    // The type comes from the machine's record: M1 is stored with FANUC.
    EXPECT_EQ(cnc->AttCncI->currentText(), "FANUC");
    EXPECT_EQ(cnc->AttMac->caption(), "M1");
    EXPECT_EQ(cnc->windowTitle(), Variabili.ProgramTitle);
    // The numbered language files give each text its own number, so a caption such as "M123" tells
    // which text was used; "H" marks the hints.
    EXPECT_EQ(cnc->LblMacchina->caption(), "M123");
    EXPECT_EQ(cnc->LblCnc->caption(), "CnC");
    EXPECT_EQ(cnc->Msg1->caption(), "M121");
    EXPECT_EQ(cnc->Msg2->caption(), "M122");
    EXPECT_EQ(cnc->CmdChiude->text(), "M48");
    EXPECT_EQ(cnc->RadioDisco->text(), "M126");
    EXPECT_EQ(cnc->RadioSel->text(), "M130");
    EXPECT_EQ(cnc->StartCnc->toolTip(), "H50");
    EXPECT_EQ(cnc->AttCncI->toolTip(), "H54");
    EXPECT_TRUE(cnc->RadioDisco->isChecked());
    EXPECT_TRUE(cnc->RadioTutto->isChecked());
    EXPECT_FALSE(cnc->StartCnc->isHidden());
    EXPECT_TRUE(cnc->StopCnc->isHidden());
    // The window stays above the main window without blocking it, so another assembly can be
    // selected while it is open.
    EXPECT_TRUE(cnc->windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_FALSE(cnc->isModal());

    // Typing into the CNC type is swallowed; Escape leaves the window open.
    for (auto [k, t] : {std::pair{Qt::Key_X, "x"}, std::pair{Qt::Key_Backspace, "\b"}}) {
        // The keys go to the combo box's line edit, where typed text would otherwise land. The
        // type can still be changed from code with setEditText().
        QKeyEvent key(QEvent::KeyPress, k, Qt::NoModifier, t);
        QCoreApplication::sendEvent(cnc->AttCncI->lineEdit(), &key);
    }
    QKeyEvent del(QEvent::KeyPress, Qt::Key_Delete, Qt::NoModifier);
    QCoreApplication::sendEvent(cnc->AttCncI->lineEdit(), &del);
    EXPECT_EQ(cnc->AttCncI->currentText(), "FANUC");
    QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QCoreApplication::sendEvent(cnc, &esc);
    EXPECT_TRUE(cnc->isVisible());

    // A machine without a record has no CNC type.
    cnc->hide();
    Variabili.SelectedMachine = "M9";
    show();
    // Neither a CNC type nor tool lines remain from the machine shown before.
    EXPECT_EQ(cnc->AttCncI->currentText(), "");
    EXPECT_TRUE(form->TempLista.lines().isEmpty());
}

TEST_F(CncWindow, TheMainWindowsCncButtonShowsTheWindow)
{
    forms::ScopedDialogs d;
    // The main window's button works through this global, which must name the fixture's window.
    ASSERT_EQ(FrmCnc, cnc);
    // A click on a disabled button does nothing, so the button is enabled by hand.
    form->CmdInvioCnc->setEnabled(true);
    form->CmdInvioCnc->click();
    QCoreApplication::processEvents();
    EXPECT_TRUE(cnc->isVisible());
    EXPECT_EQ(form->TempLista.count(), 30);
}

TEST_F(CncWindow, ToolsThatCannotBePlacedAreReportedAndTheRestPlacedByNumber)
{
    // One row for each way a tool can fail: no number at the end, number 0, and a number already
    // in use. "T 10" is a good one that needs a block far down the list.
    exec(work.file(ToolListFile),
         "INSERT INTO TabLista (Macchina, Assieme, Utensile, Commento, QuotaX, QuotaY) VALUES"
         "('M1','A1','FRESA','',1,1), ('M1','A1','T 10','ten',10,10), ('M1','A1','U 1','again',9,9),"
         "('M1','A1','T 0','',1,1)");
    // The rows were added outside the open table, so it is reopened to load them.
    form->TabellaUtensili.Close();
    ASSERT_TRUE(form->TabellaUtensili.Open());
    forms::ScopedDialogs d;
    show();
    ASSERT_EQ(d.script.asked.size(), 1u);
    // A single dialog gathers the problems in name order. "T 1" comes before "U 1", so it keeps
    // block 1 and the later tool is reported.
    EXPECT_EQ(d.script.asked[0].text,
              "Tool \"FRESA\": its name does not end in a tool number\n"
              "Tool \"T 0\": tool number 0 is outside 1 to 9999\n"
              "Tool \"U 1\": tool number 1 is already taken by \"T 1\"");
    // "T 10" sorts before "T 2" and still lands in block 10.
    ASSERT_EQ(form->TempLista.count(), 60);
    EXPECT_EQ(form->TempLista.line(54), "10.000");
    EXPECT_EQ(form->TempLista.line(6), "2.000");
}

TEST_F(CncWindow, SerialTransferSendsTheProgramWithEvenParity)
{
    peers::SimCnc control;
    // Links port number 2 to the simulated control's end of the pseudo-terminal; it must stay
    // alive while the port is in use.
    peers::PortTableFile ports({{2, control.slavePath(), "cnc"}});
    // The section is written in lower case, while the machine's type is "FANUC". In the template
    // "^" takes the tool number, "&" the X offset and 0xC7 the Y offset; the 0xA3 that ends the
    // first line is not sent. Both tool lines are the same text, so the second one has to move on
    // to tool 2 by itself.
    writeSetup(Section("fanuc", "PORT=2,", "BAUD=9600,", "PAR=e", "BIT=7,", "STOP=2,", "CODIFICA=P"),
               {"O1000" + QString(QChar(0xA3)), "T^ D& L" + QString(QChar(0xC7)), "T^ D& L" + QString(QChar(0xC7))});
    forms::ScopedDialogs d;
    show();
    cnc->RadioSeriale->setChecked(true);
    cnc->StartCnc->click();

    // START1 supplies "%" and LF, SUFFIX the CR LF after each line, and END1 the last "%".
    const QByteArray text = "%\nO1000\r\nT1 D12.500 L-0.250\r\nT2 D2.000 L20.000\r\n%";
    ASSERT_TRUE(control.waitForBytes(int(text.size())));
    const QByteArray bytes = control.received();
    // Parity travels as bit 7 of each received byte, so it is checked first and then stripped to
    // compare the text.
    EXPECT_TRUE(peers::SimCnc::EvenParityOk(bytes));
    EXPECT_EQ(peers::SimCnc::StripBit7(bytes), text);
    // "%" is 0x25 with three bits set, so it goes out as 0xA5. LF, 0x0A, has two and stays. "O" is
    // 0x4F with five and becomes 0xCF.
    EXPECT_EQ(bytes.left(3), QByteArray("\xA5\x0A\xCF", 3));   // "%", LF, "O" with their parity bits
    EXPECT_EQ(control.lineSettings(), (peers::SimCnc::LineSettings{9600, 2, true}));
    EXPECT_EQ(cnc->PortCnc.ByteSize(), 7);
    EXPECT_EQ(cnc->PortCnc.GetParity(), serial::Parity::Even);

    EXPECT_TRUE(d.script.asked.empty());   // no save dialog in serial mode
    EXPECT_FALSE(cnc->PortCnc.Active());
    EXPECT_FALSE(cnc->StartCnc->isHidden());
    EXPECT_TRUE(cnc->StopCnc->isHidden());
    EXPECT_TRUE(cnc->CmdChiude->isEnabled());
    EXPECT_TRUE(cnc->PannelloInvio->isHidden());
    EXPECT_EQ(cnc->Msg1->caption(), "M121");
    EXPECT_EQ(cnc->Msg2->caption(), "M122");
    // The hidden panel still holds the last program line that was sent.
    EXPECT_EQ(cnc->PannelloInvio->caption(), "T2 D2.000 L20.000");
    EXPECT_EQ(cnc->CncDef.lines(), QStringList({"O1000", "T1 D12.500 L-0.250", "T2 D2.000 L20.000"}));
}

TEST_F(CncWindow, RawSerialTransferSendsTheBytesAsTheyAre)
{
    peers::SimCnc control;
    peers::PortTableFile ports({{1, control.slavePath(), "cnc"}});
    // With CODIFICA=A no parity bit is added, so the euro sign arrives as its one byte 0x80. The
    // leading "@" is not sent, and the 0xE8 marker, with no "|" width after it, adds nothing here.
    writeSetup(Section("FANUC", "", "BAUD=19200", "PAR=N", "BIT=8,", "STOP=1,", "CODIFICA=A"),
               {QString::fromUtf8("@N1 \u20AC ") + QChar(0xE8) + "X&"});
    forms::ScopedDialogs d;
    show();
    cnc->RadioSeriale->setChecked(true);
    cnc->StartCnc->click();
    // An empty port line is COM1; a baud line without its comma falls back to 2400.
    const QByteArray expected = "%\nN1 \x80 X12.500\r\n%";
    ASSERT_TRUE(control.waitForBytes(int(expected.size())));
    EXPECT_EQ(control.received(), expected);
    EXPECT_EQ(control.lineSettings(), (peers::SimCnc::LineSettings{2400, 1, true}));
    EXPECT_EQ(cnc->PortCnc.ByteSize(), 8);
    EXPECT_EQ(cnc->PortCnc.GetParity(), serial::Parity::None);
    // The port number comes from the fallback, as the port line is empty; that is why the table
    // links port 1 to the control.
    EXPECT_EQ(cnc->PortCnc.ComPortNo(), 1);
}

TEST_F(CncWindow, StopEndsTheTransferAfterTheCurrentLine)
{
    peers::SimCnc control;
    peers::PortTableFile ports({{2, control.slavePath(), "cnc"}});
    writeSetup(Section("FANUC", "PORT=2,", "BAUD=9600,", "PAR=N", "BIT=8,", "STOP=1,", "CODIFICA=A"),
               {"N1", "N2", "N3", "N4"});
    forms::ScopedDialogs d;
    show();
    cnc->RadioSeriale->setChecked(true);
    // click() on StartCnc does not return until the transfer ends. The zero timer fires when the
    // transfer handles events, after the first line has been started, and so presses STOP in the
    // middle of it.
    QTimer::singleShot(0, cnc->StopCnc, [this] {
        EXPECT_FALSE(cnc->StopCnc->isHidden());
        EXPECT_FALSE(cnc->CmdChiude->isEnabled());
        EXPECT_EQ(cnc->Msg1->caption(), "M124");
        EXPECT_EQ(cnc->Msg2->caption(), "M125");
        cnc->StopCnc->click();
    });
    cnc->StartCnc->click();
    const QByteArray expected = "%\nN1\r\n";
    ASSERT_TRUE(control.waitForBytes(int(expected.size())));
    // Gives bytes sent by mistake time to arrive before the exact comparison; waitForBytes()
    // returns as soon as the expected number is there.
    QThread::msleep(50);
    EXPECT_EQ(control.received(), expected);   // no further line, no end sequence
    EXPECT_FALSE(cnc->PortCnc.Active());
    EXPECT_TRUE(cnc->CmdChiude->isEnabled());
    EXPECT_TRUE(d.script.asked.empty());
}

TEST_F(CncWindow, SerialOutputWithoutAPortStopsAfterTheFirstLine)
{
    // Port 0 leaves the transfer without a port, so the sends fail although the section and the
    // template are found.
    writeSetup(Section("FANUC", "PORT=0,", "", "", "", "", ""), {"N1", "N2"});
    forms::ScopedDialogs d;
    show();
    cnc->RadioSeriale->setChecked(true);
    cnc->StartCnc->click();
    // Two start sequences, the first line's prefix, text and suffix.
    EXPECT_EQ(d.script.texts(), QStringList(5, "Serial Port not ready!! "));
    // The whole program is built before the first byte is sent, so "N2" is present even though
    // sending stopped after "N1".
    EXPECT_EQ(cnc->CncDef.lines(), QStringList({"N1", "N2"}));
    EXPECT_FALSE(cnc->StartCnc->isHidden());
}

TEST_F(CncWindow, APortThatDoesNotOpenIsReportedAndNotUsed)
{
    // An empty table makes COM3 missing for the program.
    peers::PortTableFile ports({});
    writeSetup(Section("FANUC", "PORT=3,", "BAUD=9600,", "", "", "", ""), {"N1"});
    forms::ScopedDialogs d;
    show();
    cnc->RadioSeriale->setChecked(true);
    cnc->StartCnc->click();
    const QStringList texts = d.script.texts();
    ASSERT_EQ(texts.size(), 6);
    // The failed open is reported once, then the transfer goes on to the same five messages as
    // with no port at all: empty sequences such as START2 and PREFIX report the port too.
    EXPECT_EQ(texts[0], "COM3 is not present");
    EXPECT_EQ(texts.mid(1), QStringList(5, "Serial Port not ready!! "));
    EXPECT_FALSE(cnc->CncPortOpen);
}

// Sends to a file with an eight-line template. The "%" lines carry no tool data, and tools 3 and 4
// do not exist, so the three output ranges give different results.
class CncFileOutput : public CncWindow {
protected:
    void SetUp() override
    {
        // The base comes first, because writeSetup() needs the work folder it fills.
        CncWindow::SetUp();
        writeSetup(Section("FANUC", "PORT=0,", "", "", "", "", ""),
                   {"%" + QString(QChar(0xA3)), "T^ D& ; " + QString(QChar(0xE8)) + "|05", "T^ L" + QString(QChar(0xC7)),
                    "T^", "T^", "T^", "T^", "%" + QString(QChar(0xA3))});
    }
    QByteArray sendAndSave(forms::ScopedDialogs &d)
    {
        show();
        // Dialog answers are used in the order given. A test that expects a merge dialog has to
        // queue that answer before calling this helper.
        d.script.answerFile(work.file("out.nc"));
        cnc->StartCnc->click();
        return work.read("out.nc");
    }
};

TEST_F(CncFileOutput, EverySlotSavesTheProcessedTemplate)
{
    forms::ScopedDialogs d;
    // Traced from the template: "|05" widens the comment "one" to five characters. The next line
    // has 0xC7 without "&" and becomes a second line for tool 1, "T1.1", with its offset unsigned.
    // Tools 3 and 4 have no data but keep their lines. The "%" lines are the template's own; the
    // serial sequences are not written to a file.
    EXPECT_EQ(sendAndSave(d), QByteArray("%\r\nT1 D12.500 ; one  \r\nT1.1 L0.250\r\nT2\r\nT3\r\nT4\r\nT5\r\n%\r\n"));
    ASSERT_EQ(d.script.asked.size(), 1u);
    EXPECT_EQ(d.script.asked[0].kind, forms::AskedDialog::SaveFile);
    EXPECT_EQ(d.script.asked[0].file.initialDir, "M118");
}

TEST_F(CncFileOutput, SelectedSavesOnlyTheLinesWithData)
{
    forms::ScopedDialogs d;
    cnc->RadioSel->setChecked(true);
    // The "%" lines and the lines of the missing tools 3 and 4 are left out. "T2" stays because
    // its tool exists, even though the line prints no offset.
    EXPECT_EQ(sendAndSave(d), QByteArray("T1 D12.500 ; one  \r\nT1.1 L0.250\r\nT2\r\nT5\r\n"));
}

TEST_F(CncFileOutput, PresetMergesIntoTheChosenFile)
{
    // One line longer than the template, to show that the rest of the file is kept.
    work.writeLines("merge.nc", {"(HEAD)", "OLD1", "OLD2", "OLD3", "OLD4", "OLD5", "OLD6", "OLD7", "(END)"});
    forms::ScopedDialogs d;
    cnc->RadioPreset->setChecked(true);
    d.script.answerFile(work.file("merge.nc"));
    EXPECT_EQ(sendAndSave(d),
              QByteArray("(HEAD)\r\nT1 D12.500 ; one  \r\nT1.1 L0.250\r\nT2\r\nOLD4\r\nOLD5\r\nT5\r\nOLD7\r\n(END)\r\n"));
    EXPECT_EQ(d.script.asked[0].kind, forms::AskedDialog::OpenFile);
    EXPECT_EQ(d.script.asked[0].file.initialDir, "M118");
}

TEST_F(CncFileOutput, PresetWithoutAMergeFileDropsTheEmptySlots)
{
    forms::ScopedDialogs d;
    cnc->RadioPreset->setChecked(true);
    d.script.answerFile(QString());   // the merge dialog cancelled
    // Compared with the full range, "T3" and "T4" are gone; compared with the selected range, the
    // "%" lines are still there.
    EXPECT_EQ(sendAndSave(d), QByteArray("%\r\nT1 D12.500 ; one  \r\nT1.1 L0.250\r\nT2\r\nT5\r\n%\r\n"));
    // The template itself stands in for the merge file.
    EXPECT_EQ(cnc->CncFile.line(0), "%" + QString(QChar(0xA3)));
    EXPECT_EQ(cnc->CncFile.count(), 8);
}

TEST_F(CncFileOutput, ACancelledSaveWritesNothing)
{
    forms::ScopedDialogs d;
    show();
    d.script.answerFile(QString());
    cnc->StartCnc->click();
    EXPECT_FALSE(work.exists("out.nc"));
    // Cancelling is no error, so the save dialog remains the single one.
    EXPECT_EQ(d.script.asked.size(), 1u);
}

TEST_F(CncFileOutput, AFileThatCannotBeWrittenIsReported)
{
    forms::ScopedDialogs d;
    show();
    // The folder does not exist, so the file cannot be created. The second dialog begins with the
    // path; the text after the colon comes from the system and is not compared.
    d.script.answerFile(work.file("no folder/out.nc"));
    cnc->StartCnc->click();
    ASSERT_EQ(d.script.asked.size(), 2u);
    EXPECT_TRUE(d.script.asked[1].text.startsWith(work.file("no folder/out.nc") + ": "))
        << d.script.asked[1].text.toStdString();
}

TEST_F(CncFileOutput, AMergeFileThatCannotBeReadSendsNothing)
{
    forms::ScopedDialogs d;
    show();
    cnc->RadioPreset->setChecked(true);
    d.script.answerFile(work.file("missing.nc"));
    cnc->StartCnc->click();
    ASSERT_EQ(d.script.asked.size(), 2u);
    EXPECT_EQ(d.script.asked[1].text, "Cannot open file \"" + work.file("missing.nc") + "\".");
    // Unlike a cancelled merge dialog, an unreadable merge file ends the send before a program is
    // built.
    EXPECT_TRUE(cnc->CncDef.lines().isEmpty());
    EXPECT_FALSE(cnc->StartCnc->isHidden());
}

// Without a section or a template the click does nothing; the next activation reports it.
TEST_F(CncWindow, MissingSetUpOrTemplateIsReportedAtTheNextActivation)
{
    // Each entry prepares one reason why no set-up and template pair can be used. The last one
    // writes both a matching section and the template in the parent folder, so the folder part of
    // the type name is the sole reason for the refusal.
    const struct {
        const char *name;
        std::function<void()> prepare;
    } cases[] = {
        {"no set-up file", [] {}},
        {"no section", [this] { writeSetup(Section("HEID", "", "", "", "", "", ""), {"N1"}); }},
        {"no template", [this] { writeSetup(Section("FANUC", "PORT=0,", "", "", "", "", ""), {}); QFile::remove(work.file("FANUC.TXT")); }},
        {"a set-up file that is no text", [this] { work.write("CncSetUp.TXT", QByteArray("\0\xff[FANUC\x01]\r\n", 12)); work.write("FANUC.TXT", "N1\r\n"); }},
        {"a type that names another folder", [this] {
             writeSetup(Section("../FANUC", "PORT=0,", "", "", "", "", ""), {"N1"});
             work.write("../FANUC.TXT", "N1\r\n");
             cnc->AttCncI->setEditText("../FANUC");
         }},
    };
    for (const auto &c : cases) {
        forms::ScopedDialogs d;
        QFile::remove(work.file("CncSetUp.TXT"));
        // The failure is remembered by the window until its next activation, so each case starts
        // with a new one. Earlier windows stay children of the form and go with it.
        cnc = new TFrmCnc(form.get());   // a window that has not failed yet
        show();
        // Runs after show(), because showing fills the CNC type from the machine's record and
        // would overwrite the type that the last case enters.
        c.prepare();
        // Taken after the preparation, to show that neither the click nor the report creates or
        // changes the set-up file.
        const QByteArray setupBefore = work.read("CncSetUp.TXT");
        cnc->StartCncClick();
        EXPECT_TRUE(d.script.asked.empty()) << c.name;
        EXPECT_EQ(cnc->CncSetupIndex, -1) << c.name;
        EXPECT_FALSE(cnc->StartCnc->isHidden()) << c.name;
        EXPECT_EQ(cnc->Msg1->caption(), "M121") << c.name;
        // The call stands for the window being activated again; this is when the remembered
        // failure turns into a dialog and captions.
        cnc->FormActivate();
        EXPECT_EQ(d.script.texts(), QStringList({"M120"})) << c.name;
        EXPECT_EQ(cnc->Msg1->caption(), "M120") << c.name;
        EXPECT_EQ(cnc->Msg2->caption(), "M116") << c.name;
        EXPECT_EQ(work.read("CncSetUp.TXT"), setupBefore) << c.name;
        cnc->hide();
    }
    // This file lies outside the work folder, so it is removed by hand.
    QFile::remove(work.file("../FANUC.TXT"));
}

TEST_F(CncWindow, FirstActivationShowsNothingAndClosingClosesThePort)
{
    peers::SimCnc control;
    peers::PortTableFile ports({{2, control.slavePath(), "cnc"}});
    forms::ScopedDialogs d;
    show();
    cnc->FormActivate();
    EXPECT_TRUE(d.script.asked.empty());

    // A port opened by SEND that found no template stays open until the window closes.
    writeSetup(Section("FANUC", "PORT=2,", "BAUD=4800,", "", "", "", ""), {});
    QFile::remove(work.file("FANUC.TXT"));
    cnc->StartCncClick();
    EXPECT_TRUE(cnc->PortCnc.Active());
    // Drops the earlier waits, so the list compared below holds just those made by closing.
    pauses.clear();
    cnc->close();
    EXPECT_FALSE(cnc->isVisible());
    EXPECT_FALSE(cnc->PortCnc.Active());
    // Closing with an open port asks for a single wait of one second.
    EXPECT_EQ(pauses, (std::vector<std::chrono::microseconds>{std::chrono::milliseconds(1000)}));
    EXPECT_TRUE(cnc->PannelloInvio->isHidden());
    EXPECT_FALSE(cnc->StartCnc->isHidden());
}

// The operator's round through the main window: Cnc for one assembly, SEND, the close
// button; then another assembly and Cnc again. The window goes away with its close button, and
// the second SEND carries the second assembly's offsets, never the first one's.
TEST_F(CncWindow, CloseButtonClosesTheWindowAndTheNextShowingSendsTheSelectedAssembly)
{
    namespace wi = windowinput;
    peers::SimCnc control;
    peers::PortTableFile ports({{2, control.slavePath(), "cnc"}});
    // Both types use the same port and line settings, so the two programs reach one simulated
    // control and can differ only in their offsets.
    QStringList setup = Section("FANUC", "PORT=2,", "BAUD=9600,", "PAR=N", "BIT=8,", "STOP=1,", "CODIFICA=A");
    setup << Section("HEID", "PORT=2,", "BAUD=9600,", "PAR=N", "BIT=8,", "STOP=1,", "CODIFICA=A");
    work.writeLines("CncSetUp.TXT", setup);
    QByteArray program;
    for (int line = 0; line < 5; ++line) program += QByteArray("T^ D& L") + char(0xC7) + "\r\n";
    for (const char *name : {"FANUC.TXT", "HEID.TXT"}) work.write(name, program);
    // M2 had just its tool "T 4"; this adds the assembly's own row, as M1 has for its A1.
    exec(work.file(ToolListFile), "INSERT INTO TabLista (Macchina, Assieme, Utensile) VALUES ('M2','A1','A1')");
    form->TabellaUtensili.Close();
    ASSERT_TRUE(form->TabellaUtensili.Open());
    forms::ScopedDialogs d;
    // The fixture's preset selection is cleared, because here it has to come from the mouse.
    Variabili.SelectedMachine.clear();
    Variabili.SelectedAssembly.clear();
    ASSERT_TRUE(wi::showActive(form.get()));
    QListWidget *list = form->ListaTabella;
    // Looks the position up at the time of the call, since the list's content changes after a
    // double click. A missing text gives point (0, 0), and the selection checks after choose()
    // then fail.
    auto item = [&](const QString &text) {
        const QList<QListWidgetItem *> found = list->findItems(text, Qt::MatchExactly);
        return found.isEmpty() ? QPoint() : list->visualItemRect(found.first()).center();
    };
    auto choose = [&](const QString &machine, const QString &assembly) {
        QTest::mouseDClick(wi::windowOf(list), Qt::LeftButton, Qt::NoModifier, wi::pointOf(list->viewport(), item(machine)));
        QTest::mouseDClick(wi::windowOf(list), Qt::LeftButton, Qt::NoModifier, wi::pointOf(list->viewport(), item(assembly)));
        wi::click(list->viewport(), item(assembly));
    };
    auto send = [&] {
        // Empties the control's log so that each comparison sees the bytes of one send.
        control.clear();
        wi::click(cnc->RadioSeriale);
        wi::click(cnc->StartCnc);
    };

    choose("M1", "A1");
    ASSERT_EQ(Variabili.SelectedMachine, "M1");
    wi::click(form->CmdInvioCnc);
    ASSERT_TRUE(cnc->isVisible());
    EXPECT_EQ(cnc->AttMac->caption(), "M1");
    const QSize sizeBeforeSend = cnc->size();
    const QRect placeBeforeSend = cnc->StartCnc->geometry();
    send();
    // The five template lines cover tools 1 to 5. Tools 3 and 4 have empty blocks, which print as
    // 0.000 rather than dropping their lines.
    const QByteArray first = "%\nT1 D12.500 L-0.250\r\nT2 D2.000 L20.000\r\nT3 D0.000 L0.000\r\n"
                             "T4 D0.000 L0.000\r\nT5 D5.500 L-5.250\r\n%";
    ASSERT_TRUE(control.waitForBytes(int(first.size())));
    EXPECT_EQ(control.received(), first);
    EXPECT_EQ(cnc->size(), sizeBeforeSend) << "the window keeps its size";
    EXPECT_EQ(cnc->StartCnc->geometry(), placeBeforeSend) << "and its buttons their places";

    wi::click(cnc->CmdChiude);
    EXPECT_FALSE(cnc->isVisible());
    ASSERT_TRUE(cnc->windowHandle());
    // Checks the native window as well as the widget's own state.
    EXPECT_FALSE(cnc->windowHandle()->isVisible()) << "unmapped";
    EXPECT_FALSE(cnc->PortCnc.Active());

    choose("M2", "A1");
    ASSERT_EQ(Variabili.SelectedMachine, "M2");
    wi::click(form->CmdInvioCnc);
    ASSERT_TRUE(cnc->isVisible());
    EXPECT_EQ(cnc->AttMac->caption(), "M2");
    EXPECT_EQ(cnc->AttCncI->currentText(), "HEID");
    EXPECT_EQ(cnc->StartCnc->geometry(), placeBeforeSend);
    send();
    // M2 has only tool 4, at 4 and 4. A value left over from M1, such as 12.500 for tool 1, would
    // show up here.
    const QByteArray second = "%\nT1 D0.000 L0.000\r\nT2 D0.000 L0.000\r\nT3 D0.000 L0.000\r\n"
                              "T4 D4.000 L4.000\r\nT5 D0.000 L0.000\r\n%";
    ASSERT_TRUE(control.waitForBytes(int(second.size())));
    QThread::msleep(50);
    EXPECT_EQ(control.received(), second);

    // The window left open: the next Cnc press builds it for the assembly selected now.
    choose("M1", "A1");
    ASSERT_TRUE(cnc->isVisible());
    EXPECT_EQ(cnc->AttMac->caption(), "M2") << "a new selection alone changes nothing";
    // Pressing the button on an open window rebuilds the caption, the CNC type and the tool blocks
    // for the new selection.
    wi::click(form->CmdInvioCnc);
    EXPECT_EQ(cnc->AttMac->caption(), "M1");
    EXPECT_EQ(cnc->AttCncI->currentText(), "FANUC");
    send();
    ASSERT_TRUE(control.waitForBytes(int(first.size())));
    QThread::msleep(50);
    // The same bytes as in the first round, so nothing of M2 is left.
    EXPECT_EQ(control.received(), first);
    wi::click(cnc->CmdChiude);
    EXPECT_FALSE(cnc->isVisible());
}

} // namespace
