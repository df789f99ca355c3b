// The one-instance request reader: the bytes arrive over a socket from a
// peer (here one end of a socket pair) and the server answers or closes.
#include <sys/socket.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include "ide/core/solutioninstance.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 65536) return 0;
    int fds[2];
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds) != 0) return 0;
    int buffer = 1 << 18;
    setsockopt(fds[0], SOL_SOCKET, SO_SNDBUF, &buffer, sizeof buffer);
    setsockopt(fds[1], SOL_SOCKET, SO_RCVBUF, &buffer, sizeof buffer);
    size_t sent = 0;
    while (sent < size) {
        ssize_t w = send(fds[0], data + sent, size - sent, MSG_NOSIGNAL);
        if (w <= 0) break;
        sent += size_t(w);
    }
    shutdown(fds[0], SHUT_WR);
    static CSolutionInstanceServer* server = [] {
        auto* s = new CSolutionInstanceServer;
        return s;
    }();
    server->Serve(fds[1]);
    close(fds[1]);
    close(fds[0]);
    return 0;
}
