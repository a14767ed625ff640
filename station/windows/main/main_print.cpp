// Label and tool-list printing of the main window.
#include "labels/ToolPrinting.h"
#include "windows/EtiQv.h"
#include "windows/main/main.h"

// Passes the print calls of the main window on to one ToolPrinting object, which Printing() makes
// on first use and returns again afterwards, so that a Begin call, the lines after it and
// EndPrinting all reach the same object.
ToolPrinting &TFormMain::Printing()
{
    if (!Printing_) Printing_ = std::make_shared<ToolPrinting>();
    return *Printing_;
}

void TFormMain::CmdPrintClick()
{
    // FormEti is tested when the lambda runs, not when it is handed over, so a null window opens
    // no dialog.
    Printing().PrintCommand(TabellaUtensili, ReadLabelEdits, [] { if (FormEti) FormEti->exec(); });
}

void TFormMain::BeginLabels() { Printing().BeginLabels(); }

void TFormMain::PrintLabel(const QString &Tool, const QString &DText, const QString &LText, const QString &Letter)
{
    Printing().PrintLabel(Tool, DText, LText, Letter);
}

void TFormMain::BeginToolList() { Printing().BeginToolList(); }

void TFormMain::PrintListHeader() { Printing().PrintListHeader(); }

void TFormMain::PrintToolLine(int ToolNumber, const QString &Comment, double D, double L, const QString &Model,
                              const QString &Machine, const QString &Letter)
{
    Printing().PrintToolLine(ToolNumber, Comment, D, L, Model, Machine, Letter);
}

void TFormMain::EndPrinting() { Printing().EndPrinting(); }
