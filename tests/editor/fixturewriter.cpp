// Writes a program document for looking at the editor: a package, a class
// with constants, a variable and methods (one folded), statement lines with
// nested blocks and remarks, Chinese text throughout. Usage:
//   codepad_fixture_writer OUT.q
// then, for a picture of the IDE showing it with rows 12 to 14 selected:
//   TESSOR_SCREENSHOT=/tmp/editor.png TESSOR_SCREENSHOT_SELECT=12,3 xvfb-run -a -s "-screen 0 1280x800x24" build/bin/ide_ui_screenshot OUT.q
#include <cstdio>

#include "platform/wtext.h"
#include "progdoc/chunkrecord.h"
#include "progdoc/prgelement.h"
#include "testdoc.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: codepad_fixture_writer OUT.q\n");
        return 2;
    }
    NETestDoc fixture;
    CPrgElement* method = fixture.method;
    method->SetCommentText(u"计算结果");
    CPrgElementGroup* body = method->GetOrCreateChildGroup(1);
    CPrgElement* loop = body->InsertNewElement(PRG_STATEMENT, 0);
    loop->SetText(u"循环 (数目 < 10)");
    CPrgElementGroup* inner = loop->GetOrCreateChildGroup(1);
    inner->InsertNewElement(PRG_STATEMENT, -1)->SetText(u"数目 = 数目 + 1");
    CPrgElement* test = inner->InsertNewElement(PRG_STATEMENT, -1);
    test->SetText(u"如果 (数目 == 5)");
    test->SetCommentText(u"到一半了");
    test->GetOrCreateChildGroup(1)->InsertNewElement(PRG_STATEMENT, -1)->SetText(u"跳出");
    body->InsertNewElement(PRG_STATEMENT, -1)->SetText(u"标题 = \"你好，世界\"");
    // A second method, folded.
    CPrgElement* folded = fixture.cls->GetChildGroup(1)->InsertNewElement(PRG_METHOD, -1);
    folded->SetText(u"被折叠的方法");
    folded->GetOrCreateChildGroup(1)->InsertNewElement(PRG_STATEMENT, -1)->SetText(u"返回");
    folded->SetViewFlags(folded->GetViewFlags() | PRG_VIEW_FOLDED);
    CPrgElement* note = fixture.doc->GetRootGroup().InsertNewElement(PRG_COMMENT, -1);
    note->SetCommentLineText(u"// 文件结束");
    if (!gSaveObjectToFile(*fixture.doc, gUtf8ToUtf16(argv[1]).c_str())) {
        std::fprintf(stderr, "cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
