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

class KeyPressFilter : public QObject {
public:
    KeyPressFilter(QObject *parent, std::function<void(QChar &)> handler) : QObject(parent), handler_(std::move(handler)) {}
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() != QEvent::KeyPress) return false;
        auto *k = static_cast<QKeyEvent *>(event);
        if (k->key() == Qt::Key_Tab || k->key() == Qt::Key_Backtab) return false;   // focus moves on
        if (k->text().isEmpty()) {
            for (QKeySequence::StandardKey s : {QKeySequence::Delete, QKeySequence::Paste, QKeySequence::Cut, QKeySequence::Undo,
                                                QKeySequence::Redo, QKeySequence::DeleteEndOfWord, QKeySequence::DeleteStartOfWord,
                                                QKeySequence::DeleteEndOfLine, QKeySequence::DeleteCompleteLine})
                if (k->matches(s)) return true;
            return false;
        }
        QChar key = k->text().at(0);
        handler_(key);
        return key.isNull() || k->text().size() > 1;
    }

private:
    std::function<void(QChar &)> handler_;
};

} // namespace

void SetKeyPressHandler(QLineEdit *edit, std::function<void(QChar &)> handler)
{
    edit->installEventFilter(new KeyPressFilter(edit, std::move(handler)));
    edit->setContextMenuPolicy(Qt::NoContextMenu);
    edit->setAcceptDrops(false);
}

void LimitTyping(const QLineEdit *edit, QChar &key, int most)
{
    if (key.isPrint() && edit->text().size() - edit->selectedText().size() >= most) key = QChar();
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

Panel::Panel(QWidget *parent) : QLabel(parent)
{
    setFrameStyle(QFrame::Panel | QFrame::Sunken);
}

} // namespace forms
