#pragma once
// What every printed list of the station shares: the print font, the line pitch, the start
// of a job and the page header (title right-aligned in 18-point bold, "  Pag: n    date    "
// and a rule to the page edge). Used by the tool list and the archive windows.
#include "printing/Canvas.h"

#include <QDate>
#include <QString>

inline constexpr const char *PrintFontName = "MS Sans Serif";
inline constexpr int PrintFontSize = 10;
inline constexpr int PrintHeaderSize = 18;

// Print font, 10 points; returns the line pitch Hlinea = h + h div 5, h the height of "Ag".
int SetPrintFont(printing::Canvas &canvas);

// Job title, then the document. False when the printer would not start: the reason has
// been shown with the platform's message box and nothing is printed.
bool BeginPrintJob(printing::Canvas &canvas, const QString &title);

// Page header at the top of the current page; returns Hstampato below it. Leaves the
// font at its former size, bold.
int PrintPageHeader(printing::Canvas &canvas, const QString &title, int hlinea, const QDate &today = QDate::currentDate());

// "  Pag: " + page + "    " + short date + "    ", the header's second line.
QString PageLineText(int page, const QDate &today);
