// A FIFO's reader that would wait for a writer, let go: while a CFifoGuard
// lives, a thread opens the FIFO for writing whenever a reader has it open
// (so a reader that blocks returns), and tells whether one ever did.
#pragma once

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>

class CFifoGuard {
public:
    explicit CFifoGuard(std::string path) : path_(std::move(path)) {
        thread_ = std::thread([this] {
            while (!done_) {
                const int fd = open(path_.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
                if (fd >= 0) {
                    opened_ = true;
                    close(fd);
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
            }
        });
    }
    ~CFifoGuard() {
        done_ = true;
        thread_.join();
    }
    CFifoGuard(const CFifoGuard&) = delete;
    CFifoGuard& operator=(const CFifoGuard&) = delete;
    // Whether a reader had the FIFO open (and so would have waited).
    bool ReaderWaited() const { return opened_; }

private:
    std::string path_;
    std::atomic<bool> done_{false};
    std::atomic<bool> opened_{false};
    std::thread thread_;
};
