// Two IDEs on one solution, as seeded random sequences: two solution models
// read the same files, each makes random changes (documents, filters and
// projects added, removed, renamed and moved; dependencies, build orders,
// settings, the active project, the open documents), then both save in a
// random order, answering the question about a file changed on disk at
// random (now and then a 取消 is left without saving again until the next
// round); the changes include one document renamed on one side and moved on
// the other, documents moved between projects, projects of one name made on
// both sides, project options and the solution's name. A third model then
// reads the files, and the rules are checked: the files read; no entry is
// lost that neither side removed and none is doubled; every listed document
// exists; each change that one side made and the other did not touch is
// kept (unless the other answered 是 for its file, which writes that side's
// version over it), a document and a filter known by who they are, not by
// their names; the solution and its projects agree on every name.
//
// Each run replays 150 sequences of four rounds (20 under the sanitizers);
// TESSOR_MERGE_SEQUENCES=n runs n, TESSOR_MERGE_SEQUENCE_SECONDS=s runs for
// s seconds, TESSOR_MERGE_SEQUENCE_SEED=s starts at seed s (alone with
// TESSOR_MERGE_SEQUENCES=1, printing each step; with TESSOR_MERGE_DUMP=1
// too, the documents of the files and of both models after each save). A
// failure names its seed and round.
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
#include <vector>

#include "foundation/textproptable.h"
#include "ide/core/messagebox.h"
#include "ide/core/solution/qdocfile.h"
#include "ide/core/solution/qproject.h"
#include "ide/core/solution/qsolution.h"
#include "ide/core/solution/treemerge.h"
#include "ide/core/solution/solutionpaths.h"
#include "platform/fakeuiservices.h"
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
// The kinds of random change: the first 22 (to which the seeds found
// before the later kinds were added replay), and all of them (empty
// filters renamed, names swapped, a move into a filter the other side
// renamed while it was empty).
constexpr uint32_t kFirstChanges = 22;
constexpr uint32_t kAllChanges = 25;

// --- what a model holds, by entry ---

struct MERGE_DOC {
    std::u16string chain;
    bool compile = true;
    bool operator==(const MERGE_DOC&) const = default;
};

struct MERGE_PROJECT {
    std::u16string name;
    std::u16string chain;  // solution-level filters down to it
    int32_t order = 0;
    std::set<std::u16string> deps;  // project files ("?name" for a name that names none)
    std::map<std::u16string, MERGE_DOC> docs;
    std::set<std::u16string> filters;
    std::map<std::u16string, std::u16string> options;  // the project type's options
    bool unavailable = false;
};

struct MERGE_STATE {
    std::map<std::u16string, MERGE_PROJECT> projects;  // by project file
    std::map<std::u16string, std::u16string> docs;     // solution-level documents and their chains
    std::set<std::u16string> filters;                  // solution-level filters
    std::u16string name;                               // the solution's
};

MERGE_STATE MergeStateOf(const CQSolution& solution) {
    MERGE_STATE state;
    TREE_PLACES top;
    gCollectTreePlaces(solution.GetRoot(), top);
    state.docs = top.docs;
    state.filters = top.filters;
    state.name = solution.GetName();
    std::vector<CQProject*> projects;
    solution.CollectProjects(projects);
    std::map<std::u16string, std::u16string> file_of_name;
    for (const CQProject* project : projects) file_of_name[project->GetName()] = project->GetProjectFile();
    for (const CQProject* project : projects) {
        MERGE_PROJECT& entry = state.projects[project->GetProjectFile()];
        entry.name = project->GetName();
        entry.chain = top.projects[project->GetProjectFile()];
        entry.order = project->GetBuildOrder();
        entry.unavailable = project->IsUnavailable();
        for (int64_t i = 0; i < project->GetSettings().GetCount(); ++i)
            entry.options[project->GetSettings().GetKeyAt(i)] = project->GetSettings().GetValueAt(i);
        for (const std::u16string& name : project->GetDependencies()) {
            auto at = file_of_name.find(name);
            entry.deps.insert(at == file_of_name.end() ? u"?" + name : at->second);
        }
        TREE_PLACES places;
        gCollectTreePlaces(*project, places);
        entry.filters = places.filters;
        std::vector<CQDocFile*> docs;
        project->CollectDocFiles(docs);
        for (const CQDocFile* doc : docs) {
            TREE_PLACES dummy;
            entry.docs[doc->GetPath()] = MERGE_DOC{places.docs[doc->GetPath()], doc->GetSettings().GetNeedCompile()};
        }
    }
    return state;
}

// --- the answers to the questions ---

// Answers every question at random (是, 否 and now and then 取消) and
// remembers who answered what for which file.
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
        if (answer == MESSAGE_BOX_YES) {
            yes[side].insert(path);
            if (on_yes) on_yes(path);
        }
        ++asked;
        log.push_back(std::string(side ? "乙" : "甲") +
                      (answer == MESSAGE_BOX_YES ? " 是 " : answer == MESSAGE_BOX_NO ? " 否 " : " 取消 ") + N(path));
        if (verbose) std::printf("%s\n", log.back().c_str());
        return answer;
    }

    int side = 0;  // who is answering
    bool allow_cancel = true;
    bool verbose = false;
    std::function<void(const std::u16string& path)> on_yes;
    std::set<std::u16string> yes[2];  // the files each side answered 是 for this round
    std::vector<std::u16string> others;
    std::vector<std::string> log;
    int64_t asked = 0;

private:
    std::mt19937& random_;
};

// --- one sequence ---

class CMergeSequence {
public:
    // `kinds` of changes: kAllChanges, or kFirstChanges to replay a seed
    // found before the later kinds were added as it was played then.
    CMergeSequence(uint32_t seed, bool verbose, uint32_t kinds = kAllChanges)
        : seed_(seed), verbose_(verbose), kinds_(kinds), random_(seed), ui_(random_), host_(dir_.UPath("program/")) {
        ui_.verbose = verbose;
        // What a side writes over the other's version by 是 may list a file
        // that the other renamed; it stays listed, and merges may take it
        // from there again.
        // (also in another project of that side, where it had moved the
        // document before the other renamed it: the rename is gone with the
        // file this side wrote over)
        // (and a document the other side renamed, which the project file
        // written over lists under its new name and this side does not:
        // the old name may come with the project it was moved out of, which
        // this side takes from the other side's solution file later in that
        // save; this side never saw the file under its old name)
        ui_.on_yes = [this](const std::u16string& path) {
            if (!models_[ui_.side]) return;
            std::set<std::u16string> listed;
            for (const auto& [file, project] : MergeStateOf(*models_[ui_.side]).projects)
                for (const auto& [doc, entry] : project.docs) {
                    listed.insert(doc);
                    if (!std::filesystem::exists(N(doc))) missing_.insert(doc);
                }
            if (!path.ends_with(u".qprj")) return;
            const SIDE_ROUNDS other = Over(1 - ui_.side, 1);
            for (const auto& [from, to] : other.doc_renames)
                if (const std::u16string now = ThroughDocRenames(other, from, false);
                    !listed.count(now) && CQDocFile::ProjectFileLists(path, dir_.UPath("program/"), now))
                    missing_.insert(from);
        };
    }

    bool Run(int rounds) {
        if (!MakeSolution()) return false;
        for (int side = 0; side < 2; ++side) {
            models_[side] = std::make_unique<CQSolution>(&host_);
            CMemBuffer error;
            if (!models_[side]->ReadSolutionFile(Path(), nullptr, error)) return Fail("read: " + N(error.GetText()));
        }
        CFakeSolutionHost host(dir_.UPath("program/"));
        CQSolution first(&host);
        CMemBuffer error;
        if (!first.ReadSolutionFile(Path(), nullptr, error)) return Fail("read: " + N(error.GetText()));
        last_read_ = MergeStateOf(first);
        for (round_ = 1; round_ <= rounds; ++round_)
            if (!Round()) return false;
        return true;
    }
    const std::string& Failure() const { return failure_; }
    int64_t Operations() const { return operations_; }
    int64_t Questions() const { return ui_.asked; }

private:
    std::u16string Path() const { return dir_.UPath("sln/解决.qsln"); }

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
    // What a side's change touched this round: document paths, and
    // "name:", "chain:", "order:", "deps:", "project:" before a project file.
    void Touched(const std::u16string& key) { history_[side_].back().touched.insert(key); }
    // The top a filter's chain is kept in (its project file, or the
    // solution file) and the chain.
    std::pair<std::u16string, std::u16string> FilterPlace(const CQFilter& filter) const {
        std::u16string chain;
        const CQFilter* f = &filter;
        for (; f->GetParent() && f->GetType() == CQFilter::TYPE_FILTER; f = f->GetParent())
            chain = chain.empty() ? f->GetName() : f->GetName() + u"/" + chain;
        return {f->GetType() == CQFilter::TYPE_PROJECT ? static_cast<const CQProject*>(f)->GetProjectFile() : Path(), chain};
    }
    void TouchedTree(const CQFilter& filter) {
        std::vector<CQDocFile*> docs;
        filter.CollectDocFiles(docs);
        for (const CQDocFile* doc : docs) Touched(doc->GetPath());
        std::vector<CQProject*> projects;
        filter.CollectProjects(projects);
        for (const CQProject* project : projects) Touched(u"chain:" + project->GetProjectFile());
    }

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
        std::erase_if(docs, [&](const CQDocFile* doc) { return SwappedBefore(doc->GetPath()); });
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
    // The same to a given path; false where the document kept its name.
    bool RenameDocTo(CQSolution& model, CQDocFile* doc, const std::u16string& new_path) {
        const std::u16string old_path = doc->GetPath();
        CMemBuffer error;
        if (!doc->GetParent()->ValidateDocFileName(new_path, error)) return false;
        if (!std::filesystem::exists(N(old_path)) || std::filesystem::exists(N(new_path))) return false;
        // (a file that two projects here list, after merges of a move to
        // another project: the solution pane renames one entry only, which
        // leaves the other naming a file that is gone; not played here)
        std::vector<CQDocFile*> all;
        model.GetRoot().CollectDocFiles(all);
        if (std::count_if(all.begin(), all.end(), [&](const CQDocFile* other) { return other->GetPath() == old_path; }) > 1)
            return false;
        // (nor a name the other side gave another file by a swap of names:
        // the rename here would take the file that has the name now, which
        // this side does not know as that document)
        if (swapped_[1 - side_].count(old_path) || swapped_[1 - side_].count(new_path)) return false;
        std::filesystem::rename(N(old_path), N(new_path));
        doc->SetFileName(new_path);
        // (a document's name and its place are fields of their own: a
        // rename leaves the other side's move of it to be checked)
        Touched(u"name:" + old_path);
        Touched(u"name:" + new_path);
        Step(std::string(side_ ? "乙" : "甲") + ": rename document " + N(old_path) + " -> " + N(new_path));
        CQProject* project = doc->GetParent()->GetProject();
        if (project && !project->WriteProjectFile(error)) {
            std::filesystem::rename(N(new_path), N(old_path));
            doc->SetFileName(old_path);
            model.TakeWriteCancelled();
            Step("  undone: " + N(error.GetText()));
            return false;
        }
        history_[side_].back().doc_renames.emplace_back(old_path, new_path);
        if (verbose_ && project) {
            std::vector<CQDocFile*> docs;
            project->CollectDocFiles(docs);
            std::string listed;
            for (const CQDocFile* listed_doc : docs) listed += " " + N(gFileNameOfPath(listed_doc->GetPath()));
            Step("  " + N(project->GetName()) + " holds" + listed);
        }
        return true;
    }

    // (a filter's name and what it holds are fields of their own)
    void RenameFilter(CQSolution& model, CQFilter& filter) {
        const auto [top, chain] = FilterPlace(filter);
        const std::u16string name = NewName("组");
        if (filter.GetParent()->IsNameTaken(name)) return;
        Step(std::string(side_ ? "乙: " : "甲: ") + "rename filter " + N(filter.GetName()) + " -> " + N(name) +
             (filter.GetDocFileCount() == 0 && filter.GetChildCount() == 0 ? " (empty)" : ""));
        Touched(u"filter:" + top + u"|" + chain);
        filter.SetName(name);
        model.SetModified();
        history_[side_].back().filter_renames.push_back({top, chain, FilterPlace(filter).second});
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

    // Whether the other side swapped the name with another: this side's
    // changes leave that document alone (a merge here may have taken the
    // swap, its entries following the files, which the checks, that follow
    // documents by the other side's renames of their names, cannot tell
    // from a swap not taken; the move of a swapped name to the other side's
    // file is played by the tests of the merge itself).
    // (nor does the side that swapped them change them again: the checks
    // know its documents by the names they had as its changes began)
    bool SwappedBefore(const std::u16string& path) const {
        return swapped_[1 - side_].count(path) != 0 || swapped_[side_].count(path) != 0;
    }

    // A document of the model that the other side renamed, moved or
    // removed this round, now and then: the two sides change one document.
    CQDocFile* DocOfInterest(CQSolution& model) {
        const std::set<std::u16string>& other = history_[1 - side_].back().touched;
        std::vector<CQDocFile*> docs, chosen;
        model.GetRoot().CollectDocFiles(docs);
        for (CQDocFile* doc : docs)
            if (doc->GetParent()->GetProject() && !doc->GetParent()->GetProject()->IsUnavailable() &&
                (other.count(doc->GetPath()) || other.count(u"name:" + doc->GetPath())) && !SwappedBefore(doc->GetPath()))
                chosen.push_back(doc);
        return chosen.empty() ? nullptr : chosen[Pick(uint32_t(chosen.size()))];
    }

    void RandomChange(CQSolution& model) {
        ++operations_;
        CMemBuffer error;
        CQProject* project = RandomProject(model);
        const uint32_t kind = Pick(kinds_);
        const std::string who = side_ ? "乙: " : "甲: ";
        switch (kind) {
        case 0:
        case 1: {  // a new document
            if (!project) return;
            CQFilter* place = RandomPlace(*project);
            const std::u16string path = project->GetProjectFolder() + NewName("文") + u".qpg";
            Touch(N(path));
            if (place->AddDocFileByName(path, error)) Step(who + "add " + N(path) + " in " + N(place->GetName()));
            return;
        }
        case 2: {  // a document taken out of its project
            CQDocFile* doc = project ? RandomDoc(*project) : nullptr;
            if (!doc || !doc->GetParent()->DetachDocFile(doc)) return;
            Step(who + "remove " + N(doc->GetPath()));
            Touched(doc->GetPath());
            doc->Destroy();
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
            Touched(doc->GetPath());
            if (place->AdoptDocFile(doc)) Step(who + "move " + N(doc->GetPath()) + " to " + N(place->GetName()));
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
            const auto [top, chain] = FilterPlace(*filter);
            if (Pick(2)) {
                RenameFilter(model, *filter);
            } else if (inside.empty() && filter->GetParent()->DetachChildFilter(filter)) {
                Step(who + "remove filter " + N(filter->GetName()));
                Touched(u"filter:" + top + u"|" + chain);
                TouchedTree(*filter);
                filter->Destroy();
            }
            return;
        }
        case 9: {  // a project made (its file written at once), now and then of a name the other side may give one too
            const bool shared = Pick(3) == 0;
            const std::u16string own_name = NewName("项"), name = shared ? std::u16string(u"新") : own_name;
            if (model.FindProjectByName(name)) return;
            // (each in a folder of its own: a project file there already
            // is written over only when the user confirms it)
            const std::string folder = "sln/" + N(own_name);
            std::filesystem::create_directories(dir_.Path(folder));
            CQFilter* place = RandomPlace(model.GetRoot());
            if (place->CreateProject(&model, FakeProjectType(), name, dir_.UPath(folder + "/" + N(name) + ".qprj"), error))
                Step(who + "new project " + N(name));
            return;
        }
        case 10: {  // a project removed from the solution
            CQProject* gone = RandomProject(model, false);
            if (!gone || Pick(3)) return;
            Step(who + "remove project " + N(gone->GetName()));
            Touched(u"project:" + gone->GetProjectFile());
            std::vector<CQProject*> projects;
            model.CollectProjects(projects);
            for (CQProject* other : projects)
                for (const std::u16string& name : other->GetDependencies())
                    if (name == gone->GetName()) Touched(u"deps:" + other->GetProjectFile());
            model.RemoveProject(gone);
            if (gone->GetParent()->DetachChildFilter(gone)) gone->Destroy();
            return;
        }
        case 11: {  // a project renamed, now and then to a name the other side may take too
            if (!project) return;
            static const char16_t* const kShared[] = {u"星", u"月"};
            const std::u16string name = Pick(4) ? NewName("名") : std::u16string(kShared[Pick(2)]);
            if (model.FindProjectByName(name)) return;
            Step(who + "rename project " + N(project->GetName()) + " -> " + N(name));
            Touched(u"name:" + project->GetProjectFile());
            model.RenameProject(project, name);
            return;
        }
        case 12: {  // a project moved into or out of a solution filter
            if (!project) return;
            CQFilter* place = RandomPlace(model.GetRoot());
            Touched(u"chain:" + project->GetProjectFile());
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
            Touched(u"deps:" + project->GetProjectFile());
            model.SetModified();
            Step(who + "dependencies of " + N(project->GetName()) + ": " + std::to_string(names.size()));
            return;
        }
        case 14: {  // a build order, a document's setting, the active project
            if (!project) return;
            if (Pick(3) == 0) {
                project->SetBuildOrder(int32_t(Pick(9)));
                Touched(u"order:" + project->GetProjectFile());
            } else if (CQDocFile* doc = RandomDoc(*project); doc && Pick(2)) {
                Touched(doc->GetPath());
                doc->GetSettings().SetNeedCompile(!doc->GetSettings().GetNeedCompile());
            } else {
                model.SetActiveProject(project);
            }
            Step(who + "fields of " + N(project->GetName()));
            return;
        }
        case 15: {  // a document of the solution itself added, removed or moved
            CQDocFile* doc = RandomDoc(model.GetRoot());
            if (doc && !doc->GetParent()->GetProject() && Pick(2)) {
                CQFilter* place = RandomPlace(model.GetRoot());
                Touched(doc->GetPath());
                if (Pick(3) == 0 && doc->GetParent()->DetachDocFile(doc)) {
                    Step(who + "remove " + N(doc->GetPath()));
                    doc->Destroy();
                } else if (place != doc->GetParent() && place->AdoptDocFile(doc)) {
                    Step(who + "move " + N(doc->GetPath()) + " to " + N(place->GetName()));
                }
            } else {
                const std::u16string path = dir_.UPath("sln/") + NewName("笔记") + u".txt";
                Touch(N(path));
                if (RandomPlace(model.GetRoot())->AddDocFile(path)) Step(who + "add " + N(path));
            }
            return;
        }
        case 16: {  // an option of the project type
            if (!project) return;
            const std::u16string key = u"project.option" + U(std::to_string(Pick(3)));
            const std::u16string value = NewName("值");
            project->GetSettings().SetValue(key.c_str(), value.c_str());
            Touched(u"option:" + project->GetProjectFile() + u"|" + key);
            model.SetModified();
            Step(who + "option " + N(key) + " of " + N(project->GetName()) + ": " + N(value));
            return;
        }
        case 17: {  // the solution renamed
            const std::u16string name = NewName("解");
            model.SetName(name);
            model.SetModified();
            Touched(u"solution-name");
            Step(who + "rename solution -> " + N(name));
            return;
        }
        case 18: {  // a document moved into another project
            CQDocFile* doc = project ? RandomDoc(*project) : nullptr;
            CQProject* target = RandomProject(model);
            if (!doc || !target || target == project) return;
            CQFilter* place = RandomPlace(*target);
            if (!place->CheckDocFileName(doc->GetPath(), error)) return;
            Touched(doc->GetPath());
            if (place->AdoptDocFile(doc))
                Step(who + "move " + N(doc->GetPath()) + " to " + N(place->GetName()) + " of " + N(target->GetName()));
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
            Touched(doc->GetPath());
            if (place->AdoptDocFile(doc)) Step(who + "move " + N(doc->GetPath()) + " to " + N(place->GetName()));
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
            // (in the last round: a merge in a later round that took the
            // swap gives the entries the names of their files, which the
            // checks cannot tell from changes of that side)
            if (round_ != kMergeRounds) return;
            // (and in a project file the other side has not written since
            // this side last read or wrote it: each rename writes the file
            // without a merge in between)
            const CTableFileRecords::RECORD* record =
                project ? model.GetFileRecords().Find(project->GetProjectFile()) : nullptr;
            std::string on_disk;
            if (!record || !record->disk_known || !gReadWholeFile(project->GetProjectFile(), on_disk) ||
                on_disk != record->disk)
                return;
            std::vector<CQDocFile*> docs;
            if (project) project->CollectDocFiles(docs);
            if (docs.size() < 2) return;
            CQDocFile* one = docs[Pick(uint32_t(docs.size()))];
            CQDocFile* two = docs[Pick(uint32_t(docs.size()))];
            const std::u16string first = one->GetPath(), second = two->GetPath();
            if (one == two || gFolderOfPath(first) != gFolderOfPath(second) || SwappedBefore(first) ||
                SwappedBefore(second))
                return;
            Step(who + "swap the names of " + N(first) + " and " + N(second));
            // (each rename writes the project file, whose merge after 否 may
            // build the tree's entries anew: they are found by name again)
            const std::u16string between = gFolderOfPath(first) + NewName("换") + u".qpg";
            auto rename = [&](const std::u16string& from, const std::u16string& to) {
                CQDocFile* doc = project->FindDocFileInTree(from);
                return doc && RenameDocTo(model, doc, to);
            };
            if (rename(first, between) && rename(second, first) && rename(between, second)) {
                swapped_[side_][first] = round_;
                swapped_[side_][second] = round_;
            }
            return;
        }
        case 24: {  // a document moved into a filter that the other side renamed this round while it was empty
            for (const auto& [top, from, to] : history_[1 - side_].back().filter_renames) {
                CQProject* holder = model.GetRoot().FindProjectByFile(top);
                CQFilter* filter = holder ? FilterAt(*holder, from) : nullptr;
                if (!filter || filter->GetDocFileCount() != 0 || filter->GetChildCount() != 0) continue;
                CQDocFile* doc = RandomDoc(*holder);
                if (!doc || doc->GetParent() == filter) return;
                Touched(doc->GetPath());
                if (filter->AdoptDocFile(doc))
                    Step(who + "move " + N(doc->GetPath()) + " to " + N(filter->GetName()) + ", which the other side renamed");
                return;
            }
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

    // (verbose) The project rows of the solution file and the name each
    // project file it lists carries, after a save; with TESSOR_MERGE_DUMP,
    // each project's documents ("folder/file@filters") and filters as the
    // files and the two models hold them.
    void ShowFiles() {
        if (!verbose_) return;
        CSortedTextPropertyTable raw;
        raw.LoadFromFile(Path().c_str());
        for (int64_t i = 0; i < raw.GetCount(); ++i) {
            const std::u16string key = raw.GetKeyAt(i), value = raw.GetValueAt(i);
            // (with TESSOR_MERGE_DUMP, the filters' names too)
            if (key.find(u"project") == std::u16string::npos &&
                !(std::getenv("TESSOR_MERGE_DUMP") && key.ends_with(u".name")))
                continue;
            std::string line = "    " + N(key) + " = " + N(value);
            if (key.ends_with(u".project_file_name")) {
                std::u16string file = value;
                std::replace(file.begin(), file.end(), u'\\', u'/');
                line += "  (" + N(CQProject::ReadProjectNameFromFile(dir_.UPath("sln/") + file)) + ")";
            }
            std::printf("%s\n", line.c_str());
        }
        if (!std::getenv("TESSOR_MERGE_DUMP")) return;
        auto dump = [&](const char* who, const MERGE_STATE& state) {
            for (const auto& [file, project] : state.projects) {
                std::string line = std::string("    [") + who + "] " + N(gFileNameOfPath(file)) + " " + N(project.name) + ":";
                for (const auto& [doc, entry] : project.docs) {
                    const std::u16string folder = gFolderOfPath(doc);
                    line += " " + N(gFileNameOfPath(folder.substr(0, folder.size() - 1))) + "/" + N(gFileNameOfPath(doc)) +
                            "@" + N(entry.chain);
                }
                line += " |";
                for (const auto& f : project.filters) line += " " + N(f);
                std::printf("%s\n", line.c_str());
            }
        };
        CFakeSolutionHost host(dir_.UPath("program/"));
        CQSolution fresh(&host);
        CMemBuffer error;
        if (fresh.ReadSolutionFile(Path(), nullptr, error)) dump("disk", MergeStateOf(fresh));
        for (int side = 0; side < 2; ++side)
            if (models_[side]) dump(side ? "乙" : "甲", MergeStateOf(*models_[side]));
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
        CMemBuffer error;
        ui_.allow_cancel = true;
        if (models_[side]->Save(&history, error)) return 0;
        if (!models_[side]->TakeWriteCancelled()) return Fail(who + " save: " + N(error.GetText())) ? 0 : -1;
        if (Pick(3) == 0) {
            Step(who + " leaves the 取消 without saving again");
            return 1;
        }
        // 取消: the user saves again and answers 是 or 否.
        ui_.allow_cancel = false;
        error.Free();
        if (models_[side]->Save(&history, error)) return 0;
        Fail(who + " second save: " + N(error.GetText()));
        return -1;
    }

    bool Round() {
        steps_.clear();
        ui_.log.clear();
        ui_.yes[0].clear();
        ui_.yes[1].clear();
        read_before_[round_] = last_read_;
        for (int side = 0; side < 2; ++side) {
            history_[side].emplace_back();
            start_of_[round_][side] = MergeStateOf(*models_[side]);
            span_start_of_[round_][side] = span_start_[side];
            if (span_start_[side] == round_) span_before_[side] = start_of_[round_][side];
        }
        const int changes = 3 + int(Pick(8));
        for (int i = 0; i < 2 * changes; ++i) {
            side_ = ui_.side = int(Pick(2));
            RandomChange(*models_[side_]);
        }
        MERGE_STATE after[2];
        for (int side = 0; side < 2; ++side) after[side] = MergeStateOf(*models_[side]);
        const int first = int(Pick(2));
        Step(std::string("saves: ") + (first ? "乙, 甲" : "甲, 乙"));
        int result[2];
        if ((result[first] = Save(first)) < 0) return false;
        ShowFiles();
        if ((result[1 - first] = Save(1 - first)) < 0) return false;
        ShowFiles();
        for (int side = 0; side < 2; ++side) history_[side].back().yes = ui_.yes[side];
        const bool kept = Check(after, result);
        for (int side = 0; side < 2; ++side)
            if (result[side] == 0) span_start_[side] = round_ + 1;
        return kept;
    }

    static int Side(const std::string& who) { return who == "乙" ? 1 : 0; }
    // What a side did from a round to this one.
    struct SIDE_ROUNDS {
        std::set<std::u16string> touched;
        std::set<std::u16string> yes;
        std::vector<std::pair<std::u16string, std::u16string>> doc_renames;
        std::vector<std::array<std::u16string, 3>> filter_renames;
    };
    SIDE_ROUNDS Over(int side, int from) const {
        SIDE_ROUNDS all;
        for (int r = from; r <= round_; ++r) {
            const SIDE_ROUND& one = history_[side][size_t(r - 1)];
            all.touched.insert(one.touched.begin(), one.touched.end());
            all.yes.insert(one.yes.begin(), one.yes.end());
            all.doc_renames.insert(all.doc_renames.end(), one.doc_renames.begin(), one.doc_renames.end());
            all.filter_renames.insert(all.filter_renames.end(), one.filter_renames.begin(), one.filter_renames.end());
        }
        return all;
    }
    // A document's path through a side's renames, or back.
    static std::u16string ThroughDocRenames(const SIDE_ROUNDS& side, std::u16string path, bool back) {
        auto step = [&](const std::pair<std::u16string, std::u16string>& rename) {
            if (path == (back ? rename.second : rename.first)) path = back ? rename.first : rename.second;
        };
        if (back)
            for (auto at = side.doc_renames.rbegin(); at != side.doc_renames.rend(); ++at) step(*at);
        else
            for (const auto& rename : side.doc_renames) step(rename);
        return path;
    }
    // A filter chain of a top (project file or solution file) through a
    // side's renames of filters, or back.
    static std::u16string ThroughFilterRenames(const SIDE_ROUNDS& side, const std::u16string& top, std::u16string chain,
                                               bool back) {
        auto step = [&](const std::array<std::u16string, 3>& rename) {
            if (rename[0] != top) return;
            const std::u16string& from = back ? rename[2] : rename[1];
            const std::u16string& to = back ? rename[1] : rename[2];
            if (chain == from) chain = to;
            else if (chain.size() > from.size() && chain.starts_with(from) && chain[from.size()] == u'/')
                chain = to + chain.substr(from.size());
        };
        if (back)
            for (auto at = side.filter_renames.rbegin(); at != side.filter_renames.rend(); ++at) step(*at);
        else
            for (const auto& rename : side.filter_renames) step(rename);
        return chain;
    }

    // A filter chain of a top back through one rename of a filter around
    // it (not of the filter itself), or the chain as it is.
    static std::u16string BackThroughOuterRename(const std::array<std::u16string, 3>& rename, const std::u16string& top,
                                                 const std::u16string& chain) {
        if (rename[0] != top || !chain.starts_with(rename[2] + u"/")) return chain;
        return rename[1] + chain.substr(rename[2].size());
    }

    // --- the rules ---

    bool Check(const MERGE_STATE after[2], const int result[2]) {
        CFakeSolutionHost host(dir_.UPath("program/"));
        CQSolution fresh(&host);
        CMemBuffer error;
        if (!fresh.ReadSolutionFile(Path(), nullptr, error)) return Fail("read again: " + N(error.GetText()));
        const MERGE_STATE read = MergeStateOf(fresh);
        if (verbose_) {  // (what the files hold now, and each side's model)
            auto show = [](const char* what, const MERGE_STATE& state) {
                std::printf("  %s:\n", what);
                for (const auto& [file, project] : state.projects) {
                    std::string listed;
                    for (const auto& [path, doc] : project.docs)
                        listed += " " + N(gFileNameOfPath(path)) + (doc.chain.empty() ? "" : "@" + N(doc.chain));
                    std::printf("    %s:%s\n", N(project.name).c_str(), listed.c_str());
                }
            };
            show("files", read);
            show("甲", MergeStateOf(*models_[0]));
            show("乙", MergeStateOf(*models_[1]));
        }
        // The files: every listed document exists (unless 是 wrote a
        // version over another side's rename), none is listed twice.
        std::vector<CQDocFile*> docs;
        fresh.GetRoot().CollectDocFiles(docs);
        std::set<std::u16string> seen;
        for (const CQDocFile* doc : docs) {
            const CQProject* project = doc->GetParent()->GetProject();
            const std::u16string file = project ? project->GetProjectFile() : Path();
            if (!seen.insert(file + u"|" + doc->GetPath()).second) return Fail("listed twice: " + N(doc->GetPath()));
            // (a save cut short by 取消 leaves a project file that names a
            // document the other side renamed since: the next save of that
            // side takes the rename)
            bool renamed_since = false;
            if (result[0] != 0 || result[1] != 0)
                for (int side = 0; side < 2; ++side)
                    for (const auto& [from, to] : Over(side, 1).doc_renames) renamed_since = renamed_since || from == doc->GetPath();
            if (!std::filesystem::exists(N(doc->GetPath())) && !missing_.count(doc->GetPath()) && !renamed_since)
                return Fail("listed, no file: " + N(doc->GetPath()));
        }
        // Names: one project per name; the active project and every
        // dependency as the solution file stores them name a project (once
        // both sides have saved: a save cut short by 取消 may have written
        // a project file with a new name before the solution file, which
        // its next save writes).
        std::map<std::u16string, int> names;
        for (const auto& [file, project] : read.projects)
            if (++names[project.name] > 1) return Fail("two projects named " + N(project.name));
        const bool cut_short = cut_short_ = result[0] != 0 || result[1] != 0;
        CSortedTextPropertyTable raw;
        if (!cut_short) raw.LoadFromFile(Path().c_str());
        for (int64_t i = 0; i < raw.GetCount(); ++i) {
            const std::u16string key = raw.GetKeyAt(i), value = raw.GetValueAt(i);
            const bool active = key == u"property.settings.active_project_name";
            if (!active && !key.ends_with(u".projects_dependent")) continue;
            std::u16string rest = value;
            while (!rest.empty()) {
                const size_t comma = rest.find(u',');
                const std::u16string name = rest.substr(0, comma);
                rest = comma == std::u16string::npos ? u"" : rest.substr(comma + 1);
                if (!name.empty() && !names.count(name)) {
                    std::string holders;
                    for (int side = 0; side < 2; ++side)
                        for (const auto& [file, project] : MergeStateOf(*models_[side]).projects)
                            if (project.name == name)
                                holders += std::string(side ? " 乙" : " 甲") + " has it for " + N(file) +
                                           (project.unavailable ? " (unavailable)" : "") + ", named there " +
                                           N(CQProject::ReadProjectNameFromFile(file));
                    return Fail(N(key) + " names no project: " + N(name) + ";" + holders);
                }
            }
        }
        // Each side's changes that the other did not touch, from the round
        // its unsaved changes began (a side that left a 取消 unsaved is
        // checked when it has saved); the other side's from the round its
        // unsaved changes began as this side's span began: what it wrote
        // since may carry changes it made before.
        for (int side = 0; side < 2; ++side) {
            if (result[side] != 0) continue;
            const int from = span_start_[side], other_from = std::min(from, span_start_of_[from][1 - side]);
            if (!CheckKept(span_before_[side], after[side], start_of_[from][1 - side], after[1 - side],
                           Over(side, from), Over(1 - side, other_from), read_before_[from], read, side ? "乙" : "甲"))
                return false;
        }
        last_read_ = read;
        return true;
    }

    bool CheckKept(const MERGE_STATE& was, const MERGE_STATE& now, const MERGE_STATE& other_was,
                   const MERGE_STATE& other_now, const SIDE_ROUNDS& mine, const SIDE_ROUNDS& other,
                   const MERGE_STATE& known, const MERGE_STATE& read, const std::string& who) {
        const bool solution_overwritten = other.yes.count(Path()) != 0;
        // A document's path and a filter chain as the other side's renames
        // left them; a place this side gave in its names, which the other
        // side may have given the filter since.
        // (the other side's renames in any round: this side may not have
        // read the files since)
        const SIDE_ROUNDS other_ever = Over(1 - Side(who), 1), mine_ever = Over(Side(who), 1);
        auto there = [&](const std::u16string& path) { return ThroughDocRenames(other_ever, path, false); };
        auto origin = [&](const std::u16string& path) { return ThroughDocRenames(mine, path, true); };
        auto moved = [&](const std::u16string& top, const std::u16string& before, const std::u16string& now_chain) {
            return now_chain != ThroughFilterRenames(mine, top, before, false);
        };
        auto parent_of = [](const std::u16string& chain) {
            const size_t at = chain.rfind(u'/');
            return at == std::u16string::npos ? std::u16string() : chain.substr(0, at);
        };
        // The filters of a top (project file or solution file) in a state,
        // or null; and whether a filter of it holds nothing there.
        auto filters_of = [&](const MERGE_STATE& state, const std::u16string& top) -> const std::set<std::u16string>* {
            if (top == Path()) return &state.filters;
            const auto at = state.projects.find(top);
            return at == state.projects.end() ? nullptr : &at->second.filters;
        };
        auto holds_nothing = [&](const MERGE_STATE& state, const std::u16string& top, const std::u16string& chain) {
            auto inside = [&](const std::u16string& held) { return held == chain || held.starts_with(chain + u"/"); };
            const std::set<std::u16string>* filters = filters_of(state, top);
            if (!filters) return false;
            for (const std::u16string& filter : *filters)
                if (filter.starts_with(chain + u"/")) return false;
            if (top == Path()) {
                for (const auto& [path, doc_chain] : state.docs)
                    if (inside(doc_chain)) return false;
                for (const auto& [file, project] : state.projects)
                    if (inside(project.chain)) return false;
                return true;
            }
            for (const auto& [path, doc] : state.projects.at(top).docs)
                if (inside(doc.chain)) return false;
            return true;
        };
        // Whether `got` is the one filter the other side made in the parent
        // of `wanted` that this side did not know as its changes began,
        // holding nothing there that this side did not list then, where the
        // other side took out the filter this side knew as `wanted` (under
        // whatever names it gave it first): from this side the two read as
        // its rename.
        auto items_of = [&](const MERGE_STATE& state, const std::u16string& top) {
            std::map<std::u16string, std::u16string> items;  // documents (and projects) by their filter chains
            if (top == Path()) {
                items = state.docs;
                for (const auto& [file, project] : state.projects) items[u"project:" + file] = project.chain;
            } else if (const auto at = state.projects.find(top); at != state.projects.end()) {
                for (const auto& [path, doc] : at->second.docs) items[path] = doc.chain;
            }
            return items;
        };
        auto new_beside_removed = [&](const std::u16string& top, const std::u16string& wanted, const std::u16string& got) {
            const std::set<std::u16string>* theirs = filters_of(other_now, top);
            const std::set<std::u16string>* known_here = filters_of(was, top);
            if (!theirs || !known_here || wanted.empty() || got.empty() || parent_of(wanted) != parent_of(got) ||
                theirs->count(ThroughFilterRenames(other_ever, top, wanted, false)) || !theirs->count(got) ||
                known_here->count(got))
                return false;
            for (const std::u16string& filter : *theirs)
                if (filter.starts_with(got + u"/")) return false;
            const std::map<std::u16string, std::u16string> listed = items_of(was, top);
            for (const auto& [item, chain] : items_of(other_now, top))
                if ((chain == got || chain.starts_with(got + u"/")) && !listed.count(item)) return false;
            int made = 0;
            for (const std::u16string& filter : *theirs)
                if (parent_of(filter) == parent_of(got) && !known_here->count(filter)) ++made;
            return made == 1;
        };
        std::function<bool(const std::u16string&, const std::u16string&, const std::u16string&)> place_kept;
        place_kept = [&](const std::u16string& top, const std::u16string& wanted, const std::u16string& got) -> bool {
            if (got == wanted ||
                got == ThroughFilterRenames(other_ever, top, ThroughFilterRenames(mine_ever, top, wanted, true), false))
                return true;
            // (or the other side's renames from the name it had before this
            // side's, then this side's again: this side renamed an outer
            // filter and the other side the filter inside it, whose rename
            // names the outer filter as it was; each keeps its own name)
            if (got == ThroughFilterRenames(mine_ever, top,
                                            ThroughFilterRenames(other_ever, top,
                                                                 ThroughFilterRenames(mine_ever, top, wanted, true), false),
                                            false))
                return true;
            // (or a name the renames of the two sides lead to taken one at a
            // time in any order, a few of them: each side renamed the filter
            // or a filter around it under the names it knew then; the other
            // side's renames of a filter around it also back: this side may
            // have taken one between two renames of its own of the filter)
            {
                std::set<std::u16string> reached{wanted}, last{wanted};
                auto step = [&](const std::array<std::u16string, 3>& rename, const std::u16string& chain, bool back) {
                    SIDE_ROUNDS one;
                    one.filter_renames.push_back(rename);
                    return ThroughFilterRenames(one, top, chain, back);
                };
                for (int depth = 0; depth < 6 && !last.empty(); ++depth) {
                    std::set<std::u16string> next;
                    for (const std::u16string& chain : last) {
                        for (const auto& rename : other_ever.filter_renames) {
                            next.insert(step(rename, chain, false));
                            next.insert(BackThroughOuterRename(rename, top, chain));
                        }
                        for (const auto& rename : mine_ever.filter_renames) {
                            next.insert(step(rename, chain, false));
                            next.insert(step(rename, chain, true));
                        }
                    }
                    last.clear();
                    for (const std::u16string& chain : next)
                        if (reached.insert(chain).second) last.insert(chain);
                    if (reached.count(got)) return true;
                }
            }
            // (the same through this side's renames since its changes began
            // only: an earlier rename of this side's gave the outer filter
            // the name the other side's rename inside it starts from)
            if (got == ThroughFilterRenames(mine, top,
                                            ThroughFilterRenames(other_ever, top,
                                                                 ThroughFilterRenames(mine, top, wanted, true), false),
                                            false))
                return true;
            // (or one rename of the other side's of that filter: merges
            // between may have given it back a name it had; or all of them
            // from the name this side knows it by: the other side renamed
            // it again after it took this side's rename, whose name the
            // other side's first rename starts from; or all of them from
            // one of its renames on: a 是 of this side wrote the name back
            // over an earlier rename of the other side's, from which the
            // other side renamed the filter again, twice or more)
            for (const std::u16string& then : {wanted, ThroughFilterRenames(mine_ever, top, wanted, true),
                                               ThroughFilterRenames(mine, top, wanted, true)}) {
                if (got == ThroughFilterRenames(other_ever, top, then, false)) return true;
                for (size_t at = 0; at < other_ever.filter_renames.size(); ++at) {
                    SIDE_ROUNDS one, since;
                    one.filter_renames.push_back(other_ever.filter_renames[at]);
                    since.filter_renames.assign(other_ever.filter_renames.begin() + ptrdiff_t(at),
                                                other_ever.filter_renames.end());
                    if (got == ThroughFilterRenames(one, top, then, false) ||
                        got == ThroughFilterRenames(since, top, then, false))
                        return true;
                }
            }
            // (or a name this side gave it before, where the other side
            // wrote its version of the file over this side's by 是 at some
            // time: it names the filter as it knew it, which a merge here
            // takes for the other side's rename; or the other side's
            // renames from a name this side gave it on the way: the other
            // side took this side's first rename and renamed the filter
            // from there while this side renamed it again, and the merge
            // kept the other side's name)
            std::u16string earlier = wanted;
            for (auto at = mine_ever.filter_renames.rbegin(); at != mine_ever.filter_renames.rend(); ++at) {
                SIDE_ROUNDS one;
                one.filter_renames.push_back(*at);
                earlier = ThroughFilterRenames(one, top, earlier, true);
                if ((other_ever.yes.count(top) && got == earlier) ||
                    got == ThroughFilterRenames(other_ever, top, earlier, false))
                    return true;
            }
            // (or the filter that holds most of what this side's filter held
            // as its changes began, where the other side wrote its version
            // of the file over this side's by 是 at some time: that version
            // names a filter of its own in place of one this side made, and
            // a merge takes the filter new there that holds most of what
            // this side's held for the other side's rename of it; also
            // without a 是, where the files no longer hold that filter and
            // the one that holds most of what it held is new to this side:
            // the other side moved it all there and took the filter out or
            // renamed it, which the files cannot tell from a rename)
            const std::set<std::u16string>* read_filters = filters_of(read, top);
            const std::set<std::u16string>* was_filters = filters_of(was, top);
            const std::u16string held_before = ThroughFilterRenames(mine, top, wanted, true);
            if (other_ever.yes.count(top) ||
                (read_filters && was_filters && !read_filters->count(held_before) && !was_filters->count(got))) {
                const auto was_at = was.projects.find(top);
                const auto read_at = read.projects.find(top);
                if (was_at != was.projects.end() && read_at != read.projects.end()) {
                    const std::u16string& held = held_before;
                    std::map<std::u16string, int> now_in;
                    // (where the files no longer list one, this side took it
                    // out since: where the other side put it counts)
                    const auto other_at = other_now.projects.find(top);
                    for (const auto& [path, doc] : was_at->second.docs) {
                        if (doc.chain != held) continue;
                        const std::u16string* put = nullptr;
                        if (const auto at = read_at->second.docs.find(there(path)); at != read_at->second.docs.end())
                            put = &at->second.chain;
                        else if (other_at != other_now.projects.end())
                            if (const auto theirs_at = other_at->second.docs.find(there(path));
                                theirs_at != other_at->second.docs.end())
                                put = &theirs_at->second.chain;
                        if (put && !put->empty()) ++now_in[*put];
                    }
                    int most = 0;
                    bool alone = false;
                    for (const auto& [chain, count] : now_in) {
                        if (count > most) alone = true;
                        else if (count == most) alone = false;
                        most = std::max(most, count);
                    }
                    if (most > 0 && alone && now_in.count(got) && now_in.at(got) == most) return true;
                }
            }
            // (or a filter beside it that the files hold where they no
            // longer hold it, where either side wrote its version of the
            // file over the other's by 是 at some time: that version lacks
            // this side's filter and has one of its own in that parent, and
            // a merge takes the one filter new there for the other side's
            // rename of the one gone, which held nothing it could be found by;
            // the parent under the name either side gave it)
            if (other_ever.yes.count(top) || mine_ever.yes.count(top)) {
                const std::set<std::u16string>* files_filters = filters_of(read, top);
                if (files_filters && !wanted.empty() && !got.empty() && !files_filters->count(wanted) &&
                    files_filters->count(got) &&
                    (parent_of(wanted) == parent_of(got) ||
                     (!parent_of(wanted).empty() && !parent_of(got).empty() &&
                      place_kept(top, parent_of(wanted), parent_of(got)))))
                    return true;
            }
            // (or the one filter the other side made beside it, empty there,
            // where the other side took it out: the files then show one
            // filter of that parent gone and one come, which a merge takes
            // for the other side's rename of the one gone)
            if (new_beside_removed(top, wanted, got)) return true;
            // (or the filter under this side's name in its parent as either
            // side names that: where both renamed the parent, a merge kept
            // the other side's name for it, and this side's renames of the
            // filter inside it, made under its own name for the parent, do
            // not follow that name)
            const size_t wanted_at = wanted.rfind(u'/'), got_at = got.rfind(u'/');
            return wanted_at != std::u16string::npos && got_at != std::u16string::npos &&
                   wanted.substr(wanted_at) == got.substr(got_at) &&
                   place_kept(top, wanted.substr(0, wanted_at), got.substr(0, got_at));
        };
        // (the other side names a filter as it knew it: where both renamed
        // one filter, a merge kept one side's name and the other side goes
        // on with its own, so the two are compared by the name each had
        // before either side's renames too; and where the other side took
        // this side's rename, it knows the filter by its new name; and
        // each name the other side gave it on the way counts: this side may
        // have taken the other side's first rename of it while the other
        // side renamed it again, and each renamed it on from there)
        auto filter_touched = [&](const std::u16string& top, const std::u16string& chain) {
            const std::u16string prefix = u"filter:" + top + u"|";
            auto under = [&](const std::u16string& touched) {
                return chain == touched || chain.starts_with(touched + u"/") || touched.starts_with(chain + u"/");
            };
            for (const std::u16string& key : other.touched) {
                if (!key.starts_with(prefix)) continue;
                std::u16string named = key.substr(prefix.size());
                if (under(named) || under(ThroughFilterRenames(other_ever, top, named, true))) return true;
                for (auto at = other_ever.filter_renames.rbegin(); at != other_ever.filter_renames.rend(); ++at) {
                    SIDE_ROUNDS one;
                    one.filter_renames.push_back(*at);
                    named = ThroughFilterRenames(one, top, named, true);
                    if (under(named)) return true;
                }
            }
            return false;
        };
        // (or under any name this side gave the filter on the way: the other
        // side may have taken this side's first rename and renamed the
        // filter from that name, which a merge here found as a rename of
        // both sides, keeping the other side's; taken back one rename at a
        // time, a few of them, this side's and the other side's of a filter
        // around it: where this side took the other side's rename of a
        // filter around it between its own renames, its earlier names name
        // that filter as it was before)
        auto filter_touched_as_named_here = [&](const std::u16string& top, const std::u16string& chain) {
            if (filter_touched(top, chain)) return true;
            std::u16string earlier = chain;
            for (auto at = mine_ever.filter_renames.rbegin(); at != mine_ever.filter_renames.rend(); ++at) {
                SIDE_ROUNDS one;
                one.filter_renames.push_back(*at);
                const std::u16string before = ThroughFilterRenames(one, top, earlier, true);
                if (before == earlier) continue;
                earlier = before;
                if (filter_touched(top, earlier)) return true;
            }
            std::set<std::u16string> reached{chain}, last{chain};
            for (int depth = 0; depth < 6 && !last.empty(); ++depth) {
                std::set<std::u16string> next;
                for (const std::u16string& named : last) {
                    for (const auto& rename : mine_ever.filter_renames) {
                        SIDE_ROUNDS one;
                        one.filter_renames.push_back(rename);
                        next.insert(ThroughFilterRenames(one, top, named, true));
                    }
                    for (const auto& rename : other_ever.filter_renames)
                        next.insert(BackThroughOuterRename(rename, top, named));
                }
                last.clear();
                for (const std::u16string& named : next) {
                    if (!reached.insert(named).second) continue;
                    if (filter_touched(top, named)) return true;
                    last.insert(named);
                }
            }
            return false;
        };
        // (an empty filter this side renamed in a file that either side
        // wrote over the other's version by 是 at some time: the versions
        // then lack a filter of the other side's and hold one of their own,
        // and a merge may take the one new filter for the other side's
        // rename of the one gone, keeping either side's name)
        auto empty_after_yes = [&](const std::u16string& top, const std::u16string& chain) {
            return (mine_ever.yes.count(top) || other_ever.yes.count(top)) && holds_nothing(now, top, chain);
        };
        // (an empty filter this side renamed after moving what it held into
        // another filter it renamed, which the other side touched: the files
        // read as well as the filter that holds those documents renamed from
        // the one that held them, and the empty one from the other, which a
        // merge takes so; the other side's change of that other filter then
        // meets this side's rename of the empty one)
        auto read_crosswise = [&](const std::u16string& top, const std::u16string& chain, const std::u16string& then) {
            if (!holds_nothing(now, top, chain)) return false;
            const std::map<std::u16string, std::u16string> held = items_of(was, top), holds = items_of(now, top);
            for (const auto& [item, item_chain] : held) {
                if (item_chain != then) continue;
                const auto at = holds.find(item.starts_with(u"project:") ? item : ThroughDocRenames(mine, item, false));
                if (at == holds.end() || at->second.empty() || at->second == chain) continue;
                if (ThroughFilterRenames(mine, top, at->second, true) != at->second &&
                    filter_touched_as_named_here(top, at->second))
                    return true;
            }
            return false;
        };
        // A filter this side renamed, as the files hold it: under its chain,
        // or under its new name in its parent as either side names that
        // (where both renamed the parent, or the other side's 是 wrote it
        // under a name it had, the merge may keep either side's name).
        auto rename_kept = [&](const std::u16string& top, const std::u16string& chain) {
            const std::set<std::u16string>* files_filters = filters_of(read, top);
            if (!files_filters) return false;
            if (files_filters->count(chain)) return true;
            const std::u16string parent = parent_of(chain);
            if (parent.empty()) return false;
            const std::u16string last = chain.substr(parent.size() + 1);
            for (const std::u16string& filter : *files_filters) {
                const std::u16string filter_parent = parent_of(filter);
                if (!filter_parent.empty() && filter.substr(filter_parent.size() + 1) == last &&
                    place_kept(top, parent, filter_parent))
                    return true;
            }
            return false;
        };
        // (the other way: an empty filter this side renamed and then moved
        // into it what another filter it renamed held, which the other
        // side touched: the files read as that other filter renamed to
        // this name, which holds what it held, and the empty one to the
        // other's new name)
        auto read_crosswise_into = [&](const std::u16string& top, const std::u16string& chain,
                                       const std::u16string& then) {
            if (!holds_nothing(was, top, then)) return false;
            const std::map<std::u16string, std::u16string> held = items_of(was, top), holds = items_of(now, top);
            for (const auto& [item, item_chain] : holds) {
                if (item_chain != chain) continue;
                const auto at = held.find(item.starts_with(u"project:") ? item : origin(item));
                if (at == held.end() || at->second.empty() || at->second == then) continue;
                const std::u16string renamed = ThroughFilterRenames(mine, top, at->second, false);
                if (renamed != at->second && filter_touched_as_named_here(top, renamed)) return true;
            }
            return false;
        };
        // (an empty filter this side renamed that the other side never
        // knew, in a parent where this side took out a filter the other
        // side knew and renamed or changed: the files the other side last
        // knew hold the one taken out and not this one, the files it
        // answers hold this one and not the one taken out, which its merge
        // takes for this side's rename of the filter it renamed too, and
        // keeps its own name)
        auto read_as_rename_of_one_removed = [&](const std::u16string& top, const std::u16string& chain,
                                                 const std::u16string& then) {
            const std::set<std::u16string>* theirs_was = filters_of(other_was, top);
            const std::set<std::u16string>* theirs_now = filters_of(other_now, top);
            const std::set<std::u16string>* mine_now = filters_of(now, top);
            if (!theirs_was || !theirs_now || !mine_now || theirs_was->count(then) || theirs_now->count(chain) ||
                !holds_nothing(now, top, chain))
                return false;
            for (const std::u16string& gone : *theirs_was)
                if (parent_of(gone) == parent_of(chain) && !mine_now->count(gone) &&
                    ThroughFilterRenames(mine, top, gone, false) == gone && filter_touched(top, gone))
                    return true;
            return false;
        };
        for (const auto& [file, project] : now.projects) {
            const auto other_at = other_now.projects.find(file);
            const auto other_was_at = other_was.projects.find(file);
            const bool other_removed = (other_was_at != other_was.projects.end() && other_at == other_now.projects.end()) ||
                                       other.touched.count(u"project:" + file);
            const auto was_at = was.projects.find(file);
            const auto read_at = read.projects.find(file);
            const auto known_at = known.projects.find(file);
            // (an entry that a side holds although the files lost it in an
            // earlier round, by a 是 of the other side, is that side's own
            // affair until it writes it)
            if (other_removed || project.unavailable ||
                (known_at == known.projects.end() && was_at != was.projects.end()))
                continue;
            if (was_at == was.projects.end()) {  // made by this side
                if (!solution_overwritten && read_at == read.projects.end())
                    return Fail(who + "'s new project lost: " + N(project.name));
                continue;
            }
            if (read_at == read.projects.end()) {
                if (!solution_overwritten) return Fail("project lost that neither removed: " + N(project.name));
                continue;
            }
            const MERGE_PROJECT& before = was_at->second;
            const MERGE_PROJECT& got = read_at->second;
            if (got.unavailable) continue;  // (named as another project: said so when read)
            auto untouched = [&](const char16_t* field) { return !other.touched.count(field + file); };
            const bool file_overwritten = other.yes.count(file) != 0;
            const std::string name = N(project.name);
            // the project file's fields
            if (!file_overwritten) {
                // (a name that the other side gave another project stays
                // that side's: said so in the output pane)
                bool taken = false;
                for (const auto& [other_file, other_project] : other_now.projects)
                    taken = taken || (other_file != file && other_project.name == project.name);
                // (or carried it after a save of its own in this side's span,
                // where the files then did not carry this side's name: that
                // save kept its own name over this side's rename and wrote
                // it, which a later merge here takes for the other side's
                // change, also once the other side has removed that project)
                for (int r = span_start_[Side(who)] + 1; r <= round_ && !taken; ++r) {
                    const auto files_then = read_before_[r].projects.find(file);
                    if (files_then == read_before_[r].projects.end() || files_then->second.name == project.name) continue;
                    for (const auto& [other_file, other_project] : start_of_[r][1 - Side(who)].projects)
                        taken = taken || (other_file != file && other_project.name == project.name);
                }
                if (project.name != before.name && untouched(u"name:") && !taken && got.name != project.name)
                    return Fail(who + "'s rename of project " + N(before.name) + " to " + name + " lost: " + N(got.name));
                // Documents by who they are: the other side may have renamed
                // one this side moved, and the other way round.
                for (const auto& [path, doc] : project.docs) {
                    const std::u16string from = origin(path);
                    // (the other side may know it by a name this side gave it
                    // before, where it wrote its own version over the rename)
                    bool touched_there = other.touched.count(path) || other.touched.count(from) ||
                                         other.touched.count(there(from)) || other.touched.count(there(path));
                    std::u16string later = from;  // (each name the other side gave it)
                    for (const auto& [old_name, new_name] : other_ever.doc_renames)
                        if (old_name == later) {
                            later = new_name;
                            touched_there = touched_there || other.touched.count(later);
                        }
                    std::u16string earlier = path;  // (each name this side gave it before)
                    for (auto at = mine_ever.doc_renames.rbegin(); at != mine_ever.doc_renames.rend(); ++at)
                        if (at->second == earlier) {
                            earlier = at->first;
                            touched_there = touched_there || other.touched.count(earlier);
                        }
                    // (or by a name the other side gave it before, where this
                    // side knows it by the other side's later name: the other
                    // side moved it, then renamed it)
                    std::u16string theirs_before = path;
                    for (auto at = other_ever.doc_renames.rbegin(); at != other_ever.doc_renames.rend(); ++at)
                        if (at->second == theirs_before) {
                            theirs_before = at->first;
                            touched_there = touched_there || other.touched.count(theirs_before);
                        }
                    // (or by a name the other side swapped with another: a
                    // merge here that took the swap gave this side's entries
                    // the names of their files, which the checks cannot tell
                    // from this side's changes)
                    for (const std::u16string& name : {path, from, there(from), there(path)})
                        touched_there = touched_there || swapped_[1 - Side(who)].count(name);
                    if (touched_there) continue;
                    const bool added = !before.docs.count(from);
                    if (!added && !known_at->second.docs.count(from)) continue;
                    // (the same for one this side knows by a name the other
                    // side gave its file, which a merge here followed: it is
                    // not this side's addition)
                    if (added && theirs_before != path && before.docs.count(theirs_before) &&
                        !known_at->second.docs.count(theirs_before))
                        continue;
                    // (under the other side's name for it, or this side's
                    // where a 是 of this side wrote its version over the
                    // rename: a name without a file is caught above)
                    std::u16string expected = there(from) == from ? there(path) : there(from);
                    if (!got.docs.count(expected)) expected = path;
                    // (a name the other side swapped with another, in a file
                    // this side wrote by 是: its version names the files as
                    // it knew them, and the entry goes with the name)
                    if (mine.yes.count(file) && swapped_[1 - Side(who)].count(path)) expected = path;
                    // (a file listed without it after a 是 that a merge since
                    // took under the name the other side gave it earlier)
                    if (!got.docs.count(expected) && missing_.count(path)) expected = there(path);
                    // (or under a name this side gave that file since where
                    // another project lists it: the entry followed the file)
                    if (const std::u16string renamed_here = ThroughDocRenames(mine_ever, expected, false);
                        !got.docs.count(expected) && got.docs.count(renamed_here))
                        expected = renamed_here;
                    const auto got_doc = got.docs.find(expected);
                    // (or in another project that the files as the round
                    // began listed it in too, where the other side had
                    // written its version of that project's file over this
                    // side's move out of it by 是: one file is listed in one
                    // project, and the merge may keep it there, under a name
                    // either side gave its file since; or where the other
                    // side wrote that project's file by 是 since, its version
                    // listing the file under the name it gave it)
                    bool kept_elsewhere = false;
                    for (const auto& [other_file, other_known] : known.projects) {
                        if (got_doc != got.docs.end() || added) break;
                        const auto other_read = read.projects.find(other_file);
                        const auto other_listing = other_now.projects.find(other_file);
                        const bool listed_there =
                            other_known.docs.count(from) ||
                            (other.yes.count(other_file) && other_listing != other_now.projects.end() &&
                             other_listing->second.docs.count(there(from)));
                        if (other_file == file || !listed_there || !other_ever.yes.count(other_file) ||
                            other_read == read.projects.end())
                            continue;
                        for (const std::u16string& listed_as :
                             {there(from), path, ThroughDocRenames(mine_ever, there(from), false),
                              ThroughDocRenames(mine_ever, path, false)})
                            kept_elsewhere = kept_elsewhere || other_read->second.docs.count(listed_as) != 0;
                    }
                    // (or in another project, under a name the other side
                    // gave its file, where the other side, which never held
                    // this project, wrote its solution file over this side's
                    // by 是: the merge takes this project for one the other
                    // side removed, and a document of it that another project
                    // there lists for one the other side moved there first)
                    if (got_doc == got.docs.end() && !added && solution_overwritten &&
                        !other_was.projects.count(file) && !other_now.projects.count(file))
                        for (const auto& [other_file, other_read] : read.projects)
                            for (const std::u16string& listed_as : {there(from), there(path), path})
                                kept_elsewhere = kept_elsewhere ||
                                                 (other_file != file && other_read.docs.count(listed_as) != 0);
                    // (or where the other side holds it in another project
                    // and not in this one, and the files list it elsewhere:
                    // it moved it out, and a document renamed or moved on
                    // one side and moved to another project on the other
                    // ends there)
                    if (got_doc == got.docs.end() && !added) {
                        const auto theirs_here = other_now.projects.find(file);
                        const bool held_here_there =
                            theirs_here != other_now.projects.end() &&
                            (theirs_here->second.docs.count(path) || theirs_here->second.docs.count(there(path)) ||
                             theirs_here->second.docs.count(from));
                        bool theirs_elsewhere = false, read_elsewhere = false;
                        for (const std::u16string& listed_as : {path, there(path), from, there(from)}) {
                            for (const auto& [other_file, other_project] : other_now.projects)
                                theirs_elsewhere = theirs_elsewhere ||
                                                   (other_file != file && other_project.docs.count(listed_as) != 0);
                            for (const auto& [other_file, other_read] : read.projects)
                                read_elsewhere = read_elsewhere ||
                                                 (other_file != file && other_read.docs.count(listed_as) != 0);
                        }
                        kept_elsewhere = kept_elsewhere || (!held_here_there && theirs_elsewhere && read_elsewhere);
                    }
                    if (kept_elsewhere) continue;
                    if (got_doc == got.docs.end()) {
                        std::string listed;
                        for (const auto& [got_path, got_entry] : got.docs) listed += " " + N(gFileNameOfPath(got_path));
                        return Fail(who + "'s document lost: " + N(expected) + " in " + name + "; listed:" + listed);
                    }
                    if (!added && moved(file, before.docs.at(from).chain, doc.chain) &&
                        !place_kept(file, doc.chain, got_doc->second.chain))
                        return Fail(who + "'s move of " + N(expected) + " to '" + N(doc.chain) + "' lost: '" +
                                    N(got_doc->second.chain) + "'");
                }
                for (const auto& [path, doc] : before.docs) {
                    if (project.docs.count(path) || ThroughDocRenames(mine, path, false) != path ||
                        other.touched.count(path) || swapped_[1 - Side(who)].count(path) ||
                        swapped_[1 - Side(who)].count(there(path)))
                        continue;
                    // (a name the other side's renames gave another file,
                    // as a swap of two names does, lists that file)
                    if (got.docs.count(path) && ThroughDocRenames(other_ever, path, true) == path)
                        return Fail(who + "'s removal of " + N(path) + " undone");
                    // (moved to another project here: it is not here under
                    // the other side's name for it either; unless the other
                    // side wrote its version of that project file over this
                    // side's by 是, which took the move in away with the
                    // rest: the document then stays where it was, under the
                    // other side's name, rather than be lost)
                    // (nor where the other side took the project it went to
                    // out of the solution: the document stays where it was)
                    bool elsewhere = false;
                    for (const auto& [other_file, other_project] : now.projects)
                        elsewhere = elsewhere || (other_file != file && other_project.docs.count(path) &&
                                                  !other.yes.count(other_file) && read.projects.count(other_file));
                    if (elsewhere && there(path) != path && got.docs.count(there(path)))
                        return Fail(who + "'s move of " + N(path) + " out of " + name + " undone as " + N(there(path)));
                }
                // options
                std::set<std::u16string> keys;
                for (const auto* options : {&before.options, &project.options})
                    for (const auto& [key, value] : *options) keys.insert(key);
                for (const std::u16string& key : keys) {
                    auto value_in = [&](const std::map<std::u16string, std::u16string>& options) {
                        const auto at = options.find(key);
                        return at == options.end() ? std::u16string(u"<none>") : at->second;
                    };
                    if (value_in(project.options) != value_in(before.options) &&
                        !other.touched.count(u"option:" + file + u"|" + key) &&
                        value_in(got.options) != value_in(project.options))
                        return Fail(who + "'s option " + N(key) + " of " + name + " lost: " + N(value_in(got.options)));
                }
                // filters renamed here
                for (const std::u16string& chain : project.filters) {
                    const std::u16string then = ThroughFilterRenames(mine, file, chain, true);
                    if (then == chain || !before.filters.count(then) || !known_at->second.filters.count(then) ||
                        filter_touched(file, then) || filter_touched_as_named_here(file, chain) ||
                        empty_after_yes(file, chain) || read_crosswise(file, chain, then) ||
                        read_as_rename_of_one_removed(file, chain, then) || read_crosswise_into(file, chain, then))
                        continue;
                    if (!rename_kept(file, chain))
                        return Fail(who + "'s rename of filter " + N(then) + " to " + N(chain) + " in " + name + " lost");
                }
            }
            // the solution file's fields
            if (!solution_overwritten) {
                if (moved(Path(), before.chain, project.chain) && untouched(u"chain:") &&
                    !place_kept(Path(), project.chain, got.chain))
                    return Fail(who + "'s move of project " + name + " to '" + N(project.chain) + "' lost: '" + N(got.chain) + "'");
                if (project.order != before.order && untouched(u"order:") && got.order != project.order)
                    return Fail(who + "'s build order of " + name + " lost");
                // (two project files that carry one name leave a name in the
                // solution file that cannot say which it means: the second
                // is unavailable when read)
                bool ambiguous = false;
                for (const auto& [other_file, other_project] : read.projects) ambiguous = ambiguous || other_project.unavailable;
                if (project.deps != before.deps && untouched(u"deps:") && !ambiguous && !cut_short_) {
                    // names of projects removed meanwhile drop out
                    std::set<std::u16string> wanted;
                    for (const std::u16string& dep : project.deps)
                        if (read.projects.count(dep)) wanted.insert(dep);
                    if (got.deps != wanted) {
                        std::string text;
                        for (const auto& dep : wanted) text += " " + N(dep);
                        text += " /";
                        for (const auto& dep : got.deps) text += " " + N(dep);
                        text += " / read:";
                        for (const auto& [f, p] : read.projects) text += " " + N(p.name) + "=" + N(f);
                        return Fail(who + "'s dependencies of " + name + " lost:" + text);
                    }
                }
            }
        }
        if (!solution_overwritten) {
            for (const auto& [path, chain] : now.docs) {
                const bool added = !was.docs.count(path);
                if (!added && !known.docs.count(path)) continue;
                if (other.touched.count(path)) continue;
                const auto got = read.docs.find(path);
                if (got == read.docs.end()) return Fail(who + "'s document of the solution lost: " + N(path));
                if (!added && moved(Path(), was.docs.at(path), chain) && !place_kept(Path(), chain, got->second))
                    return Fail(who + "'s move of " + N(path) + " lost");
            }
            if (now.name != was.name && !other.touched.count(u"solution-name") && read.name != now.name)
                return Fail(who + "'s rename of the solution to " + N(now.name) + " lost: " + N(read.name));
            for (const std::u16string& chain : now.filters) {
                const std::u16string then = ThroughFilterRenames(mine, Path(), chain, true);
                if (then == chain || !was.filters.count(then) || !known.filters.count(then) || filter_touched(Path(), then) ||
                    filter_touched_as_named_here(Path(), chain) || empty_after_yes(Path(), chain) ||
                    read_crosswise(Path(), chain, then) || read_as_rename_of_one_removed(Path(), chain, then) ||
                    read_crosswise_into(Path(), chain, then))
                    continue;
                if (!rename_kept(Path(), chain))
                    return Fail(who + "'s rename of filter " + N(then) + " to " + N(chain) + " lost");
            }
        }
        return true;
    }

    uint32_t seed_;
    bool verbose_;
    uint32_t kinds_;
    std::mt19937 random_;
    CTempDir dir_;
    CMergeAnswers ui_;
    CFakeSolutionHost host_;
    std::unique_ptr<CQSolution> models_[2];
    std::vector<std::u16string> open_[2];
    std::vector<std::string> steps_;
    // What each side did in each round (round - 1): what its changes
    // touched (document paths; "name:" before a renamed document's paths;
    // "name:", "chain:", "order:", "deps:", "project:" before a project
    // file; "option:" file "|" key; "filter:" top "|" chain;
    // "solution-name"), the files it answered 是 for and its renames.
    struct SIDE_ROUND {
        std::set<std::u16string> touched;
        std::set<std::u16string> yes;
        std::vector<std::pair<std::u16string, std::u16string>> doc_renames;  // old path, new path
        std::vector<std::array<std::u16string, 3>> filter_renames;           // top, old chain, new chain
    };
    std::vector<SIDE_ROUND> history_[2];
    // A side that leaves a 取消 without saving again carries its changes
    // into the next round: the round its unsaved changes began, and its
    // model as that round began.
    int span_start_[2] = {1, 1};
    MERGE_STATE span_before_[2];
    std::map<int, std::array<int, 2>> span_start_of_;  // each side's span start as each round began
    std::map<int, std::array<MERGE_STATE, 2>> start_of_;  // both models as each round began
    std::map<int, MERGE_STATE> read_before_;             // the files as each round found them
    bool cut_short_ = false;            // a side left a 取消 unsaved this round
    std::set<std::u16string> missing_;  // listed without a file after a 是
    MERGE_STATE last_read_;             // the files as the last round left them
    std::string failure_;
    int side_ = 0;
    int round_ = 0;
    uint32_t counter_ = 0;
    std::map<std::u16string, int> swapped_[2];  // the names each side swapped, with the round
    int64_t operations_ = 0;
};

}  // namespace

// Sequences that once failed, first: a project name passed from one
// project to another by renames on the two sides (project A renamed away
// from a name and project B renamed to it, or a project removed on one
// side while its file keeps the name that the other side gave a project
// still listed), after which a dependency or the active project under that
// name was taken for the wrong project, or the solution file kept a name
// that no project carried; and (10835) an active project taken from the
// other side that is unavailable here, whose name was dropped for the
// first project's; and (13578) a solution file left as the other side
// wrote it although a name in it had since passed to another project here;
// and (20582) two project files that both carry one name after the other
// side removed the first project from its solution and gave its name to
// another, taken from disk by a side that answers "yes" for its solution
// file: the project the other side's solution lists keeps the name; and
// (40896) a solution file that the other side wrote while it gave a
// project the name of one it holds as unavailable, so that two project
// files it lists carry that name: the name means the one it wrote (or,
// 43617, where this side has written that one since, the one it saw take
// the name last), and a dependency read that way on the project itself is
// dropped; and (26874) a dependency taken from the other side on a project
// held here as unavailable, whose name a project here carries (the project
// itself): it is dropped, as it would name that one. Then, with documents
// renamed on one side and moved on the other: (4) a document the other side
// renamed after this side moved it to another project came back under its
// new name, and (13190) one the other side renamed and moved into a project
// was taken for one this side holds elsewhere; (142) a project loaded from
// the other side's solution file listed a document under the name this
// side had renamed it from; (10206, 13012) a document moved into a project
// here whose file the other side renamed stayed under its old name; and
// (1034) of two projects both sides made under one name, the other side's
// solution file named its own in a dependency; and (1134) a project file
// taken as the other side wrote it, less a document this side had moved to
// another project, was left as the other side wrote it; and (888, 20744)
// the same where the merge gave the version this side had written last:
// the other side's, which lists the document under its new name, stayed;
// and (218, 1358, 195, 21126, 22379) a document moved to another project
// here whose old project file the other side renamed it in, where that
// file is no longer merged here (its project removed here, or the project
// file unchanged since), was written under its old name whose file is
// gone; and (42398) a project that the other side removed from its
// solution after it moved a document out and renamed it listed the
// document under its old name; and (60010, 60251, 62059) a document moved
// to another project here whose project file the other side wrote over by
// 是 stays where it was, under the other side's name; and (103095) one
// the other side renamed twice in the project it left here, whose second
// rename stayed there.
// And with a
// document's file renamed by one side after the other moved it to another
// project: (61513, 41695) the document moved in was taken for another new
// document of its old folder and lost; (62021) one moved in while the
// project listed its file under the new name already stayed listed under
// its old name, and the new one of the other side in the folder it left
// was taken for its file; (43317, 284) a version of the project it left
// that listed it again, written by a 是 after the move was saved, lost the
// listing; (202159) a project file taken from disk whose merge kept this
// side's move out of it was left as the other side wrote it; (200170,
// 201274, 203020) one the other side renamed and then took out of the
// project it left stayed listed under its old name. And checks that
// counted wrongly: (40297) a side's changes written after the other's
// round began (it had left a 取消 unsaved) were not counted as touching
// what that round checks; (43137) a filter that
// both sides renamed, whose merge kept one side's name, was not known as
// one filter under the two sides' names, nor (203749) one the other side
// renamed again after it took this side's rename; (208164) a document's
// file renamed on one side, then on the other where another project
// listed it, was not looked for under its last name. And (4960) a
// document the other side listed under a name this side had given it
// before, which this side renamed again, lost the other side's move of it;
// and (6130) one listed in another project than its folder's, which the
// merge of the file of its folder's project renamed here first, lost the
// other side's move of it where it is listed; and (6209) an active
// project unavailable here (another project here had the name its file
// gave it) was written by the name given here after its file, also once
// the other side had renamed it.
// And checks that counted wrongly: (309241) a document moved into a filter
// that the other side renamed twice after it took this side's rename of
// it was not looked for under the other side's last name; (308262) one
// moved into a filter this side renamed inside a filter both renamed was
// not looked for under the other side's name for the outer filter;
// (302730) one moved into a filter this side had renamed, where the other
// side had written its version over that rename by 是, was not looked for
// under the name the other side's version gave the filter; (2002597) one
// moved into a filter this side renamed twice, whose first rename the
// other side took and renamed the filter from, was not looked for under
// the other side's name.
// And (405807, 600706, 801720, 1000934) a document the other side moved to
// another project and renamed there (that project's file written at once,
// the one it left not yet) was listed under its new name in the project it
// left too, by a save that took the other side's project file; and
// (407841) a dependency on a project of one name that the other side held
// as unavailable and removed passed to the other side's project of that
// name; and (1007079) a document this side renamed, whose rename a merge
// kept over the other side's removal of it (a move to a project this side
// did not hold), stayed there when the other side's version of another
// project listed it; and (1005922) two projects unavailable here in
// different filters were both named 不可用项目1; and (1605634) a document
// the other side added to a project, then moved to another and renamed
// there before it took the first out of its solution, came back under its
// old name, its file gone, with this side's merge of the first project's
// file. While those were mended these kept to the rules: (1202736,
// 1401637, 1401777, 1403613, 1405396, 1400847) a listing one side wrote
// by 是 after the other side renamed the document and moved it away, and
// (1402750) one the other side wrote so, stay where they were written,
// under the file's new name; and (3803324) a document this side moved into
// a project the other side did not know, which the other side then renamed
// in the project it left (its rename kept over the move there), stays where
// this side moved it.
// And checks that counted wrongly: (1205997) a document this side had
// moved to another project, which the files listed in the project it left
// too (the other side wrote its version of that file over the move by 是
// in an earlier round), was looked for in the project it was moved to
// only, where the merge kept it in the other; (1604554) a document the
// other side moved into a project and renamed there, whose project file
// this side wrote over by 是, was not let stay under its old name in the
// project it left, which this side took from the solution file later in
// that save; (2402293) a project this side renamed to a name that the
// other side's project carried when the other side's save took the file
// (its merge kept its own name and wrote it) was counted as lost once the
// other side had removed that project; (2602267) a filter this side
// renamed twice, whose first rename the other side took and renamed the
// filter from, was not known as one the other side renamed too.
// And (2604626) a check that named wrongly: a document this side moved into
// a filter it had made, where the other side's 是 had written a filter of
// its own holding that filter's documents in its place, goes to that filter,
// which the merge takes for the other side's rename of this side's.
// And checks that counted wrongly: (3600439) a project moved into a filter
// that the other side renamed twice, after a 是 of this side had written
// the filter's name back over an earlier rename of the other side's, was
// not looked for under the other side's last name; (3801136) a filter
// this side renamed from the first of the other side's names for it,
// which the other side renamed on from there again, was not known as one
// the other side renamed too.
// And (2404646) a document this side moved to another project, which the
// other side then renamed in the project it left, was listed there again
// under its new name where the merge of the project it went to followed
// the rename first; and checks that counted wrongly: (3001430) a document
// the other side moved and then renamed was taken for untouched, as this
// side knew it by the later name only; and (2803776) a document this side
// moved into its new project, which the other side, that never held it,
// wrote its solution file without by 是, was looked for there only, where
// the merge kept it in the project it came from under the other side's name.
// While the first was mended these kept to the rules: (944, 1120, 1295,
// 1946, 2526) a listing the other side wrote by 是 after this side's move
// was saved whole stays, also once this side renamed the document where it
// moved it.
// And (403243) a listing that the other side wrote by 是 after this side's
// move was saved whole, where this side's project file of the move was
// written after the other side renamed the document, was taken for one
// this side's unsaved move made and left out.
// And a check that counted wrongly: (4205626) a project moved into a filter
// whose outer filter this side renamed, while the other side renamed the
// filter itself, was not looked for under the two names together.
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
// move into a filter the other side renamed while it was empty): (119,
// 100063) a filter this side made, which the other side's 是 wrote over
// while it made an empty one of its own beside it, was taken for the other
// side's rename of it, and this side's move into it was not looked for
// there; (189) the same for a project moved into it; (200081) an empty
// filter this side renamed, taken so for the filter the other side renamed
// after its 是, whose name the merge kept: its rename was counted as lost;
// (501377, 600405) a document moved into an empty filter that the other
// side renamed, inside a filter that either side renamed, was not looked
// for under the names the renames of the two sides lead to one at a time;
// (800434) a document this side swapped the name of and then took out of
// the project (with the filter that held it), where the other side's merge
// took the swap onto the name of the document that stayed: the two were
// taken for one; (4004380) a project moved into a filter that this side
// made and wrote by 是 over the other side's empty filter, which the other
// side renamed, was not looked for in the filter the merge took for it;
// and (5323) names swapped by renames whose writes merged the other side's
// changes of that project file between them, which the checks cannot
// follow: a swap is played in a file the other side has not written since;
// and (12002408) a filter the other side made and filled beside an empty
// one it took out, which this side renamed, was taken for the other side's
// rename of it, and this side's name kept for both; and checks that
// counted wrongly: (20003113) a document moved into an empty filter both
// sides renamed, inside a filter this side renamed, was not looked for
// under the names five renames lead to; (24002201) a document the side that
// swapped its name moved afterwards; (30001179, 34002041) a document moved
// into an empty filter the other side took out while it made one empty
// filter beside it, which a merge takes for its rename of the one gone;
// (32002431, 32004307) an empty filter both sides renamed, where this side
// had taken the other side's rename of the filter around it between its own
// renames, was not known for the one the other side renamed, and the
// other's name kept by the merge was counted as this side's rename lost,
// and (32002431) a project this side moved into it later, which the merge
// put in the filter under the other side's next name for it, was not
// looked for there; (34001292) an empty filter this side renamed after moving what it held
// into another it renamed, which the other side renamed too: the files read
// as the renames the other way round, and the merge kept the other side's
// name for the one it took for the filter that side renamed; (42004181,
// 44002003) a project moved into an empty filter the other side took out
// while it made one beside it, which the files this side last knew did not
// hold, was looked for only where the files as the round began did not
// hold that new one either, and only where it was empty; and (44000682) an
// empty filter the other side took out beside one it made, of a name this
// side gave a filter of its own there, was taken for the other side's
// rename of it, whose name this side's filter had: the two filters of that
// name stayed apart; (40004738) a document this side moved inside its
// project, whose file the other side renamed in another project that it
// listed the file in after a 是 and wrote by 是 again, was not looked for
// there; (42004014) a document of one project's folder listed in
// another, which the other side renamed and took out of that other
// project: the merge of the folder's project file followed the rename to
// the entry first, which the merge of the file listing it then took for a
// rename of this side's kept over the other side's removal; (62001710) a
// document this side renamed, whose rename a merge kept over the other
// side's removal, which the other side had moved to another project and
// then took back into the first by a merge of its own, listing it in both:
// a later save here took the listing in the other project for the move and
// dropped this side's entry the other side had taken; (72000001) an empty
// filter of the solution that the other side took out beside one it made
// holding a new project was taken for its rename of it; and checks that
// counted wrongly: (64003799) an empty filter this side renamed that the
// other side never knew, beside one this side took out that the other side
// renamed, which the files read as this side's rename of the one taken
// out; (64001990) a project moved into an empty filter that the other side
// wrote over by 是 and then made one beside, inside a filter it renamed,
// which the files read as its rename of the one gone; (88001927) an empty
// filter this side renamed and then moved into it what another filter it
// renamed held, which the other side renamed too: the files read as the
// renames the other way round; (96001131) two documents the other side
// moved between filters and then swapped the names of, so that its project
// file came back byte for byte to the version this side knew: this side
// followed the names and kept the places the other side had changed;
// (100000029) a document listed in two projects, which this side renamed
// in one of them while the other side took it out of the other: the
// rename was taken for one of that other project's entry, and its stale
// entry there for one this side had added; (114000656) an active project
// taken from the other side that this side held as unavailable, by the
// name its file carried, which the other side renamed since: this side's
// 是 wrote the old name, which named no project; (134006513) a project the
// other side renamed into the name this side's rename of another project
// gave up, which the other side also renamed: the merge of the first kept
// this side's name when the second, merged later, still carried it; and a
// check that counted wrongly: (130002724) a document this side knows by
// the name the other side gave its file, which the other side had moved
// to another project in a round this side has not read since; and
// (166005994) a document the other side renamed twice, whose first rename
// this side followed before a save it cut short, listed twice by the
// next merge: once under the followed name, once under the second; and
// checks that counted wrongly: (160005114) a filter this side renamed
// inside one whose name the other side's 是 wrote back, kept under either
// side's name for its parent; (166002344) a document moved into a filter
// whose contents the other side moved into a new filter before renaming
// it, which the files read as its rename; (160003221) a document moved
// into a project the other side then took out of the solution, which
// stays where it was; (172000906) the same emptied filter where this side
// took out since what it had held: where the other side put it counts;
// and (170000593) a document this side moved into a project while the
// other side moved it into another and renamed it there: this side's entry
// waited for a merge of that other project's file to follow the rename,
// which knew nothing of it, and kept a name whose file was gone; and a
// check that counted wrongly: (192000094) a document this side renamed
// that the other side had moved to another project, which a merge here
// kept in both and the other side's next merge took out of the first:
// it ends where the other side moved it; and (244002282) a filter this
// side made inside one it renamed, which the other side's version lacked:
// the filter around it went when it held nothing else, and took this
// side's filter with it.
TEST(SolutionMergeSequence, SequencesWithTheLaterChangesThatOnceFailedKeepTheRules) {
    for (const uint32_t seed : {119u, 189u, 100063u, 200081u, 501377u, 600405u, 800434u, 4004380u, 5323u, 12002408u,
                                20003113u, 24002201u, 30001179u, 34002041u, 32002431u, 32004307u, 34001292u,
                                42004181u, 44002003u, 44000682u, 40004738u, 42004014u, 62001710u, 64003799u,
                                64001990u, 72000001u, 88001927u, 96001131u, 100000029u, 114000656u,
                                134006513u, 130002724u, 166005994u, 160005114u, 166002344u, 160003221u,
                                172000906u, 170000593u, 192000094u, 244002282u}) {
        CMergeSequence sequence(seed, false, kAllChanges);
        EXPECT_TRUE(sequence.Run(kMergeRounds)) << sequence.Failure();
    }
}

// Scripted first: the case that 否 once lost (the other side's rename of a
// project); then seeded random sequences.
TEST(SolutionMergeSequence, TwoModelsOnOneSolutionKeepTheRules) {
    const int64_t count = tessor_test::EnvNumber("TESSOR_MERGE_SEQUENCES", kMergeDefaultSequences);
    const int64_t seconds = tessor_test::EnvNumber("TESSOR_MERGE_SEQUENCE_SECONDS", 0);
    const uint32_t first_seed = uint32_t(tessor_test::EnvNumber("TESSOR_MERGE_SEQUENCE_SEED", 1));
    const bool verbose = count == 1;
    const auto start = std::chrono::steady_clock::now();
    int64_t runs = 0, operations = 0, questions = 0, failures = 0;
    std::string failed_lines;
    for (uint32_t seed = first_seed;; ++seed) {
        if (seconds > 0 ? std::chrono::steady_clock::now() - start >= std::chrono::seconds(seconds) : runs >= count)
            break;
        CMergeSequence sequence(seed, verbose);
        const bool passed = sequence.Run(kMergeRounds);
        ++runs;
        operations += sequence.Operations();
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
    std::printf("merge sequences: %lld run, %lld operations, %lld questions, %lld failed (seeds from %u)%s\n",
                (long long)runs, (long long)operations, (long long)questions, (long long)failures, first_seed,
                failed_lines.c_str());
}
