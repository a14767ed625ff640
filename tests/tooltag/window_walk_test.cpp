// A walk through Rifolio as an operator makes it, on a 1366 x 768 screen against the simulated
// read/write head: the window as it starts, after a read, with changed data and after a write;
// in each state it lies on the screen whole with no control covered or cut and no caption cut.
// It closes by its close button and by the title bar, asking first while data is unwritten,
// and a second start shows the values handed over then.
#include "Main.h"
#include "TagFields.h"
#include "forms/DialogService.h"
#include "peers/PseudoTerminal.h"
#include "peers/SimHead.h"
#include "ShortPauses.h"
#include "WindowWalk.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <memory>
#include <string>

using namespace tooltag;
using peers::SimHead;
using windowwalk::Way;
namespace wi = windowinput;

inline void PrintTo(const QString &s, std::ostream *os) { *os << '"' << s.toStdString() << '"'; }

namespace {

const bool screenSet = windowwalk::UseScreen1366x768();
const QString Driver = QStringLiteral("Balluff USB Serial");

class TagWalk : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(screenSet);
        static int argc = 1;
        static char name[] = "tooltag_walk";
        static char *argv[] = {name, nullptr};
        if (!qApp) new QApplication(argc, argv);
        previous_ = QDir::currentPath();
        QDir::setCurrent(dir_.path());
        write(DriverBalluffFile, Driver.toLatin1() + "\r\n");
    }
    void TearDown() override { QDir::setCurrent(previous_); }

    void write(const QString &name, const QByteArray &bytes) const
    {
        QFile f(dir_.filePath(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
    }
    // The program started as the station starts it, with D and L handed over.
    std::unique_ptr<TFrmMain> start(const QByteArray &d, const QByteArray &l)
    {
        write(QuoteFile, d + "\r\n" + l + "\r\n");
        auto f = std::make_unique<TFrmMain>();
        EXPECT_TRUE(wi::showActive(f.get()));
        QCoreApplication::processEvents();
        return f;
    }
    void check(TFrmMain &f, const std::string &state)
    {
        SCOPED_TRACE(state);
        QCoreApplication::processEvents();
        EXPECT_EQ(windowwalk::Faults(&f), QStringList());
    }

    QTemporaryDir dir_;
    QString previous_;
    ShortPauses pauses;
    SimHead head;
    peers::PortTableFile table{{{3, head.slavePath(), Driver}}};
    forms::ScopedDialogs d;
};

} // namespace

TEST_F(TagWalk, EveryStateAndEveryWayOfClosing)
{
    const std::vector<Way> ways{{"its close button", [](QWidget *w) { wi::click(static_cast<TFrmMain *>(w)->BitBtn1); }},
                                {"the title bar's close button", windowwalk::CloseByTitleBar}};
    int round = 0;
    for (const Way &way : ways) {
        SCOPED_TRACE("closed by " + way.name);
        const QByteArray dText = QByteArray::number(10 + round) + ".500";
        auto f = start(dText, "80.250");
        ASSERT_TRUE(f->PortRifolio->Active());
        EXPECT_EQ(f->QuotaX->text(), QString::fromLatin1(dText)) << "the values handed over at this start";
        check(*f, "as it starts");

        // A read of the tag fills every field; a changed field and a written tag.
        wi::click(f->RadioLegge);
        wi::click(f->CmdSend);
        check(*f, "after a read");
        wi::click(f->RadioScrive);
        wi::click(f->TypeTxt);
        wi::type(f.get(), "FRESA");
        wi::click(f->Ute1Ltxt);
        QTest::mouseDClick(wi::windowOf(f->Ute1Ltxt), Qt::LeftButton, Qt::NoModifier, wi::pointOf(f->Ute1Ltxt));
        ASSERT_TRUE(f->TagDataChanged);
        check(*f, "with changed data");

        // Unwritten data: Yes keeps the window for the write.
        d.script.answer(forms::MsgResult::Yes);
        way.close(f.get());
        EXPECT_TRUE(f->isVisible());
        wi::click(f->CmdSend);
        EXPECT_FALSE(f->TagDataChanged);
        check(*f, "after a write");

        // A switch clicked: closing asks to keep the settings.
        wi::click(f->CheckVita);
        d.script.answer(forms::MsgResult::No);
        way.close(f.get());
        EXPECT_TRUE(windowwalk::ClosedAndUnmapped(f.get()));
        EXPECT_EQ(d.script.texts().back(), FormTexts::SettingsChanged);
        ++round;
    }
}
