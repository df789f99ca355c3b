#include "ide/core/buildcommands.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdarg>
#include <cstdlib>
#include <cstring>
#include <system_error>

#include "foundation/pathutil.h"
#include "foundation/settinggroup.h"
#include "ide/core/idecommandids.h"
#include "ide/core/messagebox.h"
#include "ide/core/messagetable.h"
#include "ide/core/solution/qdocfile.h"
#include "ide/core/solution/qproject.h"
#include "ide/core/solution/qsolution.h"
#include "ide/core/solution/solutionpaths.h"
#include "platform/fileio.h"
#include "platform/wformat.h"
#include "platform/wtext.h"

namespace {

// The build stops because the user cancelled a question of the save before
// it (a file changed on disk): nothing failed.
constexpr char16_t kBuildCancelledAtSaveText[] = u"保存文件时已取消,项目\"%s\"的编译已停止";

// Whether something stands at a path, without following a final link.
bool Exists(const std::u16string& path, bool* is_link = nullptr) {
    std::string native = gNativePath(path);
    while (native.size() > 1 && native.back() == '/') native.pop_back();
    struct stat st;
    if (lstat(native.c_str(), &st) != 0) return false;
    if (is_link) *is_link = S_ISLNK(st.st_mode);
    return true;
}

bool FileExists(const char16_t* path) {
    if (!path || !path[0]) return false;
    struct stat st;
    return stat(gNativePath(path).c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// Who holds a project folder's lock, as its file says: the process id on
// the first line, the solution on the second.
void ReadLockHolder(int fd, int32_t* pid, std::u16string* solution) {
    char buffer[8192];
    const ssize_t n = pread(fd, buffer, sizeof buffer, 0);
    if (n <= 0) return;
    const std::string text(buffer, size_t(n));
    const size_t first = text.find('\n');
    if (first == std::string::npos) return;
    int64_t value = 0;
    for (size_t i = 0; i < first && i < 10; ++i) {
        if (text[i] < '0' || text[i] > '9') return;
        value = value * 10 + (text[i] - '0');
    }
    if (pid && value > 0 && value <= INT32_MAX) *pid = int32_t(value);
    const size_t second = text.find('\n', first + 1);
    if (solution && second != std::string::npos) *solution = gUtf8ToUtf16(text.substr(first + 1, second - first - 1));
}

// The folder below which runs' copies are made: $TMPDIR when it is an
// absolute path, else /tmp; without a trailing '/'.
std::string RunCopyParent() {
    const char* temporary = std::getenv("TMPDIR");
    std::string place = temporary && temporary[0] == '/' ? temporary : "/tmp";
    while (place.size() > 1 && place.back() == '/') place.pop_back();
    return place;
}

// A run copy's folder is named kRunCopyPrefix<process id>-XXXXXX, so that
// the copies of processes that ended can be told apart.
constexpr char kRunCopyPrefix[] = "tessor-run-";

// A copy of a built file, in a folder of its own made below the temporary
// folder, for a run to install: taken while the build still holds its
// project folder, it is the file that build made, whatever later builds of
// the folder write in its place. `folder` gets the new folder (with its
// trailing '/') and `copy` the copy's path, which keeps the file's name;
// false with errno, leaving nothing behind, `folder` then the temporary
// folder.
bool CopyBuiltFileForRun(const char16_t* built, std::u16string& folder, std::u16string& copy) {
    copy.clear();
    const std::string from = gNativePath(built);
    const size_t slash = from.rfind('/');
    const std::string name = slash == std::string::npos ? from : from.substr(slash + 1);
    std::string place = RunCopyParent();
    folder = gUtf8ToUtf16(place) + u'/';
    place += "/" + std::string(kRunCopyPrefix) + std::to_string(getpid()) + "-XXXXXX";
    if (name.empty() || place.size() + 1 + name.size() >= size_t(kCompileResultPathSize)) {
        errno = ENAMETOOLONG;
        return false;
    }
    const int in = open(from.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (in < 0) return false;
    struct stat st;
    if (fstat(in, &st) != 0 || !S_ISREG(st.st_mode)) {
        const int reason = errno ? errno : EINVAL;
        close(in);
        errno = reason;
        return false;
    }
    if (!mkdtemp(place.data())) {
        const int reason = errno;
        close(in);
        errno = reason;
        return false;
    }
    const std::string to = place + "/" + name;
    const int out = open(to.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0644);
    bool ok = out >= 0;
    char buffer[65536];
    while (ok) {
        const ssize_t n = read(in, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            ok = n == 0;
            break;
        }
        for (ssize_t done = 0; ok && done < n;) {
            const ssize_t written = write(out, buffer + done, size_t(n - done));
            if (written < 0 && errno == EINTR) continue;
            ok = written > 0;
            if (ok) done += written;
        }
    }
    int reason = ok ? 0 : errno;
    if (out >= 0 && close(out) != 0 && ok) {
        ok = false;
        reason = errno;
    }
    close(in);
    if (!ok) {
        unlink(to.c_str());
        rmdir(place.c_str());
        errno = reason ? reason : EIO;
        return false;
    }
    folder = gUtf8ToUtf16(place) + u'/';
    copy = gUtf8ToUtf16(to);
    return true;
}

}  // namespace

// ---------------------------------------------------------------------------
// The project folder's lock and the intermediate root's

namespace {

// An open-file-description lock of `type` (F_RDLCK shared, F_WRLCK
// exclusive) on all of a file, without waiting; false with errno
// (EWOULDBLOCK while another holds one that it conflicts with).
bool LockWhole(int fd, short type) {
    struct flock lock {};
    lock.l_type = type;
    lock.l_whence = SEEK_SET;
    int locked;
    do locked = fcntl(fd, F_OFD_SETLK, &lock);
    while (locked != 0 && errno == EINTR);
    if (locked != 0 && errno == EACCES) errno = EWOULDBLOCK;
    return locked == 0;
}

// The lock file of a folder (no link on its way, checked by the caller),
// locked as `type` without waiting; an exclusive holder writes its process
// id and `solution` into it. The descriptor, or -1 with the result and
// errno: kHeld (holder read from the file) or kFailed.
int LockFolderFile(const std::u16string& folder, short type, const std::u16string& solution, int32_t* holder_pid,
                   std::u16string* holder_solution, CProjectFolderLock::Result& result) {
    if (holder_pid) *holder_pid = 0;
    if (holder_solution) holder_solution->clear();
    result = CProjectFolderLock::kFailed;
    std::string path = gNativePath(folder);
    if (!path.empty() && path.back() != '/') path += '/';
    path += kProjectFolderLockName;
    // A lock on a file that has lost its name (removed with the folder
    // meanwhile) holds nothing: then once more on the file of that name. A
    // link there is removed as a link, and a file with a second name (a hard
    // link) once it is locked here exclusively: neither is written through.
    // A shared holder writes nothing, and leaves such a file's name alone
    // (another build may hold it): the next exclusive holder removes it.
    for (int attempt = 0; attempt < 8; ++attempt) {
        struct stat named;
        if (lstat(path.c_str(), &named) == 0 && S_ISLNK(named.st_mode)) {
            if (unlink(path.c_str()) != 0 && errno != ENOENT) return -1;
            continue;
        }
        const int fd = open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK, 0644);
        if (fd < 0) {
            if (errno == ELOOP) continue;  // a link planted meanwhile
            return -1;
        }
        if (!LockWhole(fd, type)) {
            const int reason = errno;
            if (reason == EWOULDBLOCK) {
                ReadLockHolder(fd, holder_pid, holder_solution);
                result = CProjectFolderLock::kHeld;
            }
            close(fd);
            errno = reason;
            return -1;
        }
        struct stat held;
        const bool same = fstat(fd, &held) == 0 && lstat(path.c_str(), &named) == 0 &&
                          held.st_dev == named.st_dev && held.st_ino == named.st_ino;
        if (same && S_ISREG(held.st_mode) && (held.st_nlink == 1 || type != F_WRLCK)) {
            const std::string holder = std::to_string(getpid()) + "\n" + gUtf16ToUtf8(solution) + "\n";
            if (type == F_WRLCK && ftruncate(fd, 0) == 0 && pwrite(fd, holder.data(), holder.size(), 0) < 0) {
                // who holds it is only told; the lock holds all the same
            }
            result = CProjectFolderLock::kTaken;
            return fd;
        }
        // no lock file of ours: its name goes (nobody holds it exclusively: the lock was had)
        if (same && type == F_WRLCK && unlink(path.c_str()) != 0 && errno != ENOENT) {
            const int reason = errno;
            close(fd);
            errno = reason;
            return -1;
        }
        close(fd);
    }
    errno = EAGAIN;
    return -1;
}

}  // namespace

CProjectFolderLock::~CProjectFolderLock() {
    if (fd_ >= 0) close(fd_);
    if (root_fd_ >= 0) close(root_fd_);
}

CProjectFolderLock::Result CProjectFolderLock::TakeRoot(const std::u16string& root, int32_t* holder_pid,
                                                        std::u16string* holder_solution) {
    if (holder_pid) *holder_pid = 0;
    if (holder_solution) holder_solution->clear();
    if (root_fd_ >= 0) return kTaken;
    Result result;
    root_fd_ = LockFolderFile(root, F_RDLCK, u"", holder_pid, holder_solution, result);
    return result;
}

CProjectFolderLock::Result CProjectFolderLock::Take(const std::u16string& data_folder, const std::u16string& solution,
                                                    int32_t* holder_pid, std::u16string* holder_solution) {
    if (holder_pid) *holder_pid = 0;
    if (holder_solution) holder_solution->clear();
    if (fd_ >= 0) return kTaken;
    Result result;
    fd_ = LockFolderFile(data_folder, F_WRLCK, solution, holder_pid, holder_solution, result);
    return result;
}

CWorkRootCleanLock::~CWorkRootCleanLock() {
    if (fd_ >= 0) close(fd_);
}

CProjectFolderLock::Result CWorkRootCleanLock::Take(const std::u16string& root, const std::u16string& solution,
                                                    int32_t* holder_pid, std::u16string* holder_solution) {
    if (fd_ >= 0) return CProjectFolderLock::kTaken;
    CProjectFolderLock::Result result;
    fd_ = LockFolderFile(root, F_WRLCK, solution, holder_pid, holder_solution, result);
    return result;
}

bool gIsProjectFolderHeld(const std::u16string& data_folder, int32_t* holder_pid, std::u16string* holder_solution) {
    if (holder_pid) *holder_pid = 0;
    if (holder_solution) holder_solution->clear();
    std::string path = gNativePath(data_folder);
    if (!path.empty() && path.back() != '/') path += '/';
    path += kProjectFolderLockName;
    // only an existing file is asked, never through a link
    const int fd = open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return false;
    struct flock lock {};
    lock.l_type = F_RDLCK;
    lock.l_whence = SEEK_SET;
    struct stat st;
    const bool held = fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && fcntl(fd, F_OFD_GETLK, &lock) == 0 &&
                      lock.l_type != F_UNLCK;
    if (held) ReadLockHolder(fd, holder_pid, holder_solution);
    close(fd);
    return held;
}

// ---------------------------------------------------------------------------
// Runs' copies

int gRemoveStaleRunCopies() {
    const std::string parent = RunCopyParent();
    DIR* dir = opendir(parent.c_str());
    if (!dir) return 0;
    std::vector<std::string> stale;
    while (const dirent* entry = readdir(dir)) {
        const char* name = entry->d_name;
        if (std::strncmp(name, kRunCopyPrefix, sizeof kRunCopyPrefix - 1) != 0) continue;
        const char* digits = name + sizeof kRunCopyPrefix - 1;
        char* end = nullptr;
        errno = 0;
        const long pid = std::strtol(digits, &end, 10);
        if (errno || end == digits || *digits < '1' || *digits > '9' || pid <= 0 || pid > INT32_MAX || *end != '-' ||
            std::strlen(end + 1) != 6 || pid == long(getpid()))
            continue;
        // a process that still runs may be installing it
        if (kill(pid_t(pid), 0) == 0 || errno != ESRCH) continue;
        stale.push_back(parent + "/" + name);
    }
    closedir(dir);
    int removed = 0;
    for (const std::string& folder : stale) {
        // only a real folder of this user's (the temporary folder is everyone's)
        struct stat st;
        if (lstat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != geteuid()) continue;
        if (gDeleteDirectoryTree(gUtf8ToUtf16(folder).c_str(), 0) == 1) ++removed;
    }
    return removed;
}

// ---------------------------------------------------------------------------
// Working folders

const char16_t* gBuildConfigurationName(int32_t configuration) {
    return configuration == BUILD_CONFIG_DEBUG ? u"debug" : u"release";
}

bool gGetProjectWorkFolders(const CQProject& project, int32_t configuration, PROJECT_WORK_FOLDERS& folders) {
    folders = PROJECT_WORK_FOLDERS{};
    std::u16string data = project.GetIntermediateFolder();
    if (data.empty()) return false;
    std::u16string config = gBuildConfigurationName(configuration);
    folders.data = data;
    folders.intermediate = data + u"_int/" + config + u"/";
    std::u16string base = data + config + u"/";
    folders.compiler = base + u"compiler/";
    folders.debuger = base + u"debuger/";
    folders.project = base + u"project/";
    folders.linker = base + u"linker/";
    folders.removed = base + u"removed/";
    return true;
}

bool gIsOwnWorkFolder(const std::u16string& solution_folder, const std::u16string& folder) {
    if (solution_folder.size() < 2 || solution_folder[0] != u'/' || solution_folder.back() != u'/') return false;
    if (folder.empty() || folder[0] != u'/') return false;
    if (!gIsPathBelowFolder(folder, solution_folder)) return false;
    // Every part below the solution's folder: a plain name, never a link.
    size_t begin = solution_folder.size();
    bool exists = true;
    while (begin < folder.size()) {
        size_t end = folder.find(u'/', begin);
        if (end == std::u16string::npos) end = folder.size();
        std::u16string part = folder.substr(begin, end - begin);
        if (part.empty() || part == u"." || part == u"..") return false;
        bool is_link = false;
        if (exists) exists = Exists(folder.substr(0, end), &is_link);  // nothing further exists once one is missing
        if (is_link) return false;
        begin = end + 1;
    }
    return true;
}

bool gRemoveOwnWorkFolder(const std::u16string& solution_folder, const std::u16string& folder,
                          DELETE_FAILURE* failure) {
    if (failure) *failure = DELETE_FAILURE{};
    if (!gIsOwnWorkFolder(solution_folder, folder)) return false;
    if (!Exists(folder)) return true;
    return gDeleteDirectoryTree(folder.c_str(), 0, failure) == 1;
}

bool gRemoveLinkOnWorkFolderPath(const std::u16string& solution_folder, const std::u16string& folder) {
    if (solution_folder.size() < 2 || solution_folder[0] != u'/' || solution_folder.back() != u'/' ||
        !gIsPathBelowFolder(folder, solution_folder))
        return true;  // not a working folder: refused where it is used
    return gClearLinksBelow(gNativePath(solution_folder), gNativePath(folder), true);
}

void CBuildCompileInfo::Publish() {
    file_path_pointers.clear();
    for (const std::u16string& path : file_paths) file_path_pointers.push_back(path.c_str());
    request.file_count = int64_t(file_paths.size());
    request.file_paths = file_path_pointers.empty() ? nullptr : file_path_pointers.data();
    left_out_pointers.clear();
    for (const std::u16string& path : left_out_paths) left_out_pointers.push_back(path.c_str());
    request.left_out_count = int64_t(left_out_paths.size());
    request.left_out_paths = left_out_pointers.empty() ? nullptr : left_out_pointers.data();
    request.settings = &settings;
    request.project_name = project_name.c_str();
    request.project_folder = project_folder.c_str();
    request.solution_folder = solution_folder.c_str();
    request.reserved_folder = u"";
    request.plugin_data_folder = plugin_folder.c_str();
    request.object_folder = folders.intermediate.c_str();
    request.library_object_folder = folders.compiler.c_str();
    request.debug_info_folder = folders.debuger.c_str();
    request.target_project_folder = folders.project.c_str();
    request.output_folder = folders.linker.c_str();
    request.set_aside_project_folder = set_aside_project.c_str();
}

// ---------------------------------------------------------------------------
// Commands

void CBuildCommands::Write(int page, int number, ...) {
    va_list args;
    va_start(args, number);
    std::u16string text = gFormatIdeMessageV(number, args);
    va_end(args);
    host_.GetBuildOutput().OutputMessage(nullptr, u"", page, gGetIdeMessageKind(number), text.c_str(), -1, 0);
}

void CBuildCommands::WriteWithReason(int page, int number, int reason, ...) {
    va_list args;
    va_start(args, reason);
    std::u16string text = gFormatIdeMessageV(number, args);
    va_end(args);
    if (reason) text += u": " + gSystemErrorText(reason);
    host_.GetBuildOutput().OutputMessage(nullptr, u"", page, gGetIdeMessageKind(number), text.c_str(), -1, 0);
}

void CBuildCommands::ReportRemovalFailure(const std::u16string& project, const DELETE_FAILURE& failure,
                                         const std::u16string& folder) {
    // "in use" where the system says so or the folder is not the build's to
    // remove; else the system's reason, at the folder where an entry stayed
    const int reason = failure.error;
    const std::u16string& where =
        failure.folder.empty() || gWithPathSeparator(failure.folder.c_str()) == folder ? folder : failure.folder;
    if (reason == 0 || reason == EBUSY || reason == ETXTBSY)
        Write(OUTPUT_PAGE_GENERAL, 198, project.c_str(), where.c_str());
    else
        WriteWithReason(OUTPUT_PAGE_GENERAL, kMsgRemoveWorkFolderFailed, reason, project.c_str(), where.c_str());
}

void CBuildCommands::StartBuild() {
    host_.ClearOutputPage(OUTPUT_PAGE_GENERAL);
    host_.GetBuildOutput().ResetCounters();
    host_.ShowOutputPage(OUTPUT_PAGE_GENERAL);
}

bool CBuildCommands::BuildProject(CQProject* project, bool rebuild, bool quiet, CBuildCompileInfo* info,
                                  CCompileResultInfoObject* result, int32_t configuration,
                                  std::shared_ptr<CProjectFolderLock>* keep_lock) {
    if (keep_lock) keep_lock->reset();
    if (!project) return false;
    CQSolution* solution = project->GetSolution();
    const std::u16string name = project->GetName();
    auto report = [&](int number, auto... args) {
        if (!quiet) Write(OUTPUT_PAGE_GENERAL, number, args...);
    };

    // 1. Save everything (what changed), then describe the project. A
    // failed save ends the build with its reason.
    errno = 0;
    std::u16string why;
    if (!host_.SaveAllBeforeBuild(project, why)) {
        const int reason = errno;
        if (quiet) return false;
        std::u16string text;
        if (reason == ECANCELED) {
            text = gFormatWideText(kBuildCancelledAtSaveText, name.c_str());
        } else {
            text = gFormatIdeMessage(kMsgSaveBeforeBuildFailed, name.c_str());
            if (!why.empty()) text += u": " + why;
        }
        host_.GetBuildOutput().OutputMessage(nullptr, u"", OUTPUT_PAGE_GENERAL,
                                             gGetIdeMessageKind(kMsgSaveBeforeBuildFailed), text.c_str(), -1, 0);
        return false;
    }
    PROJECT_WORK_FOLDERS folders;
    if (!solution || !gGetProjectWorkFolders(*project, configuration, folders)) {
        report(195, name.c_str());
        return false;
    }
    const PROJECT_TYPE* type = project->GetProjectType();
    const PROJECT_TYPE_SUPPORTER* supporter = type ? host_.FindProjectTypeSupporter(type) : nullptr;
    std::u16string plugin_folder = supporter ? host_.GetPluginModuleFolder(supporter->plugin) : std::u16string();
    if (plugin_folder.empty()) {
        report(196, name.c_str());
        return false;
    }
    CBuildCompileInfo* own = info ? nullptr : new CBuildCompileInfo;
    CBuildCompileInfo& ci = info ? *info : *own;
    struct Releaser {
        CBuildCompileInfo* p;
        ~Releaser() {
            if (p) p->Release();
        }
    } release_own{own};

    std::vector<CQDocFile*> files;
    project->CollectCompileFiles(type, files);
    ci.file_paths.clear();
    for (CQDocFile* doc : files) ci.file_paths.push_back(doc->GetPath());
    files.clear();
    project->CollectLeftOutFiles(type, files);
    ci.left_out_paths.clear();
    for (CQDocFile* doc : files) ci.left_out_paths.push_back(doc->GetPath());
    ci.defaults.RemoveAll();
    if (type->settings_template) type->settings_template->SaveToTable(u"", ci.defaults, false);
    ci.settings.GetStore()->CopyFrom(*project->GetSettings().GetStore());
    ci.settings.SetParent(&ci.defaults);
    ci.project_name = gBaseNameOfPath(project->GetProjectFile());
    ci.project_folder = project->GetProjectFolder();
    ci.solution_folder = solution->GetFolder();
    ci.plugin_folder = plugin_folder;
    ci.folders = folders;
    ci.request.project_type = type;
    ci.request.release = configuration == BUILD_CONFIG_DEBUG ? 0 : 1;
    ci.request.short_names = host_.GetNameConfuse() ? 1 : 0;
    ci.request.filter_tree = project;
    ci.request.rebuild = rebuild ? 1 : 0;
    ci.request.quiet = quiet ? 1 : 0;
    ci.Publish();

    // 2. Empty the target project and the linker output: each is set aside
    // (removed at once when it cannot be), and what was set aside goes once
    // the build is over, whichever way it ends.
    std::u16string solution_folder = solution->GetFolder();
    // nothing the build writes below the solution's working folders goes through a link
    const CLinkFreeWriteArea link_free(gNativePath(solution_folder), gNativePath(solution_folder) + "_int/");
    WaitForRemovals();
    // A link where a working folder or one of its parents belongs is
    // removed as a link (what it leads to is never touched); the build
    // makes a real folder there. The intermediate root comes first: its
    // lock is taken, shared, before anything below it is made, and a clean
    // that holds it stops this build, naming itself. Then the project's data
    // folder: its lock is taken before anything below it is written, and
    // another build of the folder (another IDE's, or another solution's of
    // this folder whose project has the same name) stops this one, naming
    // itself.
    // A real folder where one of them belongs; false with the reason written.
    const auto make_folder = [&](const std::u16string& folder) {
        errno = 0;
        if (!gRemoveLinkOnWorkFolderPath(solution_folder, folder)) {
            if (!quiet)
                WriteWithReason(OUTPUT_PAGE_GENERAL, kMsgRemoveWorkFolderFailed, errno, name.c_str(), folder.c_str());
            return false;
        }
        if (!gIsOwnWorkFolder(solution_folder, folder) || !gCreateDirectoryPath(folder.c_str()) ||
            !gIsOwnWorkFolder(solution_folder, folder)) {
            const int reason = errno;
            if (!quiet) WriteWithReason(OUTPUT_PAGE_GENERAL, 197, reason, name.c_str(), folder.c_str());
            return false;
        }
        return true;
    };
    auto lock = std::make_shared<CProjectFolderLock>();
    int32_t holder = 0;
    std::u16string holder_solution;
    const std::u16string root = solution->GetIntermediateRoot();
    CProjectFolderLock::Result root_result = CProjectFolderLock::kFailed;
    // a clean may take the root away between its making and its lock: once more then
    for (int attempt = 0; attempt < 8 && root_result == CProjectFolderLock::kFailed; ++attempt) {
        if (!make_folder(root)) return false;
        root_result = lock->TakeRoot(root, &holder, &holder_solution);
        if (root_result == CProjectFolderLock::kFailed && errno != ENOENT) break;
    }
    switch (root_result) {
    case CProjectFolderLock::kTaken:
        break;
    case CProjectFolderLock::kHeld:
        if (!quiet)
            Write(OUTPUT_PAGE_GENERAL, kMsgBuildStoppedByClean, root.c_str(), holder, holder_solution.c_str(),
                  name.c_str());
        return false;
    case CProjectFolderLock::kFailed: {
        const int reason = errno;
        if (!quiet)
            WriteWithReason(OUTPUT_PAGE_GENERAL, 197, reason, name.c_str(),
                            (root + gUtf8ToUtf16(kProjectFolderLockName)).c_str());
        return false;
    }
    }
    if (!make_folder(folders.data)) return false;
    switch (lock->Take(folders.data, solution->GetPath(), &holder, &holder_solution)) {
    case CProjectFolderLock::kTaken:
        break;
    case CProjectFolderLock::kHeld:
        if (!quiet)
            Write(OUTPUT_PAGE_GENERAL, kMsgProjectFolderInUse, name.c_str(), folders.data.c_str(), holder,
                  holder_solution.c_str());
        return false;
    case CProjectFolderLock::kFailed: {
        const int reason = errno;
        if (!quiet)
            WriteWithReason(OUTPUT_PAGE_GENERAL, 197, reason, name.c_str(),
                            (folders.data + gUtf8ToUtf16(kProjectFolderLockName)).c_str());
        return false;
    }
    }
    for (const std::u16string* folder : {&folders.intermediate, &folders.compiler, &folders.debuger, &folders.project,
                                         &folders.linker, &folders.removed}) {
        if (gRemoveLinkOnWorkFolderPath(solution_folder, *folder)) continue;
        if (!quiet)
            WriteWithReason(OUTPUT_PAGE_GENERAL, kMsgRemoveWorkFolderFailed, errno, name.c_str(), folder->c_str());
        return false;
    }
    // What an earlier build set aside and could not remove is tried once
    // more; what still stays is reported (once while it stays), and nothing
    // more is set aside beside it: the old output is then removed in place.
    bool may_set_aside = gIsOwnWorkFolder(solution_folder, folders.removed);
    if (may_set_aside && Exists(folders.removed)) {
        DELETE_FAILURE failure;
        if (!gRemoveOwnWorkFolder(solution_folder, folders.removed, &failure)) {
            may_set_aside = false;
            const std::u16string stays = failure.folder + u'\n' + gSystemErrorText(failure.error);
            if (!quiet && reported_remains_.insert(stays).second) ReportRemovalFailure(name, failure, folders.removed);
        }
    }
    struct SetAside {
        CBuildCommands& commands;
        const std::u16string& folder;
        const std::shared_ptr<CProjectFolderLock>& lock;
        bool used = false;
        ~SetAside() {
            if (used) commands.StartRemoval(folder, lock);
        }
    } set_aside{*this, folders.removed, lock};
    ci.set_aside_project.clear();
    for (const std::u16string* folder : {&folders.project, &folders.linker}) {
        std::u16string moved_to;
        const bool moved = may_set_aside && gIsOwnWorkFolder(solution_folder, *folder) && Exists(*folder) &&
                           gMoveFolderAside(folder->c_str(), folders.removed.c_str(), &moved_to);
        set_aside.used = set_aside.used || moved;
        // the compiler may make the new project of the old one's files
        if (moved && folder == &folders.project && !moved_to.empty())
            ci.set_aside_project = gWithPathSeparator(moved_to.c_str());
        errno = 0;
        DELETE_FAILURE failure;
        if (!moved && !gRemoveOwnWorkFolder(solution_folder, *folder, &failure)) {
            if (!gIsOwnWorkFolder(solution_folder, *folder)) failure = DELETE_FAILURE{};
            if (!quiet) ReportRemovalFailure(name, failure, *folder);
            return false;
        }
    }
    ci.request.set_aside_project_folder = ci.set_aside_project.c_str();
    // 3. Create the five working folders.
    for (const std::u16string* folder :
         {&folders.intermediate, &folders.compiler, &folders.debuger, &folders.project, &folders.linker}) {
        errno = 0;
        if (!gIsOwnWorkFolder(solution_folder, *folder) || !gCreateDirectoryPath(folder->c_str()) ||
            !gIsOwnWorkFolder(solution_folder, *folder)) {
            const int reason = errno;
            if (!quiet) WriteWithReason(OUTPUT_PAGE_GENERAL, 197, reason, name.c_str(), folder->c_str());
            return false;
        }
    }
    // 4. The compiler of the project's type.
    IComProjectCompiler* compiler = supporter->compiler;
    if (!compiler) {
        report(199, type->id ? type->id : u"", name.c_str());
        return false;
    }
    // 5. A fresh result record.
    if (result) result->Reset();
    // 6. Compile.
    if (!compiler->CompileProject(&ci, result)) return false;
    if (result && !FileExists(result->result.result_path)) {
        report(202);
        return false;
    }
    if (keep_lock) *keep_lock = lock;
    return true;
}

void CBuildCommands::WaitForRemovals() {
    if (removal_.joinable()) removal_.join();
}

void CBuildCommands::StartRemoval(const std::u16string& folder, const std::shared_ptr<CProjectFolderLock>& lock) {
    WaitForRemovals();
    try {
        // the lock goes with the thread: no other build of the folder sets
        // anything aside there before it is gone
        removal_ = std::thread([folder, held = lock]() mutable {
            gDeleteDirectoryTree(folder.c_str(), 0);
            held.reset();
        });
    } catch (const std::system_error&) {
        gDeleteDirectoryTree(folder.c_str(), 0);
    }
}

bool CBuildCommands::BuildSolution(bool rebuild) {
    CQSolution* solution = host_.GetBuildSolution();
    if (!solution) return false;
    StartBuild();
    Write(OUTPUT_PAGE_GENERAL, 82, solution->GetName().c_str());
    std::vector<CQProject*> order;
    gGetSolutionBuildOrder(*solution, order);
    int32_t succeeded = 0;
    for (CQProject* project : order) {
        Write(OUTPUT_PAGE_GENERAL, 88, project->GetName().c_str());
        if (BuildProject(project, rebuild, false, nullptr, nullptr, BUILD_CONFIG_RELEASE)) ++succeeded;
    }
    CHostOutput& output = host_.GetBuildOutput();
    int32_t total = int32_t(order.size());
    Write(OUTPUT_PAGE_GENERAL, 83, solution->GetName().c_str(), total, succeeded, total - succeeded,
          output.GetWarningCount(), output.GetErrorCount());
    return succeeded == total;
}

bool CBuildCommands::BuildActiveProject(bool rebuild) {
    CQProject* project = host_.GetActiveProject();
    if (!project) return false;
    StartBuild();
    Write(OUTPUT_PAGE_GENERAL, 88, project->GetName().c_str());
    bool ok = BuildProject(project, rebuild, false, nullptr, nullptr, BUILD_CONFIG_RELEASE);
    CHostOutput& output = host_.GetBuildOutput();
    if (ok) Write(OUTPUT_PAGE_GENERAL, 89, project->GetName().c_str(), output.GetWarningCount());
    else
        Write(OUTPUT_PAGE_GENERAL, 90, project->GetName().c_str(), output.GetWarningCount(), output.GetErrorCount());
    return ok;
}

bool CBuildCommands::CleanSolution() {
    CQSolution* solution = host_.GetBuildSolution();
    if (!solution) return false;
    std::u16string folder = solution->GetIntermediateRoot();
    if (folder.empty()) {
        Write(OUTPUT_PAGE_GENERAL, 191, solution->GetName().c_str());
        return false;
    }
    if (Exists(folder)) {
        if (!gAskYesNoDefaultNo(84, solution->GetName().c_str(), folder.c_str())) return false;
        WaitForRemovals();
        const std::u16string solution_folder = solution->GetFolder();
        if (!gIsOwnWorkFolder(solution_folder, folder)) {
            Write(OUTPUT_PAGE_GENERAL, 193, solution->GetName().c_str());
            return false;
        }
        // Builds hold the root's lock, shared, while they work below it:
        // the clean takes it exclusively, and a build holding it stops the
        // clean, naming that build.
        CWorkRootCleanLock lock;
        if (!TakeCleanLock(*solution, folder, lock)) return false;
        // Then the folder goes in one rename and is removed where it went:
        // a build that starts meanwhile makes a folder of its own, whose
        // lock nothing removes. Where it cannot be moved (another file
        // system) it is removed in place, the lock's file last.
        const std::u16string aside = solution_folder + kCleanedFolderName;
        std::u16string moved_to;
        const bool moved = gRemoveLinkOnWorkFolderPath(solution_folder, aside) &&
                           gIsOwnWorkFolder(solution_folder, aside) &&
                           gMoveFolderAside(folder.c_str(), aside.c_str(), &moved_to) && !moved_to.empty();
        DELETE_FAILURE failure;
        if (moved ? !gRemoveOwnWorkFolder(solution_folder, aside, &failure)
                  : !RemoveRootInPlace(solution_folder, folder, failure)) {
            WriteWithReason(OUTPUT_PAGE_GENERAL, 193, failure.error, solution->GetName().c_str());
            return false;
        }
    }
    Write(OUTPUT_PAGE_GENERAL, 86, solution->GetName().c_str());
    return true;
}

bool CBuildCommands::TakeCleanLock(CQSolution& solution, const std::u16string& root, CWorkRootCleanLock& lock) {
    std::vector<CQProject*> projects;
    solution.CollectProjects(projects);
    // A build holds the root from just before it takes its folder's lock
    // until just after it lets that go: the folder it holds is looked for a
    // few times before the clean says only that the root is in use.
    for (int attempt = 0; attempt < 50; ++attempt) {
        if (attempt > 0) usleep(10000);
        int32_t holder = 0;
        std::u16string holder_solution;
        const CProjectFolderLock::Result result = lock.Take(root, solution.GetPath(), &holder, &holder_solution);
        if (result == CProjectFolderLock::kTaken) return true;
        const int reason = errno;
        if (result == CProjectFolderLock::kFailed) {
            WriteWithReason(OUTPUT_PAGE_GENERAL, 193, reason, solution.GetName().c_str());
            return false;
        }
        if (holder > 0) {  // another clean
            WriteWithReason(OUTPUT_PAGE_GENERAL, 193, EBUSY, solution.GetName().c_str());
            return false;
        }
        const std::string native = gNativePath(root);
        const int fd = open(native.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        std::vector<FOLDER_ENTRY> entries;
        const bool listed = fd >= 0 && gReadFolderEntries(fd, entries, false);
        for (const FOLDER_ENTRY& entry : listed ? entries : std::vector<FOLDER_ENTRY>{}) {
            unsigned char kind = 0;
            if (!gFolderEntryKind(fd, entry, kind) || kind != DT_DIR) continue;
            const std::u16string data = root + gUtf8ToUtf16(entry.name) + u'/';
            if (!gIsProjectFolderHeld(data, &holder, &holder_solution)) continue;
            // named as the project of this solution whose folder it is
            std::u16string name = gUtf8ToUtf16(entry.name);
            PROJECT_WORK_FOLDERS folders;
            for (CQProject* project : projects)
                if (gGetProjectWorkFolders(*project, BUILD_CONFIG_DEBUG, folders) && folders.data == data)
                    name = project->GetName();
            close(fd);
            Write(OUTPUT_PAGE_GENERAL, kMsgCleanStoppedByBuild, name.c_str(), data.c_str(), holder,
                  holder_solution.c_str());
            return false;
        }
        if (fd >= 0) close(fd);
    }
    WriteWithReason(OUTPUT_PAGE_GENERAL, 193, EBUSY, solution.GetName().c_str());
    return false;
}

bool CBuildCommands::RemoveRootInPlace(const std::u16string& solution_folder, const std::u16string& root,
                                       DELETE_FAILURE& failure) {
    failure = DELETE_FAILURE{};
    const std::string native = gNativePath(root);
    const int fd = open(native.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    std::vector<FOLDER_ENTRY> entries;
    if (fd < 0 || !gReadFolderEntries(fd, entries, false)) {
        failure.error = errno;
        failure.folder = root;
        if (fd >= 0) close(fd);
        return false;
    }
    bool removed = true;
    for (const FOLDER_ENTRY& entry : entries) {
        if (entry.name == kProjectFolderLockName) continue;
        unsigned char kind = 0;
        DELETE_FAILURE stayed;
        if (gFolderEntryKind(fd, entry, kind) && kind == DT_DIR) {
            if (gRemoveOwnWorkFolder(solution_folder, root + gUtf8ToUtf16(entry.name) + u'/', &stayed)) continue;
        } else if (unlinkat(fd, entry.name.c_str(), 0) == 0 || errno == ENOENT) {
            continue;
        } else {
            stayed = DELETE_FAILURE{root, errno};
        }
        if (removed) failure = stayed;
        removed = false;
    }
    close(fd);
    if (!removed) return false;
    unlink((native + kProjectFolderLockName).c_str());
    if (rmdir(native.c_str()) == 0 || errno == ENOENT) return true;
    failure = DELETE_FAILURE{root, errno};
    return false;
}

bool CBuildCommands::BuildAndDebugProject(CQProject* project, int32_t mode, CCompileResultInfoObject* result) {
    if (!project) return false;
    const std::u16string name = project->GetName();
    const PROJECT_TYPE* type = project->GetProjectType();
    const PROJECT_TYPE_SUPPORTER* supporter = type ? host_.FindProjectTypeSupporter(type) : nullptr;
    IComProjectDebuger* debugger = supporter ? supporter->debugger : nullptr;
    if (!debugger) {
        if (!(mode & BUILD_MODE_QUIET))
            Write(OUTPUT_PAGE_GENERAL, 200, type && type->id ? type->id : u"", name.c_str());
        return false;
    }

    StartBuild();
    Write(OUTPUT_PAGE_GENERAL, 88, name.c_str());
    auto* info = new CBuildCompileInfo;
    CCompileResultInfoObject* own_result = result ? nullptr : new CCompileResultInfoObject;
    CCompileResultInfoObject* record = result ? result : own_result;
    std::shared_ptr<CProjectFolderLock> folder_lock;
    bool built = BuildProject(project, (mode & BUILD_MODE_REBUILD) != 0, false, info, record, BUILD_CONFIG_DEBUG,
                              &folder_lock);
    CHostOutput& output = host_.GetBuildOutput();
    if (built) Write(OUTPUT_PAGE_GENERAL, 89, name.c_str(), output.GetWarningCount());
    else Write(OUTPUT_PAGE_GENERAL, 90, name.c_str(), output.GetWarningCount(), output.GetErrorCount());

    bool started = false;
    if (built) {
        host_.ClearOutputPage(OUTPUT_PAGE_DEBUG);
        host_.ShowOutputPage(OUTPUT_PAGE_DEBUG);
        Write(OUTPUT_PAGE_DEBUG, 98, name.c_str(), record->result.result_path);
        // The run installs a copy taken while this build still holds the
        // project's folder: the device list may be slow or the device
        // chooser open, and another build of the folder (another IDE's F5)
        // may meanwhile write its own file where this one was. The folder
        // is free again before the run starts.
        std::u16string run_folder, run_file;
        if (CopyBuiltFileForRun(record->result.result_path, run_folder, run_file)) {
            folder_lock.reset();
            auto* run = new CCompileResultInfoObject;
            run->result = record->result;
            if (run->result.held_object) run->result.held_object->AddRef();
            std::char_traits<char16_t>::copy(run->result.result_path, run_file.c_str(), run_file.size() + 1);
            started = debugger->StartDebug(info, run);
            run->Release();
            // the run before this one has ended now (a start ends it first)
            RemoveRunCopy();
            if (started) run_copy_folder_ = run_folder;
            else gDeleteDirectoryTree(run_folder.c_str(), 0);
        } else {
            const int reason = errno;
            folder_lock.reset();
            WriteWithReason(OUTPUT_PAGE_DEBUG, 197, reason, name.c_str(), run_folder.c_str());
        }
        if (started) {
            debug_target_ = name;
            debug_project_ = project;
            debug_debugger_ = debugger;
        } else {
            Write(OUTPUT_PAGE_DEBUG, 99, name.c_str());
        }
    }
    info->Release();
    if (own_result) own_result->Release();
    return started;
}

bool CBuildCommands::RunCommand(uint32_t command) {
    switch (command) {
    case ID_BUILD_ALL:
        BuildSolution(false);
        return true;
    case ID_REBUILD_ALL:
        BuildSolution(true);
        return true;
    case ID_BUILD_PROJECT:
        BuildActiveProject(false);
        return true;
    case ID_REBUILD_PROJECT:
        BuildActiveProject(true);
        return true;
    case ID_CLEAN:
        CleanSolution();
        return true;
    case ID_BUILD_AND_DEBUG: {
        CQSolution* solution = host_.GetBuildSolution();
        BuildAndDebugProject(solution ? solution->GetActiveOrFirstProject() : nullptr, 0, nullptr);
        return true;
    }
    default:
        return false;
    }
}

void CBuildCommands::StopDebugging() {
    IComProjectDebuger* debugger = debug_debugger_;
    debug_target_.clear();
    debug_project_ = nullptr;
    debug_debugger_ = nullptr;
    if (debugger) debugger->StopDebug();
    RemoveRunCopy();
}

void CBuildCommands::RemoveRunCopy() {
    if (!run_copy_folder_.empty()) gDeleteDirectoryTree(run_copy_folder_.c_str(), 0);
    run_copy_folder_.clear();
}

void CBuildCommands::OnProjectRemoved(CQProject* project) {
    if (project && project == debug_project_) StopDebugging();
}
