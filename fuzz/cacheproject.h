// Two program documents saved in a temporary project folder, the second
// using the first, and incremental compile runs over them as the compiler
// driver makes them: what the ".qobj" fuzz target reads and what the seed
// generator writes its seeds with.
#pragma once

#include <stdlib.h>
#include <sys/stat.h>

#include <memory>
#include <string>
#include <string_view>

#include "../tests/android/progbuilder.h"
#include "android/precompile/cacheform.h"
#include "android/precompile/compilecache.h"
#include "foundation/pathutil.h"
#include "platform/fileio.h"
#include "progdoc/chunkrecord.h"

namespace fuzz {

class CacheProject {
public:
    static constexpr int kDocuments = 2;

    CacheProject() {
        // in memory where there is such a folder: every run writes files
        char pattern[] = "/dev/shm/tessor-fuzz-qobj-XXXXXX";
        char fallback[] = "/tmp/tessor-fuzz-qobj-XXXXXX";
        const char* made = mkdtemp(pattern);
        if (!made) made = mkdtemp(fallback);
        if (!made) abort();
        root_ = gUtf8ToUtf16(made);
        project_ = root_ + u"/proj/";
        objects_ = root_ + u"/obj/";
        library_objects_ = root_ + u"/libobj/";
        const std::u16string_view outlines[kDocuments] = {
            u"package com.a\nclass public 数据\n  var public 整数 数量\n  var public 文本型 名称\n"
            u"  method public 整数 取数量()\n    返回(数量)",
            u"package com.b\nclass public 用户\n  var 数据 记录\n  var 整数 次数\n  method public 整数 合计()\n"
            u"    次数 = 记录.取数量()\n    如果(次数 > 1)\n      次数 = 次数 + 1\n    返回(次数)"};
        const char16_t* names[kDocuments] = {u"used.q", u"sub/user.q"};
        for (int i = 0; i < kDocuments; ++i) {
            paths_[i] = project_ + names[i];
            CMemBuffer folder;
            gCreateDirectoryPath(gGetDirectoryPart(paths_[i].c_str(), folder));
            CPrgDocData* doc = progbuilder::BuildDocument(outlines[i]);
            if (!gSaveObjectToFile(*doc, paths_[i].c_str())) abort();
            doc->Release();
        }
    }
    ~CacheProject() { gDeleteDirectoryTree(root_.c_str(), 0); }
    CacheProject(const CacheProject&) = delete;
    CacheProject& operator=(const CacheProject&) = delete;

    std::u16string ObjectFile(int i) const { return objects_ + paths_[i].substr(project_.size()) + u".qobj"; }

    // One incremental run over freshly loaded documents: the object files
    // that are valid are restored, the others are written again. Answers
    // how many documents were restored.
    int Run() {
        auto program = std::make_unique<TestProgram>();
        CCompilePreprocessor& context = program->context;
        context.request.project_type_id = u"zerin.android.project";
        context.request.project_folder = project_.c_str();
        context.request.object_folder = objects_.c_str();
        context.request.library_object_folder = library_objects_.c_str();
        context.request.debug_build = 1;
        CPrgDocData* loaded[kDocuments] = {};
        for (int i = 0; i < kDocuments; ++i) {
            auto* doc = new CPrgDocData;
            if (!gLoadObjectFromFile(*doc, paths_[i].c_str())) abort();
            PRG_DOC_ENTRY* entry = program->documents.Append(doc, i, paths_[i].c_str());
            struct stat st;
            stat(gNativePath(paths_[i]).c_str(), &st);
            entry->file_size = uint32_t(st.st_size);
            entry->time_low = 1000;
            loaded[i] = doc;
            doc->Release();
        }
        context.Run(nullptr, &program->holder);
        int restored = 0;
        for (CPrgDocData* doc : loaded)
            if (program->documents.IndexOf(doc) >= 0 && (doc->GetFlagWord() & PRG_DOC_EXCLUDED)) ++restored;
        return restored;
    }

    // An object file's bytes without the check word that closes it.
    std::string ReadObjectFile(int i) const {
        CMemBuffer bytes;
        const int64_t n = bytes.LoadFile(ObjectFile(i).c_str());
        if (n <= int64_t(sizeof(uint64_t))) return {};
        return std::string(reinterpret_cast<const char*>(bytes.GetData()), size_t(n) - sizeof(uint64_t));
    }
    // Writes an object file: the bytes and their check word.
    bool WriteObjectFile(int i, const uint8_t* data, size_t size) const {
        CMemBuffer bytes;
        bytes.Append(data, int64_t(size));
        const uint64_t check = gCacheCheckWord(data, int64_t(size));
        bytes.Append(&check, sizeof check);
        return gWriteFileAtomic(gNativePath(ObjectFile(i)), bytes.GetData(), size_t(bytes.GetLength()));
    }

private:
    std::u16string root_, project_, objects_, library_objects_;
    std::u16string paths_[kDocuments];
};

}  // namespace fuzz
