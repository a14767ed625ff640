#pragma once
// Canvas on QPrinter/QPainter: the printer chosen in the printer set-up dialog, or a PDF file
// (setPdfOutput, or the environment variable STATION_PRINT_PDF for the default printer).
#include "printing/Canvas.h"

#include <QFont>
#include <QPainter>
#include <memory>

class QPrinter;

namespace printing {

class QtCanvas : public Canvas {
public:
    QtCanvas();
    ~QtCanvas() override;

    // A non-empty path prints every following job into that PDF file instead of the printer.
    void setPdfOutput(const QString &path);
    QString pdfOutput() const { return pdfPath_; }

    void setFontName(const QString &name) override { fontName_ = name; }
    QString fontName() const override { return fontName_; }
    void setFontSize(int points) override { fontSize_ = points; }
    int fontSize() const override { return fontSize_; }
    void setBold(bool bold) override { bold_ = bold; }
    bool bold() const override { return bold_; }
    int fontPixelsPerInch() const override;

    void textOut(int x, int y, const QString &text) override;
    int textWidth(const QString &text) override;
    int textHeight(const QString &text) override;
    void moveTo(int x, int y) override;
    void lineTo(int x, int y) override;

    void setTitle(const QString &title) override { title_ = title; }
    QString title() const override { return title_; }
    bool beginDoc() override;
    void newPage() override;
    void endDoc() override;
    bool printing() const override { return active_; }
    QString error() const override { return error_; }

    int pageWidth() const override;
    int pageHeight() const override;
    int pageNumber() const override { return page_; }

private:
    QPrinter &device() const;
    QFont font() const;

    QString pdfPath_;
    std::unique_ptr<QPrinter> pdf_;
    QPainter painter_;
    QString fontName_ = QStringLiteral("MS Sans Serif");
    int fontSize_ = 10;
    bool bold_ = false;
    QString title_;
    QString error_;
    bool active_ = false;
    int page_ = 0;
    int penX_ = 0, penY_ = 0;
};

} // namespace printing
