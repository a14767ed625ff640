/*
 * Converts between text and Windows-1252 bytes and moves whole files in and out of memory. Reading
 * splits the bytes into lines before decoding them; writing encodes each line, adds its ending and
 * passes the result to writeFileWhole, which turns the writer's error code into a message.
 */
#include "TextFile.h"

#include "files/WholeFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>
#include <QStringEncoder>
#include <cstring>

namespace forms {

QString fromAnsi(const QByteArray &bytes)
{
    QStringDecoder dec("windows-1252");
    // Latin-1 stands in when this Qt has no such codec; the two differ only in bytes 0x80 to 0x9F.
    return dec.isValid() ? dec(bytes) : QString::fromLatin1(bytes);
}

QByteArray toAnsi(const QString &text)
{
    // Only tells whether the codec exists; the loop makes a fresh encoder for each UTF-16 unit, so
    // an error on one cannot mark the next.
    QStringEncoder enc("windows-1252", QStringConverter::Flag::Default);
    if (!enc.isValid()) return text.toLatin1();
    QByteArray out;
    out.reserve(text.size());
    // Encode character by character so an unmappable one becomes '?' instead of being lost.
    for (const QChar c : text) {
        QStringEncoder one("windows-1252", QStringConverter::Flag::Stateless);
        QByteArray b = one(QString(c));
        out += one.hasError() || b.isEmpty() ? QByteArray("?") : b;
    }
    return out;
}

std::optional<QStringList> readTextLines(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return std::nullopt;
    const QByteArray all = f.readAll();
    QStringList lines;
    if (all.isEmpty()) return lines;
    QList<QByteArray> parts = all.split('\n');
    // The final LF ends a line and starts none: "a\r\nb\r\n" splits into three parts, the last one
    // empty, and must give two lines.
    if (all.endsWith('\n')) parts.removeLast();
    for (QByteArray &p : parts) {
        if (p.endsWith('\r')) p.chop(1);
        lines << fromAnsi(p);
    }
    return lines;
}

bool writeTextLines(const QString &path, const QStringList &lines, QString *error)
{
    QByteArray data;
    for (const QString &l : lines) {
        data += toAnsi(l);
        data += "\r\n";
    }
    return writeFileWhole(path, data, error);
}

bool writeFileWhole(const QString &path, const QByteArray &bytes, QString *error)
{
    const int code = files::WriteWhole(QFile::encodeName(path).toStdString(), bytes.constData(), std::size_t(bytes.size()));
    // Zero means success; error is left untouched then.
    if (code != 0 && error)
        *error = QDir::toNativeSeparators(path) + QStringLiteral(": ") + QString::fromLocal8Bit(std::strerror(code));
    return code == 0;
}

QString fileInFolder(const QString &folder, const QString &name)
{
    // A name that Qt takes as absolute (one starting with ":" names a Qt resource) would not
    // be joined to the folder at all.
    if (name.isEmpty() || name.contains('/') || name.contains('\\') || name == "." || name == ".." ||
        name.contains(QChar(0)) || name.startsWith(QLatin1Char(':')) || QDir::isAbsolutePath(name))
        return {};
    return QDir(folder).filePath(name);
}

} // namespace forms
