// Add Property: the records it writes, its dialog's rules, and the command in a project.
#include "support/ProjectFixture.h"
#include "support/PropertyScript.h"
#include "support/ScriptedModal.h"
#include "support/ScriptedPrompter.h"
#include "support/TabOrder.h"
#include "support/WidgetTexts.h"

#include "core/CodeTemplates.h"
#include "core/Declarations.h"
#include "core/Fields.h"
#include "core/PascalNames.h"
#include "core/WizardState.h"
#include "dialogs/AddProp.h"
#include "platform/Table.h"
#include "wizard/TreeNodes.h"
#include "wizard/frmKiv.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace {

// Looks a field's size up in the table definition, so the length tests follow the database if a
// size changes. An unknown name records a failure without stopping the test and gives 0, so a
// string built from it comes out empty.
int FieldSize(const QString& fieldName) {
    for (const TFieldDef& def : DeclarationFieldDefs()) {
        if (def.Name == fieldName)
            return def.Size;
    }
    ADD_FAILURE() << "no field " << fieldName.toStdString();
    return 0;
}

// Fills the state directly, so AddPropertyRecords can be tested without a dialog. The class name
// is fixed because the expected accessor code below spells out TMyEdit. An input that says nothing
// about Stored counts as not stored here, whatever the section.
void SetState(TWizardState& s, const TPropInput& in) {
    s.FCompClassName = QStringLiteral("TMyEdit");
    s.FPropName = in.Name;
    s.FPropDataType = in.Type;
    s.FPropDefault = in.Default;
    s.FPropPointer = in.Pointer;
    s.FPropArray = in.Array;
    s.FPropReadOnly = in.ReadOnly;
    s.FPropReadMethod = in.ReadMethod;
    s.FPropWriteMethod = in.WriteMethod;
    s.FPropStored = in.Stored.value_or(false);
}

// --- The records ------------------------------------------------------------------------------

TEST(AddPropertyRecords, DeclareThePropertyItsFieldAndItsAccessors) {
    // Desc is the text after the keyword, so one string serves for the record's Desc, its
    // Declaration and the header of its code. Kind tells plain accessors (dtN...) from those of an
    // array property (dtA...).
    struct Accessor {
        const char* Desc;
        TDecType Kind;
    };
    // An empty read or write means that no such accessor record may exist, not that the check is
    // skipped.
    struct Case {
        const char* what;
        TPropInput in;
        int section;
        const char* declaration;
        const char* field;
        std::optional<Accessor> read, write;
    };
    // The flags in each input run Pointer, Array, ReadOnly, ReadMethod, WriteMethod, Stored. A
    // stored piece appears only where the flag differs from what the section takes for granted:
    // Published expects stored, so only false is written out, while Protected and Public expect
    // not stored, so only true is. That is why the same S with Stored false gives "stored False"
    // in Published and nothing in Public.
    const std::vector<Case> cases{
        {"published Size with a write method and default 10",
         {"Size", "Integer", "10", false, false, false, false, true, true},
         img::Published,
         "property Size: Integer read FSize write SetSize default 10;",
         "FSize: Integer;",
         std::nullopt,
         Accessor{"SetSize(Value: Integer);", dtNWriteMethod}},
        {"public read-only array Items",
         {"Items", "string", "", false, true, true, true, true, false},
         img::Public,
         "property Items[Index: Integer]: string read GetItems;",
         "FItems: array of string;",
         Accessor{"GetItems(Index: Integer): string;", dtAReadMethod},
         Accessor{"SetItems(Index: Integer; Value: string);", dtAWriteMethod}},
        {"pointer P, of the library's PInteger",
         {"P", "Integer", "", true, false, false, false, false, false},
         img::Public,
         "property P: PInteger read FP write FP;",
         "FP: PInteger;",
         std::nullopt,
         std::nullopt},
        {"plain accessors with a pointer",
         {"Q", "Byte", "", true, false, false, true, true, false},
         img::Public,
         "property Q: PByte read GetQ write SetQ;",
         "FQ: PByte;",
         Accessor{"GetQ: PByte;", dtNReadMethod},
         Accessor{"SetQ(Value: PByte);", dtNWriteMethod}},
        {"pointer to a class, of a pointer type the unit declares",
         {"Face", "TFont", "", true, false, false, true, false, false},
         img::Public,
         "property Face: PFont read GetFace write FFace;",
         "FFace: PFont;",
         Accessor{"GetFace: PFont;", dtNReadMethod},
         std::nullopt},
        {"published, not stored",
         {"S", "Integer", "", false, false, false, false, false, false},
         img::Published,
         "property S: Integer read FS write FS stored False;",
         "FS: Integer;",
         std::nullopt,
         std::nullopt},
        {"protected, stored",
         {"S", "Integer", "", false, false, false, false, false, true},
         img::Protected,
         "property S: Integer read FS write FS stored True;",
         "FS: Integer;",
         std::nullopt,
         std::nullopt},
        {"public, not stored",
         {"S", "Integer", "", false, false, false, false, false, false},
         img::Public,
         "property S: Integer read FS write FS;",
         "FS: Integer;",
         std::nullopt,
         std::nullopt},
        {"a default and a stored piece",
         {"Flag", "Boolean", "True", false, false, false, false, false, false},
         img::Published,
         "property Flag: Boolean read FFlag write FFlag stored False default True;",
         "FFlag: Boolean;",
         std::nullopt,
         std::nullopt},
        {"read-only without accessors",
         {"R", "Word", "3", false, false, true, false, false, false},
         img::Protected,
         "property R: Word read FR default 3;",
         "FR: Word;",
         std::nullopt,
         std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TWizardState state;
        SetState(state, c.in);
        const TAddPropertyRecords r = AddPropertyRecords(state, c.section);
        // The whole declaration is compared, so the order of its pieces counts too: read, write,
        // stored, then default. A read-only array property such as Items has no write piece,
        // although its SetItems record is still expected further down.
        EXPECT_EQ(r.Property.Declaration, QString::fromLatin1(c.declaration));
        // The tree shows the type without its pointer.
        EXPECT_EQ(r.Property.Desc, c.in.Name + QStringLiteral(": ") + c.in.Type);
        // The field carries the pointer or array form of the type: P gives "FP: PInteger;" and
        // Items gives "FItems: array of string;". Unlike the property, it shows its full
        // declaration in the tree, so Desc and Declaration must be the same text.
        EXPECT_EQ(r.Field.Declaration, QString::fromLatin1(c.field));
        EXPECT_EQ(r.Field.Desc, r.Field.Declaration);
        EXPECT_EQ(r.Field.Name, QStringLiteral("F") + c.in.Name);
        // Compares one accessor record with its expectation. The keyword and prefix are passed in
        // because a read accessor is a function named Get... and a write accessor is a procedure
        // named Set....
        const auto check = [&](const std::optional<TDecRecord>& got,
                               const std::optional<Accessor>& want, const char* keyword,
                               const char* prefix, int image) {
            // A failed ASSERT leaves only this lambda, not the test, so a missing record is never
            // dereferenced and the next accessor is still checked.
            ASSERT_EQ(got.has_value(), want.has_value());
            if (!want)
                return;
            const QString desc = QString::fromLatin1(want->Desc);
            EXPECT_EQ(got->Desc, desc);
            EXPECT_EQ(got->Declaration, QString::fromLatin1(keyword) + u' ' + desc);
            EXPECT_EQ(got->Name, QString::fromLatin1(prefix) + c.in.Name);
            EXPECT_EQ(got->DeclareType, want->Kind);
            EXPECT_EQ(got->ImgIndex, image);
            // DataType keeps the plain type even when the declaration uses the pointer: for Q the
            // text says PByte, but the record holds Byte.
            EXPECT_EQ(got->DataType, c.in.Type);
            // The expected code comes from MemberCode itself, fed with the header that has the
            // class name between keyword and Desc, such as "function TMyEdit.GetQ: PByte;". This
            // proves that the right kind, name and header are passed on; the text of a body is
            // spelled out in FillEveryFieldOfThePropertyAndItsField.
            TCodeInputs code;
            code.PropName = c.in.Name;
            code.CompClassName = QStringLiteral("TMyEdit");
            EXPECT_EQ(got->Code,
                      MemberCode(want->Kind, got->Name,
                                 QString::fromLatin1(keyword) + QStringLiteral(" TMyEdit.") + desc,
                                 code));
        };
        check(r.ReadAccessor, c.read, "function", "Get", img::ReadMember);
        check(r.WriteAccessor, c.write, "procedure", "Set", img::WriteMember);
        // Only a pointer type the class library lacks is declared, by a record of its own.
        const bool declared = c.in.Type == QLatin1String("TFont");
        // Being in the test body and not in the lambda, this ASSERT ends the whole test on a
        // mismatch, so later cases are not run. It also requires the cases without a pointer to
        // have no type record.
        ASSERT_EQ(r.PointerType.has_value(), declared);
        if (declared) {
            EXPECT_EQ(r.PointerType->Declaration, QStringLiteral("PFont = ^TFont;"));
            EXPECT_EQ(r.PointerType->Name, QStringLiteral("PFont"));
            EXPECT_EQ(r.PointerType->DeclareType, dtType);
            // The type record hangs under a parent of its own instead of the property's section,
            // since a type cannot be declared among the members of the class.
            EXPECT_EQ(r.PointerType->Parent, TypeRecordParent);
        }
    }
}

// The pointer's name is P plus the type's name, without its unit and without a leading capital T
// that has something after it. Graphics.TColor therefore becomes PColor, though the declaration
// still points to the qualified type. A lone T has nothing left to drop and gives PT, and the
// small t of tally is part of the word. For smallint the name takes the library's spelling,
// PSmallInt.
TEST(AddPropertyRecords, APointerTypeIsNamedAfterItsTypeAndDeclaredUnlessTheLibraryHasIt) {
    const struct {
        const char* type;
        TTarget target;
        const char* name;
        const char* declaration; // empty: the class library declares it
    } cases[] = {
        {"Cardinal", tgVcl, "PCardinal", "PCardinal = ^Cardinal;"},
        {"Graphics.TColor", tgVcl, "PColor", "PColor = ^Graphics.TColor;"},
        {"T", tgVcl, "PT", "PT = ^T;"},
        {"tally", tgVcl, "Ptally", "Ptally = ^tally;"},
        {"smallint", tgVcl, "PSmallInt", ""},
        {"string", tgLcl, "PString", ""},
        {"THintInfo", tgLcl, "PHintInfo", ""}, // the LCL's catalogue knows it
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        const TPointerType pointer = PointerTypeOf(QString::fromLatin1(c.type), c.target);
        EXPECT_EQ(pointer.Name, QString::fromLatin1(c.name));
        EXPECT_EQ(pointer.Declaration, QString::fromLatin1(c.declaration));
    }
}

// Compares complete records, where the table above looks at chosen fields. Whatever is not set on
// the expected record stays at TDecRecord's own default, so a value that AddPropertyRecords puts
// into another compared field makes the test fail.
TEST(AddPropertyRecords, FillEveryFieldOfThePropertyAndItsField) {
    TWizardState state;
    SetState(state, {"Size", "Integer", "10", false, false, false, true, true, true});
    const TAddPropertyRecords r = AddPropertyRecords(state, img::Published);

    TDecRecord property;
    property.ImgIndex = img::Property;
    property.DeclareType = dtProperty;
    property.Desc = QStringLiteral("Size: Integer");
    property.Name = QStringLiteral("Size");
    property.DataType = QStringLiteral("Integer");
    property.DefaultValue = QStringLiteral("10");
    property.Declaration =
        QStringLiteral("property Size: Integer read GetSize write SetSize default 10;");
    EXPECT_EQ(r.Property, property);

    TDecRecord field;
    // The field record has no DefaultValue although the property's is 10. The default reaches the
    // field through a line in the constructor, which the command tests check.
    field.ImgIndex = img::Field;
    field.DeclareType = dtIntVariable;
    field.Desc = field.Declaration = QStringLiteral("FSize: Integer;");
    field.Name = QStringLiteral("FSize");
    field.DataType = QStringLiteral("Integer");
    EXPECT_EQ(r.Field, field);

    // The getter has to exist before its code is read. Its body returns the field the property
    // stands for, with the end line naming the method.
    ASSERT_TRUE(r.ReadAccessor);
    EXPECT_EQ(CodeLines(r.ReadAccessor->Code),
              (QStringList{"function TMyEdit.GetSize: Integer;", "begin", "  Result := FSize;",
                           "end;{GetSize}"}));
    // The writer gives the field and accessors the property's Key.
    for (const TDecRecord* rec : {&r.Property, &r.Field, &*r.ReadAccessor, &*r.WriteAccessor}) {
        EXPECT_EQ(rec->ParentKey, 0);
        EXPECT_EQ(rec->Parameters, QString());
        EXPECT_EQ(rec->MsgConstant, 0);
    }
}

// The dialog's limits are what let every record hold its texts whole: the longest name, type
// and default in the longest declaration.
TEST(AddPropertyRecords, TheLongestAcceptedTextsFitTheirFields) {
    // The texts are built at the exact limits, taken from the dialog's constant and from the field
    // definitions. Pointer, array and both accessors are switched on together because each makes
    // some declaration longer, and the made-up type is unknown to the library, so a pointer type
    // record is written as well. Protected with Stored set is a combination that adds a stored
    // piece.
    TWizardState state;
    const TPropInput in{QString(TfrmAddProp::PropNameLength, u'N'),
                        QString(FieldSize(fld::DataType), u'T'),
                        QString(FieldSize(fld::DefaultValue), u'D'),
                        true,
                        true,
                        false,
                        true,
                        true,
                        true};
    SetState(state, in);
    const TAddPropertyRecords r = AddPropertyRecords(state, img::Protected);
    ASSERT_TRUE(r.PointerType);
    for (const TDecRecord* rec :
         {&r.Property, &r.Field, &*r.ReadAccessor, &*r.WriteAccessor, &*r.PointerType}) {
        SCOPED_TRACE(rec->Declaration.toStdString());
        // StoredText gives a text as the named field would hold it, so getting the same text back
        // means nothing was cut off. The trace shows which record's declaration was being checked.
        for (const auto& [fieldName, text] : {std::pair{fld::Desc, rec->Desc},
                                              {fld::Name, rec->Name},
                                              {fld::DataType, rec->DataType},
                                              {fld::DefaultValue, rec->DefaultValue},
                                              {fld::Declaration, rec->Declaration}})
            EXPECT_EQ(StoredText(fieldName, text), text) << fieldName.toStdString();
    }
}

// --- The dialog -------------------------------------------------------------------------------

void Press(QWidget* target, const QString& text) {
    // Qt's key codes for Latin letters and digits equal the code of the upper-case character, so
    // "s" is sent as key S with the text "s". Empty text gives key 0. sendEvent delivers at once,
    // so the widget has handled both events when this returns.
    const int key = text.isEmpty() ? 0 : text[0].toUpper().unicode();
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
    QApplication::sendEvent(target, &press);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
    QApplication::sendEvent(target, &release);
}

// Sends one character at a time, so each key meets the cursor and selection the previous one left.
// In "size" only the s arrives at the start of the box.
void Type(QWidget* target, const QString& text) {
    for (const QChar c : text)
        Press(target, QString(c));
}

// The dialogs write into State, which belongs to the fixture and so outlives the ones the tests
// hold locally. Each test starts with a new State, but a test that opens several dialogs in a loop
// shares one among them.
class AddPropDialogTest : public ::testing::Test {
protected:
    // Published is the default folder, and there the pointer, array and read-only boxes are
    // disabled. Tests that click those boxes ask for Public or Protected instead.
    std::unique_ptr<TfrmAddProp> Shown(int folderImage = img::Published) {
        auto dlg = std::make_unique<TfrmAddProp>(State, folderImage);
        dlg->show();
        return dlg;
    }
    TWizardState State;
};

TEST_F(AddPropDialogTest, StartsEmptyWithTheTypesAndOkOff) {
    auto dlg = Shown();
    // The list is compared with the catalogue of data types for the VCL target. The count is an
    // ASSERT because the fixed positions read below would otherwise run past the end of a shorter
    // list.
    const QStringList items = Items(*dlg->cmbDataType);
    EXPECT_EQ(items, Catalogue(tgVcl).List(clDataTypes));
    ASSERT_EQ(items.size(), 29);
    EXPECT_EQ(items.first(), QStringLiteral("Boolean"));
    EXPECT_EQ(items.at(14), QStringLiteral("real")) << "as the list spells them";
    EXPECT_EQ(items.last(), QStringLiteral("WordBool"));
    EXPECT_TRUE(dlg->editPropName->text().isEmpty());
    EXPECT_TRUE(dlg->cmbDataType->currentText().isEmpty());
    EXPECT_TRUE(dlg->cmbDefaultPropVal->currentText().isEmpty());
    EXPECT_EQ(dlg->cmbDefaultPropVal->count(), 0);
    EXPECT_FALSE(dlg->cbPointer->isChecked());
    EXPECT_FALSE(dlg->btnOK->isEnabled());
    EXPECT_TRUE(dlg->btnOK->isDefault());
    EXPECT_TRUE(dlg->btnCancel->isEnabled());
    EXPECT_TRUE(dlg->lblNameProblem->text().isEmpty());
    EXPECT_EQ(dlg->gbPropOptions->title(), QStringLiteral("&Options"));
    // What the form's creation leaves in the state.
    EXPECT_FALSE(State.FPropArray || State.FPropReadOnly || State.FPropReadMethod ||
                 State.FPropWriteMethod);
    // Stored is already true because the dialog was opened for Published, whose Stored box starts
    // out checked. These flags are set before OK is pressed; the name and type are not.
    EXPECT_TRUE(State.FPropStored);
}

// The last row covers a folder that is none of the three property sections: the caption then names
// no section, no box is disabled and Stored starts out checked.
TEST_F(AddPropDialogTest, TheSectionSetsCaptionAndOptions) {
    const struct {
        int image;
        const char* caption;
        bool arrayAndReadOnly;
        bool stored;
    } cases[] = {
        {img::Protected, "Kiv2 - Add Protected Property", true, false},
        {img::Public, "Kiv2 - Add Public Property", true, false},
        {img::Published, "Kiv2 - Add Published Property", false, true},
        {img::Private, "Kiv2 - Add Property", true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.caption);
        auto dlg = Shown(c.image);
        EXPECT_EQ(dlg->windowTitle(), QString::fromLatin1(c.caption));
        EXPECT_EQ(dlg->cbArrayProp->isEnabled(), c.arrayAndReadOnly);
        EXPECT_EQ(dlg->cbReadOnly->isEnabled(), c.arrayAndReadOnly);
        // A pointer type has no type information to be published with.
        EXPECT_EQ(dlg->cbPointer->isEnabled(), c.arrayAndReadOnly);
        EXPECT_EQ(dlg->cbStoredProp->isChecked(), c.stored);
    }
}

// What counts is where the typed letter lands once any selection has been replaced. With "Size"
// wholly selected, c becomes "C"; with its first two letters selected, m gives "Mze"; with the two
// in the middle selected, x stays small in "Sxe". Underscores, digits and the a-umlaut pass
// through as typed.
TEST_F(AddPropDialogTest, ALowerCaseLetterAtTheStartIsRaised) {
    const struct {
        const char* before;
        int cursor;
        int selectFrom, selectLength; // a selection when selectLength > 0
        const char* typed;
        const char* after;
    } cases[] = {
        {"", 0, 0, 0, "size", "Size"},     {"ize", 0, 0, 0, "s", "Size"},
        {"Size", 4, 0, 0, "s", "Sizes"},   {"Size", 0, 0, 4, "c", "C"},
        {"Size", 0, 0, 2, "m", "Mze"},     {"Size", 0, 1, 2, "x", "Sxe"},
        {"ize", 0, 0, 0, "_", "_ize"},     {"ize", 0, 0, 0, "2", "2ize"},
        {"", 0, 0, 0, "\u00e4", "\u00e4"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.before + std::string(" + ") + c.typed);
        auto dlg = Shown();
        QLineEdit* edit = dlg->editPropName;
        edit->setText(QString::fromUtf8(c.before));
        // A row has either a selection or a cursor position. Setting a selection moves the cursor
        // as well, so the cursor column has no effect in the rows that select something.
        if (c.selectLength > 0)
            edit->setSelection(c.selectFrom, c.selectLength);
        else
            edit->setCursorPosition(c.cursor);
        Type(edit, QString::fromUtf8(c.typed));
        EXPECT_EQ(edit->text(), QString::fromUtf8(c.after));
    }
}

// Each step sets one control's text; OK and the default box follow the rules.
TEST_F(AddPropDialogTest, OkFollowsNameTypeAndTheBooleanDefault) {
    enum Control { NameBox, TypeBox, DefaultBox };
    // The expectations hold right after the step, not just at the end of a case, so a button that
    // is briefly wrong is noticed as well.
    struct Step {
        Control control;
        const char* text;
        bool ok;
        const char* defaultAfter;
    };
    // Outside Boolean, a change of name empties the default box: after Size, Integer and 10,
    // renaming to Sizes leaves it blank. With Boolean the default stays through a change of name,
    // but OK also needs exactly True or False, so "false" is refused. The type is matched by
    // letter case too: "boolean" gets the ordinary rules, and OK is on without a default.
    const struct {
        const char* what;
        std::vector<Step> steps;
    } cases[] = {
        {"a name and a type",
         {{NameBox, "Size", false, ""},
          {TypeBox, "Integer", true, ""},
          {DefaultBox, "10", true, "10"},
          {NameBox, "Sizes", true, ""}}},
        {"the type cleared",
         {{NameBox, "Size", false, ""}, {TypeBox, "Integer", true, ""}, {TypeBox, "", false, ""}}},
        {"Boolean without a name",
         {{TypeBox, "Boolean", false, ""},
          {DefaultBox, "True", false, "True"},
          {NameBox, "Flag", true, "True"},
          {NameBox, "", false, "True"}}},
        {"Boolean needs True or False",
         {{NameBox, "Flag", false, ""},
          {TypeBox, "Boolean", false, ""},
          {DefaultBox, "Yes", false, "Yes"},
          {DefaultBox, "False", true, "False"},
          {DefaultBox, "false", false, "false"}}},
        {"boolean is another type",
         {{NameBox, "Flag", false, ""},
          {TypeBox, "boolean", true, ""},
          {DefaultBox, "Yes", true, "Yes"},
          {NameBox, "Flags", true, ""}}},
        {"a blank in the name", {{TypeBox, "Integer", false, ""}, {NameBox, "My Size", false, ""}}},
        {"a reserved word", {{TypeBox, "Integer", false, ""}, {NameBox, "Begin", false, ""}}},
        {"a leading digit", {{TypeBox, "Integer", false, ""}, {NameBox, "1st", false, ""}}},
        {"a Boolean default with a bad name",
         {{TypeBox, "Boolean", false, ""},
          {NameBox, "Is Set", false, ""},
          {DefaultBox, "True", false, "True"}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto dlg = Shown();
        for (const Step& s : c.steps) {
            SCOPED_TRACE(s.text);
            const QString text = QString::fromLatin1(s.text);
            // Setting text from code raises the text-changed signals but not those reserved for
            // user edits. These steps therefore also show that the rules react to a change of text
            // from any source, not only to typing.
            switch (s.control) {
            case NameBox:
                dlg->editPropName->setText(text);
                break;
            case TypeBox:
                dlg->cmbDataType->setEditText(text);
                break;
            case DefaultBox:
                dlg->cmbDefaultPropVal->setEditText(text);
                break;
            }
            EXPECT_EQ(dlg->btnOK->isEnabled(), s.ok);
            EXPECT_EQ(dlg->cmbDefaultPropVal->currentText(), QString::fromLatin1(s.defaultAfter));
            const QString name = dlg->editPropName->text();
            // An empty name switches OK off but shows no complaint, so a dialog just opened does
            // not greet the user with an error. For other names the label repeats what
            // IdentifierProblem says, which is empty for a good name.
            EXPECT_EQ(dlg->lblNameProblem->text(),
                      name.isEmpty() ? QString() : IdentifierProblem(name));
        }
    }
}

TEST_F(AddPropDialogTest, BooleanOffersTrueAndFalse) {
    auto dlg = Shown();
    dlg->editPropName->setText(QStringLiteral("Flag"));
    // Picks the type from the list, where the step test sets it as text; both ways must fill the
    // default box.
    dlg->cmbDataType->setCurrentIndex(dlg->cmbDataType->findText(QStringLiteral("Boolean")));
    ASSERT_EQ(dlg->cmbDefaultPropVal->count(), 2);
    EXPECT_EQ(dlg->cmbDefaultPropVal->itemText(0), QStringLiteral("True"));
    EXPECT_EQ(dlg->cmbDefaultPropVal->itemText(1), QStringLiteral("False"));
    dlg->cmbDefaultPropVal->setCurrentIndex(1);
    EXPECT_TRUE(dlg->btnOK->isEnabled());
    // Leaving Boolean has to take True and False out of the list again, or they would be offered
    // as defaults for an Integer.
    dlg->cmbDataType->setEditText(QStringLiteral("Integer"));
    EXPECT_EQ(dlg->cmbDefaultPropVal->count(), 0);
}

TEST_F(AddPropDialogTest, ArrayPropertyForcesBothAccessorsAndLocksTheDefault) {
    auto dlg = Shown(img::Public);
    dlg->cmbDataType->setEditText(QStringLiteral("Integer"));
    dlg->cmbDefaultPropVal->setEditText(QStringLiteral("5"));
    // The read box is unchecked first, so finding it checked after the click proves that Array
    // Property did it.
    dlg->cbReadMethod->setChecked(false);
    dlg->cbArrayProp->click();
    // The flag changes with the click itself, without waiting for OK.
    EXPECT_TRUE(State.FPropArray);
    EXPECT_FALSE(dlg->cmbDefaultPropVal->isEnabled());
    // The default is locked but not erased, so it is there again when the array box is cleared.
    // The grey background marks the lock, and is looked up in the palette's disabled group because
    // the box is disabled at this point.
    EXPECT_EQ(dlg->cmbDefaultPropVal->currentText(), QStringLiteral("5"));
    EXPECT_EQ(dlg->cmbDefaultPropVal->palette().color(QPalette::Disabled, QPalette::Base),
              QColor(0xC0, 0xC0, 0xC0));
    for (const QCheckBox* box : {dlg->cbReadMethod, dlg->cbWriteMethod}) {
        EXPECT_TRUE(box->isChecked());
        EXPECT_FALSE(box->isEnabled());
    }
    dlg->cbArrayProp->click();
    EXPECT_FALSE(State.FPropArray);
    EXPECT_TRUE(dlg->cmbDefaultPropVal->isEnabled());
    EXPECT_NE(dlg->cmbDefaultPropVal->palette().color(QPalette::Active, QPalette::Base),
              QColor(0xC0, 0xC0, 0xC0));
    // Clearing the array box gives the two accessor boxes back to the user but does not restore
    // their earlier state: the read box was unchecked before and is now checked.
    for (const QCheckBox* box : {dlg->cbReadMethod, dlg->cbWriteMethod}) {
        EXPECT_TRUE(box->isChecked());
        EXPECT_TRUE(box->isEnabled());
    }
}

TEST_F(AddPropDialogTest, ReadOnlyPropertyTakesTheWriteMethodAway) {
    auto dlg = Shown(img::Protected);
    dlg->cbReadMethod->setChecked(true);
    dlg->cbWriteMethod->setChecked(true);
    dlg->cbReadOnly->click();
    EXPECT_TRUE(State.FPropReadOnly);
    EXPECT_FALSE(dlg->cbWriteMethod->isChecked());
    EXPECT_FALSE(dlg->cbWriteMethod->isEnabled());

    // Unchecked, the write box copies the read box.
    dlg->cbReadMethod->setChecked(false);
    dlg->cbReadOnly->click();
    EXPECT_FALSE(State.FPropReadOnly);
    EXPECT_FALSE(dlg->cbWriteMethod->isChecked());
    EXPECT_TRUE(dlg->cbWriteMethod->isEnabled());

    // Array Property after Read Only Property checks the write box again.
    dlg->cbReadOnly->click();
    // When both boxes are checked, the later click decides about the write method. Here Array
    // comes last and the write box is checked; in OkWritesAllNineValues Read Only comes last and
    // it is not.
    dlg->cbArrayProp->click();
    EXPECT_TRUE(dlg->cbWriteMethod->isChecked());
    EXPECT_FALSE(dlg->cbWriteMethod->isEnabled());
}

TEST_F(AddPropDialogTest, OkWritesAllNineValues) {
    // The section is Public because Published disables three of the boxes used here. The read
    // method is never clicked: the array box checks it, and the expectation below relies on that.
    auto dlg = Shown(img::Public);
    dlg->editPropName->setText(QStringLiteral("Items"));
    dlg->cmbDataType->setEditText(QStringLiteral("TStrings"));
    dlg->cmbDefaultPropVal->setEditText(QStringLiteral("nil"));
    dlg->cbPointer->setChecked(true);
    dlg->cbArrayProp->click();
    // Clicked after Array Property on purpose, since this is what clears the write method the
    // array box had just checked. The other way round FPropWriteMethod would be true.
    dlg->cbReadOnly->click();
    dlg->cbStoredProp->setChecked(true);
    dlg->btnOK->click();
    EXPECT_EQ(dlg->result(), mrOk);
    EXPECT_EQ(State.FPropName, QStringLiteral("Items"));
    EXPECT_EQ(State.FPropDataType, QStringLiteral("TStrings"));
    EXPECT_EQ(State.FPropDefault, QStringLiteral("nil"));
    EXPECT_TRUE(State.FPropPointer);
    EXPECT_TRUE(State.FPropArray);
    EXPECT_TRUE(State.FPropReadOnly);
    EXPECT_TRUE(State.FPropReadMethod);
    EXPECT_FALSE(State.FPropWriteMethod);
    EXPECT_TRUE(State.FPropStored);
}

TEST_F(AddPropDialogTest, CancelAndEscapeWriteNothing) {
    for (const bool escape : {false, true}) {
        // Set again on each pass because both dialogs share one State. The data type is never set,
        // so it must still be empty after both ways of leaving.
        State.FPropName = QStringLiteral("Before");
        auto dlg = Shown();
        dlg->editPropName->setText(QStringLiteral("Size"));
        dlg->cmbDataType->setEditText(QStringLiteral("Integer"));
        if (escape) {
            // Escape goes to the dialog itself, where QDialog turns it into a reject; no control
            // needs the focus for that.
            QKeyEvent key(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
            QApplication::sendEvent(dlg.get(), &key);
        } else
            dlg->btnCancel->click();
        EXPECT_EQ(dlg->result(), mrCancel);
        EXPECT_EQ(State.FPropName, QStringLiteral("Before"));
        EXPECT_TRUE(State.FPropDataType.isEmpty());
    }
}

TEST_F(AddPropDialogTest, EnterPressesOkOnlyWhenItIsEnabled) {
    auto dlg = Shown();
    dlg->editPropName->setText(QStringLiteral("Size"));
    // A line edit lets Return pass on to its dialog, which clicks the default button if that is
    // enabled. With no type yet OK is off, so the result stays 0 and the window stays open; once
    // the type is set, the same key accepts.
    QKeyEvent early(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(dlg->editPropName, &early);
    EXPECT_EQ(dlg->result(), 0);
    EXPECT_TRUE(dlg->isVisible());
    dlg->cmbDataType->setEditText(QStringLiteral("Integer"));
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(dlg->editPropName, &enter);
    EXPECT_EQ(dlg->result(), mrOk);
    EXPECT_EQ(State.FPropName, QStringLiteral("Size"));
}

TEST_F(AddPropDialogTest, TabOrderFollowsTheForm) {
    // Opened for Public because Published would disable the pointer, array and read-only boxes,
    // which belong to the order being checked.
    auto dlg = Shown(img::Public);
    const QList<QWidget*> controls = {dlg->editPropName, dlg->cmbDataType,   dlg->cmbDefaultPropVal,
                                      dlg->cbPointer,    dlg->cbArrayProp,   dlg->cbReadOnly,
                                      dlg->cbReadMethod, dlg->cbWriteMethod, dlg->cbStoredProp,
                                      dlg->btnOK,        dlg->btnCancel};
    EXPECT_TRUE(TabOrderIs(controls));
}

TEST_F(AddPropDialogTest, TypedTextStopsAtTheFieldSize) {
    auto dlg = Shown();
    const struct {
        QLineEdit* edit;
        int size;
    } cases[] = {
        {dlg->editPropName, TfrmAddProp::PropNameLength},
        {dlg->cmbDataType->lineEdit(), FieldSize(fld::DataType)},
        {dlg->cmbDefaultPropVal->lineEdit(), FieldSize(fld::DefaultValue)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.edit->objectName().toStdString());
        c.edit->setFocus();
        // Five characters more than fit are typed, and the box must hold exactly its limit. The X
        // is a capital already, so the raising of a first letter plays no part.
        Type(c.edit, QString(c.size + 5, u'X'));
        EXPECT_EQ(c.edit->text().size(), c.size);
    }
}

// --- The command ------------------------------------------------------------------------------

std::vector<TDecRecord> AllRecords(TTable& table) {
    std::vector<TDecRecord> records;
    for (table.First(); !table.Eof(); table.Next())
        records.push_back(CurrentDecRecord(table));
    return records;
}

// Finds the first record with exactly this name, letter case included, although the command itself
// ignores case. The result is a copy, so it stays valid after the list is gone, but it does not
// follow later changes to the table.
std::optional<TDecRecord> RecordNamed(TTable& table, const QString& name) {
    for (const TDecRecord& r : AllRecords(table)) {
        if (r.Name == name)
            return r;
    }
    return std::nullopt;
}

class AddPropCommandTest : public ::testing::Test {
protected:
    TfrmMain& Form() { return P.Form; }
    // Asks the state for the table on each call, so it also finds the one opened after CloseDB. A
    // project must be open, because the pointer is dereferenced unchecked.
    TTable& Table() { return *P.Form.State().FTable; }
    // Runs the command on section 0 Private .. 3 Published with the dialog filled from in.
    void Add(int section, const TPropInput& in) { AddPropertyAsUser(Form(), section, in); }
    // Gives an empty list if there is no Create record, so a comparison fails with a readable
    // message and nothing is dereferenced.
    QStringList ConstructorLines() {
        const auto create = RecordNamed(Table(), QStringLiteral("Create"));
        return create ? CodeLines(create->Code) : QStringList();
    }
    ProjectFixture P;
};

TEST_F(AddPropCommandTest, WritesThePropertyItsFieldAndAccessorsAndSelectsIt) {
    ScopedPrompter prompts;
    // No Stored value is given, so the box keeps what the dialog chose for the section. For
    // Published that is checked, which is why the declaration below has no stored piece.
    Add(3, {"Size", "Integer", "10", false, false, false, true, true, std::nullopt});
    EXPECT_EQ(prompts->Count(), 0);

    const auto property = RecordNamed(Table(), QStringLiteral("Size"));
    ASSERT_TRUE(property);
    EXPECT_EQ(property->Parent, NodeKey(SectionNode(Form(), 3)));
    // The property belongs to no other record, so its ParentKey is 0. The field and the accessors
    // below carry its Key there, which is what ties them to it.
    EXPECT_EQ(property->ParentKey, 0);
    EXPECT_EQ(property->Declaration,
              QStringLiteral("property Size: Integer read GetSize write SetSize default 10;"));
    // Where the dependents go does not hang on the property's own section: this property is
    // Published, but its field goes to Private and its accessors to Protected.
    const struct {
        const char* name;
        int section;
        TDecType kind;
    } dependents[] = {
        {"FSize", 0, dtIntVariable}, {"GetSize", 1, dtNReadMethod}, {"SetSize", 1, dtNWriteMethod}};
    for (const auto& d : dependents) {
        SCOPED_TRACE(d.name);
        const auto r = RecordNamed(Table(), QString::fromLatin1(d.name));
        ASSERT_TRUE(r);
        EXPECT_EQ(r->ParentKey, property->Key);
        EXPECT_EQ(r->Parent, NodeKey(SectionNode(Form(), d.section)));
        EXPECT_EQ(r->DeclareType, d.kind);
    }
    EXPECT_EQ(Form().State().FAccessorType, dtNWriteMethod);

    EXPECT_EQ(ChildCaptions(SectionNode(Form(), 0)), QStringList{"FSize: Integer;"});
    // The new accessors are sorted in around Loaded, which the project already had, and their
    // captions leave out the words function and procedure.
    EXPECT_EQ(ChildCaptions(SectionNode(Form(), 1)),
              (QStringList{"GetSize: Integer;", "Loaded; override;", "SetSize(Value: Integer);"}));
    EXPECT_EQ(ChildCaptions(SectionNode(Form(), 3)), QStringList{"Size: Integer"});
    // The default becomes an assignment to the field, placed after the inherited call and before
    // the placeholder comment.
    EXPECT_EQ(ConstructorLines(),
              (QStringList{"constructor TMyEdit.Create(AOwner: TComponent);", "begin",
                           "  inherited Create(AOwner);", "  FSize := 10;",
                           "  {Add any other initialization code here}", "end;{Create}"}));

    // The property is selected and shown; the cursor stands on its record.
    TTreeNode* selected = Form().tvExplore->currentItem();
    ASSERT_TRUE(selected);
    EXPECT_EQ(selected->text(0), QStringLiteral("Size: Integer"));
    EXPECT_EQ(Form().lblDeclaration->text(), property->Declaration);
    EXPECT_EQ(Table().FieldByName(fld::Key).AsInteger(), property->Key);
    EXPECT_TRUE(Form().btnDelete->isEnabled());
    EXPECT_FALSE(Form().State().FModified);
}

// In a project opened afresh, whose tree keeps table order, the new nodes still take their
// sorted places among the old ones.
TEST_F(AddPropCommandTest, InAnOpenedProjectTheNewNodesTakeTheirSortedPlaces) {
    Add(3, {"Zed", "Integer", "", false, false, false, true, true, std::nullopt});
    // The path is copied before the project is closed, as it is needed to open the same file
    // again.
    const QString path = P.DbPath;
    Form().CloseDB();
    ScopedPrompter prompts;
    // The answer has to be queued before the click, because the prompt for a file comes up inside
    // btnOpenClick.
    prompts->AnswerOpenFile(path);
    Form().btnOpenClick(Form().btnOpen);
    // The table must be open again before Add and the checks go on, since Table() dereferences it.
    ASSERT_TRUE(Form().State().FTable);
    Add(3, {"Alpha", "Integer", "", false, false, false, true, true, std::nullopt});
    // Alpha is added after Zed, so nodes merely appended would read FZed, FAlpha. Among the
    // protected members the new ones have to land in two places, before GetZed and between Loaded
    // and SetZed.
    EXPECT_EQ(ChildCaptions(SectionNode(Form(), 0)),
              (QStringList{"FAlpha: Integer;", "FZed: Integer;"}));
    EXPECT_EQ(ChildCaptions(SectionNode(Form(), 1)),
              (QStringList{"GetAlpha: Integer;", "GetZed: Integer;", "Loaded; override;",
                           "SetAlpha(Value: Integer);", "SetZed(Value: Integer);"}));
    EXPECT_EQ(ChildCaptions(SectionNode(Form(), 3)),
              (QStringList{"Alpha: Integer", "Zed: Integer"}));
}

TEST_F(AddPropCommandTest, GoesIntoEachSectionThatTakesProperties) {
    // The rows go into one project one after the other, so their names and those of their fields
    // and accessors must not clash with each other or with what the project has.
    const struct {
        int section;
        TPropInput in;
        const char* declaration;
    } cases[] = {
        {1,
         {"Width", "Integer", "", false, false, false, false, false, true},
         "property Width: Integer read FWidth write FWidth stored True;"},
        {2,
         {"Items", "string", "", false, true, true, true, true, std::nullopt},
         "property Items[Index: Integer]: string read GetItems;"},
        {3,
         {"Caption2", "string", "", false, false, false, false, false, false},
         "property Caption2: string read FCaption2 write FCaption2 stored False;"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.declaration);
        Add(c.section, c.in);
        const auto r = RecordNamed(Table(), c.in.Name);
        ASSERT_TRUE(r);
        EXPECT_EQ(r->Declaration, QString::fromLatin1(c.declaration));
        EXPECT_TRUE(ChildCaptions(SectionNode(Form(), c.section))
                        .contains(c.in.Name + QStringLiteral(": ") + c.in.Type));
    }
    // The array property's field is a dynamic array, and both of its accessors are written.
    EXPECT_EQ(RecordNamed(Table(), QStringLiteral("FItems"))->Declaration,
              QStringLiteral("FItems: array of string;"));
    EXPECT_EQ(RecordNamed(Table(), QStringLiteral("SetItems"))->DeclareType, dtAWriteMethod);
    // After an Add the new property is the selected node and no longer its section, so New
    // Property is off until a section is selected again.
    EXPECT_FALSE(Form().btnNewProp->isEnabled());
}

TEST_F(AddPropCommandTest, ANameInUseIsRefusedAndNothingIsWritten) {
    Add(3, {"Size", "Integer", "", false, false, false, true, true, std::nullopt});
    const std::vector<TDecRecord> before = AllRecords(Table());
    // Object Pascal names know no letter case: size is Size.
    for (const char* name :
         {"Size", "FSize", "GetSize", "SetSize", "Private", "Published", "TMyEdit", "Create",
          "Loaded", "Register", "size", "FSIZE", "create"}) {
        SCOPED_TRACE(name);
        ScopedPrompter prompts;
        Add(2, {name, "Integer", "1", false, false, false, false, false, std::nullopt});
        // Exactly one message is expected, with the name spelled as it was entered: "size" is
        // reported as size and not as the Size it collides with.
        EXPECT_EQ(prompts->Texts(),
                  QStringList{QStringLiteral("Property ") + QString::fromLatin1(name) +
                              QStringLiteral("\r\n already exists.")});
        EXPECT_EQ(prompts->Last().Kind, PromptKind::Error);
        // Compares the whole table with its state before the loop, so a field or accessor left
        // behind by a refused property would show up as well.
        EXPECT_EQ(AllRecords(Table()), before);
    }
}

// Run where the command table has it off, the command opens no dialog and writes nothing.
TEST_F(AddPropCommandTest, OutsideProtectedPublicAndPublishedNothingHappens) {
    const std::vector<TDecRecord> before = AllRecords(Table());
    // The nodes are the Private section, the class, the constants and variables, and a method. The
    // handler is called directly, so a disabled button does not get in the way and the command's
    // own check of the selection is tested.
    for (TTreeNode* node : {SectionNode(Form(), 0), ClassNode(Form()), ConstVarNode(Form()),
                            FindNode(*Form().tvExplore, QStringLiteral("Create; override;"))}) {
        SCOPED_TRACE(node->text(0).toStdString());
        ScopedModal modal; // fails the test if a window is shown
        Form().tvExplore->setCurrentItem(node);
        Form().btnNewPropClick(Form().btnNewProp);
        EXPECT_TRUE(modal->Shown().isEmpty());
    }
    EXPECT_EQ(AllRecords(Table()), before);
}

TEST_F(AddPropCommandTest, CancelWritesNothing) {
    const std::vector<TDecRecord> before = AllRecords(Table());
    {
        ScopedModal modal;
        // The closing is arranged before the command runs, since a modal dialog does not return to
        // the test until it is closed.
        modal->ThenClose(mrCancel);
        Form().tvExplore->setCurrentItem(SectionNode(Form(), 3));
        Form().btnNewPropClick(Form().btnNewProp);
    }
    EXPECT_EQ(AllRecords(Table()), before);
}

// A protected property is added before its accessors, and the unit declares it after them.
TEST_F(AddPropCommandTest, TheUnitDeclaresAPropertyAfterItsAccessors) {
    // Ratio has accessors and Gap has none. The two together show that methods come before
    // properties, and that the properties stay in the order they were added rather than the
    // alphabet's.
    Add(1, {"Ratio", "Double", "", false, false, false, true, true, std::nullopt});
    Add(1, {"Gap", "Integer", "", false, false, false, false, false, std::nullopt});
    const QString unit = Form().GetOutputCode();
    // Cuts the Protected part out of the unit, from its heading comment up to the public keyword.
    // indexOf gives -1 for a text it does not find, so both positions are checked before the cut.
    const qsizetype from = unit.indexOf(QStringLiteral("{ Protected Declarations }"));
    const qsizetype to = unit.indexOf(QStringLiteral("  public"));
    ASSERT_TRUE(from >= 0 && to > from) << unit.toStdString();
    // Object Pascal accepts only names already declared in a property's read and write pieces, so
    // GetRatio and SetRatio have to stand above Ratio.
    EXPECT_EQ(
        CodeLines(unit.mid(from, to - from)),
        (QStringList{"{ Protected Declarations }", "    procedure Loaded; override;",
                     "    function GetRatio: Double;", "    procedure SetRatio(Value: Double);",
                     "    property Ratio: Double read GetRatio write SetRatio;",
                     "    property Gap: Integer read FGap write FGap;"}));
}

TEST_F(AddPropCommandTest, EachDefaultGoesRightUnderTheInheritedCall) {
    // Each assignment is inserted directly below the inherited call and pushes earlier ones down,
    // so B's value stands above A's although A came first. C has no default and adds no line.
    Add(3, {"A", "Integer", "1", false, false, false, false, false, std::nullopt});
    Add(3, {"B", "Integer", "2", false, false, false, false, false, std::nullopt});
    Add(3, {"C", "Integer", "", false, false, false, false, false, std::nullopt});
    EXPECT_EQ(ConstructorLines(),
              (QStringList{"constructor TMyEdit.Create(AOwner: TComponent);", "begin",
                           "  inherited Create(AOwner);", "  FB := 2;", "  FA := 1;",
                           "  {Add any other initialization code here}", "end;{Create}"}));
}

} // namespace
