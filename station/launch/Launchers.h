#pragma once
// What the launcher buttons of the main window do: the hand-off to the tool-tag program, the
// program named in EseguiQv.TXT, the calculator, the help and its contexts. Programs start
// through one process launcher and the help through one help launcher; tests install
// recording ones.
#include <QString>
#include <QStringList>
#include <vector>

class QObject;
class QWidget;

namespace launchers {

class ProcessLauncher {
public:
    virtual ~ProcessLauncher() = default;
    // Starts `program` (an absolute path) with no arguments and `workDir` as its working
    // directory, never through a shell and without waiting for it. Failures are silent.
    virtual void start(const QString &program, const QString &workDir) = 0;
};

class HelpLauncher {
public:
    virtual ~HelpLauncher() = default;
    // Opens the topic `context` of `helpFile`; a missing file is reported.
    virtual void showHelp(const QString &helpFile, int context) = 0;
};

// The report of a help file that is not there (%1: the file).
inline const QString HelpFileMissingText = QStringLiteral("Impossibile aprire il file della guida %1.");

// The launchers in use; the real ones unless a test installed others.
ProcessLauncher &processes();
HelpLauncher &help();
void setProcesses(ProcessLauncher *launcher);   // nullptr restores the real one
void setHelp(HelpLauncher *launcher);

// Records what would have been started or opened.
class RecordingLaunchers : public ProcessLauncher, public HelpLauncher {
public:
    struct Started {
        QString program, workDir;
    };
    struct Help {
        QString file;
        int context;
    };
    std::vector<Started> started;
    std::vector<Help> helps;
    void start(const QString &program, const QString &workDir) override { started.push_back({program, workDir}); }
    void showHelp(const QString &file, int context) override { helps.push_back({file, context}); }
};

class ScopedLaunchers {
public:
    ScopedLaunchers()
    {
        setProcesses(&record);
        setHelp(&record);
    }
    ~ScopedLaunchers()
    {
        setProcesses(nullptr);
        setHelp(nullptr);
    }
    RecordingLaunchers record;
};

inline const QString QuoteFile = QStringLiteral("QuoteRL.TXT");
inline const QString ToolTagProgram = QStringLiteral("Rifolio");
inline const QString HelpFile = QStringLiteral("VelmoraHelp.chm");

// One value of QuoteRL.TXT: fixed point, 3 decimals, at most 12 significant digits.
QString QuoteText(double value, QChar decimalSeparator);

// The tool-tag hand-off with the values shown on QuotaX and QuotaY: QuoteRL.TXT written in
// WorkDir, then Rifolio started from WorkDir, or the file deleted again when Rifolio is not
// there. A file that cannot be written is reported and nothing is started.
void HandOverToToolTag(double quotaX, double quotaY);

// Starts the program named in line 1 of EseguiQv.TXT; nothing when the file is missing.
void RunEseguiQv();

// The calculator: the first of these commands found on the search path is started.
const QStringList &CalculatorCommands();
void StartCalculator();

// A program name as the operator writes it: a path (relative ones from WorkDir) or a bare
// name looked for in WorkDir, then on the search path. Empty when there is none.
QString ResolveProgram(const QString &name);

// Help contexts: a control's own (see SetHelpContext), else that of its window by object or
// class name, looked up from the control outwards; 0 for none.
struct HelpContextEntry {
    const char *name;
    int context;
};
const std::vector<HelpContextEntry> &WindowHelpContexts();
void SetHelpContext(QWidget *control, int context);
int HelpContextOf(const QWidget *widget);
// Opens a topic of the main window's help file (by name, in the current directory).
void ShowHelpContext(int context);
// F1 anywhere in the application opens the topic of the focused control; the filter lives
// as long as `owner`.
void InstallHelpKey(QObject *owner);

} // namespace launchers
