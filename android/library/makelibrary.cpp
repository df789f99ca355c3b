// droidlib OUTLINE DOCUMENT GROUP: writes the base class library document
// (read from its outline) and the document group that lists it.
#include <cstdio>
#include <fstream>
#include <sstream>

#include "android/library/outlinereader.h"
#include "foundation/stream.h"
#include "platform/wtext.h"
#include "progdoc/prgdocdata.h"

namespace {

// Keeps only what follows the last "/", and a path with none comes back whole: "out/base.doc"
// gives "base.doc". A backslash is not treated as a separator.
std::u16string FileName(const std::u16string& path) {
    size_t slash = path.find_last_of(u"/");
    return slash == std::u16string::npos ? path : path.substr(slash + 1);
}

// The group file: a UTF-16 property table with a byte-order mark.
bool WriteGroup(const std::u16string& path, const std::u16string& document_name) {
    // The text starts with U+FEFF and its lines end in CRLF. The byte count passed on is twice the
    // char16_t count, since each unit takes two bytes.
    std::u16string text = u"\uFEFF";
    text += u"; the base classes of Android projects\r\n";
    text += u"doc_format_version = 1\r\n";
    text += u"name = 安卓基本类\r\n";
    text += u"version = 1\r\n";
    text += u"explain = \"安卓项目的基本类: 窗口, 视图和基本窗口组件\"\r\n";
    text += u"file.name = \"" + document_name + u"\"\r\n";
    return gWriteWholeFile(path.c_str(), text.data(), int64_t(text.size() * 2));
}

}  // namespace

// Exit codes are 2 for a wrong argument count, 1 for any read, parse or write failure, and 0 once
// both files exist. The group file is written only after the document and names it by file name
// alone.
int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: droidlib OUTLINE DOCUMENT GROUP\n");
        return 2;
    }
    std::ifstream in(argv[1], std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "droidlib: cannot read %s\n", argv[1]);
        return 1;
    }
    std::stringstream content;
    content << in.rdbuf();
    std::string error;
    // The outline file is read as raw bytes and converted from UTF-8 before parsing.
    CPrgDocData* doc = gReadProgramOutline(gUtf8ToUtf16(content.str()), error);
    if (!doc) {
        std::fprintf(stderr, "droidlib: %s: %s\n", argv[1], error.c_str());
        return 1;
    }
    CMemBuffer bytes;
    bool saved = false;
    {
        // The stream lives in its own block, so it is destroyed before the buffer is read.
        CMemoryOutputStream stream(bytes);
        saved = doc->Save(stream) && stream.Close();
    }
    // The document is released whether saving worked or not, since only the bytes are needed from
    // here on.
    doc->Release();
    const std::u16string document_path = gUtf8ToUtf16(argv[2]);
    if (!saved || !gWriteWholeFile(document_path.c_str(), bytes.GetData(), bytes.GetLength())) {
        std::fprintf(stderr, "droidlib: cannot write %s\n", argv[2]);
        return 1;
    }
    if (!WriteGroup(gUtf8ToUtf16(argv[3]), FileName(document_path))) {
        std::fprintf(stderr, "droidlib: cannot write %s\n", argv[3]);
        return 1;
    }
    return 0;
}
