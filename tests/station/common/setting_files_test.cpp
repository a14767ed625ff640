/*
 * Writes small setting files into a temporary work folder, calls the SettingFiles readers and
 * writers, and checks the values they leave in the shared Variabili or the exact bytes on disk.
 * The readers return nothing but success, so a test often puts a known value into Variabili first,
 * to tell a field that was overwritten from one that was left alone. Meaning goes by line number
 * throughout, which is why short files, empty lines and odd texts are tried. The camera file is
 * the exception in naming: its name is derived from the capture device.
 */
#include "common/SettingFiles.h"
#include "station/StationTestSupport.h"

#include <QDir>
#include <gtest/gtest.h>

using stationtest::WorkFolder;

namespace {

// All 22 lines, line n at index n-1. Neighbouring lines of the same kind differ, such as 0.001 and
// 0.002, so two fields read in the wrong order are noticed.
QStringList fullTaraQv()
{
    return {"0.001", "0.002", "I", "1", "35.5", "70", "3", "8", "2", "3", "0.0123", "0.0124", "Cam USB",
            "TRUE", "5", "7", "2", "FALSE", "TRUE", "riservato", "USB Serial Port", "TRUE"};
}

} // namespace

TEST(TaraQv, ReadsEveryLine)
{
    WorkFolder w;
    w.writeLines("TaraQv.TXT", fullTaraQv());
    ASSERT_TRUE(SettingFiles::ReadTaraQv());
    const TVariabili &v = Variabili;
    EXPECT_DOUBLE_EQ(v.AxisScaleD, 0.001);
    EXPECT_DOUBLE_EQ(v.AxisScaleL, 0.002);
    EXPECT_EQ(v.LanguageLetter, "I");
    EXPECT_DOUBLE_EQ(v.UnitFactor, 1);
    EXPECT_DOUBLE_EQ(v.LabelHeight, 35.5);
    EXPECT_DOUBLE_EQ(v.LabelWidth, 70);
    EXPECT_EQ(v.LabelsAcross, 3);
    EXPECT_EQ(v.LabelsDown, 8);
    EXPECT_EQ(v.ComPortIndex, 2);
    EXPECT_EQ(v.BaudIndex, 3);
    EXPECT_DOUBLE_EQ(v.MmPerPixelD, 0.0123);
    EXPECT_DOUBLE_EQ(v.MmPerPixelL, 0.0124);
    EXPECT_EQ(v.CaptureDeviceName, "Cam USB");
    EXPECT_TRUE(v.MirrorImage);
    EXPECT_EQ(v.LedLevel, "5");
    EXPECT_EQ(v.ExposureText, "7");
    EXPECT_EQ(v.ReticleResolution, 2);
    EXPECT_FALSE(v.UsePrimaryMonitor);
    EXPECT_TRUE(v.FullToolHandling);
    EXPECT_EQ(v.SettingsLine20, "riservato");
    EXPECT_EQ(v.HwDeviceDescription, "USB Serial Port");
    EXPECT_TRUE(v.NewProtocol);
}

TEST(TaraQv, MissingShortAndOddFilesKeepTheDefaults)
{
    WorkFolder w;
    // Without the file the reader reports false and changes nothing, so the checks below see the
    // defaults.
    EXPECT_FALSE(SettingFiles::ReadTaraQv());
    EXPECT_EQ(Variabili.ComPortIndex, 1);
    EXPECT_EQ(Variabili.ReticleResolution, 1);
    EXPECT_DOUBLE_EQ(Variabili.AxisScaleD, 0);

    // 21 lines: no line 22; "true" is not TRUE; a line 17 that is no integer keeps the value.
    QStringList l = fullTaraQv();
    l.removeLast();
    l[13] = "true";
    l[16] = "2.5";
    // A decimal comma is not accepted: "1,5" reads as 0, not as 1 or 1.5.
    l[0] = "1,5";
    w.writeLines("TaraQv.TXT", l);
    Variabili.NewProtocol = true;
    ASSERT_TRUE(SettingFiles::ReadTaraQv());
    EXPECT_FALSE(Variabili.NewProtocol);
    EXPECT_FALSE(Variabili.MirrorImage);
    EXPECT_EQ(Variabili.ReticleResolution, 1);
    EXPECT_DOUBLE_EQ(Variabili.AxisScaleD, 0);

    // A short file: the lines it lacks read as empty, 0 or false, line 17 too.
    Variabili.ReticleResolution = 1;
    Variabili.HwDeviceDescription = "old";
    w.writeLines("TaraQv.TXT", fullTaraQv().mid(0, 9));
    ASSERT_TRUE(SettingFiles::ReadTaraQv());
    EXPECT_EQ(Variabili.ComPortIndex, 2);
    EXPECT_EQ(Variabili.ReticleResolution, 0);
    EXPECT_EQ(Variabili.HwDeviceDescription, QString());
    EXPECT_EQ(Variabili.CaptureDeviceName, QString());

    // Garbage bytes never crash and give zero values.
    w.write("TaraQv.TXT", QByteArray("\xff\xfe\x00\x01garbage\n\n\x81", 14));
    // The length 14 is passed with the bytes because one of them is zero and would otherwise end
    // the text early. The reader still succeeds, and lines that make no sense or are absent give
    // zero or empty values.
    EXPECT_TRUE(SettingFiles::ReadTaraQv());
    EXPECT_DOUBLE_EQ(Variabili.AxisScaleL, 0);
    EXPECT_EQ(Variabili.HwDeviceDescription, QString());
}

TEST(TaraQv, WritesLinesOneToTwentyOneExactly)
{
    WorkFolder w;
    TaraQvValues t;
    t.AxisScaleD = 0;     // 0 becomes 1.0
    t.AxisScaleL = 0.0005;
    t.LanguageLetter = "U";
    t.UnitFactor = 25.4;
    t.LabelHeight = 0;
    t.LabelWidth = 70;
    t.LabelsAcross = 0;   // 0 becomes 1
    t.LabelsDown = 8;
    // Zero is a real choice here, the offline start, and is written unchanged.
    t.PortChoice = 0;
    t.BaudChoice = 2;
    t.MmPerPixelD = 0.01;
    t.MmPerPixelL = -0.01;
    t.CaptureDeviceName = "Cam";
    t.MirrorImage = true;
    t.LedLevel = "9";
    // Still written as an empty line. Without it all later lines would move up by one and be read
    // into the wrong fields.
    t.ExposureText = "";
    t.ReticleResolution = 3;
    t.UsePrimaryMonitor = false;
    t.FullToolHandling = true;
    t.SettingsLine20 = "kept as read";
    t.HwDeviceDescription = QString::fromUtf8("Adattatore è");
    ASSERT_TRUE(SettingFiles::WriteTaraQv(t));
    // Real numbers have a blank or a minus in front, 15 significant digits and an exponent of four
    // digits: 25.4 becomes " 2.54000000000000E+0001". Lines end in CR LF, and the accented letter
    // is the single byte E8, not the two bytes of UTF-8.
    const QByteArray expected =
        " 1.00000000000000E+0000\r\n 5.00000000000000E-0004\r\nU\r\n 2.54000000000000E+0001\r\n"
        " 1.00000000000000E+0000\r\n 7.00000000000000E+0001\r\n1\r\n8\r\n0\r\n2\r\n"
        " 1.00000000000000E-0002\r\n-1.00000000000000E-0002\r\nCam\r\nTRUE\r\n9\r\n\r\n3\r\nFALSE\r\nTRUE\r\n"
        "kept as read\r\nAdattatore \xe8\r\n";
    EXPECT_EQ(w.read("TaraQv.TXT"), expected);

    // What was written reads back (line 22 absent: old controller until the probe says otherwise).
    ASSERT_TRUE(SettingFiles::ReadTaraQv());
    // The reader copes with the blank in front of the number and with the long exponent.
    EXPECT_DOUBLE_EQ(Variabili.UnitFactor, 25.4);
    EXPECT_EQ(Variabili.HwDeviceDescription, QString::fromUtf8("Adattatore è"));
    EXPECT_FALSE(Variabili.NewProtocol);
}

TEST(TimerFiles, IntervalsAndDefaults)
{
    WorkFolder w;
    // Neither file exists yet, so both calls must leave usable intervals behind.
    SettingFiles::ReadRtc();
    SettingFiles::ReadTimeLuce();
    EXPECT_EQ(Variabili.PollInterval, 150);
    EXPECT_EQ(Variabili.LampOffDelay, 1800000);
    w.writeLines("Rtc.TXT", {"200"});
    w.writeLines("TimeLuce.TXT", {"60000"});
    SettingFiles::ReadRtc();
    SettingFiles::ReadTimeLuce();
    EXPECT_EQ(Variabili.PollInterval, 200);
    EXPECT_EQ(Variabili.LampOffDelay, 60000);
}

TEST(Orienta, ReadKeepsAnyValueWriteCreatesTheFile)
{
    WorkFolder w;
    EXPECT_FALSE(SettingFiles::ReadOrienta());
    EXPECT_EQ(Variabili.Orientation, 1);
    w.writeLines("Orienta.TXT", {"7"});
    EXPECT_TRUE(SettingFiles::ReadOrienta());
    // The reader does no range check, so whoever uses the orientation has to cope with values
    // outside 1 to 6.
    EXPECT_EQ(Variabili.Orientation, 7);
    Variabili.Orientation = 4;
    ASSERT_TRUE(SettingFiles::WriteOrienta());
    // The earlier "7" is replaced, not added to.
    EXPECT_EQ(w.read("Orienta.TXT"), QByteArray("4\r\n"));
}

TEST(LanguageFiles, TablesFilledAndCut)
{
    WorkFolder w;
    Variabili.LanguageLetter = "I";
    // Both files are made longer than needed, 150 and 100 lines, to show that surplus lines do no
    // harm.
    QStringList msgs, hints;
    for (int i = 0; i < 150; ++i) msgs << QString("m%1").arg(i);
    for (int i = 0; i < 100; ++i) hints << QString("h%1").arg(i);
    w.writeLines("ITesto.TXT", msgs);
    w.writeLines("ITestoH.TXT", hints);
    // A marker in the entry just past the last hint that is read. It would turn into "h80" if the
    // reader went one line further.
    Variabili.HintTexts[80] = "untouched";
    SettingFiles::ReadLanguageFiles();
    EXPECT_EQ(Variabili.MessageTexts[0], "m0");
    EXPECT_EQ(Variabili.MessageTexts[140], "m140");
    EXPECT_EQ(Variabili.HintTexts[79], "h79");
    EXPECT_EQ(Variabili.HintTexts[80], "untouched");   // at most 80 hint lines are read

    // A missing language empties the first 132 and 71 entries and leaves the rest.
    Variabili.LanguageLetter = "X";
    // No files exist for the letter "X". The message entries 0 to 131 and the hint entries 0 to 70
    // are emptied, so the entries after them still show the texts of the previous language.
    SettingFiles::ReadLanguageFiles();
    EXPECT_EQ(Variabili.MessageTexts[131], QString());
    EXPECT_EQ(Variabili.MessageTexts[132], "m132");
    EXPECT_EQ(Variabili.HintTexts[70], QString());
    EXPECT_EQ(Variabili.HintTexts[71], "h71");
}

TEST(LanguageFiles, ShippedFilesHaveTheTablesSizes)
{
    WorkFolder w;
    for (const char *name : {"ITesto.TXT", "ITestoH.TXT", "UTesto.TXT", "UTestoH.TXT"}) {
        w.copyData(name);
        if (!w.exists(name)) GTEST_SKIP() << "language files not shipped yet";
        const QByteArray b = w.read(name);
        // "H." occurs in the names of the hint files but not in those of the message files, so it
        // picks the expected number of lines. Counting CR LF pairs also requires the last line to
        // be ended.
        EXPECT_EQ(b.count("\r\n"), QByteArray(name).contains("H.") ? 81 : 141) << name;
    }
    Variabili.LanguageLetter = "I";
    SettingFiles::ReadLanguageFiles();
    EXPECT_FALSE(Variabili.MessageTexts[79].isEmpty());
    EXPECT_FALSE(Variabili.HintTexts[17].isEmpty());
}

TEST(CameraSettingsFile, ReadWriteAlsoForDeviceNamesWithPaths)
{
    WorkFolder w;
    Variabili.CaptureDeviceName = "Cam 1";
    QStringList l{"header"};
    for (int i = 1; i <= 9; ++i) l << QString::number(i);
    l << "header";
    for (int i = 11; i <= 19; ++i) l << QString::number(i);
    l << "1";
    w.writeLines("Cam 1.TXT", l);
    SettingFiles::ReadCameraSettings();
    EXPECT_EQ(Variabili.CaptureSettings[0], 1);
    EXPECT_EQ(Variabili.CaptureSettings[8], 9);
    EXPECT_EQ(Variabili.ViewSettings[0], 11);
    EXPECT_EQ(Variabili.CameraRoll, 1);
    ASSERT_TRUE(SettingFiles::WriteCameraSettings());
    const QByteArray b = w.read("Cam 1.TXT");
    // The header texts are not checked when reading, as plain "header" was accepted, but the
    // writer puts its own in their place.
    EXPECT_TRUE(b.startsWith("parametri taratura telecamera\r\n1\r\n"));
    EXPECT_TRUE(b.contains("\r\nparametri visualizza analogico\r\n11\r\n"));
    // The last view value 19 is followed by the roll on the final line.
    EXPECT_TRUE(b.endsWith("19\r\n1\r\n"));

    // A device named by a path keeps its settings in a file of the work folder whose name has
    // the separators replaced, and the file is read back at the next start.
    struct Case {
        const char *device, *file;
    } cases[] = {{"/dev/video0", "_dev_video0.TXT"},
                 {"/dev/v4l/by-id/usb-Cam-video-index0", "_dev_v4l_by-id_usb-Cam-video-index0.TXT"},
                 {"../outside", ".._outside.TXT"},
                 {"..\\up\\cam", ".._up_cam.TXT"}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.device);
        Variabili.CaptureDeviceName = c.device;
        // Slashes and backslashes each become "_" while dots stay, so "../outside" gives
        // ".._outside.TXT", an ordinary name inside the work folder.
        EXPECT_EQ(SettingFiles::CameraSettingsPath(), w.file(c.file));
        Variabili.CaptureSettings = {5, 6, 7, 8, 9, 10, 11, 1, -4};
        Variabili.ViewSettings = {21, 22, 23, 24, 25, 26, 27, 0, -2};
        Variabili.CameraRoll = 1;
        ASSERT_TRUE(SettingFiles::WriteCameraSettings());
        // Cleared between writing and reading, so the values compared below can have come only
        // from the file.
        Variabili.CaptureSettings.fill(0);
        Variabili.ViewSettings.fill(0);
        Variabili.CameraRoll = 0;
        SettingFiles::ReadCameraSettings();
        EXPECT_EQ(Variabili.CaptureSettings, (std::array<int, 9>{5, 6, 7, 8, 9, 10, 11, 1, -4}));
        EXPECT_EQ(Variabili.ViewSettings[8], -2);
        EXPECT_EQ(Variabili.CameraRoll, 1);
    }
    // One level above the work folder is where an unreplaced "../" would have put the file.
    EXPECT_FALSE(QFile::exists(w.path() + "/../outside.TXT"));
    EXPECT_FALSE(QFile::exists(w.path() + "/../_outside.TXT"));
    // "Cam 1.TXT" and one file for each of the four devices make five. The hidden flag is needed
    // because two of the names begin with a dot, which hides them on Unix; without it they would
    // not be counted.
    EXPECT_EQ(QDir(w.path()).entryList({"*.TXT"}, QDir::Files | QDir::Hidden).size(), 5);
}
