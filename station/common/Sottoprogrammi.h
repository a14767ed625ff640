#pragma once
// Routines shared by the station's windows.

#include <QList>
#include <QRect>

// Left edge of the archive windows and the settings window: 580 pixels right of monitor 1's
// left edge when two or more monitors are present and monitor 0 is not asked for, else of
// monitor 0's. 580 with no monitor known.
int SecondaryWindowLeft(const QList<QRect> &monitors, bool usePrimaryMonitor = false);
// The same for the monitors present.
int SecondaryWindowLeft(bool usePrimaryMonitor = false);
