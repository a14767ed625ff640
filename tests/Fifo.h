#pragma once
// A FIFO where a file is expected. A reader that opens or reads it as a file would wait for a
// writer for ever; after ten seconds the FIFO is opened from the writer's side and closed again,
// so that such a reader ends (with an end of file) and the test fails on letGo() instead of
// hanging.
#include <QByteArray>
#include <QFile>
#include <QString>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <fcntl.h>
#include <mutex>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace testfaults {

class Fifo {
public:
    explicit Fifo(const QString &path) : path_(QFile::encodeName(path))
    {
        made_ = ::mkfifo(path_.constData(), 0600) == 0;
        watch_ = std::thread([this] {
            std::unique_lock lock(mutex_);
            if (ended_.wait_for(lock, std::chrono::seconds(10), [this] { return stop_; })) return;
            while (!stop_) {
                const int fd = ::open(path_.constData(), O_WRONLY | O_NONBLOCK);
                if (fd >= 0) {
                    letGo_ = true;
                    ::close(fd);
                }
                ended_.wait_for(lock, std::chrono::milliseconds(50), [this] { return stop_; });
            }
        });
    }
    ~Fifo()
    {
        {
            std::lock_guard lock(mutex_);
            stop_ = true;
        }
        ended_.notify_all();
        watch_.join();
        ::unlink(path_.constData());
    }
    Fifo(const Fifo &) = delete;
    Fifo &operator=(const Fifo &) = delete;
    bool made() const { return made_; }
    // A reader waited on the FIFO and had to be let go.
    bool letGo() const { return letGo_; }

private:
    QByteArray path_;
    bool made_ = false;
    std::atomic<bool> letGo_{false};
    std::mutex mutex_;
    std::condition_variable ended_;
    bool stop_ = false;
    std::thread watch_;
};

} // namespace testfaults
