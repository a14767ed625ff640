// The station's databases at start-up: the empty-database script, and a missing or broken file
// that stops start-up with the standard error box and writes nothing.
#include "forms/DialogService.h"
#include "records/StationDatabases.h"
#include "station/StationTestSupport.h"
#include "windows/main/main.h"

#include <QCryptographicHash>
#include <QDirIterator>
#include <QProcess>
#include <QStandardPaths>
#include <gtest/gtest.h>
#include <sqlite3.h>

using stationtest::WorkFolder;

namespace {

// The test environment has to set STATION_SOURCE_DIR; without it the script's path would begin at
// /scripts and the script test would fail.
QString source() { return QString::fromLocal8Bit(qgetenv("STATION_SOURCE_DIR")); }

// Every file of the folder with a hash of its bytes.
QStringList contents(const QString &folder)
{
    QStringList l;
    // Hidden files and subfolders count too, so a stray lock or journal file shows up as a
    // difference.
    QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        QFile f(path);
        f.open(QIODevice::ReadOnly);
        // Name and hash together reveal a file that was added, removed, renamed or changed. A
        // rewrite with the same bytes does not show.
        l << QDir(folder).relativeFilePath(path) + " " +
                 QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha1).toHex();
    }
    // QDirIterator promises no order, so two listings can be compared only after sorting.
    l.sort();
    return l;
}

// SQLite writes nothing on opening alone. Setting user_version forces the first page out, which
// leaves a valid database without tables.
void makeEmptyDatabase(const QString &path)
{
    sqlite3 *db = nullptr;
    ASSERT_EQ(sqlite3_open(path.toUtf8().constData(), &db), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db, "PRAGMA user_version = 1", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(db);
}

// The three faults strike at different stages: Missing and Corrupt stop the connection, while
// NoTable connects and fails only when its table is opened.
enum class Fault { Missing, Corrupt, NoTable };

struct BrokenFile {
    QString file;
    Fault fault;
};

// Several files may be broken at once, but only the first fault met is reported, so both texts
// belong to that one.
struct Case {
    std::vector<BrokenFile> broken;
    QString named;           // the file or table the error box names
    QString providerError;   // SQLite's own text
};

void breakFiles(const WorkFolder &w, const std::vector<BrokenFile> &broken)
{
    for (const BrokenFile &b : broken) {
        // The file is removed for every fault: for Missing that is all, and for the others a new
        // file takes its place.
        QFile::remove(w.file(b.file));
        // 21 bytes repeated 300 times give 6300 bytes that do not start with SQLite's header. An
        // empty file would not do, because SQLite takes it for an empty database.
        if (b.fault == Fault::Corrupt) w.write(b.file, QByteArray("not a database file\r\n").repeated(300));
        if (b.fault == Fault::NoTable) makeEmptyDatabase(w.file(b.file));
    }
}

const std::vector<Case> &cases()
{
    // Take the machines file missing and the store corrupt: the tool list connects, the store
    // comes next and fails, so TabMagazzino.mdb is named and the machines file is never reached.
    static const std::vector<Case> c{
        {{{ToolListFile, Fault::Missing}}, "TabLista.mdb", "unable to open database file"},
        {{{StoreFile, Fault::Missing}}, "TabMagazzino.mdb", "unable to open database file"},
        {{{MachinesFile, Fault::Corrupt}}, "TabMacchine.mdb", "file is not a database"},
        {{{ToolListFile, Fault::NoTable}}, "TabLista.mdb", "no such table"},
        // Connections open in the order tool list, store, machines; tables in the order store,
        // machines, tool list.
        {{{ToolListFile, Fault::Missing}, {StoreFile, Fault::Missing}, {MachinesFile, Fault::Missing}},
         "TabLista.mdb", "unable to open database file"},
        {{{MachinesFile, Fault::Missing}, {StoreFile, Fault::Corrupt}}, "TabMagazzino.mdb", "file is not a database"},
        {{{ToolListFile, Fault::NoTable}, {StoreFile, Fault::NoTable}, {MachinesFile, Fault::NoTable}},
         "TabCosti", "no such table"},
        {{{ToolListFile, Fault::NoTable}, {MachinesFile, Fault::NoTable}}, "TabMacchine", "no such table"},
    };
    return c;
}

} // namespace

TEST(StationDatabases, OpenedSortedAndClosed)
{
    WorkFolder w;
    // Declared before the databases and so destroyed after them: a box raised while they close is
    // still caught.
    forms::ScopedDialogs d;
    StationDatabases dbs;
    ASSERT_TRUE(dbs.Open(w.path()));
    EXPECT_EQ(dbs.DataUtensili.FileName(), w.file("TabLista.mdb"));
    EXPECT_EQ(dbs.DataMacchina.FileName(), w.file("TabMacchine.mdb"));
    EXPECT_EQ(dbs.DataCosti.FileName(), w.file("TabMagazzino.mdb"));
    EXPECT_EQ(dbs.TabellaUtensili.Sort(), ToolListOrder);
    EXPECT_EQ(dbs.TabellaMacchina.Sort(), MachinesOrder);
    EXPECT_EQ(dbs.TabellaCosti.Sort(), StoreOrder);
    EXPECT_TRUE(dbs.TabellaUtensili.IsEmpty());
    dbs.CloseTables();
    // Fails if even one table is still active after CloseTables.
    EXPECT_FALSE(dbs.TabellaUtensili.Active() || dbs.TabellaMacchina.Active() || dbs.TabellaCosti.Active());
    EXPECT_TRUE(d.script.asked.empty());
}

TEST(StationDatabases, BrokenFileStopsStartUpWithTheErrorBoxAndWritesNothing)
{
    for (std::size_t i = 0; i < cases().size(); ++i) {
        const Case &c = cases()[i];
        WorkFolder w;
        w.copyData("goniometro1024_BN.bmp");
        w.writeLines("TaraQv.TXT", stationtest::OfflineSettings());
        breakFiles(w, c.broken);
        // Taken after breakFiles, which itself changes the folder, so that only what start-up
        // writes can differ.
        const QStringList before = contents(w.path());
        forms::ScopedDialogs d;
        {
            // The inner scope destroys the form before the folder is compared, so writes made on
            // its way out are caught as well.
            TFormMain f;
            EXPECT_FALSE(f.createCompleted()) << i;
            // Asks only that not all three are active, because tables that come before the failing
            // one in the opening order may have opened.
            EXPECT_FALSE(f.TabellaUtensili.Active() && f.TabellaMacchina.Active() && f.TabellaCosti.Active()) << i;
        }
        // Has to stop the test on failure, since the next line reads element 0. It also proves
        // that a start-up with three faults shows a single box.
        ASSERT_EQ(d.script.asked.size(), 1u) << i;
        const forms::AskedDialog &box = d.script.asked[0];
        EXPECT_EQ(box.icon, forms::MsgIcon::Error) << i;
        EXPECT_EQ(box.buttons, forms::MsgButtons::Ok) << i;
        EXPECT_TRUE(box.text.contains(c.named)) << i << " " << box.text.toStdString();
        EXPECT_TRUE(box.text.contains(c.providerError)) << i << " " << box.text.toStdString();
        EXPECT_EQ(contents(w.path()), before) << i;
    }
}

TEST(StationDatabases, ProgramEndsCleanlyOnAMissingDatabase)
{
    const QString program = QString::fromLocal8Bit(qgetenv("STATION_BINARY_DIR")) + "/bin/Velmora";
    if (!QFile::exists(program)) GTEST_SKIP() << "program not built";
    WorkFolder w;
    w.copyData("goniometro1024_BN.bmp");
    w.writeLines("TaraQv.TXT", stationtest::OfflineSettings());
    QFile::remove(w.file(StoreFile));
    // The lock folder and the dialog log go here, because inside the work folder they would show
    // up as changes in the final comparison.
    QTemporaryDir outside;
    const QStringList before = contents(w.path());

    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Qt's offscreen platform lets the program run without a display.
    env.insert("QT_QPA_PLATFORM", "offscreen");
    env.insert("STATION_LOCK_DIR", outside.path());
    env.insert("STATION_DIALOG_LOG", outside.filePath("dialogs.log"));
    // The child inherits the rest of the environment, so a STATION_PORTS set for the test run must
    // be taken out.
    env.remove("STATION_PORTS");
    p.setProcessEnvironment(env);
    p.setWorkingDirectory(w.path());
    p.start(program, {});
    // A program that hangs, for example on a box that waits for a click, fails here after 15
    // seconds.
    ASSERT_TRUE(p.waitForFinished(15000));
    // NormalExit rules out a crash, and the nonzero code shows that the program reported the
    // failure.
    EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
    EXPECT_NE(p.exitCode(), 0);
    QFile log(outside.filePath("dialogs.log"));
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    // The program is a separate process that ScopedDialogs cannot reach, so its box is read from
    // the log.
    const QString shown = QString::fromUtf8(log.readAll());
    EXPECT_TRUE(shown.contains(StoreFile)) << shown.toStdString();
    EXPECT_TRUE(shown.contains("unable to open database file")) << shown.toStdString();
    EXPECT_EQ(contents(w.path()), before);
}

TEST(StationDatabases, ScriptCreatesTheEmptyDatabasesAndKeepsExistingOnes)
{
    if (QStandardPaths::findExecutable("sqlite3").isEmpty()) GTEST_SKIP() << "sqlite3 is not installed";
    QTemporaryDir dir;
    const QString work = dir.filePath("work");
    // Used twice on the same folder: the first run has to create it, as only its parent exists,
    // and the second has to leave it as it is.
    const auto run = [&] {
        QProcess p;
        p.start("bash", {source() + "/scripts/create-databases.sh", work});
        EXPECT_TRUE(p.waitForFinished(30000));
        EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    };
    run();
    {
        // The scope closes the databases before their files are hashed.
        forms::ScopedDialogs d;
        StationDatabases dbs;
        ASSERT_TRUE(dbs.Open(work));
        // The fields in their declared order, and texts of at most 255 characters.
        const std::pair<dataset::Table *, QStringList> tables[] = {
            {&dbs.TabellaUtensili,
             {"ID", "Assieme", "Attacco", "Commento", "Macchina", "Utensile", "FileImmagine", "QuotaX", "QuotaY",
              "Modello", "Quantita"}},
            {&dbs.TabellaMacchina,
             {"ID", "Cnc", "Commento", "OrigineX", "OrigineY", "OrigineZ", "SpostaX", "SpostaY", "SpostaZ", "Macchina"}},
            {&dbs.TabellaCosti,
             {"ID", "Utensile", "Costo", "Scorta", "Quantita_attuale", "Fornitore", "Commento", "Allerta",
              "FileImmagine"}},
        };
        for (const auto &[table, names] : tables) {
            QStringList got;
            for (int i = 0; i < table->FieldCount(); ++i) got << table->FieldName(i);
            EXPECT_EQ(got, names);
            EXPECT_TRUE(table->IsEmpty());
        }
        EXPECT_EQ(dbs.TabellaUtensili.FieldByName("ID").Kind(), dataset::FieldKind::AutoInc);
        EXPECT_EQ(dbs.TabellaUtensili.FieldByName("QuotaX").Kind(), dataset::FieldKind::Decimal);
        EXPECT_EQ(dbs.TabellaUtensili.FieldByName("Quantita").Kind(), dataset::FieldKind::Integer);
        EXPECT_EQ(dbs.TabellaUtensili.FieldByName("Assieme").Size(), 255);
        EXPECT_EQ(dbs.TabellaCosti.FieldByName("Allerta").Kind(), dataset::FieldKind::Boolean);
        // With a record in the table, a second run that created the file anew would lose it and
        // change the hash.
        dbs.TabellaUtensili.Append();
        dbs.TabellaUtensili.FieldByName("Macchina").SetAsString("M1");
        ASSERT_TRUE(dbs.TabellaUtensili.Post());
        EXPECT_TRUE(d.script.asked.empty());
    }
    const QStringList made = contents(work);
    run();
    EXPECT_EQ(contents(work), made);
}
