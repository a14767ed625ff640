#pragma once
// The main window of the station.
#include "forms/Controls.h"
#include "forms/LineList.h"
#include "forms/Painted.h"
#include "forms/Timer.h"
#include "picture/FrameHandler.h"
#include "picture/MeasuringOverlays.h"
#include "picture/VideoChain.h"
#include "records/StationDatabases.h"
#include "serial/SerialPort.h"
#include "windows/ArchiveEdits.h"
#include "windows/MainWindowLink.h"
#include "windows/ToolListBox.h"

#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QPoint>
#include <QScrollBar>
#include <QSize>
#include <QWidget>
#include <functional>
#include <memory>
#include <vector>

namespace video { class TILSegmentGauge; class TILLinearGauge; class VideoView; }
class QFrame;
class QLineEdit;
class QSpinBox;
struct ToolRecordValues;

// The tool view (VisUte, and the pause picture over it): 4:3, low enough for the main window to
// lie whole on a 1366 x 768 screen, and clear of the mode buttons at its right.
inline constexpr QPoint ToolViewPlace{8, 41};
inline constexpr QSize ToolViewSize{856, 642};

// A picture control (stretched) with a click, painted by its parent.
using TImage = forms::Image;

// A display label with a double-click.
class TDisplay : public forms::Panel {
    Q_OBJECT
public:
    explicit TDisplay(QWidget *parent = nullptr) : forms::Panel(parent) {}
    std::function<void()> onDblClick;
protected:
    void mouseDoubleClickEvent(QMouseEvent *) override { if (onDblClick) onDblClick(); }
};

class TFormMain : public QWidget, public MainWindowLink {
    Q_OBJECT
public:
    explicit TFormMain(QWidget *parent = nullptr);
    ~TFormMain() override;

    // Start-up, close query and shutdown
    void FormCreate();
    void FormShow();
    bool FormCloseQuery();
    void FormClose();
    void CmdFineClick();
    void RemoveFromStatus(const QString &text);
    // The window closes without asking (the handshake's exits, tests).
    void CloseWithoutQuery();
    // Ends the program at once, without the close query and without the shutdown sequence
    // (the handshake's failure exits, which free the components themselves).
    void EndWithoutShutdown();
    bool shutdownDone() const { return shutdownDone_; }
    // True when start-up reached its end (a database error stops it earlier).
    bool createCompleted() const { return createCompleted_; }

    // Toolbar and mode buttons
    forms::SpeedButton *CMdMacchina, *CmdMagazzino, *CmdDIretta, *CmdHome, *CmdPrint, *CmdVisTool, *CmdImposta,
        *CmdBalluff, *CmdExe, *CmdAutocad, *CmdCalc, *CmdHelp, *CmdModifica, *CmdCancella, *CmdInserisce,
        *CmdClear, *CmdInvioCnc, *CmdFissa, *CmdEccentrico, *CmdZoom, *CmdDistanza, *CmdScaricaMaga, *CmdOk,
        *CmdAnnulla, *CmdFine, *CmdAngolo, *CmdDigitale, *CmdTangenza, *CmdProfilo, *CmdCattura,
        *CmdSalvaFileBmp, *CmdGon, *CmdBmp, *CmdOpenBmp, *CmdTele, *ConCamera;
    // Orientation buttons (one group)
    forms::SpeedButton *CmdAltoDx, *CmdBassoDX, *CmdCentroDX, *CmdAltoSx, *CmdBassoSx, *CmdCentroSx;
    forms::SpeedButton *orientationButton(int orientation) const;   // 1..6, nullptr otherwise

    // Status panels
    forms::Panel *Stato, *StatoOrienta, *StatoT, *StatoOrientaT;
    // Axis display
    forms::Label *LblQx, *LblQy, *LblNero, *LblQxT, *LblQyT;
    TDisplay *VisMacchina, *VisMacchinaT;
    video::TILSegmentGauge *QuotaX = nullptr, *QuotaY = nullptr, *QuotaXT = nullptr, *QuotaYT = nullptr;
    // Pictures and panels
    TImage *Image1, *DemoImage, *ImmaginePausa;
    QWidget *Panel1, *VisqT, *PnlComUte, *InserisceCambia;
    QScrollBar *SizeTele;
    // Tool list and its menu
    QListWidget *ListaTabella;
    QMenu *MenuTabella;
    QAction *DistUte, *DistPreset;
    // Timers
    forms::Timer *RtCk, *TimerLuce;
    // The controller's port
    std::unique_ptr<serial::Port> ComPort2;

    // Video chain and views
    void SetUpVideoChain();              // resize and mirror stages, at creation
    void ApplyCameraSettingsAtStart();   // CaptureSettings and CameraRoll to the camera
    void LoadGoniometerPicture();
    void SetCaptureDevice();             // the camera's device := CaptureDeviceName
    void EnableCamera();
    void FreeFrameFilter();
    void CloseCamera();
    void SetGaugesVisible(bool on);      // QuotaX, QuotaY
    void SetGaugeDigits(int decimals);
    void SetLiveViewVisible(bool on);    // VisTele
    video::VideoView *VisTele = nullptr, *VisZoom = nullptr, *VisUte = nullptr;
    video::TILLinearGauge *Fuoco = nullptr, *DistanzaR = nullptr, *DistanzaL = nullptr;
    QLineEdit *RotGon = nullptr, *RotBmp = nullptr, *Ezoom = nullptr;
    QSpinBox *UdGon = nullptr, *UdBmp = nullptr, *UdZoom = nullptr;
    forms::Panel *LblFileBmp = nullptr;
    void SizeTeleChange();
    void CmdTeleClick();
    void ConCameraClick();
    void CmdVisToolClick();
    void CmdOpenBmpClick();
    void CmdBmpClick();
    void UdBmpChangingEx(int newValue);
    void UdZoomChangingEx(int newValue);
    void UdGonChangingEx(int newValue);
    void ApplyPictureSettings(const std::array<int, 9> &set);   // with CameraRoll
    // Frame handler: FrameModes is changed under its FrameModesLock together with the controls.
    FrameModesRecord FrameModes;
    FrameResultsMailbox FrameResultsBox;
    MeasuringOverlays Overlays;          // the drawing steps of FrameHandling
    FrameHandler FrameHandling{&Overlays};
    // Declared after what the frame handler uses, so it is destroyed first: its worker
    // stops before the handler's state goes.
    std::unique_ptr<VideoChain> Chain;
    void VLGenericFilter1ProcessData(const video::Frame &in, video::Frame &out, bool &sendOutput);
    void ApplyFrameResults();            // main thread: newest results, then the one-shot items
    void SyncFrameModes();               // the record := the controls and Variabili (not the requests)
    void ApplyValuePanels(const FrameResults &r);   // ValoreM1..3
    void SnapshotDelivered(const SnapshotPicture &shot);
    void ProfileCaptureDelivered(const CapturedProfile &profile);
    void CmdEccentricoClick();
    void CmdAltoDxClick();
    void CmdBassoDXClick();
    void CmdCentroDXClick();
    void CmdAltoSxClick();
    void CmdBassoSxClick();
    void CmdCentroSxClick();
    void buildVideoControls();
    void setOrientationByButton(int orientation);

    // Measuring overlays and modes
    void buildModeControls();            // at creation, with the video controls
    forms::Panel *ValoreM1 = nullptr, *ValoreM2 = nullptr, *ValoreM3 = nullptr;   // under VisTele
    QMenu *MenuAngolo = nullptr;         // drop-down of CmdAngolo
    QAction *gradi15 = nullptr, *gradi30 = nullptr, *gradi45 = nullptr, *gradi60 = nullptr, *GradiTAs = nullptr,
            *DeleteAng = nullptr, *N1 = nullptr, *R021 = nullptr, *R041 = nullptr, *R081 = nullptr, *R101 = nullptr,
            *R121 = nullptr, *R141 = nullptr, *R201 = nullptr, *CerchioTas = nullptr, *DeleteCer = nullptr;
    int MouseFrameX = 0, MouseFrameY = 0;   // last mouse position over VisTele, frame pixels
    void CmdFissaClick();
    void CmdProfiloClick();
    void CmdCatturaClick();
    void CmdTangenzaClick();
    void CmdAngoloClick();
    void CmdGonClick();
    void gradi15Click();
    void gradi30Click();
    void gradi45Click();
    void gradi60Click();
    void GradiTAsClick();
    void DeleteAngClick();
    void R021Click();
    void R041Click();
    void R081Click();
    void R101Click();
    void R121Click();
    void R141Click();
    void R201Click();
    void CerchioTasClick();
    void DeleteCerClick();
    void VisTeleMouseDown(Qt::MouseButton Button, int X, int Y);   // X, Y in VisTele's pixels
    void VisTeleMouseMove(int X, int Y);
    void RotBmpKeyPress(QChar &Key);     // RotBmp and Ezoom
    void RotGonKeyPress(QChar &Key);
    // FilterZoom's event, on the thread that delivers the frame handler's output.
    void FilterZoomProcessData(const video::Frame &in, video::Frame &out, bool &sendOutput);
    void ApplyZoomView(int left);        // main thread: -1 hides VisZoom
    void SwitchEccentricOff();           // CmdEccentrico up, image 18, its hint out of the status
    void SetCrossHairHint();             // CmdFissa's hint by its state, in front of the status
    void PutHintInStatus(forms::SpeedButton *b, bool on);
    void SetAngleTemplate(double degrees);
    void SetCircleTemplate(double millimetres);
    void TemplatesOff();
    // The record := the controls and Variabili, as a change by the main thread: results of
    // frames drawn before no longer set the value panels or the template radius.
    void ChangeFrameModes(const std::function<void(::FrameModes &)> &alsoChange = {});
    void FillFrameModes(::FrameModes &m);   // the record's fields that follow controls and Variabili
    uint64_t PanelGeneration = 0;

    // Handshake, referencing and axis poll
    void RtCkTimer();
    void PollMeasuringMachine();
    void TimerLuceTimer();
    void ImmaginePausaClick();           // Image1 and ImmaginePausa
    void CmdHomeClick();
    void VisMacchinaDblClick();
    class MachinePoll &Machine();        // their logic, on the window's controls
    std::shared_ptr<class MachinePoll> MachinePoll_;
    std::shared_ptr<class MachineWindow> MachineEffects_;

    // Launchers and tool-tag hand-off
    void CmdBalluffClick();
    void CmdExeClick();
    void CmdCalcClick();
    void CmdHelpClick();
    void CmdImpostaClick();
    void SetUpLaunchers();               // the five buttons, the help contexts and F1

    // Databases and tool list
    bool OpenDatabases();                // false: start-up stops
    void BuildEmptyToolList();
    void CloseTables();
    StationDatabases Databases;
    dataset::Connection &DataUtensili = Databases.DataUtensili;
    dataset::Connection &DataMacchina = Databases.DataMacchina;
    dataset::Connection &DataCosti = Databases.DataCosti;
    dataset::Table &TabellaUtensili = Databases.TabellaUtensili;
    dataset::Table &TabellaMacchina = Databases.TabellaMacchina;
    dataset::Table &TabellaCosti = Databases.TabellaCosti;
    ToolListBox *ListaTabellaBox = nullptr;   // drawing and events of ListaTabella
    QWidget *PannelloDB = nullptr;            // the selected record's picture beside the list
    TImage *ImmagineDB = nullptr;
    bool ListDragging = false;
    void BuildToolTree(const QString &Machine, const QString &Assembly);
    void DecodeListSelection();
    bool LocateToolRecord(const QString &Machine, const QString &Assembly, const QString &Tool);
    void ListaTabellaMouseUp(Qt::MouseButton Button);
    void ListaTabellaDblClick();
    void ListaTabellaDrawItem(QPainter &Canvas, int Index, const QRect &Rect, bool Selected);
    void ListaTabellaDragOver(QObject *Source, bool &Accept);
    void ListaTabellaEndDrag(QObject *Target);

    // CNC transfer
    forms::LineList TempLista;   // hidden memo: the tool blocks of the selected assembly, six lines a tool

    // Snapshot, profile capture and DXF
    void SetUpCapture();                 // the buttons' handlers
    void CmdSalvaFileBmpClick();
    void CmdAutocadClick();
    void WriteProfileDxf();              // main thread, once per completed capture
    QString SalvaBmpFileName;            // the picture save dialog's file name and filter
    int SalvaBmpFilterIndex = 1;
    QString SaveDxfFileName;             // the DXF save dialog's file name
    int DxfStepX = 3, DxfStepY = 3;      // set by the DXF options window's OK
    bool DxfRealUnits = false;
    void StartProfileCapture(int stepX, int stepY, bool realUnits) override;

    // Settings window
    // A command to the controller with the poll timer paused for its time.
    void SendPausingPoll(const QString &command) override;
    // The calibration's start: CmdFissa released (the edge is followed), offsets 0, no machine.
    void PrepareReticleCalibration() override;
    // Values the settings window just saved that act at once: the gauges' decimals and the
    // frame handler's millimetres per pixel.
    void ApplySavedSettings() override;
    void ShowCameraDialog(CameraDialog kind) override;

    // What the other windows take from the main window
    QWidget *Window() override { return this; }
    dataset::Table &ToolTable() override { return TabellaUtensili; }
    dataset::Table &MachineTable() override { return TabellaMacchina; }
    dataset::Table &StoreTable() override { return TabellaCosti; }
    forms::LineList &ToolBlocks() override { return TempLista; }
    video::Capture *Camera() override;
    forms::Timer *PollTimer() override { return RtCk; }

    // Machines archive
    void CMdMacchinaClick();             // the archive window, modal, with the fixed cross-hair

    // Distance panel and manual zero
    void buildDistanceControls();        // at creation, with the mode controls
    QFrame *VisDistanza = nullptr;       // the distance panel, hidden at start
    forms::Panel *LblP1d = nullptr, *LblP1L = nullptr, *LblD1 = nullptr, *LblA1 = nullptr, *LblP2d = nullptr,
                 *LblP2L = nullptr, *LblD2 = nullptr, *LblA2 = nullptr, *LblP3D = nullptr, *LblP3L = nullptr,
                 *LblD3 = nullptr, *LblA3 = nullptr, *LblC1d = nullptr, *LblC1L = nullptr, *LblRaggio = nullptr;
    forms::SpeedButton *CmdPOk = nullptr;   // takes a point from the gauges (tool mode)
    QMenu *MenuDistanza = nullptr;       // drop-down of CmdDistanza: DistUte, DistPreset (radio items)
    QLineEdit *EditMisuraDirD = nullptr, *EditMisuraDirL = nullptr;   // the manual zero edits
    std::array<double, 4> DistancePointD{}, DistancePointL{};         // entries 1 to 3
    void CmdDistanzaClick();
    void DistUteClick();
    void DistPresetClick();
    void CmdPOkClick();
    void VisTeleClick();
    void EvaluateThreePoints();
    void QuotaXDblClick();
    void QuotaYDblClick();
    void EditMisuraDirDKeyPress(QChar &Key);
    void EditMisuraDirLKeyPress(QChar &Key);
    void LblQxClick();                   // LblQx and LblQxT
    void ShowDistancePanel();            // shown, labels emptied, points 1..3 unset, index 1
    void TakeDistancePoint(double d, double l, int pixelX, int pixelY);
    void OpenZeroEdit(QLineEdit *edit);
    void ZeroEditKeyPress(QLineEdit *edit, QChar &Key, bool axisD);

    // Label and tool-list printing
    void CmdPrintClick();
    void BeginLabels();
    void PrintLabel(const QString &Tool, const QString &DText, const QString &LText, const QString &Letter);
    void BeginToolList();
    void PrintListHeader();
    void PrintToolLine(int ToolNumber, const QString &Comment, double D, double L, const QString &Model,
                       const QString &Machine, const QString &Letter);
    void EndPrinting();
    // The texts of the edit panel's EditUtensile, EditQuotaX and EditQuotay for the single
    // label; the tool edit panel sets it (empty texts until then).
    std::function<void(QString &Tool, QString &DText, QString &LText)> ReadLabelEdits;
    class ToolPrinting &Printing();      // the jobs' layout state (Hlinea, Hstampato, ...)
    std::shared_ptr<class ToolPrinting> Printing_;

    // Tool store archive
    void CmdMagazzinoClick();            // the store window, modal, in normal use on the first record

    // Tool edit panel
    void buildEditPanel();               // at creation, with the tool list
    QLineEdit *EditMacchina = nullptr, *EditUtensile = nullptr, *EditAttacco = nullptr, *EditQuotaX = nullptr,
              *EditQuotay = nullptr, *EditQuantita = nullptr, *EditCommento = nullptr, *EditModello = nullptr;
    forms::Panel *LblMacchina = nullptr, *LblUtensile = nullptr, *LblAttacco = nullptr, *LblQuotaX = nullptr,
                 *LblQuotaY = nullptr, *LblQuantita = nullptr, *LblCommento = nullptr, *LblModello = nullptr,
                 *LblImmagine = nullptr;
    QWidget *PannelloImmagine = nullptr;
    TImage *ImmagineCrea = nullptr;
    TImage *ImmagineSup = nullptr;       // hidden: the placeholder picture
    class QComboBox *SceltaMacchina = nullptr;
    bool EditModifyMode = false;         // the open panel edits the selected record
    void CmdInserisceClick();
    void CmdModificaClick();
    void CmdOkClick();
    void CmdAnnullaClick();
    void CmdCancellaClick();
    void CmdClearClick();
    void CmdDIrettaClick();
    void CmdInvioCncClick();
    void CmdScaricaMagaClick();
    void EditMacchinaEnter(QLineEdit *edit);   // EditMacchina, EditAttacco, EditQuantita, EditCommento, EditModello
    void EditMacchinaExit(QLineEdit *edit);    // EditMacchina, EditAttacco, EditQuantita, EditCommento
    void EditModelloExit();
    void EditMacchinaKeyPress(QChar &Key);
    void EditAttaccoKeyPress(QChar &Key);
    void EditCommentoKeyPress(QChar &Key);     // EditCommento and EditModello
    void EditUtensileKeyPress(QChar &Key);
    void EditQuantitaKeyPress(QChar &Key);
    void EditQuotaXKeyPress(QChar &Key);
    void EditQuotaYKeyPress(QChar &Key);
    void EditQuotaXDblClick();
    void EditQuotaYDblClick();
    void ImmagineCreaClick();
    // The panel as the record to write; ImmagineDB takes the panel's picture. A D, L or
    // quantity text that is no number is reported: false.
    bool CopyEditPanelToRecord(ToolRecordValues &record);
    void CloseEditPanel();
    // The question before the panel is replaced or closed; false: keep it (answered No).
    bool AskDiscardEditPanel();

protected:
    void closeEvent(QCloseEvent *e) override;
    void showEvent(QShowEvent *e) override;
    void wheelEvent(QWheelEvent *e) override;   // FormMouseWheel: handled and ignored

private:
    void buildControls();
    void placeWindow();
    void applyHints();
    void startOffline();
    void openControllerPort();
    void offlineFallback();
    void setOrientationFromFile(bool fileFound);
    bool shown_ = false;
    bool shutdownDone_ = false;
    bool skipQuery_ = false;
    bool createCompleted_ = false;
    // The panel edits' focus and double-click handlers; last member, so they end before the
    // members they use while the base class takes the focus out of an edit.
    EditFocusWatch panelFocusWatch_;
};

extern TFormMain *FormMain;

// Where the main window opens: monitor 0 when there is one monitor or the primary one is asked
// for, else monitor 1, 30 pixels below its top.
QPoint MainWindowPosition(const QList<QRect> &monitors, bool usePrimaryMonitor);
