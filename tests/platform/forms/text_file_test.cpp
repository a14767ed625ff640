/*
 * Checks on real files that text files are replaced whole or not at all, and that the instance
 * lock refuses a second holder yet does not report one when the lock merely cannot be had. The
 * tests that write work in a QTemporaryDir and compare raw bytes and folder listings, so that a
 * helper file left beside the target shows. Hard cases are brought about for real: a size limit, a
 * killed child process, a held flock, another user. The lock tests steer the lock's folder through
 * environment variables, which are process-wide and are cleared again at the end. Two short tests
 * cover LineList and Timer.
 */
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
#include <csignal>
#include <cstring>
#include <gtest/gtest.h>
#include <fcntl.h>
#include <functional>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace forms;

// Reads the bytes as they lie on disk, past the line and character conversion of readTextLines; a
// file that cannot be opened gives an empty array.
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
    // In Windows-1252 é is the single byte 0xE9 and € is 0x80. The line end follows the last line
    // too, and an empty line is just CR LF.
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
        // The limit holds for this block; the same write is repeated after it and must then
        // succeed. The reason expected is EFBIG, the system's error for a file grown past its size
        // limit.
        testfaults::FullDisk full(64);
        ASSERT_TRUE(full.ok());
        EXPECT_FALSE(writeTextLines(path, settingLines("FTDI USB Serial Converter"), &error));
    }
    EXPECT_EQ(error, path + ": " + std::strerror(EFBIG));
    EXPECT_EQ(bytesOf(path), before);
    // The listing includes hidden files, so a half-written file that the failed write left behind
    // would show here.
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
    // On POSIX an open file keeps its content when another is put in its place under the same
    // name; had the new bytes been written into the old file, the reader would see x's.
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
    // A replacement put in place under the link's own name would turn the link into a plain file
    // and leave real.TXT old.
    EXPECT_TRUE(QFileInfo(link).isSymLink());
    EXPECT_EQ(bytesOf(target), QByteArray("new\r\n"));
}

TEST(TextFile, AChainOfLinksStaysAndTheFileAtItsEndIsReplaced)
{
    QTemporaryDir dir;
    ASSERT_TRUE(QDir(dir.path()).mkdir("real"));
    const QString target = dir.filePath("real/TaraQv.TXT");
    ASSERT_TRUE(writeTextLines(target, {"old"}));
    ::chmod(QFile::encodeName(target).constData(), 0640);
    // link -> middle -> real/TaraQv.TXT, each named relative to its own folder.
    const QString middle = dir.filePath("middle.TXT"), link = dir.filePath("link.TXT");
    ASSERT_EQ(::symlink("real/TaraQv.TXT", QFile::encodeName(middle).constData()), 0);
    ASSERT_EQ(::symlink("middle.TXT", QFile::encodeName(link).constData()), 0);
    ASSERT_TRUE(writeTextLines(link, {"new"}));
    EXPECT_EQ(QFileInfo(link).symLinkTarget(), QFileInfo(middle).absoluteFilePath());
    EXPECT_TRUE(QFileInfo(middle).isSymLink());
    EXPECT_EQ(bytesOf(target), QByteArray("new\r\n"));
    struct stat st {};
    ::stat(QFile::encodeName(target).constData(), &st);
    EXPECT_EQ(st.st_mode & 0777, 0640u);
    EXPECT_EQ(QDir(dir.filePath("real")).entryList(QDir::Files | QDir::Hidden), QStringList{"TaraQv.TXT"});
    // A loop of links is refused and changes nothing.
    const QString loop = dir.filePath("loop.TXT");
    ASSERT_EQ(::symlink("loop.TXT", QFile::encodeName(loop).constData()), 0);
    QString error;
    EXPECT_FALSE(writeTextLines(loop, {"x"}, &error));
    EXPECT_EQ(error, loop + ": " + std::strerror(ELOOP));
}

// Files in a folder, hidden ones too.
static QStringList entriesOf(const QString &folder)
{
    return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
}

TEST(TextFile, AWriterKilledAtAnyMomentLeavesTheOldOrTheNewFileAndNothingThatOutlivesTheNextWrite)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("snapshot.bmp");
    // 4 MiB, so that a write lasts long enough to be cut off in the middle.
    const qsizetype size = 4 << 20;
    ASSERT_TRUE(writeFileWhole(path, QByteArray(size, 'O')));
    int leftovers = 0;
    for (int round = 0; round < 24; ++round) {
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            // Writes the file again and again until it is killed.
            for (char fill = 'A';; fill = fill == 'Z' ? 'A' : char(fill + 1)) writeFileWhole(path, QByteArray(size, fill));
        }
        ::usleep(useconds_t(1000 + (round * 7919) % 40000));
        ::kill(child, SIGKILL);
        // The child must be gone before the checks: afterwards it writes no more, and the system
        // has released the locks it held. The delay before the kill differs by round, for example
        // 1000 + 7919 microseconds in round 1, so that it falls at different points of a write.
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status));
        // The target is one whole file, old or new.
        const QByteArray now = bytesOf(path);
        // The size is asserted first, since front needs a non-empty array; a single fill letter
        // through the whole file then shows that no two writes are mixed.
        ASSERT_EQ(now.size(), size) << round;
        EXPECT_EQ(now.count(now.front()), size) << round;
        // Anything beside it is a file of the writer's own, and the next write takes it away.
        for (const QString &entry : entriesOf(dir.path())) {
            if (entry == "snapshot.bmp") continue;
            ++leftovers;
            EXPECT_TRUE(entry.startsWith(".snapshot.bmp.")) << entry.toStdString();
        }
        ASSERT_TRUE(writeFileWhole(path, QByteArray(size, 'O')));
        EXPECT_EQ(entriesOf(dir.path()), QStringList{"snapshot.bmp"}) << round;
    }
    // How many files are left depends on where each kill fell, so the number is reported, not
    // checked.
    RecordProperty("leftovers", leftovers);
}

TEST(TextFile, OnlyTheWritersOwnFilesOfAnEndedWriteAreRemoved)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("Orienta.TXT");
    ASSERT_TRUE(writeTextLines(path, {"1"}));
    auto plant = [&](const QString &name) {
        QFile f(dir.filePath(name));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("left");
    };
    // Left by writers that ended on the way.
    plant(".Orienta.TXT.0123456789abcdef");
    plant(".Orienta.TXT.fedcba9876543210");
    // Another writer's file while it writes: it holds its lock.
    plant(".Orienta.TXT.00000000000000aa");
    const int writing = ::open(QFile::encodeName(dir.filePath(".Orienta.TXT.00000000000000aa")).constData(), O_RDONLY);
    ASSERT_GE(writing, 0);
    // flock locks belong to the open file, not to the process, so this one also stands in the way
    // of the writer called from this same process.
    ASSERT_EQ(::flock(writing, LOCK_EX), 0);
    // The operator's own files, a link, and the files of another target.
    plant(".Orienta.TXT.bak");
    // Near misses on the name pattern: g is no hexadecimal digit, the next name has no leading
    // dot, and the one after belongs to another target. The link below fits the pattern but is no
    // regular file.
    plant(".Orienta.TXT.0123456789abcdeg");
    plant("Orienta.TXT.0123456789abcdef");
    plant(".TaraQv.TXT.0123456789abcdef");
    ASSERT_EQ(::symlink("Orienta.TXT", QFile::encodeName(dir.filePath(".Orienta.TXT.1111111111111111")).constData()), 0);

    ASSERT_TRUE(writeTextLines(path, {"2"}));
    const QStringList kept{".Orienta.TXT.00000000000000aa", ".Orienta.TXT.0123456789abcdeg", ".Orienta.TXT.1111111111111111",
                           ".Orienta.TXT.bak", ".TaraQv.TXT.0123456789abcdef", "Orienta.TXT", "Orienta.TXT.0123456789abcdef"};
    EXPECT_EQ(entriesOf(dir.path()), kept);
    // Once that writer has ended, its file goes with the next write.
    ::close(writing);
    ASSERT_TRUE(writeTextLines(path, {"3"}));
    QStringList after = kept;
    after.removeOne(".Orienta.TXT.00000000000000aa");
    EXPECT_EQ(entriesOf(dir.path()), after);
    EXPECT_EQ(bytesOf(path), QByteArray("3\r\n"));
}

TEST(TextFile, NamesNeverLeaveTheFolder)
{
    // A colon inside a name is accepted, at its start refused. A refused name gives an empty path;
    // the backslash counts as a separator although it is an ordinary character in POSIX file
    // names.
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
    // A plain QTimer with interval 0 would fire on each pass of the event loop; this Timer must
    // stay silent although enabled.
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
        // The refusal holds within one process too, but only for the same name: the third object
        // gets its lock while this one is turned away. The end of the block destroys the holders
        // and frees the names.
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
    // A folder stands at the lock's path, so it cannot be opened as a lock file. That leaves both
    // answers false: acquired alone does not tell whether another instance runs, heldByAnother
    // does.
    SingleInstance instance("Velmora");
    EXPECT_FALSE(instance.acquired());
    EXPECT_FALSE(instance.heldByAnother());
    qunsetenv("STATION_LOCK_DIR");
}

// The temporary folder as the lock sees it without a runtime folder, for one test.
struct TemporaryFolderOnly {
    // Both members are set before the constructor's body runs: the folder is made while the
    // environment is as it was, and the old XDG_RUNTIME_DIR is saved before it is removed. The
    // folder is deleted after the destructor's body.
    QTemporaryDir tmp;
    QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
    // QTemporaryDir makes its folder for the owner alone; once it is opened to everybody, a
    // refusal met by another user must come from the lock's own folder inside it.
    TemporaryFolderOnly()
    {
        // Everybody's, as the system's temporary folder is.
        ::chmod(QFile::encodeName(tmp.path()).constData(), 01777);
        qunsetenv("XDG_RUNTIME_DIR");
        qunsetenv("STATION_LOCK_DIR");
        qputenv("TMPDIR", tmp.path().toLocal8Bit());
    }
    ~TemporaryFolderOnly()
    {
        qunsetenv("TMPDIR");
        if (!runtime.isEmpty()) qputenv("XDG_RUNTIME_DIR", runtime);
    }
    QString own() const { return QDir(tmp.path()).filePath(QString("station-%1").arg(::geteuid())); }
};

// Runs fn in a child process as another user; its exit code (-1 when it could not run).
static int asAnotherUser(uid_t uid, const std::function<int()> &fn)
{
    const pid_t child = ::fork();
    if (child == 0) {
        // The group goes first, as a process that has given up root may no longer change it. _exit
        // ends the child without running the exit handlers inherited from the test process; 100
        // tells of a failed switch.
        if (::setgid(uid) != 0 || ::setuid(uid) != 0) ::_exit(100);
        ::_exit(fn());
    }
    int status = 0;
    if (child < 0 || ::waitpid(child, &status, 0) != child || !WIFEXITED(status)) return -1;
    return WEXITSTATUS(status);
}

TEST(SingleInstance, WithoutARuntimeFolderEachUserHasALockOfTheirOwn)
{
    TemporaryFolderOnly folders;
    const QString path = SingleInstance::lockPath("Velmora");
    EXPECT_EQ(QFileInfo(path).absolutePath(), folders.own());
    // Another user's running instance holds its own lock: this user's start goes on.
    const QString others = QDir(folders.tmp.path()).filePath(QString("station-%1").arg(::geteuid() + 1));
    ASSERT_TRUE(QDir().mkpath(others));
    // The folder bears the next user number but is made by this process; what counts is the path,
    // since a lock shared by all users would be found held here.
    const int fd = ::open(QFile::encodeName(others + "/Velmora.instance.lock").constData(), O_RDWR | O_CREAT, 0600);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::flock(fd, LOCK_EX | LOCK_NB), 0);
    {
        SingleInstance mine("Velmora");
        EXPECT_TRUE(mine.acquired());
        // The lock's folder is the user's alone: another user can neither make nor hold a lock in it.
        struct stat st {};
        ASSERT_EQ(::stat(QFile::encodeName(folders.own()).constData(), &st), 0);
        EXPECT_EQ(st.st_uid, ::geteuid());
        EXPECT_EQ(st.st_mode & 0777, 0700u);
        // Changing to another user takes root. The child must fail with EACCES at the 0700 folder,
        // whether the lock file exists or would have to be created.
        if (::geteuid() == 0) {
            const QByteArray lock = QFile::encodeName(path);
            EXPECT_EQ(asAnotherUser(4242, [&] {
                          const int other = ::open(lock.constData(), O_RDWR | O_CREAT, 0600);
                          return other < 0 && errno == EACCES ? 0 : 1;
                      }),
                      0);
        }
    }
    ::close(fd);
}

TEST(SingleInstance, AFolderThatAnotherUserCanChangeHoldsNoLockAndStopsNobody)
{
    struct Case {
        const char *name;
        std::function<bool(const QByteArray &)> plant;   // false: cannot be made here
    };
    const Case cases[] = {
        {"another user's folder", [](const QByteArray &f) { return ::geteuid() == 0 && ::chown(f.constData(), 4242, 4242) == 0; }},
        {"a folder everybody can write", [](const QByteArray &f) { return ::chmod(f.constData(), 0777) == 0; }},
        {"a folder its group can write", [](const QByteArray &f) { return ::chmod(f.constData(), 0770) == 0; }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TemporaryFolderOnly folders;
        const QByteArray own = QFile::encodeName(folders.own());
        // Made as the lock wants it, so that the one change by plant is what gets it refused. The
        // modes are set with chmod because, unlike the mode given to mkdir, they are not cut by
        // the umask.
        ASSERT_EQ(::mkdir(own.constData(), 0700), 0);
        // Giving a folder away needs root, so the first case is passed over for other users.
        if (!c.plant(own)) continue;
        SingleInstance instance("Velmora");
        EXPECT_FALSE(instance.acquired());
        EXPECT_FALSE(instance.heldByAnother());
        EXPECT_FALSE(QFileInfo::exists(SingleInstance::lockPath("Velmora")));
    }
}
