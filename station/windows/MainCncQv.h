#pragma once
// The CNC transfer window: sends the measured offsets of the tools of the selected assembly to
// the control of a machine tool, over its own serial port or into a program file, through the
// template of the chosen CNC type (CncTemplateEngine) and the set-up of CncSetUp.TXT.
#include "cnc/CncSetUp.h"
#include "cnc/CncTemplate.h"
#include "forms/Controls.h"
#include "forms/Form.h"
#include "forms/LineList.h"
#include "serial/SerialPort.h"

class QComboBox;
class QPushButton;
class QRadioButton;

class TFrmCnc : public forms::Form {
    Q_OBJECT
public:
    explicit TFrmCnc(QWidget *parent = nullptr);
    ~TFrmCnc() override;

    // Handlers
    void FormCreate();
    void FormShow();
    void FormActivate();
    void FormClose();
    void StartCncClick();
    void StopCncClick();
    bool AttCncIKeyPress(int key);   // true: the key is swallowed (always)

    // Routines of the transfer
    void ParseCncSetupLine(int LineIndex);
    void SendCncText(const QString &Text);
    void RunCncTransfer();
    // True from SEND until the transfer has ended.
    bool Sending() const { return sending_; }

    // Controls
    forms::Panel *Msg1, *Msg2, *LblMacchina, *LblCnc, *AttMac, *PannelloInvio;
    QComboBox *AttCncI;
    QPushButton *StartCnc, *StopCnc, *CmdChiude;
    QRadioButton *RadioDisco, *RadioSeriale, *RadioTutto, *RadioPreset, *RadioSel;
    forms::LineList CncSetUp;   // hidden memo: CncSetUp.TXT
    forms::LineList CncDef;     // hidden rich edit: the template, processed in place
    forms::LineList CncFile;    // hidden rich edit: the merge file or the collected lines
    serial::Port PortCnc;

    // State of the transfer
    QString CncName;
    int CncSetupIndex = 0;
    CncSetupValueList CncSetupValues = ParseCncSetupValues(QString());
    bool CncPortOpen = false;
    bool CncRawOutput = false;
    bool CncStopRequested = false;
    bool CncSendEnabled = false;
    bool CncCollectOutput = false;

    static constexpr int ClosePauseMs = 1000;
    static inline const QString PortNotReadyText = QStringLiteral("Serial Port not ready!! ");

protected:
    void showEvent(QShowEvent *e) override;
    void changeEvent(QEvent *e) override;
    void closed() override { FormClose(); }
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildControls();
    void setIdle();
    void openPort();
    bool loadInto(forms::LineList &list, const QString &path, bool reportFailure);
    void saveOutput();
    // The message box of FormActivate gives the window back its activation; that one is not
    // the operator's.
    bool ignoreActivation_ = false;
    bool sending_ = false;
};

extern TFrmCnc *FrmCnc;
