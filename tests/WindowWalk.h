#pragma once
// What the walks through the programs' windows check in every state: the window lies within
// the part of a 1366 x 768 screen that a desktop panel leaves (1366 x 728), no control covers
// another or is cut by its parent, no caption is cut; and that a window goes away, unmapped,
// by each of its ways of closing.
#include "WindowInput.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTimer>
#include <QWindow>

#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace windowwalk {

inline const QRect ScreenArea(0, 0, 1366, 728);

// The offscreen platform with one 1366 x 768 screen; call before the application object is
// made (a static initializer of the walk's test file).
inline bool UseScreen1366x768()
{
    const QString config = QDir::temp().filePath(QStringLiteral("walk-screen-%1.json").arg(QCoreApplication::applicationPid()));
    QFile f(config);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) return false;
    f.write(R"({ "screens": [ { "name": "Screen1366", "x": 0, "y": 0, "width": 1366, "height": 768,
                  "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1 } ] })");
    f.close();
    qputenv("QT_QPA_PLATFORM", ("offscreen:configfile=" + config).toLocal8Bit());
    return true;
}

// What is wrong with a shown window as it stands: outside the screen area, controls covered
// or cut, captions cut. Each fault is one line naming the window.
inline QStringList Faults(QWidget *window, const QList<const QWidget *> &backdrops = {},
                          const QList<const QWidget *> &partialCaptions = {})
{
    QStringList found;
    const QString name = window->objectName().isEmpty() ? QString::fromLatin1(window->metaObject()->className())
                                                        : window->objectName();
    if (!ScreenArea.contains(window->frameGeometry()))
        found << QStringLiteral("%1 lies at %2,%3 %4x%5, outside the screen")
                     .arg(name)
                     .arg(window->frameGeometry().x())
                     .arg(window->frameGeometry().y())
                     .arg(window->frameGeometry().width())
                     .arg(window->frameGeometry().height());
    for (const QString &c : windowinput::coveredControls(window, backdrops)) found << name + QStringLiteral(": ") + c;
    for (const QString &c : windowinput::cutCaptions(window, partialCaptions))
        found << name + QStringLiteral(": caption cut: ") + c;
    return found;
}

// Closed and unmapped: neither the window nor its system window is shown.
inline bool ClosedAndUnmapped(const QWidget *window)
{
    return !window->isVisible() && (!window->windowHandle() || !window->windowHandle()->isVisible());
}

// The window system's close request, as the title bar's close button makes it.
inline void CloseByTitleBar(QWidget *window)
{
    if (window->windowHandle()) window->windowHandle()->close();
}

inline void PressEscape(QWidget *window) { windowinput::key(window, Qt::Key_Escape); }

// Runs `press`; while `window` is shown, modal or not, runs `inside` once (from its modal run
// for a modal window). True when the window was shown.
inline bool WhileShown(QWidget *window, const std::function<void()> &press, const std::function<void()> &inside,
                       int ms = 5000)
{
    bool ran = false;
    QTimer watch;
    watch.setInterval(2);
    QObject::connect(&watch, &QTimer::timeout, [&] {
        if (ran || !window->isVisible() || !window->windowHandle() || !window->windowHandle()->isExposed()) return;
        ran = true;
        watch.stop();
        QApplication::setActiveWindow(window);
        inside();
    });
    watch.start();
    press();
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (!ran && std::chrono::steady_clock::now() < end) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return ran;
}

// One way a window closes: its name and what the operator does.
struct Way {
    std::string name;
    std::function<void(QWidget *window)> close;
};

} // namespace windowwalk
