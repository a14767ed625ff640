#pragma once
// What a person does with a window, for window tests: a press or click at a control's position
// goes to the top-level window, so it reaches whatever lies on top there; keys go to the
// window and reach the focused control; the composed window's pixels are read back where a
// control lies.
#include <QAbstractButton>
#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QStringList>
#include <QTest>
#include <QWidget>
#include <QWindow>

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

// The captions of the window's visible labels that are wider than their label, so that part
// of the text does not show; `except` are labels meant to show only part of theirs.
inline QStringList cutCaptions(QWidget *window, const QList<const QWidget *> &except = {})
{
    QStringList cut;
    for (QLabel *l : window->findChildren<QLabel *>())
        if (l->isVisible() && !l->text().isEmpty() && !except.contains(l) &&
            l->fontMetrics().horizontalAdvance(l->text()) > l->width())
            cut << l->text();
    return cut;
}

} // namespace windowinput
