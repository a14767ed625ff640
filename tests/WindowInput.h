#pragma once
// What a person does with a window, for window tests: a press or click at a control's position
// goes to the top-level window, so it reaches whatever lies on top there; keys go to the
// window and reach the focused control; the composed window's pixels are read back where a
// control lies.
#include <QAbstractButton>
#include <QCheckBox>
#include <QGroupBox>
#include <QRadioButton>
#include <QStyle>
#include <QToolButton>
#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QStringList>
#include <QTest>
#include <QWidget>
#include <QWindow>

#include <algorithm>

namespace windowinput {

inline QWindow *windowOf(QWidget *w) { return w->window()->windowHandle(); }

// A point of a control in its window's coordinates (its centre unless given).
inline QPoint pointOf(QWidget *w, QPoint inside = QPoint(-1, -1))
{
    if (inside == QPoint(-1, -1)) inside = w->rect().center();
    return w->mapTo(w->window(), inside);
}

// Shows the window and makes it the active one, as when the operator works in it.
inline bool showActive(QWidget *window)
{
    window->show();
    QApplication::setActiveWindow(window);
    return QTest::qWaitForWindowExposed(window) && QTest::qWaitForWindowActive(window);
}

// The pointer moves to the point, then the button is pressed and released there.
inline void click(QWidget *over, QPoint inside = QPoint(-1, -1), Qt::MouseButton button = Qt::LeftButton)
{
    const QPoint at = pointOf(over, inside);
    QTest::mouseMove(windowOf(over), at);
    QTest::mouseClick(windowOf(over), button, Qt::NoModifier, at);
}

// Which control a press at a control's point reaches.
inline QWidget *controlAt(QWidget *over, QPoint inside = QPoint(-1, -1))
{
    return over->window()->childAt(pointOf(over, inside));
}

// A key as the X11 keyboard gives it: Backspace with the text 0x08, Delete with 0x7F, the
// movement keys without text, printable keys with their character.
inline QString keyText(Qt::Key key, QChar typed)
{
    switch (key) {
    case Qt::Key_Backspace: return QString(QChar(8));
    case Qt::Key_Delete: return QString(QChar(0x7F));
    case Qt::Key_Left: case Qt::Key_Right: case Qt::Key_Home: case Qt::Key_End: return QString();
    default: return typed.isNull() ? QString() : QString(typed);
    }
}

inline void key(QWidget *inWindow, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier, QChar typed = QChar())
{
    const QString text = keyText(key, typed);
    QTest::sendKeyEvent(QTest::Press, windowOf(inWindow), key, text, modifiers);
    QTest::sendKeyEvent(QTest::Release, windowOf(inWindow), key, text, modifiers);
}

// Printable characters typed one after the other.
inline void type(QWidget *inWindow, const QString &text)
{
    for (QChar c : text) {
        const QChar upper = c.toUpper();
        const auto code = Qt::Key(upper.unicode() < 128 ? upper.unicode() : int(Qt::Key_unknown));
        key(inWindow, code, Qt::NoModifier, c);
    }
}

// The edit clicked, its text selected (Ctrl+A) and typed over.
inline void retype(QWidget *edit, const QString &text)
{
    click(edit);
    key(edit, Qt::Key_A, Qt::ControlModifier);
    type(edit, text);
}

// The composed window where the control lies, at the control's size.
inline QImage composed(QWidget *control)
{
    QWidget *window = control->window();
    return window->grab(QRect(pointOf(control, QPoint(0, 0)), control->size())).toImage().convertToFormat(QImage::Format_RGB32);
}

inline QString nameOf(const QWidget *w)
{
    if (!w->objectName().isEmpty()) return w->objectName();
    QString n = QString::fromLatin1(w->metaObject()->className());
    if (auto *l = qobject_cast<const QLabel *>(w)) n += QLatin1Char('"') + l->text() + QLatin1Char('"');
    if (auto *b = qobject_cast<const QAbstractButton *>(w)) n += QLatin1Char('"') + b->text() + QLatin1Char('"');
    return n + QStringLiteral("@%1,%2").arg(w->x()).arg(w->y());
}

// Controls of the window that the operator cannot wholly see or reach, as it stands now:
// "A covers B" for two visible siblings where A lies over part of B (a painted control is
// always covered by the windowed ones), "B cut" for a visible control reaching out of its
// parent. `backdrops` are painted controls meant to lie beneath others (a still picture under
// its live view, a frame behind a group).
inline QStringList coveredControls(QWidget *window, const QList<const QWidget *> &backdrops = {})
{
    QStringList found;
    QList<QWidget *> parents = window->findChildren<QWidget *>();
    parents.prepend(window);
    for (QWidget *parent : parents) {
        QList<QWidget *> shown;
        for (QObject *o : parent->children())
            if (o->isWidgetType() && !static_cast<QWidget *>(o)->isWindow() && static_cast<QWidget *>(o)->isVisible())
                shown << static_cast<QWidget *>(o);
        for (int i = 0; i < shown.size(); ++i) {
            QWidget *below = shown[i];
            if (!parent->rect().contains(below->geometry()))
                found << nameOf(below) + QStringLiteral(" cut");
            if (backdrops.contains(below)) continue;
            for (int j = i + 1; j < shown.size(); ++j)
                if (shown[j]->geometry().intersects(below->geometry()))
                    found << nameOf(shown[j]) + QStringLiteral(" covers ") + nameOf(below);
        }
    }
    return found;
}

// A caption as the control shows it: the mnemonic marks taken out.
inline QString shownCaption(const QString &caption)
{
    QString t;
    for (int i = 0; i < caption.size(); ++i) {
        if (caption[i] == QLatin1Char('&') && i + 1 < caption.size()) ++i;
        t += caption[i];
    }
    return t;
}

// The width a visible control's caption needs and the width it has, for labels and panels,
// push and tool buttons, check boxes, radio buttons and group boxes; false for other controls
// and for those without a caption.
inline bool captionWidths(const QWidget *w, int &needed, int &room)
{
    const QFontMetrics fm = w->fontMetrics();
    if (auto *l = qobject_cast<const QLabel *>(w)) {
        if (l->text().isEmpty() || l->wordWrap() || l->textFormat() == Qt::RichText) return false;
        needed = 0;
        for (const QString &line : l->text().split(QLatin1Char('\n'))) needed = std::max(needed, fm.horizontalAdvance(line));
        const int indent = l->indent() >= 0 ? l->indent() : (l->frameWidth() > 0 ? fm.horizontalAdvance(QLatin1Char('x')) / 2 : 0);
        room = l->contentsRect().width() - 2 * l->margin() - ((l->alignment() & Qt::AlignHCenter) ? 0 : indent);
        return true;
    }
    if (auto *g = qobject_cast<const QGroupBox *>(w)) {
        if (g->title().isEmpty()) return false;
        needed = fm.horizontalAdvance(shownCaption(g->title())) + 12;
        room = g->width();
        return true;
    }
    if (auto *b = qobject_cast<const QAbstractButton *>(w)) {
        if (b->text().isEmpty()) return false;
        if (qobject_cast<const QCheckBox *>(w) || qobject_cast<const QRadioButton *>(w)) {
            needed = b->sizeHint().width();   // the mark, its spacing and the text
        } else {
            needed = fm.horizontalAdvance(shownCaption(b->text())) + 6;
            if (!b->icon().isNull()) needed += b->iconSize().width() + 4;
            if (auto *t = qobject_cast<const QToolButton *>(w); t && t->popupMode() == QToolButton::MenuButtonPopup)
                needed += t->style()->pixelMetric(QStyle::PM_MenuButtonIndicator, nullptr, t);
        }
        room = b->width();
        return true;
    }
    return false;
}

// The captions of the window's visible controls (labels, panels, buttons, check boxes, radio
// buttons, group boxes) wider than the room their control gives them, so that part of the
// text does not show; `except` are controls meant to show only part of theirs.
inline QStringList cutCaptions(QWidget *window, const QList<const QWidget *> &except = {})
{
    QStringList cut;
    for (QWidget *w : window->findChildren<QWidget *>()) {
        int needed = 0, room = 0;
        if (w->isVisible() && !except.contains(w) && captionWidths(w, needed, room) && needed > room) {
            const auto *l = qobject_cast<const QLabel *>(w);
            const auto *g = qobject_cast<const QGroupBox *>(w);
            const auto *b = qobject_cast<const QAbstractButton *>(w);
            cut << (l ? l->text() : g ? g->title() : b->text());
        }
    }
    return cut;
}

} // namespace windowinput
