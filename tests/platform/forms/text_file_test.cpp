#include "forms/LineList.h"
#include "forms/SingleInstance.h"
#include "forms/TextFile.h"
#include "forms/Timer.h"
#include "FullDisk.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <cerrno>
#include <cstring>
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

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

TEST(TextFile, UnwritableFolderReportsTheFileAndTheSystemsReason)
{
    QString error;
    EXPECT_FALSE(writeTextLines("/nonexistent-folder/x.TXT", {"1"}, &error));
    EXPECT_EQ(error, QString("/nonexistent-folder/x.TXT: ") + std::strerror(ENOENT));
}

// Twenty-one setting lines, the last one the adapter's description.
static QStringList settingLines(const QString &last)
{
    QStringList l;
    for (int i = 1; i <= 20; ++i) l << QString::number(i * 1.5, 'E', 14);
    return l << last;
}

TEST(TextFile, FullDiskLeavesTheOldFileWholeAndNothingBeside)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("TaraQv.TXT");
    ASSERT_TRUE(writeTextLines(path, settingLines("USB Serial")));
    ::chmod(QFile::encodeName(path).constData(), 0640);
    const QByteArray before = bytesOf(path);
    QString error;
    {
        testfaults::FullDisk full(64);
        ASSERT_TRUE(full.ok());
        EXPECT_FALSE(writeTextLines(path, settingLines("FTDI USB Serial Converter"), &error));
    }
    EXPECT_EQ(error, path + ": " + std::strerror(EFBIG));
    EXPECT_EQ(bytesOf(path), before);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"TaraQv.TXT"});

    // With room the new file replaces the old one whole and keeps its permissions.
    ASSERT_TRUE(writeTextLines(path, settingLines("FTDI USB Serial Converter"), &error));
    EXPECT_TRUE(bytesOf(path).endsWith("\r\nFTDI USB Serial Converter\r\n"));
    struct stat st {};
    ::stat(QFile::encodeName(path).constData(), &st);
    EXPECT_EQ(st.st_mode & 0777, 0640u);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"TaraQv.TXT"});
}

TEST(TextFile, AReaderNeverSeesAHalfWrittenFile)
{
    // A reader that holds the old file open keeps reading the old content whole.
    QTemporaryDir dir;
    const QString path = dir.filePath("Orienta.TXT");
    ASSERT_TRUE(writeTextLines(path, {"3"}));
    QFile reader(path);
    ASSERT_TRUE(reader.open(QIODevice::ReadOnly));
    ASSERT_TRUE(writeFileWhole(path, QByteArray(100000, 'x')));
    EXPECT_EQ(reader.readAll(), QByteArray("3\r\n"));
    EXPECT_EQ(bytesOf(path).size(), 100000);
}

TEST(TextFile, ALinkStaysALinkToTheReplacedFile)
{
    QTemporaryDir dir;
    const QString target = dir.filePath("real.TXT");
    ASSERT_TRUE(writeTextLines(target, {"old"}));
    const QString link = dir.filePath("link.TXT");
    ASSERT_TRUE(QFile::link(target, link));
    ASSERT_TRUE(writeTextLines(link, {"new"}));
    EXPECT_TRUE(QFileInfo(link).isSymLink());
    EXPECT_EQ(bytesOf(target), QByteArray("new\r\n"));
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
        EXPECT_FALSE(first.heldByAnother());
        SingleInstance second("Velmora");
        EXPECT_FALSE(second.acquired());
        EXPECT_TRUE(second.heldByAnother());
        SingleInstance other("Rifolio");
        EXPECT_TRUE(other.acquired());
    }
    SingleInstance again("Velmora");
    EXPECT_TRUE(again.acquired());
    qunsetenv("STATION_LOCK_DIR");
}

TEST(SingleInstance, ALockThatCannotBeOpenedStopsNobody)
{
    QTemporaryDir dir;
    qputenv("STATION_LOCK_DIR", dir.path().toLocal8Bit());
    // Something that is no lock file stands where the lock should be.
    ASSERT_TRUE(QDir().mkpath(SingleInstance::lockPath("Velmora")));
    SingleInstance instance("Velmora");
    EXPECT_FALSE(instance.acquired());
    EXPECT_FALSE(instance.heldByAnother());
    qunsetenv("STATION_LOCK_DIR");
}

TEST(SingleInstance, WithoutARuntimeFolderEachUserHasALockOfTheirOwn)
{
    QTemporaryDir tmp;
    const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
    qunsetenv("XDG_RUNTIME_DIR");
    qunsetenv("STATION_LOCK_DIR");
    qputenv("TMPDIR", tmp.path().toLocal8Bit());
    const QString path = SingleInstance::lockPath("Velmora");
    EXPECT_EQ(QFileInfo(path).absolutePath(), QFileInfo(tmp.path()).absoluteFilePath());
    EXPECT_TRUE(QFileInfo(path).fileName().contains(QString::number(::getuid()))) << path.toStdString();
    // Another user's running instance holds its own lock: this user's start goes on.
    const QString others = QDir(tmp.path()).filePath(QString("Velmora.%1.instance.lock").arg(::getuid() + 1));
    const int fd = ::open(QFile::encodeName(others).constData(), O_RDWR | O_CREAT, 0600);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::flock(fd, LOCK_EX | LOCK_NB), 0);
    {
        SingleInstance mine("Velmora");
        EXPECT_TRUE(mine.acquired());
    }
    ::close(fd);
    qunsetenv("TMPDIR");
    if (!runtime.isEmpty()) qputenv("XDG_RUNTIME_DIR", runtime);
}
