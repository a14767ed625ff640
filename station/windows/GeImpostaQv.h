#pragma once
// The station settings window: the values of TaraQv.TXT, the live lamp level, the
// controller's version, the reticle calibration, the camera's dialogs and the capture-device
// chooser. Its logic is StationSettings'; the main window's side is TFormMain's settings
// section.
#include "common/StationSettings.h"
#include "forms/Form.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
namespace forms { class CheckBox; class Panel; class RadioGroup; }

class TFormImposta : public forms::Form {
    Q_OBJECT
public:
    explicit TFormImposta(QWidget *parent = nullptr);
    ~TFormImposta() override;

    // Edits and their captions
    QLineEdit *VKD, *VkL, *VL, *Valt, *VLE, *VEO, *VEV, *EditReticoloD, *EditReticoloL, *EditCattura, *Led, *Texp,
        *EditHWQV;
    QSpinBox *UpDownLed, *UpDownExp;
    forms::RadioGroup *MMInc, *SelIO, *BaudRate, *RadioRisRet;
    forms::CheckBox *Mirror, *MonitorP, *SchermoI;
    forms::Panel *Livellosw;
    QPushButton *CmdCatReticolo, *Button1, *Button2, *Dcattura, *BitBtn1;

    // A changed value acts only after a restart.
    bool RestartNeeded = false;
    // The calibration's samples.
    int CalibColumn1 = 0, CalibColumn2 = 0, CalibRow1 = 0, CalibRow2 = 0;
    double CalibD1 = 0, CalibD2 = 0, CalibL1 = 0, CalibL2 = 0;

    void FormCreate();
    void FormShow();
    // Asks, saves and tells whether the window may close (false: a number edit holds no
    // number, or the file could not be written).
    bool FormCloseQuery();
    void VKDKeyPress(QChar &Key);
    void VLKeyPress(QChar &Key);
    void LedKeyPress(QChar &Key);
    void EditCatturaKeyPress(QChar &Key);
    void MirrorClick();
    void MMIncClick();
    void BaudRateClick();
    void MonitorPClick();
    void OrientaClick();
    void UpDownLedChangingEx(int newValue);
    void UpDownExpChangingEx(int newValue);
    void Button1Click();
    void Button2Click();
    void DcatturaClick();
    void CmdCatReticoloClick();
    void VKDEnter(QLineEdit *edit);
    void VKDExit(QLineEdit *edit);

    // What the controls hold now, and filling them.
    SettingsFields Fields() const;
    void ShowFields(const SettingsFields &f);

protected:
    void showEvent(QShowEvent *e) override;
    bool closeQuery() override { return FormCloseQuery(); }
    void closed() override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QLineEdit *numberEdit(const char *name) const;
    bool calibrating_ = false;
};

extern TFormImposta *FormImposta;
