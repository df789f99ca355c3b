#include "ide/core/solution/storedkeys.h"

#include <cstdint>
#include <set>
#include <string_view>

#include "foundation/textproptable.h"
#include "ide/core/solution/qfilter.h"
#include "ide/core/solution/solutionsettings.h"

namespace {

using KeyText = std::u16string_view;

// The item keys of a settings group, as its rows name them.
std::set<std::u16string, std::less<>> GroupItemKeys(CEditingPropTable& group) {
    CUniqueTextPropertyTable items;
    group.SaveToTable(u"", items, false);
    std::set<std::u16string, std::less<>> keys;
    for (int64_t i = 0; i < items.GetCount(); ++i) keys.insert(items.GetKeyAt(i));
    return keys;
}

const std::set<std::u16string, std::less<>>& SolutionItemKeys() {
    static const auto keys = [] {
        CQSolutionSetting group(nullptr);
        return GroupItemKeys(group);
    }();
    return keys;
}

const std::set<std::u16string, std::less<>>& DocFileItemKeys() {
    static const auto keys = [] {
        CQDocFileSetting group;
        return GroupItemKeys(group);
    }();
    return keys;
}

// Whether the settings group's rows hold the key (`block`: also as the
// row of a block that holds its items, "settings {").
bool GroupHolds(const std::set<std::u16string, std::less<>>& items, KeyText key, bool block) {
    if (items.contains(key)) return true;
    if (!block) return false;
    for (const std::u16string& item : items)
        if (item.size() > key.size() && item.starts_with(key) && item[key.size()] == u'.') return true;
    return false;
}

// Takes `head` and the '.' after it off the front of `key`; false when the
// key does not begin so. `head` alone leaves `key` empty.
bool TakeHead(KeyText& key, KeyText head) {
    if (!key.starts_with(head)) return false;
    if (key.size() == head.size()) {
        key = KeyText();
        return true;
    }
    if (key[head.size()] != u'.') return false;
    key.remove_prefix(head.size() + 1);
    return true;
}

// Takes "<word><n>" off the front of `key` (n written as the writer writes
// it, from 1 to `count`); `n` gets it.
bool TakeNumbered(KeyText& key, KeyText word, int64_t count, int64_t& n) {
    if (!key.starts_with(word)) return false;
    size_t end = word.size();
    while (end < key.size() && key[end] != u'.') ++end;
    const KeyText digits = key.substr(word.size(), end - word.size());
    if (digits.empty() || digits.size() > 6 || digits[0] == u'0') return false;
    n = 0;
    for (char16_t c : digits) {
        if (c < u'0' || c > u'9') return false;
        n = n * 10 + (c - u'0');
    }
    if (n > count) return false;
    key = end == key.size() ? KeyText() : key.substr(end + 1);
    return true;
}

std::u16string Join(const std::u16string& prefix, KeyText rest) { return prefix + u"." + std::u16string(rest); }

int64_t CountOf(const CTextPropertyTable& table, const std::u16string& key, int64_t most) {
    const int64_t n = table.GetInt(key.c_str(), 0);
    return n < 0 ? 0 : n > most ? most : n;
}

// Whether `rest`, a key below the filter stored at `prefix` (without the
// prefix and its '.'), is one a filter's form holds there. `block`: the
// row has no value (a block's row may stand for a key that holds others).
bool FilterHolds(const CTextPropertyTable& table, std::u16string prefix, KeyText rest, bool block) {
    for (;;) {
        if (rest.empty()) return block;
        for (KeyText own : {u"collapsed", u"type", u"name", u"files.num_files", u"child_filter.num_child_filters"})
            if (rest == own) return true;
        KeyText below = rest;
        int64_t n = 0;
        if (TakeHead(below, u"files")) {
            if (below.empty()) return block;
            const int64_t count = CountOf(table, Join(prefix, u"files.num_files"), CQFilter::kMaxDocFiles);
            if (!TakeNumbered(below, u"file", count, n)) return false;
            return below.empty() ? block : below == u"file_name" || GroupHolds(DocFileItemKeys(), below, block);
        }
        if (!TakeHead(below, u"child_filter")) return false;
        if (below.empty()) return block;
        const int64_t count =
            CountOf(table, Join(prefix, u"child_filter.num_child_filters"), CQFilter::kMaxChildFilters);
        KeyText after = below;
        if (!TakeNumbered(after, u"filter", count, n)) return false;
        const size_t numbered = below.size() - after.size() - (after.empty() ? 0 : 1);
        std::u16string child = Join(prefix, u"child_filter." + std::u16string(below.substr(0, numbered)));
        if (std::u16string_view(table.GetText(Join(child, u"type").c_str(), u"normal")) == u"project") {
            // a project's entry
            if (after.empty()) return block;
            for (KeyText entry : {u"project_file_name", u"build_order", u"projects_dependent", u"type"})
                if (after == entry) return true;
            return false;
        }
        prefix = std::move(child);
        rest = after;
    }
}

// Whether the file's form holds the key.
bool FormHolds(const CTextPropertyTable& table, StoredFileForm form, KeyText key, bool block) {
    if (key == u"doc_format_version") return true;
    KeyText rest = key;
    if (TakeHead(rest, u"root_filter")) return FilterHolds(table, u"root_filter", rest, block);
    if (form == StoredFileForm::kSolution) {
        if (key == u"name") return true;
        if (TakeHead(rest, u"history")) return true;  // the workspace state's own
        rest = key;
        if (TakeHead(rest, u"property")) return rest.empty() ? block : GroupHolds(SolutionItemKeys(), rest, block);
        return false;
    }
    if (key == u"project_identifier") return true;
    return TakeHead(rest, u"settings");  // the project plug-in's own
}

// Whether the last part of a key is a name the form holds somewhere: the
// row belongs to the form, only not there.
bool EndsInAName(KeyText key) {
    const size_t dot = key.rfind(u'.');
    const KeyText last = dot == KeyText::npos ? key : key.substr(dot + 1);
    static const KeyText kNames[] = {u"doc_format_version", u"name", u"project_identifier", u"root_filter", u"history",
                                 u"property", u"settings", u"collapsed", u"type", u"files", u"num_files",
                                 u"child_filter", u"num_child_filters", u"file_name", u"project_file_name",
                                 u"build_order", u"projects_dependent"};
    for (KeyText name : kNames)
        if (last == name) return true;
    for (const auto* items : {&SolutionItemKeys(), &DocFileItemKeys()})
        for (const std::u16string& item : *items)
            if (item == last || item.ends_with(u"." + std::u16string(last))) return true;
    for (KeyText word : {u"file", u"filter"}) {
        if (!last.starts_with(word) || last.size() == word.size()) continue;
        bool digits = true;
        for (char16_t c : last.substr(word.size())) digits = digits && c >= u'0' && c <= u'9';
        if (digits) return true;
    }
    return false;
}

}  // namespace

std::u16string gFindUnknownStoredKey(const CTextPropertyTable& table, StoredFileForm form) {
    std::u16string found;
    bool found_changed = false;
    int64_t found_line = 0;
    for (int64_t i = 0; i < table.GetCount(); ++i) {
        const char16_t* key = table.GetKeyAt(i);
        const char16_t* value = table.GetValueAt(i);
        if (!key || FormHolds(table, form, key, !value || !*value)) continue;
        const bool changed = !EndsInAName(key);
        int64_t line = table.GetRowLine(key);
        if (line <= 0) line = INT64_MAX;
        if (!found.empty() && (found_changed > changed || (found_changed == changed && found_line <= line))) continue;
        found = key;
        found_changed = changed;
        found_line = line;
    }
    return found;
}

std::u16string gUnknownStoredKeyMessage(const CTextPropertyTable& table, const std::u16string& key) {
    return gStoredRowMessage(table, key, u"\"" + key + u"\"不是此类文件中应有的项.");
}
