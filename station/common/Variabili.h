#pragma once
// Program-wide state of the station, shared by every window. Start values are those the
// program has before start-up and the setting files change them.
#include <QString>
#include <array>

inline constexpr int MessageTextCount = 141;
inline constexpr int HintTextCount = 81;
inline constexpr int ProfilePointCount = 376;

struct TVariabili {
    // Program
    QString WorkDir;
    QString ProgramTitle = QStringLiteral("Velmora 1.51  by Zenk System 2023");
    QString ExeFileName;

    // Link to the controller
    int ComPortIndex = 1;          // 0 = offline
    bool NewProtocol = false;
    bool ReplyReceived = true;

    // Axes
    bool AxisDReferenced = false;
    bool AxisLReferenced = false;
    double RawD = 0, RawL = 0;
    double PrevRawD = 0, PrevRawL = 0;
    double MeasuredD = 0, MeasuredL = 0;
    double OffsetD = 0, OffsetL = 0;
    bool RadiusMode = false;
    bool SettingsOpen = false;
    bool SettingsDirty = false;    // a value of the settings window was changed

    // Picture
    int Orientation = 1;
    int FrameCentreX = 512, FrameCentreY = 384;
    int EdgeColumn = 512, EdgeRow = 384;
    double EccentricHeight = 0;
    int OuterColumn = 0;
    std::array<int, 5> PointPixelX{0, -1, -1, -1, 0};   // entries 1 to 4
    std::array<int, 5> PointPixelY{0, -1, -1, -1, 0};
    int TangentClickState = 0;
    int CircleClickState = 0;                 // right clicks of the three-point circle, 0..6
    bool CapturePointSet = false;             // a capture point was clicked
    int CapturePointX = 0, CapturePointY = 0; // column and row margins taken from it
    int DistancePointIndex = 1;
    bool SnapshotRequested = false;
    bool ProfileCaptureActive = false;
    double AngleTemplateDeg = 30;
    double CircleTemplateRadiusPx = 0;
    bool AngleTemplateOn = false, CircleTemplateOn = false;
    std::array<int, ProfilePointCount> ProfileColumns{};
    std::array<int, ProfilePointCount> ProfileRows{};

    // Selection and editing
    QString SelectedMachine, SelectedAssembly, SelectedTool;
    // No machine, assembly or tool selected.
    void ClearSelection()
    {
        SelectedMachine.clear();
        SelectedAssembly.clear();
        SelectedTool.clear();
    }
    bool EditPanelDirty = false;
    QString EditPictureFile;
    int StoreRecordId = 0;         // ID of the tool store record last shown
    int LabelColumn = -1, LabelRow = -1;
    QString CncFileDir;

    // Station settings (TaraQv.TXT)
    double AxisScaleD = 0, AxisScaleL = 0;
    QString LanguageLetter;
    double UnitFactor = 0;
    double LabelHeight = 0, LabelWidth = 0;
    int LabelsAcross = 0, LabelsDown = 0;
    int BaudIndex = 0;
    double MmPerPixelD = 0, MmPerPixelL = 0;
    QString CaptureDeviceName;
    bool MirrorImage = false;
    QString LedLevel;
    QString ExposureText;
    int ReticleResolution = 1;
    bool UsePrimaryMonitor = false;
    bool FullToolHandling = false;
    QString SettingsLine20;
    QString HwDeviceDescription;

    // Timers (Rtc.TXT, TimeLuce.TXT)
    int PollInterval = 150;
    int LampOffDelay = 1800000;

    // Camera settings file
    std::array<int, 9> CaptureSettings{};
    std::array<int, 9> ViewSettings{};
    int CameraRoll = 0;

    // Language tables
    std::array<QString, MessageTextCount> MessageTexts{};
    std::array<QString, HintTextCount> HintTexts{};
};

extern TVariabili Variabili;

// Back to the start values (tests).
inline void ResetVariabili() { Variabili = TVariabili{}; }
