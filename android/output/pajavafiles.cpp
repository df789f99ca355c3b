// The Java files of one program document: one per top-level class, from the
// class generator, and the user's own classes that the document carries as
// inline Java text; each with its line tags in the debug information.
#include <cerrno>
#include <algorithm>
#include <system_error>
#include <thread>

#include "android/output/paoutputgen.h"
#include "android/messages/pamessages.h"
#include "android/precompile/messageouter.h"
#include "android/precompile/debuginfo.h"
#include "foundation/membuffer.h"
#include "foundation/namecheck.h"
#include "foundation/pathutil.h"
#include "platform/cpus.h"
#include "platform/wformat.h"
#include "platform/wtext.h"
#include "progdoc/prgdocdata.h"
#include "progdoc/prgdoclist.h"
#include "progdoc/prgelement.h"

namespace {

// Inline code is a comment element whose line is raw text. Such lines carry the document's own
// Java source.
bool IsInlineCode(const CPrgElement* e) { return e && e->GetType() == PRG_COMMENT && e->IsRawTextLine(); }

// Each name becomes one "import name;" line ended by "\r\n".
std::u16string ImportLines(const std::vector<std::u16string>& imports) {
    std::u16string out;
    for (const std::u16string& name : imports) out += u"import " + name + u";\r\n";
    return out;
}

void AddUnique(std::vector<std::u16string>& list, const std::u16string& name) {
    if (std::find(list.begin(), list.end(), name) == list.end()) list.push_back(name);
}

// Does nothing without a sink. A message with no argument is formatted with the empty text.
void ReportTo(IMessageOuter* const* sink, CPrgElement* element, int32_t number, const char16_t* arg = nullptr) {
    if (!sink || !*sink) return;
    std::u16string text;
    gFormatWide(text, gGetBuildMessageText(number), arg ? arg : u"");
    (*sink)->OutputMessage(element, gGetBuildMessageKind(number), text.c_str());
}

// Keeps what one class's generation reports, for its turn.
template <typename MESSAGE>
class CMessageKeeper final : public IMessageOuter {
public:
    // Holds the caller's vector by reference, so the vector must outlive the keeper. The messages
    // are replayed only if the class's text is used in its turn.
    explicit CMessageKeeper(std::vector<MESSAGE>& list) : list_(list) {}
    intptr_t OutputMessage(CPrgElement* element, int32_t kind, const char16_t* text) override {
        list_.push_back({element, kind, text ? text : u""});
        return 0;
    }

private:
    std::vector<MESSAGE>& list_;
};

bool IsNameUnit(char16_t c) { return gIsNameChar(c); }

// After a keyword at p (length n): true when the keyword stands alone.
bool KeywordAt(const char16_t* p, const char16_t* word, const char16_t* begin) {
    // The word matches only when it is at p and no name character stands before it (looking back
    // no further than begin) or after it. So "imports" or "reimport" do not count as "import".
    const size_t n = gTextLen(word);
    if (std::u16string_view(p).substr(0, n) != word) return false;
    if (p > begin && IsNameUnit(p[-1])) return false;
    return !IsNameUnit(p[n]);
}

}  // namespace

// Scans the inline code lines that follow element 0, the package line, and collects their import
// names. Block comments may span lines and nest. A "//" ends a line's scan. A package keyword is
// reported 111 and ends only that line. The return value is the index of the first element that is
// not inline code or that holds other code: for [package, "import a.b;", "class X {"] it is 2.
int64_t gCollectInlineImports(IMessageOuter* const* sink, CPrgElement* const* elements, int64_t count,
                              std::vector<std::u16string>& imports) {
    int64_t comment_depth = 0;
    CPrgElement* comment_opened = nullptr;
    int64_t index = 1;
    for (; index < count; ++index) {
        CPrgElement* element = elements[index];
        if (!IsInlineCode(element)) break;
        const char16_t* begin = element->GetRawText(true);
        const char16_t* p = begin;
        bool other = false;
        while (*p && !other) {
            if (comment_depth > 0) {
                if (p[0] == u'*' && p[1] == u'/') --comment_depth, p += 2;
                else if (p[0] == u'/' && p[1] == u'*') ++comment_depth, p += 2;
                else ++p;
                continue;
            }
            if (*p <= u' ') {
                ++p;
            } else if (p[0] == u'/' && p[1] == u'*') {
                comment_depth = 1;
                comment_opened = element;
                p += 2;
            } else if (p[0] == u'/' && p[1] == u'/') {
                break;
            } else if (KeywordAt(p, u"package", begin)) {
                ReportTo(sink, element, 111);
                break;
            } else if (KeywordAt(p, u"import", begin)) {
                p += 6;
                while (*p && *p <= u' ') ++p;
                const char16_t* end = gSkipJavaImportName(p);
                if (!end) {
                    // A name that cannot be read is reported 105 with the rest of the line, and
                    // the line's scan ends.
                    ReportTo(sink, element, 105, p);
                    break;
                }
                const std::u16string name(p, size_t(end - p));
                p = end;
                while (*p && *p <= u' ') ++p;
                // A missing ';' is reported 106, but the name is still added.
                if (*p == u';') ++p;
                else ReportTo(sink, element, 106);
                AddUnique(imports, name);
            } else {
                other = true;
            }
        }
        if (other) break;
    }
    // An unclosed comment is reported once, at the element where the outermost comment was opened.
    if (comment_depth > 0) ReportTo(sink, comment_opened, 108);
    return index;
}

// The path is folder + name + ".java". With java_writer_ the file is queued and counts as written,
// while a direct write that fails returns false. Line tags go to the debug information only when
// there are lines, debug information is present and tags are 8 bytes, which AppendLines reads as
// uint64_t values.
bool CPAOutputGenerator::WriteJavaFile(const CLineTaggedText& text, const std::u16string& class_name,
                                       const std::u16string& folder, const std::u16string& package,
                                       CPrgDocData* document) {
    const std::u16string path = folder + class_name + u".java";
    if (java_writer_) java_writer_->WriteUtf8File(text.GetTextBuffer().GetText(), path.c_str(), nullptr);
    else if (!gWriteUtf8File(text.GetTextBuffer().GetText(), path.c_str(), input_.sink, nullptr)) return false;
    if (text.GetLineCount() == 0 || !input_.debug_info || text.GetTagSize() != 8) return true;
    std::u16string document_path;
    if (input_.documents) {
        const int64_t index = input_.documents->IndexOf(document);
        // A document that is not in the input list gives an empty document path for the debug
        // document name.
        if (index >= 0) document_path = input_.documents->GetAt(index)->GetPath();
    }
    CMemBuffer name;
    gMakeDebugDocumentName(input_.debug_info->GetProjectFolder(), document_path.c_str(), name);
    if (CResultSourceFileDebugInfo* record =
            input_.debug_info->GetResultFileDebugInfo(package.c_str(), path.c_str(), name.GetText()))
        record->AppendLines(static_cast<const uint64_t*>(text.GetTagAt(0)), text.GetLineCount());
    return true;
}

namespace {

// The package line of a document's Java files: its first element, when no
// other element is a package line; null otherwise.
CPrgElement* PlacedPackage(CPrgElementGroup& root) {
    const int64_t count = root.GetCount();
    if (count == 0 || root.GetElementAt(0)->GetType() != PRG_PACKAGE) return nullptr;
    for (int64_t i = 1; i < count; ++i)
        if (root.GetElementAt(i)->GetType() == PRG_PACKAGE) return nullptr;
    return root.GetElementAt(0);
}

std::u16string OutputNameOf(const CPrgElement* element) {
    const CPrgElementCompilingData* data = element->GetCompilingData();
    return data ? data->output_name.GetText() : u"";
}

// The elements of a document's root group, in order.
std::vector<CPrgElement*> RootElements(CPrgElementGroup& root) {
    std::vector<CPrgElement*> elements(static_cast<size_t>(root.GetCount()), nullptr);
    for (size_t i = 0; i < elements.size(); ++i) elements[i] = root.GetElementAt(int64_t(i));
    return elements;
}

// A top-level class that gets a Java file of its own (a constant class
// gets none).
bool GetsJavaFile(const CPrgElement* element) {
    const CPrgElementCompilingData* data = element->GetCompilingData();
    return element->GetType() == PRG_CLASS && data && data->const_class_type == -1;
}

// The folder of a package's Java files below `src`, with a separator at its end.
std::u16string PackageFolder(const std::u16string& src, const std::u16string& package_name) {
    // "com.ex.app" gives src_ followed by "com/ex/app/".
    std::u16string folder = src;
    for (char16_t c : package_name) folder += c == u'.' ? u'/' : c;
    folder += u'/';
    return folder;
}

}  // namespace

// Generates ahead of time, side by side, the text of each class that needs no window writers. The
// start class, window classes and classes whose direct base is a window class are left for their
// turn. input_.sink is restored below with no return in between, so the sink is always put back.
void CPAOutputGenerator::PrepareDocumentJavaFiles() {
    texts_ahead_.clear();
    // A preview run builds a small program, and the previewed class is the
    // preview writer's.
    if (!input_.documents || input_.preview || (input_.preview_class && input_.preview_class[0])) return;
    struct CLASS_JOB {
        CPrgElement* cls;
        CPrgElement* package;
        std::vector<std::u16string> imports;
    };
    std::vector<CLASS_JOB> jobs;
    std::vector<std::u16string> folders;
    // The imports as the documents' turns read them; what they report is
    // given there.
    IMessageOuter* const* sink = input_.sink;
    input_.sink = nullptr;
    for (int64_t d = 0; d < input_.documents->GetCount(); ++d) {
        CPrgElementGroup& root = input_.documents->GetAt(d)->doc->GetRootGroup();
        CPrgElement* const package = PlacedPackage(root);
        if (!package) continue;
        const std::u16string package_name = OutputNameOf(package);
        if (!gIsFullDottedName(package_name.c_str())) continue;
        folders.push_back(PackageFolder(src_, package_name));
        std::vector<std::u16string> imports;
        ReadImportList(package, imports);
        const std::vector<CPrgElement*> elements = RootElements(root);
        gCollectInlineImports(nullptr, elements.data(), int64_t(elements.size()), imports);
        for (CPrgElement* cls : elements) {
            // The classes left out here need the layout binding, which writes to the generator, so
            // they are generated only in their document's turn.
            if (!GetsJavaFile(cls) || cls == input_.start_class || IsWindowClass(cls)) continue;
            const CPrgElement* base = cls->GetCompilingData()->base_class;
            if (base && IsWindowClass(base)) continue;
            CLASS_JOB job{cls, package, imports};
            ReadImportList(cls, job.imports);
            jobs.push_back(std::move(job));
        }
    }
    input_.sink = sink;
    // The package folders are made meanwhile, before any file is written
    // beside them: on some file systems each new folder waits on the files
    // being made, and a document's turn waits on its folder. One that
    // cannot be made is tried again in its turn, which reports it.
    std::thread folder_maker;
    // folders is captured by reference, so the thread is joined at the method's end, while folders
    // still lives. If the thread cannot be started, the folders are made right away on this
    // thread.
    auto make_folders = [this, &folders] {
        for (const std::u16string& folder : folders) MakeOutputFolder(folder);
    };
    try {
        folder_maker = std::thread(make_folders);
    } catch (const std::system_error&) {
        make_folders();
    }
    std::vector<std::unique_ptr<CLASS_TEXT_AHEAD>> texts(jobs.size());
    // Each job writes only its own texts[k] slot and uses its own keeper and counter. The
    // generator is read through a const reference. Each class's temporary numbering starts at 1.
    gForEachSideBySide(jobs.size(), kBuildStepWorkers, [&](size_t k, size_t) {
        CLASS_JOB& job = jobs[k];
        auto ahead = std::make_unique<CLASS_TEXT_AHEAD>();
        CMessageKeeper<KEPT_MESSAGE> keeper(ahead->messages);
        IMessageOuter* const holder = &keeper;
        int64_t counter = 1;
        ahead->generated = gGenerateJavaClassTextAside(*this, job.cls, job.package, job.imports, &holder, &counter,
                                                       ahead->text);
        // A counter that ends at 4 means the class used 3 temporaries, numbered 1 to 3.
        ahead->temporaries = counter - 1;
        ahead->imports = std::move(job.imports);
        texts[k] = std::move(ahead);
    });
    for (size_t k = 0; k < jobs.size(); ++k) texts_ahead_[jobs[k].cls] = std::move(texts[k]);
    if (folder_maker.joinable()) folder_maker.join();
}

// The entry is removed whether or not it is used, so a class is looked up once. The text is
// refused when its generation failed, when its imports differ from the turn's, or when it used
// temporaries and name_counter is no longer 1. When it is taken, its kept messages are replayed
// and the counter moves past its temporaries: 3 temporaries move it from 1 to 4.
std::unique_ptr<CPAOutputGenerator::CLASS_TEXT_AHEAD> CPAOutputGenerator::TakeClassTextAhead(
    CPrgElement* cls, const std::vector<std::u16string>& imports) {
    const auto it = texts_ahead_.find(cls);
    if (it == texts_ahead_.end()) return nullptr;
    std::unique_ptr<CLASS_TEXT_AHEAD> ahead = std::move(it->second);
    texts_ahead_.erase(it);
    // Numbered from 1, its temporaries are right only while the numbering
    // is there still; otherwise the class is generated again in its turn.
    if (!ahead->generated || ahead->imports != imports || (ahead->temporaries > 0 && name_counter != 1))
        return nullptr;
    if (input_.sink && *input_.sink)
        for (const KEPT_MESSAGE& message : ahead->messages)
            (*input_.sink)->OutputMessage(message.element, message.kind, message.text.c_str());
    name_counter += ahead->temporaries;
    return ahead;
}

// Checks, in order, for one package line (else 75), a full dotted package name (else 209) and the
// package folder (else 84). It then writes a file for each class and finally the user's inline
// Java classes that follow the import block.
void CPAOutputGenerator::GenerateDocumentJavaFiles(int64_t document_index) {
    PRG_DOC_ENTRY* entry = input_.documents->GetAt(document_index);
    CPrgElementGroup& root = entry->doc->GetRootGroup();
    const int64_t count = root.GetCount();
    if (count == 0) return;
    CPrgElement* package = PlacedPackage(root);
    if (!package) {
        Report(root.GetElementAt(0), 75, int32_t(2));
        return;
    }
    const std::u16string package_name = OutputNameOf(package);
    if (!gIsFullDottedName(package_name.c_str())) {
        Report(package, 209, package_name.c_str());
        return;
    }
    std::vector<std::u16string> imports;
    ReadImportList(package, imports);
    const std::u16string folder = PackageFolder(src_, package_name);
    if (!MakeOutputFolder(folder)) {
        // errno is read right after the failed MakeOutputFolder call, before any other call can
        // change it.
        ReportWithReason(package, 84, errno, folder.c_str());
        return;
    }

    const std::vector<CPrgElement*> elements = RootElements(root);
    // The inline import lines are read here with reporting on. They are not written as code,
    // because the scan for user classes starts after them.
    const int64_t after_imports = gCollectInlineImports(input_.sink, elements.data(), count, imports);

    for (CPrgElement* cls : elements) {
        if (!GetsJavaFile(cls)) continue;
        const CPrgElementCompilingData* data = cls->GetCompilingData();
        // Window classes need both the LinearLayout and FrameLayout settings. Without them, window
        // classes get no file, and 151 is reported only once per generator.
        if (IsWindowClass(cls) && (!list_setting_ || !frame_setting_)) {
            if (!reported_151_) Report(cls, 151);
            reported_151_ = true;
            continue;
        }
        // the package's imports, then the class's own
        std::vector<std::u16string> class_imports = imports;
        ReadImportList(cls, class_imports);
        const std::unique_ptr<CLASS_TEXT_AHEAD> ahead = TakeClassTextAhead(cls, class_imports);
        CLineTaggedText generated(8);
        // When the ahead-of-time text is refused, the class is generated now. A class whose
        // generation fails gets no file and is not added as a component.
        if (!ahead && !gGenerateJavaClassText(*this, cls, package, class_imports, generated)) continue;
        WriteJavaFile(ahead ? ahead->text : generated, data->output_name.GetText(), folder, package_name, entry->doc);
        AddComponent(cls);
    }

    // The scan starts at the first element after the import block, and never before 1, so the
    // package line is never scanned. WriteUserJavaFiles returns the index past each run of inline
    // code lines.
    for (int64_t i = std::max<int64_t>(after_imports, 1); i < count;) {
        if (IsInlineCode(elements[size_t(i)]))
            i = WriteUserJavaFiles(elements.data(), count, i, package_name, folder, entry->doc, imports);
        else
            ++i;
    }
}

// Joins a run of inline code lines into one text, with "\r\n" after each line. It then scans
// comments, literals, the class keyword and braces. Each class whose braces balance is written as
// its own file named after the class, headed by the package line and the document's imports. Text
// left outside any class is reported 67 at the end.
int64_t CPAOutputGenerator::WriteUserJavaFiles(CPrgElement* const* elements, int64_t count, int64_t start,
                                               const std::u16string& package, const std::u16string& folder,
                                               CPrgDocData* document, const std::vector<std::u16string>& imports) {
    // The joined text, one line per element, and each line's element.
    std::u16string text;
    std::vector<size_t> line_starts;
    std::vector<CPrgElement*> line_elements;
    int64_t end = start;
    for (; end < count && IsInlineCode(elements[end]); ++end) {
        line_starts.push_back(text.size());
        line_elements.push_back(elements[end]);
        text += elements[end]->GetRawText(true);
        text += u"\r\n";
    }
    // Maps a text offset to the element of its line. With line starts {0, 12, 30}, both offset 12
    // and offset 15 give upper_bound index 2, and so element 1.
    auto element_at = [&](size_t offset) {
        size_t line = std::upper_bound(line_starts.begin(), line_starts.end(), offset) - line_starts.begin();
        return line_elements[line == 0 ? 0 : line - 1];
    };
    const std::u16string import_lines = ImportLines(imports);

    size_t chunk = 0;        // where the current class's text starts
    size_t pos = 0;
    int64_t comment_depth = 0;
    size_t comment_at = 0;
    bool named = false;
    bool dropped = false;  // the current class is not written; its braces still count
    int64_t depth = 0;
    std::u16string class_name;
    size_t unnamed_line_end = 0;  // past the line of the last class refused for its name
    // Drops the current class and everything from chunk to the end of the current line. The depth
    // is reset so that later braces are counted afresh.
    auto drop_line = [&]() {  // the current class is dropped up to the end of the line
        size_t eol = text.find(u"\r\n", pos);
        pos = chunk = eol == std::u16string::npos ? text.size() : eol + 2;
        named = false;
        dropped = false;
        depth = 0;
    };
    while (pos < text.size()) {
        const char16_t c = text[pos];
        if (comment_depth > 0) {
            if (c == u'*' && pos + 1 < text.size() && text[pos + 1] == u'/') --comment_depth, pos += 2;
            else if (c == u'/' && pos + 1 < text.size() && text[pos + 1] == u'*') ++comment_depth, pos += 2;
            else ++pos;
            continue;
        }
        if (c == u'/' && pos + 1 < text.size() && text[pos + 1] == u'*') {
            comment_depth = 1;
            comment_at = pos;
            pos += 2;
        } else if (c == u'/' && pos + 1 < text.size() && text[pos + 1] == u'/') {
            // pos stops at the "\r\n", not past it.
            size_t eol = text.find(u"\r\n", pos);
            pos = eol == std::u16string::npos ? text.size() : eol;
        } else if (c == u'"' || c == u'\'') {
            // A backslash skips the next character. A literal must close on its own line, and an
            // unclosed one is reported 101 for '"' and 102 for '\''.
            size_t q = pos + 1;
            while (q < text.size() && text[q] != c && text[q] != u'\r' && text[q] != u'\n') q += text[q] == u'\\' ? 2 : 1;
            if (q >= text.size() || text[q] != c) {
                ReportTo(input_.sink, element_at(pos), c == u'"' ? 101 : 102);
                // Inside a class body the class is only marked as dropped and the scan goes on at
                // the end of the line. The depth is kept, so that the class's closing braces still
                // match.
                if (named && depth > 0) {
                    // inside a class body: the class goes, but its closing
                    // braces are no strays
                    dropped = true;
                    size_t eol = text.find(u"\r\n", pos);
                    pos = eol == std::u16string::npos ? text.size() : eol;
                } else {
                    drop_line();
                }
                continue;
            }
            pos = q + 1;
        } else if ((!named || (dropped && depth == 0)) && KeywordAt(text.c_str() + pos, u"class", text.c_str())) {
            if (named) {
                // A class dropped for its name, whose body never began: the
                // next class starts on its own line.
                const size_t line = text.rfind(u"\r\n", pos);
                chunk = line == std::u16string::npos ? 0 : line + 2;
                dropped = false;
            }
            size_t p = pos + 5;
            while (p < text.size() && text[p] <= u' ') ++p;
            const char16_t* name_end = gSkipJavaClassName(text.c_str() + p);
            // A name that cannot be read is reported 107.
            if (!name_end) {
                ReportTo(input_.sink, element_at(pos), 107, text.c_str() + p);
                // The class is not written; its body, on this line or a
                // later one, still counts its braces, so that its closing
                // brace is no stray.
                named = true;
                dropped = true;
                depth = 0;
                pos = p;
                const size_t eol = text.find(u"\r\n", pos);
                unnamed_line_end = eol == std::u16string::npos ? text.size() : eol + 2;
                continue;
            }
            class_name.assign(text.c_str() + p, name_end);
            named = true;
            pos = size_t(name_end - text.c_str());
        } else if (named && c == u'{') {
            ++depth;
            ++pos;
        } else if (c == u'}') {
            // A '}' at depth 0 is reported 109 as a stray and skipped.
            if (depth == 0) {
                ReportTo(input_.sink, element_at(pos), 109);
                ++pos;
                continue;
            }
            ++pos;
            // A dropped class's text is discarded, and the next class's text starts right after
            // its closing brace.
            if (--depth == 0 && dropped) {
                chunk = pos;
                named = false;
                dropped = false;
            } else if (depth == 0) {
                // A whole class: package line, imports, the text.
                CLineTaggedText out(8);
                // Line breaks left after the previous class are skipped. The header is tagged with
                // the element of the class's first line.
                size_t first = chunk;
                while (first < pos && (text[first] == u'\r' || text[first] == u'\n')) ++first;
                const uint64_t head_tag = element_at(first)->GetId();
                std::u16string head = u"\r\npackage " + package + u";\r\n\r\n";
                if (!import_lines.empty()) head += import_lines + u"\r\n";
                out.AppendLines(8, head.c_str(), 0, &head_tag);
                size_t line_begin = first;
                while (line_begin < pos) {
                    size_t eol = text.find(u"\r\n", line_begin);
                    // The last line is cut at the closing brace. In "class A { } class B {", A's
                    // file ends at "}" and B's text starts after it.
                    size_t line_end = std::min(eol == std::u16string::npos ? text.size() : eol, pos);
                    const uint64_t tag = element_at(line_begin)->GetId();
                    out.AppendLines(8, text.substr(line_begin, line_end - line_begin).c_str(), 0, &tag);
                    // The next line starts after the "\r\n". Once the closing brace is reached,
                    // line_begin stops at pos.
                    line_begin = line_end == pos ? pos : line_end + 2;
                }
                WriteJavaFile(out, class_name, folder, package, document);
                chunk = pos;
                named = false;
            }
        } else {
            ++pos;
        }
    }
    // At the end, an unclosed comment is reported 108 where it opened, and an unfinished class
    // body is reported 110 unless the class was dropped. Otherwise any text left after the last
    // class that is not blank is reported 67, starting with a line break when it spans lines.
    if (comment_depth > 0) ReportTo(input_.sink, element_at(comment_at), 108);
    else if (depth > 0) {
        if (!dropped) ReportTo(input_.sink, element_at(chunk), 110);
    } else {
        // A class refused for its name, with no body after it, goes with its line.
        if (named && dropped) chunk = std::max(chunk, unnamed_line_end);
        std::u16string rest = text.substr(std::min(chunk, text.size()));
        size_t b = 0, e = rest.size();
        while (b < e && rest[b] <= u' ') ++b;
        while (e > b && rest[e - 1] <= u' ') --e;
        if (b < e) {
            rest = rest.substr(b, e - b);
            if (rest.find(u'\n') != std::u16string::npos) rest = u"\r\n" + rest;
            ReportTo(input_.sink, element_at(chunk + b), 67, rest.c_str());
        }
    }
    // Returns the index after the run, for the caller's loop.
    return end;
}
