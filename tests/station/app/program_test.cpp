// The station program as a whole process: started twice in one work folder.
#include "forms/SingleInstance.h"
#include "station/StationTestSupport.h"

#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QThread>
#include <gtest/gtest.h>

using stationtest::WorkFolder;

namespace {

// Joined anew at each call from the variable set by whoever runs the tests. The tests look for
// this file before anything else and skip when it is not there.
QString velmora() { return QString::fromLocal8Bit(qgetenv("STATION_BINARY_DIR")) + "/bin/Velmora"; }

// The child gets a copy of the test's own environment with these changes, so nothing set here
// reaches the test process. Removing STATION_PORTS keeps a port table inherited from the caller
// away from the child.
QProcessEnvironment environment(const QString &lockDir, const QString &log)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    env.insert("STATION_LOCK_DIR", lockDir);
    env.insert("STATION_DIALOG_LOG", log);
    env.remove("STATION_PORTS");
    return env;
}

// A start in the work folder that is not refused: the program keeps running, with no message.
void expectTheStartGoesOn(const WorkFolder &w, const QString &lockDir, const QString &log)
{
    QProcess station;
    station.setWorkingDirectory(w.path());
    station.setProcessEnvironment(environment(lockDir, w.file(log)));
    station.start(velmora(), {});
    ASSERT_TRUE(station.waitForStarted(5000));
    // False means the 2.5 seconds ran out with the process still alive. The log is read after that
    // wait, so a refusal message would have had time to arrive.
    EXPECT_FALSE(station.waitForFinished(2500));
    EXPECT_FALSE(w.read(log).contains("in esecuzione"));
    station.kill();
    // Waits for the killed process to be gone before the caller uses the folders again.
    station.waitForFinished(5000);
}

} // namespace

TEST(Program, SecondStartShowsTheMessageAndEndsTheFirstKeepsRunning)
{
    if (!QFile::exists(velmora())) GTEST_SKIP() << "program not built";
    WorkFolder w;
    w.writeLines("TaraQv.TXT", {"1", "1", "I", "1", "1", "1", "1", "1", "0"});
    QTemporaryDir locks;

    QProcess first;
    first.setWorkingDirectory(w.path());
    first.setProcessEnvironment(environment(locks.path(), w.file("first.log")));
    first.start(velmora(), {});
    ASSERT_TRUE(first.waitForStarted(5000));

    // Wait until the first one holds its lock.
    qputenv("STATION_LOCK_DIR", locks.path().toLocal8Bit());
    QElapsedTimer t;
    t.start();
    bool held = false;
    while (!held && t.elapsed() < 15000) {
        // The temporary object dies with this statement, so each pass asks afresh and the test
        // keeps no hold on the lock between passes.
        held = forms::SingleInstance("Velmora").heldByAnother();
        if (!held) QThread::msleep(20);
    }
    // Restored before the assertion below, which leaves the test on failure and would otherwise
    // pass the variable on to later tests.
    qunsetenv("STATION_LOCK_DIR");
    ASSERT_TRUE(held);

    QProcess second;
    second.setWorkingDirectory(w.path());
    second.setProcessEnvironment(environment(locks.path(), w.file("second.log")));
    second.start(velmora(), {});
    ASSERT_TRUE(second.waitForFinished(15000));
    EXPECT_EQ(second.exitCode(), 0);
    EXPECT_TRUE(w.read("second.log").contains("Applicatione \"Velmora\" in esecuzione!"));
    EXPECT_EQ(first.state(), QProcess::Running);

    // A kill gives the process no chance to tidy up, which is the case the third start needs.
    first.kill();
    first.waitForFinished(5000);

    // A first instance that died leaves nothing behind: the next start is not refused.
    expectTheStartGoesOn(w, locks.path(), "third.log");
}

TEST(Program, ALockFileThatCannotBeOpenedDoesNotStopTheStart)
{
    if (!QFile::exists(velmora())) GTEST_SKIP() << "program not built";
    WorkFolder w;
    w.writeLines("TaraQv.TXT", {"1", "1", "I", "1", "1", "1", "1", "1", "0"});
    QTemporaryDir locks;
    qputenv("STATION_LOCK_DIR", locks.path().toLocal8Bit());
    // A directory is made at the very path of the lock file, so opening that path as a file fails.
    ASSERT_TRUE(QDir().mkpath(forms::SingleInstance::lockPath("Velmora")));
    qunsetenv("STATION_LOCK_DIR");
    expectTheStartGoesOn(w, locks.path(), "station.log");
}
