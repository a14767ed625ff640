/*
 * Turns the captured columns and rows into the text items of a DXF file and writes them. Lines()
 * joins the opening, one LINE for each pair of neighbouring points, the TEXT entity and the
 * closing, while x() and y() convert pixels to drawing units.
 */
#include "picture/DxfProfile.h"

#include "forms/NumberText.h"
#include "forms/TextFile.h"

#include <QDir>

namespace {

// The picture height the profile is turned about.
constexpr double TurnAbout = 376;

// The last "0" is the group code of the item that follows. Each LINE and the TEXT end with one as
// well, so blocks can be chained; dropping one would shift every later pair of code and value.
const char *const Opening[] = {"0", "SECTION", "2", "ENTITIES", "0"};
const char *const Text[] = {"TEXT", "8", "0", "10", "10", "20", "10", "30", "0", "40", "10",
                            "1", "Zenk System Velmora   ", "62", "5", "0"};
const char *const Closing[] = {"ENDSEC", "0", "EOF"};

template <std::size_t N> void append(QStringList &out, const char *const (&items)[N])
{
    for (const char *i : items) out << QString::fromLatin1(i);
}

} // namespace

ProfileDxf::ProfileDxf(const Points &columns, const Points &rows, bool realUnits, double mmPerPixelD, double mmPerPixelL)
    : columns_(columns), rows_(rows), realUnits_(realUnits), mmPerPixelD_(mmPerPixelD), mmPerPixelL_(mmPerPixelL)
{
}

QString ProfileDxf::Coordinate(double value)
{
    // 12.5 becomes "12.500" with four blanks before it; a longer number is not cut.
    return forms::FormatFixed(value, 15, 3).rightJustified(10, QLatin1Char(' '));
}

double ProfileDxf::x(int k) const
{
    const int c = columns_[std::size_t(k)];
    // Column 276 at 0.01 mm per pixel gives (376 - 276) x 0.01 x 100 = 100; in pixel units it
    // stays 276.
    return realUnits_ ? (TurnAbout - c) * mmPerPixelD_ * 100 : double(c);
}

double ProfileDxf::y(int k) const
{
    const int r = rows_[std::size_t(k)];
    // Here the pixel units are the turned ones: row 100 gives 276, but 200 in real units at 0.02
    // mm per pixel.
    return realUnits_ ? r * mmPerPixelL_ * 100 : TurnAbout - r;
}

void ProfileDxf::WriteDxfLine(QStringList &out, double X1, double Y1, double X2, double Y2) const
{
    out << QStringLiteral("LINE") << QStringLiteral("8") << QStringLiteral("0") << QStringLiteral("6")
        << QStringLiteral("CONTINUOUS") << QStringLiteral("62") << QStringLiteral("10") << QStringLiteral("10")
        << Coordinate(X1) << QStringLiteral("20") << Coordinate(Y1) << QStringLiteral("30") << QStringLiteral("0.0")
        << QStringLiteral("11") << Coordinate(X2) << QStringLiteral("21") << Coordinate(Y2) << QStringLiteral("31")
        << QStringLiteral("0.0") << QStringLiteral("0");
}

QStringList ProfileDxf::Lines() const
{
    QStringList out;
    append(out, Opening);
    // A line from each point to the one before it; the rest after the last point gives none.
    for (int k = 1; k < ProfilePointCount; ++k)
        if (columns_[std::size_t(k)] > 0) WriteDxfLine(out, x(k - 1), y(k - 1), x(k), y(k));
    append(out, Text);
    append(out, Closing);
    return out;
}

bool ProfileDxf::Save(const QString &path, QString *error) const
{
    // Tested before writing, so an empty capture leaves an existing file as it was.
    if (!HasPoints()) {
        if (error) *error = QDir::toNativeSeparators(path) + QStringLiteral(": the profile holds no point, nothing written");
        return false;
    }
    return forms::writeTextLines(path, Lines(), error);
}
