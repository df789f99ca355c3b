// Shared pieces of the solution-model tests: a temporary folder, a host
// with one fake project type, and helpers for stored files.
#pragma once

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "foundation/membuffer.h"
#include "foundation/textutil.h"
#include "ide/core/solution/qincomdoc.h"
#include "ide/core/solution/qsolution.h"
#include "platform/wtext.h"

namespace solution_test {

inline std::u16string U(const std::string& s) { return gUtf8ToUtf16(s); }
inline std::string N(const std::u16string& s) { return gUtf16ToUtf8(s); }

// A folder below /tmp removed with everything in it at the end.
class CTempDir {
public:
    CTempDir() {
        char pattern[] = "/tmp/tessor-sln-XXXXXX";
        root_ = mkdtemp(pattern);
        root_ += '/';
    }
    ~CTempDir() {
        std::error_code ignored;
        std::filesystem::remove_all(root_, ignored);
    }
    // root + relative path
    std::string Path(const std::string& rel = "") const { return root_ + rel; }
    std::u16string UPath(const std::string& rel = "") const { return U(Path(rel)); }

private:
    std::string root_;
};

inline std::string ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

inline void WriteBytes(const std::string& path, const std::string& bytes) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
}

// The stored form of a table file: FF FE, then UTF-16LE with every "\n"
// written as CR LF.
inline std::string StoredForm(const std::string& utf8_text) {
    std::u16string text;
    for (char16_t c : U(utf8_text)) {
        if (c == u'\n') text += u'\r';
        text += c;
    }
    std::string bytes = "\xFF\xFE";
    for (char16_t c : text) {
        bytes += char(c & 0xFF);
        bytes += char(c >> 8);
    }
    return bytes;
}

inline void WriteTableFile(const std::string& path, const std::string& utf8_text) {
    WriteBytes(path, StoredForm(utf8_text));
}

// The text of a stored table file (BOM dropped, CR LF kept), as UTF-8.
inline std::string StoredText(const std::string& path) {
    std::string bytes = ReadBytes(path);
    std::u16string text;
    for (size_t i = 2; i + 1 < bytes.size(); i += 2)
        text += char16_t(uint8_t(bytes[i]) | (uint8_t(bytes[i + 1]) << 8));
    return N(text);
}

inline void Touch(const std::string& path, const std::string& content = "x") { WriteBytes(path, content); }

inline const PROJECT_TYPE* FakeProjectType() {
    static const PROJECT_TYPE type = [] {
        PROJECT_TYPE t{};
        t.id = u"test.project.fake.1";
        t.version = u"1.0";
        t.template_path = u"Test/Fake";
        t.description = u"";
        t.doc_extension = u"qpg";
        t.bitmap_id = 1;
        return t;
    }();
    return &type;
}

// The program folder, the fake project type and an optional document table.
class CFakeSolutionHost : public ISolutionHost {
public:
    explicit CFakeSolutionHost(std::u16string program_folder) : program_folder_(std::move(program_folder)) {}
    std::u16string GetProgramFolder() override { return program_folder_; }
    const PROJECT_TYPE* FindProjectType(const char16_t* id) override {
        for (const PROJECT_TYPE* type : types)
            if (gVersionedNameSatisfies(type->id, id)) return type;
        return nullptr;
    }
    CQinComDocTable* GetOpenDocTable() override { return table; }
    void ReportMergeNote(const char16_t* text) override { notes.emplace_back(text); }

    std::vector<const PROJECT_TYPE*> types{FakeProjectType()};
    CQinComDocTable* table = nullptr;
    std::vector<std::u16string> notes;  // what the output pane would show

private:
    std::u16string program_folder_;
};

}  // namespace solution_test
