/*
 * Builds the dialog; the first one constructed becomes the global Device.
 */
#include "deviceQv.h"

TDevice *Device = nullptr;

TDevice::TDevice(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("Device"));
    setWindowTitle(QStringLiteral("Device"));
    if (!Device) Device = this;
}
