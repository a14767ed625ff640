#include "forms/LineList.h"
#include "forms/SingleInstance.h"
#include "forms/TextFile.h"
#include "forms/Timer.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace forms;

static QByteArray bytesOf(const QString &path)
{
    QFile f(path);
    f.open(QIODevice::ReadOnly);
    return f.readAll();
}

TEST(TextFile, WritesCrLfInWindows1252AndReadsBack)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("a.TXT");
    ASSERT_TRUE(writeTextLines(path, {QString::fromUtf8("perché"), "", QString::fromUtf8("€ 5")}));
    EXPECT_EQ(bytesOf(path), QByteArray("perch\xe9\r\n\r\n\x80 5\r\n"));
    auto lines = readTextLines(path);
    ASSERT_TRUE(lines);
    EXPECT_EQ(*lines, QStringList({QString::fromUtf8("perché"), "", QString::fromUtf8("€ 5")}));
}

TEST(TextFile, ReadsLfAndCrLfLinesAndALastLineWithoutEnd)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("b.TXT");
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write("one\r\ntwo\nthree");
    f.close();
    EXPECT_EQ(*readTextLines(path), QStringList({"one", "two", "three"}));
    EXPECT_FALSE(readTextLines(dir.filePath("missing.TXT")));
    EXPECT_EQ(lineAt({"x"}, 3), QString());
}

TEST(TextFile, UnwritableFolderReportsTheSystemError)
{
    QString error;
    EXPECT_FALSE(writeTextLines("/nonexistent-folder/x.TXT", {"1"}, &error));
    EXPECT_FALSE(error.isEmpty());
}

TEST(TextFile, NamesNeverLeaveTheFolder)
{
    EXPECT_EQ(fileInFolder("/w", "Cam 1.TXT"), QString("/w/Cam 1.TXT"));
    EXPECT_EQ(fileInFolder("/w", "a:b.TXT"), QString("/w/a:b.TXT"));
    for (const char *bad : {"../x.TXT", "a/b.TXT", "a\\b.TXT", "/etc/passwd", "..", "", ":cam.TXT", ":Testo.TXT"})
        EXPECT_TRUE(fileInFolder("/w", bad).isEmpty()) << bad;
}

TEST(LineList, ReadPastEndIsEmptyWritePastEndDoesNothing)
{
    LineList l({"a", "b"});
    EXPECT_EQ(l.line(5), QString());
    EXPECT_EQ(l.line(-1), QString());
    l.setLine(5, "x");
    l.setLine(1, "B");
    EXPECT_EQ(l.lines(), QStringList({"a", "B"}));
    EXPECT_EQ(l.text(), QString("a\r\nB\r\n"));
}

TEST(Timer, IntervalZeroNeverFiresOthersDo)
{
    int argc = 0;
    QCoreApplication app(argc, nullptr);
    Timer zero, fast;
    int zeroCount = 0, fastCount = 0;
    zero.onTimer = [&] { ++zeroCount; };
    fast.onTimer = [&] { ++fastCount; };
    zero.setInterval(0);
    zero.setEnabled(true);
    fast.setInterval(5);
    fast.setEnabled(true);
    QElapsedTimer t;
    t.start();
    while (fastCount < 3 && t.elapsed() < 5000) app.processEvents(QEventLoop::WaitForMoreEvents, 50);
    EXPECT_GE(fastCount, 3);
    EXPECT_EQ(zeroCount, 0);
    fast.setEnabled(false);
    const int after = fastCount;
    t.restart();
    while (t.elapsed() < 30) app.processEvents(QEventLoop::AllEvents, 10);
    EXPECT_EQ(fastCount, after);
}

TEST(SingleInstance, SecondHolderIsRefusedUntilTheFirstEnds)
{
    QTemporaryDir dir;
    qputenv("STATION_LOCK_DIR", dir.path().toLocal8Bit());
    {
        SingleInstance first("Velmora");
        ASSERT_TRUE(first.acquired());
        SingleInstance second("Velmora");
        EXPECT_FALSE(second.acquired());
        SingleInstance other("Rifolio");
        EXPECT_TRUE(other.acquired());
    }
    SingleInstance again("Velmora");
    EXPECT_TRUE(again.acquired());
    qunsetenv("STATION_LOCK_DIR");
}
