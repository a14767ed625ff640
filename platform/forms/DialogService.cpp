/*
 * Answers the programs' dialog questions through one interface with three implementations: real Qt
 * dialogs, a queue of prepared answers, and answers read from the environment. dialogs() returns
 * the service set by setDialogs, or the Qt one when none is set. The scripted service records a
 * question, reports it to onAsk and then takes an answer from its queue. The environment service
 * opens no window; it logs the question and replies at once.
 */
#include "DialogService.h"

#include <QApplication>
#include <QFileDialog>
#include <QInputDialog>
#include <QMessageBox>
#include <QPrintDialog>
#include <QPrinter>

namespace forms {

namespace {

class QtDialogs : public DialogService {
public:
    MsgResult message(const QString &text, const QString &caption, MsgButtons buttons, MsgIcon icon) override
    {
        QMessageBox box(toIcon(icon), caption, text);
        switch (buttons) {
        case MsgButtons::Ok: box.setStandardButtons(QMessageBox::Ok); break;
        case MsgButtons::YesNo: box.setStandardButtons(QMessageBox::Yes | QMessageBox::No); break;
        case MsgButtons::OkCancel: box.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel); break;
        }
        // Closing the box without pressing a button counts as its escape button: No for Yes/No,
        // Cancel for OK/Cancel, and Ok where it stands alone.
        switch (box.exec()) {
        case QMessageBox::Yes: return MsgResult::Yes;
        case QMessageBox::No: return MsgResult::No;
        case QMessageBox::Cancel: return MsgResult::Cancel;
        default: return MsgResult::Ok;
        }
    }
    void showMessage(const QString &text) override
    {
        QMessageBox box(QMessageBox::NoIcon, QApplication::applicationName(), text, QMessageBox::Ok);
        box.exec();
    }
    std::optional<QString> input(const QString &caption, const QString &prompt, const QString &value) override
    {
        bool ok = false;
        QString t = QInputDialog::getText(nullptr, caption, prompt, QLineEdit::Normal, value, &ok);
        // Keeps a cancelled dialog apart from an empty text confirmed with OK.
        if (!ok) return std::nullopt;
        return t;
    }
    FileDialogResult openFile(const FileDialogRequest &r) override { return run(r, QFileDialog::AcceptOpen); }
    FileDialogResult saveFile(const FileDialogRequest &r) override { return run(r, QFileDialog::AcceptSave); }
    bool printerSetup() override
    {
        // The dialog shows where the jobs will go.
        if (const QString pdf = printToPdfFile(); !pdf.isEmpty()) {
            setupPrinter().setOutputFormat(QPrinter::PdfFormat);
            setupPrinter().setOutputFileName(pdf);
        }
        // The dialog works on the shared printer, so what is chosen here is still set after it
        // closes.
        QPrintDialog dlg(&setupPrinter());
        return dlg.exec() == QDialog::Accepted;
    }

private:
    static QMessageBox::Icon toIcon(MsgIcon i)
    {
        switch (i) {
        case MsgIcon::Information: return QMessageBox::Information;
        case MsgIcon::Warning: return QMessageBox::Warning;
        case MsgIcon::Error: return QMessageBox::Critical;
        case MsgIcon::Question: return QMessageBox::Question;
        default: return QMessageBox::NoIcon;
        }
    }
    static FileDialogResult run(const FileDialogRequest &r, QFileDialog::AcceptMode mode)
    {
        QFileDialog dlg(nullptr, r.title, r.initialDir, r.filter);
        dlg.setAcceptMode(mode);
        // Only opening demands a file that exists; saving may name a new one.
        if (mode == QFileDialog::AcceptOpen) dlg.setFileMode(QFileDialog::ExistingFile);
        if (!r.defaultExt.isEmpty()) dlg.setDefaultSuffix(r.defaultExt);
        if (!r.fileName.isEmpty()) dlg.selectFile(r.fileName);
        const QStringList filters = r.filter.split(QStringLiteral(";;"));
        // filterIndex counts from 1: with "A;;B", 2 selects filters[1]. An index out of range
        // leaves the dialog's own choice.
        if (r.filterIndex >= 1 && r.filterIndex <= filters.size()) dlg.selectNameFilter(filters[r.filterIndex - 1]);
        if (dlg.exec() != QDialog::Accepted || dlg.selectedFiles().isEmpty()) return {};
        // Back to counting from 1; a filter that is not in the list gives -1 + 1 = 0.
        return {dlg.selectedFiles().first(), int(filters.indexOf(dlg.selectedNameFilter())) + 1};
    }
};

// Not owned: whoever sets a service keeps it alive until another one or null is set.
DialogService *current = nullptr;

} // namespace

QPrinter &setupPrinter()
{
    // Never deleted, so no QPrinter destructor runs after the application object is gone.
    static QPrinter *printer = new QPrinter(QPrinter::HighResolution);   // lives as long as the program
    return *printer;
}

// Read anew at each call; empty when the variable is not set, and printerSetup then leaves the
// output format alone.
QString printToPdfFile() { return QString::fromLocal8Bit(qgetenv("STATION_PRINT_PDF")); }

std::unique_ptr<DialogService> makeQtDialogs() { return std::make_unique<QtDialogs>(); }

DialogService &dialogs()
{
    if (current) return *current;
    static QtDialogs real;
    return real;
}

void setDialogs(DialogService *service) { current = service; }

// Answers go out strictly in the order queued, whatever kind of dialog asks, and the caller picks
// the field it needs. The queue must therefore follow the order of the dialogs; an empty one
// throws, naming the dialog and its text.
ScriptedDialogs::Answer ScriptedDialogs::take(const char *what, const QString &text)
{
    if (queue_.empty())
        throw UnansweredDialog(std::string("no scripted answer for ") + what + ": " + text.toStdString());
    Answer a = queue_.front();
    queue_.pop_front();
    return a;
}

MsgResult ScriptedDialogs::message(const QString &text, const QString &caption, MsgButtons buttons, MsgIcon icon)
{
    AskedDialog d{AskedDialog::Message, text, caption, buttons, icon, {}};
    asked.push_back(d);
    // Called with the local copy, not the element in asked, which may move if the callback brings
    // up another dialog.
    if (onAsk) onAsk(d);
    // A box with only OK does without an answer just when the queue is empty. While answers are
    // waiting it uses up the next one, so the script needs an entry for it.
    if (buttons == MsgButtons::Ok && !strictMessages && queue_.empty()) return MsgResult::Ok;
    return take("message box", text).result;
}

void ScriptedDialogs::showMessage(const QString &text)
{
    AskedDialog d{AskedDialog::ShowMessage, text, {}, MsgButtons::Ok, MsgIcon::None, {}};
    asked.push_back(d);
    if (onAsk) onAsk(d);
    // Unlike message(), this leaves the queue alone unless strictMessages is set, even when
    // answers are waiting.
    if (strictMessages) take("ShowMessage", text);
}

std::optional<QString> ScriptedDialogs::input(const QString &caption, const QString &prompt, const QString &value)
{
    AskedDialog d{AskedDialog::Input, prompt, caption, MsgButtons::OkCancel, MsgIcon::None, {}};
    // The preset value travels in the file request's name field, where onAsk and readers of asked
    // find it.
    d.file.fileName = value;
    asked.push_back(d);
    if (onAsk) onAsk(d);
    return take("input box", prompt).text;
}

FileDialogResult ScriptedDialogs::openFile(const FileDialogRequest &req)
{
    AskedDialog d{AskedDialog::OpenFile, req.title, {}, MsgButtons::OkCancel, MsgIcon::None, req};
    asked.push_back(d);
    if (onAsk) onAsk(d);
    return take("open dialog", req.title).file;
}

FileDialogResult ScriptedDialogs::saveFile(const FileDialogRequest &req)
{
    AskedDialog d{AskedDialog::SaveFile, req.title, {}, MsgButtons::OkCancel, MsgIcon::None, req};
    asked.push_back(d);
    if (onAsk) onAsk(d);
    return take("save dialog", req.title).file;
}

bool ScriptedDialogs::printerSetup()
{
    AskedDialog d{AskedDialog::PrinterSetup, {}, {}, MsgButtons::OkCancel, MsgIcon::None, {}};
    asked.push_back(d);
    if (onAsk) onAsk(d);
    return take("printer set-up", {}).printerOk;
}

// One entry for each dialog asked, in step with asked: the title for file dialogs, an empty string
// for the printer set-up.
QStringList ScriptedDialogs::texts() const
{
    QStringList out;
    for (const auto &d : asked) out << d.text;
    return out;
}

} // namespace forms

#include <QFile>

namespace forms {

namespace {

class EnvironmentDialogs : public DialogService {
public:
    EnvironmentDialogs(QString log, QStringList answers) : log_(std::move(log)), answers_(std::move(answers)) {}
    MsgResult message(const QString &text, const QString &caption, MsgButtons buttons, MsgIcon) override
    {
        write(caption, text);
        // Each message box uses up one answer, even one with only OK. With "Yes;No" the first box
        // gets Yes, the second No, and a third finds none and falls through to the last lines.
        const QString a = next();
        if (a == QLatin1String("Yes")) return MsgResult::Yes;
        if (a == QLatin1String("No")) return MsgResult::No;
        if (a == QLatin1String("Cancel")) return MsgResult::Cancel;
        if (a == QLatin1String("Ok") || buttons == MsgButtons::Ok) return MsgResult::Ok;
        // A missing or unknown answer declines: No where the box offers it, otherwise Cancel.
        return buttons == MsgButtons::YesNo ? MsgResult::No : MsgResult::Cancel;
    }
    void showMessage(const QString &text) override { write(QString(), text); }
    std::optional<QString> input(const QString &caption, const QString &prompt, const QString &) override
    {
        write(caption, prompt);
        // Acts as if cancelled and uses up no answer, as do the file and printer dialogs below.
        return std::nullopt;
    }
    FileDialogResult openFile(const FileDialogRequest &r) override { write(QStringLiteral("open"), r.title); return {}; }
    FileDialogResult saveFile(const FileDialogRequest &r) override { write(QStringLiteral("save"), r.title); return {}; }
    bool printerSetup() override { write(QStringLiteral("printer"), QString()); return false; }

private:
    QString next() { return answers_.isEmpty() ? QString() : answers_.takeFirst(); }
    void write(const QString &caption, const QString &text)
    {
        QFile f(log_);
        // Opened and closed for each entry, so the log is complete up to the last dialog even if
        // the program ends abruptly. If the file cannot be opened, the entry is dropped and the
        // dialog is answered all the same.
        if (f.open(QIODevice::Append)) f.write((caption + QLatin1Char('\t') + text + QLatin1Char('\n')).toUtf8());
    }
    QString log_;
    QStringList answers_;
};

} // namespace

std::unique_ptr<DialogService> makeDialogsFromEnvironment()
{
    const QByteArray log = qgetenv("STATION_DIALOG_LOG");
    // The log's name is the switch: without it the result is null, whatever the answers variable
    // holds.
    if (log.isEmpty()) return nullptr;
    // Empty parts vanish, so "Yes;;No" is two answers, and a box cannot be passed over with an
    // empty entry.
    QStringList answers = QString::fromUtf8(qgetenv("STATION_DIALOG_ANSWERS")).split(';', Qt::SkipEmptyParts);
    return std::make_unique<EnvironmentDialogs>(QString::fromLocal8Bit(log), answers);
}

} // namespace forms
