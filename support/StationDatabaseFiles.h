#pragma once
// The station's empty databases made in a folder from data/station-schema.sql, as the
// empty-database script makes them.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <QStringList>
#include <sqlite3.h>

namespace stationtest {

// The statements of each database file of the schema, by file name.
inline QList<QPair<QString, QString>> StationSchema()
{
    QList<QPair<QString, QString>> files;
    QString source = QString::fromLocal8Bit(qgetenv("STATION_SOURCE_DIR"));
    if (source.isEmpty()) source = QFileInfo(QStringLiteral(__FILE__)).absolutePath() + "/..";
    QFile f(source + "/data/station-schema.sql");
    if (!f.open(QIODevice::ReadOnly)) return files;
    const QString marker = QStringLiteral("-- file: ");
    for (const QString &line : QString::fromUtf8(f.readAll()).split('\n')) {
        if (line.startsWith(marker)) files.append({line.mid(marker.size()).trimmed(), QString()});
        else if (!files.isEmpty()) files.last().second += line + '\n';
    }
    return files;
}

// Creates the files that are not there yet; false when one could not be made.
inline bool CreateStationDatabases(const QString &folder)
{
    const auto schema = StationSchema();
    if (schema.size() != 3) return false;
    for (const auto &[name, sql] : schema) {
        const QString path = QDir(folder).filePath(name);
        if (QFile::exists(path)) continue;
        sqlite3 *db = nullptr;
        bool ok = sqlite3_open(path.toUtf8().constData(), &db) == SQLITE_OK &&
                  sqlite3_exec(db, sql.toUtf8().constData(), nullptr, nullptr, nullptr) == SQLITE_OK;
        sqlite3_close(db);
        if (!ok) return false;
    }
    return true;
}

} // namespace stationtest
