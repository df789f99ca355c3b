// The sample's start window class in a program document, in memory and as
// a file holds it (its comment is what the document tests edit).
#pragma once

#include <string>

#include "ide/core/documentcontract.h"
#include "progdoc/chunkrecord.h"
#include "progdoc/prgdocdata.h"
#include "progdoc/prgelement.h"

inline constexpr const char16_t* kSampleComment = u"程序启动时显示的窗口";

// The start window class of a program document (its second root element).
inline CPrgElement* StartWindowOf(CComQDocument* document) {
    auto* data = document ? static_cast<CPrgDocData*>(document->GetDocData(nullptr)) : nullptr;
    if (!data || data->GetRootGroup().GetCount() < 2) return nullptr;
    return data->GetRootGroup().GetElementAt(1);
}

// The comment of the start window as a file holds it.
inline std::u16string StoredComment(const std::u16string& path) {
    auto* doc = new CPrgDocData;
    std::u16string comment = u"(unreadable)";
    if (gLoadObjectFromFile(*doc, path.c_str()) && doc->GetRootGroup().GetCount() >= 2)
        comment = doc->GetRootGroup().GetElementAt(1)->GetCommentText();
    doc->Release();
    return comment;
}
