#include "Controls.h"

#include <QApplication>
#include <QKeyEvent>
#include <QProxyStyle>

namespace forms {

SpeedButton::SpeedButton(QWidget *parent) : QToolButton(parent)
{
    setCheckable(true);
    connect(this, &QToolButton::clicked, this, [this] { click(); });
}

void SpeedButton::setDown(bool down)
{
    if (down && group_ != 0 && parentWidget()) {
        for (SpeedButton *b : parentWidget()->findChildren<SpeedButton *>(Qt::FindDirectChildrenOnly))
            if (b != this && b->group_ == group_ && b->down_) b->setDown(false);
    }
    down_ = down;
    setChecked(down);
}

void SpeedButton::click()
{
    if (!isEnabled()) return;
    if (group_ != 0) {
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
    if (key.isPrint() && edit->text().size() - edit->selectedText().size() >= most) key = QChar();
}

class KeyPressFilter : public QObject {
public:
    KeyPressFilter(QLineEdit *edit, std::function<void(QChar &)> handler, int typingLimit)
        : QObject(edit), edit_(edit), handler_(std::move(handler)), typingLimit_(typingLimit)
    {
    }
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() != QEvent::KeyPress) return false;
        QChar key;
        switch (ClassifyEditKey(*static_cast<QKeyEvent *>(event), key)) {
        case EditKey::Moves: return false;
        case EditKey::Unjudged: return true;
        case EditKey::Types: break;
        }
        handler_(key);
        if (typingLimit_ >= 0) LimitTyping(edit_, key, typingLimit_);
        return key.isNull();
    }

private:
    const QLineEdit *edit_;
    std::function<void(QChar &)> handler_;
    int typingLimit_;
};

} // namespace

EditKey ClassifyEditKey(const QKeyEvent &e, QChar &key)
{
    key = QChar();
    if (e.key() == Qt::Key_Tab || e.key() == Qt::Key_Backtab) return EditKey::Moves;   // focus moves on
    if (e.key() == Qt::Key_Backspace || e.key() == Qt::Key_Delete) {
        key = QChar(8);
        return EditKey::Types;
    }
    // Before the text: on X11 these keys carry their control code as text (Ctrl+V as 0x16).
    for (QKeySequence::StandardKey s : {QKeySequence::Paste, QKeySequence::Cut, QKeySequence::Undo, QKeySequence::Redo,
                                        QKeySequence::DeleteEndOfWord, QKeySequence::DeleteStartOfWord,
                                        QKeySequence::DeleteEndOfLine, QKeySequence::DeleteCompleteLine})
        if (e.matches(s)) {
            const bool deletes = s != QKeySequence::Paste && s != QKeySequence::Undo && s != QKeySequence::Redo;
            if (!deletes) return EditKey::Unjudged;
            key = QChar(8);
            return EditKey::Types;
        }
    const QString text = e.text();
    if (text.size() == 1) {
        key = text.at(0);
        return EditKey::Types;
    }
    if (text.size() > 1) return EditKey::Unjudged;   // several characters at once: composed input
    return EditKey::Moves;
}

void SetKeyPressHandler(QLineEdit *edit, std::function<void(QChar &)> handler, int typingLimit)
{
    edit->installEventFilter(new KeyPressFilter(edit, std::move(handler), typingLimit));
    edit->setContextMenuPolicy(Qt::NoContextMenu);
    edit->setAcceptDrops(false);
}

void SetHintPause(int ms)
{
    if (!qobject_cast<QApplication *>(QCoreApplication::instance())) return;
    auto *style = dynamic_cast<HintPauseStyle *>(QApplication::style());
    if (!style) {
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
