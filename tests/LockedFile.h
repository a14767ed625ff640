#pragma once
// Another program's connection to a database file that holds the file's write lock (BEGIN
// EXCLUSIVE: nobody else reads or writes it) until released, at once or after a while.
#include <QString>
#include <chrono>
#include <sqlite3.h>
#include <thread>

namespace testfaults {

class LockedFile {
public:
    explicit LockedFile(const QString &path)
    {
        sqlite3_open(path.toUtf8().constData(), &db_);
        locked_ = sqlite3_exec(db_, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr) == SQLITE_OK;
    }
    ~LockedFile()
    {
        if (releaser_.joinable()) releaser_.join();
        release();
        sqlite3_close(db_);
    }
    LockedFile(const LockedFile &) = delete;
    LockedFile &operator=(const LockedFile &) = delete;
    bool locked() const { return locked_; }
    void release()
    {
        if (locked_) sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr);
        locked_ = false;
    }
    void releaseAfter(std::chrono::milliseconds wait)
    {
        releaser_ = std::thread([this, wait] {
            std::this_thread::sleep_for(wait);
            release();
        });
    }

private:
    sqlite3 *db_ = nullptr;
    bool locked_ = false;
    std::thread releaser_;
};

} // namespace testfaults
