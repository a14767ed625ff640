#pragma once
// The captured profile as a DXF drawing: an ENTITIES section with a chain of LINE entities
// from each captured point to the next and one TEXT entity; one item a line, CR LF.
#include "common/Variabili.h"

#include <QString>
#include <QStringList>
#include <array>

class ProfileDxf {
public:
    using Points = std::array<int, ProfilePointCount>;   // entries 0..375, -1 = no point

    // Pixel units: x = column, y = 376 - row. Real units: x = (376 - column) x MmPerPixelD x 100,
    // y = row x MmPerPixelL x 100.
    ProfileDxf(const Points &columns, const Points &rows, bool realUnits, double mmPerPixelD, double mmPerPixelL);

    // False when the capture found no point (the first entry is -1).
    bool HasPoints() const { return columns_[0] != -1; }
    // Every line of the file.
    QStringList Lines() const;
    // Creates or replaces the file. False with a text naming the file and the reason: a
    // profile without points (no file is made), or a file that cannot be written.
    bool Save(const QString &path, QString *error = nullptr) const;

    // A coordinate: three decimals, "." as separator, right-aligned in ten characters.
    static QString Coordinate(double value);

private:
    void WriteDxfLine(QStringList &out, double X1, double Y1, double X2, double Y2) const;
    double x(int k) const;
    double y(int k) const;

    Points columns_, rows_;
    bool realUnits_;
    double mmPerPixelD_, mmPerPixelL_;
};
