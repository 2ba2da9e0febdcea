#include "wizard/Declarations.h"

#include "platform/Table.h"
#include "wizard/Fields.h"
#include "wizard/RecordEdit.h"
#include "wizard/WizardState.h"

#include <algorithm>

TDecRecord CurrentDecRecord(TTable& table) {
    TDecRecord r;
    r.Key = table.FieldByName(fld::Key).AsInteger();
    r.Parent = table.FieldByName(fld::Parent).AsInteger();
    r.ParentKey = table.FieldByName(fld::ParentKey).AsInteger();
    r.ImgIndex = table.FieldByName(fld::ImgIndex).AsInteger();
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
    return in;
}

TDecRecord FolderRecord(const QString& title, int imgIndex) {
    TDecRecord r;
    r.ImgIndex = imgIndex;
    r.Desc = title;
    r.Name = title;
    return r;
}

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
    r.Code = MemberCode(kind, QString(), QString(), in);
    return r;
}

} // namespace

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

TAddPropertyRecords AddPropertyRecords(const TWizardState& state, int sectionImg) {
    const QString& name = state.FPropName;
    const QString& type = state.FPropDataType;
    const QString pointer = state.FPropPointer ? QStringLiteral("^") : QString();
    const QString index = state.FPropArray ? QStringLiteral("[Index: Integer]") : QString();
    const QString readName =
        (state.FPropReadMethod ? QStringLiteral("Get") : QStringLiteral("F")) + name;
    const QString writeName =
        (state.FPropWriteMethod ? QStringLiteral("Set") : QStringLiteral("F")) + name;
    const QString readPiece = QStringLiteral(" read ") + readName;
    const QString writePiece =
        state.FPropReadOnly ? QString() : QStringLiteral(" write ") + writeName;
    const QString defaultPiece =
        state.FPropDefault.isEmpty() ? QString() : QStringLiteral(" default ") + state.FPropDefault;

    TAddPropertyRecords r;
    TDecRecord& property = r.Property;
    property.ImgIndex = img::Property;
    property.DeclareType = dtProperty;
    property.Desc = name + QStringLiteral(": ") + type;
    property.Name = name;
    property.DataType = type;
    property.DefaultValue = state.FPropDefault;
    // The language takes "stored" only before "default".
    property.Declaration = QStringLiteral("property %1%2: %3%4%5%6%7%8;")
                               .arg(name, index, pointer, type, readPiece, writePiece,
                                    StoredPiece(sectionImg, state.FPropStored), defaultPiece);

    TDecRecord& field = r.Field;
    field.ImgIndex = img::Field;
    field.DeclareType = dtIntVariable;
    field.Name = QStringLiteral("F") + name;
    field.Desc =
        (state.FPropArray ? QStringLiteral("F%1: array of %2%3;") : QStringLiteral("F%1: %2%3;"))
            .arg(name, pointer, type);
    field.DataType = type;
    field.Declaration = field.Desc;

    const TCodeInputs in = CodeInputsOf(state);
    if (state.FPropReadMethod) {
        const QString desc = (state.FPropArray ? QStringLiteral("%1(Index: Integer): %2%3;")
                                               : QStringLiteral("%1: %2%3;"))
                                 .arg(readName, pointer, type);
        r.ReadAccessor =
            AccessorRecord(state, in, state.FPropArray ? dtAReadMethod : dtNReadMethod, readName,
                           QStringLiteral("function"), desc, img::ReadMember);
    }
    if (state.FPropWriteMethod) {
        const QString desc = (state.FPropArray ? QStringLiteral("%1(Index: Integer; Value: %2%3);")
                                               : QStringLiteral("%1(Value: %2%3);"))
                                 .arg(writeName, pointer, type);
        r.WriteAccessor =
            AccessorRecord(state, in, state.FPropArray ? dtAWriteMethod : dtNWriteMethod, writeName,
                           QStringLiteral("procedure"), desc, img::WriteMember);
    }
    return r;
}

QString PropertyExistsMessage(const QString& name) {
    return QStringLiteral("Property ") + name + QStringLiteral("\r\n already exists.");
}

// Delete Declaration ----------------------------------------------------------------------------

bool IsDeletableDeclaration(int imgIndex, int parentKey) {
    return parentKey == 0 && (imgIndex == img::Property || imgIndex == img::ReadMember ||
                              imgIndex == img::WriteMember);
}

QString DeleteQuestion(const QString& name) {
    return QStringLiteral("Delete ") + name + u'?';
}

QString RemoveConstructorDefault(const QString& code, const QString& propName,
                                 const QString& propDefault) {
    const QString assignment = DefaultAssignment(propName, propDefault);
    QStringList lines = CodeLines(code);
    lines.removeIf([&assignment](const QString& line) {
        return line.compare(assignment, Qt::CaseInsensitive) == 0;
    });
    return JoinCodeLines(lines);
}

void DeleteDeclaration(TTable& table, const TDecRecord& declaration) {
    if (!table.Locate(fld::Key, declaration.Key))
        return;
    table.Delete();

    // A deletion moves the next record into the cursor, so the walk only steps on past a record
    // it keeps.
    TField& parentKey = table.FieldByName(fld::ParentKey);
    table.First();
    while (!table.Eof()) {
        if (parentKey.AsInteger() == declaration.Key)
            table.Delete();
        else
            table.Next();
    }

    if (declaration.DefaultValue.isEmpty())
        return;
    TField& declareType = table.FieldByName(fld::DeclareType);
    for (table.First(); !table.Eof(); table.Next()) {
        if (declareType.AsInteger() != dtConstructor)
            continue;
        TRecordEdit record(table, TRecordEdit::Edit);
        TField& code = record.Field(fld::Code);
        code.SetAsString(
            RemoveConstructorDefault(code.AsString(), declaration.Name, declaration.DefaultValue));
        record.Post();
    }
}

TScanResult DeclarationScan(TTable& table, const QString& name, const TScanOptions& options) {
    TScanResult result;
    table.First();
    if (table.Eof())
        return result;
    if (!table.Locate(fld::Parent, table.FieldByName(fld::Key).AsInteger()))
        return result;
    TField& parent = table.FieldByName(fld::Parent);
    TField& recordName = table.FieldByName(fld::Name);
    TField& msgConstant = table.FieldByName(fld::MsgConstant);
    for (; !table.Eof(); table.Next()) {
        if (recordName.AsString() == name && parent.AsInteger() != options.ExemptParent)
            result.NameFound = true;
        const int constant = msgConstant.AsInteger();
        if (options.MsgConstant && constant == *options.MsgConstant)
            result.MsgConstantFound = true;
        result.MaxMsgConstant = std::max(result.MaxMsgConstant, constant);
    }
    return result;
}
