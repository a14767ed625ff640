/*
 * Puts a precise QTimer behind an enabled flag and a positive interval; the timeout tests both
 * again before it calls onTimer, if one is set.
 */
#include "Timer.h"

namespace forms {

Timer::Timer(QObject *parent) : QObject(parent)
{
    timer_.setTimerType(Qt::PreciseTimer);
    connect(&timer_, &QTimer::timeout, this, [this] {
        if (enabled_ && interval_ > 0 && onTimer) onTimer();
    });
}

void Timer::setInterval(int ms)
{
    interval_ = ms;
    restart();
}

void Timer::setEnabled(bool on)
{
    enabled_ = on;
    restart();
}

void Timer::restart()
{
    timer_.stop();
    if (enabled_ && interval_ > 0) timer_.start(interval_);
}

} // namespace forms
