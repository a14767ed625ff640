// A walk through Velmora as an operator makes it, on a 1366 x 768 screen, offline and on line
// against the simulated controller: every window opened through its button, key or double-click
// on the main window, in each state that changes what the windows show (no record, a machine,
// an assembly and a tool selected, the edit panel open, the measuring modes' panels, the tool
// view, the lamp off), each window opened again after each of its ways of closing. In every
// state the main window and every open window lie on the screen whole, with no control covered
// or cut and no caption cut.
#include "app/Program.h"
#include "common/Sottoprogrammi.h"
#include "forms/Choices.h"
#include "common/Variabili.h"
#include "forms/DialogService.h"
#include "link/ControllerLink.h"
#include "peers/SimController.h"
#include "station/StationTestSupport.h"
#include "video/Instruments.h"
#include "video/VideoView.h"
#include "WindowWalk.h"
#include "windows/deviceQv.h"
#include "windows/DxfImpostaQv.h"
#include "windows/EtiQv.h"
#include "windows/GeCostiQv.h"
#include "windows/GeImpostaQv.h"
#include "windows/GeMacchinaQv.h"
#include "windows/main/main.h"
#include "windows/MainCncQv.h"
#include "windows/SplashQv.h"
#include "windows/TeleLumQv.h"
#include "windows/TeleSetupQv.h"

#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QScrollBar>
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <thread>

using peers::SimController;
using stationtest::WorkFolder;
using windowwalk::Way;
namespace wi = windowinput;

namespace {

const bool screenSet = windowwalk::UseScreen1366x768();

// The records of the walk: two machines, an assembly with two tools and a picture, an assembly
// with one tool, a model of the store.
void WriteRecords(const WorkFolder &w)
{
    QImage picture(160, 120, QImage::Format_RGB32);
    picture.fill(QColor(40, 120, 200));
    picture.save(w.file("mandrino.bmp"));
    stationtest::ExecSql(w.file(ToolListFile),
                         "INSERT INTO TabLista (Macchina, Assieme, Utensile, Attacco, Commento, FileImmagine, QuotaX, "
                         "QuotaY, Modello, Quantita) VALUES"
                         "('FRESA','MANDRINO 1','MANDRINO 1','HSK63','Mandrino principale','mandrino.bmp',0,0,'',1),"
                         "('FRESA','MANDRINO 1','T 1','','Fresa a candela D12','',12.5,80.25,'FC12',1),"
                         "('FRESA','MANDRINO 1','T 2','','Punta D8','',8,60,'',1),"
                         "('TORNIO','TORRETTA 1','TORRETTA 1','VDI40','Torretta','',0,0,'',1),"
                         "('TORNIO','TORRETTA 1','T 1','','Utensile esterno','',25,40,'',1)");
    stationtest::ExecSql(w.file(MachinesFile),
                         "INSERT INTO TabMacchine (Macchina, Cnc, Commento, OrigineX, OrigineY, SpostaX, SpostaY) VALUES"
                         "('FRESA','FANUC','Centro di lavoro',100,200,0.5,-1.25),"
                         "('TORNIO','HEID','Tornio a due assi',50,150,0,0)");
    stationtest::ExecSql(w.file(StoreFile),
                         "INSERT INTO TabCosti (Utensile, Costo, Scorta, Quantita_attuale, Fornitore, Commento, "
                         "Allerta, FileImmagine) VALUES ('FC12', 45.5, 2, 5, 'Utensileria Rossi', 'Fresa D12', 0, '')");
    w.writeLines("ListaCnc.TXT", {"FANUC", "HEID"});
}

class StationWalk : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(screenSet);
        ASSERT_TRUE(stationtest::WriteOfflineCameraStation(w));
        w.writeLines("TimeLuce.TXT", {"600000"});
        WriteRecords(w);
        // The CNC window's closing pause is not waited for; the handshake's pauses are.
        SetPauseHook([](std::chrono::microseconds d) {
            if (d < std::chrono::milliseconds(TFrmCnc::ClosePauseMs)) std::this_thread::sleep_for(d);
        });
    }
    void TearDown() override
    {
        if (FormMain) {
            FormMain->RtCk->setEnabled(false);
            FormMain->FreeFrameFilter();
            FormMain->CloseWithoutQuery();
            delete FormMain;
        }
        SetPauseHook(nullptr);
    }

    // Velmora as it starts: all forms created, the main window shown and ready.
    void start(bool online)
    {
        QStringList settings = stationtest::OfflineSettings();
        settings[12] = "Offline camera";
        if (online) {
            settings[8] = "1";
            settings[9] = "2";
            sim = std::make_unique<SimController>(SimController::Generation::Older);
            sim->setPositions(12500, 40000);
            ports = std::make_unique<peers::PortTableFile>(
                std::vector<peers::PortTableFile::Entry>{{1, sim->slavePath(), "Preset"}});
        }
        w.writeLines("TaraQv.TXT", settings);
        ASSERT_TRUE(CreateForms([](const QString &) {}));
        ASSERT_TRUE(wi::showActive(FormMain));
        ASSERT_TRUE(stationtest::ProcessUntil([] { return FormMain->ListaTabella->isEnabled(); }));
        if (online) {
            ASSERT_TRUE(stationtest::ProcessUntil([] { return FormMain->TimerLuce->enabled(); }));
        }
    }

    // ---- The main window ----

    // The painted pictures meant to lie beneath others: the still picture under the live view,
    // the black frame behind the axis display; in the tool view the view itself and what it
    // covers (the measuring view it stands for).
    QList<const QWidget *> mainBackdrops() const
    {
        TFormMain &f = *FormMain;
        QList<const QWidget *> b{f.Image1, f.LblNero};
        if (f.EditMisuraDirD->isVisible()) b << f.QuotaX;   // the zero edits are typed over their gauges
        if (f.EditMisuraDirL->isVisible()) b << f.QuotaY;
        if (f.VisZoom->isVisible()) b << f.VisTele;          // the zoom window lies over the picture
        if (f.VisqT->isVisible()) {
            // The measuring panel stays beneath the tool view but for the plain strip at its left.
            const QRect view(ToolViewPlace, ToolViewSize);
            b << f.VisUte << f.ImmaginePausa << f.Panel1;
            for (QObject *o : f.children())
                if (auto *c = qobject_cast<QWidget *>(o); c && c->isVisible() && view.contains(c->geometry()) &&
                                                          c != f.VisqT && c != f.PnlComUte && c != f.StatoT &&
                                                          c != f.StatoOrientaT)
                    b << c;
        }
        return b;
    }
    void checkMain(const std::string &state)
    {
        SCOPED_TRACE("main window, " + state);
        QCoreApplication::processEvents();
        TFormMain &f = *FormMain;
        EXPECT_EQ(windowwalk::Faults(&f, mainBackdrops()), QStringList());
        if (f.VisqT->isVisible()) {
            // What the tool view leaves out lies clear of it, not half under it.
            const QRect view(ToolViewPlace, ToolViewSize);
            for (QObject *o : f.children())
                if (auto *c = qobject_cast<QWidget *>(o);
                    c && c->isVisible() && c->geometry().intersects(view) && !view.contains(c->geometry()) &&
                    c != f.LblNero && c != f.Panel1)
                    ADD_FAILURE() << wi::nameOf(c).toStdString() << " lies half under the tool view";
        }
    }

    // ---- The tool list ----

    QPoint itemPoint(const QString &text) const
    {
        QListWidget *list = FormMain->ListaTabella;
        for (int i = 0; i < list->count(); ++i)
            if (list->item(i)->text() == text || list->item(i)->text().startsWith(text + " -> "))
                return list->visualItemRect(list->item(i)).center();
        ADD_FAILURE() << "no item " << text.toStdString();
        return {};
    }
    void clickItem(const QString &text) { wi::click(FormMain->ListaTabella->viewport(), itemPoint(text)); }
    // A machine expanded, its assembly expanded and selected.
    void chooseAssembly(const QString &machine, const QString &assembly)
    {
        expandItem(machine);
        expandItem(assembly);
        clickItem(assembly);
    }
    // A state the operator reaches by a press that shows a panel: checked, then left again.
    void panelState(const std::string &state, QAbstractButton *press, QWidget *shown, QAbstractButton *leave)
    {
        wi::click(press);
        ASSERT_TRUE(shown->isVisible()) << state;
        checkMain(state);
        wi::click(leave);
    }
    void expandItem(const QString &text)
    {
        QListWidget *list = FormMain->ListaTabella;
        QTest::mouseDClick(wi::windowOf(list), Qt::LeftButton, Qt::NoModifier, wi::pointOf(list->viewport(), itemPoint(text)));
    }

    // ---- The other windows ----

    struct Window {
        std::string name;
        QWidget *window;
        std::function<void()> open;                  // the operator's press on the main window
        std::vector<Way> ways;                       // each way it closes
        std::function<void()> expectShown = [] {};   // what it shows of the current state
        std::function<void()> alsoInside = [] {};    // windows opened from it
        std::vector<Way> staysOpen = {};             // what does not close it
    };

    // Opens the window once for each of its ways of closing: each time it lies whole on the
    // screen, shows the current state, and goes away, unmapped, by that way.
    void walk(const Window &win, const std::string &state)
    {
        for (const Way &way : win.ways) {
            SCOPED_TRACE(win.name + ", " + state + ", closed by " + way.name);
            bool closedInside = false;
            const bool shown = windowwalk::WhileShown(win.window, win.open, [&] {
                EXPECT_EQ(windowwalk::Faults(win.window), QStringList());
                win.expectShown();
                for (const Way &stay : win.staysOpen) {
                    stay.close(win.window);
                    EXPECT_TRUE(win.window->isVisible()) << stay.name << " closed it";
                }
                win.alsoInside();
                way.close(win.window);
                closedInside = windowwalk::ClosedAndUnmapped(win.window);
            });
            ASSERT_TRUE(shown);
            EXPECT_TRUE(closedInside);
            EXPECT_TRUE(windowwalk::ClosedAndUnmapped(win.window));
            if (!windowwalk::ClosedAndUnmapped(win.window)) {
                if (auto *form = qobject_cast<forms::Form *>(win.window)) form->closeWithoutQuery();
            }
        }
    }

    static Way button(const char *name, QAbstractButton *b)
    {
        return {name, [b](QWidget *) { wi::click(b); }};
    }
    static Way titleBar() { return {"the title bar's close button", windowwalk::CloseByTitleBar}; }
    static Way escape() { return {"Escape", windowwalk::PressEscape}; }

    Window machines()
    {
        return {"machines archive", FormMacchina, [] { wi::click(FormMain->CMdMacchina); },
                {button("its close button", FormMacchina->CmdChiude), titleBar()},
                [] {
                    // Normal use: the first machine, its offsets from the archive.
                    EXPECT_EQ(FormMacchina->EditMAcchina->text(), "FRESA");
                    EXPECT_EQ(FormMacchina->EditCnc->currentText(), "FANUC");
                },
                [] {}, {escape()}};
    }
    Window store()
    {
        return {"tool store", FormMagazzino, [] { wi::click(FormMain->CmdMagazzino); },
                {button("its close button", FormMagazzino->CmdChiude), titleBar()},
                [] { EXPECT_EQ(FormMagazzino->EditUtensile->text(), "FC12"); }, [] {}, {escape()}};
    }
    Window device()
    {
        return {"capture-device chooser", Device, [] { wi::click(FormImposta->Dcattura); },
                {button("OK", Device->BitBtn1), button("Cancel", Device->BitBtn2), escape(), titleBar()},
                [] { EXPECT_EQ(Device->ListBox1->item(0)->text(), "Default"); }};
    }
    Window settings()
    {
        auto closing = [this](const char *name, std::function<void(QWidget *)> act) {
            return Way{name, [this, act](QWidget *win) {
                           if (Variabili.SettingsDirty) dialogs.script.answer(forms::MsgResult::No);
                           act(win);
                       }};
        };
        return {"settings", FormImposta, [] { wi::click(FormMain->CmdImposta); },
                {closing("its close button", [](QWidget *) { wi::click(FormImposta->BitBtn1); })},
                [] {
                    EXPECT_EQ(FormImposta->VL->text(), Variabili.LanguageLetter);
                    EXPECT_EQ(FormImposta->SelIO->itemIndex(), Variabili.ComPortIndex);
                    EXPECT_TRUE(Variabili.SettingsOpen);
                },
                [this] { walk(device(), "from the settings"); }, {escape()}};
    }
    Window dxf()
    {
        return {"DXF options", FormDxf, [] { wi::click(FormMain->CmdAutocad); },
                {button("Annulla", FormDxf->Annulla), titleBar()},
                [] { EXPECT_EQ(FormDxf->LblIncX->text(), Variabili.MessageTexts[92]); }, [] {}, {escape()}};
    }
    // The label position window, asked by the print button while no position is chosen.
    Window labelPosition()
    {
        auto open = [this] {
            Variabili.LabelColumn = Variabili.LabelRow = -1;
            dialogs.script.answerPrinter(true);
            wi::click(FormMain->CmdPrint);
        };
        return {"label position", FormEti, open,
                {button("OK", FormEti->BitBtn2), button("its close button", FormEti->CmdUscita), titleBar()},
                [] {
                    EXPECT_EQ(FormEti->LbLEti->text(), Variabili.MessageTexts[56]);
                    EXPECT_TRUE(FormEti->NumEti->text().isEmpty());
                },
                [] {}, {escape()}};
    }
    Window cnc()
    {
        return {"CNC transfer", FrmCnc, [] { wi::click(FormMain->CmdInvioCnc); },
                {button("its close button", FrmCnc->CmdChiude)},
                [] {
                    EXPECT_EQ(FrmCnc->AttMac->caption(), Variabili.SelectedMachine);
                    ASSERT_GT(FormMain->TempLista.count(), 0);
                    // Block 1: tool 1 of the selected assembly.
                    const QString d = Variabili.SelectedMachine == "FRESA" ? "12.500" : "25.000";
                    EXPECT_EQ(FormMain->TempLista.line(0), d);
                },
                [] {}, {escape()}};
    }
    // The camera windows: no command of the station shows them, so they are shown here.
    Window backLight()
    {
        return {"back-light view", FormPTele, [] { FormPTele->exec(); },
                {button("its close button", FormPTele->CmdChiude), titleBar()}, [] {}, [] {}, {escape()}};
    }
    Window cameraSettings()
    {
        return {"camera settings", FormSetCamera, [] { FormSetCamera->exec(); },
                {button("Abort", FormSetCamera->BitBtn2), titleBar()}, [] {}, [] {}, {escape()}};
    }

    // The template menu of the angle button: whole on the screen, its separator a plain line.
    void walkAngleMenu()
    {
        SCOPED_TRACE("the angle templates' menu");
        QMenu *menu = FormMain->MenuAngolo;
        forms::SpeedButton *b = FormMain->CmdAngolo;
        const bool shown = windowwalk::WhileShown(menu, [&] { wi::click(b, QPoint(b->width() - 4, b->height() / 2)); }, [&] {
            EXPECT_TRUE(windowwalk::ScreenArea.contains(menu->frameGeometry()));
            const QImage image = menu->grab().toImage();
            const QRect line = menu->actionGeometry(FormMain->N1);
            // What the separator draws over its top row (the menu's frame is there as well)
            // lies on one unbroken line.
            int first = -1, last = -1, marked = 0;
            for (int x = line.left(); x <= line.right(); ++x) {
                bool dark = false;
                for (int y = line.top(); y <= line.bottom(); ++y) dark = dark || image.pixel(x, y) != image.pixel(x, line.top());
                if (!dark) continue;
                if (first < 0) first = x;
                last = x;
                ++marked;
            }
            EXPECT_GT(marked, 0);
            EXPECT_EQ(marked, last - first + 1) << "the separator shows something beside its line";
            menu->close();
        });
        EXPECT_TRUE(shown);
        EXPECT_FALSE(menu->isVisible());
    }

    // ---- The walk ----

    void walkAll(bool online)
    {
        TFormMain &f = *FormMain;
        const std::string line = online ? "on line" : "offline";
        std::string state = line + ", no record";
        checkMain(state);
        for (const Window &win : {machines(), store(), settings(), dxf()}) walk(win, state);
        Window byRightClick = machines();
        byRightClick.name += " by a right-click on the list";
        byRightClick.open = [this] { wi::click(FormMain->ListaTabella->viewport(), itemPoint("TORNIO"), Qt::RightButton); };
        walk(byRightClick, state);
        panelState(line + ", a new assembly in the edit panel", f.CmdInserisce, f.SceltaMacchina, f.CmdAnnulla);
        walk(backLight(), state);
        walk(cameraSettings(), state);

        state = line + ", a machine";
        clickItem("FRESA");
        ASSERT_EQ(Variabili.SelectedMachine, "FRESA");
        checkMain(state);
        walk(settings(), state);
        panelState(line + ", a machine in the edit panel", f.CmdModifica, f.EditMacchina, f.CmdAnnulla);

        state = line + ", an assembly";
        chooseAssembly("FRESA", "MANDRINO 1");
        ASSERT_EQ(Variabili.SelectedAssembly, "MANDRINO 1");
        EXPECT_TRUE(f.PannelloDB->isVisible());
        checkMain(state);
        walk(cnc(), state);
        walk(dxf(), state);

        panelState(line + ", a new tool in the edit panel", f.CmdInserisce, f.InserisceCambia, f.CmdAnnulla);

        state = line + ", a tool";
        clickItem("T 1");
        ASSERT_EQ(Variabili.SelectedTool, "T 1");
        checkMain(state);
        state = line + ", a tool in the edit panel";
        wi::click(f.CmdModifica);
        ASSERT_TRUE(f.InserisceCambia->isVisible());
        checkMain(state);
        walk(labelPosition(), state);
        walk(store(), state);
        wi::click(f.CmdAnnulla);

        state = line + ", another machine's assembly";
        wi::click(f.CmdClear);
        chooseAssembly("TORNIO", "TORRETTA 1");
        ASSERT_EQ(Variabili.SelectedMachine, "TORNIO");
        checkMain(state);
        walk(cnc(), state);

        // The measuring modes and their panels.
        panelState(line + ", the distance panel", f.CmdDistanza, f.VisDistanza, f.CmdDistanza);
        state = line + ", the tangents and the circle";
        wi::click(f.CmdTangenza);
        if (online) {   // points are clicked on the live picture
            for (QPoint p : {QPoint(100, 100), QPoint(200, 200), QPoint(300, 100), QPoint(400, 250)})
                wi::click(f.VisTele, stationtest::ViewPointOf(p.x(), p.y()));
            EXPECT_TRUE(stationtest::ProcessUntil([&] { return f.ValoreM2->isVisible() && f.ValoreM2->caption() != "@"; }));
            checkMain(state);
            for (QPoint p : {QPoint(100, 100), QPoint(200, 100), QPoint(150, 150)})
                wi::click(f.VisTele, stationtest::ViewPointOf(p.x(), p.y()), Qt::RightButton);
            EXPECT_TRUE(stationtest::ProcessUntil([&] { return f.ValoreM3->isVisible() && f.ValoreM3->caption() != "R"; }));
        }
        checkMain(state);
        wi::click(f.CmdTangenza);
        state = line + ", the zoom, the eccentric mode and the digital view";
        for (forms::SpeedButton *b : {f.CmdZoom, f.CmdEccentrico, f.CmdDigitale, f.CmdProfilo}) wi::click(b);
        EXPECT_TRUE(stationtest::ProcessUntil([&] { return f.VisZoom->isVisible(); }));
        checkMain(state);
        for (forms::SpeedButton *b : {f.CmdZoom, f.CmdEccentrico, f.CmdDigitale, f.CmdProfilo}) wi::click(b);
        walkAngleMenu();
        state = line + ", the manual zero";
        wi::click(f.CmdClear);
        QTest::mouseDClick(wi::windowOf(f.QuotaX), Qt::LeftButton, Qt::NoModifier, wi::pointOf(f.QuotaX));
        ASSERT_TRUE(f.EditMisuraDirD->isVisible());
        checkMain(state);
        wi::key(&f, Qt::Key_Escape, Qt::NoModifier, QChar(27));
        EXPECT_FALSE(f.EditMisuraDirD->isVisible());

        if (online) {   // the tool view and the lamp follow the referenced axes
            state = line + ", the tool view";
            wi::click(f.CmdVisTool);
            ASSERT_TRUE(f.VisqT->isVisible());
            checkMain(state);
            walk(settings(), state);
            wi::click(f.CmdVisTool);
            checkMain(line + ", the tool view closed");

            state = line + ", the lamp off";
            f.TimerLuce->setInterval(50);
            ASSERT_TRUE(stationtest::ProcessUntil([&] { return !f.TimerLuce->enabled(); }));
            f.TimerLuce->setInterval(600000);
            checkMain(state);
            walk(machines(), state);
            state = line + ", the tool view with the lamp off";
            wi::click(f.CmdVisTool);
            EXPECT_TRUE(f.ImmaginePausa->isVisible());
            checkMain(state);
            wi::click(f.CmdVisTool);
            wi::click(f.Image1);   // the lamp on again
            EXPECT_TRUE(f.TimerLuce->enabled());
            checkMain(line + ", the lamp on again");
        }

        // The main window itself: its exit button and the title bar ask first.
        dialogs.script.answer(forms::MsgResult::No);
        wi::click(f.CmdFine);
        EXPECT_TRUE(f.isVisible());
        dialogs.script.answer(forms::MsgResult::No);
        windowwalk::CloseByTitleBar(&f);
        EXPECT_TRUE(f.isVisible());
        dialogs.script.answer(forms::MsgResult::Yes);
        wi::click(f.CmdFine);
        EXPECT_TRUE(windowwalk::ClosedAndUnmapped(&f));
        EXPECT_TRUE(f.shutdownDone());
    }

    WorkFolder w;
    forms::ScopedDialogs dialogs;
    std::unique_ptr<SimController> sim;
    std::unique_ptr<peers::PortTableFile> ports;
};

} // namespace

TEST_F(StationWalk, Offline)
{
    start(false);
    walkAll(false);
}

TEST_F(StationWalk, OnLine)
{
    start(true);
    walkAll(true);
}

// The splash window that start-up shows: whole on the screen with its longest caption.
TEST_F(StationWalk, SplashWithItsLongestCaption)
{
    TFormSplash splash;
    splash.LblLoad->setText("Load Main,Macchine,Magazzino,Cnc,Impostazioni,Ini,Dxf,Device,Camera,Set Camera");
    ASSERT_TRUE(wi::showActive(&splash));
    EXPECT_EQ(windowwalk::Faults(&splash), QStringList());
}

// With an assembly selected its picture stands beside the list, and a press at each measuring
// button's place reaches that button.
TEST_F(StationWalk, MeasuringButtonsAnswerWhileTheRecordPictureShows)
{
    start(false);
    TFormMain &f = *FormMain;
    chooseAssembly("FRESA", "MANDRINO 1");
    ASSERT_TRUE(f.PannelloDB->isVisible());
    EXPECT_LE(f.PannelloDB->geometry().right(), f.ListaTabella->x()) << "beside the list, at its left";
    EXPECT_TRUE(f.PannelloDB->geometry().intersects(QRect(f.PannelloDB->x(), f.ListaTabella->y(), 1, f.ListaTabella->height())));
    for (forms::SpeedButton *b : {f.CmdFissa, f.CmdEccentrico, f.CmdZoom, f.CmdDigitale, f.CmdTangenza, f.CmdProfilo,
                                  f.CmdCattura}) {
        SCOPED_TRACE(b->text().toStdString());
        EXPECT_EQ(wi::controlAt(b), b);
        const bool before = b->isDown();
        wi::click(b);
        EXPECT_NE(b->isDown(), before);
        wi::click(b);
        EXPECT_EQ(b->isDown(), before);
    }
    for (forms::SpeedButton *b : {f.CmdBassoDX, f.CmdCentroDX, f.CmdAltoSx, f.CmdBassoSx, f.CmdCentroSx, f.CmdAltoDx}) {
        SCOPED_TRACE(b->text().toStdString());
        EXPECT_EQ(wi::controlAt(b), b);
        wi::click(b);
        EXPECT_TRUE(b->isDown());
        EXPECT_EQ(f.StatoOrienta->caption(), b->hint());
    }
    // The distance button and its arrow.
    wi::click(f.CmdDistanza);
    EXPECT_TRUE(f.VisDistanza->isVisible());
    wi::click(f.CmdDistanza);
    EXPECT_FALSE(f.VisDistanza->isVisible());
    bool menuShown = windowwalk::WhileShown(
        f.MenuDistanza, [&] { wi::click(f.CmdDistanza, QPoint(f.CmdDistanza->width() - 4, f.CmdDistanza->height() / 2)); },
        [&] { f.MenuDistanza->close(); });
    EXPECT_TRUE(menuShown);
    EXPECT_TRUE(f.PannelloDB->isVisible());
}
