/*
 * Places secondary windows at a fixed distance from the left edge of the chosen monitor.
 */
#include "common/Sottoprogrammi.h"

#include <QGuiApplication>
#include <QScreen>

int SecondaryWindowLeft(const QList<QRect> &monitors, bool usePrimaryMonitor)
{
    constexpr int Offset = 580;
    if (monitors.isEmpty()) return Offset;
    // With monitors starting at 0 and 1920 the result is 2500, or 580 for the primary.
    const QRect &m = monitors.size() < 2 || usePrimaryMonitor ? monitors[0] : monitors[1];
    return m.left() + Offset;
}

int SecondaryWindowLeft(bool usePrimaryMonitor)
{
    QList<QRect> monitors;
    for (QScreen *s : QGuiApplication::screens()) monitors << s->geometry();
    return SecondaryWindowLeft(monitors, usePrimaryMonitor);
}
