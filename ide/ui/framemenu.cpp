/*
 * Describes the IDE's menus and bars as data: the main menu bar, a document tab's context menu,
 * the standard tool bar's buttons and the table of looks, plus finding a look by its command. The
 * main frame turns these MENU_NODE trees into Qt menus through FillMenu. Each command item becomes
 * an action that runs through the frame's command routing, and it is enabled or checked when its
 * pop-up opens. gIdeMenuBar builds a new tree on each call, so the frame's two menu bars (with and
 * without documents) each get their own copy for plug-ins to merge into.
 */
#include "ide/ui/framemenu.h"

#include <QStyle>

#include "ide/core/idecommandids.h"
#include "ide/ui/mainframe.h"
#include "ide/ui/tessordoc.h"

namespace {

MENU_NODE Cmd(const char16_t* text, uint32_t command) { return MENU_NODE::Command(text, command); }
MENU_NODE Sep() { return MENU_NODE::Separator(); }
// A "#" item without a command. Its action carries command 0, so UpdateActionState leaves it
// alone, and triggering it routes nothing because RouteCommand refuses command 0.
MENU_NODE Mark() { return MENU_NODE::Command(u"#", 0); }

MENU_NODE Popup(const char16_t* text, std::vector<MENU_NODE> items) {
    MENU_NODE popup = MENU_NODE::Popup(text);
    // The children are moved in, not copied, so a pop-up built from a temporary list costs no
    // second copy.
    popup.items = std::move(items);
    return popup;
}

}  // namespace

std::vector<MENU_NODE> gIdeMenuBar() {
    std::vector<MENU_NODE> looks;
    // The look pop-up lists gLooks in table order. RouteFrameCommands checks the item whose
    // command equals the frame's current look.
    for (const LOOK_ENTRY& look : gLooks()) looks.push_back(Cmd(look.text, look.command));
    // The key names after a tab in the labels are only shown text; FilterKey finds the keys
    // themselves in the hot-key and accelerator tables. The recent-solutions pop-up and the
    // plug-in-bar pop-up each hold one empty placeholder. Its command range makes UpdateMenuStates
    // refill that pop-up from the current lists each time it opens.
    return {
        Popup(u"文件(&F)", {Cmd(u"新建项目(&P)...\tCtrl+Shift+N", ID_NEW_PROJECT),
                           Cmd(u"新建文件(&N)...\tCtrl+N", ID_FILE_NEW), Sep(),
                           Cmd(u"打开项目/解决方案(&J)...\tCtrl+Shift+O", ID_OPEN_PROJECT_OR_SOLUTION),
                           Cmd(u"打开文件(&O)...\tCtrl+O", ID_FILE_OPEN), Sep(),
                           Cmd(u"关闭(&C)\tCtrl+F4", ID_FILE_CLOSE), Cmd(u"关闭解决方案(&T)", ID_CLOSE_SOLUTION), Sep(),
                           Cmd(u"保存(&S)\tCtrl+S", ID_FILE_SAVE), Cmd(u"另存为(&A)...", ID_FILE_SAVE_AS),
                           Cmd(u"全部保存(&L)\tCtrl+Shift+S", ID_SAVE_ALL), Sep(), Mark(), Sep(),
                           Popup(u"最近的解决方案(&R)", {Cmd(u"", ID_FILE_MRU_FIRST)}), Sep(),
                           Cmd(u"退出(&X)", ID_APP_EXIT)}),
        Popup(u"编辑(&E)", {Cmd(u"撤消(&U)\tCtrl+Z", ID_EDIT_UNDO), Cmd(u"重做(&R)\tCtrl+Y", ID_EDIT_REDO), Sep(),
                           Cmd(u"剪切(&T)\tCtrl+X", ID_EDIT_CUT), Cmd(u"复制(&C)\tCtrl+C", ID_EDIT_COPY),
                           Cmd(u"粘贴(&P)\tCtrl+V", ID_EDIT_PASTE), Cmd(u"删除(&D)\tDel", ID_EDIT_DELETE), Sep(),
                           Cmd(u"全选(&A)\tCtrl+A", ID_EDIT_SELECT_ALL), Sep(),
                           Cmd(u"查找(&F)...\tCtrl+F", ID_EDIT_FIND), Cmd(u"替换(&H)...\tCtrl+H", ID_EDIT_REPLACE),
                           Cmd(u"查找下一个(&N)\tF3", ID_FIND_NEXT), Cmd(u"查找上一个(&V)\tShift+F3", ID_FIND_PREVIOUS),
                           Sep(), Cmd(u"只读(&O)", ID_DOC_READ_ONLY), Mark()}),
        Popup(u"视图(&V)", {Cmd(u"解决方案(&S)", ID_VIEW_SOLUTION), Cmd(u"查找/替换(&F)", ID_VIEW_FIND_REPLACE),
                           Cmd(u"属性(&P)", ID_VIEW_PROPERTIES), Cmd(u"输出(&O)\tAlt+1", ID_VIEW_OUTPUT), Sep(),
                           Cmd(u"工具条(&T)", ID_VIEW_TOOLBAR), Cmd(u"状态栏(&B)", ID_VIEW_STATUS_BAR),
                           Popup(u"插件工具条/窗口(&G)", {Cmd(u"", ID_PLUGIN_BAR_FIRST)}), Sep(),
                           Popup(u"界面风格(&L)", looks), Mark()}),
        Popup(u"插入(&I)", {Mark()}),
        Popup(u"格式(&O)", {Mark()}),
        Popup(u"调整(&A)", {Mark()}),
        Popup(u"数据(&D)", {Mark()}),
        Popup(u"项目(&P)", {Cmd(u"生成当前项目(&B)\tF7", ID_BUILD_PROJECT),
                           Cmd(u"重新生成当前项目(&R)", ID_REBUILD_PROJECT), Sep(),
                           Cmd(u"生成解决方案(&S)", ID_BUILD_ALL), Cmd(u"重新生成解决方案(&E)", ID_REBUILD_ALL),
                           Cmd(u"清理解决方案(&C)", ID_CLEAN), Sep(),
                           Cmd(u"生成并开始调试(&D)\tF5", ID_BUILD_AND_DEBUG), Sep(),
                           Cmd(u"项目依赖项(&N)...", ID_PROJECT_DEPENDENCIES),
                           Cmd(u"当前项目属性(&P)...\tAlt+F7", ID_PROJECT_PROPERTIES), Mark()}),
        Popup(u"调试(&G)", {Mark()}),
        Popup(u"扩展(&X)", {Mark()}),
        Popup(u"插件(&U)", {Mark()}),
        Popup(u"窗口(&W)", {Cmd(u"全部关闭(&L)", ID_WINDOW_CLOSE_ALL), Cmd(u"关闭其它(&O)", ID_WINDOW_CLOSE_OTHERS),
                           Sep(), Cmd(u"窗口(&W)...", ID_WINDOW_MANAGER), Mark()}),
        Popup(u"工具(&T)", {Mark(), Sep(), Cmd(u"选项(&O)...", ID_OPTIONS)}),
        Popup(u"帮助(&H)", {Cmd(u"帮助(&H)\tF1", ID_HELP), Sep(), Mark(), Cmd(u"关于青岚平台(&A)...", ID_APP_ABOUT)}),
    };
}

std::vector<MENU_NODE> gDocumentTabMenu() {
    // ShowTabMenu activates the clicked tab's window before it shows this menu. Save and close
    // then act on that tab's document through the active view and document.
    return {Cmd(u"保存(&S)\tCtrl+S", ID_FILE_SAVE),
            Cmd(u"关闭(&C)\tCtrl+F4", ID_FILE_CLOSE),
            Cmd(u"全部关闭(&L)", ID_WINDOW_CLOSE_ALL),
            Cmd(u"关闭其它(&O)", ID_WINDOW_CLOSE_OTHERS),
            Sep(),
            Cmd(u"复制完整路径(&F)", ID_DOC_COPY_FULL_PATH),
            Cmd(u"打开所在的文件夹(&D)", ID_DOC_OPEN_CONTAINING_FOLDER)};
}

const std::vector<TOOL_BUTTON>& gStandardToolBarButtons() {
    // Built once on first use and kept for the rest of the run. Cut, copy and paste share their
    // ids with the solution tree's keyed commands, so while the tree has the focus these buttons
    // act on the tree (see SolutionTreeCommandOf).
    static const std::vector<TOOL_BUTTON> buttons = {
        {ID_NEW_PROJECT, u"新建项目", QStyle::SP_FileDialogNewFolder},
        {ID_FILE_OPEN, u"打开文件", QStyle::SP_DialogOpenButton},
        {ID_FILE_SAVE, u"保存", QStyle::SP_DialogSaveButton},
        {ID_SAVE_ALL, u"全部保存", QStyle::SP_DriveFDIcon},
        {0, nullptr, -1},
        {ID_EDIT_CUT, u"剪切", -1},
        {ID_EDIT_COPY, u"复制", -1},
        {ID_EDIT_PASTE, u"粘贴", -1},
        {0, nullptr, -1},
        {ID_EDIT_UNDO, u"撤消", QStyle::SP_ArrowBack},
        {ID_EDIT_REDO, u"重做", QStyle::SP_ArrowForward},
        {0, nullptr, -1},
        {ID_EDIT_FIND, u"查找", QStyle::SP_FileDialogContentsView},
        {0, nullptr, -1},
        {ID_BUILD_PROJECT, u"生成当前项目", QStyle::SP_BrowserReload},
        {ID_BUILD_AND_DEBUG, u"生成并开始调试", QStyle::SP_MediaPlay},
    };
    return buttons;
}

const std::vector<LOOK_ENTRY>& gLooks() {
    // Each entry pairs a look's command with its menu text, a value and a flag. The menu offers
    // the looks in this order.
    static const std::vector<LOOK_ENTRY> looks = {
        {216, u"黑色", 0x353535, true},  {207, u"浅灰", 0xF0F0F0, false}, {205, u"灰色", 0xC8D0D4, false},
        {209, u"深灰", 0xA0A0A0, false}, {210, u"蓝灰", 0xDCCFC5, false}, {215, u"淡蓝", 0xF5E8DD, false},
        {208, u"浅蓝", 0xF7ECE3, false}, {217, u"银色", 0xECE8E6, false}, {218, u"水绿", 0xE8ECD6, false},
    };
    return looks;
}

const LOOK_ENTRY& gFindLook(uint32_t command) {
    // Looks the menu does not offer stand for their nearest offered one.
    if (command == 206) command = 207;
    // For example, command 219 becomes 210 and returns the "蓝灰" entry, while 206 becomes 207 and
    // returns the "浅灰" entry.
    if (command == 219) command = 210;
    for (const LOOK_ENTRY& look : gLooks())
        if (look.command == command) return look;
    // A command that is not in the table, such as 300, falls back to the entry with command 215
    // ("淡蓝"). Because the table is not empty, callers always get an entry back by reference.
    for (const LOOK_ENTRY& look : gLooks())
        if (look.command == 215) return look;
    return gLooks().front();
}
