// The main window's toolbar buttons that open other windows, pressed through the top-level
// window of a station whose forms were all created as at start-up.
#include "app/Program.h"
#include "common/Variabili.h"
#include "forms/DialogService.h"
#include "station/StationTestSupport.h"
#include "WindowWalk.h"
#include "windows/EtiQv.h"
#include "windows/GeCostiQv.h"
#include "windows/GeMacchinaQv.h"
#include "windows/main/main.h"
#include "windows/MainCncQv.h"

#include <QDialog>
#include <QListWidget>
#include <gtest/gtest.h>

using stationtest::WorkFolder;

namespace {

class Toolbar : public ::testing::Test {
protected:
    void SetUp() override
    {
        work.copyData("goniometro1024_BN.bmp");
        work.writeLines("TaraQv.TXT", stationtest::OfflineSettings());
        work.writeNumberedLanguageFiles();
        ASSERT_TRUE(stationtest::ExecSql(work.file(ToolListFile),
                                         "INSERT INTO TabLista (Macchina, Assieme, Utensile) VALUES"
                                         "('M1','A1','A1'), ('M1','A1','T1')"));
        ASSERT_TRUE(stationtest::ExecSql(work.file(MachinesFile), "INSERT INTO TabMacchine (Macchina) VALUES ('M1')"));
        ASSERT_TRUE(CreateForms([](const QString &) {}));
        ASSERT_TRUE(windowinput::showActive(FormMain));
    }
    void TearDown() override { delete FormMain; }

    void clickItem(int index, bool twice = false)
    {
        QListWidget *list = FormMain->ListaTabella;
        const QPoint at = list->visualItemRect(list->item(index)).center();
        windowinput::click(list->viewport(), at);
        if (twice) QTest::mouseDClick(windowinput::windowOf(list), Qt::LeftButton, Qt::NoModifier,
                                      windowinput::pointOf(list->viewport(), at));
    }
    // Presses the button and reports whether `window` was shown by the press; a modal window
    // is closed again from inside its own loop.
    bool opens(forms::SpeedButton *button, QWidget *window)
    {
        auto shut = [window] {
            if (auto *dialog = qobject_cast<QDialog *>(window)) dialog->done(0);
            else window->hide();
        };
        const bool shown = windowwalk::WhileShown(window, [button] { windowinput::click(button); }, shut, 2000);
        shut();
        return shown;
    }

    WorkFolder work;
    forms::ScopedDialogs dialogs;
};

} // namespace

TEST_F(Toolbar, EachButtonOpensItsWindow)
{
    EXPECT_TRUE(opens(FormMain->CmdMagazzino, FormMagazzino));
    EXPECT_TRUE(opens(FormMain->CMdMacchina, FormMacchina));

    clickItem(0, true);   // M1 expanded
    clickItem(1, true);   // A1 expanded and selected
    ASSERT_EQ(Variabili.SelectedAssembly, "A1");
    EXPECT_TRUE(opens(FormMain->CmdInvioCnc, FrmCnc));

    clickItem(2);         // T1
    ASSERT_EQ(Variabili.SelectedTool, "T1");
    windowinput::click(FormMain->CmdModifica);
    ASSERT_TRUE(FormMain->CmdPrint->isEnabled());
    Variabili.LabelColumn = Variabili.LabelRow = -1;
    dialogs.script.answerPrinter(true);
    EXPECT_TRUE(opens(FormMain->CmdPrint, FormEti));
}
