#include "picture/SnapshotFile.h"

#include "forms/TextFile.h"
#include "video/Codecs.h"
#include "video/Frame.h"

#include <QBuffer>
#include <QDir>

namespace {

// The standard 16 colours of a 4-bit bitmap: the eight dark ones, then the eight light ones.
const QList<QRgb> &SixteenColours()
{
    static const QList<QRgb> colours{qRgb(0, 0, 0),       qRgb(128, 0, 0),     qRgb(0, 128, 0),   qRgb(128, 128, 0),
                                     qRgb(0, 0, 128),     qRgb(128, 0, 128),   qRgb(0, 128, 128), qRgb(192, 192, 192),
                                     qRgb(128, 128, 128), qRgb(255, 0, 0),     qRgb(0, 255, 0),   qRgb(255, 255, 0),
                                     qRgb(0, 0, 255),     qRgb(255, 0, 255),   qRgb(0, 255, 255), qRgb(255, 255, 255)};
    return colours;
}

// Start of the name part: after the last separator of either kind.
qsizetype namePartStart(const QString &path)
{
    return std::max(path.lastIndexOf(QLatin1Char('/')), path.lastIndexOf(QLatin1Char('\\'))) + 1;
}

} // namespace

QString SalvaBmpFilterText()
{
    QStringList filters;
    for (const PictureFilter &f : SalvaBmpFilters) {
        const QString caption = QString::fromLatin1(f.Caption);
        const QString patterns = QString::fromLatin1(f.Pattern).replace(QLatin1Char(';'), QLatin1Char(' '));
        // The dialog reads the patterns from the caption's last parentheses.
        filters << (caption.endsWith(QLatin1Char('(') + patterns + QLatin1Char(')')) ? caption
                                                                                       : caption + QStringLiteral(" (") + patterns + QLatin1Char(')'));
    }
    return filters.join(QStringLiteral(";;"));
}

QImage &ThresholdBitmap(QImage &bitmap)
{
    if (bitmap.format() != QImage::Format_RGB888) bitmap = bitmap.convertToFormat(QImage::Format_RGB888);
    for (int y = 0; y < bitmap.height(); ++y) {
        uchar *p = bitmap.scanLine(y);
        for (int x = 0; x < bitmap.width(); ++x, p += 3) {
            const uchar v = p[0] >= 200 ? 255 : 0;   // red decides
            p[0] = p[1] = p[2] = v;
        }
    }
    return bitmap;
}

QImage SixteenColourBitmap(const QImage &bitmap)
{
    return bitmap.convertToFormat(QImage::Format_Indexed8, SixteenColours(), Qt::ThresholdDither);
}

SnapshotTarget SnapshotTargetFor(const QString &chosenName, int filterIndex)
{
    SnapshotTarget t;
    const qsizetype nameStart = namePartStart(chosenName);
    const qsizetype dot = chosenName.lastIndexOf(QLatin1Char('.'));
    const bool hasExtension = dot >= nameStart;
    const QString extension = hasExtension ? chosenName.mid(dot + 1) : QString();
    if (hasExtension && extension.compare(QStringLiteral("JPG"), Qt::CaseInsensitive) == 0) {
        t.FileName = chosenName;
        t.Jpeg = true;
        t.DialogFileName = chosenName;
        return t;
    }
    if (hasExtension && extension.compare(QStringLiteral("BMP"), Qt::CaseInsensitive) == 0) {
        t.FileName = chosenName;
        t.DialogFileName = chosenName;
        return t;
    }
    // Only the name part loses its extension, so the folder stays the chosen one.
    const QString base = hasExtension ? chosenName.left(dot) : chosenName;
    t.DialogFileName = base;
    t.Jpeg = filterIndex == SnapshotFilterJpeg;
    t.FileName = base + (t.Jpeg ? QStringLiteral(".jpg") : QStringLiteral(".bmp"));
    return t;
}

SnapshotSave SaveSnapshot(const QImage &frame, const QString &chosenName, int filterIndex)
{
    SnapshotSave s;
    s.Target = SnapshotTargetFor(chosenName, filterIndex);
    // 1
    QImage bitmap = frame;
    if (filterIndex == SnapshotFilterMonochrome) ThresholdBitmap(bitmap);
    else if (filterIndex == SnapshotFilter16Colours) bitmap = SixteenColourBitmap(bitmap);
    // 2, 3: the picture is made in full before its file is opened.
    QByteArray bytes;
    if (s.Target.Jpeg) {
        const video::MutableFramePtr f = video::frameFromImage(bitmap);
        const std::vector<uint8_t> jpeg = f ? video::jpegFromFrame(*f) : std::vector<uint8_t>();
        bytes = QByteArray(reinterpret_cast<const char *>(jpeg.data()), qsizetype(jpeg.size()));
    } else {
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        if (!bitmap.save(&buffer, "BMP")) bytes.clear();
    }
    if (bytes.isEmpty()) {
        s.Error = QDir::toNativeSeparators(s.Target.FileName) + QStringLiteral(": the picture could not be encoded");
        return s;
    }
    s.Ok = forms::writeFileWhole(s.Target.FileName, bytes, &s.Error);
    return s;
}
