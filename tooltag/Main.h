#pragma once
// The one window of the tool-tag program.
#include "TagFields.h"
#include "TagProtocol.h"
#include "serial/SerialPort.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QWidget>
#include <functional>
#include <memory>

// An edit with the form's enter, exit, key-press and double-click events. The key handler
// gets every typed character (Backspace, and the keys that delete, as 8), and each pasted one,
// and returns whether it passes; keys that only move always pass.
class TTagEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit TTagEdit(QWidget *parent = nullptr);
    std::function<void()> onEnter, onExit, onDblClick;
    std::function<bool(QChar)> onKeyPress;
protected:
    void focusInEvent(QFocusEvent *e) override;
    void focusOutEvent(QFocusEvent *e) override;
    void mouseDoubleClickEvent(QMouseEvent *e) override;
};

// A label with a double-click.
class TTagLabel : public QLabel {
    Q_OBJECT
public:
    explicit TTagLabel(QWidget *parent = nullptr) : QLabel(parent) {}
    std::function<void()> onDblClick;
protected:
    void mouseDoubleClickEvent(QMouseEvent *) override { if (onDblClick) onDblClick(); }
};

class TFrmMain : public QWidget {
    Q_OBJECT
public:
    explicit TFrmMain(QWidget *parent = nullptr);
    ~TFrmMain() override;

    void FormCreate();
    void FormShow();
    bool FormCloseQuery();   // false refuses the close
    bool FormClose();        // false: the settings could not be written, the window stays
    void TypeTxtEnter(TTagEdit *edit);
    void TypeTxtExit(TTagEdit *edit);
    void CheckTipoClick();
    void CmdSendClick();
    void CmdResetClick();
    void QuotaLDblClick();

    TTagEdit *TypeTxt, *SerialTxt, *PosiTxt, *VitaTxt, *VitaTot, *VitaUsa, *WearTxt, *SpeedTxt, *FeedTxt, *PowerTxt;
    QComboBox *SizeTxt;
    QCheckBox *CheckTipo, *CheckVita, *CheckLimite, *CheckSpeed, *CheckFeed, *CheckPower;
    QGroupBox *CmdCorrettori;
    QRadioButton *RadioCor1, *RadioCor2, *RadioCor3;
    TTagEdit *Ute1Ltxt, *Ute2Ltxt, *Ute3Ltxt, *Ute1RTxt, *Ute2RTxt, *Ute3Rtxt;
    QCheckBox *OkR1, *OkR2, *Okr3;
    TTagLabel *QuotaX, *QuotaL;
    QGroupBox *RadioRemoto;
    QRadioButton *RadioScrive, *RadioLegge;   // the items "Scrive Balluff" and "Legge Balluff"
    QPushButton *CmdSend, *CmdReset, *BitBtn1;
    std::unique_ptr<serial::Port> PortRifolio;

    QString WorkDir;
    bool TagDataChanged = false;
    bool SettingsChanged = false;
    tooltag::TagHead &head() { return *head_; }

    // The fields and switches as they stand, and filling the fields from a read tag.
    tooltag::ToolData data() const;
    tooltag::WriteSwitches switches() const;
    void setData(const tooltag::ToolData &d);
    void setCorrector(int index);   // -1: none chosen

protected:
    void closeEvent(QCloseEvent *e) override;
    void showEvent(QShowEvent *e) override;

private:
    void buildControls();
    void openHeadPort(const QString &description, bool haveDescription);
    QString fileInWorkDir(const QString &name) const;
    std::unique_ptr<tooltag::TagHead> head_;
    bool shown_ = false;
};

extern TFrmMain *FrmMain;
