#pragma once
// Canvas on QPrinter/QPainter: the printer chosen in the printer set-up dialog, or a PDF file
// (setPdfOutput, or the environment variable STATION_PRINT_PDF for the default printer).
#include "printing/Canvas.h"

#include <QFont>
#include <QPainter>
#include <memory>

class QPrinter;

namespace printing {

class QtCanvas : public CanvasState {
public:
    QtCanvas();
    ~QtCanvas() override;

    // A non-empty path prints every following job into that PDF file instead of the printer.
    void setPdfOutput(const QString &path);
    QString pdfOutput() const { return pdfPath_; }

    int fontPixelsPerInch() const override;

    void textOut(int x, int y, const QString &text) override;
    int textWidth(const QString &text) override;
    int textHeight(const QString &text) override;
    void moveTo(int x, int y) override;
    void lineTo(int x, int y) override;

    bool beginDoc() override;
    void newPage() override;
    void endDoc() override;

    int pageWidth() const override;
    int pageHeight() const override;

private:
    QPrinter &device() const;
    QFont font() const;

    QString pdfPath_;
    std::unique_ptr<QPrinter> pdf_;
    QPainter painter_;
};

} // namespace printing
