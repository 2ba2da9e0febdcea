#include "wizard/Declarations.h"

#include "platform/Table.h"
#include "wizard/Fields.h"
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
