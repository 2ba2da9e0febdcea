// The Lazarus component library's catalogue as the program ships it: it loads with the same
// loader as the Delphi 4 one and answers for the LCL's own classes, units and types. That it
// equals the LCL's type information is the test lcl_catalogue_equals_rtti (scripts/).
#include "platform/TypInfo.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace {

std::string S(const QString& s) {
    return s.toStdString();
}

const TTypeCatalogue& Lcl() {
    static const std::unique_ptr<TTypeCatalogue> catalogue = std::make_unique<TTypeCatalogue>(
        TTypeCatalogue::LoadFile(QString::fromLatin1(LclCatalogue)));
    return *catalogue;
}

QStringList Chain(TClass cls) {
    QStringList names;
    for (TClass c = cls; c; c = c->ClassParent)
        names << c->ClassName + QLatin1Char('/') + c->UnitName;
    return names;
}

QString ParamText(const TParamInfo& p) {
    QString s;
    if (p.Flags & pfVar)
        s += QLatin1String("var ");
    if (p.Flags & pfConst)
        s += QLatin1String("const ");
    if (p.Flags & pfOut)
        s += QLatin1String("out ");
    return s + p.ParamName + QLatin1String(": ") + p.TypeName;
}

QStringList ParamTexts(PTypeInfo t) {
    QStringList list;
    for (const TParamInfo& p : t->Params)
        list << ParamText(p);
    return list;
}

} // namespace

TEST(LclCatalogue, LoadsAsAWholeWithTheLibrarysClassesUnderTPersistent) {
    const TTypeCatalogue& c = Lcl();
    EXPECT_EQ(c.Classes().size(), 197u);
    TClass persistent = c.FindClass(QStringLiteral("TPersistent"));
    ASSERT_TRUE(persistent);
    for (const auto& cls : c.Classes()) {
        if (cls->ClassName != QLatin1String("TObject") && cls.get() != persistent) {
            EXPECT_TRUE(cls->InheritsFrom(persistent)) << S(cls->ClassName);
        }
        for (const TPropInfo& p : cls->OwnProps) {
            ASSERT_TRUE(p.PropType) << S(cls->ClassName + QLatin1Char('.') + p.Name);
            if (p.PropType->Kind == tkMethod) {
                EXPECT_FALSE(p.PropType->Params.empty()) << S(p.PropType->Name);
            }
        }
    }
    // The Delphi 4 catalogue stays the program's own.
    EXPECT_EQ(QString::fromLatin1(ShippedCatalogue), QStringLiteral(":/data/vcl.cat"));
}

TEST(LclCatalogue, AnswersWithTheLclsOwnUnitsAndAncestors) {
    const TTypeCatalogue& c = Lcl();
    struct TCase {
        const char* Class;
        QStringList Chain;
    };
    const TCase cases[] = {
        {"TEdit",
         {"TEdit/StdCtrls", "TCustomEdit/StdCtrls", "TWinControl/Controls", "TControl/Controls",
          "TLCLComponent/LCLClasses", "TComponent/Classes", "TPersistent/Classes",
          "TObject/System"}},
        {"TTimer",
         {"TTimer/ExtCtrls", "TCustomTimer/CustomTimer", "TComponent/Classes",
          "TPersistent/Classes", "TObject/System"}},
        // The FCL's process unit names itself in lower case, and its type information so.
        {"TAsyncProcess",
         {"TAsyncProcess/AsyncProcess", "TProcessUTF8/UTF8Process", "TProcess/process",
          "TComponent/Classes", "TPersistent/Classes", "TObject/System"}},
        {"TDBGrid",
         {"TDBGrid/DBGrids", "TCustomDbGrid/DBGrids", "TCustomGrid/Grids",
          "TCustomControl/Controls", "TWinControl/Controls", "TControl/Controls",
          "TLCLComponent/LCLClasses", "TComponent/Classes", "TPersistent/Classes",
          "TObject/System"}},
    };
    for (const TCase& t : cases) {
        TClass cls = c.FindClass(QString::fromLatin1(t.Class));
        ASSERT_TRUE(cls) << t.Class;
        EXPECT_EQ(Chain(cls), t.Chain) << t.Class;
    }
}

TEST(LclCatalogue, PublishedPropertiesComeAncestorsFirstWithTheirDeclaredTypes) {
    const TTypeCatalogue& c = Lcl();
    TClass edit = c.FindClass(QStringLiteral("TEdit"));
    ASSERT_TRUE(edit);
    std::vector<PPropInfo> props;
    ASSERT_GT(GetPropList(edit->TypeInfo, tkProperties, props), 2);
    EXPECT_EQ(props[0]->Name, QStringLiteral("Name"));
    EXPECT_EQ(props[1]->Name, QStringLiteral("Tag"));
    struct TCase {
        const char* Name;
        const char* Type;
        TTypeKind Kind;
        const char* Unit;
    };
    // Aliases keep their own names (TColor is the LCL's TGraphicsColor): what a developer writes.
    const TCase cases[] = {
        {"Tag", "PtrInt", tkInt64, "System"},
        {"Text", "TCaption", tkLString, "Controls"},
        {"TextHint", "TTranslateString", tkLString, "LCLType"},
        {"Color", "TColor", tkInteger, "Graphics"},
        {"Anchors", "TAnchors", tkSet, "Controls"},
        {"PasswordChar", "Char", tkChar, "System"},
        {"Font", "TFont", tkClass, "Graphics"},
    };
    for (const TCase& t : cases) {
        auto it = std::find_if(props.begin(), props.end(),
                               [&t](PPropInfo p) { return p->Name == QLatin1String(t.Name); });
        ASSERT_NE(it, props.end()) << t.Name;
        EXPECT_EQ((*it)->PropType->Name, QLatin1String(t.Type)) << t.Name;
        EXPECT_EQ((*it)->PropType->Kind, t.Kind) << t.Name;
        EXPECT_EQ((*it)->PropType->UnitName, QLatin1String(t.Unit)) << t.Name;
    }
    std::vector<PPropInfo> events;
    GetPropList(edit->TypeInfo, tkMethods, events);
    QStringList names;
    for (PPropInfo p : events)
        names << p->Name;
    for (const char* name : {"OnChange", "OnKeyDown", "OnUTF8KeyPress", "OnEditingDone"})
        EXPECT_TRUE(names.contains(QLatin1String(name))) << name;
}

TEST(LclCatalogue, EventTypesHaveTheLclsParameters) {
    const TTypeCatalogue& c = Lcl();
    struct TCase {
        const char* Name;
        const char* Unit;
        QStringList Params;
        const char* Result;
    };
    const TCase cases[] = {
        {"TNotifyEvent", "Classes", {"Sender: TObject"}, ""},
        {"TKeyEvent", "Controls", {"Sender: TObject", "var Key: Word", "Shift: TShiftState"}, ""},
        {"TUTF8KeyPressEvent", "Controls", {"Sender: TObject", "var UTF8Key: TUTF8Char"}, ""},
        {"TDrawItemEvent",
         "StdCtrls",
         {"Control: TWinControl", "Index: Integer", "ARect: TRect", "State: TOwnerDrawState"},
         ""},
        {"TAlignInsertBeforeEvent",
         "Controls",
         {"Sender: TWinControl", "Control1: TControl", "Control2: TControl"},
         "Boolean"},
    };
    for (const TCase& t : cases) {
        PTypeInfo type = c.FindType(QString::fromLatin1(t.Name));
        ASSERT_TRUE(type) << t.Name;
        EXPECT_EQ(type->Kind, tkMethod) << t.Name;
        EXPECT_EQ(type->UnitName, QLatin1String(t.Unit)) << t.Name;
        EXPECT_EQ(ParamTexts(type), t.Params) << t.Name;
        EXPECT_EQ(type->ResultType, QLatin1String(t.Result)) << t.Name;
    }
}

TEST(LclCatalogue, ANameTwoUnitsDeclareMeansTheCommonOneUnqualified) {
    const TTypeCatalogue& c = Lcl();
    PTypeInfo plain = c.FindType(QStringLiteral("TRect"));
    PTypeInfo classes = c.FindType(QStringLiteral("Classes.TRect"));
    ASSERT_TRUE(plain && classes);
    EXPECT_EQ(plain->UnitName, QStringLiteral("Types"));
    EXPECT_EQ(classes->UnitName, QStringLiteral("Classes"));
    EXPECT_EQ(c.FindType(QStringLiteral("TOwnerDrawState"))->UnitName, QStringLiteral("StdCtrls"));
}

TEST(LclCatalogue, ThePackageInstallsThePaletteComponentsInRegistrationOrder) {
    const TTypeCatalogue& c = Lcl();
    ASSERT_EQ(c.Packages().size(), 1u);
    const TPackageInfo& lcl = c.Packages()[0];
    EXPECT_EQ(lcl.Name, QStringLiteral("LCLBase"));
    ASSERT_EQ(lcl.ComponentNames.size(), 108);
    EXPECT_EQ(lcl.ComponentNames.mid(0, 3), QStringList({"TMainMenu", "TPopupMenu", "TBitBtn"}));
    EXPECT_EQ(lcl.ComponentNames.last(), QStringLiteral("TJSONPropStorage"));
    TClass component = c.FindClass(QStringLiteral("TComponent"));
    for (const QString& name : lcl.ComponentNames) {
        TClass cls = c.FindClass(name);
        ASSERT_TRUE(cls) << S(name);
        EXPECT_TRUE(cls->InheritsFrom(component)) << S(name);
    }
    EXPECT_EQ(c.PalettePages(), QStringList({"Standard", "Additional", "System", "Common Controls",
                                             "Dialogs", "Misc", "Data Controls"}));
}
