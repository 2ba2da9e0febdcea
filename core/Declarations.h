#pragma once

// The records the wizard's commands write, computed from the wizard state and the command's
// inputs without a table or a window, and the declaration scan the add commands check a new
// name against. Each command gets one T<Command>Records value, whose members are its records
// in writing order, and one builder of that name; the command hands them to TProject, which
// writes them where they belong and gives back their Keys.

#include "core/CodeTemplates.h"
#include "core/DecType.h"
#include "platform/TypInfo.h"

#include <QString>

#include <array>
#include <optional>

class TTable;
struct TWizardState;

// One record of a declaration table, field by field. The table gives the Key; a writer takes
// Parent from the folder node it writes under, so builders leave both 0.
struct TDecRecord {
    int Key = 0;
    int Parent = 0;
    int ParentKey = 0;
    int ImgIndex = 0;
    TDecType DeclareType = dtIntVariable;
    QString Desc;
    QString Name;
    QString Parameters;
    QString DataType;
    QString DefaultValue;
    int MsgConstant = 0;
    QString Declaration;
    QString Code;

    bool operator==(const TDecRecord&) const = default;
};

// The table's current record.
TDecRecord CurrentDecRecord(TTable& table);

// What the code templates read from the wizard state.
TCodeInputs CodeInputsOf(const TWizardState& state);

// A folder record: a root folder or a section folder (Desc and Name the title).
TDecRecord FolderRecord(const QString& title, int imgIndex);

// The class record, which also keeps the project's identity: ancestor, class name, palette page
// and unit file of the wizard state; desc is its node's caption.
TDecRecord ClassRecordOf(const TWizardState& state, const QString& desc);

// New Project, from the class name, ancestor, palette page and unit file of the state. Every
// default member has ParentKey -1, which no command deletes.
struct TNewProjectRecords {
    std::array<TDecRecord, 3> RootFolders; // "Classes", "Const/Var", "Procedures" at the root
    TDecRecord Register;                   // under "Procedures"
    TDecRecord ClassRecord;                // under "Classes"
    std::array<TDecRecord, 4> Sections;    // under the class node, Private to Published
    TDecRecord Create;                     // under "Public"
    TDecRecord Destroy;                    // under "Public"
    TDecRecord Loaded;                     // under "Protected"
};
TNewProjectRecords NewProjectRecords(const TWizardState& state);

// Add Property ----------------------------------------------------------------------------------

// The named pointer type a pointer property of type uses: "P" and the type's name, without its
// leading "T" when it has one (TColor gives PColor, Integer PInteger). Declaration is the type
// declaration the unit needs, "PColor = ^TColor;", and empty when the class library already
// declares that name (PInteger, PChar, and the pointer types the target's catalogue knows).
struct TPointerType {
    QString Name;
    QString Declaration;
};
TPointerType PointerTypeOf(const QString& type, TTarget target);

// The property of FPropName, FPropDataType, FPropDefault and the option flags of the state, for
// the section folder whose image is sectionImg (the stored piece depends on it), with its storage
// field and the accessors asked for, whose code is their template's. The field and the accessors
// belong to the property: their ParentKey is the property's Key, which the writer sets once the
// table has given it. The field of an array property is a dynamic array, so that the accessors'
// F<name>[Index] compiles. A pointer property (FPropPointer) is of its named pointer type, whose
// type record, when the unit must declare it, belongs to the property as well. The default
// directive is written for ordinal and set types alone, which the language allows it for;
// UpdateConstructor assigns a default of any type.
struct TAddPropertyRecords {
    TDecRecord Property;                     // under the selected section folder
    TDecRecord Field;                        // under "Private"
    std::optional<TDecRecord> ReadAccessor;  // under "Protected", with FPropReadMethod
    std::optional<TDecRecord> WriteAccessor; // under "Protected", with FPropWriteMethod
    std::optional<TDecRecord> PointerType;   // no node: Parent TypeRecordParent
};
TAddPropertyRecords AddPropertyRecords(const TWizardState& state, int sectionImg);
// The refusal of a name the declaration scan found.
QString PropertyExistsMessage(const QString& name);

// Delete Declaration ----------------------------------------------------------------------------

// A declaration the user added, which the delete command may remove: a property, event or member
// with ParentKey 0. Dependent records, default members, folders and the class never are.
bool IsDeletableDeclaration(int imgIndex, int parentKey);
QString DeleteQuestion(const QString& name);
// The constructor's code without any line that equals the default assignment of propName and
// propDefault when letter case is ignored; the other lines are kept as they are, each ended by
// CR LF.
QString RemoveConstructorDefault(const QString& code, const QString& propName,
                                 const QString& propDefault);

// The declaration scan (TProject::Scan, DeclarationScan): from the first record in Parent order, go
// to the first record whose Parent is that record's Key and visit it and every record after it. In
// a project New Project made, that is every record but the three root folders; a table without such
// a record has nothing to visit. The scan moves the table's cursor.
struct TScanOptions {
    // Records directly under this Parent never clash by name (the method command's exemption
    // of the procedures under "Procedures").
    std::optional<int> ExemptParent;
    // Also look for a record holding this message constant.
    std::optional<int> MsgConstant;
    // The declaration being edited: its own record and those written for it (ParentKey) are
    // not looked at, as the edit rewrites them.
    std::optional<int> Owner = std::nullopt;
};
struct TScanResult {
    bool NameFound = false;        // a visited record (not exempt) has the name in any letter case
    bool MsgConstantFound = false; // a visited record holds options.MsgConstant
    int MaxMsgConstant = 0;        // the highest MsgConstant visited; 0 when none is above 0
};

// Add Method ------------------------------------------------------------------------------------

// Key of "Procedures", the third record of every project: the method command lets a method
// share its name with a unit-level procedure, since the two can never meet in a scope.
constexpr int ProceduresFolderKey = 3;

// The method of FMethodName, FMethodKind, FMethodParams, FMethodReturnType, FMethodAccess,
// FMethodAbstract and FMethodOverride in FCompClassName. An abstract method has no code; an
// override gets the overriding method's template.
TDecRecord MethodRecord(const TWizardState& state);
// The refusal of a name the declaration scan found.
QString MethodExistsMessage(const QString& name);

// Add Message Handler ---------------------------------------------------------------------------

// A message name has a prefix of two or three characters: its first "_" is the third or fourth
// character.
bool IsMessageNameForm(const QString& msgName);
// The refusal of a name of another form.
QString MessageNameFormMessage();
// The message name without its first "_": WM_PAINT gives WMPAINT.
QString MsgHandlerName(const QString& msgName);

// The handler of FMsgName with a Message parameter of FMsgType. With FMsgConstDisabled it
// overrides an existing message's handling and there is no constant; else it handles a new
// message whose constant FMsgName = WM_APP + FMsgConst goes under "Const/Var", with the
// handler's Key as its ParentKey (the writer sets it once the handler has one).
struct TMsgHandlerRecords {
    TDecRecord Handler;
    std::optional<TDecRecord> Constant;
};
TMsgHandlerRecords MsgHandlerRecords(const TWizardState& state);

// Why the message command refuses FMsgName, or nothing. scan is the declaration scan for the
// handler name that also looked for FMsgConst when a constant is to be declared.
std::optional<QString> MsgHandlerRefusal(const TWizardState& state, const TScanResult& scan);
// The scan options that MsgHandlerRefusal needs.
TScanOptions MsgHandlerScanOptions(const TWizardState& state);

// ---- Add Event ----------------------------------------------------------------------------

struct TDispatchMethod;

// New Event, an overridden inherited event or a published standard event, from the event
// state the Add Event dialog leaves (FEventName, FEventType, FEventParams, FOverrideEvent,
// FInheritedEvent, FStdEvent, FParamsFromType and the argument lists). A redeclared event
// overrides dispatch, the method through which the ancestor fires it, with that method's own
// heading and arguments; without one (null) it gets no dispatch method. A new event of a type
// the catalogue lacks fires its handler with the arguments of the typed parameter list. The
// dependants' ParentKey is the event property's Key, which only the table gives: the command
// fills it in.
struct TAddEventRecords {
    QString EventHandler;   // the dispatch method's name and parameter list (FEventHandler)
    bool Published = false; // the property goes to Published, not to the selected folder
    TDecRecord EventProperty;
    std::optional<TDecRecord> StorageField;   // under Private
    std::optional<TDecRecord> DispatchMethod; // under Protected
    std::optional<TDecRecord> TypeRecord;     // no node: Parent TypeRecordParent
};
TAddEventRecords AddEventRecords(const TWizardState& state, const TDispatchMethod* dispatch);

// The message New Event gives for a name a declaration already has.
QString EventExistsMessage(const QString& eventName);
