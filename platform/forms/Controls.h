#pragma once
// Small controls with the behaviour the station's windows expect of them.
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>
#include <functional>

class QKeyEvent;

namespace forms {

// A toolbar button. With a group index other than 0 it stays down when clicked and releases
// the other down button of its group (or itself when AllowAllUp). setDown from the program
// never fires OnClick; a click by the operator does, after the state has changed.
class SpeedButton : public QToolButton {
    Q_OBJECT
public:
    explicit SpeedButton(QWidget *parent = nullptr);
    void setGroupIndex(int g) { group_ = g; }
    int groupIndex() const { return group_; }
    void setAllowAllUp(bool on) { allowAllUp_ = on; }
    bool isDown() const { return down_; }
    void setDown(bool down);                 // programmatic: no click
    void setHint(const QString &h) { setToolTip(h); }
    QString hint() const { return toolTip(); }
    void click();                            // as the operator's click
    // The picture of the window's image list the button shows (-1: none).
    void setImageIndex(int i) { imageIndex_ = i; }
    int imageIndex() const { return imageIndex_; }
    std::function<void()> onClick;
protected:
    void nextCheckState() override {}   // the state is ours, see click()
private:
    int group_ = 0;
    bool allowAllUp_ = false;
    bool down_ = false;
    int imageIndex_ = -1;
};

// A label whose caption the programs read back.
class CaptionLabel : public QLabel {
    Q_OBJECT
public:
    using QLabel::QLabel;
    void setCaption(const QString &t) { setText(t); }
    QString caption() const { return text(); }
};

// A sunken panel with a caption.
class Panel : public CaptionLabel {
    Q_OBJECT
public:
    explicit Panel(QWidget *parent = nullptr);
};

// What an edit's key handler makes of a key press.
enum class EditKey {
    Moves,       // changes no text (arrows, Home, End, selection, select-all, copy, Tab): passes
    Types,       // a character for the handler to judge
    Inserts,     // several characters at once (paste, composed input): each judged as typed
};
// A typed character is judged as itself (Enter as 13, Esc as 27, Ctrl+letters that are no
// editing keys as their control codes). Backspace and the keys that change the text without
// typing (Delete, also with Ctrl or Shift, cut, delete to the end of the line, undo, redo, ...)
// are judged as Backspace (8): they act wherever the handler lets Backspace pass. For Inserts,
// `text` receives the characters: the clipboard's text for paste.
EditKey ClassifyEditKey(const QKeyEvent &e, QChar &key, QString *text = nullptr);

// An edit's key handler (KeyPress): every typed character goes to the handler first, and
// one it clears never reaches the edit; keys that only move pass untouched. Pasted text, by
// key, by the edit's menu or by the middle button, goes in character by character as if typed,
// each judged by the handler and the typing limit. Dropping by mouse is refused; Tab still
// moves the focus.
// With a typing limit (0 or more), a printable character the handler lets pass is cleared
// after it when it would make the edit's text longer than the limit. Unlike a maximum length
// of the edit it never cuts a text that the program sets, so values read from files are shown
// and stored whole.
void SetKeyPressHandler(QLineEdit *edit, std::function<void(QChar &)> handler, int typingLimit = -1);

// The application's hint pause: how long the pointer rests on a control before its hint
// shows (the style's tool-tip wake-up delay). Needs a QApplication.
void SetHintPause(int ms);
int HintPause();

} // namespace forms
