/*
 * Draws text and lines through a QPainter on either a PDF printer of its own or the shared set-up
 * printer. beginDoc opens the painter and sets active_; text, lines and page breaks take effect
 * only until endDoc clears it. Measuring asks the device directly, so it also works with no job
 * running. printer() hands out an installed canvas or one made on first use.
 */
#include "printing/QtCanvas.h"

#include "forms/DialogService.h"

#include <QByteArray>
#include <QFontMetrics>
#include <QPrinter>

namespace printing {

QtCanvas::QtCanvas() = default;
QtCanvas::~QtCanvas()
{
    if (active_) painter_.end();
}

void QtCanvas::setPdfOutput(const QString &path)
{
    if (active_) return;   // a running job keeps its output
    pdfPath_ = path;
    pdf_.reset();
    if (path.isEmpty()) return;
    pdf_ = std::make_unique<QPrinter>(QPrinter::HighResolution);
    pdf_->setOutputFormat(QPrinter::PdfFormat);
    pdf_->setOutputFileName(path);
}

QPrinter &QtCanvas::device() const
{
    return pdf_ ? *pdf_ : forms::setupPrinter();
}

QFont QtCanvas::font() const
{
    QFont f(substituteFace(fontName_));
    // Qt accepts no point size below 1.
    f.setPointSize(fontSize_ > 0 ? fontSize_ : 1);
    f.setBold(bold_);
    return f;
}

int QtCanvas::fontPixelsPerInch() const { return device().logicalDpiY(); }

void QtCanvas::textOut(int x, int y, const QString &text)
{
    if (!active_) return;
    const QFont f = font();
    painter_.setFont(f);
    // drawText places the baseline, while y here is the top edge, so the ascent is added: y 100
    // with an ascent of 30 draws at 130.
    painter_.drawText(x, y + QFontMetrics(f, &device()).ascent(), text);
}

int QtCanvas::textWidth(const QString &text) { return QFontMetrics(font(), &device()).horizontalAdvance(text); }

int QtCanvas::textHeight(const QString &) { return QFontMetrics(font(), &device()).height(); }

void QtCanvas::moveTo(int x, int y)
{
    penX_ = x;
    penY_ = y;
}

void QtCanvas::lineTo(int x, int y)
{
    if (active_) painter_.drawLine(penX_, penY_, x, y);
    // The pen moves even with no job running, so the next line starts where this one ended.
    moveTo(x, y);
}

bool QtCanvas::beginDoc()
{
    error_.clear();
    if (active_) {
        error_ = QStringLiteral("Printing in progress");
        return false;
    }
    QPrinter &p = device();
    // The title goes over before the painter begins; one set during a job is only stored and
    // serves the next.
    p.setDocName(title_);
    if (!painter_.begin(&p)) {
        error_ = pdf_ ? QStringLiteral("Cannot write the file %1").arg(pdfPath_)
                      : QStringLiteral("The printer %1 cannot be started").arg(p.printerName());
        return false;
    }
    QPen pen(Qt::black);
    pen.setWidth(1);
    painter_.setPen(pen);
    active_ = true;
    page_ = 1;
    penX_ = penY_ = 0;
    return true;
}

void QtCanvas::newPage()
{
    if (!active_) return;
    device().newPage();
    ++page_;
}

void QtCanvas::endDoc()
{
    if (!active_) return;
    painter_.end();
    active_ = false;
}

int QtCanvas::pageWidth() const { return device().width(); }
int QtCanvas::pageHeight() const { return device().height(); }

namespace {
// Not owned: whoever installs a canvas must put nullptr back before it is destroyed.
Canvas *installed = nullptr;
}

Canvas &printer()
{
    if (installed) return *installed;
    static QtCanvas *standard = [] {
        auto *c = new QtCanvas;   // lives as long as the program, like the printer it draws on
        if (const QString pdf = forms::printToPdfFile(); !pdf.isEmpty()) c->setPdfOutput(pdf);
        return c;
    }();
    return *standard;
}

void setPrinter(Canvas *canvas) { installed = canvas; }

} // namespace printing
