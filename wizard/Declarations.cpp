/*
 * Turns the wizard's state into the records of a component project and looks for clashes with the
 * declarations already in the table. The builders fill a TDecRecord with a display text, a
 * declaration and, where there is a body, code from MemberCode, which gets its inputs through
 * CodeInputsOf. They write nothing to the table and set neither Key nor Parent. For a message
 * handler, MsgHandlerScanOptions says what to look for, DeclarationScan looks, and
 * MsgHandlerRefusal words the outcome; all three need the same state.
 */
#include "wizard/Declarations.h"

#include "platform/Table.h"
#include "wizard/Fields.h"
#include "wizard/Targets.h"
#include "wizard/WizardState.h"

#include <algorithm>

// Reads the row under the table's cursor and does not move it, so the caller positions the table
// first.
TDecRecord CurrentDecRecord(TTable& table) {
    TDecRecord r;
    r.Key = table.FieldByName(fld::Key).AsInteger();
    r.Parent = table.FieldByName(fld::Parent).AsInteger();
    r.ParentKey = table.FieldByName(fld::ParentKey).AsInteger();
    r.ImgIndex = table.FieldByName(fld::ImgIndex).AsInteger();
    // The table keeps the enumerator's number, which makes the numbering of TDecType part of the
    // stored format: reordering it would change what existing rows mean.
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

TCodeInputs CodeInputsOf(const TWizardState& state) {
    TCodeInputs in;
    in.PropName = state.FPropName;
    in.PropDefault = state.FPropDefault;
    in.EventName = state.FEventName;
    in.EventCallArgs = state.FEventCallArgs;
    in.InheritedCallArgs = state.FInheritedCallArgs;
    in.CompClassName = state.FCompClassName;
    in.PaletteName = state.FPaletteName;
    // The one input that is not copied from the state: it follows from the chosen target.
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

// A class row reuses the member fields for other data: Parameters holds the unit's file name,
// DataType the ancestor, DefaultValue the palette page and Code the target. Code that reads these
// fields has to know which kind of row it has.
TDecRecord ClassRecordOf(const TWizardState& state, const QString& desc) {
    TDecRecord r;
    r.ImgIndex = img::ClassNode;
    r.Desc = desc;
    r.Name = state.FCompClassName;
    r.Parameters = state.FUnitFileName;
    r.DataType = state.FAncestorName;
    r.DefaultValue = state.FPaletteName;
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
    r.ParentKey = -1;
    r.ImgIndex = img::WriteMember;
    r.DeclareType = kind;
    r.Desc = name + QStringLiteral("; override;");
    r.Name = name;
    r.Declaration = declaration;
    // The name and heading are left empty, so the code can depend only on the kind and the inputs.
    r.Code = MemberCode(kind, QString(), QString(), in);
    return r;
}

} // namespace

TNewProjectRecords NewProjectRecords(const TWizardState& state) {
    // Taken once, so that all four default members are generated from the same inputs.
    const TCodeInputs in = CodeInputsOf(state);
    TNewProjectRecords r;
    r.RootFolders = {FolderRecord(QStringLiteral("Classes"), img::RootFolder),
                     FolderRecord(QStringLiteral("Const/Var"), img::RootFolder),
                     FolderRecord(QStringLiteral("Procedures"), img::RootFolder)};
    r.Register = DefaultMember(in, dtRegister, QStringLiteral("Register"),
                               QStringLiteral("procedure Register;"));
    r.ClassRecord =
        ClassRecordOf(state, state.FCompClassName + QStringLiteral(": ") + state.FAncestorName);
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

// Moves the table's cursor and does not put it back: after a full scan it stands at the end. A
// caller that needs its row must save the position.
TScanResult DeclarationScan(TTable& table, const QString& name, const TScanOptions& options) {
    TScanResult result;
    table.First();
    if (table.Eof())
        return result;
    // The scan starts at the first row whose parent is the table's first row. If the table is
    // empty or that row has no children, the untouched result is returned.
    if (!table.Locate(fld::Parent, table.FieldByName(fld::Key).AsInteger()))
        return result;
    TField& parent = table.FieldByName(fld::Parent);
    TField& recordName = table.FieldByName(fld::Name);
    TField& msgConstant = table.FieldByName(fld::MsgConstant);
    // Runs to the end of the table, not just to the end of one parent's children. The field
    // references are fetched once and read the current row after each Next.
    for (; !table.Eof(); table.Next()) {
        // The exempt parent matters only for the name; the rows below it still count for the
        // message constants.
        if (recordName.AsString() == name && parent.AsInteger() != options.ExemptParent)
            result.NameFound = true;
        const int constant = msgConstant.AsInteger();
        if (options.MsgConstant && constant == *options.MsgConstant)
            result.MsgConstantFound = true;
        result.MaxMsgConstant = std::max(result.MaxMsgConstant, constant);
    }
    return result;
}

// Add Method ------------------------------------------------------------------------------------

TDecRecord MethodRecord(const TWizardState& state) {
    const QString& name = state.FMethodName;
    const QString& params = state.FMethodParams;
    const QString& returnType = state.FMethodReturnType;
    QString bindingPiece;
    // 1 is dynamic and 2 virtual; any other value adds no binding directive.
    if (state.FMethodAccess == 1)
        bindingPiece = QStringLiteral("dynamic;");
    else if (state.FMethodAccess == 2)
        bindingPiece = QStringLiteral("virtual;");
    // The leading blank separates this piece from the one before: virtual and abstract together
    // give "virtual; abstract;".
    const QString abstractPiece = state.FMethodAbstract ? QStringLiteral(" abstract;") : QString();
    const QString overridePiece = state.FMethodOverride ? QStringLiteral(" override;") : QString();
    const QString directives = bindingPiece + abstractPiece + overridePiece;

    TDecRecord r;
    r.DeclareType = dtMethod;
    r.Name = name;
    r.Parameters = params;
    // Holds the kind's number, not the return type, which is kept only within the description,
    // declaration and code heading.
    r.DataType = QString::number(state.FMethodKind);
    QString heading;
    // Kind 0 is a function, anything else a procedure. A virtual Count with "(A: Integer)"
    // returning Integer is described as "Count(A: Integer): Integer; virtual;". The heading
    // instead carries the class name, as in "function TMyEdit.Count(A: Integer): Integer;", and no
    // directives, since those belong to the declaration.
    if (state.FMethodKind == 0) {
        r.Desc =
            name + params + QStringLiteral(": ") + returnType + QStringLiteral("; ") + directives;
        r.Declaration = QStringLiteral("function ") + r.Desc;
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
    // An abstract method has no body, so its code stays empty. The override test comes second and
    // wins: it replaces the plain template with the inheriting one, even when abstract is set as
    // well.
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
    // Only the position of the first underscore counts: WM_SIZE has it at 2 and passes, A_SIZE at
    // 1 does not, and a name without one gives -1 and fails too.
    const qsizetype underscore = msgName.indexOf(u'_');
    return underscore == 2 || underscore == 3;
}

QString MessageNameFormMessage() {
    return QStringLiteral(
        "Message name must be in the form\r\nXX_MESSAGENAME or\r\nXXX_MESSAGENAME.");
}

QString MsgHandlerName(const QString& msgName) {
    QString name = msgName;
    const qsizetype underscore = name.indexOf(u'_');
    // Only the first underscore goes, so WM_MY_EVENT becomes WMMY_EVENT. A name without one is
    // returned unchanged.
    if (underscore >= 0)
        name.remove(underscore, 1);
    return name;
}

TMsgHandlerRecords MsgHandlerRecords(const TWizardState& state) {
    const QString& msgName = state.FMsgName;
    const QString& type = state.FMsgType;
    const QString handler = MsgHandlerName(msgName);
    const QString parameter = QStringLiteral("(var Message: ") + type + QStringLiteral(");");
    // The directive belongs to the declaration only: the implementation may not repeat it.
    const QString heading =
        QStringLiteral("procedure ") + state.FCompClassName + u'.' + handler + parameter;
    // A disabled constant means that the message already has one, so the handler gets the override
    // kind and no constant record is made.
    const TDecType kind = state.FMsgConstDisabled ? dtOverrideMsg : dtMsgHandler;

    TMsgHandlerRecords r;
    TDecRecord& h = r.Handler;
    h.DeclareType = kind;
    h.Name = handler;
    // For WM_SIZE with type TMessage this reads "WMSIZE(var Message: TMessage); message WM_SIZE;".
    // The parameter text brings its own semicolon.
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
    // The constant's row has the handler's name, not the message's; the message name appears only
    // in its text.
    c.Name = handler;
    c.Desc = msgName + QStringLiteral(" = ") +
             QString::fromLatin1(TargetPieces(state.FTarget).MessageBase) + QStringLiteral(" + ") +
             QString::number(state.FMsgConst) + u';';
    c.DataType = type;
    c.Declaration = c.Desc;
    c.ImgIndex = img::Field;
    // Both rows store the bare offset, without the target's message base, and that offset is what
    // DeclarationScan compares.
    c.MsgConstant = state.FMsgConst;
    r.Constant = c;
    return r;
}

// For a message that already has its constant the option stays empty, so the scan compares names
// only.
TScanOptions MsgHandlerScanOptions(const TWizardState& state) {
    TScanOptions options;
    if (!state.FMsgConstDisabled)
        options.MsgConstant = state.FMsgConst;
    return options;
}

namespace {

// The VCL's refusal spells the constant "WM_App"; other targets name their own.
QString MessageBaseText(const TWizardState& state) {
    return state.FTarget == tgVcl ? QStringLiteral("WM_App + ")
                                  : QString::fromLatin1(TargetPieces(state.FTarget).MessageBase) +
                                        QStringLiteral(" + ");
}

} // namespace

// An empty result means that nothing stands in the way. If both offset and name clash, only the
// offset is reported.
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
