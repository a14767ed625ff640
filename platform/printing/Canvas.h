#pragma once
// The printer object the programs print through, in the vocabulary they use: a canvas with
// a font (name, size, bold), text out at a top-left position, text width and height, move to
// and line to; the document (title, begin, new page, end), the page size in printer pixels and
// the page number (1 on the first page). All positions and sizes are printer pixels.
//
// printer() is the one the programs use: a QtCanvas on the printer chosen in the printer
// set-up dialog (forms::dialogs().printerSetup()) unless a test installed another, e.g. a
// RecordingCanvas through ScopedPrinter, or a QtCanvas writing a PDF file.
#include <QString>

namespace printing {

class Canvas {
public:
    virtual ~Canvas() = default;

    // Font of the canvas. The name is kept as set; the face drawn may be a substitute.
    virtual void setFontName(const QString &name) = 0;
    virtual QString fontName() const = 0;
    virtual void setFontSize(int points) = 0;
    virtual int fontSize() const = 0;
    virtual void setBold(bool bold) = 0;
    virtual bool bold() const = 0;
    // The font's pixels per inch (the printer's resolution).
    virtual int fontPixelsPerInch() const = 0;

    // Text with its top-left corner at (x, y), in the current font.
    virtual void textOut(int x, int y, const QString &text) = 0;
    virtual int textWidth(const QString &text) = 0;
    virtual int textHeight(const QString &text) = 0;
    // Line from the pen position; moveTo sets the pen position.
    virtual void moveTo(int x, int y) = 0;
    virtual void lineTo(int x, int y) = 0;

    virtual void setTitle(const QString &title) = 0;
    virtual QString title() const = 0;
    // Starts the document on page 1; false when the printer could not be started
    // (error() tells why), and the canvas then draws nothing until the next begin.
    virtual bool beginDoc() = 0;
    virtual void newPage() = 0;
    virtual void endDoc() = 0;
    virtual bool printing() const = 0;
    virtual QString error() const = 0;

    virtual int pageWidth() const = 0;
    virtual int pageHeight() const = 0;
    virtual int pageNumber() const = 0;
};

// The state every canvas keeps alike: font, title, document flag, error, page number, pen.
class CanvasState : public Canvas {
public:
    void setFontName(const QString &name) override { fontName_ = name; }
    QString fontName() const override { return fontName_; }
    void setFontSize(int points) override { fontSize_ = points; }
    int fontSize() const override { return fontSize_; }
    void setBold(bool bold) override { bold_ = bold; }
    bool bold() const override { return bold_; }
    void setTitle(const QString &title) override { title_ = title; }
    QString title() const override { return title_; }
    bool printing() const override { return active_; }
    QString error() const override { return error_; }
    int pageNumber() const override { return page_; }

protected:
    QString fontName_ = QStringLiteral("MS Sans Serif");
    int fontSize_ = 10;
    bool bold_ = false;
    QString title_;
    QString error_;
    bool active_ = false;
    int page_ = 0;
    int penX_ = 0, penY_ = 0;
};

// The printer in use.
Canvas &printer();
// nullptr restores the default (the printer chosen in the set-up dialog).
void setPrinter(Canvas *canvas);

// "MS Sans Serif" and the other faces the programs name are drawn with a face present here.
QString substituteFace(const QString &name);

} // namespace printing
