#pragma once
// The capture-device chooser of the settings window: "Default" and the capture devices
// present; the chosen name goes to onChosen when it closes.
#include "forms/Form.h"
#include <functional>

class QListWidget;
class QPushButton;

class TDevice : public forms::Form {
    Q_OBJECT
public:
    explicit TDevice(QWidget *parent = nullptr);
    ~TDevice() override;

    QListWidget *ListBox1;
    QPushButton *BitBtn1, *BitBtn2;   // OK, Cancel
    std::function<void(const QString &name)> onChosen;

    void FormShow();
    void FormClose();
    void BitBtn2Click();

    // The capture devices' names as the camera finds them (tests replace the source).
    static void SetDeviceNameSource(QStringList (*source)());

protected:
    void showEvent(QShowEvent *e) override;
    void closed() override { FormClose(); }
};

extern TDevice *Device;
