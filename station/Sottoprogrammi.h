#pragma once
// Routines shared by the station's windows.
#include <QString>

#if __has_include("ControllerLink.h")
#include "ControllerLink.h"
#else
#include "serial/SerialPort.h"
inline void SendMachineCommand(serial::Port &, const QString &, QString &) {}
inline int FindComPortByDescription(serial::Port &) { return 0; }
#endif
