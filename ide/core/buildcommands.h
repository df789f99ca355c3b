// The build, clean and run commands. The IDE compiles nothing itself: for
// each project it prepares a compile-information object and the project's
// working folders and hands them, on the calling (UI) thread, to the
// compiler of the project's type; a run hands the built result to that
// type's debugger.
//
// Working folders. A project's data lives below the solution's intermediate
// root, in one place that Clean removes whole:
//   <solution folder>/_int/<project file's base name>/          (the project's data folder)
//       _int/<configuration>/                                      intermediate (compile cache)
//       <configuration>/compiler/, debuger/, project/, linker/     the other four
//       <configuration>/removed/                                   what builds set aside
// with the configurations "debug" (0) and "release" (1). A build empties
// only folders of this layout: absolute paths strictly below the solution's
// folder, reached without any symbolic link. It empties the target project
// and the linker output by moving them into removed/ (one rename each),
// tells the compiler where the old project went (it may make the new one
// of the old one's files), and removes that after the compiler has run,
// beside the IDE: the new files are then not made right after the old ones
// were deleted.
#pragma once

#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "foundation/pathutil.h"
#include "foundation/textproptable.h"
#include "ide/core/hostoutput.h"
#include "ide/core/pluginhost.h"

class CQProject;
class CQSolution;

enum : int32_t { BUILD_CONFIG_DEBUG = 0, BUILD_CONFIG_RELEASE = 1 };

// BuildAndDebugProject modes.
enum : int32_t { BUILD_MODE_REBUILD = 1, BUILD_MODE_QUIET = 2 };

// The working folders of a project in one configuration, each with a
// trailing '/'.
struct PROJECT_WORK_FOLDERS {
    std::u16string data;           // the project's data folder (all configurations)
    std::u16string intermediate;   // compile cache of the project's documents
    std::u16string compiler;       // compile cache of other documents
    std::u16string debuger;        // debug information
    std::u16string project;        // the generated target project
    std::u16string linker;         // the built result
    std::u16string removed;        // what a build set aside, removed after it
};

// The name of a configuration ("debug" or "release").
const char16_t* gBuildConfigurationName(int32_t configuration);
// The one place that derives the working folders; false while the project
// or its solution has no path.
bool gGetProjectWorkFolders(const CQProject& project, int32_t configuration, PROJECT_WORK_FOLDERS& folders);
// A folder that a build may empty or create: absolute, without "." or ".."
// segments, strictly below the solution's folder (given with its trailing
// '/'), and no existing part of it below that folder is a symbolic link.
bool gIsOwnWorkFolder(const std::u16string& solution_folder, const std::u16string& folder);
// Removes an own working folder with everything in it (links inside are
// removed as links, never followed). A folder that does not exist counts as
// done; a folder that is not an own working folder is refused. What cannot
// be removed stays, everything else goes; `failure` (when given) tells where
// the first entry stayed and why.
bool gRemoveOwnWorkFolder(const std::u16string& solution_folder, const std::u16string& folder,
                          DELETE_FAILURE* failure = nullptr);
// Removes, as a link, every symbolic link standing where a part of a
// working folder belongs (the folder itself or a parent below the solution's
// folder) and makes a real folder in its place (gClearLinksBelow); what a
// link leads to is never touched. True when there was none or it was
// removed; false with errno when it could not be removed.
bool gRemoveLinkOnWorkFolderPath(const std::u16string& solution_folder, const std::u16string& folder);

// One build of a project's data folder at a time, also across IDE
// processes (two IDEs on one solution, or two solutions of one folder whose
// projects share a name): an exclusive lock on the file
// kProjectFolderLockName in the data folder, taken before the build writes
// anything below that folder and held until its output is in place and what
// it set aside is removed. Builds and Clean meet at a second lock, on the
// file of that name in the intermediate root itself: every build holds it
// shared from before it makes anything below the root (its data folder
// included) until its own lock goes; Clean holds it exclusively while it
// takes the root away, so that no build works below the root meanwhile
// and no folder a build made is removed. Both are open-file-description
// locks: the kernel drops one when its holder ends, however it ends, and a
// clean can tell whether a build holds a folder without taking its lock. The
// file names the holder of an exclusive lock: its process id and its
// solution.
inline constexpr char kProjectFolderLockName[] = ".tessor-lock";
// Where Clean moves the intermediate root (beside it, in the solution's
// folder) to remove it there; what stays after a failure goes with the next
// Clean.
inline constexpr char16_t kCleanedFolderName[] = u"_int-removed/";

// Removes the copies that runs were given (see BuildAndDebugProject) by
// processes that have ended, however they ended: the IDE calls it at start.
// Answers how many.
int gRemoveStaleRunCopies();

class CProjectFolderLock {
public:
    enum Result { kTaken, kHeld, kFailed };
    CProjectFolderLock() = default;
    ~CProjectFolderLock();
    CProjectFolderLock(const CProjectFolderLock&) = delete;
    CProjectFolderLock& operator=(const CProjectFolderLock&) = delete;
    // Takes the intermediate root's lock, shared, without waiting; first,
    // before anything is made below the root (an existing folder, no link on
    // its way, checked by the caller). kHeld while a clean holds it:
    // `holder_pid` and `holder_solution` then tell whose (0 and "" when it
    // has not said yet); kFailed with errno (ENOENT: the root is gone).
    Result TakeRoot(const std::u16string& root, int32_t* holder_pid, std::u16string* holder_solution);
    // Takes the lock of an existing data folder (no link on its way, checked
    // by the caller) without waiting. kHeld when another build holds it:
    // `holder_pid` and `holder_solution` then tell whose (0 and "" when it
    // has not said yet); kFailed with errno.
    Result Take(const std::u16string& data_folder, const std::u16string& solution, int32_t* holder_pid,
                std::u16string* holder_solution);
    bool IsHeld() const { return fd_ >= 0; }

private:
    int root_fd_ = -1;
    int fd_ = -1;
};

// Clean's hold of the intermediate root (see above): the lock, exclusive.
class CWorkRootCleanLock {
public:
    CWorkRootCleanLock() = default;
    ~CWorkRootCleanLock();
    CWorkRootCleanLock(const CWorkRootCleanLock&) = delete;
    CWorkRootCleanLock& operator=(const CWorkRootCleanLock&) = delete;
    // Takes it without waiting; kHeld while a build holds the root (or
    // another clean: `holder_pid` and `holder_solution` then tell whose);
    // kFailed with errno.
    CProjectFolderLock::Result Take(const std::u16string& root, const std::u16string& solution, int32_t* holder_pid,
                                    std::u16string* holder_solution);

private:
    int fd_ = -1;
};
// Whether a build holds a data folder's lock now, found without taking
// it (nothing is made there either): `holder_pid` and `holder_solution`
// then tell whose.
bool gIsProjectFolderHeld(const std::u16string& data_folder, int32_t* holder_pid, std::u16string* holder_solution);

// What the compiler is given about one project; owns the texts the request
// points at.
class CBuildCompileInfo : public CProjectCompileInfoObject {
public:
    std::vector<std::u16string> file_paths;
    std::vector<const char16_t*> file_path_pointers;
    std::vector<std::u16string> left_out_paths;  // program documents set not to be compiled
    std::vector<const char16_t*> left_out_pointers;
    CUniqueTextPropertyTable settings;   // the project's options
    CUniqueTextPropertyTable defaults;   // the project type's defaults, the parent of `settings`
    std::u16string project_name;
    std::u16string project_folder;
    std::u16string solution_folder;
    std::u16string plugin_folder;
    PROJECT_WORK_FOLDERS folders;
    std::u16string set_aside_project;  // where the last build's target project was moved ("" if nowhere)
    // Points the request's texts at the members.
    void Publish();
};

// What the commands need of the application.
class IBuildHost {
public:
    virtual CQSolution* GetBuildSolution() = 0;
    // The compiler, debugger and plug-in of a project type; null when no
    // loaded plug-in offers the type.
    virtual const PROJECT_TYPE_SUPPORTER* FindProjectTypeSupporter(const PROJECT_TYPE* type) = 0;
    // The folder of a plug-in's module with its trailing '/'; empty when unknown.
    virtual std::u16string GetPluginModuleFolder(CComObject* plugin) = 0;
    virtual CHostOutput& GetBuildOutput() = 0;
    // Empties a page of the output pane and repaints it.
    virtual void ClearOutputPage(int page) = 0;
    // Shows the output pane with a page in front.
    virtual void ShowOutputPage(int page) = 0;
    // Lets the project's open documents finish their pending edits, then
    // saves the solution and every modified document as the save-all
    // command does; false ends the build. A failure puts the save's own
    // reason in `why` (empty when it had none to tell), and errno ECANCELED
    // where the user cancelled a question of the save.
    // A window with no changes that shows an older version of a file the
    // build reads (another program changed it) reads the file again.
    virtual bool SaveAllBeforeBuild(CQProject* project, std::u16string& why) = 0;
    // The global name-obfuscation setting ("compile.name_confuse").
    virtual bool GetNameConfuse() = 0;
    // The project of the active document view, else the solution's active
    // project, else its first one.
    virtual CQProject* GetActiveProject() = 0;

protected:
    ~IBuildHost() = default;
};

class CBuildCommands {
public:
    explicit CBuildCommands(IBuildHost& host) : host_(host) {}
    ~CBuildCommands() {
        WaitForRemovals();
        RemoveRunCopy();
    }
    CBuildCommands(const CBuildCommands&) = delete;
    CBuildCommands& operator=(const CBuildCommands&) = delete;

    // Builds one project in a configuration. `info` (or a new one) is
    // filled; with `result` the compiler must name an existing built file.
    // Messages of the preparation appear only when not quiet. With
    // `keep_lock` a successful build hands over its lock of the project's
    // folder: no other build writes there until the caller lets it go.
    bool BuildProject(CQProject* project, bool rebuild, bool quiet, CBuildCompileInfo* info,
                      CCompileResultInfoObject* result, int32_t configuration = BUILD_CONFIG_RELEASE,
                      std::shared_ptr<CProjectFolderLock>* keep_lock = nullptr);
    // Every project in build order ("release"); true when all succeeded.
    bool BuildSolution(bool rebuild);
    // Build or rebuild the active project ("release") with its lines.
    bool BuildActiveProject(bool rebuild);
    // Removes the solution's intermediate folder after asking, holding the
    // intermediate root's lock exclusively; a build that holds it stops the
    // clean with kMsgCleanStoppedByBuild naming that build, and nothing is
    // removed.
    bool CleanSolution();
    // Builds a project ("debug") and hands the result to its type's
    // debugger (BUILD_MODE_* bits): a copy of the built file, taken before
    // the build lets its project's folder go, in a temporary folder of its
    // own that stays until the next run starts, the run is stopped or the
    // commands end (or, when the process ends otherwise, until the next
    // IDE starts: gRemoveStaleRunCopies).
    bool BuildAndDebugProject(CQProject* project, int32_t mode, CCompileResultInfoObject* result);
    // The build commands of the IDE's command table (32898, 32900, 32901,
    // 32902, 32904, 32905); false for any other command.
    bool RunCommand(uint32_t command);

    // The name of the project being debugged (as it was when the run
    // started); empty when none.
    const std::u16string& GetDebugTarget() const { return debug_target_; }
    // Whether the debugger of the run started last is still at work (any
    // state but idle): it moves on, and queues its texts, in idle passes.
    bool IsDebugRunBusy() const { return debug_debugger_ && debug_debugger_->GetDebugState() != 0; }
    // Clears the debug target and tells its debugger to stop.
    void StopDebugging();
    // A project leaves the solution: stops debugging it when it is the
    // project being debugged, also when it was renamed since the start.
    void OnProjectRemoved(CQProject* project);
    // Waits until what the last build set aside is removed (each build and
    // Clean wait first).
    void WaitForRemovals();

private:
    // Removes a set-aside folder beside the IDE (at once when no thread can
    // be had), holding the project folder's lock until it is gone.
    void StartRemoval(const std::u16string& folder, const std::shared_ptr<CProjectFolderLock>& lock);
    void StartBuild();
    // Removes the copy of the built file that the last run was given.
    void RemoveRunCopy();
    // The intermediate root's lock for a clean; false, with the reason
    // written (kMsgCleanStoppedByBuild naming a build that holds it), when it
    // cannot be had.
    bool TakeCleanLock(CQSolution& solution, const std::u16string& root, CWorkRootCleanLock& lock);
    // Removes the intermediate root where it is, its lock file last, while
    // the clean holds that; false with `failure` telling why.
    bool RemoveRootInPlace(const std::u16string& solution_folder, const std::u16string& root,
                           DELETE_FAILURE& failure);
    // 198 or 208 (with the system's reason) for a working folder that could
    // not be removed whole, at the folder where an entry stayed.
    void ReportRemovalFailure(const std::u16string& project, const DELETE_FAILURE& failure,
                              const std::u16string& folder);
    void Write(int page, int number, ...);
    // The same with the system's text of `reason` (an errno value) after
    // it, when there is one.
    void WriteWithReason(int page, int number, int reason, ...);

    IBuildHost& host_;
    std::u16string debug_target_;
    // The project being debugged, only compared: every way a project leaves
    // the solution (removal, closing the solution, exit) stops the run first.
    const CQProject* debug_project_ = nullptr;
    IComProjectDebuger* debug_debugger_ = nullptr;
    std::u16string run_copy_folder_;  // the folder of the last run's copy of its built file ("" if none)
    std::thread removal_;
    // Set-aside output that stayed and was reported: the folder where an
    // entry stayed and the reason, each reported once.
    std::set<std::u16string> reported_remains_;
};
