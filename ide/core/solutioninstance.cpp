/*
 * Implements the one-IDE-per-solution exchange over local stream sockets: a server that binds
 * "<pid>.sock" in the per-user folder and answers requests, and a client side that walks the
 * folder's other sockets asking each in turn. Both sides frame a request as a 12-byte
 * little-endian header followed by the UTF-16LE path, and the answer is one byte. Every socket is
 * non-blocking, and reads and writes wait through poll against one shared deadline, so each
 * exchange stays bounded. Start must succeed before the event loop calls ProcessPending on the
 * listening descriptor, and Stop removes only the socket file Start created.
 */
#include "ide/core/solutioninstance.h"

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "ide/core/solution/solutionpaths.h"
#include "platform/fileio.h"

namespace {

constexpr char kMagic[4] = {'T', 'S', 'I', '1'};
constexpr uint32_t kKindQuery = 'Q';
constexpr uint32_t kKindActivate = 'A';
// Four bytes of magic, four of kind and four of byte count.
constexpr size_t kHeaderBytes = 12;
// A peer that connected writes its request at once; this bounds how long the
// answering side waits for it.
constexpr int kServerReadTimeoutMs = 200;

// The monotonic clock keeps deadlines unaffected by wall-clock changes; tv_sec 5 and tv_nsec
// 250000000 give 5250.
int64_t NowMs() {
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return int64_t(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

// Low byte first: 'Q' (0x51) is written as 51 00 00 00, which GetU32 reads back.
void PutU32(uint8_t* p, uint32_t v) {
    for (int i = 0; i < 4; ++i) p[i] = uint8_t(v >> (8 * i));
}

uint32_t GetU32(const uint8_t* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

// Waits for the descriptor until the deadline; false on time-out or error.
bool WaitFor(int fd, short events, int64_t deadline) {
    // poll is retried after EINTR with the remaining time recomputed; once the deadline has
    // passed, left is clamped to 0, so one last non-blocking check is made.
    for (;;) {
        int64_t left = deadline - NowMs();
        if (left < 0) left = 0;
        pollfd p{fd, events, 0};
        int r = poll(&p, 1, int(left));
        // A hang-up counts as ready so the next recv or send reports the end itself, while POLLERR
        // or POLLNVAL count as failure.
        if (r > 0) return (p.revents & (events | POLLHUP)) != 0 && !(p.revents & (POLLERR | POLLNVAL));
        if (r == 0) return false;
        if (errno != EINTR) return false;
    }
}

// A recv of 0 means the peer closed before n bytes arrived; EAGAIN waits until the caller's
// deadline, which spans every call of one exchange.
bool ReadAll(int fd, uint8_t* buf, size_t n, int64_t deadline) {
    size_t got = 0;
    while (got < n) {
        ssize_t r = recv(fd, buf + got, n - got, 0);
        if (r > 0) {
            got += size_t(r);
            continue;
        }
        if (r == 0) return false;
        if (errno == EINTR) continue;
        if (errno != EAGAIN && errno != EWOULDBLOCK) return false;
        if (!WaitFor(fd, POLLIN, deadline)) return false;
    }
    return true;
}

bool WriteAll(int fd, const uint8_t* buf, size_t n, int64_t deadline) {
    size_t sent = 0;
    while (sent < n) {
        // MSG_NOSIGNAL makes a closed peer give EPIPE instead of a SIGPIPE that would end the
        // process; a return of 0 falls through to waiting.
        ssize_t r = send(fd, buf + sent, n - sent, MSG_NOSIGNAL);
        if (r > 0) {
            sent += size_t(r);
            continue;
        }
        if (r < 0 && errno == EINTR) continue;
        if (r < 0 && errno != EAGAIN && errno != EWOULDBLOCK) return false;
        if (!WaitFor(fd, POLLOUT, deadline)) return false;
    }
    return true;
}

bool PeerIsSameUser(int fd) {
    ucred cred{};
    socklen_t len = sizeof(cred);
    // The length check rejects a partial credential structure, so a short answer counts as another
    // user.
    if (getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &len) != 0 || len != sizeof(cred)) return false;
    return cred.uid == geteuid();
}

// 0 on failure, so gFindInstanceWithSolution falls back to the pid from the socket's name.
pid_t PeerPid(int fd) {
    ucred cred{};
    socklen_t len = sizeof(cred);
    if (getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &len) != 0) return 0;
    return cred.pid;
}

bool MakeAddress(const std::string& path, sockaddr_un& addr) {
    std::memset(&addr, 0, sizeof(addr));
    addr.sun_family = AF_UNIX;
    // memset leaves sun_path zeroed, and the size check keeps room for that terminating zero: a
    // path exactly sizeof(sun_path) long is refused.
    if (path.empty() || path.size() >= sizeof(addr.sun_path)) return false;
    std::memcpy(addr.sun_path, path.data(), path.size());
    return true;
}

// "<digits>.sock" gives the pid; 0 for any other name.
pid_t PidOfSocketName(const char* name) {
    // "1234.sock" gives 1234; ".sock", "12.socket" and "x1.sock" give 0. The bound is checked
    // after each digit, so the int64 accumulator never overflows.
    const char* p = name;
    int64_t pid = 0;
    while (*p >= '0' && *p <= '9') {
        pid = pid * 10 + (*p - '0');
        if (pid > 0x7FFFFFFF) return 0;
        ++p;
    }
    if (p == name || std::strcmp(p, ".sock") != 0) return 0;
    return pid_t(pid);
}

struct SocketEntry {
    pid_t pid;
    std::string path;
};

// The sockets of the folder (real sockets owned by this user), in name order.
std::vector<SocketEntry> ListSockets(const std::string& folder) {
    // lstat skips symbolic links and non-sockets; the sort compares whole strings, so "10.sock"
    // comes before "9.sock".
    std::vector<SocketEntry> list;
    DIR* dir = opendir(folder.c_str());
    if (!dir) return list;
    while (dirent* e = readdir(dir)) {
        pid_t pid = PidOfSocketName(e->d_name);
        if (pid <= 0) continue;
        std::string path = folder + "/" + e->d_name;
        struct stat st;
        if (lstat(path.c_str(), &st) != 0 || !S_ISSOCK(st.st_mode) || st.st_uid != geteuid()) continue;
        list.push_back({pid, path});
    }
    closedir(dir);
    std::sort(list.begin(), list.end(), [](const SocketEntry& a, const SocketEntry& b) { return a.path < b.path; });
    return list;
}

// One request to one socket; the answer byte, or 0 for none.
char Ask(const std::string& socket_path, uint32_t kind, const std::u16string& path, pid_t* peer_pid) {
    if (path.size() > kMaxInstancePathUnits) return 0;
    sockaddr_un addr;
    if (!MakeAddress(socket_path, addr)) return 0;
    // The connect is non-blocking; when it is still in progress, writability within the deadline
    // and then SO_ERROR decide whether it succeeded.
    int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0) return 0;
    int64_t deadline = NowMs() + kInstanceAnswerTimeoutMs;
    char answer = 0;
    int r = connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof(addr));
    bool connected = r == 0 || ((errno == EINPROGRESS || errno == EAGAIN) && WaitFor(fd, POLLOUT, deadline));
    if (connected) {
        int err = 0;
        socklen_t len = sizeof(err);
        connected = getsockopt(fd, SOL_SOCKET, SO_ERROR, &err, &len) == 0 && err == 0;
    }
    if (connected && PeerIsSameUser(fd)) {
        // Each char16_t is split low byte first: u'A' becomes 41 00.
        std::vector<uint8_t> msg(kHeaderBytes + path.size() * 2);
        std::memcpy(msg.data(), kMagic, 4);
        PutU32(msg.data() + 4, kind);
        PutU32(msg.data() + 8, uint32_t(path.size() * 2));
        for (size_t i = 0; i < path.size(); ++i) {
            msg[kHeaderBytes + 2 * i] = uint8_t(path[i]);
            msg[kHeaderBytes + 2 * i + 1] = uint8_t(path[i] >> 8);
        }
        uint8_t byte = 0;
        // Only 'Y' or 'N' count as an answer; any other byte, a short exchange or the deadline
        // gives 0.
        if (WriteAll(fd, msg.data(), msg.size(), deadline) && ReadAll(fd, &byte, 1, deadline) &&
            (byte == 'Y' || byte == 'N')) {
            answer = char(byte);
            if (peer_pid) *peer_pid = PeerPid(fd);
        }
    }
    close(fd);
    return answer;
}

}  // namespace

// Requires an absolute path; an existing folder is accepted, but lstat then rejects a link, a
// non-folder or another owner. After chmod the mode is read again to confirm 0700.
bool gPrepareInstanceFolder(const std::string& folder) {
    if (folder.empty() || folder[0] != '/') return false;
    if (mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) return false;
    struct stat st;
    if (lstat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != geteuid()) return false;
    if ((st.st_mode & 0777) != 0700) {
        if (chmod(folder.c_str(), 0700) != 0) return false;
        if (lstat(folder.c_str(), &st) != 0 || (st.st_mode & 0777) != 0700) return false;
    }
    return true;
}

bool gGetInstanceFolder(std::string& folder) {
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    // The fallback is per user because the name carries the uid, e.g. "/tmp/tessor-1000".
    if (runtime && runtime[0] == '/')
        folder = std::string(runtime) + "/tessor";
    else
        folder = "/tmp/tessor-" + std::to_string(unsigned(geteuid()));
    return gPrepareInstanceFolder(folder);
}

// ---------------------------------------------------------------------------
// CSolutionInstanceServer

bool CSolutionInstanceServer::Start(const std::string& folder, SolutionQuery is_open, ActivateRequest activate) {
    // Stop first closes any earlier listening socket before a new one is made.
    Stop();
    if (!gPrepareInstanceFolder(folder)) return false;
    // Sockets left behind by processes that ended without removing them.
    for (const SocketEntry& e : ListSockets(folder))
        if (e.pid != getpid() && kill(e.pid, 0) != 0 && errno == ESRCH) unlink(e.path.c_str());

    std::string path = folder + "/" + std::to_string(int64_t(getpid())) + ".sock";
    sockaddr_un addr;
    if (!MakeAddress(path, addr)) return false;
    int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0) return false;
    // bind fails on an existing file, e.g. one left by an ended process that had the same pid.
    unlink(path.c_str());
    if (bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)) != 0 || listen(fd, 16) != 0) {
        close(fd);
        return false;
    }
    struct stat st;
    if (lstat(path.c_str(), &st) != 0) {
        close(fd);
        return false;
    }
    // Device and inode let Stop tell this file from a later one of the same name.
    socket_dev_ = st.st_dev;
    socket_ino_ = st.st_ino;
    listen_fd_ = fd;
    socket_path_ = path;
    is_open_ = std::move(is_open);
    activate_ = std::move(activate);
    return true;
}

void CSolutionInstanceServer::Stop() {
    if (listen_fd_ < 0) return;
    close(listen_fd_);
    listen_fd_ = -1;
    // Only this server's own socket file goes (another server of this
    // process may have taken the name since).
    struct stat st;
    // The file is unlinked only when its device and inode still match those recorded at Start.
    if (lstat(socket_path_.c_str(), &st) == 0 && st.st_dev == socket_dev_ && st.st_ino == socket_ino_)
        unlink(socket_path_.c_str());
    socket_path_.clear();
}

void CSolutionInstanceServer::ProcessPending() {
    if (listen_fd_ < 0) return;
    // accept4 is repeated until the non-blocking socket has no connection left (EAGAIN) or fails.
    // Each peer is served in turn, so a slow one delays the rest by up to the read and write
    // limits.
    for (;;) {
        int fd = accept4(listen_fd_, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (fd < 0) {
            if (errno == EINTR) continue;
            return;
        }
        Serve(fd);
        close(fd);
    }
}

void CSolutionInstanceServer::Serve(int fd) {
    if (!PeerIsSameUser(fd)) return;
    int64_t deadline = NowMs() + kServerReadTimeoutMs;
    uint8_t header[kHeaderBytes];
    // Any rejection here returns without writing, so the asking side sees no answer and treats it
    // as "no".
    if (!ReadAll(fd, header, kHeaderBytes, deadline) || std::memcmp(header, kMagic, 4) != 0) return;
    uint32_t kind = GetU32(header + 4);
    uint32_t bytes = GetU32(header + 8);
    // An odd byte count cannot be UTF-16, and the cap bounds the buffer at 8192 bytes.
    if ((kind != kKindQuery && kind != kKindActivate) || bytes % 2 != 0 || bytes > kMaxInstancePathUnits * 2)
        return;
    std::vector<uint8_t> body(bytes);
    if (bytes && !ReadAll(fd, body.data(), bytes, deadline)) return;
    std::u16string path(bytes / 2, u'\0');
    for (size_t i = 0; i < path.size(); ++i) path[i] = char16_t(body[2 * i] | body[2 * i + 1] << 8);

    bool yes = false;
    if (kind == kKindQuery) {
        // An empty path or a missing callback answers 'N'.
        yes = !path.empty() && is_open_ && is_open_(path);
    } else if (activate_) {
        activate_();
        yes = true;
    }
    uint8_t answer = yes ? 'Y' : 'N';
    // The write gets its own deadline, fresh from now.
    WriteAll(fd, &answer, 1, NowMs() + kServerReadTimeoutMs);
}

// ---------------------------------------------------------------------------

bool gFindInstanceWithSolution(const std::string& folder, const std::u16string& path, SOLUTION_INSTANCE* found) {
    if (path.empty()) return false;
    std::u16string absolute = gMakeAbsoluteSolutionPath(path.c_str());
    if (absolute.empty()) return false;
    struct stat st;
    // Also rejects a folder with any group or other permission bits set.
    if (lstat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != geteuid() ||
        (st.st_mode & 077) != 0)
        return false;
    for (const SocketEntry& e : ListSockets(folder)) {
        if (e.pid == getpid()) continue;
        pid_t peer = 0;
        if (Ask(e.path, kKindQuery, absolute, &peer) == 'Y') {
            if (found) {
                // The kernel's peer pid is preferred to the one parsed from the file name.
                found->pid = peer ? peer : e.pid;
                found->socket_path = e.path;
            }
            return true;
        }
    }
    return false;
}

bool gActivateInstance(const SOLUTION_INSTANCE& instance) {
    // An activation carries an empty path, so its byte count is 0.
    return Ask(instance.socket_path, kKindActivate, u"", nullptr) == 'Y';
}

bool gIsSameSolutionFile(const std::u16string& open_path, const std::u16string& asked_path) {
    if (open_path.empty() || asked_path.empty()) return false;
    if (open_path == asked_path) return true;
    struct stat open_file, asked_file;
    // stat follows links, so two spellings through a linked file or folder meet at one device and
    // inode; only the open path is required to be a regular file, since the asked file shares its
    // inode.
    return stat(gNativePath(open_path).c_str(), &open_file) == 0 && S_ISREG(open_file.st_mode) &&
           stat(gNativePath(asked_path).c_str(), &asked_file) == 0 && open_file.st_dev == asked_file.st_dev &&
           open_file.st_ino == asked_file.st_ino;
}
