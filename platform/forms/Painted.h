#pragma once
// Controls painted by their parent: pictures, labels and shapes. Whatever the order they were
// made in, they lie beneath every windowed sibling (panels, video displays, edits, lists,
// buttons), keep their own order among themselves, and so take a press only where no windowed
// control lies above them.
#include "Controls.h"

#include <QLabel>
#include <QPixmap>
#include <functional>

namespace forms {

// Makes `w` a control painted by its parent: stacked beneath its windowed siblings now and
// after every later change of stacking or parent. Raising it brings it above the other painted
// controls, never above a windowed one.
void SetPaintedByParent(QWidget *w);
bool IsPaintedByParent(const QWidget *w);

// A picture, stretched to the control, with a click.
class Image : public QLabel {
    Q_OBJECT
public:
    explicit Image(QWidget *parent = nullptr);
    void setPicture(const QPixmap &p);
    QPixmap picture() const { return picture_; }
    std::function<void()> onClick;

protected:
    void mousePressEvent(QMouseEvent *e) override;

private:
    QPixmap picture_;
};

// A label whose caption the programs read back, painted by its parent.
class Label : public CaptionLabel {
    Q_OBJECT
public:
    explicit Label(QWidget *parent = nullptr);
};

} // namespace forms
