// The mark-up of the editor's tips.
#include "editor/core/netiprecord.h"

#include <vector>

#include "progdoc/prgdocdata.h"
#include "progdoc/prgelement.h"
#include "progdoc/vocabulary.h"

namespace {

// Indexed by element role; gGetNERoleName bounds the index at 14, so the table's length and that
// bound must change together.
const char16_t* const kRoleNames[14] = {u"注释行",   u"语句",     u"包",       u"类",       u"成员常量",
                                        u"局部常量", u"成员变量", u"局部变量", u"方法参数", u"通常方法",
                                        u"静态方法", u"属性读/写方法", u"事件定义方法", u"事件接收方法"};

// Indexed by an attribute's value_type. Entry 0 is empty, and gBuildAttributeTip reads only 1..4,
// falling back to type_text for any other value.
const char16_t* const kValueTypeNames[5] = {u"", u"整数", u"双精度小数", u"逻辑型", u"文本型"};

// Builds the decimal text by prepending the lowest digit on each pass. The do-while makes 0 give
// "0"; 105 takes three passes, giving "5", then "05", then "105". A negative value recurses on its
// magnitude after a minus sign.
std::u16string Number(int64_t n) {
    std::u16string digits;
    if (n < 0) return u"-" + Number(-n);
    do {
        digits.insert(digits.begin(), char16_t(u'0' + n % 10));
        n /= 10;
    } while (n > 0);
    return digits;
}

// Puts a remark on its own line in the lowlight colour. A null or empty remark adds nothing, not
// even the line break, so callers may pass optional remarks unchecked.
void LowLight(std::u16string& out, const char16_t* remark) {
    if (!remark || !remark[0]) return;
    out += u"<@br@><@c=lowlight@>";
    out += remark;
    out += u"<@/c@>";
}

// A parameter as the signature lists it.
struct Param {
    std::u16string name;
    std::u16string type;
    std::u16string remark;
    // Operand flag bits copied from BUILTIN_OPERAND for keywords. Element parameters keep 0, and
    // ParameterLines reads these bits only when with_flags is set.
    uint32_t flags = 0;
};

// The highlighted index: a repeating last operand takes every later one.
int32_t Highlight(int32_t highlighted, const std::vector<Param>& params, bool repeats) {
    // With three operands, the last one repeating, and highlighted 5, the result is 2. Without
    // repetition, 5 stays and then matches no index, so nothing is highlighted. A negative index
    // is never changed.
    if (repeats && highlighted >= int32_t(params.size()) && !params.empty()) return int32_t(params.size()) - 1;
    return highlighted;
}

// Appends " (…)" with each parameter's type in italics only when it is known, and its name in
// bold. Only the entry whose index equals `highlighted` gets the highlight colour, so -1 or an
// out-of-range index highlights nothing.
void Signature(std::u16string& out, const std::vector<Param>& params, int32_t highlighted) {
    out += u" (";
    for (size_t i = 0; i < params.size(); ++i) {
        if (i) out += u", ";
        const bool hl = int32_t(i) == highlighted;
        if (hl) out += u"<@c=highlight@>";
        if (!params[i].type.empty()) out += u"<@i@>" + params[i].type + u"<@/i@> ";
        out += u"<@b@>" + params[i].name + u"<@/b@>";
        if (hl) out += u"<@/c@>";
    }
    out += u")";
}

// Writes one line per parameter, numbered from 1 and separated by line breaks. With with_flags,
// bit 1 suppresses the bit 2 note, while bits 4, 0x10, 0x20 and 8 each add their own note. The
// remark goes inside the highlight span, so it is coloured with its parameter.
void ParameterLines(std::u16string& out, const std::vector<Param>& params, int32_t highlighted, bool with_flags) {
    for (size_t i = 0; i < params.size(); ++i) {
        const Param& p = params[i];
        const bool hl = int32_t(i) == highlighted;
        if (i) out += u"<@br@>";
        if (hl) out += u"<@c=highlight@>";
        out += u"<@b@>参数" + Number(int64_t(i) + 1) + u": <@/b@>" + p.name;
        if (!p.type.empty()) out += u"; <@b@>数据类型: <@/b@><@i@>" + p.type + u"<@/i@>";
        if (with_flags) {
            if (p.flags & 1) out += u"; 必须提供变量";
            else if (p.flags & 2) out += u"; 必须提供立即数";
            if (p.flags & 4) out += u"; 可以被省略";
            if (p.flags & 0x10) out += u"; 需求基本数据类型名称";
            if (p.flags & 0x20) out += u"; 需求类数据类型名称";
            if (p.flags & 8) out += u"; 可以被扩展";
        }
        LowLight(out, p.remark.c_str());
        if (hl) out += u"<@/c@>";
    }
}

}  // namespace

// Out-of-range roles map to an empty name, so a tip header shows empty brackets rather than
// reading past the table.
const char16_t* gGetNERoleName(int32_t role) { return role >= 0 && role < 14 ? kRoleNames[role] : u""; }

std::u16string gBuildKeywordTip(const BUILTIN_KEYWORD& row, int32_t highlighted) {
    std::vector<Param> params;
    bool repeats = false;
    for (int32_t i = 0; i < row.operand_count; ++i) {
        const BUILTIN_OPERAND& o = row.operands[i];
        params.push_back(Param{o.name ? o.name : u"", o.type_name ? o.type_name : u"",
                               o.description ? o.description : u"", o.flags});
        // This is overwritten on every pass, so only the last operand's repeat flag decides, which
        // matches Highlight's rule that only the final operand repeats.
        repeats = (o.flags & kOperandRepeats) != 0;
    }
    // Clamped once here so that Signature and ParameterLines highlight the same entry.
    highlighted = Highlight(highlighted, params, repeats);
    std::u16string out = u"<@p@>[关键字] ";
    // The result type appears only when it is non-null and non-empty. The bold name always follows
    // after a space.
    if (row.result_type && row.result_type[0]) out += u"<@i@>" + std::u16string(row.result_type) + u"<@/i@>";
    out += u" <@b@>" + std::u16string(row.name) + u"<@/b@>";
    // A keyword without operands gets no parentheses, whereas a method element always shows its
    // signature, even "()".
    if (!params.empty()) Signature(out, params, highlighted);
    LowLight(out, row.description);
    out += u"<@/p@>";
    // Parameter lines go after the closing paragraph tag, so they render below the header
    // paragraph rather than inside it.
    ParameterLines(out, params, highlighted, true);
    return out;
}

std::u16string gBuildElementTip(const CPrgElement& e, int32_t highlighted) {
    const int32_t type = e.GetType();
    std::u16string out = u"<@p@>[" + std::u16string(gGetNERoleName(e.GetRole())) + u"] ";
    // Only types numbered from PRG_CONSTANT to PRG_METHOD inclusive show a data type, and only
    // when its text is non-empty.
    if (type >= PRG_CONSTANT && type <= PRG_METHOD && e.GetDataTypeText()[0])
        out += u"<@i@>" + std::u16string(e.GetDataTypeText()) + u"<@/i@>";
    out += u" <@b@>" + std::u16string(e.GetText()) + u"<@/b@>";
    std::vector<Param> params;
    if (type == PRG_METHOD) {
        // Child group 0 of a method supplies the parameters. When that group is missing, the loop
        // never runs and the signature shows "()".
        const CPrgElementGroup* group = e.GetChildGroup(0);
        for (int64_t i = 0; group && i < group->GetCount(); ++i) {
            const CPrgElement* p = group->GetElementAt(i);
            if (p->IsDeclarationNameEmpty()) continue;  // blank lines and "//" comment lines
            params.push_back(Param{p->GetText(), p->GetDataTypeText(), p->GetCommentText(), 0});
        }
        Signature(out, params, highlighted);
    }
    // The location line.
    std::u16string location = u"\n";
    // A class shows its base class from the remark text, or the placeholder when that is empty.
    // Any other element shows its enclosing class, if one is found.
    if (type == PRG_CLASS) {
        const char16_t* base = e.GetRemarkText();
        location += u"<@b@>基础类: <@/b@>";
        location += base[0] ? base : u"无";
    } else if (const CPrgElement* cls = e.FindEnclosingClass()) {
        location += u"<@b@>所处类: <@/b@>" + std::u16string(cls->GetText());
    }
    const char16_t* package = e.GetPackageName();
    // A package is appended with a "; " separator even when no class part precedes it, and a
    // package element never names its own package.
    if (type != PRG_PACKAGE && package[0]) location += u"; <@b@>所处包: <@/b@>" + std::u16string(package);
    if (location.size() > 1) out += location;
    LowLight(out, e.GetCommentText());
    // A method shows both its comment and its remark. A class's remark is already shown as its
    // base, so it is not repeated here.
    if (type == PRG_METHOD) LowLight(out, e.GetRemarkText());
    out += u"<@/p@>";
    // Element parameters carry no operand flags, so their flag notes are off.
    ParameterLines(out, params, highlighted, false);
    return out;
}

std::u16string gBuildAttributeTip(const NE_ATTR_DESC& d) {
    // A nameless description yields an empty string, which callers take to mean no tip.
    if (d.name.empty()) return std::u16string();
    std::u16string out = u"<@p@>";
    if (d.detail_kind != 0) out += u"[" + std::u16string(gGetValueDetailTypeName(d.detail_kind)) + u"] ";
    if (d.value_type >= 1 && d.value_type <= 4) out += u"<@i@>" + std::u16string(kValueTypeNames[d.value_type]) + u"<@/i@>";
    else if (!d.type_text.empty()) out += u"<@i@>" + d.type_text + u"<@/i@>";
    out += u" <@b@>" + d.name + u"<@/b@>";
    if (d.flags & 1) out += u" [可附加后缀]";
    if (d.flags & 2) out += u" [忽略常量引用]";
    LowLight(out, d.remark.c_str());
    out += u"<@/p@>";
    // Choices are separated by '\n' and numbered from 0, and a trailing '\r' is dropped so CRLF
    // input works. For example, "a\r\nb" lists "0. a" and "1. b". A trailing newline produces a
    // final empty item.
    if (!d.choices.empty()) {
        out += u"<@b@>备选文本: <@/b@>";
        size_t start = 0;
        for (int64_t i = 0;; ++i) {
            size_t end = d.choices.find(u'\n', start);
            std::u16string choice = d.choices.substr(start, end == std::u16string::npos ? std::u16string::npos : end - start);
            if (!choice.empty() && choice.back() == u'\r') choice.pop_back();
            out += u"<@br@><@b@>" + Number(i) + u"<@/b@>. " + choice;
            if (end == std::u16string::npos) break;
            start = end + 1;
        }
        out += u"<@br@>";
    }
    // The extra text comes after the choices, on its own line, and is written unchanged.
    if (!d.extra_text.empty()) out += u"<@b@>附加文本: <@/b@><@br@>" + d.extra_text;
    return out;
}

std::u16string gBuildResolvedTip(const NE_RESOLVED_NAME& resolved, int32_t highlighted) {
    // When both a keyword and an element are set, the keyword wins.
    if (resolved.keyword) return gBuildKeywordTip(*resolved.keyword, highlighted);
    if (resolved.element) return gBuildElementTip(*resolved.element, highlighted);
    return std::u16string();
}
