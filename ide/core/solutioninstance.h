// One IDE per solution.
//
// Every IDE process listens on a local socket of its own, "<pid>.sock", in a
// per-user folder (mode 0700, owned by the user). Before a process opens a
// solution it asks every other socket of that folder whether its process has
// the solution open, and may then ask that process to come to the front.
//
// Messages are small and bounded. A request is the magic "TSI1", a 32-bit
// kind ('Q' is the solution open?, 'A' bring your main window to the front)
// and a 32-bit byte count, all little-endian, then the absolute solution path
// in UTF-16LE (at most kMaxInstancePathUnits units; empty for 'A'). The
// answer is one byte, 'Y' or 'N'. Both sides check that the peer runs as the
// same user. Any error, a wrong peer, or no answer within
// kInstanceAnswerTimeoutMs counts as "no": a hung or stopped IDE never blocks
// this one for longer than that.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <functional>
#include <string>

inline constexpr int kInstanceAnswerTimeoutMs = 500;
inline constexpr uint32_t kMaxInstancePathUnits = 4096;

// The socket folder: $XDG_RUNTIME_DIR/tessor when that variable names an
// absolute folder, else /tmp/tessor-<uid>. Made when missing; answers false
// (no one-instance service) when it is not a real folder owned by this user
// or its mode cannot be made 0700.
bool gGetInstanceFolder(std::string& folder);
// Makes sure a folder exists as a real folder (no symbolic link) owned by
// this user with mode 0700.
bool gPrepareInstanceFolder(const std::string& folder);

// Another IDE process that answered.
struct SOLUTION_INSTANCE {
    pid_t pid = 0;
    std::string socket_path;
};

class CSolutionInstanceServer {
public:
    // Whether this process has the solution open (an absolute path).
    using SolutionQuery = std::function<bool(const std::u16string& path)>;
    // Brings the main window to the front.
    using ActivateRequest = std::function<void()>;

    CSolutionInstanceServer() = default;
    ~CSolutionInstanceServer() { Stop(); }
    CSolutionInstanceServer(const CSolutionInstanceServer&) = delete;
    CSolutionInstanceServer& operator=(const CSolutionInstanceServer&) = delete;

    // Removes the sockets of processes that no longer run, then listens on
    // "<folder>/<pid>.sock". False when the socket cannot be made.
    bool Start(const std::string& folder, SolutionQuery is_open, ActivateRequest activate);
    // Closes the socket and removes its file (when it is still this
    // server's).
    void Stop();
    bool IsListening() const { return listen_fd_ >= 0; }
    // The listening descriptor (non-blocking), for the event loop to watch;
    // -1 when not listening.
    int GetListenFd() const { return listen_fd_; }
    const std::string& GetSocketPath() const { return socket_path_; }
    // Answers every connection that waits now. A peer of another user, a
    // malformed request or one that does not arrive in time is closed
    // without an answer.
    void ProcessPending();
    // Reads one request from a connected socket and answers it (the caller
    // closes the socket).
    void Serve(int fd);

private:

    int listen_fd_ = -1;
    std::string socket_path_;
    dev_t socket_dev_ = 0;
    ino_t socket_ino_ = 0;
    SolutionQuery is_open_;
    ActivateRequest activate_;
};

// Asks the other IDE processes of the folder, one after the other, whether
// they have the solution open (the path is made absolute first). True with
// the first that says yes.
bool gFindInstanceWithSolution(const std::string& folder, const std::u16string& path, SOLUTION_INSTANCE* found);
// Asks that process to bring its main window to the front; true when it
// agreed.
bool gActivateInstance(const SOLUTION_INSTANCE& instance);

// Whether a solution path that another process asks about names the
// solution file this process has open: the same spelling, or the same file
// (device and inode) reached another way, through a link to the file or to
// a folder on its way.
bool gIsSameSolutionFile(const std::u16string& open_path, const std::u16string& asked_path);
