#pragma once

// A test that hands the code a named pipe must not hang the suite when the code waits on it.
// The watchdog gives it a while; after that it opens and closes the write end of every pipe in
// the directory, again and again until it is destroyed, which ends a read or an open that waits
// for a writer. Fired() tells the test that the code waited.

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

class FifoWatchdog {
public:
    explicit FifoWatchdog(const QString& dir,
                          std::chrono::milliseconds patience = std::chrono::seconds(10)) {
        for (const QFileInfo& info :
             QDir(dir).entryInfoList(QDir::AllEntries | QDir::System | QDir::Hidden)) {
            struct stat st {};
            const QByteArray name = QFile::encodeName(info.absoluteFilePath());
            if (::lstat(name.constData(), &st) == 0 && S_ISFIFO(st.st_mode))
                FPipes.push_back(name);
        }
        FThread = std::thread([this, patience] {
            std::unique_lock<std::mutex> lock(FMutex);
            if (FStop.wait_for(lock, patience, [this] { return FDone; }))
                return;
            FFired = true;
            while (!FStop.wait_for(lock, std::chrono::milliseconds(50), [this] { return FDone; })) {
                for (const QByteArray& pipe : FPipes) {
                    const int fd = ::open(pipe.constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
                    if (fd >= 0)
                        ::close(fd);
                }
            }
        });
    }
    ~FifoWatchdog() {
        {
            const std::lock_guard<std::mutex> lock(FMutex);
            FDone = true;
        }
        FStop.notify_all();
        FThread.join();
    }
    FifoWatchdog(const FifoWatchdog&) = delete;
    FifoWatchdog& operator=(const FifoWatchdog&) = delete;

    bool Fired() const { return FFired; }

private:
    std::vector<QByteArray> FPipes;
    std::mutex FMutex;
    std::condition_variable FStop;
    bool FDone = false;
    std::atomic<bool> FFired{false};
    std::thread FThread;
};
