#pragma once
// One door for every modal dialog the programs show: message boxes, input boxes,
// file dialogs and the printer set-up. The Qt implementation shows real dialogs;
// ScriptedDialogs answers from a script in tests and records what was asked.
#include <QString>
#include <QStringList>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <vector>

class QPrinter;

namespace forms {

enum class MsgButtons { Ok, YesNo, OkCancel };
enum class MsgIcon { None, Information, Warning, Error, Question };
enum class MsgResult { Ok, Yes, No, Cancel };

struct FileDialogRequest {
    QString title;
    QString initialDir;
    QString fileName;     // proposed name
    QString filter;       // e.g. "Bitmap (*.bmp);;Jpeg (*.jpg)"
    QString defaultExt;
    int filterIndex = 1;  // 1-based, as the programs use it
};

struct FileDialogResult {
    QString fileName;     // empty when cancelled
    int filterIndex = 1;
    bool accepted() const { return !fileName.isEmpty(); }
};


class DialogService {
public:
    virtual ~DialogService() = default;
    // A message box; the caption is the window title.
    virtual MsgResult message(const QString &text, const QString &caption, MsgButtons buttons, MsgIcon icon) = 0;
    // ShowMessage: plain box, OK, caption the application title.
    virtual void showMessage(const QString &text) = 0;
    // Input box; std::nullopt when cancelled.
    virtual std::optional<QString> input(const QString &caption, const QString &prompt, const QString &value) = 0;
    virtual FileDialogResult openFile(const FileDialogRequest &req) = 0;
    virtual FileDialogResult saveFile(const FileDialogRequest &req) = 0;
    // Printer set-up; false when cancelled.
    virtual bool printerSetup() = 0;
};

// The dialog service in use; the real one unless a test installed another.
DialogService &dialogs();
void setDialogs(DialogService *service);   // nullptr restores the default (Qt) service
std::unique_ptr<DialogService> makeQtDialogs();
// The printer the real printer set-up dialog sets up, kept for the whole run; print jobs print on it.
QPrinter &setupPrinter();
// The PDF file that every print job goes to instead of a printer (the environment variable
// STATION_PRINT_PDF), empty when none; the printer set-up dialog then names it as its output.
QString printToPdfFile();

// What a scripted dialog saw.
struct AskedDialog {
    enum Kind { Message, ShowMessage, Input, OpenFile, SaveFile, PrinterSetup } kind;
    QString text;      // message text, prompt, or dialog title
    QString caption;
    MsgButtons buttons = MsgButtons::Ok;
    MsgIcon icon = MsgIcon::None;
    FileDialogRequest file;
};

class UnansweredDialog : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Answers dialogs from a queue in order. Plain OK message boxes and ShowMessage
// need no answer unless strictMessages is set; every other dialog that finds no
// answer throws UnansweredDialog so a test fails instead of hanging.
class ScriptedDialogs : public DialogService {
public:
    struct Answer {
        MsgResult result = MsgResult::Ok;
        std::optional<QString> text;      // input box answer (nullopt = cancel)
        FileDialogResult file;
        bool printerOk = true;
    };
    void answer(MsgResult r) { Answer a; a.result = r; queue_.push_back(a); }
    void answerInput(std::optional<QString> t) { Answer a; a.text = std::move(t); queue_.push_back(a); }
    void answerFile(const QString &name, int filterIndex = 1) { Answer a; a.file = {name, filterIndex}; queue_.push_back(a); }
    void answerPrinter(bool ok) { Answer a; a.printerOk = ok; queue_.push_back(a); }

    bool strictMessages = false;
    std::vector<AskedDialog> asked;
    // Called after a dialog is recorded, before it returns (lets a test act "while it is open").
    std::function<void(const AskedDialog &)> onAsk;

    MsgResult message(const QString &text, const QString &caption, MsgButtons buttons, MsgIcon icon) override;
    void showMessage(const QString &text) override;
    std::optional<QString> input(const QString &caption, const QString &prompt, const QString &value) override;
    FileDialogResult openFile(const FileDialogRequest &req) override;
    FileDialogResult saveFile(const FileDialogRequest &req) override;
    bool printerSetup() override;

    std::size_t pending() const { return queue_.size(); }
    QStringList texts() const;   // texts of everything asked, in order

private:
    Answer take(const char *what, const QString &text);
    std::deque<Answer> queue_;
};

// Installs a scripted service for the lifetime of the object.
class ScopedDialogs {
public:
    ScopedDialogs() { setDialogs(&script); }
    ~ScopedDialogs() { setDialogs(nullptr); }
    ScriptedDialogs script;
};

} // namespace forms

namespace forms {
// When STATION_DIALOG_LOG names a file, a service that writes every dialog's caption and
// text there (one line each) and answers from STATION_DIALOG_ANSWERS ("Yes;No;Ok;..."),
// OK boxes without an answer; another unanswered dialog is cancelled (No). nullptr otherwise.
// Lets a test run the real program without anyone at the screen.
std::unique_ptr<DialogService> makeDialogsFromEnvironment();
} // namespace forms
