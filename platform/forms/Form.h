#pragma once
// A window of the programs that closes as the original platform's forms do. Every way of
// closing it (close(), a button's accept(), reject() or done(), the title bar's close button,
// Escape when the form has a cancel button) takes one path: the close query is asked, and when
// it lets the window go, the window is hidden, its modal run ends and the close handler runs.
// A refused close leaves the window as it was. Escape without a cancel button does nothing.
#include <QDialog>

class QAbstractButton;

namespace forms {

class Form : public QDialog {
    Q_OBJECT
public:
    explicit Form(QWidget *parent = nullptr, Qt::WindowFlags flags = {});
    // The button that Escape presses (none at first).
    void setCancelButton(QAbstractButton *button) { cancel_ = button; }
    QAbstractButton *cancelButton() const { return cancel_; }
    // Closes without the close query (the program's own exits); the close handler still runs.
    void closeWithoutQuery(int result = Rejected);
    void done(int result) override;

protected:
    // Asked before a close; false keeps the window open.
    virtual bool closeQuery() { return true; }
    // Runs once the window has been hidden by a close.
    virtual void closed() {}
    void closeEvent(QCloseEvent *e) override;
    void keyPressEvent(QKeyEvent *e) override;

private:
    QAbstractButton *cancel_ = nullptr;
    bool skipQuery_ = false;
    bool closing_ = false;
};

} // namespace forms
