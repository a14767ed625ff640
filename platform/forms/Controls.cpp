#include "Controls.h"

namespace forms {

SpeedButton::SpeedButton(QWidget *parent) : QToolButton(parent)
{
    setCheckable(true);
    connect(this, &QToolButton::clicked, this, [this] { click(); });
}

void SpeedButton::setDown(bool down)
{
    if (down && group_ != 0 && parentWidget()) {
        for (SpeedButton *b : parentWidget()->findChildren<SpeedButton *>(Qt::FindDirectChildrenOnly))
            if (b != this && b->group_ == group_ && b->down_) b->setDown(false);
    }
    down_ = down;
    setChecked(down);
}

void SpeedButton::click()
{
    if (!isEnabled()) return;
    if (group_ != 0) {
        if (!down_) setDown(true);
        else if (allowAllUp_) setDown(false);
    }
    if (onClick) onClick();
}

Panel::Panel(QWidget *parent) : QLabel(parent)
{
    setFrameStyle(QFrame::Panel | QFrame::Sunken);
}

} // namespace forms
