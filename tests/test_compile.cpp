// Units in the form the wizard assembles them compile with Free Pascal against the class
// library's interface units, and units that the compiler must refuse are refused.

#include "core/PascalStubs.h"
#include "support/PascalCompiler.h"
#include "support/UnitExamples.h"

#include "platform/TypInfo.h"

#include <QStringList>

#include <gtest/gtest.h>

namespace {

QString Lines(const QStringList& lines) {
    return CrLfLines(lines);
}

std::string Show(const TCompileResult& r) {
    return r.Output.toStdString();
}

const QString StandardUses =
    QStringLiteral("  Windows, Messages, SysUtils, Classes, Graphics, Controls, Forms, Dialogs");

// A new project of the given ancestor with what the add commands write for a published
// property Size: Integer with a write method and default 10, and a new published event
// OnChange: TNotifyEvent; members declared and implemented in the order they were added.
QString ProjectUnit(const QString& unit, const QString& cls, const QString& ancestor,
                    const QString& extraUses, const QStringList& privateDecls,
                    const QStringList& privateCode = {}) {
    QStringList l{QStringLiteral("unit ") + unit + QLatin1Char(';'), {}, "interface", {}, "uses"};
    if (extraUses.isEmpty())
        l << StandardUses + QLatin1Char(';');
    else
        l << StandardUses + QLatin1Char(',') << QStringLiteral("  ") + extraUses + QLatin1Char(';');
    l << QString() << "type" << QStringLiteral("  %1 = class(%2)").arg(cls, ancestor);
    l << "  private"
      << "    { Private Declarations }";
    for (const QString& d : privateDecls)
        l << QStringLiteral("    ") + d;
    l << "  protected"
      << "    { Protected Declarations }"
      << "    procedure Loaded; override;"
      << "    procedure SetSize(Value: Integer);"
      << "    procedure Change; virtual;";
    l << "  public"
      << "    { Public Declarations }"
      << "    constructor Create(AOwner: TComponent); override;"
      << "    destructor Destroy; override;";
    l << "  published"
      << "    { Published Declarations }"
      << "    property Size: Integer read FSize write SetSize default 10;"
      << "    property OnChange: TNotifyEvent read FOnChange write FOnChange;";
    l << "  end;" << QString() << "procedure Register;" << QString() << "implementation"
      << QString();
    l << privateCode;
    l << QStringLiteral("procedure %1.Loaded;").arg(cls) << "begin"
      << "  inherited Loaded;"
      << "  {component specific initialization code, etc.}"
      << "end;{Loaded}" << QString();
    l << QStringLiteral("procedure %1.SetSize(Value: Integer);").arg(cls) << "begin"
      << "  if FSize <> Value then"
      << "      FSize := Value;"
      << "end;{SetSize}" << QString();
    l << QStringLiteral("procedure %1.Change;").arg(cls) << "begin"
      << "  if Assigned(FOnChange) then"
      << "    FOnChange(Self);"
      << "end;{Change}" << QString();
    l << QStringLiteral("constructor %1.Create(AOwner: TComponent);").arg(cls) << "begin"
      << "  inherited Create(AOwner);"
      << "  FSize := 10;"
      << "  {Add any other initialization code here}"
      << "end;{Create}" << QString();
    l << QStringLiteral("destructor %1.Destroy;").arg(cls) << "begin"
      << "  {Add any cleanup code here}"
      << "  inherited Destroy;"
      << "end;{Destroy}" << QString();
    l << "procedure Register;"
      << "begin"
      << "  {Register component and add to Samples page in VCL}"
      << QStringLiteral("  RegisterComponents('Samples', [%1]);").arg(cls) << "end;{Register}"
      << QString() << QString() << "end.";
    return Lines(l);
}

const QStringList FieldsFirst{"FSize: Integer;", "FOnChange: TNotifyEvent;"};

} // namespace

TEST(CompileTest, TheClassLibraryUnitsCompile) {
    KIV2_SKIP_WITHOUT_FPC();
    const TCompileResult& build = ClassLibraryBuild();
    EXPECT_TRUE(build.Ok) << Show(build);
}

// Every catalogued component can be the ancestor of a new project: its unit resolves, the
// default members and every event dispatch method it has override (calling the inherited one
// as the generated code does), and a control publishes the standard events it keeps protected.
TEST(CompileTest, EveryCataloguedComponentCanBeAnAncestor) {
    KIV2_SKIP_WITHOUT_FPC();
    const TTypeCatalogue cat = TTypeCatalogue::LoadFile(QString::fromLatin1(ShippedCatalogue));
    const TClass component = cat.FindClass(QStringLiteral("TComponent"));
    const TClass control = cat.FindClass(QStringLiteral("TControl"));
    const TClass winControl = cat.FindClass(QStringLiteral("TWinControl"));
    ASSERT_TRUE(component && control && winControl);
    QStringList units;
    for (const TPascalUnit& u : ClassLibraryUnits(cat, CatalogueMessageNames(cat)))
        units << u.Name;
    QStringList decls, code;
    int n = 0, dispatches = 0;
    for (const auto& c : cat.Classes()) {
        if (!c->InheritsFrom(component))
            continue;
        const QString name = QStringLiteral("TKiv%1").arg(++n);
        decls << QStringLiteral("  %1 = class(%2.%3)").arg(name, c->UnitName, c->ClassName)
              << "  protected"
              << "    procedure Loaded; override;";
        // The nearest dispatch method of each event on the chain, once per method name.
        QStringList methods;
        for (TClass a = c.get(); a; a = a->ClassParent)
            for (const TDispatchMethod& own : a->OwnDispatches) {
                const TDispatchMethod* d = cat.FindDispatch(c.get(), own.EventName);
                if (!d || methods.contains(d->MethodName, Qt::CaseInsensitive))
                    continue;
                methods << d->MethodName;
                const QString heading = d->Heading();
                const int space = heading.indexOf(QLatin1Char(' '));
                decls << QStringLiteral("    ") + heading + QStringLiteral("; override;");
                code << heading.left(space + 1) + name + QLatin1Char('.') + heading.mid(space + 1) +
                            QLatin1Char(';')
                     << "begin"
                     << QStringLiteral("  inherited %1%2;")
                            .arg(d->MethodName,
                                 d->InheritedArgs.isEmpty()
                                     ? QString()
                                     : QLatin1Char('(') + d->InheritedArgs + QLatin1Char(')'))
                     << "end;";
                ++dispatches;
            }
        decls << "  public"
              << "    constructor Create(AOwner: TComponent); override;"
              << "    destructor Destroy; override;"
              << "  published";
        if (c->InheritsFrom(control))
            decls << "    property OnClick;"
                  << "    property OnMouseDown;"
                  << "    property OnStartDrag;";
        if (c->InheritsFrom(winControl))
            decls << "    property OnEnter;"
                  << "    property OnKeyPress;";
        decls << "  end;";
        code << QStringLiteral("procedure %1.Loaded;").arg(name) << "begin"
             << "  inherited Loaded;"
             << "end;" << QStringLiteral("constructor %1.Create(AOwner: TComponent);").arg(name)
             << "begin"
             << "  inherited Create(AOwner);"
             << "end;" << QStringLiteral("destructor %1.Destroy;").arg(name) << "begin"
             << "  inherited Destroy;"
             << "end;";
    }
    ASSERT_GT(n, 100);
    ASSERT_GT(dispatches, 1000);
    QStringList l{"unit Ancestors;", "interface", "uses",
                  QStringLiteral("  ") + units.join(", ") + ';', "type"};
    l << decls << "implementation" << code << "end.";
    const TCompileResult r = CompileUnit(Lines(l), QStringLiteral("Ancestors.pas"));
    EXPECT_TRUE(r.Ok) << Show(r);
}

// The unit of a new project "TMyEdit: TEdit" in unit MyEdit on the Samples page, line by line.
TEST(CompileTest, TheNewProjectUnitOfTMyEditCompiles) {
    KIV2_SKIP_WITHOUT_FPC();
    const QString text = CrLfLines(MyEditUnitLines());
    const TCompileResult r = CompileUnit(text, QStringLiteral("MyEdit.pas"));
    EXPECT_TRUE(r.Ok) << Show(r);
}

// Ancestors in the standard units and beyond them, with the extra uses line that the chain of
// their ancestors' units gives, each unit with a property, its accessor and a new event.
TEST(CompileTest, AncestorsWithTheirUsesClausesCompile) {
    KIV2_SKIP_WITHOUT_FPC();
    struct Case {
        const char* Ancestor;
        const char* ExtraUses;
    };
    const Case cases[] = {
        {"TCustomControl", ""},                 // Controls
        {"TComponent", ""},                     // Classes
        {"TBitBtn", "StdCtrls, Buttons"},       // Buttons over StdCtrls
        {"TSpeedButton", "Buttons"},            // Buttons straight over Controls
        {"TTimer", "ExtCtrls"},                 // not a control
        {"TDBEdit", "StdCtrls, Mask, DBCtrls"}, // three units before Controls
    };
    std::vector<TPascalSource> sources;
    for (const Case& c : cases) {
        const QString ancestor = QString::fromLatin1(c.Ancestor);
        const QString unit = QStringLiteral("My") + ancestor.mid(1);
        sources.push_back({ProjectUnit(unit, QStringLiteral("TMy") + ancestor.mid(1), ancestor,
                                       QString::fromLatin1(c.ExtraUses), FieldsFirst),
                           unit + QStringLiteral(".pas")});
    }
    const std::vector<TCompileResult> results = CompileUnits(sources);
    for (std::size_t i = 0; i < results.size(); ++i)
        EXPECT_TRUE(results[i].Ok) << cases[i].Ancestor << ":\n" << Show(results[i]);
}

// The compiler checks for real: an ancestor whose unit the uses clause lacks is not found, and
// a field declared after a method of the same section is refused (a private method added
// before a new event), while the same members with the fields first compile.
TEST(CompileTest, UnitsTheCompilerMustRefuseAreRefused) {
    KIV2_SKIP_WITHOUT_FPC();
    const auto recalc = [](const QString& cls) {
        return QStringList{QStringLiteral("procedure %1.Recalc;").arg(cls), "begin",
                           "  {Method implementation code}", "end;{Recalc}", QString()};
    };
    const std::vector<TCompileResult> r = CompileUnits({
        {ProjectUnit("MyBitBtn", "TMyBitBtn", "TBitBtn", "", FieldsFirst), "MyBitBtn.pas"},
        {ProjectUnit("MyPanel", "TMyPanel", "TPanel", "ExtCtrls",
                     {"FSize: Integer;", "procedure Recalc;", "FOnChange: TNotifyEvent;"},
                     recalc("TMyPanel")),
         "MyPanel.pas"},
        {ProjectUnit("MyPanel2", "TMyPanel2", "TPanel", "ExtCtrls",
                     {"FSize: Integer;", "FOnChange: TNotifyEvent;", "procedure Recalc;"},
                     recalc("TMyPanel2")),
         "MyPanel2.pas"},
    });
    EXPECT_FALSE(r[0].Ok);
    EXPECT_TRUE(r[0].Output.contains("Identifier not found \"TBitBtn\"")) << Show(r[0]);
    EXPECT_FALSE(r[1].Ok);
    EXPECT_TRUE(r[1].Output.contains("Fields cannot appear after a method or property definition"))
        << Show(r[1]);
    EXPECT_TRUE(r[2].Ok) << Show(r[2]);
}

// An inherited event redeclared with its dispatch method overridden (OnKeyDown), and a standard
// event published with and without its dispatch method (OnEnter, OnClick).
TEST(CompileTest, InheritedAndStandardEventsCompile) {
    KIV2_SKIP_WITHOUT_FPC();
    const QString text =
        Lines({"unit MyEdit;",
               "",
               "interface",
               "",
               "uses",
               StandardUses + ',',
               "  StdCtrls;",
               "",
               "type",
               "  TMyEdit = class(TCustomEdit)",
               "  private",
               "    { Private Declarations }",
               "  protected",
               "    { Protected Declarations }",
               "    procedure KeyDown(var Key: Word; Shift: TShiftState); override;",
               "    procedure DoEnter; override;",
               "  public",
               "    { Public Declarations }",
               "  published",
               "    { Published Declarations }",
               "    property OnKeyDown;",
               "    property OnEnter;",
               "    property OnClick;",
               "  end;",
               "",
               "procedure Register;",
               "",
               "implementation",
               "",
               "procedure TMyEdit.KeyDown(var Key: Word; Shift: TShiftState);",
               "begin",
               "  {code to execute before call to inherited}",
               "  inherited KeyDown(Key, Shift);",
               "  {code to execute after call to inherited}",
               "end;{KeyDown}",
               "",
               "procedure TMyEdit.DoEnter;",
               "begin",
               "  {code to execute before call to inherited}",
               "  inherited DoEnter;",
               "  {code to execute after call to inherited}",
               "end;{DoEnter}",
               "",
               "procedure Register;",
               "begin",
               "  {Register component and add to Samples page in VCL}",
               "  RegisterComponents('Samples', [TMyEdit]);",
               "end;{Register}",
               "",
               "",
               "end."});
    const TCompileResult r = CompileUnit(text, QStringLiteral("MyEdit.pas"));
    EXPECT_TRUE(r.Ok) << Show(r);
}

// Every data type that the property and method dialogs offer is declared where the standard
// uses line finds it. The compiler publishes no pointer property, so those two stay public.
TEST(CompileTest, TheOfferedDataTypesAreDeclared) {
    KIV2_SKIP_WITHOUT_FPC();
    const QStringList& types = Catalogue(tgVcl).List(clDataTypes);
    ASSERT_FALSE(types.isEmpty());
    QStringList fields, publicProps, publishedProps;
    for (const QString& t : types) {
        const QString name = QStringLiteral("P") + t;
        fields << QStringLiteral("    F%1: %2;").arg(name, t);
        (t == "Pointer" || t == "PChar" ? publicProps : publishedProps)
            << QStringLiteral("    property %1: %2 read F%1 write F%1;").arg(name, t);
    }
    QStringList l{"unit MyTypes;",    "interface", "uses",
                  StandardUses + ';', "type",      "  TMyTypes = class(TComponent)",
                  "  private"};
    l << fields << "  public" << publicProps << "  published" << publishedProps << "  end;"
      << "implementation"
      << "end.";
    const TCompileResult r = CompileUnit(Lines(l), QStringLiteral("MyTypes.pas"));
    EXPECT_TRUE(r.Ok) << Show(r);
}

// Handlers of an existing message (with the inherited call) and of the component's own message
// numbered from WM_APP, and of a control message of the library.
TEST(CompileTest, MessageHandlersAndTheirConstantsCompile) {
    KIV2_SKIP_WITHOUT_FPC();
    const QString text =
        Lines({"unit MyMemo;",
               "",
               "interface",
               "",
               "uses",
               StandardUses + ',',
               "  StdCtrls;",
               "",
               "const",
               "    XX_REFRESH = WM_APP + 3;",
               "",
               "type",
               "  TMyMemo = class(TMemo)",
               "  private",
               "    { Private Declarations }",
               "  protected",
               "    { Protected Declarations }",
               "    procedure WMPAINT(var Message: TWMPaint); message WM_PAINT;",
               "    procedure XXREFRESH(var Message: TMessage); message XX_REFRESH;",
               "    procedure CMMOUSEENTER(var Message: TMessage); message CM_MOUSEENTER;",
               "    procedure WMKEYDOWN(var Message: TWMKeyDown); message WM_KEYDOWN;",
               "  public",
               "    { Public Declarations }",
               "  published",
               "    { Published Declarations }",
               "  end;",
               "",
               "procedure Register;",
               "",
               "implementation",
               "",
               "procedure TMyMemo.WMPAINT(var Message: TWMPaint);",
               "begin",
               "  {custom message handling code}",
               "  inherited;",
               "  {custom message handling code}",
               "end;{WMPAINT}",
               "",
               "procedure TMyMemo.XXREFRESH(var Message: TMessage);",
               "begin",
               "  {custom message handling code}",
               "end;{XXREFRESH}",
               "",
               "procedure TMyMemo.CMMOUSEENTER(var Message: TMessage);",
               "begin",
               "  {custom message handling code}",
               "  inherited;",
               "  {custom message handling code}",
               "end;{CMMOUSEENTER}",
               "",
               "procedure TMyMemo.WMKEYDOWN(var Message: TWMKeyDown);",
               "begin",
               "  {custom message handling code}",
               "  inherited;",
               "  {custom message handling code}",
               "end;{WMKEYDOWN}",
               "",
               "procedure Register;",
               "begin",
               "  {Register component and add to Samples page in VCL}",
               "  RegisterComponents('Samples', [TMyMemo]);",
               "end;{Register}",
               "",
               "",
               "end."});
    const TCompileResult r = CompileUnit(text, QStringLiteral("MyMemo.pas"));
    EXPECT_TRUE(r.Ok) << Show(r);
}

// Without a compiler nothing passes: every unit fails, saying why.
TEST(CompileTest, WithoutACompilerNothingCompiles) {
    const QByteArray before = qgetenv("KIV2_FPC");
    const bool hadBefore = qEnvironmentVariableIsSet("KIV2_FPC");
    qputenv("KIV2_FPC", "/nonexistent/fpc");
    EXPECT_TRUE(FreePascalCompiler().isEmpty());
    const TCompileResult r = CompileUnit(Lines({"unit A;", "interface", "implementation", "end."}),
                                         QStringLiteral("A.pas"));
    if (hadBefore)
        qputenv("KIV2_FPC", before);
    else
        qunsetenv("KIV2_FPC");
    EXPECT_FALSE(r.Ok);
    EXPECT_TRUE(r.Output.contains("fpc is not installed")) << Show(r);
}

// The library's units come in an order in which each uses only units before it, the units of
// the standard uses line in the line's order; units that would use each other are refused.
TEST(ClassLibraryUnitsTest, EachUnitUsesOnlyUnitsBeforeIt) {
    const TTypeCatalogue cat = TTypeCatalogue::LoadFile(QString::fromLatin1(ShippedCatalogue));
    const std::vector<TPascalUnit> units = ClassLibraryUnits(cat, CatalogueMessageNames(cat));
    QStringList seen;
    for (const TPascalUnit& u : units) {
        for (const QString& used : u.Uses)
            EXPECT_TRUE(seen.contains(used)) << u.Name.toStdString() << " uses "
                                             << used.toStdString() << " before it is declared";
        seen << u.Name;
    }
    const QStringList line = StandardUses.trimmed().split(QStringLiteral(", "));
    QStringList standard;
    for (const QString& name : seen)
        if (line.contains(name))
            standard << name;
    EXPECT_EQ(standard.join(", "), StandardUses.trimmed());
}

TEST(ClassLibraryUnitsTest, UnitsThatWouldUseEachOtherAreRefused) {
    const TTypeCatalogue cat =
        TTypeCatalogue::Parse(QStringLiteral("class TObject nil System\n"
                                             "class TPersistent TObject Classes\n"
                                             "class TA TPersistent UnitA\n"
                                             "  B: TB\n"
                                             "class TB TPersistent UnitB\n"
                                             "  A: TA\n"),
                              QStringLiteral("test"));
    try {
        ClassLibraryUnits(cat, {});
        FAIL() << "no circle found";
    } catch (const Exception& e) {
        EXPECT_TRUE(e.Message().contains("UnitA uses UnitB")) << e.Message().toStdString();
        EXPECT_TRUE(e.Message().contains("UnitB uses UnitA")) << e.Message().toStdString();
    }
}
