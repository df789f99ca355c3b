// The keys that the stored forms of solution and project files hold.
//
// A solution file holds "doc_format_version", "name", the solution's
// settings group under "property", the workspace state under "history" and
// the root filter under "root_filter"; a project file holds
// "doc_format_version", "project_identifier", the project plug-in's options
// under "settings" and the project's tree under "root_filter". A filter
// holds "collapsed", "type", "name", "files.num_files",
// "child_filter.num_child_filters", its documents as "files.file<i>" (i
// from 1 to the count: "file_name" and the document's settings group) and
// its children as "child_filter.filter<j>" (a plain filter's form, or a
// project entry: "project_file_name", "build_order", "projects_dependent",
// "type"). The rows of a block ("root_filter {", "files {") are keys of
// their own with no value. What is below "history" and "settings" belongs
// to others and may be anything.
//
// Any other key is damage (a key with a byte changed, a number cut off): a
// reader that took the file would leave its value out, and the next save
// would drop it.
#pragma once

#include <string>

class CTextPropertyTable;

enum class StoredFileForm { kSolution, kProject };

// The key of a row of the table that the file's form does not hold;
// empty when every row's key is one it holds. Of several, a key whose last
// part is no name of the form (a changed one) before one that the form
// holds elsewhere (a row of an entry whose "type" was changed), then the
// one on the earliest line.
std::u16string gFindUnknownStoredKey(const CTextPropertyTable& table, StoredFileForm form);

// The message for such a row, with the file and the row's line when the
// table was read with its rows' lines.
std::u16string gUnknownStoredKeyMessage(const CTextPropertyTable& table, const std::u16string& key);
