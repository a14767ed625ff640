/*
 * Declares a plain dialog and its global pointer, null until construction.
 */
#pragma once
#include <QDialog>

class TDevice : public QDialog {
    Q_OBJECT
public:
    explicit TDevice(QWidget *parent = nullptr);
};

extern TDevice *Device;
