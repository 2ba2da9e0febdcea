#include "dialogs/AddMsg.h"

#include "dialogs/DialogLayout.h"
#include "dialogs/PascalNames.h"
#include "platform/Prompts.h"
#include "platform/Table.h"
#include "wizard/Targets.h"
#include "wizard/WizardState.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>

#include <algorithm>

TfrmAddMsg* frmAddMsg = nullptr;

const QStringList& KnownMessageNames() {
    static const QStringList names = {"BM_CLICK",
                                      "BM_GETCHECK",
                                      "BM_GETIMAGE",
                                      "BM_GETSTATE",
                                      "BM_SETCHECK",
                                      "BM_SETIMAGE",
                                      "BM_SETSTATE",
                                      "BM_SETSTYLE",
                                      "BN_CLICKED",
                                      "BN_DBLCLK",
                                      "BN_DISABLE",
                                      "BN_DOUBLECLICKED",
                                      "BN_HILITE",
                                      "BN_KILLFOCUS",
                                      "BN_PAINT",
                                      "BN_PUSHED",
                                      "BN_SETFOCUS",
                                      "BN_UNHILITE",
                                      "CB_ADDSTRING",
                                      "CB_DELETESTRING",
                                      "CB_DIR",
                                      "CB_FINDSTRING",
                                      "CB_FINDSTRINGEXACT",
                                      "CB_GETCOUNT",
                                      "CB_GETCURSEL",
                                      "CB_GETDROPPEDCONTROLRECT",
                                      "CB_GETDROPPEDSTATE",
                                      "CB_GETDROPPEDWIDTH",
                                      "CB_GETEDITSEL",
                                      "CB_GETEXTENDEDUI",
                                      "CB_GETHORIZONTALEXTENT",
                                      "CB_GETITEMDATA",
                                      "CB_GETITEMHEIGHT",
                                      "CB_GETLBTEXT",
                                      "CB_GETLBTEXTLEN",
                                      "CB_GETLOCALE",
                                      "CB_GETTOPINDEX",
                                      "CB_INITSTORAGE",
                                      "CB_INSERTSTRING",
                                      "CB_LIMITTEXT",
                                      "CB_MSGMAX",
                                      "CB_RESETCONTENT",
                                      "CB_SELECTSTRING",
                                      "CB_SETCURSEL",
                                      "CB_SETDROPPEDWIDTH",
                                      "CB_SETEDITSEL",
                                      "CB_SETEXTENDEDUI",
                                      "CB_SETHORIZONTALEXTENT",
                                      "CB_SETITEMDATA",
                                      "CB_SETITEMHEIGHT",
                                      "CB_SETLOCALE",
                                      "CB_SETTOPINDEX",
                                      "CB_SHOWDROPDOWN",
                                      "CBN_CLOSEUP",
                                      "CBN_DBLCLK",
                                      "CBN_DROPDOWN",
                                      "CBN_EDITCHANGE",
                                      "CBN_EDITUPDATE",
                                      "CBN_ERRSPACE",
                                      "CBN_KILLFOCUS",
                                      "CBN_SELCHANGE",
                                      "CBN_SELENDCANCEL",
                                      "CBN_SELENDOK",
                                      "CBN_SETFOCUS",
                                      "CM_ACTIONEXECUTE",
                                      "CM_ACTIONUPDATE",
                                      "CM_ACTIVATE",
                                      "CM_ALLCHILDRENFLIPPED",
                                      "CM_APPKEYDOWN",
                                      "CM_APPSYSCOMMAND",
                                      "CM_BIDIMODECHANGED",
                                      "CM_BORDERCHANGED",
                                      "CM_BUTTONPRESSED",
                                      "CM_CANCELMODE",
                                      "CM_CHANGED",
                                      "CM_CHILDKEY",
                                      "CM_COLORCHANGED",
                                      "CM_CONTROLCHANGE",
                                      "CM_CONTROLLISTCHANGE",
                                      "CM_CTL3DCHANGED",
                                      "CM_CURSORCHANGED",
                                      "CM_DEACTIVATE",
                                      "CM_DESIGNHITTEST",
                                      "CM_DIALOGCHAR",
                                      "CM_DIALOGHANDLE",
                                      "CM_DIALOGKEY",
                                      "CM_DOCKCLIENT",
                                      "CM_DOCKNOTIFICATION",
                                      "CM_DOCWINDOWACTIVATE",
                                      "CM_DRAG",
                                      "CM_ENABLECHANGED",
                                      "CM_ENTER",
                                      "CM_EXIT",
                                      "CM_FLOAT",
                                      "CM_FOCUSCHANGED",
                                      "CM_FONTCHANGE",
                                      "CM_FONTCHANGED",
                                      "CM_GETDATALINK",
                                      "CM_GOTFOCUS",
                                      "CM_HINTSHOW",
                                      "CM_HINTSHOWPAUSE",
                                      "CM_HITTEST",
                                      "CM_ICONCHANGED",
                                      "CM_INVALIDATE",
                                      "CM_INVOKEHELP",
                                      "CM_ISTOOLCONTROL",
                                      "CM_LOSTFOCUS",
                                      "CM_MENUCHANGED",
                                      "CM_MOUSEENTER",
                                      "CM_MOUSELEAVE",
                                      "CM_MOUSEWHEEL",
                                      "CM_PARENTBIDIMODECHANGED",
                                      "CM_PARENTCOLORCHANGED",
                                      "CM_PARENTCTL3DCHANGED",
                                      "CM_PARENTFONTCHANGED",
                                      "CM_PARENTSHOWHINTCHANGED",
                                      "CM_RECREATEWND",
                                      "CM_RELEASE",
                                      "CM_SHOWHINTCHANGED",
                                      "CM_SHOWINGCHANGED",
                                      "CM_SYSCOLORCHANGE",
                                      "CM_SYSFONTCHANGED",
                                      "CM_TABSTOPCHANGED",
                                      "CM_TEXTCHANGED",
                                      "CM_TIMECHANGE",
                                      "CM_UIACTIVATE",
                                      "CM_UIDEACTIVATE",
                                      "CM_UNDOCKCLIENT",
                                      "CM_VISIBLECHANGED",
                                      "CM_WANTSPECIALKEY",
                                      "CM_WINDOWHOOK",
                                      "CM_WININICHANGE",
                                      "CN_CHAR",
                                      "CN_CHARTOITEM",
                                      "CN_COMMAND",
                                      "CN_COMPAREITEM",
                                      "CN_CTLCOLORBTN",
                                      "CN_CTLCOLORDLG",
                                      "CN_CTLCOLOREDIT",
                                      "CN_CTLCOLORLISTBOX",
                                      "CN_CTLCOLORMSGBOX",
                                      "CN_CTLCOLORSCROLLBAR",
                                      "CN_CTLCOLORSTATIC",
                                      "CN_DELETEITEM",
                                      "CN_DRAWITEM",
                                      "CN_HSCROLL",
                                      "CN_KEYDOWN",
                                      "CN_KEYUP",
                                      "CN_MEASUREITEM",
                                      "CN_NOTIFY",
                                      "CN_PARENTNOTIFY",
                                      "CN_SYSCHAR",
                                      "CN_SYSKEYDOWN",
                                      "CN_VKEYTOITEM",
                                      "CN_VSCROLL",
                                      "DM_GETDEFID",
                                      "DM_REPOSITION",
                                      "DM_SETDEFID",
                                      "EM_CANUNDO",
                                      "EM_CHARFROMPOS",
                                      "EM_EMPTYUNDOBUFFER",
                                      "EM_FMTLINES",
                                      "EM_GETFIRSTVISIBLELINE",
                                      "EM_GETHANDLE",
                                      "EM_GETIMESTATUS",
                                      "EM_GETLIMITTEXT",
                                      "EM_GETLINE",
                                      "EM_GETLINECOUNT",
                                      "EM_GETMARGINS",
                                      "EM_GETMODIFY",
                                      "EM_GETPASSWORDCHAR",
                                      "EM_GETRECT",
                                      "EM_GETSEL",
                                      "EM_GETTHUMB",
                                      "EM_GETWORDBREAKPROC",
                                      "EM_LIMITTEXT",
                                      "EM_LINEFROMCHAR",
                                      "EM_LINEINDEX",
                                      "EM_LINELENGTH",
                                      "EM_LINESCROLL",
                                      "EM_POSFROMCHAR",
                                      "EM_REPLACESEL",
                                      "EM_SCROLL",
                                      "EM_SCROLLCARET",
                                      "EM_SETHANDLE",
                                      "EM_SETIMESTATUS",
                                      "EM_SETLIMITTEXT",
                                      "EM_SETMARGINS",
                                      "EM_SETMODIFY",
                                      "EM_SETPASSWORDCHAR",
                                      "EM_SETREADONLY",
                                      "EM_SETRECT",
                                      "EM_SETRECTNP",
                                      "EM_SETSEL",
                                      "EM_SETTABSTOPS",
                                      "EM_SETWORDBREAKPROC",
                                      "EM_UNDO",
                                      "EN_CHANGE",
                                      "EN_ERRSPACE",
                                      "EN_HSCROLL",
                                      "EN_KILLFOCUS",
                                      "EN_MAXTEXT",
                                      "EN_SETFOCUS",
                                      "EN_UPDATE",
                                      "EN_VSCROLL",
                                      "LB_ADDFILE",
                                      "LB_ADDSTRING",
                                      "LB_DELETESTRING",
                                      "LB_DIR",
                                      "LB_FINDSTRING",
                                      "LB_FINDSTRINGEXACT",
                                      "LB_GETANCHORINDEX",
                                      "LB_GETCARETINDEX",
                                      "LB_GETCOUNT",
                                      "LB_GETCURSEL",
                                      "LB_GETHORIZONTALEXTENT",
                                      "LB_GETITEMDATA",
                                      "LB_GETITEMHEIGHT",
                                      "LB_GETITEMRECT",
                                      "LB_GETLOCALE",
                                      "LB_GETSEL",
                                      "LB_GETSELCOUNT",
                                      "LB_GETSELITEMS",
                                      "LB_GETTEXT",
                                      "LB_GETTEXTLEN",
                                      "LB_GETTOPINDEX",
                                      "LB_INITSTORAGE",
                                      "LB_INSERTSTRING",
                                      "LB_ITEMFROMPOINT",
                                      "LB_MSGMAX",
                                      "LB_RESETCONTENT",
                                      "LB_SELECTSTRING",
                                      "LB_SELITEMRANGE",
                                      "LB_SELITEMRANGEEX",
                                      "LB_SETANCHORINDEX",
                                      "LB_SETCARETINDEX",
                                      "LB_SETCOLUMNWIDTH",
                                      "LB_SETCOUNT",
                                      "LB_SETCURSEL",
                                      "LB_SETHORIZONTALEXTENT",
                                      "LB_SETITEMDATA",
                                      "LB_SETITEMHEIGHT",
                                      "LB_SETLOCALE",
                                      "LB_SETSEL",
                                      "LB_SETTABSTOPS",
                                      "LB_SETTOPINDEX",
                                      "LBN_DBLCLK",
                                      "LBN_ERRSPACE",
                                      "LBN_KILLFOCUS",
                                      "LBN_SELCANCEL",
                                      "LBN_SELCHANGE",
                                      "LBN_SETFOCUS",
                                      "PSM_PAGEINFO",
                                      "PSM_SHEETINFO",
                                      "SBM_ENABLE_ARROWS",
                                      "SBM_GETPOS",
                                      "SBM_GETRANGE",
                                      "SBM_GETSCROLLINFO",
                                      "SBM_SETPOS",
                                      "SBM_SETRANGE",
                                      "SBM_SETRANGEREDRAW",
                                      "SBM_SETSCROLLINFO",
                                      "WM_ACTIVATE",
                                      "WM_ACTIVATEAPP",
                                      "WM_ASKCBFORMATNAME",
                                      "WM_CANCELJOURNAL",
                                      "WM_CANCELMODE",
                                      "WM_CAPTURECHANGED",
                                      "WM_CHANGECBCHAIN",
                                      "WM_CHAR",
                                      "WM_CHARTOITEM",
                                      "WM_CHILDACTIVATE",
                                      "WM_CLEAR",
                                      "WM_CLOSE",
                                      "WM_COALESCE_FIRST",
                                      "WM_COALESCE_LAST",
                                      "WM_COMMAND",
                                      "WM_COMMNOTIFY",
                                      "WM_COMPACTING",
                                      "WM_COMPAREITEM",
                                      "WM_CONTEXTMENU",
                                      "WM_COPY",
                                      "WM_COPYDATA",
                                      "WM_CREATE",
                                      "WM_CTLCOLOR",
                                      "WM_CTLCOLORBTN",
                                      "WM_CTLCOLORDLG",
                                      "WM_CTLCOLOREDIT",
                                      "WM_CTLCOLORLISTBOX",
                                      "WM_CTLCOLORMSGBOX",
                                      "WM_CTLCOLORSCROLLBAR",
                                      "WM_CTLCOLORSTATIC",
                                      "WM_CUT",
                                      "WM_DDE_ACK",
                                      "WM_DDE_ADVISE",
                                      "WM_DDE_DATA",
                                      "WM_DDE_EXECUTE",
                                      "WM_DDE_FIRST",
                                      "WM_DDE_INITIATE",
                                      "WM_DDE_LAST",
                                      "WM_DDE_POKE",
                                      "WM_DDE_REQUEST",
                                      "WM_DDE_TERMINATE",
                                      "WM_DDE_UNADVISE",
                                      "WM_DEADCHAR",
                                      "WM_DELETEITEM",
                                      "WM_DESTROY",
                                      "WM_DESTROYCLIPBOARD",
                                      "WM_DEVICECHANGE",
                                      "WM_DEVMODECHANGE",
                                      "WM_DISPLAYCHANGE",
                                      "WM_DRAWCLIPBOARD",
                                      "WM_DRAWITEM",
                                      "WM_DROPFILES",
                                      "WM_ENABLE",
                                      "WM_ENDSESSION",
                                      "WM_ENTERIDLE",
                                      "WM_ENTERMENULOOP",
                                      "WM_ENTERSIZEMOVE",
                                      "WM_ERASEBKGND",
                                      "WM_EXITMENULOOP",
                                      "WM_EXITSIZEMOVE",
                                      "WM_FONTCHANGE",
                                      "WM_GETDLGCODE",
                                      "WM_GETFONT",
                                      "WM_GETHOTKEY",
                                      "WM_GETICON",
                                      "WM_GETMINMAXINFO",
                                      "WM_GETOBJECT",
                                      "WM_GETTEXT",
                                      "WM_GETTEXTLENGTH",
                                      "WM_HANDHELDFIRST",
                                      "WM_HANDHELDLAST",
                                      "WM_HELP",
                                      "WM_HOTKEY",
                                      "WM_HSCROLL",
                                      "WM_HSCROLLCLIPBOARD",
                                      "WM_ICONERASEBKGND",
                                      "WM_IME_CHAR",
                                      "WM_IME_COMPOSITION",
                                      "WM_IME_COMPOSITIONFULL",
                                      "WM_IME_CONTROL",
                                      "WM_IME_ENDCOMPOSITION",
                                      "WM_IME_KEYDOWN",
                                      "WM_IME_KEYLAST",
                                      "WM_IME_KEYUP",
                                      "WM_IME_NOTIFY",
                                      "WM_IME_REQUEST",
                                      "WM_IME_SELECT",
                                      "WM_IME_SETCONTEXT",
                                      "WM_IME_STARTCOMPOSITION",
                                      "WM_INITDIALOG",
                                      "WM_INITMENU",
                                      "WM_INITMENUPOPUP",
                                      "WM_INPUTLANGCHANGE",
                                      "WM_INPUTLANGCHANGEREQUEST",
                                      "WM_KEYDOWN",
                                      "WM_KEYFIRST",
                                      "WM_KEYLAST",
                                      "WM_KEYUP",
                                      "WM_KILLFOCUS",
                                      "WM_LBUTTONDBLCLK",
                                      "WM_LBUTTONDOWN",
                                      "WM_LBUTTONUP",
                                      "WM_MBUTTONDBLCLK",
                                      "WM_MBUTTONDOWN",
                                      "WM_MBUTTONUP",
                                      "WM_MDIACTIVATE",
                                      "WM_MDICASCADE",
                                      "WM_MDICREATE",
                                      "WM_MDIDESTROY",
                                      "WM_MDIGETACTIVE",
                                      "WM_MDIICONARRANGE",
                                      "WM_MDIMAXIMIZE",
                                      "WM_MDINEXT",
                                      "WM_MDIREFRESHMENU",
                                      "WM_MDIRESTORE",
                                      "WM_MDISETMENU",
                                      "WM_MDITILE",
                                      "WM_MEASUREITEM",
                                      "WM_MENUCHAR",
                                      "WM_MENUCOMMAND",
                                      "WM_MENUDRAG",
                                      "WM_MENUGETOBJECT",
                                      "WM_MENURBUTTONUP",
                                      "WM_MENUSELECT",
                                      "WM_MOUSEACTIVATE",
                                      "WM_MOUSEFIRST",
                                      "WM_MOUSEHOVER",
                                      "WM_MOUSELAST",
                                      "WM_MOUSELEAVE",
                                      "WM_MOUSEMOVE",
                                      "WM_MOUSEWHEEL",
                                      "WM_MOVE",
                                      "WM_MOVING",
                                      "WM_NCACTIVATE",
                                      "WM_NCCALCSIZE",
                                      "WM_NCCREATE",
                                      "WM_NCDESTROY",
                                      "WM_NCHITTEST",
                                      "WM_NCLBUTTONDBLCLK",
                                      "WM_NCLBUTTONDOWN",
                                      "WM_NCLBUTTONUP",
                                      "WM_NCMBUTTONDBLCLK",
                                      "WM_NCMBUTTONDOWN",
                                      "WM_NCMBUTTONUP",
                                      "WM_NCMOUSEMOVE",
                                      "WM_NCPAINT",
                                      "WM_NCRBUTTONDBLCLK",
                                      "WM_NCRBUTTONDOWN",
                                      "WM_NCRBUTTONUP",
                                      "WM_NEXTDLGCTL",
                                      "WM_NEXTMENU",
                                      "WM_NOTIFY",
                                      "WM_NOTIFYFORMAT",
                                      "WM_NULL",
                                      "WM_PAINT",
                                      "WM_PAINTCLIPBOARD",
                                      "WM_PAINTICON",
                                      "WM_PALETTECHANGED",
                                      "WM_PALETTEISCHANGING",
                                      "WM_PARENTNOTIFY",
                                      "WM_PASTE",
                                      "WM_PENWINFIRST",
                                      "WM_PENWINLAST",
                                      "WM_POWER",
                                      "WM_POWERBROADCAST",
                                      "WM_PRINT",
                                      "WM_PRINTCLIENT",
                                      "WM_QUERYDRAGICON",
                                      "WM_QUERYENDSESSION",
                                      "WM_QUERYNEWPALETTE",
                                      "WM_QUERYOPEN",
                                      "WM_QUEUESYNC",
                                      "WM_QUIT",
                                      "WM_RBUTTONDBLCLK",
                                      "WM_RBUTTONDOWN",
                                      "WM_RBUTTONUP",
                                      "WM_RENDERALLFORMATS",
                                      "WM_RENDERFORMAT",
                                      "WM_SETCURSOR",
                                      "WM_SETFOCUS",
                                      "WM_SETFONT",
                                      "WM_SETHOTKEY",
                                      "WM_SETICON",
                                      "WM_SETREDRAW",
                                      "WM_SETTEXT",
                                      "WM_SETTINGCHANGE",
                                      "WM_SHOWWINDOW",
                                      "WM_SIZE",
                                      "WM_SIZECLIPBOARD",
                                      "WM_SIZING",
                                      "WM_SPOOLERSTATUS",
                                      "WM_STYLECHANGED",
                                      "WM_STYLECHANGING",
                                      "WM_SYSCHAR",
                                      "WM_SYSCOLORCHANGE",
                                      "WM_SYSCOMMAND",
                                      "WM_SYSDEADCHAR",
                                      "WM_SYSKEYDOWN",
                                      "WM_SYSKEYUP",
                                      "WM_SYSTEMERROR",
                                      "WM_TCARD",
                                      "WM_TIMECHANGE",
                                      "WM_TIMER",
                                      "WM_UNDO",
                                      "WM_UNINITMENUPOPUP",
                                      "WM_USERCHANGED",
                                      "WM_VKEYTOITEM",
                                      "WM_VSCROLL",
                                      "WM_VSCROLLCLIPBOARD",
                                      "WM_WINDOWPOSCHANGED",
                                      "WM_WINDOWPOSCHANGING",
                                      "WM_WININICHANGE"};
    return names;
}

const QStringList& MessageRecordTypes() {
    static const QStringList types = {"TMessage",
                                      "TMSHMouseWheel",
                                      "TWMActivate",
                                      "TWMActivateApp",
                                      "TWMAskCBFormatName",
                                      "TWMCancelMode",
                                      "TWMChangeCBChain",
                                      "TWMChar",
                                      "TWMCharToItem",
                                      "TWMChildActivate",
                                      "TWMChooseFont_GetLogFont",
                                      "TWMClear",
                                      "TWMClose",
                                      "TWMCommand",
                                      "TWMCompacting",
                                      "TWMCompareItem",
                                      "TWMCopy",
                                      "TWMCopyData",
                                      "TWMCreate",
                                      "TWMCtlColor",
                                      "TWMCtlColorBtn",
                                      "TWMCtlColorDlg",
                                      "TWMCtlColorEdit",
                                      "TWMCtlColorListbox",
                                      "TWMCtlColorMsgbox",
                                      "TWMCtlColorScrollbar",
                                      "TWMCtlColorStatic",
                                      "TWMCut",
                                      "TWMDDE_Ack",
                                      "TWMDDE_Advise",
                                      "TWMDDE_Data",
                                      "TWMDDE_Execute",
                                      "TWMDDE_Initiate",
                                      "TWMDDE_Poke",
                                      "TWMDDE_Request",
                                      "TWMDDE_Terminate",
                                      "TWMDDE_Unadvise",
                                      "TWMDeadChar",
                                      "TWMDeleteItem",
                                      "TWMDestroy",
                                      "TWMDestroyClipboard",
                                      "TWMDevModeChange",
                                      "TWMDisplayChange",
                                      "TWMDrawClipboard",
                                      "TWMDrawItem",
                                      "TWMDropFiles",
                                      "TWMEnable",
                                      "TWMEndSession",
                                      "TWMEnterIdle",
                                      "TWMEnterMenuLoop",
                                      "TWMEraseBkgnd",
                                      "TWMExitMenuLoop",
                                      "TWMFontChange",
                                      "TWMGetDlgCode",
                                      "TWMGetFont",
                                      "TWMGetHotKey",
                                      "TWMGetIcon",
                                      "TWMGetMinMaxInfo",
                                      "TWMGetText",
                                      "TWMGetTextLength",
                                      "TWMHelp",
                                      "TWMHotKey",
                                      "TWMHScroll",
                                      "TWMHScrollClipboard",
                                      "TWMIconEraseBkgnd",
                                      "TWMInitDialog",
                                      "TWMInitMenu",
                                      "TWMInitMenuPopup",
                                      "TWMKey",
                                      "TWMKeyDown",
                                      "TWMKeyUp",
                                      "TWMKillFocus",
                                      "TWMLButtonDblClk",
                                      "TWMLButtonDown",
                                      "TWMLButtonUp",
                                      "TWMMButtonDblClk",
                                      "TWMMButtonDown",
                                      "TWMMButtonUp",
                                      "TWMMDIActivate",
                                      "TWMMDICascade",
                                      "TWMMDICreate",
                                      "TWMMDIDestroy",
                                      "TWMMDIGetActive",
                                      "TWMMDIMaximize",
                                      "TWMMDINext",
                                      "TWMMDIRefreshMenu",
                                      "TWMMDIRestore",
                                      "TWMMDISetMenu",
                                      "TWMMDITile",
                                      "TWMMeasureItem",
                                      "TWMMenuChar",
                                      "TWMMenuSelect",
                                      "TWMMouse",
                                      "TWMMouseActivate",
                                      "TWMMouseMove",
                                      "TWMMouseWheel",
                                      "TWMMove",
                                      "TWMNCActivate",
                                      "TWMNCCalcSize",
                                      "TWMNCCreate",
                                      "TWMNCDestroy",
                                      "TWMNCHitMessage",
                                      "TWMNCHitTest",
                                      "TWMNCLButtonDblClk",
                                      "TWMNCLButtonDown",
                                      "TWMNCLButtonUp",
                                      "TWMNCMButtonDblClk",
                                      "TWMNCMButtonDown",
                                      "TWMNCMButtonUp",
                                      "TWMNCMouseMove",
                                      "TWMNCPaint",
                                      "TWMNCRButtonDown",
                                      "TWMNCRButtonUp",
                                      "TWMNCZButtonDblClk",
                                      "TWMNextDlgCtl",
                                      "TWMNoParams",
                                      "TWMNotify",
                                      "TWMNotifyFormat",
                                      "TWMPaint",
                                      "TWMPaintClipboard",
                                      "TWMPaintIcon",
                                      "TWMPaletteChanged",
                                      "TWMPaletteIsChanging",
                                      "TWMParentNotify",
                                      "TWMPaste",
                                      "TWMPower",
                                      "TWMQueryDragIcon",
                                      "TWMQueryEndSession",
                                      "TWMQueryNewPalette",
                                      "TWMQueryOpen",
                                      "TWMQueueSync",
                                      "TWMQuit",
                                      "TWMRButtonDblClk",
                                      "TWMRButtonDown",
                                      "TWMRButtonUp",
                                      "TWMRenderAllFormats",
                                      "TWMRenderFormat",
                                      "TWMScroll",
                                      "TWMSetCursor",
                                      "TWMSetFocus",
                                      "TWMSetFont",
                                      "TWMSetHotKey",
                                      "TWMSetIcon",
                                      "TWMSetRedraw",
                                      "TWMSetText",
                                      "TWMSettingChange",
                                      "TWMShowWindow",
                                      "TWMSize",
                                      "TWMSizeClipboard",
                                      "TWMSpoolerStatus",
                                      "TWMStyleChange",
                                      "TWMStyleChanged",
                                      "TWMStyleChanging",
                                      "TWMSysChar",
                                      "TWMSysColorChange",
                                      "TWMSysCommand",
                                      "TWMSysDeadChar",
                                      "TWMSysKeyDown",
                                      "TWMSysKeyUp",
                                      "TWMSystemError",
                                      "TWMTimeChange",
                                      "TWMTimer",
                                      "TWMUndo",
                                      "TWMVKeyToItem",
                                      "TWMVScroll",
                                      "TWMVScrollClipboard",
                                      "TWMWindowPosChanged",
                                      "TWMWindowPosChanging",
                                      "TWMWindowPosMsg",
                                      "TWMWinIniChange"};
    return types;
}

bool IsKnownMessageName(const QString& name) {
    return IsKnownMessageName(name, tgVcl);
}

const QStringList& KnownMessageNames(TTarget target) {
    return target == tgLcl ? LclMessageNames() : KnownMessageNames();
}

const QStringList& MessageRecordTypes(TTarget target) {
    return target == tgLcl ? LclMessageRecordTypes() : MessageRecordTypes();
}

bool IsKnownMessageName(const QString& name, TTarget target) {
    const QStringList& names = KnownMessageNames(target);
    return std::any_of(names.begin(), names.end(), [&name](const QString& entry) {
        return entry.compare(name, Qt::CaseInsensitive) == 0;
    });
}

namespace {

constexpr int MinMsgConst = 1;
constexpr int MaxMsgConst = 9999;

} // namespace

TfrmAddMsg::TfrmAddMsg(TWizardState& State, QWidget* owner) : TKivDialog(owner), FState(State) {
    setObjectName(QStringLiteral("frmAddMsg"));
    setWindowTitle(QStringLiteral("Kiv2 - Add Message Handler"));
    CreateLayout();
    FormCreate();
    ConnectEvents();
    FixSizeAndCentre(*this, QSize(440, 420));
}

void TfrmAddMsg::CreateLayout() {
    auto* grid = new QGridLayout(this);

    editMsgName = new QLineEdit(this);
    editMsgName->setObjectName(QStringLiteral("editMsgName"));
    // The handler's name, one character shorter, is the record's Name.
    editMsgName->setMaxLength(DeclarationFieldSize(QStringLiteral("Name")));
    lblMsgName = new QLabel(QStringLiteral("Message Name"), this);
    lblMsgName->setBuddy(editMsgName);
    lblNameProblem = NewReasonLabel(this, QStringLiteral("lblNameProblem"), Qt::darkRed);

    spinMsgConst = new QSpinBox(this);
    spinMsgConst->setObjectName(QStringLiteral("spinMsgConst"));
    spinMsgConst->setRange(MinMsgConst, MaxMsgConst);
    lblMsgConst = new QLabel(QStringLiteral("Message Constant  %1 +")
                                 .arg(QLatin1String(TargetPieces(FState.FTarget).MessageBase)),
                             this);
    lblMsgConst->setObjectName(QStringLiteral("lblMsgConst"));
    lblMsgConst->setBuddy(spinMsgConst);
    cbDisableMsgConst = new QCheckBox(QStringLiteral("Disable"), this);
    cbDisableMsgConst->setObjectName(QStringLiteral("cbDisableMsgConst"));

    cmbMsgType = new QComboBox(this);
    cmbMsgType->setObjectName(QStringLiteral("cmbMsgType"));
    cmbMsgType->setEditable(true);
    cmbMsgType->setInsertPolicy(QComboBox::NoInsert);
    // The type is what the user types: no completion to a longer type that begins alike.
    cmbMsgType->setCompleter(nullptr);
    cmbMsgType->addItems(MessageRecordTypes(FState.FTarget));
    cmbMsgType->lineEdit()->setMaxLength(DeclarationFieldSize(QStringLiteral("DataType")));
    lblMsgType = new QLabel(QStringLiteral("Message Type"), this);
    lblMsgType->setBuddy(cmbMsgType);

    lbWMsgs = new QListWidget(this);
    lbWMsgs->setObjectName(QStringLiteral("lbWMsgs"));
    lbWMsgs->addItems(KnownMessageNames(FState.FTarget));
    lbWMsgs->setToolTip(QStringLiteral("DoubleClick on message to override default handling."));

    auto* buttons = NewOkCancelRow(*this, btnOK, btnCancel, QStringLiteral("btnCancel"));

    grid->addWidget(lblMsgName, 0, 0);
    grid->addWidget(editMsgName, 0, 1, 1, 2);
    grid->addWidget(lblNameProblem, 1, 0, 1, 3);
    grid->addWidget(lblMsgConst, 2, 0);
    grid->addWidget(spinMsgConst, 2, 1);
    grid->addWidget(cbDisableMsgConst, 2, 2);
    grid->addWidget(lblMsgType, 3, 0);
    grid->addWidget(cmbMsgType, 3, 1, 1, 2);
    grid->addWidget(lbWMsgs, 4, 0, 1, 3);
    grid->setRowStretch(4, 1);
    grid->addLayout(buttons, 5, 0, 1, 3);

    setTabOrder(editMsgName, spinMsgConst);
    setTabOrder(spinMsgConst, cmbMsgType);
    setTabOrder(cmbMsgType, lbWMsgs);
    setTabOrder(lbWMsgs, btnOK);
    setTabOrder(btnOK, btnCancel);
    setTabOrder(btnCancel, cbDisableMsgConst);
}

void TfrmAddMsg::ConnectEvents() {
    connect(editMsgName, &QLineEdit::textChanged, this, [this] { editMsgNameChange(editMsgName); });
    connect(lbWMsgs, &QListWidget::itemDoubleClicked, this, [this] { lbWMsgsDblClick(lbWMsgs); });
    connect(cbDisableMsgConst, &QCheckBox::clicked, this,
            [this] { cbDisableMsgConstClick(cbDisableMsgConst); });
    connect(btnOK, &QPushButton::clicked, this, [this] { btnOKClick(btnOK); });
    connect(btnCancel, &QPushButton::clicked, this, [this] { done(mrCancel); });
}

void TfrmAddMsg::EnableConstant(bool on) {
    lblMsgConst->setEnabled(on);
    spinMsgConst->setEnabled(on);
}

void TfrmAddMsg::FormCreate() {
    cbDisableMsgConst->setEnabled(true);
    cbDisableMsgConst->setChecked(false);
    EnableConstant(true);
    // Past the range the spin edit offers its highest value, which the command then refuses
    // if it is taken.
    spinMsgConst->setValue(std::clamp(FState.FMaxMsgConst + 1, MinMsgConst, MaxMsgConst));
    cmbMsgType->setCurrentIndex(0);
}

void TfrmAddMsg::editMsgNameChange(QObject*) {
    const QString name = editMsgName->text();
    QString problem = name.isEmpty() ? QString() : IdentifierProblem(name);
    // The handler is the name without its first "_"; in a name of the message form that can
    // only go wrong by making a reserved word (EN_D gives END).
    const qsizetype underscore = name.indexOf(u'_');
    if (problem.isEmpty() && (underscore == 2 || underscore == 3)) {
        const QString handler = name.left(underscore) + name.mid(underscore + 1);
        if (!IsPascalIdentifier(handler))
            problem = QStringLiteral("Its handler %1 would be a reserved word.").arg(handler);
    }
    lblNameProblem->setText(problem);
    btnOK->setEnabled(!name.isEmpty() && problem.isEmpty());
    // A known message never gets a constant; any other name starts over with one.
    const bool known = !name.isEmpty() && IsKnownMessageName(name, FState.FTarget);
    cbDisableMsgConst->setChecked(known);
    cbDisableMsgConst->setEnabled(!known);
    EnableConstant(!known);
}

void TfrmAddMsg::lbWMsgsDblClick(QObject*) {
    const QListWidgetItem* item = lbWMsgs->currentItem();
    if (!item || !item->isSelected())
        return;
    editMsgName->setText(item->text());
    cbDisableMsgConst->setChecked(true);
    cbDisableMsgConst->setEnabled(false);
    EnableConstant(false);
    cmbMsgType->setCurrentIndex(0);
}

void TfrmAddMsg::cbDisableMsgConstClick(QObject*) {
    EnableConstant(!cbDisableMsgConst->isChecked());
}

void TfrmAddMsg::btnOKClick(QObject*) {
    TWizardState& m = FState;
    m.FMsgName = editMsgName->text();
    m.FMsgType = cmbMsgType->currentText();
    if (spinMsgConst->isEnabled() && !m.FMsgName.isEmpty() && !m.FMsgType.isEmpty()) {
        m.FMsgConst = spinMsgConst->value();
        m.FMsgConstDisabled = false;
    } else {
        m.FMsgConst = 0;
        m.FMsgConstDisabled = true;
    }
    done(mrOk);
}
