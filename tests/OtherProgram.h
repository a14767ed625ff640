#pragma once
// Another program at a database file that the station has open: it changes rows through a
// sqlite3 connection of its own, or puts another file in the file's place, copied over it in
// place or renamed onto its name.
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <QStringList>
#include <cstdio>
#include <sqlite3.h>

namespace testfaults {

class OtherProgram {
public:
    explicit OtherProgram(QString path) : path_(std::move(path)) {}

    // The statements on its own connection; false with SQLite's message in error().
    bool exec(const QString &sql) { return execOn(path_, sql); }

    // A copy of the file beside it, then changed by the statements: a copy restored from
    // elsewhere, whose history is its own.
    QString changedCopy(const QString &sql)
    {
        const QString copy = path_ + QStringLiteral(".other");
        QFile::remove(copy);
        if (!QFile::copy(path_, copy) || !execOn(copy, sql)) return QString();
        return copy;
    }
    // The bytes of `from` written over the file, which stays the same file.
    bool copyOver(const QString &from)
    {
        QFile in(from), out(path_);
        if (!in.open(QIODevice::ReadOnly) || !out.open(QIODevice::ReadWrite | QIODevice::Truncate)) return false;
        return out.write(in.readAll()) == in.size();
    }
    // `from` takes the file's name; the file the station has open is no longer under it.
    bool renameOnto(const QString &from)
    {
        return std::rename(QFile::encodeName(from).constData(), QFile::encodeName(path_).constData()) == 0;
    }

    // The first column of each row of the query, as the file holds it now ("" for null).
    QStringList rows(const QString &sql)
    {
        QStringList out;
        sqlite3 *db = nullptr;
        sqlite3_stmt *st = nullptr;
        if (sqlite3_open_v2(QFile::encodeName(path_).constData(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK &&
            sqlite3_prepare_v2(db, sql.toUtf8().constData(), -1, &st, nullptr) == SQLITE_OK) {
            while (sqlite3_step(st) == SQLITE_ROW)
                out << QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(st, 0)));
        }
        sqlite3_finalize(st);
        sqlite3_close(db);
        return out;
    }

    QString error() const { return error_; }

private:
    bool execOn(const QString &file, const QString &sql)
    {
        sqlite3 *db = nullptr;
        char *err = nullptr;
        const bool ok = sqlite3_open_v2(QFile::encodeName(file).constData(), &db, SQLITE_OPEN_READWRITE, nullptr) ==
                            SQLITE_OK &&
                        sqlite3_exec(db, sql.toUtf8().constData(), nullptr, nullptr, &err) == SQLITE_OK;
        error_ = ok ? QString() : QString::fromUtf8(err ? err : sqlite3_errmsg(db));
        sqlite3_free(err);
        sqlite3_close(db);
        return ok;
    }

    QString path_;
    QString error_;
};

} // namespace testfaults
