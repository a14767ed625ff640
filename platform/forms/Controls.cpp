/*
 * Adds to Qt's buttons, line edits and tool tips the behaviour the windows need. A speed button
 * keeps its own down flag and copies it into Qt's checked state. For a line edit, an event filter
 * sees keys, the middle button and the context menu before the edit does, sorts the keys with
 * ClassifyEditKey and puts typed and pasted characters before the same handler. The hint pause
 * sits in a proxy style laid over the application's style.
 */
#include "Controls.h"

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QProxyStyle>

namespace forms {

SpeedButton::SpeedButton(QWidget *parent) : QToolButton(parent)
{
    // Checkable so that the button can show itself pressed; the empty nextCheckState keeps Qt from
    // toggling it, which leaves the decision to click().
    setCheckable(true);
    connect(this, &QToolButton::clicked, this, [this] { click(); });
}

void SpeedButton::setDown(bool down)
{
    // Only direct children of the same parent count, so equal group numbers under different
    // parents do not meet. The inner setDown(false) skips this block, which ends the recursion.
    if (down && group_ != 0 && parentWidget()) {
        for (SpeedButton *b : parentWidget()->findChildren<SpeedButton *>(Qt::FindDirectChildrenOnly))
            if (b != this && b->group_ == group_ && b->down_) b->setDown(false);
    }
    down_ = down;
    setChecked(down);
}

void SpeedButton::click()
{
    // Qt sends no clicked signal from a disabled button, but the program can call click()
    // directly.
    if (!isEnabled()) return;
    if (group_ != 0) {
        // A down button without allowAllUp_ stays down, and onClick still runs. With group 0 the
        // down state is left alone.
        if (!down_) setDown(true);
        else if (allowAllUp_) setDown(false);
    }
    if (onClick) onClick();
}

namespace {

// The application's style with its own tool-tip wake-up delay.
class HintPauseStyle : public QProxyStyle {
public:
    explicit HintPauseStyle(const QString &baseKey) : QProxyStyle(baseKey) {}
    int pause = 0;
    int styleHint(StyleHint hint, const QStyleOption *option, const QWidget *widget,
                  QStyleHintReturn *data) const override
    {
        if (hint == SH_ToolTip_WakeUpDelay) return pause;
        return QProxyStyle::styleHint(hint, option, widget, data);
    }
};

// Clears a printable key that would make the edit's text longer than `most` characters.
void LimitTyping(const QLineEdit *edit, QChar &key, int most)
{
    // Selected text is about to be replaced and does not count. With a limit of 5 and 5
    // characters, 2 of them selected, 5 - 2 = 3 lets the key in; with none selected it is cleared.
    if (key.isPrint() && edit->text().size() - edit->selectedText().size() >= most) key = QChar();
}

// Owned by its edit and deleted with it. Returning true keeps an event from the edit, false lets
// the edit handle it as usual.
class KeyPressFilter : public QObject {
public:
    KeyPressFilter(QLineEdit *edit, std::function<void(QChar &)> handler, int typingLimit)
        : QObject(edit), edit_(edit), handler_(std::move(handler)), typingLimit_(typingLimit)
    {
    }
    bool eventFilter(QObject *, QEvent *event) override
    {
        switch (event->type()) {
        case QEvent::KeyPress: {
            QChar key;
            QString text;
            switch (ClassifyEditKey(*static_cast<QKeyEvent *>(event), key, &text)) {
            case EditKey::Moves: return false;
            case EditKey::Inserts: insertTyped(text); return true;
            case EditKey::Types: return !judge(key);
            }
            return true;
        }
        case QEvent::MouseButtonRelease: {
            // The middle button pastes the selection where the system has one.
            const auto *m = static_cast<QMouseEvent *>(event);
            if (m->button() != Qt::MiddleButton || !QGuiApplication::clipboard()->supportsSelection()) return false;
            // insert() replaces a selection, so it is dropped first and the pasted text only adds
            // to what is there.
            edit_->deselect();
            insertTyped(QGuiApplication::clipboard()->text(QClipboard::Selection));
            return true;
        }
        case QEvent::ContextMenu:
            showMenu(static_cast<QContextMenuEvent *>(event)->globalPos());
            return true;
        default: return false;
        }
    }

private:
    // The handler's and the typing limit's verdict on one key; false: it stays out.
    bool judge(QChar &key)
    {
        // The handler is called without a check, so it must not be empty. It goes first, and the
        // limit then sees the key as the handler left it.
        handler_(key);
        if (typingLimit_ >= 0) LimitTyping(edit_, key, typingLimit_);
        return !key.isNull();
    }
    // Characters going in one after the other, each judged as if typed.
    void insertTyped(const QString &text)
    {
        // The filter takes the event before the edit could refuse it, so read-only has to be
        // checked here.
        if (edit_->isReadOnly()) return;
        for (QChar c : text) {
            if (!c.isPrint()) continue;   // a typed control character puts nothing in either
            QChar key = c;
            // Inserting one by one lets the limit see the text grow: with a limit of 5 and "abc"
            // in the edit, pasting "wxyz" adds "wx" and drops the rest.
            if (judge(key) && key.isPrint()) edit_->insert(QString(key));
        }
    }
    // An editing key's action, when the handler lets Backspace pass.
    void edited(void (QLineEdit::*action)())
    {
        // Character 8 is not printable, so the typing limit never stops an editing command; only
        // the handler can.
        QChar key(8);
        if (judge(key)) (edit_->*action)();
    }
    // The edit's own menu, its commands judged as their keys are.
    void showMenu(const QPoint &at)
    {
        const bool writable = !edit_->isReadOnly();
        const bool selected = edit_->hasSelectedText();
        QMenu menu(edit_);
        auto item = [&](const char *caption, const QKeySequence &keys, bool enabled, std::function<void()> act) {
            // Looked up in QLineEdit's translation context, where Qt keeps the captions of its own
            // edit menu.
            QAction *a = menu.addAction(QLineEdit::tr(caption), std::move(act));
            a->setShortcut(keys);
            a->setEnabled(enabled);
        };
        item("&Undo", QKeySequence::Undo, writable && edit_->isUndoAvailable(), [this] { edited(&QLineEdit::undo); });
        item("&Redo", QKeySequence::Redo, writable && edit_->isRedoAvailable(), [this] { edited(&QLineEdit::redo); });
        menu.addSeparator();
        item("Cu&t", QKeySequence::Cut, writable && selected, [this] { edited(&QLineEdit::cut); });
        item("&Copy", QKeySequence::Copy, selected, [this] { edit_->copy(); });
        item("&Paste", QKeySequence::Paste, writable && !QGuiApplication::clipboard()->text().isEmpty(),
             [this] { insertTyped(QGuiApplication::clipboard()->text()); });
        item("Delete", QKeySequence(), writable && selected, [this] { edited(&QLineEdit::del); });
        menu.addSeparator();
        item("Select All", QKeySequence::SelectAll, !edit_->text().isEmpty() && edit_->selectedText() != edit_->text(),
             [this] { edit_->selectAll(); });
        menu.exec(at);
    }

    QLineEdit *edit_;
    std::function<void(QChar &)> handler_;
    int typingLimit_;
};

} // namespace

EditKey ClassifyEditKey(const QKeyEvent &e, QChar &key, QString *text)
{
    key = QChar();
    if (text) text->clear();
    // Tab comes with a control character as its text and would otherwise be judged as typed.
    if (e.key() == Qt::Key_Tab || e.key() == Qt::Key_Backtab) return EditKey::Moves;   // focus moves on
    if (e.key() == Qt::Key_Backspace || e.key() == Qt::Key_Delete) {
        key = QChar(8);
        return EditKey::Types;
    }
    // Before the text: on X11 these keys carry their control code as text (Ctrl+V as 0x16).
    if (e.matches(QKeySequence::SelectAll) || e.matches(QKeySequence::Copy)) return EditKey::Moves;
    if (e.matches(QKeySequence::Paste)) {
        if (text) *text = QGuiApplication::clipboard()->text();
        return EditKey::Inserts;
    }
    for (QKeySequence::StandardKey s : {QKeySequence::Cut, QKeySequence::Undo, QKeySequence::Redo,
                                        QKeySequence::DeleteEndOfWord, QKeySequence::DeleteStartOfWord,
                                        QKeySequence::DeleteEndOfLine, QKeySequence::DeleteCompleteLine})
        if (e.matches(s)) {
            key = QChar(8);
            return EditKey::Types;
        }
    const QString typed = e.text();
    if (typed.size() == 1) {
        key = typed.at(0);
        return EditKey::Types;
    }
    if (typed.size() > 1) {   // several characters at once: composed input
        if (text) *text = typed;
        return EditKey::Inserts;
    }
    // No text at all: arrows, Home, End or a modifier pressed alone.
    return EditKey::Moves;
}

void SetKeyPressHandler(QLineEdit *edit, std::function<void(QChar &)> handler, int typingLimit)
{
    // The edit owns the filter. A second call adds another filter beside the first instead of
    // replacing its handler.
    edit->installEventFilter(new KeyPressFilter(edit, std::move(handler), typingLimit));
    // A drop would put text in without passing the handler.
    edit->setAcceptDrops(false);
}

void SetHintPause(int ms)
{
    if (!qobject_cast<QApplication *>(QCoreApplication::instance())) return;
    // After the first call the style is already in place and only its pause changes.
    auto *style = dynamic_cast<HintPauseStyle *>(QApplication::style());
    if (!style) {
        // The base style is made afresh from its name, because setStyle can delete the style it
        // replaces and the proxy must not depend on that object.
        style = new HintPauseStyle(QApplication::style()->name());
        QApplication::setStyle(style);
    }
    style->pause = ms;
}

int HintPause() { return QApplication::style()->styleHint(QStyle::SH_ToolTip_WakeUpDelay); }

Panel::Panel(QWidget *parent) : CaptionLabel(parent)
{
    setFrameStyle(QFrame::Panel | QFrame::Sunken);
}

} // namespace forms
