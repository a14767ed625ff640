#pragma once
// Saving a camera frame as a picture file: the save dialog's five filters, the black-and-white
// threshold, the 16-colour and JPEG forms, and the name rules by extension and filter.
#include <QImage>
#include <QString>
#include <array>

// A filter of the picture save dialog SalvaBmp, numbered from 1.
struct PictureFilter {
    const char *Caption;
    const char *Pattern;   // patterns separated by ';'
};
inline constexpr std::array<PictureFilter, 5> SalvaBmpFilters{{
    {"Tutti(*.jpg;*.bmp;)", "*.bmp;*.jpg"},
    {"Bitmaps (*.bmp)", "*.bmp"},
    {"Bitmaps 16 colori (*.bmp)", "*.bmp"},
    {"Bitmaps monocromatico (*.bmp)", "*.bmp"},
    {"JPEG Image File (*.jpg)", "*.jpg"},
}};
inline constexpr int SnapshotFilter16Colours = 3;
inline constexpr int SnapshotFilterMonochrome = 4;
inline constexpr int SnapshotFilterJpeg = 5;

// The filters as the file dialog takes them ("caption (patterns)" joined by ";;").
QString SalvaBmpFilterText();

// Makes the picture 24 bits a pixel, then every pixel white when its red byte is 200 or
// more, else black. Returns the same picture.
QImage &ThresholdBitmap(QImage &bitmap);

// The picture in 16 colours (4 bits a pixel, the standard 16-colour palette, nearest colour).
QImage SixteenColourBitmap(const QImage &bitmap);

// Where a snapshot goes. An extension "JPG" or "BMP" (any case) keeps the chosen name and
// decides the form; any other extension is removed, and the filter decides: JPEG with
// ".jpg" for filter 5, else a bitmap with ".bmp". The name never leaves the chosen folder.
struct SnapshotTarget {
    QString FileName;         // the file written
    bool Jpeg = false;
    QString DialogFileName;   // the save dialog's file name afterwards
};
SnapshotTarget SnapshotTargetFor(const QString &chosenName, int filterIndex);

// Converts the frame by the filter (threshold for 4, 16 colours for 3) and writes it.
// On failure the text names the file and the system's reason; no file is left half made
// by the encoder (the picture is encoded before the file is opened).
struct SnapshotSave {
    SnapshotTarget Target;
    bool Ok = false;
    QString Error;
};
SnapshotSave SaveSnapshot(const QImage &frame, const QString &chosenName, int filterIndex);
