#pragma once
// What station tests share: an application object, a temporary work folder that is the
// current directory while it lives, and the station state reset to its start values.
#include "StationDatabaseFiles.h"
#include "Variabili.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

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

} // namespace stationtest
