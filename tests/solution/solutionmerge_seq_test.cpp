// Two IDEs on one solution, as seeded random sequences: two solution models
// read the same files, each makes random changes (documents, filters and
// projects added, removed, renamed and moved, names swapped; dependencies,
// build orders, settings, the active project, project options, the
// solution's name; documents' contents saved, which gives their files new
// inodes; document windows opened), then both save in a random order,
// answering the question about a file changed on disk at random (now and
// then a 取消 is left without saving again until the next round).
//
// The oracle is the merge's rule itself: each side's own changes to each
// file since that side last read or wrote it are known (entries by who
// they are in the side's model; each document's file as the side knew
// it), and at each 否 the result expected is the disk's version as it
// stands with those changes done again on it and the rules for a change
// that finds no entry; the file written and the output pane's lines about
// it are compared with it exactly, and so are the lines about documents
// both sides moved into different projects. After each save the files read, no
// document is listed twice in one file, every project name is one
// project's, and every open window of the side that saved names the file
// it was opened on (or none), so that a save from it writes that file.
//
// Each run replays 150 sequences of four rounds (20 under the sanitizers);
// TESSOR_MERGE_SEQUENCES=n runs n, TESSOR_MERGE_SEQUENCE_SECONDS=s runs for
// s seconds, TESSOR_MERGE_SEQUENCE_SEED=s starts at seed s (alone with
// TESSOR_MERGE_SEQUENCES=1, printing each step; with TESSOR_MERGE_DUMP=1
// too, the rows of a file written otherwise than expected);
// TESSOR_MERGE_SEQUENCE_KINDS=22, 25 or 27 plays the kinds of change of the
// seeds found before the later ones were added. A failure names its seed
// and round.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "foundation/textproptable.h"
#include "ide/core/messagebox.h"
#include "ide/core/solution/qdocfile.h"
#include "ide/core/solution/qproject.h"
#include "ide/core/solution/qsolution.h"
#include "ide/core/solution/solutionpaths.h"
#include "ide/core/solution/treemerge.h"
#include "platform/fakeuiservices.h"
#include "platform/wformat.h"
#include "solutiontest.h"
#include "tests/common/envnumber.h"

using namespace solution_test;

namespace {

#if defined(__SANITIZE_ADDRESS__)
constexpr int64_t kMergeDefaultSequences = 20;
#else
constexpr int64_t kMergeDefaultSequences = 150;
#endif
constexpr int kMergeRounds = 4;
// The kinds of random change: the first 22, the first 25 and the first 27
// (to which the seeds found before the later kinds were added replay as
// they were played then), and all of them (with saves of documents'
// contents and windows opened on documents, and documents that the other
// side changed moved into another project).
constexpr uint32_t kFirstChanges = 22;
constexpr uint32_t kSeedChanges = 25;
constexpr uint32_t kWindowChanges = 27;
constexpr uint32_t kAllChanges = 29;

// A project's options: its settings rows less the groups' own rows.
std::map<std::u16string, std::u16string> OptionsOf(const CTextPropertyTable& settings) {
    std::map<std::u16string, std::u16string> rows;
    for (int64_t i = 0; i < settings.GetCount(); ++i) rows[settings.GetKeyAt(i)] = settings.GetValueAt(i);
    for (auto at = rows.begin(); at != rows.end();) {
        const auto next = std::next(at);
        at = at->second.empty() && next != rows.end() && next->first.starts_with(at->first + u".") ? rows.erase(at) : next;
    }
    return rows;
}

std::u16string LastName(const std::u16string& chain) {
    const size_t at = chain.rfind(u'/');
    return at == std::u16string::npos ? chain : chain.substr(at + 1);
}

// --- one version of a stored file, as a tree of its own ---

struct V_FILTER {
    int parent;
    std::u16string name;
    bool gone = false;
};
struct V_DOC {
    std::u16string path;
    int filter;
    bool compile;
    bool gone = false;
};
struct V_PROJECT {
    std::u16string file;
    int filter;
    int32_t order;
    std::vector<std::u16string> dep_names;
    std::set<std::u16string> deps;  // project files
    bool gone = false;
};
struct VERSION {
    std::u16string name, active;  // (the solution: the active project's file)
    std::u16string active_name;
    std::map<std::u16string, std::u16string> options;
    std::vector<V_FILTER> filters{{-1, u""}};  // [0]: the top
    std::vector<V_DOC> docs;
    std::vector<V_PROJECT> projects;

    std::u16string Chain(int f) const {
        std::u16string chain;
        for (; f > 0; f = filters[size_t(f)].parent)
            chain = chain.empty() ? filters[size_t(f)].name : filters[size_t(f)].name + u"/" + chain;
        return chain;
    }
    int Child(int parent, const std::u16string& name) const {
        for (size_t i = 1; i < filters.size(); ++i)
            if (!filters[i].gone && filters[i].parent == parent && filters[i].name == name) return int(i);
        return -1;
    }
    int Project(const std::u16string& file) const {
        for (size_t i = 0; i < projects.size(); ++i)
            if (!projects[i].gone && projects[i].file == file) return int(i);
        return -1;
    }
    bool Inside(int f, int filter) const {
        for (; f >= 0; f = filters[size_t(f)].parent)
            if (f == filter) return true;
        return false;
    }
};

// The tree below `top` (a project is not entered) into `v`.
void FillVersion(const CQFilter& top, int at, VERSION& v) {
    for (int64_t i = 0; i < top.GetDocFileCount(); ++i)
        v.docs.push_back({top.GetDocFile(i)->GetPath(), at, top.GetDocFile(i)->GetSettings().GetNeedCompile()});
    for (int64_t i = 0; i < top.GetChildCount(); ++i) {
        const CQFilter* child = top.GetChild(i);
        if (child->GetType() == CQFilter::TYPE_PROJECT) {
            const auto* project = static_cast<const CQProject*>(child);
            v.projects.push_back({project->GetProjectFile(), at, project->GetBuildOrder(), project->GetDependencies(), {}});
            continue;
        }
        v.filters.push_back({at, child->GetName()});
        FillVersion(*child, int(v.filters.size() - 1), v);
    }
}

// --- what a side last read or wrote of one file: entries by who they are ---

struct SNAP_DOC {
    std::u16string path;
    uint64_t parent;  // the filter's serial (0: the top)
    std::u16string chain;
    bool compile;
};
struct SNAP_PROJECT {
    uint64_t parent;
    std::u16string chain;
    int32_t order;
    std::vector<std::u16string> deps;  // names
};
struct SNAP {
    std::u16string name;
    std::map<std::u16string, std::u16string> options;
    std::map<uint64_t, std::u16string> filters;  // serial -> chain
    std::map<uint64_t, SNAP_DOC> docs;           // document token -> entry
    std::map<std::u16string, FILE_ID> ids;       // each document's file
    std::map<std::u16string, SNAP_PROJECT> projects;
    std::u16string active;
    std::multimap<std::u16string, std::u16string> names;  // project file -> name
};

// The plain filters (with their chains) and the documents of a stored
// file's tree, depth-first, documents first; a project is not entered.
struct TREE {
    std::vector<std::pair<CQFilter*, std::u16string>> filters;
    std::vector<std::pair<CQDocFile*, std::u16string>> docs;
    std::vector<std::pair<CQProject*, std::u16string>> projects;
};
void WalkTree(CQFilter& filter, const std::u16string& chain, TREE& tree) {
    for (int64_t i = 0; i < filter.GetDocFileCount(); ++i) tree.docs.emplace_back(filter.GetDocFile(i), chain);
    for (int64_t i = 0; i < filter.GetChildCount(); ++i) {
        CQFilter* child = filter.GetChild(i);
        if (child->GetType() == CQFilter::TYPE_PROJECT) {
            tree.projects.emplace_back(static_cast<CQProject*>(child), chain);
            continue;
        }
        const std::u16string below = chain.empty() ? child->GetName() : chain + u"/" + child->GetName();
        tree.filters.emplace_back(child, below);
        WalkTree(*child, below, tree);
    }
}

// --- the answers to the questions ---

// Answers every question at random (是, 否 and now and then 取消).
class CMergeAnswers : public CFakeUiServices {
public:
    explicit CMergeAnswers(std::mt19937& random) : random_(random) {}
    int ShowMessageBox(const MESSAGE_BOX_REQUEST& r) override {
        const std::u16string text = r.text ? r.text : u"";
        const size_t open = text.find(u'"'), close = open == std::u16string::npos ? open : text.find(u'"', open + 1);
        if (r.buttons != MessageBoxButtons::YesNoCancel || close == std::u16string::npos) {
            others.push_back(text);
            return CFakeUiServices::ShowMessageBox(r);
        }
        const std::u16string path = text.substr(open + 1, close - open - 1);
        const uint32_t roll = random_() % 100;
        const int answer = roll < 10 && allow_cancel ? MESSAGE_BOX_CANCEL : roll < 40 ? MESSAGE_BOX_YES : MESSAGE_BOX_NO;
        if (answer == MESSAGE_BOX_YES) yes = true;
        if (answer == MESSAGE_BOX_NO && on_no) on_no(path);
        ++asked;
        log.push_back(std::string(side ? "乙" : "甲") +
                      (answer == MESSAGE_BOX_YES ? " 是 " : answer == MESSAGE_BOX_NO ? " 否 " : " 取消 ") + N(path));
        if (verbose) std::printf("%s\n", log.back().c_str());
        return answer;
    }

    int side = 0;  // who is answering
    bool allow_cancel = true;
    bool verbose = false;
    bool yes = false;  // a 是 since the mark was cleared
    std::function<void(const std::u16string& path)> on_no;
    std::vector<std::u16string> others;
    std::vector<std::string> log;
    int64_t asked = 0;

private:
    std::mt19937& random_;
};

// --- one sequence ---

class CMergeSequence {
public:
    CMergeSequence(uint32_t seed, bool verbose, uint32_t kinds = kAllChanges)
        : seed_(seed), verbose_(verbose), kinds_(kinds), random_(seed), ui_(random_), host_(dir_.UPath("program/")) {
        ui_.verbose = verbose;
        ui_.on_no = [this](const std::u16string& path) { pending_.push_back(Replay(ui_.side, path)); };
    }

    bool Run(int rounds) {
        if (!MakeSolution()) return false;
        for (int side = 0; side < 2; ++side) {
            models_[side] = std::make_unique<CQSolution>(&host_);
            CMemBuffer error;
            if (!models_[side]->ReadSolutionFile(Path(), nullptr, error)) return Fail("read: " + N(error.GetText()));
            RebaseAll(side, true, {}, u"", {}, true);
        }
        for (round_ = 1; round_ <= rounds; ++round_)
            if (!Round()) return false;
        return true;
    }
    const std::string& Failure() const { return failure_; }
    int64_t Operations() const { return operations_; }
    int64_t MovesApart() const { return moves_apart_; }
    int64_t Questions() const { return ui_.asked; }

private:
    std::u16string Path() const { return dir_.UPath("sln/解决.qsln"); }
    std::string Short(const std::u16string& path) const {
        std::string text = N(path);
        const std::string root = dir_.Path("sln/");
        return text.starts_with(root) ? text.substr(root.size()) : text;
    }

    bool Fail(const std::string& what) {
        if (failure_.empty()) {
            failure_ = "seed " + std::to_string(seed_) + ", round " + std::to_string(round_) + ": " + what;
            for (const std::string& line : steps_) failure_ += "\n    " + line;
            for (const std::string& line : ui_.log) failure_ += "\n    " + line;
        }
        return false;
    }
    void Step(const std::string& text) {
        steps_.push_back(text);
        if (verbose_) std::printf("%s\n", text.c_str());
    }
    uint32_t Pick(uint32_t n) { return n ? random_() % n : 0; }
    std::string Who() const { return side_ ? "乙: " : "甲: "; }

    bool MakeSolution() {
        CQSolution init(&host_);
        CMemBuffer error;
        std::filesystem::create_directories(dir_.Path("sln"));
        if (!init.CreateNew(u"解决", Path(), error)) return Fail("create: " + N(error.GetText()));
        CQFilter* group = init.GetRoot().AddChildFilter(u"组一");
        for (int i = 1; i <= 3; ++i) {
            const std::string name = "项目" + std::to_string(i);
            std::filesystem::create_directories(dir_.Path("sln/" + name));
            CQFilter* place = i == 3 ? group : &init.GetRoot();
            CQProject* project = place->CreateProject(&init, FakeProjectType(), U(name),
                                                       dir_.UPath("sln/" + name + "/" + name + ".qprj"), error);
            if (!project) return Fail("project: " + N(error.GetText()));
            project->SetBuildOrder(i);
            CQFilter* ui = project->AddChildFilter(u"界面");
            for (int d = 1; d <= 4; ++d) {
                const std::string rel = "sln/" + name + "/文档" + std::to_string(d) + ".qpg";
                Touch(dir_.Path(rel));
                if (!(d % 2 ? project : ui)->AddDocFileByName(dir_.UPath(rel), error)) return Fail(N(error.GetText()));
            }
        }
        init.FindProjectByName(u"项目2")->SetDependencies({u"项目1"});
        init.FindProjectByName(u"项目3")->SetDependencies({u"项目1", u"项目2"});
        Touch(dir_.Path("sln/说明.txt"));
        init.GetRoot().AddDocFile(dir_.UPath("sln/说明.txt"));
        if (!init.Save(nullptr, error)) return Fail("save: " + N(error.GetText()));
        return true;
    }

    // --- what each side knows of each file ---

    uint64_t Token(int side, const CQDocFile* doc) {
        const auto [at, made] = tokens_[side].emplace(doc, next_token_ + 1);
        if (made) ++next_token_;
        return at->second;
    }
    // Before the test destroys entries: their tokens go (a new entry made
    // where one was is another).
    void Forget(int side, const CQFilter& filter) {
        std::vector<CQDocFile*> docs;
        filter.CollectDocFiles(docs);
        for (const CQDocFile* doc : docs) tokens_[side].erase(doc);
    }
    CQFilter* TopOf(CQSolution& model, const std::u16string& file) {
        return file == Path() ? &model.GetRoot() : model.GetRoot().FindProjectByFile(file);
    }
    static std::multimap<std::u16string, std::u16string> NamesOf(const CQSolution& model) {
        std::multimap<std::u16string, std::u16string> names;
        std::vector<CQProject*> projects;
        model.CollectProjects(projects);
        for (const CQProject* project : projects) names.emplace(project->GetProjectFile(), project->GetName());
        return names;
    }
    using NAME_LISTS = std::vector<const std::multimap<std::u16string, std::u16string>*>;
    static std::u16string FileOfName(const NAME_LISTS& lists, const std::u16string& name) {
        for (const auto* names : lists)
            for (const auto& [file, known] : *names)
                if (known == name) return file;
        return u"?" + name;
    }
    // (`read`: the file was read or taken from disk, so each listed path's
    // file is the entry's; otherwise a path known already keeps its file)
    SNAP Snapshot(int side, const std::u16string& file, bool read = true) {
        SNAP snap;
        CQSolution& model = *models_[side];
        CQFilter* top = TopOf(model, file);
        if (!top) return snap;
        TREE tree;
        WalkTree(*top, u"", tree);
        auto serial_of = [&](const CQFilter* f) { return f == top ? uint64_t(0) : f->GetSerial(); };
        // (the files this side knew by each path of this file's versions,
        // also where nothing stands at the path now)
        snap.ids = base_[side][file].ids;
        for (const auto& [filter, chain] : tree.filters) snap.filters[filter->GetSerial()] = chain;
        for (const auto& [doc, chain] : tree.docs) {
            snap.docs[Token(side, doc)] = {doc->GetPath(), serial_of(doc->GetParent()), chain, doc->GetSettings().GetNeedCompile()};
            if (FILE_ID id; (read || !snap.ids.count(doc->GetPath())) && gFileIdOf(doc->GetPath(), id))
                snap.ids[doc->GetPath()] = latest_ids_[side][doc->GetPath()] = id;
        }
        snap.names = NamesOf(model);
        for (const auto& [project, chain] : tree.projects) {
            SNAP_PROJECT& entry = snap.projects[project->GetProjectFile()];
            entry = {serial_of(project->GetParent()), chain, project->GetBuildOrder(), project->GetDependencies()};
        }
        if (file == Path()) {
            snap.name = model.GetName();
            snap.active = model.GetSettings().GetActiveProjectName();
        } else {
            auto* project = static_cast<CQProject*>(top);
            snap.name = project->GetName();
            snap.options = OptionsOf(project->GetSettings());
        }
        return snap;
    }
    std::string ModelBytes(int side, const std::u16string& file) {
        CQProject* project = models_[side]->GetRoot().FindProjectByFile(file);
        std::string bytes;
        CMemBuffer ignored;
        if (!project || project->IsUnavailable() || !project->BuildProjectFileBytes(bytes, ignored)) return "";
        return bytes;
    }
    std::map<std::u16string, std::string> DiskBytes() {
        std::map<std::u16string, std::string> bytes;
        for (int side = 0; side < 2; ++side) {
            std::vector<CQProject*> projects;
            if (models_[side]) models_[side]->CollectProjects(projects);
            for (const CQProject* project : projects) gReadWholeFile(project->GetProjectFile(), bytes[project->GetProjectFile()]);
        }
        return bytes;
    }
    // After a write of `side` (a save, or a project file written at once):
    // each project file that holds the model's version is its base now
    // (one written with changes counts as changed since the solution
    // file's base); the solution file too where it was written.
    void RebaseAll(int side, bool solution, const std::map<std::u16string, std::string>& before,
                   const std::u16string& only = u"", const std::set<std::u16string>& merged = {}, bool read = false) {
        std::vector<CQProject*> projects;
        models_[side]->CollectProjects(projects);
        for (const CQProject* project : projects) {
            const std::u16string& file = project->GetProjectFile();
            if (!only.empty() && file != only) continue;
            const std::string model = ModelBytes(side, file);
            std::string disk;
            if (model.empty() || !gReadWholeFile(file, disk) || disk != model) continue;
            // (a save cut short by 取消 leaves the files it did not come to
            // as the side last read or wrote them, also where the disk's
            // file is the model's now)
            if (const CTableFileRecords::RECORD* record = models_[side]->GetFileRecords().Find(file);
                !record || !record->disk_known || record->disk != disk)
                continue;
            const auto was = before.find(file);
            if (changed_before_.count(file)) wrote_[side].insert(file);
            // (a file another program changed that this side did not is
            // taken from disk: read again)
            const bool taken = !changed_before_.count(file) && was != before.end() && was->second != base_bytes_[side][file];
            // (a project that came to this side in the write, by a merge of
            // the solution file, was read from its file)
            const bool came = !before.empty() && !held_before_.count(file);
            base_[side][file] = Snapshot(side, file, read || taken || came || merged.count(file));
            base_bytes_[side][file] = model;
        }
        if (!solution) return;
        base_[side][Path()] = Snapshot(side, Path(), read || merged.count(Path()));
        wrote_[side].clear();
        gReadWholeFile(Path(), seen_bytes_[side]);
        seen_names_[side] = NamesOf(*models_[side]);
    }
    // The project files whose model this side changed since their base, as
    // a write begins (and those it holds then).
    void NoteChangedBefore(int side) {
        changed_before_.clear();
        held_before_.clear();
        on_file_before_.clear();
        std::vector<CQDocFile*> entries;
        models_[side]->GetRoot().CollectDocFiles(entries);
        for (const WINDOW& window : windows_[side]) {
            // (the file each entry at its path is known by, in the file that
            // lists it: where two projects list the path, one may know it by
            // another file, and a merge moves that entry to that file while
            // the window stays on its own file, as it follows by identity)
            FILE_ID id;
            bool on_file = !window.lost && gFileIdOf(window.path, id) && id == Latest(window.id), any = false;
            for (const CQDocFile* entry : entries) {
                if (!on_file) break;
                if (entry->GetPath() != window.path) continue;
                any = true;
                const CQProject* holder = entry->GetParent()->GetProject();
                const SNAP& listing = base_[side][holder ? holder->GetProjectFile() : Path()];
                const auto known = listing.ids.find(window.path);
                on_file = known != listing.ids.end() && Latest(known->second) == id;
            }
            if (on_file && any) on_file_before_.insert(&window);
        }
        std::vector<CQProject*> projects;
        models_[side]->CollectProjects(projects);
        // (the projects' versions as the write found them, for the
        // documents both sides moved into different projects)
        at_start_.clear();
        for (const CQProject* project : projects) {
            VERSION disk;
            if (project->IsUnavailable() || !ReadVersion(project->GetProjectFile(), disk)) continue;
            // (the version last read or written as the side's records hold
            // it: a save cut short by 取消 leaves those of the files it did
            // not come to as they were, also where the disk's file is the
            // model's now)
            const CTableFileRecords::RECORD* record = models_[side]->GetFileRecords().Find(project->GetProjectFile());
            if (!record || !record->model_known) continue;
            CQProject known(nullptr, models_[side].get());
            if (!known.LoadVersion(project->GetProjectFile(), record->model)) continue;
            LISTED& listed = at_start_[project->GetProjectFile()];
            std::vector<CQDocFile*> docs;
            known.CollectDocFiles(docs);
            for (const CQDocFile* doc : docs) listed.base.insert(doc->GetPath());
            listed.ids = record->doc_files;
            for (const V_DOC& doc : disk.docs) listed.theirs.insert(doc.path);
        }
        for (const CQProject* project : projects) {
            held_before_.insert(project->GetProjectFile());
            if (const std::string own = ModelBytes(side, project->GetProjectFile());
                !own.empty() && base_bytes_[side][project->GetProjectFile()] != own)
                changed_before_.insert(project->GetProjectFile());
        }
    }
    // The names the project files carry as this side first finds a new
    // version of the solution file (before it writes a file).
    void NoteSeen(int side) {
        std::string bytes;
        if (!gReadWholeFile(Path(), bytes) || bytes == seen_bytes_[side]) return;
        seen_bytes_[side] = bytes;
        seen_names_[side].clear();
        VERSION listed;
        if (!ReadVersion(Path(), listed)) return;
        // (where two of them carry one name, the one its writer means: the
        // one held here as unavailable, else the one written since this
        // side last knew it)
        std::map<std::u16string, std::vector<std::u16string>> carriers;
        for (const V_PROJECT& project : listed.projects)
            carriers[CQProject::ReadProjectNameFromFile(project.file)].push_back(project.file);
        for (auto& [name, files] : carriers) {
            if (files.size() > 1 && !name.empty()) {
                std::vector<std::u16string> unavailable, written;
                for (const std::u16string& file : files) {
                    const CQProject* held = models_[side]->GetRoot().FindProjectByFile(file);
                    if (held && held->IsUnavailable()) unavailable.push_back(file);
                    std::string bytes;
                    const auto known = base_bytes_[side].find(file);
                    if (gReadWholeFile(file, bytes) && (known == base_bytes_[side].end() || known->second != bytes))
                        written.push_back(file);
                }
                if (unavailable.size() == 1 && files.size() == 2) files = unavailable;
                else if (!written.empty()) files = written;
            }
            for (const std::u16string& file : files) seen_names_[side].emplace(file, name);
        }
    }

    // --- versions of the files ---

    bool ReadVersion(const std::u16string& file, VERSION& v) {
        CSortedTextPropertyTable table;
        CMemBuffer error;
        const StoredFileForm form = file == Path() ? StoredFileForm::kSolution : StoredFileForm::kProject;
        if (!gLoadVersionedTableFile(file, CQSolution::kDocFormatVersion, table, error, form)) return false;
        CFakeSolutionHost host(dir_.UPath("program/"));
        CQSolution scratch(&host);
        if (file == Path()) {
            CQFilter root(nullptr, u"未知");
            root.SetSolution(&scratch);
            CQProject::CEntriesOnly entries_only;
            if (!root.Load(u"root_filter", table, &scratch, dir_.UPath("sln/"), error)) return false;
            FillVersion(root, 0, v);
            v.name = table.GetText(u"name");
            v.active_name = table.GetText(u"property.settings.active_project_name");
            return true;
        }
        CQProject project(nullptr, &scratch);
        if (!project.ReadProjectFile(file, dir_.UPath("sln/"), error)) return false;
        FillVersion(project, 0, v);
        v.name = project.GetName();
        v.options = OptionsOf(project.GetSettings());
        return true;
    }
    std::string Canon(const VERSION& v, bool solution) const {
        std::vector<std::string> lines{"name " + N(v.name)};
        if (solution) lines.push_back("active " + Short(v.active));
        for (const auto& [key, value] : v.options) lines.push_back("option " + N(key) + "=" + N(value));
        for (size_t i = 1; i < v.filters.size(); ++i)
            if (!v.filters[i].gone) lines.push_back("filter " + N(v.Chain(int(i))));
        for (const V_DOC& doc : v.docs)
            if (!doc.gone) lines.push_back("doc " + Short(doc.path) + " @" + N(v.Chain(doc.filter)) + (doc.compile ? "" : " -"));
        for (const V_PROJECT& project : v.projects) {
            if (project.gone) continue;
            std::string deps;
            for (const std::u16string& dep : project.deps) deps += " " + Short(dep);
            lines.push_back("project " + Short(project.file) + " @" + N(v.Chain(project.filter)) + " order " +
                            std::to_string(project.order) + " deps" + deps);
        }
        std::sort(lines.begin(), lines.end());
        std::string text;
        for (const std::string& line : lines) text += "\n      " + line;
        return text;
    }
    // A written solution file's names as the side that wrote it means
    // them: its model's projects (one unavailable there by the name its
    // file carries).
    std::u16string FileMeant(int side, const std::u16string& name) {
        std::vector<CQProject*> projects;
        models_[side]->CollectProjects(projects);
        for (const CQProject* project : projects)
            if (!project->IsUnavailable() && project->GetName() == name) return project->GetProjectFile();
        for (const CQProject* project : projects)
            if (project->IsUnavailable() && CQProject::ReadProjectNameFromFile(project->GetProjectFile()) == name)
                return project->GetProjectFile();
        return u"?" + name;
    }
    std::string CanonOfFile(int side, const std::u16string& file) {
        VERSION v;
        if (!ReadVersion(file, v)) return "(unreadable)";
        if (file == Path()) {
            for (V_PROJECT& project : v.projects)
                for (const std::u16string& name : project.dep_names) project.deps.insert(FileMeant(side, name));
            v.active = v.active_name.empty() ? u"" : FileMeant(side, v.active_name);
        }
        return Canon(v, file == Path());
    }

    // --- the oracle: the disk's version with this side's changes done again ---

    struct EXPECTED {
        std::u16string file;
        VERSION version;
        std::string canon;
        std::vector<std::u16string> lines;
        bool skip_active = false;
        // documents both sides moved into different projects: (the path
        // here, the name of the project this side moved it into, of the
        // one the other side did; empty for the project merged, whose name
        // is its name after the merge)
        std::vector<std::array<std::u16string, 3>> apart;
    };

    static std::u16string Fmt(const char16_t* format, const std::u16string& a, const std::u16string& b = u"",
                              const std::u16string& c = u"", const std::u16string& d = u"") {
        return gFormatWideText(format, a.c_str(), b.c_str(), c.c_str(), d.c_str());
    }
    static std::u16string InFolder(const std::u16string& folder, const FILE_ID& id) {
        std::error_code failed;
        for (std::filesystem::directory_iterator it(N(folder), failed), end; !failed && it != end; it.increment(failed)) {
            const std::u16string path = folder + U(it->path().filename().string());
            if (FILE_ID other; gFileIdOf(path, other) && other == id && std::filesystem::is_regular_file(N(path)))
                return path;
        }
        return u"";
    }

    // The documents this side moved out of a project that the other side
    // moved out of it into another (a path listed in the version of a
    // project this side last knew, with the file it knew it as there,
    // listed neither there nor on disk now; listed here in a project where
    // neither that version nor the disk's lists it; and listed in the
    // disk's version of a third, where that version did not), among
    // `moved`: (the path, the project this side moved it into, the one the
    // other side did).
    struct THREE {
        const CQProject* project;
        std::set<std::u16string> base, mine, theirs;
        const std::map<std::u16string, FILE_ID>* ids;
    };
    static std::vector<std::tuple<std::u16string, const THREE*, const THREE*>> Apart(const std::vector<THREE>& all,
                                                                                    const std::set<std::u16string>& moved) {
        std::vector<std::tuple<std::u16string, const THREE*, const THREE*>> found;
        for (const std::u16string& path : moved) {
            const THREE *from = nullptr, *here = nullptr, *there = nullptr;
            for (const THREE& three : all) {
                const bool base = three.base.count(path), mine = three.mine.count(path), theirs = three.theirs.count(path);
                if (base && !mine && !theirs && !from) from = &three;
                if (!base && mine && !theirs && !here) here = &three;
                if (!base && theirs && !there) there = &three;
            }
            FILE_ID id;
            if (!from || !here || !there || !gFileIdOf(path, id)) continue;
            if (const auto known = from->ids->find(path); known == from->ids->end() || !(known->second == id)) continue;
            found.emplace_back(path, here, there);
        }
        return found;
    }
    // A project file written at once: those this side moved into or out of
    // it, found in its merge.
    void MovesApart(int side, const std::u16string& file, const SNAP& b, const VERSION& d, const TREE& tree, EXPECTED& out) {
        std::set<std::u16string> base_here, model_here, moved;
        for (const auto& [token, doc] : b.docs) base_here.insert(doc.path);
        for (const auto& [doc, chain] : tree.docs) model_here.insert(doc->GetPath());
        for (const std::u16string& path : base_here)
            if (!model_here.count(path)) moved.insert(path);
        for (const std::u16string& path : model_here)
            if (!base_here.count(path)) moved.insert(path);
        if (moved.empty()) return;
        std::vector<THREE> all;
        std::vector<CQProject*> projects;
        models_[side]->CollectProjects(projects);
        for (const CQProject* project : projects) {
            if (project->IsUnavailable()) continue;
            THREE three{project, {}, {}, {}, &b.ids};
            if (project->GetProjectFile() == file) {
                three.base = base_here;
                three.mine = model_here;
                for (const V_DOC& doc : d.docs) three.theirs.insert(doc.path);
            } else {
                const auto at = at_start_.find(project->GetProjectFile());
                if (at == at_start_.end()) continue;
                three.base = at->second.base;
                three.theirs = at->second.theirs;
                three.ids = &at->second.ids;
                std::vector<CQDocFile*> docs;
                project->CollectDocFiles(docs);
                for (const CQDocFile* doc : docs) three.mine.insert(doc->GetPath());
            }
            all.push_back(std::move(three));
        }
        for (const auto& [path, here, there] : Apart(all, moved)) {
            auto name_of = [&](const THREE* three) {
                return three->project->GetProjectFile() == file ? std::u16string() : three->project->GetName();
            };
            out.apart.push_back({path, name_of(here), name_of(there)});
        }
    }
    // A save: all that this side moved, as the save began (the path, the
    // project file it went into here, the one it went into there); each is
    // named after the save where this side lists it in both.
    std::vector<std::array<std::u16string, 3>> MovesApartOfSave(int side) {
        std::vector<THREE> all;
        std::set<std::u16string> moved;
        std::vector<CQProject*> projects;
        models_[side]->CollectProjects(projects);
        for (const CQProject* project : projects) {
            const auto at = at_start_.find(project->GetProjectFile());
            if (project->IsUnavailable() || at == at_start_.end()) continue;
            THREE& three = all.emplace_back(THREE{project, at->second.base, {}, at->second.theirs, &at->second.ids});
            std::vector<CQDocFile*> docs;
            project->CollectDocFiles(docs);
            for (const CQDocFile* doc : docs) three.mine.insert(doc->GetPath());
            for (const std::u16string& path : three.base)
                if (!three.mine.count(path)) moved.insert(path);
            for (const std::u16string& path : three.mine)
                if (!three.base.count(path)) moved.insert(path);
        }
        std::vector<std::array<std::u16string, 3>> found;
        for (const auto& [path, here, there] : Apart(all, moved))
            found.push_back({path, here->project->GetProjectFile(), there->project->GetProjectFile()});
        return found;
    }

    EXPECTED Replay(int side, const std::u16string& file) {
        EXPECTED out{file};
        const bool solution = file == Path();
        CQSolution& model = *models_[side];
        CQFilter* top = TopOf(model, file);
        VERSION d;
        if (!top || !ReadVersion(file, d)) {
            out.canon = "(no version)";
            return out;
        }
        const SNAP& b = base_[side][file];
        auto line = [&](const std::u16string& text) { out.lines.push_back(text); };
        std::set<std::u16string> disk_listed;
        std::multimap<std::u16string, std::u16string> read_names;
        for (const V_PROJECT& project : d.projects) {
            disk_listed.insert(project.file);
            read_names.emplace(project.file, CQProject::ReadProjectNameFromFile(project.file));
        }
        TREE tree;
        WalkTree(*top, u"", tree);
        auto serial_of = [&](const CQFilter* f) { return f == top ? uint64_t(0) : f->GetSerial(); };
        if (!solution && !saving_) MovesApart(side, file, b, d, tree, out);

        // Filters: each by the chain this side knew.
        std::map<std::u16string, int> base_d{{u"", 0}};
        for (const auto& [serial, chain] : b.filters) base_d[chain] = -1;
        for (size_t i = 1; i < d.filters.size(); ++i)
            if (base_d.count(d.Chain(int(i)))) base_d[d.Chain(int(i))] = int(i);
        std::map<uint64_t, int> placed{{0, 0}};
        std::map<uint64_t, const CQFilter*> model_filters;
        for (const auto& [filter, chain] : tree.filters) {
            model_filters[filter->GetSerial()] = filter;
            if (const auto at = b.filters.find(filter->GetSerial()); at != b.filters.end()) placed[filter->GetSerial()] = base_d[at->second];
        }
        auto resolve = [&](const CQFilter* f, const CQFilter** gone) {
            *gone = nullptr;
            for (; f; f = f == top ? nullptr : f->GetParent()) {
                if (const auto at = placed.find(serial_of(f)); at != placed.end() && at->second >= 0) return at->second;
                if (!*gone) *gone = f;
            }
            return 0;
        };
        auto shown = [&](int f) { return f == 0 ? std::u16string(u"(顶层)") : d.filters[size_t(f)].name; };
        auto fell = [&](const CQFilter* gone, int place, const std::u16string& what) {
            if (gone)
                line(Fmt(u"文件\"%s\"中的筛选器\"%s\"已在别处移除,本处放入其中的%s放入了\"%s\".", file, gone->GetName(), what,
                         shown(place)));
        };
        auto by_chain = tree.filters;
        std::sort(by_chain.begin(), by_chain.end(), [](const auto& x, const auto& y) { return x.second < y.second; });
        // 1. renames of filters
        for (const auto& [filter, chain] : by_chain) {
            const auto at = b.filters.find(filter->GetSerial());
            if (at == b.filters.end() || LastName(at->second) == filter->GetName()) continue;
            const int i = placed[filter->GetSerial()];
            if (i < 0) {
                line(Fmt(u"文件\"%s\"中的筛选器\"%s\"已在别处移除,本处将其重命名为\"%s\"未能进行.", file, at->second,
                         filter->GetName()));
            } else if (d.Child(d.filters[size_t(i)].parent, filter->GetName()) >= 0) {
                line(Fmt(u"文件\"%s\"中的筛选器\"%s\"未能重命名为\"%s\":别处已有同名的筛选器.", file, at->second,
                         filter->GetName()));
            } else {
                d.filters[size_t(i)].name = filter->GetName();
            }
        }
        // Documents: each of the version this side knew by its file, else
        // by its name.
        std::vector<FILE_ID> ids(d.docs.size());
        std::vector<bool> has_id(d.docs.size()), claimed(d.docs.size());
        for (size_t i = 0; i < d.docs.size(); ++i) has_id[i] = gFileIdOf(d.docs[i].path, ids[i]);
        std::vector<std::pair<std::u16string, uint64_t>> base_docs;
        for (const auto& [token, doc] : b.docs) base_docs.emplace_back(doc.path, token);
        std::sort(base_docs.begin(), base_docs.end());
        std::map<uint64_t, int> entry;  // token -> the disk's entry
        for (int pass = 0; pass < 2; ++pass)
            for (const auto& [path, token] : base_docs) {
                const auto id = b.ids.find(path);
                if (id == b.ids.end() || entry.count(token)) continue;
                for (size_t i = 0; i < d.docs.size(); ++i)
                    if (has_id[i] && ids[i] == id->second) {
                        if (!claimed[i] && (pass == 1 || d.docs[i].path == path)) {
                            claimed[i] = true;
                            entry[token] = int(i);
                        }
                        break;
                    }
            }
        for (const auto& [path, token] : base_docs) {
            if (entry.count(token)) continue;
            for (size_t i = 0; i < d.docs.size(); ++i)
                if (!claimed[i] && d.docs[i].path == path) {
                    claimed[i] = true;
                    entry[token] = int(i);
                    break;
                }
        }
        std::map<uint64_t, CQDocFile*> model_docs;
        for (const auto& [doc, chain] : tree.docs) model_docs.emplace(Token(side, doc), doc);
        if (verbose_)
            for (const auto& [path, token] : base_docs) {
                const auto id = b.ids.find(path);
                std::printf("  oracle: %s (inode %llu) is %s there\n", Short(path).c_str(),
                            id == b.ids.end() ? 0ULL : (unsigned long long)id->second.inode,
                            entry.count(token) ? Short(d.docs[size_t(entry[token])].path).c_str() : "-");
            }
        auto moved = [&](const CQFilter* parent, const std::u16string& was_in) {
            if (parent == top) return !was_in.empty();
            const auto at = b.filters.find(parent->GetSerial());
            return at == b.filters.end() || at->second != was_in;
        };
        auto entry_of = [&](uint64_t token) {
            const auto at = entry.find(token);
            return at == entry.end() ? -1 : at->second;
        };
        // 2. renames of documents
        for (const auto& [path, token] : base_docs)
            if (const auto own = model_docs.find(token); own != model_docs.end() && own->second->GetPath() != path)
                if (const int i = entry_of(token); i >= 0) d.docs[size_t(i)].path = own->second->GetPath();
        // 3. removes
        for (const auto& [path, token] : base_docs)
            if (!model_docs.count(token))
                if (const int i = entry_of(token); i >= 0) {
                    d.docs[size_t(i)].gone = true;
                    entry.erase(token);
                }
        std::map<std::u16string, const CQProject*> model_projects;
        for (const auto& [project, chain] : tree.projects) model_projects[project->GetProjectFile()] = project;
        for (const auto& [project_file, was] : b.projects)
            if (!model_projects.count(project_file))
                if (const int i = d.Project(project_file); i >= 0) d.projects[size_t(i)].gone = true;
        // 4. filters removed, deepest first: what the other side put there
        // goes a level up
        std::vector<std::u16string> removed;
        for (const auto& [serial, chain] : b.filters)
            if (!model_filters.count(serial)) removed.push_back(chain);
        std::stable_sort(removed.begin(), removed.end(), [](const std::u16string& x, const std::u16string& y) {
            const auto depth = [](const std::u16string& c) { return std::count(c.begin(), c.end(), u'/'); };
            return depth(x) != depth(y) ? depth(x) > depth(y) : x < y;
        });
        for (const std::u16string& chain : removed) {
            const int i = base_d[chain];
            if (i < 0) continue;
            std::set<int> known;
            for (const auto& [c, f] : base_d) known.insert(f);
            bool unknown = false;
            for (size_t k = 0; k < d.docs.size(); ++k)
                unknown = unknown || (!d.docs[k].gone && d.Inside(d.docs[k].filter, i) && !claimed[k]);
            for (const V_PROJECT& project : d.projects)
                unknown = unknown || (!project.gone && d.Inside(project.filter, i) && !b.projects.count(project.file));
            for (size_t k = 1; k < d.filters.size(); ++k)
                unknown = unknown || (!d.filters[k].gone && int(k) != i && d.Inside(int(k), i) && !known.count(int(k)));
            if (unknown) {
                const size_t slash = chain.rfind(u'/');
                line(Fmt(u"文件\"%s\"中本处移除的筛选器\"%s\"在别处加入了内容,这些内容已移到上一层\"%s\".", file, chain,
                         slash == std::u16string::npos ? std::u16string(u"(顶层)") : chain.substr(0, slash)));
            }
            std::map<int, int> poured{{i, -1}};
            std::function<void(int, int)> pour = [&](int from, int to) {
                for (V_DOC& doc : d.docs)
                    if (!doc.gone && doc.filter == from) doc.filter = to;
                for (V_PROJECT& project : d.projects)
                    if (!project.gone && project.filter == from) project.filter = to;
                for (size_t k = 1; k < d.filters.size(); ++k) {
                    if (d.filters[k].gone || d.filters[k].parent != from) continue;
                    const int same = d.Child(to, d.filters[k].name);
                    if (same >= 0) {
                        pour(int(k), same);
                        d.filters[k].gone = true;
                        poured[int(k)] = same;
                    } else {
                        d.filters[k].parent = to;
                    }
                }
            };
            d.filters[size_t(i)].gone = true;
            pour(i, d.filters[size_t(i)].parent);
            for (auto& [serial, f] : placed)
                if (poured.count(f)) f = poured[f];
            for (auto& [c, f] : base_d)
                if (poured.count(f)) f = poured[f];
        }
        // 5. filters made here, parents first
        std::vector<std::pair<const CQFilter*, std::u16string>> made;
        for (const auto& [filter, chain] : by_chain)
            if (!b.filters.count(filter->GetSerial())) made.emplace_back(filter, chain);
        std::stable_sort(made.begin(), made.end(), [](const auto& x, const auto& y) {
            return std::count(x.second.begin(), x.second.end(), u'/') < std::count(y.second.begin(), y.second.end(), u'/');
        });
        for (const auto& [filter, chain] : made) {
            const CQFilter* gone = nullptr;
            const int place = resolve(filter->GetParent(), &gone);
            int same = d.Child(place, filter->GetName());
            if (same < 0) {
                d.filters.push_back({place, filter->GetName()});
                same = int(d.filters.size() - 1);
            }
            placed[filter->GetSerial()] = same;
            fell(gone, place, Fmt(u"筛选器\"%s\"", filter->GetName()));
        }
        // 6. places: documents this side knew, then those it added, then projects
        std::vector<std::pair<uint64_t, bool>> placing;  // (token, known)
        std::vector<uint64_t> setting;
        for (const auto& [path, token] : base_docs) {
            const auto own = model_docs.find(token);
            if (own == model_docs.end()) continue;
            const SNAP_DOC& was = b.docs.at(token);
            const bool renamed = own->second->GetPath() != path;
            const bool set = own->second->GetSettings().GetNeedCompile() != was.compile;
            if (moved(own->second->GetParent(), was.chain) || ((renamed || set) && entry_of(token) < 0))
                placing.emplace_back(token, true);
            if (set) setting.push_back(token);
        }
        for (const auto& [doc, chain] : tree.docs)
            if (const uint64_t token = Token(side, doc); !b.docs.count(token)) {
                placing.emplace_back(token, false);
                setting.push_back(token);
            }
        for (const auto& [token, known] : placing) {
            const CQDocFile* own = model_docs.at(token);
            const CQFilter* gone = nullptr;
            const int place = resolve(own->GetParent(), &gone);
            const std::u16string what = Fmt(u"文档\"%s\"", own->GetPath());
            int i = entry_of(token);
            std::u16string listed_as = own->GetPath();
            if (i < 0 && !known) {
                // (by the file the path leads to, else the one this side
                // knew by it; else by the name; else the name the file has
                // in its folder)
                FILE_ID id;
                const bool there = gFileIdOf(own->GetPath(), id);
                const auto latest = latest_ids_[side].find(own->GetPath());
                if (!there && latest != latest_ids_[side].end()) id = latest->second;
                const bool by_file = there || latest != latest_ids_[side].end();
                int by_name = -1;
                for (size_t k = 0; k < d.docs.size() && i < 0; ++k) {
                    if (d.docs[k].gone) continue;
                    if (FILE_ID other; by_file && gFileIdOf(d.docs[k].path, other) && other == id) {
                        for (auto& [t, e] : entry)
                            if (e == int(k)) e = -1;
                        i = int(k);
                    } else if (by_name < 0 && !claimed[k] && d.docs[k].path == own->GetPath()) {
                        by_name = int(k);
                    }
                }
                if (i < 0) i = by_name;
                if (i < 0 && by_file && !there)
                    if (const std::u16string now = InFolder(gFolderOfPath(own->GetPath()), id); !now.empty()) listed_as = now;
                if (i >= 0) claimed[size_t(i)] = true;
            }
            if (i < 0) {
                if (known) {
                    line(Fmt(u"文件\"%s\"中的%s已在别处移除,本处有修改,保留在本处.", file, what));
                    // (under the name its file has now, where another file
                    // took the name)
                    FILE_ID now;
                    if (const auto was = b.ids.find(b.docs.at(token).path);
                        was != b.ids.end() && gFileIdOf(listed_as, now) && !(now == was->second))
                        if (const std::u16string moved = InFolder(gFolderOfPath(listed_as), was->second); !moved.empty())
                            listed_as = moved;
                }
                d.docs.push_back({listed_as, place, own->GetSettings().GetNeedCompile()});
                claimed.push_back(true);
                i = int(d.docs.size() - 1);
            } else if (d.docs[size_t(i)].filter != place) {
                if (known && d.docs[size_t(i)].filter != base_d[b.docs.at(token).chain])
                    line(Fmt(u"文件\"%s\"中文档\"%s\"所在的筛选器在本处和别处都有修改,保留了本处的修改.", file,
                             d.docs[size_t(i)].path));
                d.docs[size_t(i)].filter = place;
            }
            entry[token] = i;
            fell(gone, place, what);
        }
        std::set<std::u16string> in_use = wrote_[side];
        // (and those this save wrote with changes of this side's before it
        // came to this file)
        for (const std::u16string& project_file : changed_before_) {
            std::string disk;
            const std::string own = ModelBytes(side, project_file);
            if (!own.empty() && gReadWholeFile(project_file, disk) && disk == own) in_use.insert(project_file);
        }
        const auto own_names = NamesOf(model);
        auto deps_files = [&](const std::vector<std::u16string>& names, const NAME_LISTS& lists, const std::u16string& self) {
            std::set<std::u16string> files;
            for (const std::u16string& name : names) files.insert(FileOfName(lists, name));
            files.erase(self);
            return files;
        };
        for (const auto& [project_file, own] : model_projects)
            if (const auto was = b.projects.find(project_file); was != b.projects.end())
                if (deps_files(own->GetDependencies(), {&own_names}, project_file) !=
                    deps_files(was->second.deps, {&b.names, &own_names}, project_file))
                    in_use.insert(project_file);
        for (const auto& [project, chain] : tree.projects) {
            const std::u16string& project_file = project->GetProjectFile();
            const auto was = b.projects.find(project_file);
            int i = d.Project(project_file);
            const bool known = was != b.projects.end();
            const bool set = known && project->GetBuildOrder() != was->second.order;
            if (known && !moved(project->GetParent(), was->second.chain) && !(i < 0 && (set || in_use.count(project_file))))
                continue;
            const CQFilter* gone = nullptr;
            const int place = resolve(project->GetParent(), &gone);
            const std::u16string what = Fmt(u"项目\"%s\"", project->GetName());
            if (i < 0) {
                if (known) line(Fmt(u"文件\"%s\"中的%s已在别处移除,本处有修改,保留在本处.", file, what));
                d.projects.push_back({project_file, place, project->GetBuildOrder(), {}, {}});
                i = int(d.projects.size() - 1);
            } else if (d.projects[size_t(i)].filter != place) {
                if (known && d.projects[size_t(i)].filter != base_d[was->second.chain])
                    line(Fmt(u"文件\"%s\"中项目\"%s\"所在的筛选器在本处和别处都有修改,保留了本处的修改.", file,
                             project->GetName()));
                d.projects[size_t(i)].filter = place;
            }
            fell(gone, place, what);
        }
        // 7. fields
        for (const uint64_t token : setting) {
            const int i = entry_of(token);
            if (i < 0) continue;
            const bool own = model_docs.at(token)->GetSettings().GetNeedCompile();
            const auto was = b.docs.find(token);
            const bool base = was == b.docs.end() ? d.docs[size_t(i)].compile : was->second.compile;
            if (own != base && d.docs[size_t(i)].compile != base && d.docs[size_t(i)].compile != own)
                line(Fmt(u"文件\"%s\"中文档\"%s\"的设置在本处和别处都有修改,保留了本处的修改.", file, d.docs[size_t(i)].path));
            d.docs[size_t(i)].compile = own;
        }
        for (const auto& [project, chain] : tree.projects) {
            const int i = d.Project(project->GetProjectFile());
            const auto was = b.projects.find(project->GetProjectFile());
            if (i < 0 || (was != b.projects.end() && was->second.order == project->GetBuildOrder())) continue;
            const int32_t base = was == b.projects.end() ? d.projects[size_t(i)].order : was->second.order;
            if (d.projects[size_t(i)].order != base && d.projects[size_t(i)].order != project->GetBuildOrder())
                line(Fmt(u"文件\"%s\"中项目\"%s\"的生成顺序在本处和别处都有修改,保留了本处的修改.", file, project->GetName()));
            d.projects[size_t(i)].order = project->GetBuildOrder();
        }
        // (a file listed twice is listed once, where it comes first in the
        // tree)
        {
            std::vector<std::pair<std::u16string, int>> order;  // chain-ordered walk of the docs
            std::function<void(int)> walk = [&](int f) {
                for (size_t k = 0; k < d.docs.size(); ++k)
                    if (!d.docs[k].gone && d.docs[k].filter == f) order.emplace_back(d.docs[k].path, int(k));
                for (size_t k = 1; k < d.filters.size(); ++k)
                    if (!d.filters[k].gone && d.filters[k].parent == f) walk(int(k));
            };
            walk(0);
            std::set<std::u16string> listed;
            for (const auto& [path, k] : order)
                if (!listed.insert(path).second) d.docs[size_t(k)].gone = true;
        }
        auto field = [&](const auto& base, const auto& disk, const auto& own, const std::u16string& what) {
            if (own == base) return disk != base;
            if (disk != base && disk != own)
                line(u"文件\"" + file + u"\"中" + what + u"在本处和别处都有修改,保留了本处的修改.");
            return false;
        };
        if (!solution) {
            auto* project = static_cast<CQProject*>(top);
            // The name: the disk's where this side left it, unless another
            // project here carries it (and keeps it).
            std::u16string name = project->GetName();
            if (d.name != b.name && d.name != name) {
                if (name != b.name) {
                    field(b.name, d.name, name, Fmt(u"项目\"%s\"的名称", name));
                } else {
                    const CQProject* carrier = model.FindProjectByName(d.name);
                    bool free = !carrier || carrier == project;
                    if (carrier && carrier != project && !carrier->IsUnavailable()) {
                        const SNAP& carried = base_[side][carrier->GetProjectFile()];
                        const std::u16string theirs = CQProject::ReadProjectNameFromFile(carrier->GetProjectFile());
                        free = carried.name == carrier->GetName() && !theirs.empty() && theirs != carrier->GetName() &&
                               (!model.FindProjectByName(theirs) || model.FindProjectByName(theirs) == carrier);
                    }
                    if (free && gIsValidName(d.name.c_str())) name = d.name;
                }
            }
            VERSION result = d;
            result.name = name;
            std::map<std::u16string, std::u16string> own = OptionsOf(project->GetSettings());
            std::set<std::u16string> keys;
            using ROWS = std::map<std::u16string, std::u16string>;
            for (const ROWS* rows : std::initializer_list<const ROWS*>{&d.options, &b.options, &own})
                for (const auto& [key, value] : *rows) keys.insert(key);
            auto value_in = [](const std::map<std::u16string, std::u16string>& rows, const std::u16string& key) {
                const auto at = rows.find(key);
                return at == rows.end() ? std::u16string(u"\x01") : at->second;
            };
            result.options = own;
            for (const std::u16string& key : keys) {
                const std::u16string theirs = value_in(d.options, key);
                if (!field(value_in(b.options, key), theirs, value_in(own, key), Fmt(u"项目\"%s\"的设置\"%s\"", name, key)))
                    continue;
                if (theirs == u"\x01") result.options.erase(key);
                else result.options[key] = theirs;
            }
            out.version = result;
            for (auto& [path, here, there] : out.apart)
                for (std::u16string* named : {&here, &there})
                    if (named->empty()) *named = name;
            return out;
        }
        // The solution: dependencies and the active project as project
        // files, each name resolved as that version meant it.
        const NAME_LISTS disk_lists{&seen_names_[side], &read_names, &own_names, &b.names};
        const NAME_LISTS known_lists{&b.names, &own_names};
        for (V_PROJECT& project : d.projects) {
            if (project.gone) continue;
            const auto own = model_projects.find(project.file);
            const auto was = b.projects.find(project.file);
            const std::set<std::u16string> theirs = deps_files(project.dep_names, disk_lists, project.file);
            if (own == model_projects.end()) {
                project.deps = theirs;
                continue;
            }
            const std::set<std::u16string> mine = deps_files(own->second->GetDependencies(), {&own_names}, project.file);
            const bool listed_there = disk_listed.count(project.file) != 0;
            project.deps = mine;
            if (was != b.projects.end() && listed_there) {
                const std::set<std::u16string> then =
                    deps_files(was->second.deps, known_lists, project.file);
                if (field(then, theirs, mine, Fmt(u"项目\"%s\"的依赖项", own->second->GetName()))) project.deps = theirs;
            }
        }
        const std::u16string active_theirs = FileOfName(disk_lists, d.active_name);
        const std::u16string active_then = FileOfName(known_lists, b.active);
        const std::u16string active_mine = FileOfName({&own_names}, model.GetSettings().GetActiveProjectName());
        d.active = field(active_then, active_theirs, active_mine, u"活动项目") ? active_theirs : active_mine;
        out.skip_active = d.Project(d.active) < 0;
        // (written by the names of the projects the solution holds then)
        std::set<std::u16string> held;
        for (const V_PROJECT& project : d.projects)
            if (!project.gone) held.insert(project.file);
        for (V_PROJECT& project : d.projects) std::erase_if(project.deps, [&](const auto& dep) { return !held.count(dep); });
        if (field(b.name, d.name, model.GetName(), u"解决方案的名称") && gIsValidName(d.name.c_str())) {
        } else {
            d.name = model.GetName();
        }
        out.version = d;
        return out;
    }

    // --- after each write of a side ---

    // The 否s of the write against the oracle (the files and the output
    // pane's lines about them), the windows following their files, and
    // what the side knows of each file from now on.
    bool AfterWrite(int side, bool solution_written, const std::map<std::u16string, std::string>& before,
                    size_t notes_before, const std::u16string& only = u"") {
        const std::string who = side ? "乙" : "甲";
        std::vector<EXPECTED> pending = std::move(pending_);
        pending_.clear();
        for (EXPECTED& expected : pending) {
            if (expected.file == Path() && expected.canon.empty()) {
                // (a dependency on a project held here as unavailable, whose
                // file gives it a name that a project here carries, would
                // name that one: it goes)
                auto names_another = [&](const std::u16string& dep) {
                    const CQProject* held = models_[side]->GetRoot().FindProjectByFile(dep);
                    if (!held || !held->IsUnavailable()) return false;
                    const CQProject* named = models_[side]->FindProjectByName(CQProject::ReadProjectNameFromFile(dep));
                    return named && named != held && !named->IsUnavailable();
                };
                for (V_PROJECT& project : expected.version.projects) std::erase_if(project.deps, names_another);
                // (so for the active project: its name here is another's)
                expected.skip_active = expected.skip_active || names_another(expected.version.active);
            }
            if (expected.canon.empty()) expected.canon = Canon(expected.version, expected.file == Path());
            std::string wanted = expected.canon, written = CanonOfFile(side, expected.file);
            if (expected.skip_active)
                for (std::string* text : {&wanted, &written})
                    if (const size_t at = text->find("\n      active "); at != std::string::npos)
                        text->erase(at, text->find('\n', at + 1) - at);
            if (wanted != written && std::getenv("TESSOR_MERGE_DUMP")) {
                CSortedTextPropertyTable raw;
                raw.LoadFromFile(expected.file.c_str());
                for (int64_t i = 0; i < raw.GetCount(); ++i)
                    std::printf("  raw %s = %s\n", N(raw.GetKeyAt(i)).c_str(), N(raw.GetValueAt(i)).c_str());
            }
            if (wanted != written)
                return Fail(who + " 否 " + Short(expected.file) + ": expected" + wanted + "\n    written" + written);
            std::vector<std::u16string> lines;
            for (size_t i = notes_before; i < host_.notes.size(); ++i)
                if (host_.notes[i].starts_with(u"文件\"" + expected.file + u"\"")) lines.push_back(host_.notes[i]);
            std::vector<std::u16string> expected_lines = expected.lines;
            std::sort(lines.begin(), lines.end());
            std::sort(expected_lines.begin(), expected_lines.end());
            if (lines != expected_lines) {
                std::string text = who + " 否 " + Short(expected.file) + ": output lines, expected:";
                for (const std::u16string& line : expected_lines) text += "\n      " + N(line);
                text += "\n    shown:";
                for (const std::u16string& line : lines) text += "\n      " + N(line);
                return Fail(text);
            }
        }
        // (the lines about documents both sides moved into different
        // projects: once in the write)
        {
            std::vector<std::u16string> expected_lines, lines;
            for (const EXPECTED& expected : pending)
                for (const auto& [path, here, there] : expected.apart) {
                    const std::u16string line = Fmt(u"文档\"%s\"在本处移到了项目\"%s\",在别处移到了项目\"%s\",两个项目中都保留了它.",
                                                    path, here, there);
                    if (std::find(expected_lines.begin(), expected_lines.end(), line) == expected_lines.end())
                        expected_lines.push_back(line);
                }
            for (const auto& [path, here, there] : std::exchange(apart_of_save_, {})) {
                const CQProject* into = models_[side]->GetRoot().FindProjectByFile(here);
                const CQProject* other = models_[side]->GetRoot().FindProjectByFile(there);
                if (into && other && into->FindDocFileInTree(path) && other->FindDocFileInTree(path))
                    expected_lines.push_back(Fmt(u"文档\"%s\"在本处移到了项目\"%s\",在别处移到了项目\"%s\",两个项目中都保留了它.",
                                                 path, into->GetName(), other->GetName()));
            }
            for (size_t i = notes_before; i < host_.notes.size(); ++i)
                if (host_.notes[i].find(u"在本处移到了项目") != std::u16string::npos) lines.push_back(host_.notes[i]);
            std::sort(lines.begin(), lines.end());
            std::sort(expected_lines.begin(), expected_lines.end());
            moves_apart_ += int64_t(expected_lines.size());
            if (lines != expected_lines) {
                std::string text = who + ": lines about documents moved apart, expected:";
                for (const std::u16string& line : expected_lines) text += "\n      " + N(line);
                text += "\n    shown:";
                for (const std::u16string& line : lines) text += "\n      " + N(line);
                return Fail(text);
            }
        }
        // The windows follow their files: those the merges of this write
        // moved, and those on documents of a file merged after 否, name the
        // file they were opened on (a file the other side renamed that no
        // merge here took is not followed: it asks at its save).
        std::map<std::u16string, std::u16string> moved;
        for (const auto& [was, now] : models_[side]->TakeMergedDocPaths()) {
            if (verbose_) std::printf("  %s's entry %s is %s now\n", who.c_str(), Short(was).c_str(), Short(now).c_str());
            if (!now.empty()) moved[was] = now;
        }
        std::vector<const WINDOW*> followed;
        std::set<const WINDOW*> entry_moved;
        for (WINDOW& window : windows_[side]) {
            const auto at = moved.find(window.path);
            if (at != moved.end()) {
                window.path = at->second;
                entry_moved.insert(&window);
            }
            bool merged = at != moved.end();
            for (const EXPECTED& expected : pending) {
                CQFilter* top = TopOf(*models_[side], expected.file);
                merged = merged || (top && top->FindDocFileInTree(window.path) &&
                                    (expected.file != Path() || !top->FindDocFileInTree(window.path)->GetParent()->GetProject()));
            }
            if (merged) followed.push_back(&window);
        }
        std::set<std::u16string> merged;
        for (const EXPECTED& expected : pending) merged.insert(expected.file);
        RebaseAll(side, solution_written, before, only, merged);
        // (a window whose file the side lists nowhere now keeps its path
        // and asks at its save, as for a file removed)
        std::vector<CQDocFile*> listed;
        models_[side]->GetRoot().CollectDocFiles(listed);
        // (the merges move the windows on their entries; a window that
        // was not on its file as the write began (or on an entry this side
        // knows by another file), or that no merge moved,
        // follows its file by who it is, as the document windows do after
        // each write: one whose file is no more at its path takes the path
        // an entry lists that file at now, such as an entry of a project
        // that came back in a merge, or another project's entry)
        if (!ui_.yes)
            for (WINDOW& window : windows_[side]) {
                FILE_ID id;
                if (window.lost || (entry_moved.count(&window) && on_file_before_.count(&window)) ||
                    (gFileIdOf(window.path, id) && id == Latest(window.id)))
                    continue;
                for (const CQDocFile* doc : listed)
                    if (gFileIdOf(doc->GetPath(), id) && id == Latest(window.id)) {
                        window.path = doc->GetPath();
                        break;
                    }
            }
        if (!ui_.yes)
            for (const WINDOW* window : followed) {
                const bool held = std::any_of(listed.begin(), listed.end(), [&](const CQDocFile* doc) {
                    FILE_ID id;
                    return gFileIdOf(doc->GetPath(), id) && id == Latest(window->id);
                });
                if (FILE_ID id; !window->lost && held && gFileIdOf(window->path, id) && !(id == Latest(window->id)))
                    return Fail(who + "'s window on " + Short(window->path) + " names another file now");
            }
        // (after a 是 that wrote this side's names over the other side's
        // renames, a window may name another file than its own: its save
        // asks; it is followed no more)
        for (WINDOW& window : windows_[side])
            if (FILE_ID id; ui_.yes && gFileIdOf(window.path, id) && !(id == Latest(window.id))) window.lost = true;
        return true;
    }

    // 0 saved, 1 left unsaved after a 取消 (now and then the user does not
    // save again at once), -1 failed.
    int Save(int side) {
        side_ = ui_.side = side;
        const std::string who = side ? "乙" : "甲";
        CUniqueTextPropertyTable history;
        const auto& open = open_[side];
        if (!open.empty()) history.SetInt64(u"opened_files.num_files", int64_t(open.size()));
        for (size_t i = 0; i < open.size(); ++i)
            history.Add((u"opened_files.file" + U(std::to_string(i + 1)) + u".path").c_str(), open[i].c_str());
        for (bool again : {false, true}) {
            CMemBuffer error;
            ui_.allow_cancel = !again;
            ui_.yes = false;
            NoteSeen(side);
            const auto before = action_before_ = DiskBytes();
            NoteChangedBefore(side);
            const size_t notes = host_.notes.size();
            apart_of_save_ = MovesApartOfSave(side);
            saving_ = true;
            const bool saved = models_[side]->Save(&history, error);
            saving_ = false;
            const bool cancelled = !saved && models_[side]->TakeWriteCancelled();
            if (!saved && !cancelled) return Fail(who + " save: " + N(error.GetText())) ? 0 : -1;
            if (!AfterWrite(side, saved, before, notes)) return -1;
            if (saved) return 0;
            if (again) return Fail(who + " second save: " + N(error.GetText())) ? 0 : -1;
            if (Pick(3) == 0) {
                Step(who + " leaves the 取消 without saving again");
                return 1;
            }
        }
        return -1;
    }

    bool Round() {
        steps_.clear();
        ui_.log.clear();
        for (int side = 0; side < 2; ++side) {
            touched_[side].clear();
            filter_renames_[side].clear();
        }
        const int changes = 3 + int(Pick(8));
        for (int i = 0; i < 2 * changes && failure_.empty(); ++i) {
            side_ = ui_.side = int(Pick(2));
            RandomChange(*models_[side_]);
        }
        if (!failure_.empty()) return false;
        const int first = int(Pick(2));
        Step(std::string("saves: ") + (first ? "乙, 甲" : "甲, 乙"));
        int result[2];
        if ((result[first] = Save(first)) < 0) return false;
        if ((result[1 - first] = Save(1 - first)) < 0) return false;
        return Check(result);
    }

    // The files read; no document is listed twice in one file; one project
    // per name (once both sides saved whole: a save cut short may have
    // written a project file with a new name before the solution file).
    bool Check(const int result[2]) {
        CFakeSolutionHost host(dir_.UPath("program/"));
        CQSolution fresh(&host);
        CMemBuffer error;
        if (!fresh.ReadSolutionFile(Path(), nullptr, error)) return Fail("read again: " + N(error.GetText()));
        std::vector<CQDocFile*> docs;
        fresh.GetRoot().CollectDocFiles(docs);
        std::set<std::u16string> seen;
        for (const CQDocFile* doc : docs) {
            const CQProject* project = doc->GetParent()->GetProject();
            const std::u16string file = project ? project->GetProjectFile() : Path();
            if (!seen.insert(file + u"|" + doc->GetPath()).second) return Fail("listed twice: " + Short(doc->GetPath()));
        }
        if (result[0] != 0 || result[1] != 0) return true;
        std::vector<CQProject*> projects;
        fresh.CollectProjects(projects);
        std::map<std::u16string, int> names;
        for (const CQProject* project : projects)
            if (++names[project->GetName()] > 1) return Fail("two projects named " + N(project->GetName()));
        return true;
    }

    // --- random changes of one side ---

    CQProject* RandomProject(CQSolution& model, bool available = true) {
        std::vector<CQProject*> projects, usable;
        model.CollectProjects(projects);
        for (CQProject* project : projects)
            if (!available || !project->IsUnavailable()) usable.push_back(project);
        return usable.empty() ? nullptr : usable[Pick(uint32_t(usable.size()))];
    }
    // A filter of the tree below `top` (plain filters only), or `top`.
    CQFilter* RandomPlace(CQFilter& top) {
        std::vector<CQFilter*> filters{&top};
        std::vector<CQFilter*> all;
        top.CollectFilters(all);
        for (CQFilter* filter : all)
            if (filter->GetType() == CQFilter::TYPE_FILTER && filter->GetProject() == top.GetProject())
                filters.push_back(filter);
        return filters[Pick(uint32_t(filters.size()))];
    }
    CQDocFile* RandomDoc(CQFilter& top) {
        std::vector<CQDocFile*> docs;
        top.CollectDocFiles(docs);
        return docs.empty() ? nullptr : docs[Pick(uint32_t(docs.size()))];
    }
    std::u16string NewName(const char* stem) {
        return U(std::string(side_ ? "乙" : "甲") + stem + std::to_string(++counter_));
    }

    // The project file written at once after a rename, as the solution
    // pane does; the rename is undone when that fails.
    void RenameDoc(CQSolution& model, CQDocFile* doc) {
        RenameDocTo(model, doc, gFolderOfPath(doc->GetPath()) + NewName("文") + u".qpg");
    }
    bool RenameDocTo(CQSolution& model, CQDocFile* doc, const std::u16string& new_path) {
        const std::u16string old_path = doc->GetPath();
        CMemBuffer error;
        if (!doc->GetParent()->ValidateDocFileName(new_path, error)) return false;
        if (!std::filesystem::exists(N(old_path)) || std::filesystem::exists(N(new_path))) return false;
        // (a file that two projects here list: the solution pane renames
        // one entry only, which leaves the other naming a file that is gone;
        // not played here)
        std::vector<CQDocFile*> all;
        model.GetRoot().CollectDocFiles(all);
        if (std::count_if(all.begin(), all.end(), [&](const CQDocFile* other) { return other->GetPath() == old_path; }) > 1)
            return false;
        FILE_ID renamed;
        const bool known = gFileIdOf(old_path, renamed);
        std::filesystem::rename(N(old_path), N(new_path));
        doc->SetFileName(new_path);
        // (the file went with the name: the new name is that file's)
        if (CQProject* holder = doc->GetParent()->GetProject(); known && holder) {
            base_[side_][holder->GetProjectFile()].ids[new_path] = renamed;
            latest_ids_[side_][new_path] = renamed;
        }
        touched_[side_].insert(old_path);
        touched_[side_].insert(new_path);
        Step(Who() + "rename document " + Short(old_path) + " -> " + Short(new_path));
        // (the side's windows on that file follow it; one on another file
        // that had the name stays)
        std::vector<std::pair<WINDOW*, std::u16string>> moved;  // (and the path each had)
        for (WINDOW& window : windows_[side_])
            if (known && !window.lost && Latest(window.id) == renamed) {
                moved.emplace_back(&window, window.path);
                window.path = new_path;
            }
        CQProject* project = doc->GetParent()->GetProject();
        if (!project) return true;
        NoteSeen(side_);
        const auto before = action_before_ = DiskBytes();
        NoteChangedBefore(side_);
        const size_t notes = host_.notes.size();
        ui_.yes = false;
        ui_.allow_cancel = true;
        const bool written = project->WriteProjectFile(error);
        if (!written) {
            // (the merge may have rebuilt the tree: the entry is found again)
            if (CQDocFile* again = project->FindDocFileInTree(new_path)) again->SetFileName(old_path);
            std::filesystem::rename(N(new_path), N(old_path));
            // (each window goes back to the path it had: one on a file the
            // other side renamed into that name had another)
            for (const auto& [window, was] : moved) window->path = was;
            if (!model.TakeWriteCancelled()) Fail("rename write: " + N(error.GetText()));
            Step("  undone: " + N(error.GetText()));
        }
        AfterWrite(side_, false, before, notes, project->GetProjectFile());
        return written;
    }

    // The file a filter is kept in (its project file, or the solution
    // file) and its chain there.
    std::pair<std::u16string, std::u16string> FilterPlace(const CQFilter& filter) const {
        std::u16string chain;
        const CQFilter* f = &filter;
        for (; f->GetParent() && f->GetType() == CQFilter::TYPE_FILTER; f = f->GetParent())
            chain = chain.empty() ? f->GetName() : f->GetName() + u"/" + chain;
        return {f->GetType() == CQFilter::TYPE_PROJECT ? static_cast<const CQProject*>(f)->GetProjectFile() : Path(), chain};
    }
    // The plain filter of `top` at a chain of names ("a/b"), or null.
    static CQFilter* FilterAt(CQFilter& top, const std::u16string& chain) {
        CQFilter* at = &top;
        size_t start = 0;
        while (at && start <= chain.size()) {
            const size_t end = std::min(chain.find(u'/', start), chain.size());
            const std::u16string name = chain.substr(start, end - start);
            CQFilter* next = nullptr;
            for (int64_t i = 0; i < at->GetChildCount() && !next; ++i)
                if (at->GetChild(i)->GetType() == CQFilter::TYPE_FILTER && at->GetChild(i)->GetName() == name)
                    next = at->GetChild(i);
            at = next;
            start = end + 1;
        }
        return at == &top ? nullptr : at;
    }
    void RenameFilter(CQSolution& model, CQFilter& filter) {
        const std::u16string name = NewName("组");
        if (filter.GetParent()->IsNameTaken(name)) return;
        Step(Who() + "rename filter " + N(filter.GetName()) + " -> " + N(name) +
             (filter.GetDocFileCount() == 0 && filter.GetChildCount() == 0 ? " (empty)" : ""));
        filter_renames_[side_].insert(FilterPlace(filter));
        filter.SetName(name);
        model.SetModified();
    }

    // A document of the model that the other side renamed, moved or
    // removed this round, now and then: the two sides change one document.
    CQDocFile* DocOfInterest(CQSolution& model) {
        std::vector<CQDocFile*> docs, chosen;
        model.GetRoot().CollectDocFiles(docs);
        for (CQDocFile* doc : docs)
            if (doc->GetParent()->GetProject() && !doc->GetParent()->GetProject()->IsUnavailable() &&
                touched_[1 - side_].count(doc->GetPath()))
                chosen.push_back(doc);
        return chosen.empty() ? nullptr : chosen[Pick(uint32_t(chosen.size()))];
    }
    void Detach(CQDocFile* doc) {
        tokens_[side_].erase(doc);
        if (doc->GetParent()->DetachDocFile(doc)) doc->Destroy();
    }

    // A document cut and pasted into a filter of another project, as the
    // solution pane does (where that project has no document of its name).
    void MoveIntoProject(CQDocFile* doc, CQProject& target) {
        CQFilter* place = RandomPlace(target);
        CMemBuffer error;
        if (!place->CheckDocFileName(doc->GetPath(), error)) return;
        touched_[side_].insert(doc->GetPath());
        if (place->AdoptDocFile(doc))
            Step(Who() + "move " + Short(doc->GetPath()) + " to " + N(place->GetName()) + " of " + N(target.GetName()));
    }

    void RandomChange(CQSolution& model) {
        ++operations_;
        CMemBuffer error;
        CQProject* project = RandomProject(model);
        const uint32_t kind = Pick(kinds_);
        const std::string who = Who();
        switch (kind) {
        case 0:
        case 1: {  // a new document
            if (!project) return;
            CQFilter* place = RandomPlace(*project);
            const std::u16string path = project->GetProjectFolder() + NewName("文") + u".qpg";
            Touch(N(path));
            if (place->AddDocFileByName(path, error)) Step(who + "add " + Short(path) + " in " + N(place->GetName()));
            return;
        }
        case 2: {  // a document taken out of its project
            CQDocFile* doc = project ? RandomDoc(*project) : nullptr;
            if (!doc) return;
            Step(who + "remove " + Short(doc->GetPath()));
            touched_[side_].insert(doc->GetPath());
            Detach(doc);
            return;
        }
        case 3:
        case 4: {  // a document renamed
            if (CQDocFile* doc = project ? RandomDoc(*project) : nullptr) RenameDoc(model, doc);
            return;
        }
        case 5:
        case 6: {  // a document moved into or out of a filter
            CQDocFile* doc = project ? RandomDoc(*project) : nullptr;
            CQFilter* place = project ? RandomPlace(*project) : nullptr;
            if (!doc || !place || place == doc->GetParent()) return;
            touched_[side_].insert(doc->GetPath());
            if (place->AdoptDocFile(doc)) Step(who + "move " + Short(doc->GetPath()) + " to " + N(place->GetName()));
            return;
        }
        case 7: {  // a filter added, in a project or in the solution
            static const char16_t* const kNames[] = {u"界面", u"逻辑", u"资源", u"组一", u"组二"};
            CQFilter* place = RandomPlace(project && Pick(2) ? static_cast<CQFilter&>(*project) : model.GetRoot());
            const std::u16string name = kNames[Pick(5)];
            if (!place->IsNameTaken(name) && place->AddChildFilter(name)) Step(who + "add filter " + N(name));
            return;
        }
        case 8: {  // a filter removed with what it holds, or renamed
            std::vector<CQFilter*> all, plain;
            model.GetRoot().CollectFilters(all);
            for (CQFilter* filter : all)
                if (filter->GetType() == CQFilter::TYPE_FILTER) plain.push_back(filter);
            if (plain.empty()) return;
            CQFilter* filter = plain[Pick(uint32_t(plain.size()))];
            std::vector<CQProject*> inside;
            filter->CollectProjects(inside);
            if (Pick(2)) {
                RenameFilter(model, *filter);
            } else if (inside.empty() && filter->GetParent()->DetachChildFilter(filter)) {
                Step(who + "remove filter " + N(filter->GetName()));
                std::vector<CQDocFile*> docs;
                filter->CollectDocFiles(docs);
                for (const CQDocFile* doc : docs) touched_[side_].insert(doc->GetPath());
                Forget(side_, *filter);
                filter->Destroy();
            }
            return;
        }
        case 9: {  // a project made (its file written at once), now and then of a name the other side may give one too
            const bool shared = Pick(3) == 0;
            const std::u16string own_name = NewName("项"), name = shared ? std::u16string(u"新") : own_name;
            if (model.FindProjectByName(name)) return;
            const std::string folder = "sln/" + N(own_name);
            std::filesystem::create_directories(dir_.Path(folder));
            CQFilter* place = RandomPlace(model.GetRoot());
            // (writing its file, the side first finds the solution file
            // there, as a write of any project file does)
            NoteSeen(side_);
            if (place->CreateProject(&model, FakeProjectType(), name, dir_.UPath(folder + "/" + N(name) + ".qprj"), error))
                Step(who + "new project " + N(name));
            return;
        }
        case 10: {  // a project removed from the solution
            CQProject* gone = RandomProject(model, false);
            if (!gone || Pick(3)) return;
            Step(who + "remove project " + N(gone->GetName()));
            model.RemoveProject(gone);
            if (gone->GetParent()->DetachChildFilter(gone)) {
                Forget(side_, *gone);
                gone->Destroy();
            }
            return;
        }
        case 11: {  // a project renamed, now and then to a name the other side may take too
            if (!project) return;
            static const char16_t* const kShared[] = {u"星", u"月"};
            const std::u16string name = Pick(4) ? NewName("名") : std::u16string(kShared[Pick(2)]);
            if (model.FindProjectByName(name)) return;
            Step(who + "rename project " + N(project->GetName()) + " -> " + N(name));
            model.RenameProject(project, name);
            return;
        }
        case 12: {  // a project moved into or out of a solution filter
            if (!project) return;
            CQFilter* place = RandomPlace(model.GetRoot());
            if (place != project->GetParent() && place->AdoptChildFilter(project))
                Step(who + "move project " + N(project->GetName()) + " to " + N(place->GetName()));
            return;
        }
        case 13: {  // dependencies
            if (!project) return;
            std::vector<CQProject*> projects;
            model.CollectProjects(projects);
            std::vector<std::u16string> names;
            for (CQProject* other : projects)  // (an unavailable project's name is one of this side's making)
                if (other != project && !other->IsUnavailable() && Pick(2)) names.push_back(other->GetName());
            project->SetDependencies(names);
            model.SetModified();
            Step(who + "dependencies of " + N(project->GetName()) + ": " + std::to_string(names.size()));
            return;
        }
        case 14: {  // a build order, a document's setting, the active project
            if (!project) return;
            std::string what;
            if (Pick(3) == 0) {
                project->SetBuildOrder(int32_t(Pick(9)));
                what = ": build order";
            } else if (CQDocFile* doc = RandomDoc(*project); doc && Pick(2)) {
                touched_[side_].insert(doc->GetPath());
                doc->GetSettings().SetNeedCompile(!doc->GetSettings().GetNeedCompile());
                what = ": compile " + Short(doc->GetPath());
            } else {
                model.SetActiveProject(project);
                what = ": active";
            }
            Step(who + "fields of " + N(project->GetName()) + what);
            return;
        }
        case 15: {  // a document of the solution itself added, removed or moved
            CQDocFile* doc = RandomDoc(model.GetRoot());
            if (doc && !doc->GetParent()->GetProject() && Pick(2)) {
                CQFilter* place = RandomPlace(model.GetRoot());
                if (Pick(3) == 0) {
                    Step(who + "remove " + Short(doc->GetPath()));
                    Detach(doc);
                } else if (place != doc->GetParent() && place->AdoptDocFile(doc)) {
                    Step(who + "move " + Short(doc->GetPath()) + " to " + N(place->GetName()));
                }
            } else {
                const std::u16string path = dir_.UPath("sln/") + NewName("笔记") + u".txt";
                Touch(N(path));
                if (RandomPlace(model.GetRoot())->AddDocFile(path)) Step(who + "add " + Short(path));
            }
            return;
        }
        case 16: {  // an option of the project type
            if (!project) return;
            const std::u16string key = u"project.option" + U(std::to_string(Pick(3)));
            const std::u16string value = NewName("值");
            project->GetSettings().SetValue(key.c_str(), value.c_str());
            model.SetModified();
            Step(who + "option " + N(key) + " of " + N(project->GetName()) + ": " + N(value));
            return;
        }
        case 17: {  // the solution renamed
            const std::u16string name = NewName("解");
            model.SetName(name);
            model.SetModified();
            Step(who + "rename solution -> " + N(name));
            return;
        }
        case 18: {  // a document moved into another project
            CQDocFile* doc = project ? RandomDoc(*project) : nullptr;
            CQProject* target = RandomProject(model);
            if (doc && target && target != project) MoveIntoProject(doc, *target);
            return;
        }
        case 19:
        case 20: {  // a document that the other side changed this round, renamed or moved here
            CQDocFile* doc = DocOfInterest(model);
            if (!doc) return;
            if (Pick(2)) {
                RenameDoc(model, doc);
                return;
            }
            CQFilter* place = RandomPlace(*doc->GetParent()->GetProject());
            if (place == doc->GetParent()) return;
            touched_[side_].insert(doc->GetPath());
            if (place->AdoptDocFile(doc)) Step(who + "move " + Short(doc->GetPath()) + " to " + N(place->GetName()));
            return;
        }
        case 22: {  // an empty filter renamed (one made where there is none)
            std::vector<CQFilter*> all, empty;
            model.GetRoot().CollectFilters(all);
            for (CQFilter* filter : all)
                if (filter->GetType() == CQFilter::TYPE_FILTER && filter->GetDocFileCount() == 0 &&
                    filter->GetChildCount() == 0)
                    empty.push_back(filter);
            if (empty.empty()) {
                CQFilter* place = project ? RandomPlace(*project) : nullptr;
                const std::u16string name = NewName("空");
                if (place && !place->IsNameTaken(name) && place->AddChildFilter(name))
                    Step(who + "add filter " + N(name) + " in " + N(place->GetName()));
                return;
            }
            RenameFilter(model, *empty[Pick(uint32_t(empty.size()))]);
            return;
        }
        case 23: {  // two documents of one folder swap names (through a third), each rename written at once
            std::vector<CQDocFile*> docs;
            if (project) project->CollectDocFiles(docs);
            if (docs.size() < 2) return;
            CQDocFile* one = docs[Pick(uint32_t(docs.size()))];
            CQDocFile* two = docs[Pick(uint32_t(docs.size()))];
            const std::u16string first = one->GetPath(), second = two->GetPath();
            if (one == two || gFolderOfPath(first) != gFolderOfPath(second)) return;
            Step(who + "swap the names of " + Short(first) + " and " + Short(second));
            const std::u16string between = gFolderOfPath(first) + NewName("换") + u".qpg";
            // (each rename writes the project file, whose merge after 否
            // rebuilds the tree: the entries are found by name again)
            auto rename = [&](const std::u16string& from, const std::u16string& to) {
                CQDocFile* doc = project->FindDocFileInTree(from);
                return doc && RenameDocTo(model, doc, to);
            };
            if (rename(first, between) && rename(second, first)) rename(between, second);
            return;
        }
        case 24: {  // a document moved into a filter that the other side renamed this round
            for (const auto& [top, from] : filter_renames_[1 - side_]) {
                CQProject* holder = model.GetRoot().FindProjectByFile(top);
                CQFilter* filter = holder ? FilterAt(*holder, from) : nullptr;
                if (!filter) continue;
                CQDocFile* doc = RandomDoc(*holder);
                if (!doc || doc->GetParent() == filter) return;
                touched_[side_].insert(doc->GetPath());
                if (filter->AdoptDocFile(doc))
                    Step(who + "move " + Short(doc->GetPath()) + " to " + N(filter->GetName()) + ", which the other side renamed");
                return;
            }
            return;
        }
        case 25: {  // a document's content saved from its window (a new file, a new inode)
            if (windows_[side_].empty()) return;
            WINDOW& window = windows_[side_][Pick(uint32_t(windows_[side_].size()))];
            FILE_ID id;
            if (!gFileIdOf(window.path, id) || !(id == Latest(window.id))) return;  // (it would ask first)
            const std::string temp = N(window.path) + ".tmp";
            Touch(temp, "saved " + std::to_string(operations_));
            std::filesystem::rename(temp, N(window.path));
            if (!gFileIdOf(window.path, window.id)) return;
            // (a new file may take an inode a file that went had)
            replaced_.erase({window.id.device, window.id.inode, window.id.birth});
            replaced_[{id.device, id.inode, id.birth}] = window.id;
            model.GetFileRecords().NoteDocFileReplaced(window.path);
            latest_ids_[side_][window.path] = window.id;
            for (auto& [file, snap] : base_[side_])
                if (const auto at = snap.ids.find(window.path); at != snap.ids.end()) at->second = window.id;
            Step(who + "save the content of " + Short(window.path));
            return;
        }
        case 26: {  // a window opened on a document
            CQDocFile* doc = RandomDoc(model.GetRoot());
            FILE_ID id;
            if (!doc || !gFileIdOf(doc->GetPath(), id)) return;
            // (on a file this side knows by that name: one the other side
            // renamed into it since is not the entry's file)
            if (const auto known = latest_ids_[side_].find(doc->GetPath());
                known == latest_ids_[side_].end() || !(known->second == id))
                return;
            for (const WINDOW& window : windows_[side_])
                if (window.path == doc->GetPath()) return;
            // (where the file system keeps no birth time, a new file may
            // have the inode of one that went)
            replaced_.erase({id.device, id.inode, id.birth});
            windows_[side_].push_back({doc->GetPath(), id});
            Step(who + "open " + Short(doc->GetPath()));
            return;
        }
        case 27:
        case 28: {  // a document that the other side changed this round moved into another project
            CQDocFile* doc = DocOfInterest(model);
            CQProject* target = RandomProject(model);
            if (doc && target && target != doc->GetParent()->GetProject()) MoveIntoProject(doc, *target);
            return;
        }
        default: {  // documents opened and closed (the workspace rows)
            std::vector<std::u16string>& open = open_[side_];
            CQDocFile* doc = RandomDoc(model.GetRoot());
            if (!open.empty() && Pick(2)) open.erase(open.begin() + Pick(uint32_t(open.size())));
            else if (doc) open.push_back(doc->GetPath());
            return;
        }
        }
    }

    // A document's file through the saves of its content on either side
    // (each a new file of the same document; a file is known by its birth
    // time too, since a new file may take the inode of one that went).
    FILE_ID Latest(FILE_ID id) const {
        size_t steps = 0;
        for (auto at = replaced_.find({id.device, id.inode, id.birth});
             at != replaced_.end() && steps++ < replaced_.size(); at = replaced_.find({id.device, id.inode, id.birth}))
            id = at->second;
        return id;
    }
    std::map<std::tuple<uint64_t, uint64_t, uint64_t>, FILE_ID> replaced_;
    struct WINDOW {
        std::u16string path;
        FILE_ID id;  // the file it was opened on, or last saved to
        bool lost = false;
    };

    uint32_t seed_;
    bool verbose_;
    uint32_t kinds_;
    std::mt19937 random_;
    CMergeAnswers ui_;
    CTempDir dir_;
    CFakeSolutionHost host_;
    std::unique_ptr<CQSolution> models_[2];
    std::vector<std::string> steps_;
    std::vector<std::u16string> open_[2];
    std::vector<WINDOW> windows_[2];
    // what each side last read or wrote of each file, and since then
    std::map<std::u16string, SNAP> base_[2];
    std::map<std::u16string, std::string> base_bytes_[2];
    std::map<const CQDocFile*, uint64_t> tokens_[2];
    uint64_t next_token_ = 0;
    std::map<std::u16string, FILE_ID> latest_ids_[2];
    std::set<std::u16string> wrote_[2];
    std::string seen_bytes_[2];
    std::multimap<std::u16string, std::u16string> seen_names_[2];
    std::vector<EXPECTED> pending_;
    std::map<std::u16string, std::string> action_before_;  // the project files as the write began
    std::set<std::u16string> changed_before_;               // those this side had changed then
    std::set<std::u16string> held_before_;                  // and those it held then
    // the windows on their files then, whose entries the files that list
    // them know by those files
    std::set<const WINDOW*> on_file_before_;
    struct LISTED {
        std::set<std::u16string> base, theirs;
        std::map<std::u16string, FILE_ID> ids;  // (of the version last read or written)
    };
    std::map<std::u16string, LISTED> at_start_;  // by project file, as the write began
    // (while a save lasts, and what it found as it began)
    bool saving_ = false;
    std::vector<std::array<std::u16string, 3>> apart_of_save_;
    // what each side did this round, for changes of the other side's
    std::set<std::u16string> touched_[2];
    std::set<std::pair<std::u16string, std::u16string>> filter_renames_[2];
    std::string failure_;
    int side_ = 0;
    int round_ = 0;
    uint32_t counter_ = 0;
    int64_t operations_ = 0;
    int64_t moves_apart_ = 0;
};

}  // namespace

// Sequences that once failed, under the rules of their time (project names
// passed between projects by renames on the two sides, projects of one
// name made on both sides, documents renamed on one side and moved on the
// other, between filters and projects, filters renamed while empty, names
// swapped): they replay under the oracle of the merge's rule.
TEST(SolutionMergeSequence, SequencesThatOnceFailedKeepTheRules) {
    for (const uint32_t seed : {2377u, 3306u, 3517u, 3554u, 4647u, 10835u, 13578u, 20582u, 40896u, 43617u, 26874u, 4u,
                                13190u, 142u, 10206u, 13012u, 1034u, 1134u, 888u, 20744u, 218u, 1358u, 195u, 21126u,
                                22379u, 42398u, 60010u, 60251u, 62059u, 103095u, 61513u, 41695u, 62021u, 43317u, 284u,
                                202159u, 200170u, 201274u, 203020u, 40297u, 43137u, 203749u, 208164u, 4960u, 309241u, 308262u, 302730u, 6130u, 6209u, 405807u,
                                600706u, 801720u, 1000934u, 407841u, 1007079u,
                                1005922u, 1202736u, 1401637u, 1401777u, 1403613u, 1405396u, 1400847u, 1402750u, 2002597u,
                                1205997u, 1605634u, 1604554u, 2402293u, 2602267u,
                                3803324u, 2604626u, 3600439u, 3801136u,
                                2404646u, 3001430u, 2803776u, 944u, 1120u, 1295u, 1946u, 2526u, 4205626u,
                                403243u}) {
        CMergeSequence sequence(seed, false, kFirstChanges);
        EXPECT_TRUE(sequence.Run(kMergeRounds)) << sequence.Failure();
    }
}

// With the later kinds of change (empty filters renamed, names swapped, a
// move into a filter the other side renamed); and (300001858) a dependency
// on a project both sides made under one name, renamed twice on one side,
// written under a name no project carried, and (300004866) a document one
// side moved into a new project, whose file the other side had renamed,
// listed in the project it left again by a plain save that followed the
// rename.
TEST(SolutionMergeSequence, SequencesWithTheLaterChangesThatOnceFailedKeepTheRules) {
    for (const uint32_t seed : {119u, 189u, 100063u, 200081u, 501377u, 600405u, 800434u, 4004380u, 5323u, 12002408u,
                                20003113u, 24002201u, 30001179u, 34002041u, 32002431u, 32004307u, 34001292u,
                                42004181u, 44002003u, 44000682u, 40004738u, 42004014u, 62001710u, 64003799u,
                                64001990u, 72000001u, 88001927u, 96001131u, 100000029u, 114000656u,
                                134006513u, 130002724u, 166005994u, 160005114u, 166002344u, 160003221u,
                                172000906u, 170000593u, 192000094u, 244002282u, 300001858u, 300004866u}) {
        CMergeSequence sequence(seed, false, kSeedChanges);
        EXPECT_TRUE(sequence.Run(kMergeRounds)) << sequence.Failure();
    }
}

// With the kinds of change up to windows (documents' contents saved, windows open on
// documents): (960001979) a solution file whose dependency names a
// project the other side renamed twice, the second time after this side
// first found that file as it wrote a new project's file; (920000249) a
// project that came back in a merge of the solution file, whose entries
// are known by the files they had then; (940000198, 970002046) a window
// back on its path after a rename undone, whose file the other side had
// renamed into another entry's name; (960002276, 960002342, 960002505) a
// window whose file another entry lists now (one of a project that came
// back, or after the entries it was on were rebuilt); (970001970) a
// document saved by the other side, whose old inode went to a new file
// the other side added; (970002852) a window opened on a file that the
// other side had swapped into the name of an entry known by the other
// file; (980002680) an active project held as unavailable, which the
// solution file written names by the name its file carried, taken for
// this side's change of the active project; (985001832, 986000062,
// 986002906) dependencies on a project both sides made under one name,
// which that name read so for the dependencies too took for another.
TEST(SolutionMergeSequence, SequencesWithEveryChangeThatOnceFailedKeepTheRules) {
    for (const uint32_t seed : {960001979u, 920000249u, 940000198u, 970002046u, 960002276u, 960002342u, 960002505u,
                                970001970u, 970002852u, 980002680u, 985001832u, 986000062u, 986002906u}) {
        CMergeSequence sequence(seed, false, kWindowChanges);
        EXPECT_TRUE(sequence.Run(kMergeRounds)) << sequence.Failure();
    }
}

// With every kind of change (documents that the other side changed moved
// into another project): (6000937) a document this side renamed while
// another project listed it and moved back, which the other side took out,
// known by its file; (11004554, 8000483) a document this side took out
// whose file came back through another project's entry, a new entry; (17001969) a document this side changed that the other side moved
// away after it gave its name to another file, kept under the name its
// file has now; (8004411) a project the other side took out, which this
// side changed, whose merge after 否 came out as the version last known,
// byte for byte; (10003434) a project the other side renamed and took
// out, whose name this side kept as it took the file (its own rename of
// another project had the name): no change of this side's to it;
// (9003819) a window on a path two projects list, one of them knowing it
// by another file since a 是 over the other side's swap, whose merge moved
// that entry to its file and left the window on its own; (15000632, where
// the file system gives a freed inode again) a document this side moved
// into another project, which the other side renamed and then replaced by
// a save, whose old inode a project file written anew took; (30001108,
// 30004242) an entry moved away and back, renamed meanwhile, and an entry
// moved in under the name of one this side took out, each known by the
// entry it is (the first not by its path, the second not as that one);
// (53000792) a project file a save cut short by 取消 did not come to,
// which this side knows as it last read it; (63005730, where the file
// system gives a freed inode again) a window's file told from a new file
// that took the inode its content save freed; (63003128) an active project
// held as unavailable, which this side had not changed since it last
// wrote, giving way to the other side's choice; (131001614) a filter this
// side removed and made anew under its name, whose solution file came out
// as the version last written, byte for byte, and was asked about all the
// same: the entries stay those of that version, so what the other side
// put into the old filter goes a level up; (162002191) a project this side
// changed nothing of, which took the other side's name for it ahead of
// another project taking its old one, and which the other side then took
// out: the name taken is no change of this side's, so it goes.
TEST(SolutionMergeSequence, SequencesWithDocumentsMovedBetweenProjectsThatOnceFailedKeepTheRules) {
    for (const uint32_t seed : {6000937u, 11004554u, 8000483u, 17001969u, 8004411u, 10003434u, 9003819u, 15000632u,
                                30001108u, 30004242u, 53000792u, 63005730u, 63003128u,
                                131001614u, 162002191u}) {
        CMergeSequence sequence(seed, false, kAllChanges);
        EXPECT_TRUE(sequence.Run(kMergeRounds)) << sequence.Failure();
    }
}

// Seeded random sequences with every kind of change.
TEST(SolutionMergeSequence, TwoModelsOnOneSolutionKeepTheRules) {
    const int64_t count = tessor_test::EnvNumber("TESSOR_MERGE_SEQUENCES", kMergeDefaultSequences);
    const int64_t seconds = tessor_test::EnvNumber("TESSOR_MERGE_SEQUENCE_SECONDS", 0);
    const uint32_t first_seed = uint32_t(tessor_test::EnvNumber("TESSOR_MERGE_SEQUENCE_SEED", 1));
    const uint32_t kinds = uint32_t(tessor_test::EnvNumber("TESSOR_MERGE_SEQUENCE_KINDS", kAllChanges));
    const bool verbose = count == 1;
    const auto start = std::chrono::steady_clock::now();
    int64_t runs = 0, operations = 0, questions = 0, failures = 0, apart = 0;
    std::string failed_lines;
    for (uint32_t seed = first_seed;; ++seed) {
        if (seconds > 0 ? std::chrono::steady_clock::now() - start >= std::chrono::seconds(seconds) : runs >= count)
            break;
        CMergeSequence sequence(seed, verbose, kinds);
        const bool passed = sequence.Run(kMergeRounds);
        ++runs;
        operations += sequence.Operations();
        apart += sequence.MovesApart();
        questions += sequence.Questions();
        if (!passed) {
            ++failures;
            if (failures <= 5) ADD_FAILURE() << sequence.Failure();
            // (every failure's seed and first line, for long runs)
            const std::string& failure = sequence.Failure();
            failed_lines += "\n  " + failure.substr(0, failure.find('\n'));
            if (failures > 20) break;
        }
    }
    std::printf("merge sequences: %lld run, %lld operations, %lld questions, %lld documents moved apart, %lld failed "
                "(seeds from %u)%s\n",
                (long long)runs, (long long)operations, (long long)questions, (long long)apart, (long long)failures,
                first_seed, failed_lines.c_str());
}
