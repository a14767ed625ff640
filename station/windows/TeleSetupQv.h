#pragma once
// The camera settings window: the capture set (normal measuring view) and the view set
// (back-light view) as two columns of scroll bars that act on the live camera, the roll,
// and saving both sets into the camera settings file.
#include "picture/CameraSets.h"

#include "forms/Form.h"

class QButtonGroup;
class QGroupBox;
class QPushButton;
class QScrollBar;

namespace video { class Capture; }

// The main window's camera; nullptr while there is none.
video::Capture *StationCamera();

class TFormSetCamera : public forms::Form {
    Q_OBJECT
public:
    explicit TFormSetCamera(QWidget *parent = nullptr);
    ~TFormSetCamera() override;

    void FormCreate();
    void FormClose();

    void ClumChange();
    void CcontChange();
    void CTonChange();
    void CSatChange();
    void CNitChange();
    void CGamChange();
    void CBilChange();
    void ClucChange();
    void CespChange();
    void VLumChange();
    void VContChange();
    void VTonChange();
    void VSatChange();
    void VNitChange();
    void VGamChange();
    void VBilChange();
    void VLucChange();
    void VEspChange();

    void DefaultClick();
    void RuotaClick();
    void CmdSetTEleClick();
    void Button1Click();
    void SalvaClick();

    QScrollBar *Clum, *Ccont, *CTon, *CSat, *CNit, *CGam, *CBil, *Cluc, *Cesp;
    QScrollBar *VLum, *VCont, *VTon, *VSat, *VNit, *VGam, *VBil, *VLuc, *VEsp;
    QGroupBox *Ruota;
    QButtonGroup *RuotaItems;   // 0 "normale", 1 "mirror"
    QPushButton *Salva, *BitBtn2, *Default, *CmdSetTEle, *Button1;

    int RuotaIndex() const;
    void SetRuotaIndex(int index);   // as the program sets it: no click
    std::array<QScrollBar *, CameraRowCount> CaptureBars() const;
    std::array<QScrollBar *, CameraRowCount> ViewBars() const;
    CameraSet CapturePositions() const;
    CameraSet ViewPositions() const;

protected:
    void closed() override { FormClose(); }   // closing by any way runs FormClose

private:
    void setBars(const CameraSet &capture, const CameraSet &view);
    void barChanged(QScrollBar *bar, int row);
};

extern TFormSetCamera *FormSetCamera;
