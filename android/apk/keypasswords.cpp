/*
 * Keeps the debug and release keystore passwords in a small text file under the user's
 * configuration folder, with one "debug=" or "release=" line each. Every read parses the file
 * again, and a missing file or entry means the built-in default. gSetKeyPassword reads both
 * entries, changes one, and rewrites the whole file through a temporary file that is synced and
 * then renamed over the old one.
 */
#include "android/apk/keypasswords.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "android/apk/paapksteps.h"
#include "platform/wtext.h"

namespace {

// Index 0 is the debug entry and index 1 the release entry, matching KEY_PASSWORD_DEBUG and
// KEY_PASSWORD_RELEASE, so those values index both this table and the entries arrays.
const char* const kKeys[2] = {"debug", "release"};

std::string ConfigFolder() {
    const char* xdg = std::getenv("XDG_CONFIG_HOME");
    // Only absolute paths count. A relative XDG_CONFIG_HOME falls back to HOME, and when neither
    // is absolute the result is "", so no file is read or written.
    if (xdg && xdg[0] == '/') return std::string(xdg) + "/tessor";
    const char* home = std::getenv("HOME");
    if (home && home[0] == '/') return std::string(home) + "/.config/tessor";
    return "";
}

// The file's entries ("debug=..." and "release=..." lines, UTF-8).
void ReadEntries(std::string entries[2]) {
    std::string path = gKeyPasswordFile();
    if (path.empty()) return;
    std::ifstream in(path);
    std::string line;
    // Lines are matched by prefix; a later line for the same key replaces an earlier one, and an
    // unreadable file leaves both entries empty.
    while (std::getline(in, line)) {
        for (int i = 0; i < 2; ++i) {
            std::string key = std::string(kKeys[i]) + "=";
            if (line.rfind(key, 0) == 0) entries[i] = line.substr(key.size());
        }
    }
}

bool WriteAll(int fd, const std::string& text) {
    size_t done = 0;
    while (done < text.size()) {
        ssize_t n = write(fd, text.data() + done, text.size() - done);
        // A write that fails or writes nothing ends with false, while a short write goes on from
        // where it stopped.
        if (n <= 0) return false;
        done += size_t(n);
    }
    return true;
}

}  // namespace

std::string gKeyPasswordFile() {
    std::string folder = ConfigFolder();
    return folder.empty() ? "" : folder + "/droidkit-keys";
}

std::u16string gGetKeyPassword(int which) {
    if (which != KEY_PASSWORD_DEBUG && which != KEY_PASSWORD_RELEASE) return u"";
    std::string entries[2];
    ReadEntries(entries);
    return entries[which].empty() ? std::u16string(kDefaultKeyPassword) : gUtf8ToUtf16(entries[which]);
}

bool gSetKeyPassword(int which, const std::u16string& password) {
    if (which != KEY_PASSWORD_DEBUG && which != KEY_PASSWORD_RELEASE) return false;
    // Getting the mask back from the settings grid means the user did not change the password.
    if (password == kMaskedPassword) return true;
    // a line break would end the entry early
    if (password.find_first_of(u"\r\n") != std::u16string::npos) return false;
    std::string folder = ConfigFolder();
    if (folder.empty()) return false;
    std::string entries[2];
    ReadEntries(entries);
    // The default is stored as an empty entry, which drops its line from the file, so a later read
    // falls back to the default.
    entries[which] = password == kDefaultKeyPassword ? "" : gUtf16ToUtf8(password);
    // This takes the folder that holds the configuration folder, e.g. ".../.config" for
    // ".../.config/tessor". The mkdir results are ignored, since an existing folder is fine and
    // any other failure shows up when the file is opened.
    std::string parent = folder.substr(0, folder.rfind('/'));
    mkdir(parent.c_str(), 0700);
    mkdir(folder.c_str(), 0700);
    std::string text;
    for (int i = 0; i < 2; ++i)
        if (!entries[i].empty()) text += std::string(kKeys[i]) + "=" + entries[i] + "\n";
    std::string path = gKeyPasswordFile();
    std::string temp = path + ".new";
    // A temporary file left by an earlier failed write would make O_EXCL fail, so it is removed
    // first. O_NOFOLLOW refuses a link at that name.
    unlink(temp.c_str());
    int fd = open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) return false;
    bool ok = WriteAll(fd, text) && fsync(fd) == 0;
    // A failing close also counts as a failed write.
    ok = close(fd) == 0 && ok;
    // The rename replaces the old file in one step, so a reader sees either the old contents or
    // the new ones.
    if (ok) ok = rename(temp.c_str(), path.c_str()) == 0;
    if (!ok) unlink(temp.c_str());
    return ok;
}
