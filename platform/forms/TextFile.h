#pragma once
// Setting files: read and written whole, one value a line, in Windows-1252.
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <optional>

namespace forms {

QString fromAnsi(const QByteArray &bytes);   // Windows-1252 to text
QByteArray toAnsi(const QString &text);      // text to Windows-1252 ('?' for what it cannot hold)

// All lines of a file (split at LF, a trailing CR stripped); nullopt when it cannot be opened.
std::optional<QStringList> readTextLines(const QString &path);
// Writes every line followed by CR LF, replacing the file as writeFileWhole does.
bool writeTextLines(const QString &path, const QStringList &lines, QString *error = nullptr);

// Replaces the file's content with bytes, through the one file writer (files::WriteWhole): they
// go into a new file beside it, which is flushed to the disk and then renamed over the old one
// (keeping its permissions; a chain of links stays, the file at its end is replaced). On any
// failure the old file stays as it was, nothing else is left behind, and error reads "<file>:
// <the system's reason>".
bool writeFileWhole(const QString &path, const QByteArray &bytes, QString *error = nullptr);

// The line at index i (0-based), empty past the end.
inline QString lineAt(const QStringList &lines, int i) { return i >= 0 && i < lines.size() ? lines[i] : QString(); }

// A data file name joined to a folder; empty when the name would leave the folder
// (a separator, "..", an absolute path, or a Qt resource name starting with ":").
QString fileInFolder(const QString &folder, const QString &name);

} // namespace forms
