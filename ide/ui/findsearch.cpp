// The find bar's search: what is searched in which order, with which
// arguments, where the results go and what the user is told.
#include <QCheckBox>
#include <QComboBox>
#include <QPushButton>

#include "ide/core/documentcontract.h"
#include "ide/core/findsupport.h"
#include "ide/core/hostoutput.h"
#include "ide/core/solution/qdocfile.h"
#include "ide/core/solution/qincomdoc.h"
#include "ide/core/solution/qproject.h"
#include "ide/core/solution/qsolution.h"
#include "ide/core/solution/solutionpaths.h"
#include "ide/core/tessorapp.h"
#include "ide/core/viewercontract.h"
#include "ide/ui/doctemplate.h"
#include "ide/ui/documentopener.h"
#include "ide/ui/finddialog.h"
#include "ide/ui/mainframe.h"
#include "ide/ui/outputwnd.h"
#include "ide/ui/qtext.h"
#include "ide/ui/tessordoc.h"
#include "ide/ui/tessorview.h"
#include "platform/wformat.h"
#include "platform/wtext.h"

namespace {

// The headings take the find text through %s, and the summaries take the match count and the
// document count as %d. The texts starting with \a are the edge and not-found status messages,
// which go with a beep.
const char16_t kFindHeading[] = u"--- 正在查找文本\"%s\"";
const char16_t kReplaceHeading[] = u"--- 正在查找替换文本\"%s\"";
const char16_t kFindSummary[] = u"--- 匹配文本数目: %d    搜寻文件数目: %d";
const char16_t kReplaceSummary[] = u"--- 替换文本数目: %d    搜寻文件数目: %d";
const char16_t kEdgeStart[] = u"\a已经超过文档首部";
const char16_t kEdgeEnd[] = u"\a已经超过文档尾部";
const char16_t kFound[] = u"找到了\"%s\"的匹配文本";
const char16_t kNotFound[] = u"\a未找到所欲查找的文本\"%s\"";

IComDocFindReplace* FindInterfaceOf(CComQDocument* document) {
    return gQueryInterface<IComDocFindReplace>(document);
}

// Whether some document manager has a document type of that extension.
bool IsDocumentExtension(const std::vector<IComQDocManager*>& managers, const std::u16string& extension) {
    // A null manager is skipped. Each manager's type list is read up to the first entry whose
    // extension is null or empty, and extensions are compared with gTextICmp.
    for (IComQDocManager* manager : managers) {
        const DOC_TYPE* types = manager ? manager->GetDocumentTypes() : nullptr;
        for (const DOC_TYPE* type = types; type && type->extension && type->extension[0]; ++type)
            if (gTextICmp(type->extension, extension.c_str()) == 0) return true;
    }
    return false;
}

}  // namespace

// The case and word flags are written to the history settings before any early return, so the
// check boxes are remembered even for an update or an empty search.
void CMFindDialog::Search(int32_t mode, bool no_replace) {
    CTessorApp& core = frame_->Core();
    CQDHistorySetting& history = core.GetHistorySetting();
    history.find_case_match = match_case_->isChecked();
    history.find_word_match = whole_word_->isChecked();
    std::u16string text = gFromQString(find_->currentText());
    std::u16string replacement_text = gFromQString(replace_->currentText());
    std::u16string scope_text = gFromQString(scope_->currentText());
    // F3 passes no_replace, so the search only finds even when the replace box is checked.
    bool replacing = !no_replace && replace_mode_->isChecked();
    const char16_t* replacement = replacing ? replacement_text.c_str() : nullptr;
    int32_t options = (history.find_case_match ? kFindMatchCase : 0) | (history.find_word_match ? kFindWholeWord : 0);
    // Entry 0 of the content-type combo means no type filter (-1); any later entry n maps to type
    // n-1, so entry 2 searches type 1.
    int32_t type = content_type_->currentIndex() > 0 ? content_type_->currentIndex() - 1 : -1;
    int32_t scope = gFindScopeOfText(scope_text);

    CTessorView* view = frame_->GetActiveView();
    CTessorDoc* active = view ? view->GetDoc() : nullptr;
    CComQDocViewer* viewer = view ? view->GetViewer() : nullptr;
    IComDocFindReplace* current = FindInterfaceOf(active ? active->GetDocument() : nullptr);

    // Stepping needs the document scope, a find interface and a viewer. Because previous and next
    // return here otherwise, every other scope only ever runs MODE_ALL.
    bool stepping = scope == FIND_SCOPE_DOCUMENT && current && viewer;
    buttons_[0]->setEnabled(stepping);
    buttons_[1]->setEnabled(stepping);
    if ((mode == MODE_PREVIOUS || mode == MODE_NEXT) && !stepping) return;
    // An update only passes the settings to the active document, before the empty-text check and
    // without touching the histories.
    if (mode == MODE_UPDATE) {
        if (current) current->FindNext(text.c_str(), nullptr, MODE_UPDATE, options, type, viewer, nullptr);
        return;
    }
    if (mode != MODE_PREVIOUS && mode != MODE_NEXT && mode != MODE_ALL) return;
    if (text.empty()) return;
    // Histories grow only for real searches with non-empty text, and the replace history grows
    // only when replacing.
    AddHistory(history.find_history_finding, text);
    if (replacement) AddHistory(history.find_history_replacing, replacement_text);

    // The find-results page is cleared, shown and headed before any document is searched, so the
    // matches follow the heading.
    if (mode == MODE_ALL) {
        COutputWnd* output = frame_->GetOutputPane();
        int page = output->GetTargetPage(OUTPUT_PAGE_FIND_RESULTS);
        output->ClearPage(page);
        frame_->ShowOutputPane();
        output->ActivatePage(page);
        std::u16string heading = gFormatWideText(replacement ? kReplaceHeading : kFindHeading, text.c_str());
        core.OutputMessage(nullptr, u"", OUTPUT_PAGE_FIND_RESULTS, OUTPUT_KIND_PLAIN, heading.c_str(), -1, 0);
    }

    int64_t sum = 0;
    int64_t documents = 0;
    int32_t edge = 0;
    switch (scope) {
        case FIND_SCOPE_DOCUMENT:
            // Only MODE_ALL can get here without a viewer, since stepping needs one. It then
            // reports a summary of 0 matches in 0 documents.
            if (!viewer) {
                find_->setFocus(Qt::OtherFocusReason);
                Report(mode, text, replacement != nullptr, sum, documents, false);
                return;
            }
            // When replacing, a read-only active document is skipped, leaving both counts at zero.
            if (current && !(replacement && active->IsReadOnly())) {
                // Only this call receives the edge flag. In every other scope `edge` stays 0, so
                // no edge message is reported.
                sum += current->FindNext(text.c_str(), replacement, mode, options, type, viewer, &edge);
                ++documents;
            }
            break;
        case FIND_SCOPE_OPEN_DOCUMENTS: {
            std::vector<CTessorDoc*> open = frame_->Documents().GetDocuments();
            for (CTessorDoc* doc : open) {
                IComDocFindReplace* find = FindInterfaceOf(doc->GetDocument());
                CComQDocViewer* its_viewer = doc->GetViewer();
                // An open document needs both a find interface and a viewer; when replacing,
                // read-only documents are skipped too.
                if (!find || !its_viewer || (replacement && doc->IsReadOnly())) continue;
                sum += find->FindNext(text.c_str(), replacement, mode, options, type, its_viewer, nullptr);
                ++documents;
            }
            break;
        }
        default: {
            std::vector<std::u16string> paths;
            // Any scope other than project or solution is treated as a folder path. With no active
            // project, a closed solution or an empty folder text, `paths` stays empty and the
            // summary shows 0 and 0.
            if (scope == FIND_SCOPE_PROJECT || scope == FIND_SCOPE_SOLUTION) {
                std::vector<CQDocFile*> files;
                if (scope == FIND_SCOPE_PROJECT) {
                    if (CQProject* project = core.GetActiveProject()) project->CollectDocFiles(files);
                } else if (core.GetSolution().IsOpen()) {
                    core.GetSolution().GetRoot().CollectDocFiles(files);
                }
                for (CQDocFile* file : files) paths.push_back(file->GetPath());
            } else if (!scope_text.empty()) {
                AddHistory(history.find_history_dirs, scope_text);
                const std::vector<IComQDocManager*>& managers = core.GetPluginHost().GetDocManagers();
                // Only files whose extension belongs to some document type are collected.
                gCollectFolderFiles(
                    scope_text, [&managers](const std::u16string& ext) { return IsDocumentExtension(managers, ext); },
                    paths);
            }
            // The document count includes only files that SearchFile reports as searched. When
            // replacing, a file without a match is not counted.
            for (const std::u16string& path : paths)
                if (SearchFile(path, mode, text, replacement, options, type, scope, sum)) ++documents;
            break;
        }
    }

    // The focus goes back to the active view's window when there is one, otherwise to the find
    // box.
    if (QWidget* window = view ? view->GetViewerWindow() : nullptr) window->setFocus(Qt::OtherFocusReason);
    else find_->setFocus(Qt::OtherFocusReason);
    Report(mode, text, replacement != nullptr, sum, documents, edge != 0);
}

bool CMFindDialog::SearchFile(const std::u16string& path, int32_t mode, const std::u16string& text,
                              const char16_t* replacement, int32_t options, int32_t type, int32_t scope,
                              int64_t& sum) {
    CTessorApp& core = frame_->Core();
    // An open document is used as it is; any other file is loaded through
    // the table of opened documents, which names its path in the results
    // (so that a result line goes to it) and lets it go when nobody holds it.
    CQinComDoc* doc = nullptr;
    // The AddRef lets the single Release at the end serve an already open document as well.
    if (CTessorDoc* open = frame_->Opener().FindOpenDocument(path)) {
        doc = open->GetComDoc();
        if (doc) doc->AddRef();
    }
    if (!doc) {
        // A path without an extension is skipped and not counted.
        if (gExtensionOfPath(path).empty()) return false;
        // Any error text from opening is not used; the file is simply not searched.
        CMemBuffer error;
        doc = frame_->OpenDocs().FindOrOpen(path.c_str(), error);
        if (!doc) return false;
    }
    bool searched = false;
    CComQDocument* document = doc->GetDocument();
    if (IComDocFindReplace* find = FindInterfaceOf(document)) {
        if (!replacement) {
            // A find-only search runs without a viewer or an edge flag.
            sum += find->FindNext(text.c_str(), nullptr, mode, options, type, nullptr, nullptr);
            searched = true;
        } else if (!document->IsReadOnly() && find->FindAll(text.c_str(), options, type)) {
            // Replacing works in a view of the document.
            CQProject* project = scope == FIND_SCOPE_PROJECT ? core.GetActiveProject() : nullptr;
            bool already_open = false;
            CTessorDoc* shown =
                frame_->Opener().OpenDocumentWithPlugin(project, path.c_str(), true, &already_open, false, false);
            CComQDocViewer* viewer = shown ? shown->GetViewer() : nullptr;
            IComDocFindReplace* its = shown ? FindInterfaceOf(shown->GetDocument()) : nullptr;
            if (viewer && its) {
                sum += its->FindNext(text.c_str(), replacement, mode, options, type, viewer, nullptr);
                searched = true;
            }
            // A document opened just for this without a viewer is closed again. A shown document
            // with a viewer stays open, replacements included.
            if (shown && !already_open && !viewer) shown->Close();
        }
    }
    doc->Release();
    return searched;
}

void CMFindDialog::Report(int32_t mode, const std::u16string& text, bool replacing, int64_t sum, int64_t documents,
                          bool edge_reached) {
    CTessorApp& core = frame_->Core();
    if (mode == MODE_ALL) {
        std::u16string summary =
            gFormatWideText(replacing ? kReplaceSummary : kFindSummary, int32_t(sum), int32_t(documents));
        core.OutputMessage(nullptr, u"", OUTPUT_PAGE_FIND_RESULTS, OUTPUT_KIND_PLAIN, summary.c_str(), -1, 0);
        return;
    }
    gReportFindResult(core, mode, text, sum, edge_reached);
}

void gReportFindResult(CTessorApp& core, int32_t mode, const std::u16string& text, int64_t sum, bool edge_reached) {
    if (edge_reached) {
        // An edge reached outranks found or not found. Only kFindModePrevious gives the start
        // message; any other mode gives the end message.
        core.SetStatusText(mode == kFindModePrevious ? kEdgeStart : kEdgeEnd);
        return;
    }
    // Any non-zero sum counts as found.
    std::u16string message = gFormatWideText(sum != 0 ? kFound : kNotFound, text.c_str());
    core.SetStatusText(message.c_str());
}
