#pragma once
// What every printed list of the station shares: the print font, the line pitch, the start
// of a job and the page header (title right-aligned in 18-point bold, "  Pag: n    date    "
// and a rule to the page edge). Used by the tool list and the archive windows.
#include "printing/Canvas.h"

#include <QDate>
#include <QString>
#include <functional>

namespace dataset { class Table; }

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

// Where a printed record list stands, in printer pixels: the line pitch and the y of the
// next line.
struct RecordListLines {
    int Hlinea = 0;
    int Hstampato = 0;
};

// Print font and line pitch, then the job of that title; false when the printer would not
// start (reported).
bool BeginRecordList(printing::Canvas &canvas, const QString &title, RecordListLines &lines);

// The page header; the next line below it.
void PrintListHeader(printing::Canvas &canvas, const QString &title, RecordListLines &lines);

// " " + label + ": " in bold at x = 0, the value in regular style after it; then the next line.
void PrintFieldLine(printing::Canvas &canvas, RecordListLines &lines, const QString &label, const QString &value);

// The record list of a window. all: every record of the table from the first, perPage to a
// page, the page header above the first record of a page and a blank field line between two
// records of one page; the table is left at its end. Else the current record under the page
// header, then a new page. record shows the current record in its window and prints it.
void PrintRecordList(printing::Canvas &canvas, dataset::Table &table, const QString &title, RecordListLines &lines,
                     bool all, int perPage, const std::function<void()> &record);

// The printed record list of an archive window, on the printer in use.
class ArchiveRecordList {
public:
    explicit ArchiveRecordList(int perPage) : perPage_(perPage) {}
    // The print button: the question MessageTexts[87] (Yes: every record of the table, No: the
    // shown one), the printer set-up, then the list of that title, perPage records a page;
    // record shows the current record in the window and prints it. Nothing is printed when
    // the set-up is cancelled or the printer would not start.
    void Print(dataset::Table &table, const QString &title, const std::function<void()> &record);
    // Print font and line pitch, then the job; false when the printer would not start (reported).
    bool Begin(const QString &title);
    void Header(const QString &title);
    void FieldLine(const QString &label, const QString &value);
    // Ends the print job.
    void End();

private:
    int perPage_;
    RecordListLines lines_;   // Hlinea and Hstampato
};
