#pragma once
// Instrument displays of the main window: a seven-segment value gauge and a linear gauge
// with a hand. Colours are 32-bit ARGB (0xFF00FF00 green). Every property can be read
// back, so tests see what the instrument shows.
#include <QString>
#include <QWidget>
#include <cstdint>
#include <functional>
#include <vector>

namespace video {

// Seven-segment number display.
class TILSegmentGauge : public QWidget {
    Q_OBJECT
public:
    explicit TILSegmentGauge(QWidget *parent = nullptr);

    void setValue(double v);
    double value() const { return value_; }
    // Decimals shown after the separator (3 by default).
    void setDigits(int d);
    int digits() const { return digits_; }
    void setSegmentColor(uint32_t argb);
    uint32_t segmentColor() const { return segment_; }
    void setCentreColor(uint32_t argb);
    uint32_t centreColor() const { return centre_; }
    void setBackgroundColor(uint32_t argb);
    uint32_t backgroundColor() const { return background_; }
    // The text displayed: the value in fixed form with digits() decimals and a point.
    QString text() const;

    std::function<void()> onDblClick;

protected:
    void paintEvent(QPaintEvent *e) override;
    void mouseDoubleClickEvent(QMouseEvent *e) override;

private:
    double value_ = 0;
    int digits_ = 3;
    uint32_t segment_ = 0xFF00FF00;
    uint32_t centre_ = 0xFF00FF00;
    uint32_t background_ = 0xFF000000;
};

// Linear gauge: a scale from minimum to maximum with a hand at the value.
class TILLinearGauge : public QWidget {
    Q_OBJECT
public:
    explicit TILLinearGauge(QWidget *parent = nullptr);

    void setValue(double v);
    double value() const { return value_; }
    void setMinimum(double v);
    double minimum() const { return min_; }
    void setMaximum(double v);
    double maximum() const { return max_; }
    void setLimits(double minimum, double maximum);
    void setHandColor(uint32_t argb);
    uint32_t handColor() const { return hand_; }
    void setCaption(const QString &c);
    QString caption() const { return caption_; }
    // Scale runs from maximum to minimum (left to right, or top to bottom when vertical).
    void setReversed(bool r);
    bool reversed() const { return reversed_; }
    // Turned by 90 degrees: the scale runs vertically.
    void setVertical(bool v);
    bool vertical() const { return vertical_; }
    // Colour bands drawn along the scale, evenly split (e.g. lime, yellow, red).
    void setBands(std::vector<uint32_t> argb);
    const std::vector<uint32_t> &bands() const { return bands_; }
    // Position of the hand along the scale, 0..1 (clamped), after reversal.
    double handFraction() const;

protected:
    void paintEvent(QPaintEvent *e) override;

private:
    double value_ = 0, min_ = 0, max_ = 100;
    uint32_t hand_ = 0xFFFF0000;
    QString caption_;
    bool reversed_ = false, vertical_ = false;
    std::vector<uint32_t> bands_;
};

} // namespace video
