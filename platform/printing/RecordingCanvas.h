#pragma once
// Canvas for layout tests: fixed metrics, and every call recorded in order.
//   text width  = characters x (font size + 1 when bold)
//   text height = 2 x font size
//   page 2000 x 2800 pixels, 254 pixels per inch (10 pixels a millimetre)
#include "printing/Canvas.h"

#include <vector>

namespace printing {

struct CanvasCall {
    enum Kind { Title, BeginDoc, Text, MoveTo, LineTo, NewPage, EndDoc } kind = Text;
    int page = 0;              // page number when the call was made
    int x = 0, y = 0;          // text position, pen target
    int fromX = 0, fromY = 0;  // LineTo: the pen position before
    QString text;              // Text, Title
    QString font;
    int size = 0;
    bool bold = false;
};

class RecordingCanvas : public CanvasState {
public:
    int pixelsPerInch = 254;
    int width = 2000;
    int height = 2800;
    bool failBegin = false;    // beginDoc refuses, as a printer that cannot start

    std::vector<CanvasCall> calls;

    int fontPixelsPerInch() const override { return pixelsPerInch; }

    void textOut(int x, int y, const QString &text) override;
    int textWidth(const QString &text) override;
    int textHeight(const QString &text) override;
    void moveTo(int x, int y) override;
    void lineTo(int x, int y) override;

    void setTitle(const QString &title) override;
    bool beginDoc() override;
    void newPage() override;
    void endDoc() override;

    int pageWidth() const override { return width; }
    int pageHeight() const override { return height; }

    // Views of the record.
    std::vector<CanvasCall> texts() const;           // Text calls in order
    std::vector<CanvasCall> textsOnPage(int page) const;
    std::vector<CanvasCall> lines() const;           // LineTo calls in order
    int count(CanvasCall::Kind kind) const;
    int pages() const { return count(CanvasCall::BeginDoc) ? 1 + count(CanvasCall::NewPage) : 0; }
    void clear() { calls.clear(); }

private:
    void record(CanvasCall c);
};

// Installs a recording canvas as printer() for the lifetime of the object.
class ScopedPrinter {
public:
    ScopedPrinter() { setPrinter(&canvas); }
    ~ScopedPrinter() { setPrinter(nullptr); }
    ScopedPrinter(const ScopedPrinter &) = delete;
    ScopedPrinter &operator=(const ScopedPrinter &) = delete;
    RecordingCanvas canvas;
};

} // namespace printing
