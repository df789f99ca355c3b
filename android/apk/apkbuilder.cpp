#include "android/apk/apkbuilder.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>

#include <cstdarg>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

#include "foundation/consolerunner.h"
#include "foundation/pathutil.h"
#include "foundation/textutil.h"
#include "platform/fileio.h"
#include "platform/wtext.h"

namespace {

struct ProgressForward {
    const APK_BUILD_PROGRESS* caller;
    CMemBuffer text;
};

int BuildProgressForward(const CONSOLE_PROGRESS_INFO& info) {
    if (info.finished) return kConsoleStop;
    auto* forward = reinterpret_cast<ProgressForward*>(info.user1);
    forward->caller->callback(forward->text.GetText(), forward->caller->user, forward->caller->extra);
    return kConsoleGoOn;
}

void Fail(CMemBuffer* log, const char16_t* fmt, ...) {
    if (!log) return;
    va_list args;
    va_start(args, fmt);
    log->FormatV(fmt, args);
    va_end(args);
}

std::u16string Join(const std::u16string& dir, const char16_t* rel) {
    std::u16string out = dir;
    if (!out.empty() && !gIsPathSeparator(out.back())) out += u'/';
    return out + rel;
}

bool IsDirectory(const std::u16string& path) {
    struct stat st;
    return !path.empty() && stat(gUtf16ToUtf8(path).c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// One path of javac's source list: quoted, with '\' and '"' escaped, so
// that blanks and any other character stay part of the path.
void AppendListLine(std::u16string& list, const char16_t* path) {
    list += u'"';
    for (const char16_t* p = path; *p; ++p) {
        if (*p == u'\\' || *p == u'"') list += u'\\';
        list += *p;
    }
    list += u"\"\r\n";
}

int32_t MinLevelOf(int32_t min_sdk_level) { return min_sdk_level < 1 ? 1 : min_sdk_level; }

int32_t TargetLevelOf(int32_t min_sdk_level, int32_t target_sdk_level) {
    return target_sdk_level < 1 ? MinLevelOf(min_sdk_level) : target_sdk_level;
}

std::u16string Decimal(int32_t value) { return gUtf8ToUtf16(std::to_string(value)); }

// The folder of a path (a tool's, the work folder), without its trailing separator.
std::string FolderOf(const char16_t* path) {
    std::string text = gUtf16ToUtf8(path ? path : u"");
    size_t slash = text.rfind('/');
    return slash == std::string::npos ? std::string() : text.substr(0, slash);
}

// The folder below aapt's "-J" folder where it writes R.java: the
// manifest's package with '/' for '.' and a trailing '/'; "" when the
// manifest names no package of Java's form.
std::u16string ManifestPackageFolder(const std::u16string& manifest) {
    std::string text;
    const int fd = open(gUtf16ToUtf8(manifest).c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return u"";
    char chunk[4096];
    ssize_t n;
    while (text.size() < (1u << 20) && ((n = read(fd, chunk, sizeof chunk)) > 0 || (n < 0 && errno == EINTR)))
        if (n > 0) text.append(chunk, size_t(n));
    close(fd);
    const size_t at = text.find("package=\"");
    const size_t begin = at == std::string::npos ? at : at + 9;
    const size_t end = begin == std::string::npos ? begin : text.find('"', begin);
    if (end == std::string::npos || end == begin) return u"";
    std::string folder = text.substr(begin, end - begin);
    for (char& c : folder) {
        if (c == '.') c = '/';
        else if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_' && c != '$') return u"";
    }
    if (folder.front() == '/' || folder.back() == '/' || folder.find("//") != std::string::npos) return u"";
    return gUtf8ToUtf16(folder) + u'/';
}

// After a tool that was to write `written` of about its inputs' size
// failed: when the file system there has no room for that (a full disk
// says so only in the tool's own words, when at all), a line naming the
// file as the user knows it (`known`, where it is moved once written), the
// file the tool wrote after it, and the system's reason follows what the
// tool said.
void NoteNoRoomFor(CMemBuffer* log, const std::u16string& known, const std::u16string& written,
                   std::initializer_list<std::u16string> inputs) {
    if (!log) return;
    int64_t bytes = 1;
    for (const std::u16string& input : inputs) {
        struct stat st;
        if (stat(gUtf16ToUtf8(input).c_str(), &st) == 0 && S_ISREG(st.st_mode)) bytes += int64_t(st.st_size);
    }
    if (gHasRoomBeside(gUtf16ToUtf8(written), bytes)) return;
    const int reason = errno;
    if (!log->IsTextEmpty()) log->AppendNewLine();
    log->AppendFormat(u"写出文件\"%s\"", known.c_str());
    if (written != known) log->AppendFormat(u"(临时文件\"%s\")", written.c_str());
    log->AppendFormat(u"失败: %s", gSystemErrorText(reason).c_str());
}

// The system's reason when a tool's words say that it could not write for
// want of room (a full disk, a quota reached), as Java tools and the C
// library say it; 0 when they say nothing of the kind.
int ToolSaysNoRoom(const char16_t* text) {
    if (!text) return 0;
    const std::u16string said = text;
    static const struct {
        const char16_t* words;
        int reason;
    } kNoRoom[] = {{u"No space left on device", ENOSPC}, {u"Disk quota exceeded", EDQUOT}};
    for (const auto& no_room : kNoRoom)
        if (said.find(no_room.words) != std::u16string::npos) return no_room.reason;
    return 0;
}

// After javac or dx failed: when its words say there was no room to write,
// the log says so as the build's own failed writes do, naming what the step
// writes (`known` as the user knows it, `written` where the tool wrote it)
// and the step, without the tool's words (they name no line of the
// program). True when it did.
bool ReportNoRoomFromTool(CMemBuffer* log, const BUILD_STEP& step, const std::u16string& known,
                          const std::u16string& written) {
    if (!log) return false;
    const int reason = ToolSaysNoRoom(log->GetText());
    if (!reason) return false;
    CMemBuffer text;
    text.Format(u"步骤\"%s\"执行失败", step.name);
    text.AppendNewLine();
    text.AppendFormat(u"写出文件\"%s\"", known.c_str());
    if (written != known) text.AppendFormat(u"(临时文件\"%s\")", written.c_str());
    text.AppendFormat(u"失败: %s", gSystemErrorText(reason).c_str());
    log->SetText(text.GetText());
    return true;
}

// After a step whose tool ended as if it had done its work: what the step
// must write is there (a file that holds something; with `class_folder`, a
// class file anywhere below the folder). Else the log names the step, the
// tool and the file as the user knows it (`known`), and the one the tool was
// to write (`written`) after it.
bool StepWrote(CMemBuffer* log, const BUILD_STEP& step, const char16_t* tool, const std::u16string& known,
               const std::u16string& written, bool class_folder = false) {
    if (class_folder) {
        CMemBuffer classes;
        const int64_t count = gCollectFilesByExtension(written.c_str(), u".class", true, 0, classes);
        classes.FreeTextArray();
        if (count > 0) return true;
    } else {
        struct stat st;
        if (stat(gUtf16ToUtf8(written).c_str(), &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0) return true;
    }
    if (!log) return false;
    if (!log->IsTextEmpty()) log->AppendNewLine();
    if (class_folder)
        log->AppendFormat(u"步骤\"%s\"中工具软件\"%s\"结束时报告成功,但没有在目录\"%s\"中写出任何类文件", step.name,
                          tool, known.c_str());
    else
        log->AppendFormat(u"步骤\"%s\"中工具软件\"%s\"结束时报告成功,但没有写出文件\"%s\"", step.name, tool,
                          known.c_str());
    if (written != known) log->AppendFormat(u"(临时文件\"%s\")", written.c_str());
    return false;
}

// What stands where a tool is to write, or under a result's name, when it
// is not what this build wrote: the step, the tool, the file as the user
// knows it and where the tools write it.
constexpr const char16_t* kTakenBeforeStepText =
    u"步骤\"%s\"开始前,工具软件\"%s\"将要写出的文件\"%s\"(临时文件\"%s\")已经存在,它不是本次编译写出的";
constexpr const char16_t* kNotOwnResultText =
    u"所生成的文件\"%s\"(临时文件\"%s\")不是本次编译写出的只有一个文件名的普通文件,未将其移动到位";

// A file this build's tools wrote, as it stands in their folder: a regular
// file of this user with one name. A link, or a second name of a file that
// lives elsewhere, is never written through nor moved into place.
bool IsOwnSingleFile(const struct stat& st) {
    return S_ISREG(st.st_mode) && st.st_nlink == 1 && st.st_uid == geteuid();
}

// The first entry below a folder (opened as `dirfd`, which this closes) that
// is neither a real folder nor a file this build's tools wrote, as a path
// below it ("a/b"); empty when there is none. Links are never followed.
std::string ForeignEntryAt(int dirfd, int depth) {
    DIR* dir = fdopendir(dirfd);
    if (!dir) {
        close(dirfd);
        return "";
    }
    std::string found;
    while (found.empty()) {
        const dirent* entry = readdir(dir);
        if (!entry) break;
        const std::string name = entry->d_name;
        if (name == "." || name == "..") continue;
        struct stat st;
        if (fstatat(::dirfd(dir), name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) continue;  // gone meanwhile
        if (S_ISDIR(st.st_mode) && st.st_uid == geteuid() && depth > 0) {
            const int sub = openat(::dirfd(dir), name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
            const std::string below = sub < 0 ? std::string(".") : ForeignEntryAt(sub, depth - 1);
            if (!below.empty()) found = below == "." ? name : name + "/" + below;
        } else if (!IsOwnSingleFile(st)) {
            found = name;
        }
    }
    closedir(dir);
    return found;
}

// The first entry of a path that is not what this build's tools write: the
// path itself when it is neither a real folder nor a file of theirs, else
// the first such entry below it; empty when there is none (or nothing at
// the path).
std::string ForeignEntry(const std::string& path) {
    struct stat st;
    if (lstat(path.c_str(), &st) != 0) return "";
    if (!S_ISDIR(st.st_mode)) return IsOwnSingleFile(st) ? "" : path;
    if (st.st_uid != geteuid()) return path;
    const int fd = open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return path;
    const std::string below = ForeignEntryAt(fd, 64);
    return below.empty() ? "" : path + "/" + below;
}

// Before a tool runs: nothing stands where it writes (`written`; with
// `folder`, the folder it writes into, which the build made, holds
// nothing). Else the log names the step, the tool and what stands there, as
// the user knows it (below `known`) and where it is.
bool NothingWhereItWrites(CMemBuffer* log, const BUILD_STEP& step, const char16_t* tool, const std::u16string& known,
                          const std::u16string& written, bool folder = false) {
    const std::string path = gUtf16ToUtf8(written);
    std::string below;  // what stands in the folder
    struct stat st;
    bool clear;
    if (lstat(path.c_str(), &st) != 0) {
        clear = !folder && errno == ENOENT;
    } else if (!folder || !S_ISDIR(st.st_mode) || st.st_uid != geteuid()) {
        clear = false;
    } else {
        DIR* dir = opendir(path.c_str());
        clear = dir != nullptr;
        while (const dirent* entry = dir ? readdir(dir) : nullptr) {
            if (std::strcmp(entry->d_name, ".") == 0 || std::strcmp(entry->d_name, "..") == 0) continue;
            below = std::string("/") + entry->d_name;
            clear = false;
            break;
        }
        if (dir) closedir(dir);
    }
    if (clear) return true;
    if (!log) return false;
    const std::u16string rest = gUtf8ToUtf16(below);
    if (!log->IsTextEmpty()) log->AppendNewLine();
    log->AppendFormat(kTakenBeforeStepText, step.name, tool, (known + rest).c_str(), (written + rest).c_str());
    return false;
}

// The folder that the tools of one build write into, and nothing else:
// made fresh for each build (".tessor-build-<process id>-XXXXXX", mode
// 0700) in a folder of the caller's that no link planted in the build's
// folders can lead elsewhere, so that no other process has named or
// entered it before the build is over. Once the build is over, what the
// tools left there (the work subfolders and the source list) is moved into
// the work folder by the link-free writer, and the folder is removed. A
// folder of that form whose process has ended (a build that never came to
// its end) is removed when the next one is made.
constexpr char kToolFolderPrefix[] = ".tessor-build-";
constexpr const char16_t* kToolFolderResults[] = {u"_temp_gen_", u"_temp_bin_", u"_src_files_lst_.txt"};

class CToolOutputFolder {
public:
    explicit CToolOutputFolder(const std::u16string& work) : work_(work) {}
    ~CToolOutputFolder() { Finish(); }
    CToolOutputFolder(const CToolOutputFolder&) = delete;
    CToolOutputFolder& operator=(const CToolOutputFolder&) = delete;

    // False (with the reason in the log) when it cannot be made.
    bool Make(const std::u16string& parent, CMemBuffer* log) {
        RemoveStale(gUtf16ToUtf8(parent));
        std::string folder = gUtf16ToUtf8(parent);
        if (!folder.empty() && folder.back() != '/') folder += '/';
        folder += kToolFolderPrefix + std::to_string(getpid()) + "-XXXXXX";
        if (!gCreateDirectoryPath(parent.c_str()) || !mkdtemp(folder.data())) {
            const int reason = errno;
            Fail(log, u"创建工作子目录\"%s\"失败: %s", parent.c_str(), gSystemErrorText(reason).c_str());
            return false;
        }
        path_ = gUtf8ToUtf16(folder);
        return true;
    }
    // A name in the folder.
    std::u16string Path(const char16_t* name) const { return Join(path_, name); }
    const std::u16string& Folder() const { return path_; }
    // The name a path in the folder has once it is moved into the work folder.
    std::u16string Known(const std::u16string& path) const {
        return path.compare(0, path_.size(), path_) == 0 ? work_ + path.substr(path_.size()) : path;
    }
    void Finish() {
        if (path_.empty()) return;
        gCreateDirectoryPath(work_.c_str());
        for (const char16_t* name : kToolFolderResults) {
            const std::u16string from = Path(name), to = Join(work_, name);
            struct stat st;
            if (lstat(gUtf16ToUtf8(from).c_str(), &st) != 0) continue;
            const bool folder = S_ISDIR(st.st_mode);
            // a result that holds a link, or a second name of a file that lives
            // elsewhere, goes with the folder: nothing of it reaches the work folder
            if (!ForeignEntry(gUtf16ToUtf8(from)).empty()) continue;
            // the last build's results go first; what cannot be moved goes with the folder
            if (!folder || gEmptyDirectory(to.c_str())) gMoveIntoPlace(gUtf16ToUtf8(from), gUtf16ToUtf8(to), folder);
        }
        gDeleteDirectoryTree(path_.c_str(), 0);
        path_.clear();
    }

private:
    static void RemoveStale(const std::string& parent) {
        DIR* dir = opendir(parent.c_str());
        if (!dir) return;
        std::vector<std::string> stale;
        while (const dirent* entry = readdir(dir)) {
            const char* name = entry->d_name;
            if (std::strncmp(name, kToolFolderPrefix, sizeof kToolFolderPrefix - 1) != 0) continue;
            char* end = nullptr;
            const long pid = std::strtol(name + sizeof kToolFolderPrefix - 1, &end, 10);
            if (pid <= 0 || !end || *end != '-' || pid == long(getpid())) continue;
            // a build of a process that still runs may be using it
            if (kill(pid_t(pid), 0) == 0 || errno != ESRCH) continue;
            stale.push_back(parent + "/" + name);
        }
        closedir(dir);
        for (const std::string& folder : stale) {
            struct stat st;
            if (lstat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode))
                gDeleteDirectoryTree(gUtf8ToUtf16(folder).c_str(), 0);
        }
    }

    std::u16string work_;
    std::u16string path_;
};

// The APK under construction: the last steps write it in the tools'
// folder, and it takes the APK's name (moved there by the link-free writer)
// only when the last step has passed, so that a failed build leaves the
// previous APK or none, never a part of one.
class CApkInProgress {
public:
    CApkInProgress(const char16_t* output_apk, const CToolOutputFolder& tools) : output_(gUtf16ToUtf8(output_apk)) {
        const size_t slash = output_.rfind('/');
        const std::string name = slash == std::string::npos ? output_ : output_.substr(slash + 1);
        temp_ = gUtf16ToUtf8(tools.Path(gUtf8ToUtf16(name).c_str()));
    }
    ~CApkInProgress() {
        if (!temp_.empty()) unlink(temp_.c_str());
    }
    CApkInProgress(const CApkInProgress&) = delete;
    CApkInProgress& operator=(const CApkInProgress&) = delete;
    std::u16string Path() const { return gUtf8ToUtf16(temp_); }
    std::u16string Output() const { return gUtf8ToUtf16(output_); }
    // Moves the finished APK into place; false (with the reason) when it
    // cannot, or when what stands under its name in the tools' folder is not
    // the file the last step wrote (a link, a second name of another file):
    // that is never moved, nor left where the APK belongs.
    bool Finish(CMemBuffer* log) {
        const int fd = open(temp_.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
        struct stat written;
        const bool own = fd >= 0 && fstat(fd, &written) == 0 && IsOwnSingleFile(written);
        if (!own) {
            if (fd >= 0) close(fd);
            NotOwn(log);
            return false;
        }
        const size_t slash = output_.rfind('/');
        const std::u16string folder = slash == std::string::npos ? u"" : gUtf8ToUtf16(output_.substr(0, slash));
        bool moved = (folder.empty() || gCreateDirectoryPath(folder.c_str())) && gMoveIntoPlace(temp_, output_, false);
        bool copied = false;
        if (!moved && errno == EXDEV) moved = copied = CopyIntoPlace(fd);
        const int reason = errno;
        struct stat placed;
        if (moved && (lstat(output_.c_str(), &placed) != 0 || !IsOwnSingleFile(placed) ||
                      (!copied && (placed.st_dev != written.st_dev || placed.st_ino != written.st_ino)))) {
            // another file took the name meanwhile: it goes
            unlink(output_.c_str());
            close(fd);
            NotOwn(log);
            return false;
        }
        close(fd);
        if (moved) {
            temp_.clear();
            return true;
        }
        if (log)
            log->AppendFormat(u"将所生成的APK文件移动到\"%s\"失败: %s", gUtf8ToUtf16(output_).c_str(),
                              gSystemErrorText(reason).c_str());
        return false;
    }

private:
    // The tools' folder on another file system: the APK (open as `fd`) is
    // written as a stored file is saved.
    bool CopyIntoPlace(int fd) {
        std::string bytes;
        char chunk[65536];
        ssize_t n;
        while ((n = read(fd, chunk, sizeof chunk)) > 0 || (n < 0 && errno == EINTR))
            if (n > 0) bytes.append(chunk, size_t(n));
        if (n < 0) return false;
        if (!gWriteFileAtomic(output_, bytes.data(), bytes.size())) return false;
        unlink(temp_.c_str());
        return true;
    }
    // The log names the file as the user knows it and where the tools wrote it.
    void NotOwn(CMemBuffer* log) const {
        if (!log) return;
        if (!log->IsTextEmpty()) log->AppendNewLine();
        log->AppendFormat(kNotOwnResultText, gUtf8ToUtf16(output_).c_str(), gUtf8ToUtf16(temp_).c_str());
    }

    std::string output_;
    std::string temp_;
};

// Once the last step has passed, before anything moves into place: every
// entry of the tools' folder is a real folder or a file that this build's
// tools wrote. Else the log names the first other one (as the user knows
// it, and where it is) and nothing is moved.
bool OnlyOwnResults(CMemBuffer* log, const CToolOutputFolder& tools, const CApkInProgress& apk) {
    const std::string foreign = ForeignEntry(gUtf16ToUtf8(tools.Folder()));
    if (foreign.empty()) return true;
    if (!log) return false;
    const std::u16string written = gUtf8ToUtf16(foreign);
    if (!log->IsTextEmpty()) log->AppendNewLine();
    log->AppendFormat(kNotOwnResultText, (written == apk.Path() ? apk.Output() : tools.Known(written)).c_str(),
                      written.c_str());
    return false;
}

}  // namespace

APK_SIGNER gChooseApkSigner(int32_t min_sdk_level, int32_t target_sdk_level) {
    const bool old_enough = MinLevelOf(min_sdk_level) >= kLowestJarsignerApiLevel;
    const bool needs_v2 = TargetLevelOf(min_sdk_level, target_sdk_level) >= kFirstApiLevelNeedingV2;
    return old_enough && !needs_v2 ? APK_SIGNER_JARSIGNER : APK_SIGNER_APKSIGNER;
}

int RunBuildStep(const TOOLCHAIN& toolchain, const BUILD_STEP& step, CMemBuffer* log, int64_t* error_offset,
                 bool detail, const APK_BUILD_PROGRESS* progress) {
    if (log) log->Free();
    if (error_offset) *error_offset = -1;
    if (!log) detail = false;
    CMemBuffer args, command;
    for (const std::u16string& a : step.args) gAppendQuotedArgument(args, a.c_str());
    gBuildCommandLine(step.program, args.GetText(), command);
    if (detail) {
        log->AppendText(u"\r\n--> 当前处理阶段: ");
        log->AppendText(step.name);
        log->AppendText(u"\r\n[命令行]: ");
        log->AppendText(command.GetText());
        log->AppendNewLine();
    }
    if (toolchain.observer) toolchain.observer->OnBuildStep(step.name, step.program);

    ProgressForward forward{progress, CMemBuffer()};
    CONSOLE_PROGRESS runner_progress{nullptr, 0, 0, 0};
    if (progress && progress->callback) {
        forward.text.Format(u"正在进行\"%s\"工作,请稍候...", step.name);
        runner_progress = CONSOLE_PROGRESS{BuildProgressForward, std::max<int32_t>(1000, progress->interval_ms),
                                           reinterpret_cast<intptr_t>(&forward), 0};
    }
    std::vector<const char*> env;
    for (const std::string& e : step.environment) env.push_back(e.c_str());
    env.push_back(nullptr);

    CMemBuffer out, err;
    int32_t code = -1;
    // standard output too: some tools say why they failed there
    int result = gRunConsoleCommand(command.GetText(), step.working_dir, step.decode_mode, log ? &out : nullptr,
                                    log ? &err : nullptr, true, &code, &runner_progress,
                                    env.size() > 1 ? env.data() : nullptr);
    if (result != 0) {
        if (log && result == kConsoleTimedOut)
            gAppendToolTimedOut(*log, step.program, gConsoleToolTimeLimitMs(), step.name);
        else if (log)
            log->AppendFormat(result == -2 ? u"执行工具软件\"%s\"时超出了所指定的等待时间" : u"执行工具软件\"%s\"失败",
                              step.program);
        return 0;
    }
    if (err.GetTextLength() > 1 && step.drop_error_lines) err.RemoveLinesContaining(step.drop_error_lines);
    if (detail) {
        if (out.GetTextLength() > 1) {
            log->AppendText(u"[信息输出]:\r\n");
            log->AppendText(out.GetText());
            log->AppendNewLine();
        }
        if (err.GetTextLength() > 1) {
            log->AppendText(u"[错误输出]:\r\n");
            if (error_offset) *error_offset = log->GetTextLength();
            log->AppendText(err.GetText());
            log->AppendNewLine();
        }
    } else if (log && code != 0) {
        log->AppendFormat(u"步骤\"%s\"执行失败", step.name);
        if (err.GetTextLength() > 1) {
            log->AppendNewLine();
            if (error_offset) *error_offset = log->GetTextLength();
            log->AppendText(err.GetText());
        }
        if (out.GetTextLength() > 1) {
            log->AppendNewLine();
            log->AppendText(out.GetText());
        }
    }
    return code == 0 ? 1 : 0;
}

namespace {

// The last steps of an app that jarsigner cannot sign: alignment, signing
// and the check that the signature holds on every level from the minimum to
// kHighestVerifiedApiLevel. The signed APK is written under a temporary name
// and takes the APK's name only once its signature verifies.
int SignWithApkSigner(const TOOLCHAIN& toolchain, const APK_BUILD_PARAMS& p, const char16_t* root_dir,
                      const std::u16string& unsigned_apk, const std::u16string& gen, const CToolOutputFolder& tools,
                      const std::vector<std::string>& passwords, CMemBuffer* log, bool detail,
                      const APK_BUILD_PROGRESS* progress) {
    const char16_t* apksigner = toolchain.tools[TOOL_APKSIGNER].GetText();
    // apksigner is a Java program started by a script that runs the "java" it
    // finds first on the search path: the configured JDK's
    std::vector<std::string> env;
    for (const char* const* e = gJavaToolEnvironment(); *e; ++e) env.emplace_back(*e);
    const std::string jdk_bin = FolderOf(toolchain.tools[TOOL_JAVA].GetText());
    const char* path = std::getenv("PATH");
    if (!jdk_bin.empty()) env.push_back("PATH=" + jdk_bin + (path && path[0] ? ":" + std::string(path) : ""));

    // 6. alignment: the v2 signature covers the whole file, so alignment
    // comes before signing
    const std::u16string aligned_apk = Join(gen, u"_aligned.apk");
    BUILD_STEP step{u"对齐APK文件", toolchain.tools[TOOL_ZIPALIGN].GetText(),
                    {u"-f", u"4", unsigned_apk, aligned_apk}, root_dir, kConsoleMultiByte, nullptr, {}};
    if (!NothingWhereItWrites(log, step, step.program, tools.Known(aligned_apk), aligned_apk)) return 0;
    if (!RunBuildStep(toolchain, step, log, nullptr, detail, progress)) {
        NoteNoRoomFor(log, tools.Known(aligned_apk), aligned_apk, {unsigned_apk});
        return 0;
    }
    if (!StepWrote(log, step, step.program, tools.Known(aligned_apk), aligned_apk)) return 0;

    // 7. signing: v1 with the digests the minimum level understands, v2 and
    // v3 as apksigner chooses for the levels; no v4 file beside the APK. The
    // passwords go through the environment only.
    CApkInProgress apk(p.output_apk, tools);
    const std::u16string signed_apk = apk.Path();
    const int32_t low = MinLevelOf(p.min_sdk_level);
    const int32_t high = std::max(low, kHighestVerifiedApiLevel);
    step = BUILD_STEP{u"签名APK文件", apksigner,
                      {u"sign", u"--ks", p.keystore, u"--ks-key-alias", p.key_alias, u"--ks-pass",
                       u"env:" + gUtf8ToUtf16(kStorePasswordVariable), u"--key-pass",
                       u"env:" + gUtf8ToUtf16(kKeyPasswordVariable), u"--min-sdk-version", Decimal(low),
                       u"--v4-signing-enabled", u"false", u"--out", signed_apk, aligned_apk},
                      root_dir, kConsoleUtf8, nullptr, env};
    if (!NothingWhereItWrites(log, step, apksigner, apk.Output(), signed_apk)) return 0;
    step.environment.insert(step.environment.end(), passwords.begin(), passwords.end());
    int signed_ok = RunBuildStep(toolchain, step, log, nullptr, detail, progress);
    for (std::string& e : step.environment) std::fill(e.begin(), e.end(), '\0');
    if (!signed_ok) {
        NoteNoRoomFor(log, apk.Output(), signed_apk, {aligned_apk});
        return 0;
    }
    if (!StepWrote(log, step, apksigner, apk.Output(), signed_apk)) return 0;

    // 8. the check
    step = BUILD_STEP{u"校验APK签名", apksigner,
                      {u"verify", u"--min-sdk-version", Decimal(low), u"--max-sdk-version", Decimal(high), signed_apk},
                      root_dir, kConsoleUtf8, nullptr, env};
    if (RunBuildStep(toolchain, step, log, nullptr, detail, progress))
        return OnlyOwnResults(log, tools, apk) && apk.Finish(log) ? 1 : 0;
    if (log) {
        CMemBuffer why;
        why.Format(u"所生成的APK文件\"%s\"的签名未能通过安卓API级别%d至%d的校验,已将其删除", p.output_apk, low, high);
        if (!log->IsTextEmpty()) {
            why.AppendNewLine();
            why.AppendText(log->GetText());
        }
        log->SetText(why.GetText());
    }
    return 0;
}

}  // namespace

int BuildApk(const TOOLCHAIN& toolchain, const APK_BUILD_PARAMS& p, CMemBuffer* log, int64_t* javac_error_offset,
             bool detail, const APK_BUILD_PROGRESS* progress) {
    if (log) log->Free();
    if (!log) detail = false;
    if (javac_error_offset) *javac_error_offset = -1;
    if (!toolchain.valid) return 0;

    const char16_t* root_text = p.project_root ? p.project_root : u"";
    if (!root_text[0] || !IsDirectory(root_text)) {
        Fail(log, u"所提供的项目根目录\"%s\"为空或不存在", root_text);
        return 0;
    }
    std::u16string root = root_text;
    if (!gIsPathSeparator(root.back())) root += u'/';
    const char16_t* src = p.source_dir ? p.source_dir : u"";
    const char16_t* res = p.resource_dir ? p.resource_dir : u"";
    if (!src[0] || !IsDirectory(root + src)) {
        Fail(log, u"项目根目录下所指定的程序源文件子目录\"%s\"为空或不存在", src);
        return 0;
    }
    if (!res[0] || !IsDirectory(root + res)) {
        Fail(log, u"项目根目录下所指定的程序资源子目录\"%s\"为空或不存在", res);
        return 0;
    }
    const bool has_assets = p.assets_dir && p.assets_dir[0] && !gIsDirectoryEmpty((root + p.assets_dir).c_str());
    const bool has_libs = p.libraries_dir && p.libraries_dir[0] && !gIsDirectoryEmpty((root + p.libraries_dir).c_str());
    if (!gPathExists((root + u"AndroidManifest.xml").c_str())) {
        Fail(log, u"在项目根目录下未找到Android清单文件\"%s\"", u"AndroidManifest.xml");
        return 0;
    }
    if (!p.output_apk || !p.output_apk[0]) {
        Fail(log, u"所欲输出的APK文件名不能为空");
        return 0;
    }
    if (!p.keystore || !p.keystore[0] || !gPathExists(p.keystore)) {
        Fail(log, u"所提供的签名证书文件名\"%s\"为空或不存在", p.keystore ? p.keystore : u"");
        return 0;
    }
    if (!p.key_alias || !p.key_alias[0]) {
        Fail(log, u"未提供签名证书的别名");
        return 0;
    }
    if (!p.store_password || !p.store_password[0]) {
        Fail(log, u"未提供签名证书的访问密码");
        return 0;
    }
    const char16_t* key_password = p.key_password && p.key_password[0] ? p.key_password : p.store_password;
    const APK_SIGNER signer = gChooseApkSigner(p.min_sdk_level, p.target_sdk_level);
    if (signer == APK_SIGNER_APKSIGNER && !CheckToolPath(toolchain, TOOL_APKSIGNER, nullptr)) {
        Fail(log, u"所指定的工具软件\"%s\"不存在", u"apksigner");
        return 0;
    }

    // The tools write into a folder of this build's own only; their results
    // reach the work folder (and the APK its place) when the build is over.
    const std::u16string work = toolchain.work_dir.GetText();
    CToolOutputFolder tools(work);
    const char16_t* tools_parent = p.tools_parent && p.tools_parent[0] ? p.tools_parent : nullptr;
    const std::u16string parent = tools_parent ? std::u16string(tools_parent) : gUtf8ToUtf16(FolderOf(work.c_str()));
    if (!tools.Make(parent, log)) return 0;
    const std::u16string gen = tools.Path(u"_temp_gen_");
    const std::u16string bin = tools.Path(u"_temp_bin_");
    for (const std::u16string& dir : {gen, bin}) {
        if (!gCreateDirectoryPath(dir.c_str())) {
            const int reason = errno;
            Fail(log, u"创建工作子目录\"%s\"失败: %s", dir.c_str(), gSystemErrorText(reason).c_str());
            return 0;
        }
    }
    std::vector<std::u16string> jars;
    if (has_libs) {
        CMemBuffer found;
        gCollectFilesByExtension((root + p.libraries_dir).c_str(), u".jar", false, int64_t(root.size()), found);
        for (int64_t i = 0; i < found.GetItemCount(); ++i) jars.emplace_back(found.GetTextAt(i));
        found.FreeTextArray();
    }

    const char16_t* jar = toolchain.android_jar.GetText();
    const char16_t* root_dir = root.c_str();
    std::vector<std::string> java_env;
    for (const char* const* e = gJavaToolEnvironment(); *e; ++e) java_env.emplace_back(*e);

    // 1. resource identifiers
    BUILD_STEP step{u"生成资源ID", toolchain.tools[TOOL_AAPT].GetText(),
                    {u"p", u"-f", u"-m", u"-J", gen, u"-S", res, u"-M", u"AndroidManifest.xml", u"-I", jar},
                    root_dir, kConsoleUtf8, nullptr, {}};
    if (!NothingWhereItWrites(log, step, step.program, tools.Known(gen), gen, true)) return 0;
    if (!RunBuildStep(toolchain, step, log, nullptr, detail, progress)) return 0;
    CMemBuffer r_files;
    const int64_t r_count = gCollectFilesByName(gen.c_str(), u"R.java", true, 0, r_files);
    if (r_count == 0) {
        r_files.FreeTextArray();
        // named where aapt writes it: below the folder of the manifest's package
        const std::u16string r_written =
            Join(gen, (ManifestPackageFolder(root + u"AndroidManifest.xml") + u"R.java").c_str());
        StepWrote(log, step, step.program, tools.Known(r_written), r_written);
        return 0;
    }
    if (r_count != 1) {
        r_files.FreeTextArray();
        Fail(log, u"步骤\"生成资源ID\"执行后未找到所生成的\"R.java\"文件或找到多个");
        return 0;
    }
    std::u16string r_java = r_files.GetTextAt(0);
    r_files.FreeTextArray();

    // 2. the source list and javac
    CMemBuffer sources;
    gCollectFilesByExtension((root + src).c_str(), u".java", true, int64_t(root.size()), sources);
    if (sources.GetItemCount() == 0) {
        Fail(log, u"在源文件子目录\"%s\"中未找到任何java源文件", src);
        return 0;
    }
    std::u16string list;
    for (int64_t i = 0; i < sources.GetItemCount(); ++i) AppendListLine(list, sources.GetTextAt(i));
    sources.FreeTextArray();
    CMemBuffer rel;
    AppendListLine(list, gMakeRelativeFilePath(r_java.c_str(), root_dir, rel));
    const std::u16string list_file = tools.Path(u"_src_files_lst_.txt");
    std::string list_bytes = gUtf16ToUtf8(list);
    // a new file: never written through a link, never over a file
    if (!gWriteFileAtomic(gUtf16ToUtf8(list_file), list_bytes.data(), list_bytes.size(),
                          AtomicWriteMode::kOutputNewOnly)) {
        const int reason = errno;
        Fail(log, u"写出待编译源文件列表失败: \"%s\"(临时文件\"%s\"): %s", tools.Known(list_file).c_str(),
             list_file.c_str(), gSystemErrorText(reason).c_str());
        return 0;
    }
    std::u16string version = toolchain.target_version.GetText();
    step = BUILD_STEP{u"编译Java源文件", toolchain.tools[TOOL_JAVAC].GetText(),
                      {p.debug ? u"-g" : u"-g:none", u"-proc:none", u"-encoding", u"utf-8", u"-source", version,
                       u"-target", version, u"-bootclasspath", jar, u"-sourcepath", src, u"-d", bin},
                      root_dir, kConsoleMultiByte, u" javac <options>\0", java_env};
    if (!jars.empty()) {
        std::u16string class_path;
        for (const std::u16string& j : jars) class_path += (class_path.empty() ? u"" : u":") + j;
        step.args.insert(step.args.end(), {u"-classpath", class_path});
    }
    step.args.push_back(u"@" + list_file);
    if (!NothingWhereItWrites(log, step, step.program, tools.Known(bin), bin, true)) return 0;
    if (!RunBuildStep(toolchain, step, log, javac_error_offset, detail, progress)) {
        if (ReportNoRoomFromTool(log, step, tools.Known(bin) + u"/", bin + u"/") && javac_error_offset)
            *javac_error_offset = -1;
        return 0;
    }
    if (!StepWrote(log, step, step.program, tools.Known(bin), bin, true)) {
        if (javac_error_offset) *javac_error_offset = -1;
        return 0;
    }

    // 3. DEX
    const std::u16string dex = Join(gen, u"classes.dex");
    step = BUILD_STEP{u"生成DEX文件", toolchain.tools[TOOL_JAVA].GetText(), {u"-jar", toolchain.tools[TOOL_DX_JAR].GetText()},
                      root_dir, kConsoleUtf8, nullptr, java_env};
    if (p.debug) step.args.push_back(u"--debug");
    step.args.insert(step.args.end(), {u"--dex", u"--output=" + dex, bin});
    if (!jars.empty()) step.args.push_back(p.libraries_dir);
    const char16_t* dx = toolchain.tools[TOOL_DX_JAR].GetText();
    if (!NothingWhereItWrites(log, step, dx, tools.Known(dex), dex)) return 0;
    if (!RunBuildStep(toolchain, step, log, nullptr, detail, progress)) {
        ReportNoRoomFromTool(log, step, tools.Known(dex), dex);
        return 0;
    }
    if (!StepWrote(log, step, dx, tools.Known(dex), dex)) return 0;

    // 4. resource package
    const std::u16string package = Join(gen, u"resources.ap_");
    step = BUILD_STEP{u"生成资源包", toolchain.tools[TOOL_AAPT].GetText(),
                      {u"p", u"-f", u"-S", res, u"-F", package, u"-M", u"AndroidManifest.xml", u"-I", jar},
                      root_dir, kConsoleUtf8, nullptr, {}};
    if (has_assets) step.args.insert(step.args.end(), {u"-A", p.assets_dir});
    if (!NothingWhereItWrites(log, step, step.program, tools.Known(package), package)) return 0;
    if (!RunBuildStep(toolchain, step, log, nullptr, detail, progress)) return 0;
    if (!StepWrote(log, step, step.program, tools.Known(package), package)) return 0;

    // 5. the unsigned APK
    const std::u16string unsigned_apk = Join(gen, u"_unsigned.apk");
    step = BUILD_STEP{u"生成APK文件", toolchain.tools[TOOL_JAVA].GetText(),
                      {u"-cp", toolchain.tools[TOOL_SDKLIB_JAR].GetText(), u"com.android.sdklib.build.ApkBuilderMain",
                       unsigned_apk, u"-u", u"-z", package, u"-f", dex, u"-rf", src},
                      root_dir, kConsoleUtf8, u"THIS TOOL IS DEPRECATED\0", java_env};
    if (p.debug) step.args.push_back(u"-d");
    if (has_libs) {
        if (!jars.empty()) step.args.insert(step.args.end(), {u"-rj", p.libraries_dir});
        step.args.insert(step.args.end(), {u"-nf", p.libraries_dir});
    }
    const char16_t* sdklib = toolchain.tools[TOOL_SDKLIB_JAR].GetText();
    if (!NothingWhereItWrites(log, step, sdklib, tools.Known(unsigned_apk), unsigned_apk)) return 0;
    if (!RunBuildStep(toolchain, step, log, nullptr, detail, progress)) {
        NoteNoRoomFor(log, tools.Known(unsigned_apk), unsigned_apk, {package, dex});
        return 0;
    }
    if (!StepWrote(log, step, sdklib, tools.Known(unsigned_apk), unsigned_apk)) return 0;

    std::vector<std::string> passwords{std::string(kStorePasswordVariable) + "=" + gUtf16ToUtf8(p.store_password),
                                       std::string(kKeyPasswordVariable) + "=" + gUtf16ToUtf8(key_password)};
    struct Wipe {
        std::vector<std::string>& texts;
        ~Wipe() {
            for (std::string& t : texts) std::fill(t.begin(), t.end(), '\0');
        }
    } wipe{passwords};
    if (signer == APK_SIGNER_APKSIGNER)
        return SignWithApkSigner(toolchain, p, root_dir, unsigned_apk, gen, tools, passwords, log, detail, progress);

    // 6. signing; the passwords go through the environment only
    const std::u16string unaligned_apk = Join(gen, u"_unaligned.apk");
    const char16_t* digest = p.digest_algorithm && p.digest_algorithm[0] ? p.digest_algorithm : kDefaultDigestAlgorithm;
    const char16_t* sigalg =
        p.signature_algorithm && p.signature_algorithm[0] ? p.signature_algorithm : kDefaultSignatureAlgorithm;
    step = BUILD_STEP{u"签名APK文件", toolchain.tools[TOOL_JARSIGNER].GetText(),
                      {u"-digestalg", digest, u"-sigalg", sigalg, u"-keystore", p.keystore, u"-signedjar",
                       unaligned_apk, unsigned_apk, u"-storepass:env", gUtf8ToUtf16(kStorePasswordVariable),
                       u"-keypass:env", gUtf8ToUtf16(kKeyPasswordVariable), p.key_alias},
                      root_dir, kConsoleMultiByte, nullptr, java_env};
    if (!NothingWhereItWrites(log, step, step.program, tools.Known(unaligned_apk), unaligned_apk)) return 0;
    step.environment.insert(step.environment.end(), passwords.begin(), passwords.end());
    int signed_ok = RunBuildStep(toolchain, step, log, nullptr, detail, progress);
    for (std::string& e : step.environment) std::fill(e.begin(), e.end(), '\0');
    if (!signed_ok) {
        NoteNoRoomFor(log, tools.Known(unaligned_apk), unaligned_apk, {unsigned_apk});
        return 0;
    }
    if (!StepWrote(log, step, step.program, tools.Known(unaligned_apk), unaligned_apk)) return 0;

    // 7. alignment, into a file of the tools' folder that takes the APK's name once it is whole
    CApkInProgress apk(p.output_apk, tools);
    step = BUILD_STEP{u"对齐APK文件", toolchain.tools[TOOL_ZIPALIGN].GetText(),
                      {u"-f", u"4", unaligned_apk, apk.Path()}, root_dir, kConsoleMultiByte, nullptr, {}};
    if (!NothingWhereItWrites(log, step, step.program, apk.Output(), apk.Path())) return 0;
    if (!RunBuildStep(toolchain, step, log, nullptr, detail, progress)) {
        NoteNoRoomFor(log, apk.Output(), apk.Path(), {unaligned_apk});
        return 0;
    }
    if (!StepWrote(log, step, step.program, apk.Output(), apk.Path())) return 0;
    return OnlyOwnResults(log, tools, apk) && apk.Finish(log) ? 1 : 0;
}
