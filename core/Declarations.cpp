/*
 * Builds the records that the wizard's commands add to a project: the starting tree, properties,
 * methods, message handlers and events. Each builder reads the wizard state, composes the Pascal
 * declaration as text and has MemberCode write the matching implementation. The results are plain
 * values: no builder here writes to the table, and filling in keys is left to the caller. The same
 * state has to be used for a scan and for the refusal judged from it. Small helpers beside the
 * builders give the user messages and undo a constructor default.
 */
#include "core/Declarations.h"

#include "core/EventParams.h"
#include "core/Fields.h"
#include "core/PascalNames.h"
#include "core/RecordEdit.h"
#include "core/WizardState.h"
#include "platform/Table.h"
#include "platform/Targets.h"
#include "platform/TypInfo.h"

#include <algorithm>

// Copies the row the table stands on into a plain record. Nothing here moves to another row, so
// the caller has to position the table first, and later changes to the row do not reach the copy.
TDecRecord CurrentDecRecord(TTable& table) {
    TDecRecord r;
    r.Key = table.FieldByName(fld::Key).AsInteger();
    r.Parent = table.FieldByName(fld::Parent).AsInteger();
    r.ParentKey = table.FieldByName(fld::ParentKey).AsInteger();
    r.ImgIndex = table.FieldByName(fld::ImgIndex).AsInteger();
    // The stored number is not checked. The enumeration has int as its fixed type, so an unknown
    // number is kept as it is, and MemberCode answers it with an empty text.
    r.DeclareType = static_cast<TDecType>(table.FieldByName(fld::DeclareType).AsInteger());
    r.Desc = table.FieldByName(fld::Desc).AsString();
    r.Name = table.FieldByName(fld::Name).AsString();
    r.Parameters = table.FieldByName(fld::Parameters).AsString();
    r.DataType = table.FieldByName(fld::DataType).AsString();
    r.DefaultValue = table.FieldByName(fld::DefaultValue).AsString();
    r.MsgConstant = table.FieldByName(fld::MsgConstant).AsInteger();
    r.Declaration = table.FieldByName(fld::Declaration).AsString();
    r.Code = table.FieldByName(fld::Code).AsString();
    return r;
}

// A copy of what the templates may read. The event builders change the call arguments in their own
// copy, which leaves the wizard state as it was.
TCodeInputs CodeInputsOf(const TWizardState& state) {
    TCodeInputs in;
    in.PropName = state.FPropName;
    in.PropDefault = state.FPropDefault;
    in.EventName = state.FEventName;
    in.EventCallArgs = state.FEventCallArgs;
    in.InheritedCallArgs = state.FInheritedCallArgs;
    in.CompClassName = state.FCompClassName;
    in.PaletteName = state.FPaletteName;
    in.LibraryName = QString::fromLatin1(TargetPieces(state.FTarget).LibraryName);
    return in;
}

TDecRecord FolderRecord(const QString& title, int imgIndex) {
    TDecRecord r;
    r.ImgIndex = imgIndex;
    r.Desc = title;
    r.Name = title;
    return r;
}

// The class row puts general fields to its own use: Parameters holds the unit file, DataType the
// ancestor, DefaultValue the palette page and Code the target. Code that reads these fields must
// know it is on the class row.
TDecRecord ClassRecordOf(const TWizardState& state, const QString& desc) {
    TDecRecord r;
    r.ImgIndex = img::ClassNode;
    r.Desc = desc;
    r.Name = state.FCompClassName;
    r.Parameters = state.FUnitFileName;
    r.DataType = state.FAncestorName;
    r.DefaultValue = state.FPaletteName;
    // Both values go into one arg call, which replaces the markers in a single pass. Chained calls
    // would also replace a marker that came in with the class name.
    r.Declaration =
        QStringLiteral("%1 = class(%2);").arg(state.FCompClassName, state.FAncestorName);
    // The target; a VCL project leaves the field unset, as every project before targets did.
    r.Code = QString::fromLatin1(TargetPieces(state.FTarget).StoredName);
    return r;
}

namespace {

// Register, Create, Destroy and Loaded: "<name>; override;" with the kind's template code.
TDecRecord DefaultMember(const TCodeInputs& in, TDecType kind, const QString& name,
                         const QString& declaration) {
    TDecRecord r;
    // IsDeletableDeclaration accepts a ParentKey of 0 only, so this value keeps the default
    // members out of reach of the delete command.
    r.ParentKey = -1;
    r.ImgIndex = img::WriteMember;
    r.DeclareType = kind;
    r.Desc = name + QStringLiteral("; override;");
    r.Name = name;
    r.Declaration = declaration;
    // Name and heading may stay empty because the templates of these four kinds write their own
    // heading, from the class name where one is needed, and a fixed closing comment.
    r.Code = MemberCode(kind, QString(), QString(), in);
    return r;
}

} // namespace

// Makes every row a new project starts with. Key and Parent are not set here, so the rows say
// nothing yet about their place in the tree.
TNewProjectRecords NewProjectRecords(const TWizardState& state) {
    const TCodeInputs in = CodeInputsOf(state);
    TNewProjectRecords r;
    r.RootFolders = {FolderRecord(QStringLiteral("Classes"), img::RootFolder),
                     FolderRecord(QStringLiteral("Const/Var"), img::RootFolder),
                     FolderRecord(QStringLiteral("Procedures"), img::RootFolder)};
    r.Register = DefaultMember(in, dtRegister, QStringLiteral("Register"),
                               QStringLiteral("procedure Register;"));
    r.ClassRecord =
        ClassRecordOf(state, state.FCompClassName + QStringLiteral(": ") + state.FAncestorName);
    // Same order as AllSections, so a position in one matches the position in the other.
    r.Sections = {FolderRecord(QStringLiteral("Private"), img::Private),
                  FolderRecord(QStringLiteral("Protected"), img::Protected),
                  FolderRecord(QStringLiteral("Public"), img::Public),
                  FolderRecord(QStringLiteral("Published"), img::Published)};
    r.Create = DefaultMember(in, dtConstructor, QStringLiteral("Create"),
                             QStringLiteral("constructor Create(AOwner: TComponent); override;"));
    r.Destroy = DefaultMember(in, dtDestructor, QStringLiteral("Destroy"),
                              QStringLiteral("destructor Destroy; override;"));
    r.Loaded = DefaultMember(in, dtLoaded, QStringLiteral("Loaded"),
                             QStringLiteral("procedure Loaded; override;"));
    return r;
}

// Add Property ----------------------------------------------------------------------------------

namespace {

// What a property's declaration says about storing it, by the section it is declared in: a
// published property is stored unless it says otherwise, the others only say it when asked to.
QString StoredPiece(int sectionImg, bool stored) {
    if (sectionImg == img::Protected || sectionImg == img::Public)
        return stored ? QStringLiteral(" stored True") : QString();
    return stored ? QString() : QStringLiteral(" stored False");
}

// An accessor of the property: its Desc is its heading without keyword and class; the heading
// line of its code names the class.
TDecRecord AccessorRecord(const TWizardState& state, const TCodeInputs& in, TDecType kind,
                          const QString& name, const QString& keyword, const QString& desc,
                          int imgIndex) {
    // For the keyword "function", the class TGauge and the desc "GetCount: Integer;", the
    // declaration is "function GetCount: Integer;" and the heading is "function TGauge.GetCount:
    // Integer;". The desc must bring its own semicolon, since none is added here.
    TDecRecord r;
    r.ImgIndex = imgIndex;
    r.DeclareType = kind;
    r.Desc = desc;
    r.Name = name;
    r.DataType = state.FPropDataType;
    r.Declaration = keyword + u' ' + desc;
    const QString heading = keyword + u' ' + state.FCompClassName + u'.' + desc;
    r.Code = MemberCode(kind, name, heading, in);
    return r;
}

} // namespace

namespace {

// The pointer types that the class library declares in the units every generated unit uses, in
// the Delphi 4 library (System, Windows) and in Free Pascal's System alike, each the pointer to
// the type it is named after.
const QStringList& LibraryPointerTypes() {
    static const QStringList names = {
        "PAnsiChar", "PAnsiString", "PByte",     "PChar",        "PCurrency", "PDouble",
        "PExtended", "PInteger",    "PLongint",  "PShortString", "PSingle",   "PSmallInt",
        "PString",   "PVariant",    "PWideChar", "PWideString",  "PWord"};
    return names;
}

} // namespace

// Finds a named pointer type for the given type, trying the library's list first, then the
// target's catalogue. Declaration is filled only when both fail, and AddPropertyRecords takes an
// empty one as the sign that no new type has to be declared.
TPointerType PointerTypeOf(const QString& type, TTarget target) {
    const QString trimmed = type.trimmed();
    // A unit prefix cannot be part of a new name, so only the text after the last dot counts.
    // Shapes.TMyPoint gives TMyPoint, and a name without a dot is taken whole.
    QString base = trimmed.section(u'.', -1);
    // Drops the customary T so that TMyPoint leads to PMyPoint. The length test keeps a type named
    // just "T" from losing its whole name.
    if (base.size() > 1 && base.front() == u'T')
        base.remove(0, 1);
    TPointerType pointer;
    pointer.Name = QStringLiteral("P") + base;
    // Pascal ignores case, so "integer" makes "Pinteger", which matches PInteger here and takes on
    // the library's spelling.
    for (const QString& known : LibraryPointerTypes()) {
        if (known.compare(pointer.Name, Qt::CaseInsensitive) == 0) {
            pointer.Name = known;
            return pointer;
        }
    }
    if (const PTypeInfo info = Catalogue(target).FindType(pointer.Name)) {
        pointer.Name = info->Name;
        return pointer;
    }
    // The pointed-to type keeps its prefix and its T: Shapes.TMyPoint gives "PMyPoint =
    // ^Shapes.TMyPoint;".
    pointer.Declaration = pointer.Name + QStringLiteral(" = ^") + trimmed + u';';
    return pointer;
}

// Builds the property, its storage field and, as chosen, accessors and a pointer type. Count of
// type Integer with both methods and default 5, stored and in the published section, gives
// "property Count: Integer read GetCount write SetCount default 5;". Without methods both
// directives name the field FCount instead.
TAddPropertyRecords AddPropertyRecords(const TWizardState& state, int sectionImg) {
    const QString& name = state.FPropName;
    const QString& type = state.FPropDataType;
    // A property, a field and a parameter take a type identifier only: a pointer goes by name.
    const TPointerType pointer =
        state.FPropPointer ? PointerTypeOf(type, state.FTarget) : TPointerType{};
    const QString valueType = state.FPropPointer ? pointer.Name : type;
    const QString index = state.FPropArray ? QStringLiteral("[Index: Integer]") : QString();
    const QString readName =
        (state.FPropReadMethod ? QStringLiteral("Get") : QStringLiteral("F")) + name;
    const QString writeName =
        (state.FPropWriteMethod ? QStringLiteral("Set") : QStringLiteral("F")) + name;
    const QString readPiece = QStringLiteral(" read ") + readName;
    const QString writePiece =
        state.FPropReadOnly ? QString() : QStringLiteral(" write ") + writeName;
    // The directive takes ordinals and sets only; the constructor assigns every default.
    const TValueKind kind =
        state.FPropPointer ? TValueKind::Reference : ValueKindOf(type, state.FTarget);
    const QString defaultPiece = state.FPropDefault.isEmpty() || !TakesDefaultDirective(kind)
                                     ? QString()
                                     : QStringLiteral(" default ") + state.FPropDefault;

    // The optional members of the result stay empty unless a branch below fills them, which is how
    // the caller tells what there is to add.
    TAddPropertyRecords r;
    TDecRecord& property = r.Property;
    property.ImgIndex = img::Property;
    property.DeclareType = dtProperty;
    property.Desc = name + QStringLiteral(": ") + type;
    property.Name = name;
    // DataType keeps the type as entered, even for a pointer property. The pointer's name shows up
    // in the declaration, the field and the accessors only.
    property.DataType = type;
    property.DefaultValue = state.FPropDefault;
    // The language takes "stored" only before "default".
    property.Declaration = QStringLiteral("property %1%2: %3%4%5%6%7;")
                               .arg(name, index, valueType, readPiece, writePiece,
                                    StoredPiece(sectionImg, state.FPropStored), defaultPiece);

    TDecRecord& field = r.Field;
    field.ImgIndex = img::Field;
    field.DeclareType = dtIntVariable;
    field.Name = QStringLiteral("F") + name;
    // An array property Items of Integer is stored as "FItems: array of Integer;", which matches
    // the F name and the index used by the array accessor templates.
    field.Desc =
        (state.FPropArray ? QStringLiteral("F%1: array of %2;") : QStringLiteral("F%1: %2;"))
            .arg(name, valueType);
    field.DataType = type;
    field.Declaration = field.Desc;

    const TCodeInputs in = CodeInputsOf(state);
    // The array flag has to steer both the signature and the template kind. The array template
    // uses Index, which only the array signature declares.
    if (state.FPropReadMethod) {
        const QString desc = (state.FPropArray ? QStringLiteral("%1(Index: Integer): %2;")
                                               : QStringLiteral("%1: %2;"))
                                 .arg(readName, valueType);
        r.ReadAccessor =
            AccessorRecord(state, in, state.FPropArray ? dtAReadMethod : dtNReadMethod, readName,
                           QStringLiteral("function"), desc, img::ReadMember);
    }
    // The parameter must be called Value, since the write templates compare the field with that
    // name and then assign it.
    if (state.FPropWriteMethod) {
        const QString desc = (state.FPropArray ? QStringLiteral("%1(Index: Integer; Value: %2);")
                                               : QStringLiteral("%1(Value: %2);"))
                                 .arg(writeName, valueType);
        r.WriteAccessor =
            AccessorRecord(state, in, state.FPropArray ? dtAWriteMethod : dtNWriteMethod, writeName,
                           QStringLiteral("procedure"), desc, img::WriteMember);
    }
    // Only a pointer type found neither in the library nor in the catalogue gets a record. Its
    // parent value marks it as a type record, which the tree does not show.
    if (!pointer.Declaration.isEmpty()) {
        TDecRecord& t = r.PointerType.emplace();
        t.Parent = TypeRecordParent;
        t.DeclareType = dtType;
        t.Name = pointer.Name;
        t.Desc = pointer.Declaration;
        t.DataType = type;
        t.Declaration = pointer.Declaration;
    }
    return r;
}

QString PropertyExistsMessage(const QString& name) {
    return QStringLiteral("Property ") + name + QStringLiteral("\r\n already exists.");
}

// Delete Declaration ----------------------------------------------------------------------------

bool IsDeletableDeclaration(int imgIndex, int parentKey) {
    // Properties, accessors, methods and handlers share these three images, so one test covers
    // them. The storage fields and message constants built here carry the field image and are
    // refused.
    return parentKey == 0 && (imgIndex == img::Property || imgIndex == img::ReadMember ||
                              imgIndex == img::WriteMember);
}

QString DeleteQuestion(const QString& name) {
    return QStringLiteral("Delete ") + name + u'?';
}

// Removes every line equal to the assignment, ignoring case but not spacing. A line the user has
// indented differently or extended with a comment stays. The default must be the one the line was
// written with: after a change from 5 to 6, asking with 6 does not find "  FCount := 5;".
QString RemoveConstructorDefault(const QString& code, const QString& propName,
                                 const QString& propDefault) {
    const QString assignment = DefaultAssignment(propName, propDefault);
    QStringList lines = CodeLines(code);
    lines.removeIf([&assignment](const QString& line) {
        return line.compare(assignment, Qt::CaseInsensitive) == 0;
    });
    return JoinCodeLines(lines);
}

// Add Method ------------------------------------------------------------------------------------

TDecRecord MethodRecord(const TWizardState& state) {
    const QString& name = state.FMethodName;
    const QString& params = state.FMethodParams;
    const QString& returnType = state.FMethodReturnType;
    // 1 means dynamic and 2 virtual; other values leave the piece empty, which makes a static
    // method. This piece has no leading space because the text before it ends in one, while the
    // two pieces after it bring their own.
    QString bindingPiece;
    if (state.FMethodAccess == 1)
        bindingPiece = QStringLiteral("dynamic;");
    else if (state.FMethodAccess == 2)
        bindingPiece = QStringLiteral("virtual;");
    const QString abstractPiece = state.FMethodAbstract ? QStringLiteral(" abstract;") : QString();
    const QString overridePiece = state.FMethodOverride ? QStringLiteral(" override;") : QString();
    const QString directives = bindingPiece + abstractPiece + overridePiece;

    TDecRecord r;
    r.DeclareType = dtMethod;
    r.Name = name;
    r.Parameters = params;
    // Keeps the choice between function and procedure as a number, 0 being a function. The return
    // type is found only in the declaration text.
    r.DataType = QString::number(state.FMethodKind);
    QString heading;
    if (state.FMethodKind == 0) {
        // A virtual abstract function Calc with the parameters (X: Integer) gives "Calc(X:
        // Integer): Integer; virtual; abstract;".
        r.Desc =
            name + params + QStringLiteral(": ") + returnType + QStringLiteral("; ") + directives;
        r.Declaration = QStringLiteral("function ") + r.Desc;
        // The heading ends after the return type, because directives belong to the declaration in
        // the class and are not repeated in the implementation.
        heading = QStringLiteral("function ") + state.FCompClassName + u'.' + name + params +
                  QStringLiteral(": ") + returnType + u';';
        r.ImgIndex = img::ReadMember;
    } else {
        r.Desc = name + params + QStringLiteral("; ") + directives;
        r.Declaration = QStringLiteral("procedure ") + r.Desc;
        heading = QStringLiteral("procedure ") + state.FCompClassName + u'.' + name + params + u';';
        r.ImgIndex = img::WriteMember;
    }
    const TCodeInputs in = CodeInputsOf(state);
    // An abstract method has no implementation in its class, so its Code is left as the record was
    // created.
    if (abstractPiece.isEmpty())
        r.Code = MemberCode(dtMethod, name, heading, in);
    if (!overridePiece.isEmpty())
        r.Code = MemberCode(dtInheritedMethod, name, heading, in);
    return r;
}

QString MethodExistsMessage(const QString& name) {
    return QStringLiteral("Method ") + name + QStringLiteral("\r\n already exists.");
}

// Add Message Handler ---------------------------------------------------------------------------

bool IsMessageNameForm(const QString& msgName) {
    // Only the position of the first underscore decides: WM_DONE has it at 2 and is accepted,
    // A_DONE has it at 1 and is not. Without an underscore the index is -1, which is refused too.
    const qsizetype underscore = msgName.indexOf(u'_');
    return underscore == 2 || underscore == 3;
}

QString MessageNameFormMessage() {
    return QStringLiteral(
        "Message name must be in the form\r\nXX_MESSAGENAME or\r\nXXX_MESSAGENAME.");
}

// Removes the first underscore only: WM_DONE becomes WMDONE, and WM_ITEM_DONE becomes WMITEM_DONE.
// A name without one comes back unchanged.
QString MsgHandlerName(const QString& msgName) {
    QString name = msgName;
    const qsizetype underscore = name.indexOf(u'_');
    if (underscore >= 0)
        name.remove(underscore, 1);
    return name;
}

// Gives the handler and, for a new message, the constant it answers to. WM_DONE with the type
// TMessage makes the handler "WMDONE(var Message: TMessage); message WM_DONE;".
TMsgHandlerRecords MsgHandlerRecords(const TWizardState& state) {
    const QString& msgName = state.FMsgName;
    const QString& type = state.FMsgType;
    const QString handler = MsgHandlerName(msgName);
    const QString parameter = QStringLiteral("(var Message: ") + type + QStringLiteral(");");
    // The directive belongs to the declaration only: the implementation may not repeat it.
    const QString heading =
        QStringLiteral("procedure ") + state.FCompClassName + u'.' + handler + parameter;
    // A disabled constant means the message already has its number. The handler then gets the
    // template that calls inherited, and the early return below leaves the constant out.
    const TDecType kind = state.FMsgConstDisabled ? dtOverrideMsg : dtMsgHandler;

    TMsgHandlerRecords r;
    TDecRecord& h = r.Handler;
    h.DeclareType = kind;
    h.Name = handler;
    h.Desc = handler + parameter + QStringLiteral(" message ") + msgName + u';';
    h.DataType = type;
    h.Declaration = QStringLiteral("procedure ") + h.Desc;
    h.Code = MemberCode(kind, handler, heading, CodeInputsOf(state));
    h.ImgIndex = img::WriteMember;
    if (state.FMsgConstDisabled)
        return r;
    h.MsgConstant = state.FMsgConst;

    TDecRecord c;
    c.DeclareType = dtConstant;
    // The constant's row carries the handler's name, without the underscore, while its declaration
    // text has the real message name. A search by Name therefore has to use the form
    // MsgHandlerName gives.
    c.Name = handler;
    // Written as a sum rather than a number: offset 5 gives the target's base name, " + 5" and a
    // semicolon.
    c.Desc = msgName + QStringLiteral(" = ") +
             QString::fromLatin1(TargetPieces(state.FTarget).MessageBase) + QStringLiteral(" + ") +
             QString::number(state.FMsgConst) + u';';
    c.DataType = type;
    c.Declaration = c.Desc;
    c.ImgIndex = img::Field;
    c.MsgConstant = state.FMsgConst;
    r.Constant = c;
    return r;
}

// Asks the scan for the offset only when a new constant would be made. Overriding a known message
// has no offset of its own to compare.
TScanOptions MsgHandlerScanOptions(const TWizardState& state) {
    TScanOptions options;
    if (!state.FMsgConstDisabled)
        options.MsgConstant = state.FMsgConst;
    return options;
}

namespace {

QString MessageBaseText(const TWizardState& state) {
    return QString::fromLatin1(TargetPieces(state.FTarget).MessageBaseInRefusal) +
           QStringLiteral(" + ");
}

} // namespace

// An empty result means the handler may be added. The scan should have been run with
// MsgHandlerScanOptions of this same state, otherwise the offset found or missed is not the one
// named in the message.
std::optional<QString> MsgHandlerRefusal(const TWizardState& state, const TScanResult& scan) {
    // A new message is checked for its offset before its name.
    if (!state.FMsgConstDisabled && scan.MsgConstantFound)
        return QStringLiteral("Message handler using the constant\r\n") + MessageBaseText(state) +
               QString::number(state.FMsgConst) + QStringLiteral(" already exists.");
    if (scan.NameFound)
        return QStringLiteral("Message handler ") + state.FMsgName +
               QStringLiteral("\r\n already exists.");
    return std::nullopt;
}

// ---- Add Event ----------------------------------------------------------------------------

namespace {

// The overriding method's records and code follow the ancestor's declaration; a function
// hands the inherited result on.
void OverrideDispatch(const TWizardState& state, const TDispatchMethod& d, const QString& directive,
                      TAddEventRecords& r) {
    // Parameters, result type and method name come from the ancestor's method rather than from the
    // event, because an override must repeat the ancestor's signature.
    const QString params = Parenthesised(d.ParamText);
    const QString result = d.IsFunction ? QStringLiteral(": ") + d.ResultType : QString();
    const QString keyword =
        d.IsFunction ? QStringLiteral("function ") : QStringLiteral("procedure ");
    r.EventHandler = EventHandlerText(&d, state.FEventName, state.FEventParams);
    TCodeInputs in = CodeInputsOf(state);
    // Replaces the arguments copied from the wizard state with those of this method, so that the
    // inherited call fits the heading built below.
    in.InheritedCallArgs = Parenthesised(d.InheritedArgs);
    const QString heading =
        keyword + state.FCompClassName + u'.' + d.MethodName + params + result + u';';
    QString code = MemberCode(dtInheritedEvent, d.MethodName, heading, in);
    // The template writes the inherited call as a statement, which would drop a function's result.
    // The text goes in at column 2, after the indent: "  inherited Query(X);" becomes "  Result :=
    // inherited Query(X);".
    if (d.IsFunction) {
        QStringList lines = CodeLines(code);
        const QString call = QStringLiteral("  inherited ");
        for (QString& line : lines) {
            // The comment lines of the template also hold the word "inherited" but do not start
            // with it, so matching the start of the line finds the call alone.
            if (line.startsWith(call)) {
                line.insert(2, QStringLiteral("Result := "));
                break;
            }
        }
        code = JoinCodeLines(lines);
    }
    TDecRecord m;
    m.ImgIndex = img::WriteMember;
    m.DeclareType = dtInheritedEvent;
    // The row is named after the event, such as OnQueryHandler, while the declaration and code use
    // the method's own name. A search by Name must expect the event form.
    m.Name = state.FEventName + QStringLiteral("Handler");
    m.Desc = r.EventHandler + result + QStringLiteral("; ") + directive;
    m.DataType = state.FEventType;
    m.Parameters = params;
    m.Declaration = d.Heading() + QStringLiteral("; ") + directive;
    m.Code = code;
    r.DispatchMethod = m;
}

} // namespace

// Follows one of two paths. An inherited event gives a short redeclaration, plus an overriding
// method if one is asked for and dispatch is not null. A new event gives the property, its field
// and a dispatch method, and also a type record when the parameters do not come from a known type.
TAddEventRecords AddEventRecords(const TWizardState& state, const TDispatchMethod* dispatch) {
    const QString& e = state.FEventName;
    const QString& t = state.FEventType;
    const QString& p = state.FEventParams;
    // OnChange gives Change, and a name without "On" is kept whole. It ends up only in the comment
    // that closes the dispatch method.
    const QString s = e.startsWith(QStringLiteral("On")) ? e.mid(2) : e;
    QString directive =
        state.FOverrideEvent ? QStringLiteral("override;") : QStringLiteral("virtual;");
    // A standard event that is not overridden gets no directive, so its dispatch method is
    // declared static.
    if (state.FStdEvent && !state.FOverrideEvent)
        directive.clear();

    TAddEventRecords r;
    r.EventHandler = HandlerName(e, p);
    r.Published = state.FInheritedEvent || state.FStdEvent;
    TDecRecord& prop = r.EventProperty;
    prop.ImgIndex = img::Property;
    prop.Name = e;
    prop.Desc = e + QStringLiteral(": ") + t;
    prop.DataType = t;
    prop.Parameters = p;

    if (state.FInheritedEvent) {
        prop.DeclareType = dtInheritedEvent;
        // A property redeclared by name alone keeps the ancestor's type and accessors and takes
        // the visibility of the section it now stands in.
        prop.Declaration = QStringLiteral("property ") + e + u';';
        // Redeclaring keeps the ancestor's dispatching; only a method it has can be overridden.
        if (dispatch && state.FOverrideEvent)
            OverrideDispatch(state, *dispatch, directive, r);
        // Leaves before the field and type record are made: the ancestor already owns the storage,
        // and a second field would never receive the assigned handler.
        return r;
    }

    prop.DeclareType = dtEvent;
    prop.Declaration = QStringLiteral("property ") + e + QStringLiteral(": ") + t +
                       QStringLiteral(" read F") + e + QStringLiteral(" write F") + e + u';';

    // The F name has to match the one in the property's read and write parts and in the event
    // template, which tests the field with Assigned before calling it.
    TDecRecord field;
    field.ImgIndex = img::Field;
    field.DeclareType = dtIntVariable;
    field.Name = QStringLiteral("F") + e;
    field.Desc = QStringLiteral("F") + e + QStringLiteral(": ") + t + u';';
    field.DataType = t;
    field.Declaration = field.Desc;
    r.StorageField = field;

    TCodeInputs in = CodeInputsOf(state);
    // With no known type to take them from, the call arguments are worked out from the parameters
    // as typed. Otherwise those already in the wizard state are used.
    if (!state.FParamsFromType)
        in.EventCallArgs = TypedEventParams(p).EventCallArgs;
    TDecRecord m;
    m.ImgIndex = img::WriteMember;
    m.DeclareType = dtEvent;
    m.Name = e + QStringLiteral("Handler");
    m.Desc = r.EventHandler + QStringLiteral("; ") + directive;
    m.DataType = t;
    m.Parameters = p;
    m.Declaration = QStringLiteral("procedure ") + m.Desc;
    // The handler text has no semicolon of its own, so one is added here. The directive is left
    // out, as it belongs to the declaration.
    m.Code = MemberCode(
        dtEvent, s,
        QStringLiteral("procedure ") + state.FCompClassName + u'.' + r.EventHandler + u';', in);
    r.DispatchMethod = m;

    // The event's type is not declared elsewhere, so the unit has to declare it. "of object" makes
    // it a method pointer, which lets a method of a form be assigned to the event.
    if (!state.FParamsFromType) {
        TDecRecord type;
        type.Parent = TypeRecordParent;
        type.DeclareType = dtType;
        type.Name = t;
        type.Desc = QStringLiteral("UnKnownEType");
        type.DataType = t;
        type.Parameters = p;
        // The parameters follow "procedure" directly and must bring their own parentheses:
        // (Sender: TObject) with TDoneEvent gives "TDoneEvent = procedure(Sender: TObject) of
        // object;".
        type.Declaration = t + QStringLiteral(" = procedure") + p + QStringLiteral(" of object;");
        r.TypeRecord = type;
    }
    return r;
}

// The text says Property because an event is itself declared as one and shares its names with the
// other properties of the class.
QString EventExistsMessage(const QString& eventName) {
    return QStringLiteral("Property ") + eventName + QStringLiteral("\r\n already exists.");
}
