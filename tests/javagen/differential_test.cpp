// The compiler against the JVM: random methods over every basic type, each
// written twice, once over constants (so that the pre-processor folds the
// expression) and once over variables of the same types (so that Java
// computes it), run through the real pre-processor and Java generator,
// compiled by one javac call per batch and run by one JVM per batch.
// After every batch:
// - every method the checks accept compiles (a program the checks refuse
//   is refused with a message, never by javac);
// - the folded method returns what the run-time method returns.
// The first batch starts with hand-written methods of known faults. Each
// run makes 3 batches of 150 methods (1 under the sanitizers);
// TESSOR_COMPILER_DIFF_BATCHES=n makes n, TESSOR_COMPILER_DIFF_SECONDS=s runs
// for s seconds, TESSOR_COMPILER_DIFF_SEED=s starts at seed s. A failure
// names its method's seed and prints both programs.
#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <set>
#include <string>
#include <vector>

#include <unistd.h>

#include "javagen_support.h"
#include "tests/common/envnumber.h"

namespace {

namespace fs = std::filesystem;

#if defined(__SANITIZE_ADDRESS__)
constexpr int64_t kDefaultBatches = 1;
#else
constexpr int64_t kDefaultBatches = 3;
#endif
constexpr int kMethodsPerBatch = 150;

const char16_t* const kTypeNames[] = {u"字节", u"短整数", u"字符", u"整数", u"长整数", u"小数", u"逻辑型", u"文本型"};

// Literals of every form the language takes, by the type they are given to
// (some on purpose beyond the type's range or of another kind).
const std::vector<std::u16string> kLiterals[] = {
    /* 字节 */ {u"5", u"-5", u"0", u"127", u"-128", u"100", u"0x7F", u"'a'", u"300", u"-1", u"0x10"},
    /* 短整数 */ {u"300", u"-300", u"32767", u"-32768", u"0x7FFF", u"'a'", u"-20945", u"70000", u"1", u"-1"},
    /* 字符 */ {u"'a'", u"'汉'", u"65", u"0x42", u"'\\''", u"'\\\\'", u"'\\n'", u"'\\t'", u"65535", u"0", u"'0'"},
    /* 整数 */ {u"100000", u"-7", u"0xFF", u"0x7FFFFFFF", u"2147483647", u"-2147483648", u"0xFFFFFFFF",
                u"0x80000000", u"'a'", u"0", u"1", u"3", u"-1", u"31", u"65536"},
    /* 长整数 */ {u"3000000000", u"-3000000000", u"5", u"-5", u"0x100000000", u"9223372036854775807",
                u"-9223372036854775808", u"0xFFFFFFFFFFFFFFFF", u"'a'", u"1", u"-1", u"63", u"2147483648"},
    /* 小数 */ {u"2", u"-2.5", u"0x10", u"'@'", u"1e3", u"2.5E1", u"0.1", u"1e-300", u"1.7976931348623157E308",
              u"4.9E-324", u"1e400", u"-0.5", u"3.0"},
    /* 逻辑型 */ {u"真", u"假"},
    /* 文本型 */ {u"\"ab\"", u"\"引号\\\"\"", u"\"a\\\\b\"", u"\"\\x41\"", u"\"\"", u"\"x\\uD800y\"", u"\"汉字\"",
                u"\"\\n\""},
};

// A method: typed leaves, an expression over them ("$0", "$1", ... stand
// for the leaves), the place its value meets the result type.
enum Site { kReturn, kAssign, kArgument, kArrayElement, kCondition, kProperty, kSiteCount };

struct Leaf {
    int type;
    std::u16string literal;
    bool local = false;  // the run-time form: a local (else a static member)
};

struct DiffMethod {
    uint64_t seed = 0;
    std::vector<Leaf> leaves;
    std::u16string expression;
    int result = 3;
    Site site = kReturn;
    int index_type = 3;  // the array site's index type, the type between in a chained assignment
    bool chain = false;  // the assignment assigns a variable of index_type first
};

bool IsNumber(int t) { return t <= 5; }
bool IsInteger(int t) { return t <= 4; }
int Promoted(int t) { return t < 3 ? 3 : t; }

class ExpressionMaker {
public:
    ExpressionMaker(std::mt19937_64& random, DiffMethod& method) : random_(random), method_(method) {}

    // An expression of about the wanted kind: 0 number, 1 logic, 2 text;
    // answers the language type it has.
    std::u16string Make(int kind, int depth, int& type) {
        if (depth <= 0 || Pick(3) == 0) return MakeLeaf(kind, type);
        if (kind == 2) {
            int a, b;
            std::u16string x = Make(2, depth - 1, a), y = Make(2, depth - 1, b);
            type = 7;
            return x + u" + " + y;
        }
        if (kind == 1) {
            int a, b;
            switch (Pick(5)) {
                case 0: {
                    std::u16string x = Make(0, depth - 1, a), y = Make(0, depth - 1, b);
                    const char16_t* ops[] = {u" < ", u" <= ", u" > ", u" >= ", u" == ", u" != "};
                    type = 6;
                    return u"(" + x + ops[Pick(6)] + y + u")";
                }
                case 1:
                case 2: {
                    std::u16string x = Make(1, depth - 1, a), y = Make(1, depth - 1, b);
                    type = 6;
                    return u"(" + x + (Pick(2) ? u" && " : u" || ") + y + u")";
                }
                case 3: {
                    std::u16string x = Make(1, depth - 1, a);
                    type = 6;
                    return u"取反(" + x + u")";
                }
                default:
                    return MakeLeaf(1, type);
            }
        }
        int a = 3, b = 3;
        switch (Pick(7)) {
            case 6: {
                // a cast, written as a call that the tree turns into one
                std::u16string x = Make(0, depth - 1, a);
                type = Pick(6);
                return u"cast" + std::u16string(1, char16_t(u'0' + type)) + u"(" + x + u")";
            }
            case 0:
            case 1:
            case 3: {
                std::u16string x = Make(0, depth - 1, a), y = Make(0, depth - 1, b);
                const char16_t* ops[] = {u" + ", u" - ", u" * ", u" / ", u" % "};
                type = Promoted(std::max(a, b));
                return u"(" + x + ops[Pick(5)] + y + u")";
            }
            case 2: {
                std::u16string x = Make(0, depth - 1, a);
                type = Promoted(a);
                return u"-(" + x + u")";
            }
            case 4: {
                std::u16string x = MakeInteger(depth - 1, a), y = MakeInteger(depth - 1, b);
                const char16_t* commands[] = {u"位与", u"位或", u"位异或", u"位左移", u"位右移"};
                const int c = Pick(5);
                type = Promoted(c >= 3 ? a : std::max(a, b));
                return std::u16string(commands[c]) + u"(" + x + u", " + y + u")";
            }
            default: {
                std::u16string x = MakeInteger(depth - 1, a);
                type = Promoted(a);
                return u"位取反(" + x + u")";
            }
        }
    }

private:
    int Pick(int n) { return int(random_() % uint64_t(n)); }

    std::u16string MakeInteger(int depth, int& type) {
        for (int tries = 0; tries < 8; ++tries) {
            std::u16string e = Make(0, depth, type);
            if (IsInteger(type)) return e;
        }
        return MakeLeafOfType(Pick(5), type);
    }

    std::u16string MakeLeaf(int kind, int& type) {
        const int t = kind == 2 ? 7 : kind == 1 ? 6 : Pick(6);
        return MakeLeafOfType(t, type);
    }

    std::u16string MakeLeafOfType(int t, int& type) {
        type = t;
        // mostly a literal of the type's own list, now and then one of another
        int from = t;
        if (IsNumber(t) && Pick(16) == 0) from = Pick(6);
        const std::vector<std::u16string>& list = kLiterals[from];
        method_.leaves.push_back({t, list[size_t(Pick(int(list.size())))], Pick(2) == 0});
        return u"$" + std::u16string(1, char16_t(u'a' + method_.leaves.size() - 1));
    }

    std::mt19937_64& random_;
    DiffMethod& method_;
};

DiffMethod RandomMethod(uint64_t seed) {
    std::mt19937_64 random(seed);
    DiffMethod m;
    m.seed = seed;
    m.site = Site(random() % kSiteCount);
    ExpressionMaker maker(random, m);
    int type = 3;
    const int kind = m.site == kCondition ? 1 : random() % 10 == 0 ? 2 : random() % 8 == 0 ? 1 : 0;
    m.expression = maker.Make(kind, 1 + int(random() % 3), type);
    m.result = m.site == kCondition ? 6 : kind == 2 ? 7 : kind == 1 ? 6 : int(random() % 6);
    // a 小数 given to an integer type is refused: mostly keep it a 小数
    if (type == 5 && m.result < 5 && random() % 4 != 0) m.result = 5;
    if (m.site == kProperty) {
        // a property takes a literal or a constant's name
        m.leaves.resize(1);
        m.expression = u"$a";
        m.result = m.leaves[0].type <= 5 ? int(random() % 6) : m.leaves[0].type;
    }
    m.index_type = int(random() % 5);
    m.chain = m.site == kAssign && random() % 2 == 0;
    return m;
}

// The methods of known faults, first in the first batch.
std::vector<DiffMethod> KnownMethods() {
    std::vector<DiffMethod> known;
    auto add = [&](std::vector<Leaf> leaves, std::u16string expression, int result, Site site) {
        DiffMethod m;
        m.seed = 0;
        m.leaves = std::move(leaves);
        m.expression = std::move(expression);
        m.result = result;
        m.site = site;
        known.push_back(m);
    };
    add({{0, u"100"}, {0, u"100"}}, u"$a + $b", 3, kArgument);               // folded into (byte) 200
    add({{3, u"-2147483648"}}, u"-($a)", 3, kArgument);                      // folded into 2147483648L
    add({{1, u"-20945"}, {3, u"8"}, {3, u"7"}}, u"位左移($a, $b) / $c", 3, kReturn);  // cut to 16 bits
    add({{0, u"1"}, {3, u"31"}}, u"位左移($a, $b)", 3, kReturn);               // cut to 8 bits
    add({{0, u"5"}}, u"位或($a, -($a))", 1, kAssign);                         // javac: lossy conversion
    add({{4, u"7"}, {0, u"3"}}, u"7 * $a * $b", 0, kReturn);                  // return (7 * rg_v)
    add({{3, u"5"}}, u"$a", 0, kArgument);                                    // Show.b(5)
    add({{3, u"300"}}, u"$a", 1, kArgument);                                  // Show.h(300)
    add({{3, u"65"}}, u"$a", 2, kArgument);                                   // Show.c(65)
    add({{0, u"5"}, {3, u"1"}}, u"$a + $b", 0, kArgument);                    // Show.b(CB + 1)
    add({{5, u"1e400"}}, u"-($a)", 5, kReturn);                               // -INF in the Java
    add({{7, u"\"x\\uD800y\""}}, u"$a", 7, kReturn);                          // a lone surrogate
    add({{5, u"0.1"}, {5, u"0.2"}, {5, u"0.3"}}, u"($a + $b == $c)", 6, kReturn);  // doubles compared exactly
    add({{0, u"200"}, {3, u"1"}}, u"$a + $b", 3, kReturn);                    // a 字节 constant of 200
    add({{3, u"2147483647"}, {3, u"1"}}, u"$a + $b", 4, kArgument);            // int overflow wraps
    add({{4, u"1"}, {3, u"63"}}, u"位左移($a, $b)", 4, kAssign);                 // long shift masked by 63
    add({{3, u"1"}, {4, u"33"}}, u"位左移($a, $b)", 3, kReturn);                 // int shift masked by 31
    add({{2, u"'a'"}, {2, u"'b'"}}, u"$a + $b", 2, kAssign);                   // char arithmetic is int
    add({{4, u"-5"}, {2, u"'\\''"}, {5, u"'汉'"}}, u"(($a / $b) / $c)", 5, kReturn);  // a chain, step by step
    add({{5, u"-2.5"}}, u"$a", 0, kArrayElement);                             // double into a byte element
    add({{4, u"1"}, {3, u"9"}}, u"$b", 3, kArrayElement);                     // a long index
    known[known.size() - 1].index_type = 4;
    add({{5, u"1e30"}}, u"cast4($a)", 4, kReturn);                             // a saturating cast
    add({{3, u"-1"}}, u"cast2($a)", 3, kArgument);                             // (字符) -1 as 整数
    add({{3, u"300"}}, u"$a", 0, kProperty);                                   // a property of type 字节
    add({{4, u"5"}}, u"$a", 5, kProperty);                                     // a 长整数 to a 小数 property
    return known;
}

// The text of a leaf in one form: constants by name (folded), or
// variables by name (computed).
std::u16string LeafName(bool folded, size_t i) {
    return (folded ? u"K" : u"V") + std::u16string(1, char16_t(u'a' + i));
}

std::u16string Expand(const DiffMethod& m, bool folded) {
    std::u16string out;
    for (size_t i = 0; i < m.expression.size(); ++i) {
        const char16_t c = m.expression[i];
        if (c == u'$' && i + 1 < m.expression.size()) {
            out += LeafName(folded, size_t(m.expression[++i] - u'a'));
            continue;
        }
        out += c;
    }
    return out;
}

// The outline of one form of a method: package NAME, class M, static
// method f. The shared class t.did.Id passes each type on.
std::u16string Outline(const DiffMethod& m, bool folded, const std::u16string& package) {
    const std::u16string R = kTypeNames[m.result];
    std::u16string o = u"package t." + package + u"\nclass public M\n";
    for (size_t i = 0; i < m.leaves.size(); ++i) {
        const Leaf& leaf = m.leaves[i];
        if (folded)
            o += std::u16string(u"  const ") + kTypeNames[leaf.type] + u" " + LeafName(true, i) + u" = " + leaf.literal +
                 u"\n";
        else if (!leaf.local)
            o += std::u16string(u"  var static ") + kTypeNames[leaf.type] + u" " + LeafName(false, i) + u" = " +
                 leaf.literal + u"\n";
    }
    if (m.site == kProperty) {
        // a property set from the constant's name, or from the literal
        o += u"  var static Holder h\n    attr p = " + (folded ? LeafName(true, 0) : m.leaves[0].literal) + u"\n";
    }
    if (m.site == kArrayElement) {
        o += std::u16string(u"  const ") + kTypeNames[m.index_type] + u" KI = 1\n";
        o += std::u16string(u"  var static ") + kTypeNames[m.index_type] + u" VI = 1\n";
    }
    o += u"  method public static " + R + u" f()\n";
    if (!folded)
        for (size_t i = 0; i < m.leaves.size(); ++i)
            if (m.leaves[i].local)
                o += std::u16string(u"    var ") + kTypeNames[m.leaves[i].type] + u" " + LeafName(false, i) + u" = " +
                     m.leaves[i].literal + u"\n";
    const std::u16string e = Expand(m, folded);
    switch (m.site) {
        case kReturn:
            o += u"    返回(" + e + u")\n";
            break;
        case kAssign:
            if (m.chain)
                o += u"    var " + R + u" r\n    var " + kTypeNames[m.index_type] + u" w\n    r = w = " + e +
                     u"\n    返回(r)\n";
            else
                o += u"    var " + R + u" r\n    r = " + e + u"\n    返回(r)\n";
            break;
        case kArgument:
            o += u"    返回(Id.p" + std::u16string(1, char16_t(u'0' + m.result)) + u"(" + e + u"))\n";
            break;
        case kArrayElement: {
            const std::u16string index = folded ? u"KI" : u"VI";
            o += u"    var " + R + u"[2] a\n    a[" + index + u"] = " + e + u"\n    返回(a[" + index + u"])\n";
            break;
        }
        case kProperty:
            o += u"    返回(h.p)\n";
            break;
        default:
            o += u"    如果(" + e + u")\n      返回(真)\n    返回(假)\n";
            break;
    }
    if (m.site == kProperty) o += u"class public Holder\n  var public " + R + u" p\n    attr @属性变量 = 真\n";
    return o;
}

std::u16string IdDocument() {
    std::u16string o = u"package t.did\nclass public Id\n";
    for (int t = 0; t < 8; ++t)
        o += std::u16string(u"  method public static ") + kTypeNames[t] + u" p" + char16_t(u'0' + t) + u"(" +
             kTypeNames[t] + u" v)\n    返回(v)\n";
    return o;
}

// Every call "castN(x)" in the element's trees becomes the cast of x to
// basic type N (the statement parser reads no cast: the tree holds one).
void MakeCasts(CPrgElement* element) {
    if (!element) return;
    for (int g = 0; g < 2; ++g)
        if (CPrgElementGroup* group = element->GetChildGroup(g))
            for (int64_t i = 0; i < group->GetCount(); ++i) MakeCasts(group->GetElementAt(i));
    const std::u16string text = element->GetText();
    if (element->GetType() != PRG_STATEMENT || element->GetSubkind() == PRG_SUBKIND_RAW || text.size() != 5 ||
        text.compare(0, 4, u"cast") != 0)
        return;
    element->SetText(u"$类型转换");
    CPrgElement* type = element->GetOrCreateChildGroup(0)->InsertNewElement(PRG_STATEMENT, 0);
    type->SetSubkind(PRG_SUBKIND_RAW);
    type->SetText(kTypeNames[text[4] - u'0']);
}

struct Form {
    std::u16string outline;
    bool accepted = false;
    std::vector<std::string> reports;
    std::vector<std::string> files;
    std::string entry;  // package.Class.method of f
};

struct Figures {
    int64_t methods = 0, batches = 0, folded_accepted = 0, compared = 0, refused = 0, findings = 0;
    int64_t only_folded_accepted = 0;  // the checks take the constants' form and refuse the variables' one
    std::map<std::string, int64_t> refusals;  // by the message's text without its quoted parts
};

class DiffBatch {
public:
    DiffBatch(const fs::path& folder, Figures& figures) : folder_(folder), figures_(figures) {
        fs::remove_all(folder_);
        fs::create_directories(folder_ / "src");
    }

    void Add(const DiffMethod& m) {
        const size_t k = methods_.size();
        methods_.push_back(m);
        forms_.emplace_back();
        for (int folded = 1; folded >= 0; --folded) {
            Form& form = forms_.back()[folded];
            // package names of letters: a digit is no part of a generated name
            std::u16string package = folded ? u"c" : u"v";
            for (size_t n = k;; n /= 26) {
                package += char16_t(u'a' + n % 26);
                if (n < 26) break;
            }
            form.outline = Outline(m, folded != 0, package);
            GeneratedProgram program;
            program.Add(IdDocument());
            program.Add(form.outline);
            MakeCasts(program.program.Find(u"M/f"));
            program.Generate();
            bool errors = false;
            for (const std::string& report : program.program.Reports()) {
                form.reports.push_back(report);
                if (report.rfind("W ", 0) == 0) continue;
                if (!errors) {
                    const size_t text = report.find(": ");
                    const std::string message = text == std::string::npos ? report : report.substr(text + 2);
                    // the quoted parts left out
                    std::string kind;
                    bool quoted = false;
                    for (char c : message)
                        if (c == '"') {
                            quoted = !quoted;
                            if (quoted) kind += "\"..\"";
                        } else if (!quoted) {
                            kind += c;
                        }
                    ++figures_.refusals[kind];
                }
                errors = true;
            }
            form.accepted = !errors;
            if (!form.accepted) continue;
            for (const auto& [name, text] : program.files) {
                CPrgElement* cls = program.program.Find(name);
                CMemBuffer package_name;
                gGetJavaClassName(nullptr, cls->GetDocument()->GetPackageElement(), package_name);
                fs::path dir = folder_ / "src" / gUtf16ToUtf8(package_name.GetText());
                fs::create_directories(dir);
                fs::path file = dir / (gUtf16ToUtf8(cls->GetCompilingData()->output_name.GetText()) + ".java");
                if (name != u"Id") form.files.push_back(file.string());
                if (name == u"Id" && id_written_) continue;
                std::ofstream(file, std::ios::binary) << gUtf16ToUtf8(text);
                if (name == u"Id") {
                    id_written_ = true;
                    id_file_ = file.string();
                }
            }
            CMemBuffer entry;
            gGetJavaClassName(nullptr, program.program.Find(u"M"), entry);
            form.entry = gUtf16ToUtf8(entry.GetText()) + "." +
                         gUtf16ToUtf8(program.program.Find(u"M/f")->GetCompilingData()->output_name.GetText());
        }
        ++figures_.methods;
        if (forms_.back()[1].accepted) ++figures_.folded_accepted;
        if (!forms_.back()[1].accepted || !forms_.back()[0].accepted) ++figures_.refused;
        if (forms_.back()[1].accepted && !forms_.back()[0].accepted) ++figures_.only_folded_accepted;
    }

    // Compiles and runs the batch; a failure per method that breaks a rule.
    void Run() {
        ++figures_.batches;
        std::set<std::string> failed_files;
        std::string log;
        bool compiled = false;
        for (int attempt = 0; attempt < 3 && !compiled; ++attempt) {
            std::vector<std::string> sources = Sources(failed_files);
            WriteDriver(failed_files);
            sources.push_back((folder_ / "Driver.java").string());
            int32_t exit_code = -1;
            log = gCompileJava(sources, (folder_ / "classes").string(), &exit_code);
            compiled = exit_code == 0;
            if (compiled) break;
            // The files javac names go, with their methods.
            size_t before = failed_files.size();
            gForEachTextLine(log, [&](const std::string& line) {
                const size_t at = line.find(".java:");
                if (at != std::string::npos && line.find("error:") != std::string::npos)
                    failed_files.insert(line.substr(0, at + 5));
            });
            if (failed_files.size() == before) break;
        }
        for (size_t k = 0; k < methods_.size(); ++k)
            for (int folded = 0; folded < 2; ++folded)
                for (const std::string& file : forms_[k][folded].files)
                    if (failed_files.count(file))
                        Finding(k, "javac refuses an accepted program:\n" + Excerpt(log, file));
        if (!compiled) {
            if (failed_files.empty()) ADD_FAILURE() << "the batch does not compile:\n" << log.substr(0, 4000);
            return;
        }
        int32_t exit_code = -1;
        const std::string output = gRunJavaMain((folder_ / "classes").string(), u"Driver", &exit_code);
        std::map<std::string, std::string> values;
        gForEachTextLine(output, [&](const std::string& line) {
            const size_t bar = line.find('|');
            if (bar != std::string::npos) values[line.substr(0, bar)] = line.substr(bar + 1);
        });
        for (size_t k = 0; k < methods_.size(); ++k) {
            if (!Runs(k, failed_files)) continue;
            ++figures_.compared;
            const std::string c = values["c" + std::to_string(k)], v = values["v" + std::to_string(k)];
            if (c != v || !values.count("c" + std::to_string(k)))
                Finding(k, "the folded method returns " + c + ", the run-time one " + v);
        }
    }

private:
    bool Runs(size_t k, const std::set<std::string>& failed) const {
        for (int folded = 0; folded < 2; ++folded) {
            if (!forms_[k][folded].accepted) return false;
            for (const std::string& file : forms_[k][folded].files)
                if (failed.count(file)) return false;
        }
        return true;
    }

    std::vector<std::string> Sources(const std::set<std::string>& failed) const {
        std::vector<std::string> sources;
        if (!id_file_.empty()) sources.push_back(id_file_);
        for (size_t k = 0; k < forms_.size(); ++k)
            for (int folded = 0; folded < 2; ++folded)
                for (const std::string& file : forms_[k][folded].files)
                    if (!failed.count(file)) sources.push_back(file);
        return sources;
    }

    void WriteDriver(const std::set<std::string>& failed) const {
        std::string driver =
            "public class Driver {\n    static void show (String key, java.util.concurrent.Callable<Object> f) {\n"
            "        String value;\n        try { value = String.valueOf (f.call ()); }\n"
            "        catch (Throwable e) { value = \"EXCEPTION \" + e.getClass ().getName (); }\n"
            "        System.out.println (key + \"|\" + value.replace (\"\\n\", \"\\\\n\"));\n    }\n"
            "    public static void main (String[] args) {\n";
        for (size_t k = 0; k < forms_.size(); ++k) {
            if (!Runs(k, failed)) continue;
            for (int folded = 0; folded < 2; ++folded)
                driver += std::string("        show (\"") + (folded ? "c" : "v") + std::to_string(k) + "\", () -> " +
                          forms_[k][folded].entry + " ());\n";
        }
        driver += "    }\n}\n";
        std::ofstream(folder_ / "Driver.java", std::ios::binary) << driver;
    }

    static std::string Excerpt(const std::string& log, const std::string& file) {
        std::string out;
        for (size_t at = log.find(file); at != std::string::npos && out.size() < 1500; at = log.find(file, at + 1)) {
            size_t end = log.find('\n', at);
            end = log.find('\n', end == std::string::npos ? log.size() : end + 1);
            out += log.substr(at, (end == std::string::npos ? log.size() : end) - at) + "\n";
        }
        return out;
    }

    void Finding(size_t k, const std::string& what) {
        ++figures_.findings;
        const DiffMethod& m = methods_[k];
        std::string text = "method of seed " + std::to_string(m.seed) + (m.seed ? "" : " (a known case)") + ": " + what +
                           "\n--- folded form:\n" + gTextWithoutCarriageReturns(forms_[k][1].outline) +
                           "--- run-time form:\n" +
                           gTextWithoutCarriageReturns(forms_[k][0].outline);
        for (int folded = 1; folded >= 0; --folded)
            for (const std::string& report : forms_[k][folded].reports) text += "  " + report + "\n";
        ADD_FAILURE() << text;
    }

    fs::path folder_;
    Figures& figures_;
    std::vector<DiffMethod> methods_;
    std::vector<std::array<Form, 2>> forms_;
    bool id_written_ = false;
    std::string id_file_;
};

TEST(CompilerDifferentialTest, FoldedMethodsReturnWhatTheRunTimeOnesDo) {
    const int64_t batches = tessor_test::EnvNumber("TESSOR_COMPILER_DIFF_BATCHES", kDefaultBatches);
    const int64_t seconds = tessor_test::EnvNumber("TESSOR_COMPILER_DIFF_SECONDS", 0);
    const uint64_t first_seed = uint64_t(tessor_test::EnvNumber("TESSOR_COMPILER_DIFF_SEED", 1));
    const auto start = std::chrono::steady_clock::now();
    Figures figures;
    uint64_t seed = first_seed;
    for (int64_t batch = 0;; ++batch) {
        if (seconds > 0 ? std::chrono::steady_clock::now() - start >= std::chrono::seconds(seconds) : batch >= batches)
            break;
        // a folder of the process's own: another run may be going on
        DiffBatch run(fs::path(testing::TempDir()) / ("tessor-compiler-diff-" + std::to_string(getpid())), figures);
        int count = 0;
        if (batch == 0)
            for (const DiffMethod& m : KnownMethods()) {
                run.Add(m);
                ++count;
            }
        for (; count < kMethodsPerBatch; ++count) run.Add(RandomMethod(seed++));
        run.Run();
        if (figures.findings > 50) break;
    }
    std::printf("compiler differential: %lld methods in %lld batches, %lld folded forms accepted, %lld compared, "
                "%lld with a form refused (%lld only the run-time one), %lld findings (seeds %llu..%llu)\n",
                (long long)figures.methods, (long long)figures.batches, (long long)figures.folded_accepted,
                (long long)figures.compared, (long long)figures.refused, (long long)figures.only_folded_accepted,
                (long long)figures.findings,
                (unsigned long long)first_seed, (unsigned long long)(seed - 1));
    for (const auto& [message, count] : figures.refusals)
        std::printf("  refused %lld: %s\n", (long long)count, message.c_str());
}

}  // namespace
