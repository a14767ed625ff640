#pragma once
// What station tests share: an application object, a temporary work folder that is the
// current directory while it lives, and the station state reset to its start values.
#include "common/Variabili.h"
#include "StationDatabaseFiles.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QPoint>
#include <QCoreApplication>
#include <QTemporaryDir>
#include <QThread>

#include <chrono>
#include <functional>
#include <ostream>

// Readable texts in test failures.
inline void PrintTo(const QString &s, std::ostream *os) { *os << '"' << s.toStdString() << '"'; }

namespace stationtest {

inline void EnsureApplication()
{
    static int argc = 1;
    static char name[] = "station_test";
    static char *argv[] = {name, nullptr};
    if (!qApp) new QApplication(argc, argv);
}

// The 21 lines of TaraQv.TXT of a station started offline (line 9 = 0).
inline QStringList OfflineSettings()
{
    return {"0.001", "0.001", "I", "1", "35", "70", "3", "8", "0", "2", "0.01", "0.01",
            "Cam", "FALSE", "5", "0", "1", "TRUE", "FALSE", "", ""};
}

// Runs SQL statements on a database file (test fixtures); false with SQLite's message.
inline bool ExecSql(const QString &file, const QString &sql, QString *error = nullptr)
{
    sqlite3 *db = nullptr;
    char *err = nullptr;
    const bool ok = sqlite3_open(file.toUtf8().constData(), &db) == SQLITE_OK &&
                    sqlite3_exec(db, sql.toUtf8().constData(), nullptr, nullptr, &err) == SQLITE_OK;
    if (!ok && error) *error = QString::fromUtf8(err ? err : sqlite3_errmsg(db));
    sqlite3_free(err);
    sqlite3_close(db);
    return ok;
}

class WorkFolder {
public:
    WorkFolder()
    {
        EnsureApplication();
        ResetVariabili();
        previous_ = QDir::currentPath();
        QDir::setCurrent(dir_.path());
        Variabili.WorkDir = dir_.path();
        CreateStationDatabases(dir_.path());   // start-up stops without them
    }
    ~WorkFolder() { QDir::setCurrent(previous_); }
    QString path() const { return dir_.path(); }
    QString file(const QString &name) const { return dir_.filePath(name); }
    void write(const QString &name, const QByteArray &bytes) const
    {
        QFile f(file(name));
        f.open(QIODevice::WriteOnly | QIODevice::Truncate);
        f.write(bytes);
    }
    // Lines joined with CR LF, each ended.
    void writeLines(const QString &name, const QStringList &lines) const
    {
        QByteArray b;
        for (const QString &l : lines) b += l.toLatin1() + "\r\n";
        write(name, b);
    }
    QByteArray read(const QString &name) const
    {
        QFile f(file(name));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    bool exists(const QString &name) const { return QFile::exists(file(name)); }
    // Language files of letter I whose entries are "M0".."M140" and "H0".."H80".
    void writeNumberedLanguageFiles() const
    {
        QStringList msgs, hints;
        for (int i = 0; i < MessageTextCount; ++i) msgs << QStringLiteral("M%1").arg(i);
        for (int i = 0; i < HintTextCount; ++i) hints << QStringLiteral("H%1").arg(i);
        writeLines(QStringLiteral("ITesto.TXT"), msgs);
        writeLines(QStringLiteral("ITestoH.TXT"), hints);
    }
    // The station's shipped files copied in (language files, pictures ...).
    void copyData(const QString &name) const
    {
        const QString src = QString::fromLocal8Bit(qgetenv("STATION_SOURCE_DIR")) + "/data/" + name;
        QFile::copy(src, file(name));
    }
private:
    QTemporaryDir dir_;
    QString previous_;
};

// Runs the event loop until done() or the time is up; false when it is up.
inline bool ProcessUntil(const std::function<bool()> &done, int ms = 10000)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (!done()) {
        if (std::chrono::steady_clock::now() > end) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(2);
    }
    return true;
}

// A folder of the work folder that cannot be written. When folder permissions do not bind
// this user (root), the system's process folder, where no file can be made either.
inline QString UnwritableFolder(const WorkFolder &w)
{
    const QString dir = w.file("locked");
    QDir().mkpath(dir);
    QFile::setPermissions(dir, QFile::ReadOwner | QFile::ExeOwner);
    QFile probe(dir + "/probe");
    if (!probe.open(QIODevice::WriteOnly)) return dir;
    probe.close();
    probe.remove();
    return QStringLiteral("/proc");
}

// An offline station whose camera plays the shipped offline picture: settings, orientation,
// language files and pictures in the work folder. False when a shipped file is missing.
inline bool WriteOfflineCameraStation(const WorkFolder &w)
{
    QStringList settings = OfflineSettings();
    settings[12] = "Offline camera";
    w.writeLines("TaraQv.TXT", settings);
    w.writeLines("Orienta.TXT", {"1"});
    bool all = true;
    for (const char *f : {"ITesto.TXT", "ITestoH.TXT", "goniometro1024_BN.bmp", "Offline camera.bmp"}) {
        w.copyData(f);
        all = all && w.exists(f);
    }
    return all;
}

// A station on the simulated controller at COM1: scales 0.001, millimetres, 9600 baud, the
// poll every 20 ms, numbered language files and the goniometer picture.
inline void WriteSimulatedControllerStation(const WorkFolder &w, const QString &camera = QStringLiteral("Cam"))
{
    w.writeLines("TaraQv.TXT", {"0.001", "0.001", "I", "1", "1", "1", "1", "1", "1", "2", "0.01", "0.01", camera,
                                "FALSE", "7", "0", "1", "FALSE", "FALSE", "", ""});
    w.writeLines("Rtc.TXT", {"20"});
    w.writeNumberedLanguageFiles();
    w.copyData("goniometro1024_BN.bmp");
}

// The main view's pixel (501 x 376 over the 1024 x 768 frame) whose press lands on a frame
// position: the first that reaches it.
inline QPoint ViewPointOf(int frameX, int frameY)
{
    return {frameX * 501 / 1024 + (frameX * 501 % 1024 ? 1 : 0), frameY * 376 / 768 + (frameY * 376 % 768 ? 1 : 0)};
}

} // namespace stationtest
