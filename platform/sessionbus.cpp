/*
 * Decides whether any D-Bus session bus could be reached, by checking the address variable, the
 * runtime socket and a runnable dbus-launch in turn; when none can give one, it sets the address
 * to one that fails at once.
 */
#include "platform/sessionbus.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

namespace {

bool IsSessionBusLauncherFile(const std::string& path) {
    struct stat st;
    // Only a regular file that this process may execute counts.
    return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && access(path.c_str(), X_OK) == 0;
}

// dbus-launch where the D-Bus library would run it from: its own folder,
// then every PATH entry (an empty entry is the current folder).
bool FindSessionBusLauncher(const char* launcher) {
    if (launcher && *launcher && IsSessionBusLauncherFile(launcher)) return true;
    const char* path = std::getenv("PATH");
    const std::string dirs = path ? path : "/bin:/usr/bin";
    size_t begin = 0;
    for (;;) {
        size_t end = dirs.find(':', begin);
        if (end == std::string::npos) end = dirs.size();
        std::string dir = dirs.substr(begin, end - begin);
        // For example, PATH "/usr/local/bin::/bin" is searched as /usr/local/bin, then . and then
        // /bin.
        if (dir.empty()) dir = ".";
        if (IsSessionBusLauncherFile(dir + "/dbus-launch")) return true;
        if (end == dirs.size()) return false;
        begin = end + 1;
    }
}

}  // namespace

bool gSessionBusIsUnreachable(const char* launcher) {
    if (std::getenv("DBUS_SESSION_BUS_ADDRESS")) return false;
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    struct stat st;
    // lstat takes any entry named bus as a bus, whether or not it is a socket.
    if (runtime && *runtime && lstat((std::string(runtime) + "/bus").c_str(), &st) == 0) return false;
    return !FindSessionBusLauncher(launcher);
}

bool gDisableUnreachableSessionBus(const char* launcher) {
    return gSessionBusIsUnreachable(launcher) && setenv("DBUS_SESSION_BUS_ADDRESS", "disabled:", 0) == 0;
}
