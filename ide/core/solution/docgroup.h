// Document groups (".qgrp"): a set of document files added to a project
// together, laid out in filters, with the documents or groups they depend
// on. The IDE only reads such files.
//
// A group file is a text property table read in file order (keys may
// repeat): "doc_format_version" (1), "name", "version", "author", "require",
// "explain", "dependence" (','-separated, may repeat), and pairs of
// "file.filter" (applies to the next "file.name" only) and "file.name".
// Paths that are not absolute are taken relative to the group file's folder.
#pragma once

#include <set>
#include <string>

#include "foundation/membuffer.h"

class CQFilter;
struct DOC_NAME_INDEX;

inline constexpr int kDocGroupFormatVersion = 1;

// Group files already read during one add (exact paths).
using CDocGroupVisitedSet = std::set<std::u16string>;

// Adds the group below the target filter: its files go into a filter named
// after the group (and the sub-filters the group names), every filter made
// here starting collapsed; then, when it added a file, its dependencies go
// into the target filter and dependent groups are read once each. Answers
// the group's filter, or null; messages go to `error`, and filters made
// before a failure stay. An item outside the solution's folder is listed
// as written and marked as a read-only link: the IDE never writes or
// deletes it.
CQFilter* gAddDocGroup(CQFilter* target, const std::u16string& group_path, CMemBuffer& error,
                       CDocGroupVisitedSet& visited);
// The same with an index of the project's documents that the caller keeps
// over several groups (each check is a look-up, so large groups add in
// near-linear time).
CQFilter* gAddDocGroup(CQFilter* target, const std::u16string& group_path, CMemBuffer& error,
                       CDocGroupVisitedSet& visited, DOC_NAME_INDEX& index);

// The group's summary for the group preview, or the reason it cannot be read.
void gDescribeDocGroupFile(const std::u16string& group_path, CMemBuffer& text);
