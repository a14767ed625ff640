/*
 * Prints the tools of the selected assembly as adhesive-sheet labels or as a paged list, or one
 * label from the edit panel. PrintCommand chooses by the selection in Variabili; each path then
 * runs a Begin method, the print calls and EndPrinting, in that order. The Begin methods set the
 * line pitch and position that the print calls rely on. The next free label position lives in
 * Variabili, so a later job goes on where the last one stopped.
 */
#include "labels/ToolPrinting.h"

#include "common/Variabili.h"
#include "dataset/Dataset.h"
#include "forms/DialogService.h"
#include "forms/NumberText.h"
#include "labels/PrintRoutines.h"
#include "printing/Canvas.h"
#include "records/TableFields.h"

#include <cmath>

namespace {

printing::Canvas &canvas() { return printing::printer(); }

// The rows of the selected assembly's tools, in table order (the assembly record is not one).
template <class Each>
bool ForEachAssemblyTool(dataset::Table &tools, Each each)
{
    const TVariabili &v = Variabili;
    // The callback runs while the table stands on the tool's row, so it can read the other fields
    // there but must not move the table. Returning false ends the walk on that row.
    for (tools.First(); !tools.Eof(); tools.Next()) {
        if (tools.FieldByName(ToolListFields::Macchina).AsString() != v.SelectedMachine) continue;
        const QString assembly = tools.FieldByName(ToolListFields::Assieme).AsString();
        const QString tool = tools.FieldByName(ToolListFields::Utensile).AsString();
        if (assembly != v.SelectedAssembly || tool == assembly) continue;
        if (!each(tool)) return false;
    }
    return true;
}

} // namespace

// The width is a minimum: 5 gives " 5.000", while 123.456 takes 7 characters.
QString ListNumberText(double value) { return QString::asprintf("%6.3f", value); }

// On a sheet 3 across and 8 down, n = 5 gives row 4 / 3 = 1 and column 4 - 3 = 1. The product is
// formed in 64 bits so that large grid sizes cannot overflow it.
bool LabelPositionFromNumber(const QString &text, int across, int down, int &column, int &row)
{
    int n = 0;
    if (!forms::TryStrictInteger(text, n)) return false;
    if (across <= 0 || down <= 0 || n < 1 || qint64(n) > qint64(across) * down) return false;
    row = (n - 1) / across;
    column = n - 1 - across * row;
    return true;
}

void ToolPrinting::PrintCommand(dataset::Table &tools, const EditTexts &editTexts, const AskPosition &askPosition)
{
    TVariabili &v = Variabili;
    // 1
    if (v.SelectedMachine.isEmpty()) return;
    // 2
    if (!v.SelectedAssembly.isEmpty() && v.SelectedTool.isEmpty()) {
        const bool labels = forms::dialogs().message(v.MessageTexts[86], v.ProgramTitle, forms::MsgButtons::YesNo,
                                                     forms::MsgIcon::Question) == forms::MsgResult::Yes;
        if (!forms::dialogs().printerSetup()) return;
        if (!labels) {
            PrintAssemblyList(tools);
            return;
        }
        // Unlike the single label below, this path does not ask for a missing position; it prints
        // nothing.
        if (v.LabelColumn == -1 || v.LabelRow == -1) return;
        PrintAssemblyLabels(tools);
        return;
    }
    // 3
    if (!forms::dialogs().printerSetup()) return;
    if (v.LabelColumn == -1 || v.LabelRow == -1) {
        if (askPosition) askPosition();
        // v refers to the global Variabili, so this sees a position stored by askPosition; if
        // there is still none, no job is started.
        if (v.LabelColumn == -1 || v.LabelRow == -1) return;
    }
    QString tool, d, l;
    if (editTexts) editTexts(tool, d, l);
    if (!BeginLabels()) return;
    PrintLabel(tool, d, l, QStringLiteral("D"));
    EndPrinting();
}

// An assembly without tools still prints a page with the header and counts as complete.
bool ToolPrinting::PrintAssemblyList(dataset::Table &tools)
{
    if (!BeginToolList()) return false;
    QString badNumber;
    const bool complete = ForEachAssemblyTool(tools, [&](const QString &tool) {
        int number = 0;
        if (!forms::TryStrictInteger(tool, number)) {
            badNumber = tool;
            return false;
        }
        PrintToolLine(number, tools.FieldByName(ToolListFields::Commento).AsString(),
                      tools.FieldByName(ToolListFields::QuotaX).AsFloat(),
                      tools.FieldByName(ToolListFields::QuotaY).AsFloat(),
                      tools.FieldByName(ToolListFields::Modello).AsString(),
                      tools.FieldByName(ToolListFields::Macchina).AsString(), QStringLiteral("D"));
        return true;
    });
    // A tool number that is no integer stops the list: what was printed comes out, the
    // document is closed, and the conversion error is shown.
    EndPrinting();
    if (!complete)
        forms::dialogs().message(forms::NotAnIntegerText(badNumber),
                                 Variabili.ProgramTitle, forms::MsgButtons::Ok, forms::MsgIcon::Error);
    return complete;
}

// The tool number stays text here, so one that is no integer still gets its label, whereas the
// list stops at it.
void ToolPrinting::PrintAssemblyLabels(dataset::Table &tools)
{
    if (!BeginLabels()) return;
    const QChar point = forms::LocaleDecimalSeparator();
    ForEachAssemblyTool(tools, [&](const QString &tool) {
        PrintLabel(tool, forms::FormatFixed(tools.FieldByName(ToolListFields::QuotaX).AsFloat(), 8, 3, point),
                   forms::FormatFixed(tools.FieldByName(ToolListFields::QuotaY).AsFloat(), 8, 3, point),
                   QStringLiteral("D"));
        return true;
    });
    EndPrinting();
}

// Sets what PrintLabel needs: the pitch from the print font and the scale from millimetres to
// pixels. At 600 pixels per inch the scale is 600 / 25.4, about 23.62.
bool ToolPrinting::BeginLabels()
{
    printing::Canvas &c = canvas();
    // 1, 2, 3
    Hlinea = SetPrintFont(c);
    if (!BeginPrintJob(c, Variabili.MessageTexts[100] + QLatin1Char(' ') + Variabili.SelectedAssembly)) return false;
    // 4
    PrinterPixelsPerMm = c.fontPixelsPerInch() / 25.4;
    Hstampato = 0;
    return true;
}

void ToolPrinting::PrintLabel(const QString &Tool, const QString &DText, const QString &LText, const QString &Letter)
{
    TVariabili &v = Variabili;
    printing::Canvas &c = canvas();
    // Truncated once, after multiplying, so rounding does not add up across the sheet: column 2
    // with 70 mm labels at 23.622 pixels per mm starts at 3307.
    const int x0 = int(std::trunc(v.LabelColumn * PrinterPixelsPerMm * v.LabelWidth));
    const int y0 = int(std::trunc(v.LabelRow * PrinterPixelsPerMm * v.LabelHeight));
    // 1
    const int size = c.fontSize();
    c.setFontSize(PrintHeaderSize);
    c.setBold(true);
    // Within a label Hstampato is the distance from the label's top y0, not a page position as in
    // the tool list. It starts as the height of the large heading, so it must be measured before
    // the font size goes back.
    Hstampato = c.textHeight(QStringLiteral("Lg"));
    // 2, 3
    c.textOut(x0 + 3, y0, v.MessageTexts[134]);
    c.setFontSize(size);
    // 4
    c.textOut(x0 + 3, y0 + Hstampato, QStringLiteral(" T ") + Tool);
    c.textOut(x0 + c.textWidth(QStringLiteral(" T 1234   ")), y0 + Hstampato, QStringLiteral("MAC: ") + v.SelectedMachine);
    // 5, 6
    Hstampato += Hlinea;
    c.textOut(x0 + 3, y0 + Hstampato, Letter + QStringLiteral("  =") + DText);
    Hstampato += Hlinea;
    c.textOut(x0 + 3, y0 + Hstampato, QStringLiteral("L  =") + LText);
    // 7: a position past the sheet's edge (the sheet was made smaller since) wraps as well.
    v.LabelColumn += 1;
    // On a sheet 3 across and 8 down, column 2 of row 7 steps to column 3, wraps to column 0 of
    // row 8, then to row 0 on a new page.
    if (v.LabelColumn >= v.LabelsAcross) {
        v.LabelColumn = 0;
        v.LabelRow += 1;
        if (v.LabelRow >= v.LabelsDown) {
            v.LabelRow = 0;
            c.newPage();
        }
    }
}

bool ToolPrinting::BeginToolList()
{
    printing::Canvas &c = canvas();
    Hlinea = SetPrintFont(c);
    if (!BeginPrintJob(c, Variabili.MessageTexts[100] + QLatin1Char(' ') + Variabili.SelectedAssembly)) return false;
    PrintListHeader();
    return true;
}

void ToolPrinting::PrintListHeader()
{
    // PrintPageHeader is called directly so that the date can come from Today; it leaves the font
    // bold, which PrintToolLine resets.
    const TVariabili &v = Variabili;
    Hstampato = PrintPageHeader(canvas(), v.SelectedAssembly + QLatin1Char(' ') + v.SelectedMachine, Hlinea,
                                Today.isValid() ? Today : QDate::currentDate());
}

void ToolPrinting::PrintToolLine(int ToolNumber, const QString &Comment, double D, double L, const QString &Model,
                                 const QString &Machine, const QString &Letter)
{
    printing::Canvas &c = canvas();
    // 1
    if (c.pageHeight() < Hstampato + 3 * Hlinea) {
        // A tool takes three pitches, two of text and one blank, and is not split across pages.
        // With a page height of 6600 and a pitch of 100, a tool at 6300 still fits and one at 6301
        // moves to a new page.
        c.newPage();
        PrintListHeader();
    }
    // 2
    c.setBold(false);
    // Columns are measured from sample texts in regular weight, not from the values, so they line
    // up on every row. Measuring in bold would shift them.
    const int c1 = c.textWidth(QStringLiteral(" T 1234"));
    const int c2 = c1 + c.textWidth(QStringLiteral("R/D -123456.123"));
    const int c3 = c2 + c.textWidth(QStringLiteral("L   -123456.123"));
    const int c4 = c3 + c.textWidth(QString(35, QLatin1Char('A')));
    // 3
    c.setBold(true);
    c.textOut(0, Hstampato, QStringLiteral(" T ") + QString::asprintf("%2d", ToolNumber));
    c.setBold(false);
    c.textOut(c1, Hstampato, Letter + QStringLiteral("    ") + ListNumberText(D));
    c.textOut(c2, Hstampato, QStringLiteral("L   ") + ListNumberText(L));
    c.textOut(c3, Hstampato, Comment);
    // 4
    Hstampato += Hlinea;
    // The model goes under the comment, and the machine stands to its right by the width of 35
    // capital A's.
    c.textOut(c3, Hstampato, Model);
    c.textOut(c4, Hstampato, Machine);
    // 5
    Hstampato += 2 * Hlinea;
}

void ToolPrinting::EndPrinting() { canvas().endDoc(); }
