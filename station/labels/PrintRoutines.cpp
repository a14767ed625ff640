/*
 * Lays out printed lists line by line on a canvas. A list begins with the font and line pitch,
 * then the job, then a page header that fixes the y of the next line; field lines move that y down
 * by one pitch. RecordListLines carries pitch and y between the calls, so the header has to come
 * before the first field line. ArchiveRecordList runs the same steps on the printer in use with
 * its own RecordListLines.
 */
#include "labels/PrintRoutines.h"

#include "common/Variabili.h"
#include "dataset/Dataset.h"
#include "forms/DialogService.h"

#include <QLocale>

// The division is whole: a height of 52 gives 52 + 10 = 62.
int SetPrintFont(printing::Canvas &canvas)
{
    canvas.setFontName(QString::fromLatin1(PrintFontName));
    canvas.setFontSize(PrintFontSize);
    const int h = canvas.textHeight(QStringLiteral("Ag"));
    return h + h / 5;
}

bool BeginPrintJob(printing::Canvas &canvas, const QString &title)
{
    canvas.setTitle(title);
    if (canvas.beginDoc()) return true;
    forms::dialogs().showMessage(canvas.error());
    return false;
}

QString PageLineText(int page, const QDate &today)
{
    return QStringLiteral("  Pag: ") + QString::number(page) + QStringLiteral("    ")
        + QLocale::system().toString(today, QLocale::ShortFormat) + QStringLiteral("    ");
}

int PrintPageHeader(printing::Canvas &canvas, const QString &title, int hlinea, const QDate &today)
{
    const int size = canvas.fontSize();
    canvas.setFontSize(PrintHeaderSize);
    canvas.setBold(true);
    // The width is taken with the header font already set, otherwise the title would not end at
    // the right edge.
    canvas.textOut(canvas.pageWidth() - canvas.textWidth(title), hlinea, title);
    int hstampato = canvas.textHeight(QStringLiteral("Ag")) + hlinea;
    canvas.setFontSize(size);
    const QString page = PageLineText(canvas.pageNumber(), today);
    canvas.textOut(0, hstampato, page);
    canvas.moveTo(canvas.textWidth(page), hstampato);
    canvas.lineTo(canvas.pageWidth(), hstampato);
    // One and a half pitches: with hlinea 60 and a title height of 100, the page line stands at
    // 160 and the list starts at 250.
    hstampato += hlinea + hlinea / 2;
    return hstampato;
}

bool BeginRecordList(printing::Canvas &canvas, const QString &title, RecordListLines &lines)
{
    lines.Hlinea = SetPrintFont(canvas);
    return BeginPrintJob(canvas, title);
}

void PrintListHeader(printing::Canvas &canvas, const QString &title, RecordListLines &lines)
{
    lines.Hstampato = PrintPageHeader(canvas, title, lines.Hlinea);
}

void PrintFieldLine(printing::Canvas &canvas, RecordListLines &lines, const QString &label, const QString &value)
{
    const QString caption = QLatin1Char(' ') + label + QStringLiteral(": ");
    canvas.setBold(true);
    canvas.textOut(0, lines.Hstampato, caption);
    // Measured while bold is still on, since the caption was drawn bold.
    const int x = canvas.textWidth(caption);
    canvas.setBold(false);
    canvas.textOut(x, lines.Hstampato, value);
    lines.Hstampato += lines.Hlinea;
}

void PrintRecordList(printing::Canvas &canvas, dataset::Table &table, const QString &title, RecordListLines &lines,
                     bool all, int perPage, const std::function<void()> &record)
{
    if (!all) {
        PrintListHeader(canvas, title, lines);
        record();
        canvas.newPage();
        return;
    }
    table.First();
    int i = 0;
    while (!table.Eof()) {
        // With perPage 2 and three records, i runs 1, 2, then back to 0 and 1, so the third record
        // opens page two under a new header without a blank line. The break waits for a further
        // record, so a full last page adds no empty one.
        if (i == perPage) {
            canvas.newPage();
            i = 0;
        }
        if (i >= 1) PrintFieldLine(canvas, lines, QStringLiteral(" "), QStringLiteral(" "));
        ++i;
        if (i == 1) PrintListHeader(canvas, title, lines);
        record();
        // Steps on from wherever record() left the table, so record must stay on its row.
        table.Next();
    }
}

void ArchiveRecordList::Print(dataset::Table &table, const QString &title, const std::function<void()> &record)
{
    const TVariabili &v = Variabili;
    const bool all = forms::dialogs().message(v.MessageTexts[87], v.ProgramTitle, forms::MsgButtons::YesNo,
                                              forms::MsgIcon::Question) == forms::MsgResult::Yes;
    if (!forms::dialogs().printerSetup()) return;
    if (!Begin(title)) return;
    PrintRecordList(printing::printer(), table, title, lines_, all, perPage_, record);
    End();
}

bool ArchiveRecordList::Begin(const QString &title) { return BeginRecordList(printing::printer(), title, lines_); }

void ArchiveRecordList::Header(const QString &title) { PrintListHeader(printing::printer(), title, lines_); }

void ArchiveRecordList::FieldLine(const QString &label, const QString &value)
{
    PrintFieldLine(printing::printer(), lines_, label, value);
}

void ArchiveRecordList::End() { printing::printer().endDoc(); }
