#pragma once
// A form timer: fires on the main thread every Interval ms while enabled; an interval of
// 0 never fires. Changing the interval or re-enabling restarts the count.
#include <QObject>
#include <QTimer>
#include <functional>

namespace forms {

class Timer : public QObject {
    Q_OBJECT
public:
    explicit Timer(QObject *parent = nullptr);
    void setInterval(int ms);
    int interval() const { return interval_; }
    void setEnabled(bool on);
    bool enabled() const { return enabled_; }
    std::function<void()> onTimer;
private:
    void restart();
    QTimer timer_;
    int interval_ = 1000;
    bool enabled_ = false;
};

} // namespace forms
