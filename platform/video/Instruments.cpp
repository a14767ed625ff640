/*
 * Paints two gauges with QPainter, one as seven-segment digits and one as a scale with a hand. The
 * setters store a property and call update(), so drawing happens later in paintEvent() from the
 * stored values. The digit display first turns its value into text() and then draws that string
 * cell by cell. The linear gauge lays out caption, bands and frame, then places the hand with
 * handFraction().
 */
#include "video/Instruments.h"

#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <cmath>

namespace video {

namespace {

// fromRgba() keeps the alpha byte, which the QColor constructor taking a QRgb ignores.
QColor argb(uint32_t v) { return QColor::fromRgba(v); }

// Segments a..g of the digits 0-9 (bit 0 = a, top; clockwise; bit 6 = g, middle).
constexpr uint8_t kDigitSegments[10] = {0x3F, 0x06, 0x5B, 0x4F, 0x66, 0x6D, 0x7D, 0x07, 0x7F, 0x6F};

// One character cell of the display: segments drawn as thick lines.
void drawCell(QPainter &p, const QRectF &cell, char ch, const QColor &on, const QColor &centre)
{
    const double w = cell.width(), h = cell.height();
    // Strokes are 14 % of the cell width and at least one pixel. The end points are inset by a
    // full stroke, so the round caps, which reach half a stroke further, stay inside: a cell 50
    // wide gives a stroke of 7 and caps of 3.5.
    const double t = std::max(1.0, w * 0.14);
    const double x0 = cell.left() + t, x1 = cell.right() - t;
    const double y0 = cell.top() + t, ym = cell.center().y(), y1 = cell.bottom() - t;
    QPen pen(on, t, Qt::SolidLine, Qt::RoundCap);
    if (ch == '.' || ch == ',') {
        p.setPen(Qt::NoPen);
        p.setBrush(centre);
        p.drawEllipse(QPointF(cell.center().x(), y1), t * 0.7, t * 0.7);
        return;
    }
    // Characters other than digits, minus and separators leave the cell blank.
    uint8_t segs = 0;
    if (ch >= '0' && ch <= '9') segs = kDigitSegments[ch - '0'];
    else if (ch == '-') segs = 0x40;
    else return;
    // The order must match the bits of kDigitSegments. The digit 1 is 0x06, bits 1 and 2, which
    // picks the upper and lower right lines.
    const QLineF lines[7] = {
        {x0, y0, x1, y0}, {x1, y0, x1, ym}, {x1, ym, x1, y1}, {x0, y1, x1, y1},
        {x0, ym, x0, y1}, {x0, y0, x0, ym}, {x0, ym, x1, ym}};
    for (int i = 0; i < 7; ++i) {
        if (!(segs & (1u << i))) continue;
        pen.setColor(i == 6 ? centre : on);
        p.setPen(pen);
        p.drawLine(lines[i]);
    }
    (void)w; (void)h;
}

} // namespace

TILSegmentGauge::TILSegmentGauge(QWidget *parent) : QWidget(parent)
{
    setMinimumSize(40, 20);
}

void TILSegmentGauge::setValue(double v)
{
    if (v == value_) return;
    value_ = v;
    update();
}

void TILSegmentGauge::setDigits(int d)
{
    // The clamp bounds the length of the text: -2 becomes 0 and 12 becomes 9.
    d = std::clamp(d, 0, 9);
    if (d == digits_) return;
    digits_ = d;
    update();
}

void TILSegmentGauge::setSegmentColor(uint32_t c) { if (c != segment_) { segment_ = c; update(); } }
void TILSegmentGauge::setCentreColor(uint32_t c) { if (c != centre_) { centre_ = c; update(); } }
void TILSegmentGauge::setBackgroundColor(uint32_t c) { if (c != background_) { background_ = c; update(); } }

QString TILSegmentGauge::text() const
{
    double v = value_;
    // NaN and infinity are shown as zero, since their letters have no segments.
    if (!std::isfinite(v)) v = 0;
    // Rounding can leave a sign on zero: -0.0004 with 3 digits gives "-0.000", which is shown as
    // "0.000".
    QString s = QString::number(v, 'f', digits_);
    // No negative zero on the display.
    if (s.startsWith(u'-') && s.mid(1).toDouble() == 0.0) s.remove(0, 1);
    return s;
}

void TILSegmentGauge::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.fillRect(rect(), argb(background_));
    const QString s = text();
    // The point gets no cell of its own, so "12.500" counts 5 cells. The extra 0.4 cell stays free
    // at the right edge. In a widget of 200 x 40 the height limits the cell to 22, and the first
    // one starts at 200 - 2 - 110 - 8.8 = 79.2.
    int cells = 0;
    for (QChar c : s) cells += (c == u'.') ? 0 : 1;
    cells = std::max(cells, 1);
    const double margin = 2;
    const double cellW = std::min((width() - 2 * margin) / (cells + 0.4), height() * 0.55);
    const double cellH = height() - 2 * margin;
    double x = width() - margin - cellW * cells - cellW * 0.4;
    const QColor on = argb(segment_), centre = argb(centre_);
    for (QChar c : s) {
        const char ch = c.toLatin1();
        if (ch == '.') {
            // Centred on the border between two digits; x does not advance, so the next digit
            // follows directly.
            drawCell(p, QRectF(x - cellW * 0.3, margin, cellW * 0.6, cellH), ch, on, centre);
            continue;
        }
        drawCell(p, QRectF(x, margin, cellW, cellH), ch, on, centre);
        x += cellW;
    }
}

void TILSegmentGauge::mouseDoubleClickEvent(QMouseEvent *)
{
    if (onDblClick) onDblClick();
}

TILLinearGauge::TILLinearGauge(QWidget *parent) : QWidget(parent)
{
    setMinimumSize(20, 20);
}

void TILLinearGauge::setValue(double v) { if (v != value_) { value_ = v; update(); } }
void TILLinearGauge::setMinimum(double v) { if (v != min_) { min_ = v; update(); } }
void TILLinearGauge::setMaximum(double v) { if (v != max_) { max_ = v; update(); } }
void TILLinearGauge::setLimits(double minimum, double maximum) { min_ = minimum; max_ = maximum; update(); }
void TILLinearGauge::setHandColor(uint32_t c) { if (c != hand_) { hand_ = c; update(); } }
void TILLinearGauge::setCaption(const QString &c) { if (c != caption_) { caption_ = c; update(); } }
void TILLinearGauge::setReversed(bool r) { if (r != reversed_) { reversed_ = r; update(); } }
void TILLinearGauge::setVertical(bool v) { if (v != vertical_) { vertical_ = v; update(); } }
void TILLinearGauge::setBands(std::vector<uint32_t> c) { bands_ = std::move(c); update(); }

double TILLinearGauge::handFraction() const
{
    // Equal limits or a non-finite result put the hand at fraction 0, before any reversal. With
    // limits 0 and 100 the value 25 gives 0.25, or 0.75 when reversed; 130 is held at 1.
    const double span = max_ - min_;
    double f = span != 0 ? (value_ - min_) / span : 0.0;
    if (!std::isfinite(f)) f = 0;
    f = std::clamp(f, 0.0, 1.0);
    return reversed_ ? 1.0 - f : f;
}

void TILLinearGauge::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.fillRect(rect(), palette().window());
    const QRectF area = QRectF(rect()).adjusted(3, 3, -3, -3);
    const QFontMetrics fm(font());
    const double captionH = caption_.isEmpty() ? 0 : fm.height();
    // Turned by 90 degrees, the caption runs up along the left side.
    QRectF scale = vertical_ ? area.adjusted(captionH, 0, 0, 0) : area.adjusted(0, captionH, 0, 0);
    if (!bands_.empty()) {
        const int n = int(bands_.size());
        for (int i = 0; i < n; ++i) {
            // Bands cover 40 % of the scale's thickness, along the left edge when vertical and the
            // bottom edge otherwise. Three bands on a scale 300 wide start at 0, 100 and 200.
            QRectF b = vertical_
                ? QRectF(scale.left(), scale.top() + scale.height() * i / n, scale.width() * 0.4, scale.height() / n)
                : QRectF(scale.left() + scale.width() * i / n, scale.bottom() - scale.height() * 0.4,
                         scale.width() / n, scale.height() * 0.4);
            p.fillRect(b, argb(bands_[size_t(i)]));
        }
    }
    p.setPen(palette().windowText().color());
    p.drawRect(scale);
    if (!caption_.isEmpty() && vertical_) {
        p.save();
        // With the origin at the bottom left and the axes turned, local x runs up the widget and
        // local y to the right, so a rectangle of area height by caption height fills the left
        // strip. restore() is needed because the hand is drawn in normal coordinates.
        p.translate(area.left(), area.bottom());
        p.rotate(-90);
        p.drawText(QRectF(0, 0, area.height(), captionH), Qt::AlignCenter, caption_);
        p.restore();
    } else if (!caption_.isEmpty()) {
        // Pulls the bottom edge up until just the caption strip above the scale remains.
        p.drawText(area.adjusted(0, 0, 0, -(area.height() - captionH)), Qt::AlignCenter, caption_);
    }
    // Drawn last, so the hand lies over the bands and the frame.
    const double f = handFraction();
    QPen pen(argb(hand_), 3);
    p.setPen(pen);
    if (vertical_) {
        const double y = scale.top() + f * scale.height();
        p.drawLine(QPointF(scale.left(), y), QPointF(scale.right(), y));
    } else {
        const double x = scale.left() + f * scale.width();
        p.drawLine(QPointF(x, scale.top()), QPointF(x, scale.bottom()));
    }
}

} // namespace video
