/*
 * Hands frames from whatever thread calls receive() to the GUI thread through a single slot.
 * receive() overwrites pending_ and queues one takeNewest() call at a time, which moves the slot
 * into current_ and requests a repaint; m_ guards both pointers and posted_. paintEvent() draws
 * from its own copy of the pointer, so the lock is not held while painting.
 */
#include "video/VideoView.h"

#include <QMouseEvent>
#include <QPainter>

namespace video {

VideoView::VideoView(QWidget *parent) : QWidget(parent), input_(this)
{
    // Qt no longer clears the background, so paintEvent() must cover the whole widget.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMouseTracking(true);
}

// Runs before the mutex and frame members are destroyed, which input_ would outlive.
VideoView::~VideoView() { input_.disconnect(); }

void VideoView::receive(const FramePtr &frame)
{
    received_.fetch_add(1);
    std::lock_guard g(m_);
    pending_ = frame;
    if (posted_) return;
    posted_ = true;
    // Queued to the GUI thread; dropped by Qt if the view is gone by then.
    QMetaObject::invokeMethod(this, [this] { takeNewest(); }, Qt::QueuedConnection);
}

void VideoView::takeNewest()
{
    {
        std::lock_guard g(m_);
        posted_ = false;
        if (!pending_) return;
        current_ = std::move(pending_);
    }
    shown_.fetch_add(1);
    update();
}

FramePtr VideoView::currentFrame() const
{
    std::lock_guard g(m_);
    return current_;
}

void VideoView::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    const FramePtr f = currentFrame();
    if (!f || f->isEmpty()) {
        p.fillRect(rect(), Qt::black);
        return;
    }
    QRect target = rect();
    if (keepAspect_) {
        // An 800x480 widget gives s = 640x480, placed at x = 80.
        const QSize s = QSize(4, 3).scaled(size(), Qt::KeepAspectRatio);
        target = QRect(QPoint((width() - s.width()) / 2, (height() - s.height()) / 2), s);
        p.fillRect(rect(), Qt::black);
    }
    p.drawImage(target, f->wrapImage());
}

void VideoView::mousePressEvent(QMouseEvent *e)
{
    if (e->button() == Qt::LeftButton) leftPressed_ = true;
    if (onMouseDown) onMouseDown(e->button(), int(e->position().x()), int(e->position().y()));
}

void VideoView::mouseMoveEvent(QMouseEvent *e)
{
    if (onMouseMove) onMouseMove(int(e->position().x()), int(e->position().y()));
}

void VideoView::mouseReleaseEvent(QMouseEvent *e)
{
    if (e->button() != Qt::LeftButton || !leftPressed_) return;
    leftPressed_ = false;
    if (rect().contains(e->position().toPoint()) && onClick) onClick();
}

} // namespace video
