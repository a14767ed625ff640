/*
 * Stands in for a printer by appending each drawing and document call to a list, with metrics
 * computed from the font size alone. The methods fill in what is special to their call, and
 * record() adds page and font from the shared state before storing it. The query methods then
 * filter copies out of that list without changing it.
 */
#include "printing/RecordingCanvas.h"

namespace printing {

namespace {
CanvasCall call(CanvasCall::Kind kind)
{
    CanvasCall c;
    c.kind = kind;
    return c;
}
} // namespace

void RecordingCanvas::record(CanvasCall c)
{
    // These come from the current state, so a method that changes the page must do so before it
    // records.
    c.page = page_;
    c.font = fontName_;
    c.size = fontSize_;
    c.bold = bold_;
    calls.push_back(std::move(c));
}

void RecordingCanvas::textOut(int x, int y, const QString &text)
{
    CanvasCall c = call(CanvasCall::Text);
    c.x = x;
    c.y = y;
    c.text = text;
    record(c);
}

// "abcd" in bold at size 10 measures 4 x 11 = 44.
int RecordingCanvas::textWidth(const QString &text) { return int(text.size()) * (fontSize_ + (bold_ ? 1 : 0)); }

int RecordingCanvas::textHeight(const QString &) { return 2 * fontSize_; }

void RecordingCanvas::moveTo(int x, int y)
{
    CanvasCall c = call(CanvasCall::MoveTo);
    c.x = x;
    c.y = y;
    record(c);
    penX_ = x;
    penY_ = y;
}

void RecordingCanvas::lineTo(int x, int y)
{
    CanvasCall c = call(CanvasCall::LineTo);
    // The start must be taken before the pen moves to the end of the line below.
    c.fromX = penX_;
    c.fromY = penY_;
    c.x = x;
    c.y = y;
    record(c);
    penX_ = x;
    penY_ = y;
}

void RecordingCanvas::setTitle(const QString &title)
{
    title_ = title;
    CanvasCall c = call(CanvasCall::Title);
    c.text = title;
    record(c);
}

bool RecordingCanvas::beginDoc()
{
    error_.clear();
    // A refused start records nothing and leaves page and pen as they were.
    if (active_ || failBegin) {
        error_ = active_ ? QStringLiteral("Printing in progress") : QStringLiteral("The printer cannot be started");
        return false;
    }
    active_ = true;
    page_ = 1;
    penX_ = penY_ = 0;
    record(call(CanvasCall::BeginDoc));
    return true;
}

void RecordingCanvas::newPage()
{
    if (!active_) return;
    // Counted first, so the NewPage entry carries the number of the page it opens: 2 for the first
    // break.
    ++page_;
    record(call(CanvasCall::NewPage));
}

void RecordingCanvas::endDoc()
{
    if (!active_) return;
    record(call(CanvasCall::EndDoc));
    // page_ is not reset, so pageNumber() still gives the last page after the end.
    active_ = false;
}

std::vector<CanvasCall> RecordingCanvas::texts() const
{
    std::vector<CanvasCall> out;
    for (const auto &c : calls)
        if (c.kind == CanvasCall::Text) out.push_back(c);
    return out;
}

std::vector<CanvasCall> RecordingCanvas::textsOnPage(int page) const
{
    std::vector<CanvasCall> out;
    for (const auto &c : calls)
        if (c.kind == CanvasCall::Text && c.page == page) out.push_back(c);
    return out;
}

std::vector<CanvasCall> RecordingCanvas::lines() const
{
    std::vector<CanvasCall> out;
    for (const auto &c : calls)
        if (c.kind == CanvasCall::LineTo) out.push_back(c);
    return out;
}

int RecordingCanvas::count(CanvasCall::Kind kind) const
{
    int n = 0;
    for (const auto &c : calls) n += c.kind == kind;
    return n;
}

} // namespace printing
