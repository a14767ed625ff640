/*
 * Starts outside programs and opens the help for the main window's buttons and the F1 key.
 * Programs and help go through processes() and help(), which return an installed launcher or else
 * the real one. File and program names are resolved against Variabili.WorkDir, except the help
 * file, which is taken from the current directory. For F1, an application-wide filter finds the
 * context of the focused control by walking up its parents and passes it to the help launcher.
 */
#include "launch/Launchers.h"

#include "common/Variabili.h"
#include "forms/DialogService.h"
#include "forms/NumberText.h"
#include "forms/TextFile.h"

#include <QApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QKeyEvent>
#include <QProcess>
#include <QStandardPaths>
#include <QUrl>
#include <QVariant>
#include <QWidget>

namespace launchers {

namespace {

const char *const HelpContextProperty = "HelpContext";

// Programs are started directly; a file that is no program goes to the desktop's opener.
class RealProcesses : public ProcessLauncher {
public:
    void start(const QString &program, const QString &workDir) override
    {
        // A path that does not exist matches neither branch, so nothing happens and nothing is
        // reported.
        const QFileInfo fi(program);
        if (fi.isFile() && fi.isExecutable()) QProcess::startDetached(program, {}, workDir);
        else if (fi.exists()) QDesktopServices::openUrl(QUrl::fromLocalFile(fi.absoluteFilePath()));
    }
};

// The help file goes to the desktop's viewer for its kind.
class RealHelp : public HelpLauncher {
public:
    // The topic number is not used here: the desktop's opener is given only the file.
    void showHelp(const QString &helpFile, int) override
    {
        if (!QFileInfo(helpFile).isFile()) {
            forms::dialogs().message(HelpFileMissingText.arg(helpFile),
                                     QApplication::applicationName(), forms::MsgButtons::Ok, forms::MsgIcon::Error);
            return;
        }
        QDesktopServices::openUrl(QUrl::fromLocalFile(helpFile));
    }
};

ProcessLauncher *currentProcesses = nullptr;
HelpLauncher *currentHelp = nullptr;

QString inWorkDir(const QString &name) { return QDir(Variabili.WorkDir).filePath(name); }

void standardError(const QString &text)
{
    forms::dialogs().message(text, Variabili.ProgramTitle, forms::MsgButtons::Ok, forms::MsgIcon::Error);
}

// Sits on the application object and so sees key presses before their receivers do. Returning
// false lets F1 travel on when no context is found; true consumes it.
class HelpKeyFilter : public QObject {
public:
    explicit HelpKeyFilter(QObject *parent) : QObject(parent) {}
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // The type test has to come first, because the cast is valid only for key events.
        if (event->type() != QEvent::KeyPress || static_cast<QKeyEvent *>(event)->key() != Qt::Key_F1) return false;
        const QWidget *w = QApplication::focusWidget();
        if (!w) w = qobject_cast<QWidget *>(watched);
        const int context = HelpContextOf(w);
        if (context <= 0) return false;
        ShowHelpContext(context);
        return true;
    }
};

} // namespace

ProcessLauncher &processes()
{
    static RealProcesses real;
    return currentProcesses ? *currentProcesses : real;
}

HelpLauncher &help()
{
    static RealHelp real;
    return currentHelp ? *currentHelp : real;
}

// The pointer is only borrowed: the launcher must outlive its use or be replaced with nullptr
// before it goes.
void setProcesses(ProcessLauncher *launcher) { currentProcesses = launcher; }
void setHelp(HelpLauncher *launcher) { currentHelp = launcher; }

QString QuoteText(double value, QChar decimalSeparator) { return forms::FormatFixed(value, 12, 3, decimalSeparator); }

void HandOverToToolTag(double quotaX, double quotaY)
{
    const QChar sep = forms::LocaleDecimalSeparator();
    const QString quote = inWorkDir(QuoteFile);
    QString error;
    if (!forms::writeTextLines(quote, {QuoteText(quotaX, sep), QuoteText(quotaY, sep)}, &error)) {
        standardError(error);
        return;
    }
    const QString program = inWorkDir(ToolTagProgram);
    if (QFileInfo(program).isFile()) processes().start(program, Variabili.WorkDir);
    else QFile::remove(quote);
}

// A name with a slash is never searched for on the path: "tools/x" means that file under WorkDir
// or nothing. A bare "x" prefers a file in WorkDir over one on the search path.
QString ResolveProgram(const QString &name)
{
    if (name.isEmpty()) return {};
    if (name.contains(QLatin1Char('/'))) {
        const QFileInfo fi(QDir(Variabili.WorkDir), name);
        return fi.exists() ? fi.absoluteFilePath() : QString();
    }
    const QFileInfo local(QDir(Variabili.WorkDir), name);
    if (local.exists()) return local.absoluteFilePath();
    return QStandardPaths::findExecutable(name);
}

void RunEseguiQv()
{
    QFile f(inWorkDir(QStringLiteral("EseguiQv.TXT")));
    if (!f.open(QIODevice::ReadOnly)) return;
    const QByteArray all = f.readAll();
    if (f.error() != QFileDevice::NoError) {
        standardError(f.errorString());
        return;
    }
    // Stops at the first CR or LF, so either line ending works. An empty first line yields an
    // empty name, which ResolveProgram turns into nothing to start.
    qsizetype end = 0;
    while (end < all.size() && all[end] != '\r' && all[end] != '\n') ++end;
    const QString program = ResolveProgram(forms::fromAnsi(all.left(end)));
    if (!program.isEmpty()) processes().start(program, Variabili.WorkDir);
}

const QStringList &CalculatorCommands()
{
    static const QStringList commands = {
        QStringLiteral("gnome-calculator"), QStringLiteral("kcalc"),        QStringLiteral("mate-calc"),
        QStringLiteral("galculator"),       QStringLiteral("qalculate-qt"), QStringLiteral("qalculate-gtk"),
        QStringLiteral("xcalc"),
    };
    return commands;
}

void StartCalculator()
{
    for (const QString &command : CalculatorCommands()) {
        // Commands that are not installed are skipped in list order; if none is found, nothing
        // happens.
        const QString program = QStandardPaths::findExecutable(command);
        if (program.isEmpty()) continue;
        processes().start(program, Variabili.WorkDir);
        return;
    }
}

const std::vector<HelpContextEntry> &WindowHelpContexts()
{
    // The names must match the windows' object or class names exactly, or F1 finds no topic for
    // them.
    static const std::vector<HelpContextEntry> table = {
        {"TFormEti", 110},       {"TFormDxf", 120},      {"TFormImposta", 180}, {"VisUte", 220},
        {"TFormMagazzino", 230}, {"TFormMacchina", 260}, {"TFormMain", 300},    {"TFrmCnc", 310},
    };
    return table;
}

void SetHelpContext(QWidget *control, int context)
{
    if (control) control->setProperty(HelpContextProperty, context);
}

// At each step outwards the widget's own property wins over the table. An edit without a property
// inside the TFormMacchina window gives 260; with its own context 5 it gives 5. An own value of 0
// or less does not switch help off, since the search simply goes on. A null widget gives 0.
int HelpContextOf(const QWidget *widget)
{
    for (const QWidget *w = widget; w; w = w->parentWidget()) {
        const QVariant own = w->property(HelpContextProperty);
        if (own.isValid() && own.toInt() > 0) return own.toInt();
        const QString objectName = w->objectName();
        const QLatin1String className(w->metaObject()->className());
        for (const HelpContextEntry &e : WindowHelpContexts())
            if (objectName == QLatin1String(e.name) || className == QLatin1String(e.name)) return e.context;
    }
    return 0;
}

// The path is made absolute at the moment of the call, so changing the current directory changes
// which file is opened.
void ShowHelpContext(int context) { help().showHelp(QDir::current().absoluteFilePath(HelpFile), context); }

void InstallHelpKey(QObject *owner)
{
    // As a child of owner the filter is deleted with it, and Qt then drops it from the
    // application.
    if (qApp) qApp->installEventFilter(new HelpKeyFilter(owner));
}

} // namespace launchers
