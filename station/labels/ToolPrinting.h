#pragma once
// Labels and the tool list of an assembly, printed on printing::printer(): the print
// command's choices, the label grid with its remembered next position (LabelColumn,
// LabelRow in Variabili) and the paged tool list. The main window and tests drive it.
#include <QDate>
#include <QString>
#include <functional>

namespace dataset { class Table; }

class ToolPrinting {
public:
    // Texts of the edit panel's tool, D and L edits for the single label.
    using EditTexts = std::function<void(QString &Tool, QString &DText, QString &LText)>;
    // Shows the label position window modally.
    using AskPosition = std::function<void()>;

    // The print command on the tool list table TabLista.
    void PrintCommand(dataset::Table &tools, const EditTexts &editTexts, const AskPosition &askPosition);

    // Each Begin returns false when the printer would not start (the reason was shown).
    bool BeginLabels();
    void PrintLabel(const QString &Tool, const QString &DText, const QString &LText, const QString &Letter);
    bool BeginToolList();
    void PrintListHeader();
    void PrintToolLine(int ToolNumber, const QString &Comment, double D, double L, const QString &Model,
                       const QString &Machine, const QString &Letter);
    void EndPrinting();

    int Hlinea = 0;
    int Hstampato = 0;
    double PrinterPixelsPerMm = 0;
    QDate Today;   // date of the page headers; the day's date when not set

private:
    bool PrintAssemblyList(dataset::Table &tools);
    void PrintAssemblyLabels(dataset::Table &tools);
};

// The label position window's arithmetic: position number n (1 = first label of the sheet,
// row by row) to the 0-based grid position. False, and nothing set, for a text that is not
// an integer or a number that is no position of the sheet.
bool LabelPositionFromNumber(const QString &text, int across, int down, int &column, int &row);

// The tool list's number columns: right-aligned in 6 characters, 3 decimals, always a point.
QString ListNumberText(double value);
