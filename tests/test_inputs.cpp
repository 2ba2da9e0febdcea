// Texts of every kind written through the window's own writers and read back after the project
// is opened again: stored byte for byte, cut only where a field has a size, shown as stored.
#include "dialogs/AddEvent.h"
#include "dialogs/AddMethod.h"
#include "dialogs/AddMsg.h"
#include "dialogs/AddProp.h"
#include "support/ProjectFixture.h"
#include "support/RecordDigest.h"
#include "support/ScriptedModal.h"
#include "support/ScriptedPrompter.h"
#include "wizard/frmKiv.h"

#include "core/Declarations.h"
#include "core/Fields.h"
#include "wizard/CodeEditor.h"
#include "wizard/TreeNodes.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <functional>
#include <iostream>
#include <map>
#include <vector>

namespace {

struct Input {
    const char* What;
    QString Text;
};

std::vector<Input> Inputs() {
    QString controls;
    for (char16_t c = 1; c < 32; ++c)
        controls += QChar(c);
    controls += QChar(0x7F);
    QString mixed;
    while (mixed.size() < 10000)
        mixed += QStringLiteral("ä'\"\\ Ωμέγα \U0001F600 ");
    return {
        {"quotes", QStringLiteral("it's \"quoted\" ''; '); DROP TABLE declarations; --")},
        {"backslashes", QStringLiteral("C:\\Comp\\Unit1.pas \\0 \\n \\\\ %s %1 $1")},
        {"letters beyond ASCII",
         QStringLiteral(
             "Größe Ωμέγα Кириллица 漢字 עברית e\u0301 \U0001F600\U0001F469\u200D\U0001F4BB")},
        {"control characters", controls + QChar(0) + QStringLiteral("after a NUL")},
        {"line breaks", QStringLiteral("one\r\ntwo\nthree\rfour\r\n")},
        {"10,000 characters", mixed.left(10000)},
        {"empty", QString()},
    };
}

TDecRecord RecordOf(const QString& text) {
    TDecRecord r;
    r.ImgIndex = img::WriteMember;
    r.DeclareType = dtMethod;
    r.Desc = text;
    r.Name = text;
    r.Parameters = text;
    r.DataType = text;
    r.DefaultValue = text;
    r.Declaration = text;
    r.Code = text;
    return r;
}

// Every text field of the record as the table holds it: cut to the field's size, else whole.
void ExpectStored(const TDecRecord& stored, const QString& text) {
    EXPECT_EQ(stored.Desc, StoredText(fld::Desc, text));
    EXPECT_EQ(stored.Name, StoredText(fld::Name, text));
    EXPECT_EQ(stored.Parameters, StoredText(fld::Parameters, text));
    EXPECT_EQ(stored.DataType, StoredText(fld::DataType, text));
    EXPECT_EQ(stored.DefaultValue, StoredText(fld::DefaultValue, text));
    EXPECT_EQ(stored.Declaration, StoredText(fld::Declaration, text));
    EXPECT_EQ(stored.Code, text) << "the code is a memo and is never cut";
    EXPECT_EQ(stored.Code.toUtf8(), text.toUtf8());
}

TEST(InputsTest, EveryKindOfTextIsStoredAndShownAsWritten) {
    const std::vector<Input> inputs = Inputs();
    ProjectFixture project;
    TfrmMain& form = project.Form;
    std::vector<int> keys;
    for (const Input& input : inputs) {
        SCOPED_TRACE(input.What);
        TTreeNode* node = form.AddDecNode(SectionNode(form, 2), RecordOf(input.Text));
        ASSERT_TRUE(node);
        keys.push_back(NodeKey(node));
        EXPECT_EQ(node->text(0), input.Text) << "the node shows what the command gave it";
    }
    // The code saved from the editor is stored as the editor holds it.
    TTreeNode* create = FindNode(*form.tvExplore, QStringLiteral("Create; override;"));
    ASSERT_TRUE(create);
    form.tvExplore->setCurrentItem(create);
    QString allInOne;
    for (const Input& input : inputs)
        allInOne += input.Text;
    form.memoCode->SetCodeText(allInOne);
    const QString inEditor = form.memoCode->CodeText();
    form.SaveCodeChanges(form.btnSaveChanges);
    const int createKey = NodeKey(create);

    ScopedPrompter prompts;
    prompts->AnswerOpenFile(project.DbPath);
    form.btnOpenClick(form.btnOpen);
    ASSERT_TRUE(form.State().FTable) << prompts->Texts().join(u'|').toStdString();
    TTable& table = *form.State().FTable;
    for (std::size_t i = 0; i < inputs.size(); ++i) {
        SCOPED_TRACE(inputs[i].What);
        ASSERT_TRUE(table.Locate(fld::Key, keys[i]));
        ExpectStored(CurrentDecRecord(table), inputs[i].Text);

        // The rebuilt tree shows the stored Desc; selecting the node shows the code whole.
        TTreeNode* node = nullptr;
        for (TTreeNode* n = SectionNode(form, 2)->child(0); n; n = form.tvExplore->itemBelow(n)) {
            if (NodeKey(n) == keys[i]) {
                node = n;
                break;
            }
        }
        ASSERT_TRUE(node);
        EXPECT_EQ(node->text(0), StoredText(fld::Desc, inputs[i].Text));
        form.tvExplore->setCurrentItem(node);
        EXPECT_EQ(form.memoCode->CodeText(), inputs[i].Text);
        EXPECT_EQ(form.lblDeclaration->text(), StoredText(fld::Declaration, inputs[i].Text));
    }
    ASSERT_TRUE(table.Locate(fld::Key, createKey));
    EXPECT_EQ(table.FieldByName(fld::Code).AsString(), inEditor);
    EXPECT_EQ(inEditor, allInOne) << "the editor keeps every character it is given";
}

// Every record of the open table, by Key.
std::map<int, QString> Digests(TTable& table) {
    std::map<int, QString> digests;
    for (table.First(); !table.Eof(); table.Next())
        digests[table.FieldByName(fld::Key).AsInteger()] = CurrentRecordDigest(table);
    return digests;
}

// One add command run as a user runs it, every box given a text through its control.
struct Command {
    const char* What;
    int Section;
    const char* GoodName; // a name the dialog takes, with %1 for a serial number
    // Fills the dialog with the name and, in every box that takes free text, the text; returns
    // the boxes' texts as the dialog holds them once filled (cut by their sizes), by field.
    std::function<void(ScriptedModal&, const QString& name, const QString& text,
                       std::map<QString, QString>& held, bool& accepted)>
        Script;
    std::function<void(TfrmMain&)> Run;
};

std::vector<Command> Commands() {
    // OK, when it is on; a dialog that stays open (it found something to refuse) is cancelled.
    const auto finish = [](QDialog& dlg, QPushButton* ok, bool& accepted) {
        if (ok->isEnabled())
            ok->click();
        accepted = ScriptedModal::Result(dlg) == mrOk;
        if (!accepted)
            dlg.reject();
        return ScriptedModal::Result(dlg);
    };
    return {
        {"Add Property", 3, "Text%1",
         [=](ScriptedModal& modal, const QString& name, const QString& text,
             std::map<QString, QString>& held, bool& accepted) {
             modal.Then<TfrmAddProp>([=, &held, &accepted](TfrmAddProp& dlg) {
                 // The name's rule looks at the type, so the type goes first.
                 dlg.cmbDataType->setEditText(text.isEmpty() ? QStringLiteral("Integer") : text);
                 dlg.editPropName->setText(name);
                 dlg.cmbDefaultPropVal->setEditText(text);
                 held[fld::Name] = dlg.editPropName->text();
                 held[fld::DataType] = dlg.cmbDataType->currentText();
                 held[fld::DefaultValue] = dlg.cmbDefaultPropVal->currentText();
                 return finish(dlg, dlg.btnOK, accepted);
             });
         },
         [](TfrmMain& form) { form.btnNewPropClick(form.btnNewProp); }},
        {"Add Method", 2, "Text%1",
         [=](ScriptedModal& modal, const QString& name, const QString& text,
             std::map<QString, QString>& held, bool& accepted) {
             modal.Then<TfrmAddMethod>([=, &held, &accepted](TfrmAddMethod& dlg) {
                 dlg.editMethodName->setText(name);
                 dlg.cmbMethodType->setCurrentIndex(0); // a function, which has a return type
                 dlg.editMethodParams->setText(text);
                 dlg.cmbReturnType->setEditText(text.isEmpty() ? QStringLiteral("Integer") : text);
                 held[fld::Name] = dlg.editMethodName->text();
                 const int ok = finish(dlg, dlg.btnOK, accepted);
                 // OK completes the brackets of the parameters, or keeps the dialog open.
                 held[fld::Parameters] = dlg.editMethodParams->text();
                 return ok;
             });
         },
         [](TfrmMain& form) { form.btnNewMethodClick(form.btnNewMethod); }},
        {"Add Message Handler", 1, "WM_TEXT%1",
         [=](ScriptedModal& modal, const QString& name, const QString& text,
             std::map<QString, QString>& held, bool& accepted) {
             modal.Then<TfrmAddMsg>([=, &held, &accepted](TfrmAddMsg& dlg) {
                 dlg.editMsgName->setText(name);
                 dlg.cmbMsgType->setEditText(text.isEmpty() ? QStringLiteral("TMessage") : text);
                 held[fld::Name] = MsgHandlerName(dlg.editMsgName->text()); // the handler's
                 held[fld::DataType] = dlg.cmbMsgType->currentText();
                 return finish(dlg, dlg.btnOK, accepted);
             });
         },
         [](TfrmMain& form) { form.btnNewMsgClick(form.btnNewMsg); }},
        {"Add Event", 3, "OnText%1",
         [=](ScriptedModal& modal, const QString& name, const QString& text,
             std::map<QString, QString>& held, bool& accepted) {
             modal.Then<TfrmAddEvent>([=, &held, &accepted](TfrmAddEvent& dlg) {
                 dlg.editEventName->setText(name);
                 dlg.cmbEventType->setEditText(QStringLiteral("TThingEvent"));
                 dlg.editEventParams->setText(text);
                 const int ok = finish(dlg, dlg.btnOK, accepted);
                 held[fld::Name] = dlg.editEventName->text();
                 held[fld::Parameters] = dlg.editEventParams->text();
                 return ok;
             });
         },
         [](TfrmMain& form) { form.btnNewEventClick(form.btnNewEvent); }},
    };
}

// Every add command given every kind of text: a name that is no identifier leaves OK off and
// writes nothing; a good name with the text in every other box writes its records with the
// boxes' texts, which the table stores (cut to its fields' sizes), the file keeps byte for byte
// and the unit declares.
TEST(InputsTest, EveryAddCommandRefusesABadNameAndKeepsEveryOtherText) {
    const std::vector<Input> inputs = Inputs();
    ProjectFixture project;
    TfrmMain& form = project.Form;
    TTable& table = *form.State().FTable;
    ScopedPrompter prompts;
    int serial = 0;
    int kept = 0;
    for (const Command& command : Commands()) {
        for (const Input& input : inputs) {
            SCOPED_TRACE(std::string(command.What) + ", " + input.What);
            for (const bool goodName : {false, true}) {
                const QString name = goodName ? QString::fromLatin1(command.GoodName).arg(++serial)
                                     : input.Text.isEmpty() ? QString()
                                                            : QStringLiteral("On") + input.Text;
                const auto before = Digests(table);
                std::map<QString, QString> held;
                bool accepted = false;
                {
                    ScopedModal modal;
                    command.Script(*modal, name, input.Text, held, accepted);
                    form.tvExplore->setCurrentItem(SectionNode(form, command.Section));
                    command.Run(form);
                }
                EXPECT_EQ(prompts->Count(PromptKind::Error), 0)
                    << prompts->Texts().join(u'|').toStdString();
                prompts->Clear();
                const auto after = Digests(table);
                if (!goodName) {
                    EXPECT_FALSE(accepted) << "a name that is no identifier is refused";
                    EXPECT_EQ(after, before);
                    continue;
                }
                if (!accepted) {
                    EXPECT_EQ(after, before);
                    continue;
                }
                ++kept;
                ASSERT_GT(after.size(), before.size()) << "OK wrote nothing";
                // The command's main record is the one named as the dialog held it.
                ASSERT_TRUE(table.Locate(fld::Name, held.at(fld::Name)));
                const TDecRecord r = CurrentDecRecord(table);
                for (const auto& [field, text] : held) {
                    const QString stored = field == fld::Name           ? r.Name
                                           : field == fld::DataType     ? r.DataType
                                           : field == fld::Parameters   ? r.Parameters
                                           : field == fld::DefaultValue ? r.DefaultValue
                                                                        : QString();
                    EXPECT_EQ(stored.toUtf8(), StoredText(field, text).toUtf8())
                        << field.toStdString();
                }
            }
        }
    }
    EXPECT_GT(kept, 0);

    // The unit declares every kept record as stored, and the file gives back the same records
    // and the same unit.
    const auto written = Digests(table);
    const QString unit = form.GetOutputCode();
    int declared = 0;
    for (table.First(); !table.Eof(); table.Next()) {
        const TDecRecord r = CurrentDecRecord(table);
        if (r.Name.contains(QLatin1String("Text")) && r.ImgIndex == img::Property) {
            ++declared;
            EXPECT_TRUE(unit.contains(r.Declaration)) << r.Declaration.toStdString();
        }
    }
    std::cout << "[          ] " << kept << " commands kept their texts, " << declared
              << " properties and events declared\n";
    EXPECT_GT(declared, 0);
    form.CloseDB();
    prompts->AnswerOpenFile(project.DbPath);
    form.btnOpenClick(form.btnOpen);
    ASSERT_TRUE(form.State().FTable) << prompts->Texts().join(u'|').toStdString();
    EXPECT_EQ(Digests(*form.State().FTable), written);
    EXPECT_EQ(form.GetOutputCode().toUtf8(), unit.toUtf8());
}

// The free texts that go into the unit as typed are refused as the user types them, with a
// one-line reason and OK off, when they cannot stay in their place: a type that is no type
// identifier, a parameter list that cannot be declared, a default that is not one constant of
// the property's kind. Texts that can are taken, the default with a note when only the
// constructor assigns it.
TEST(InputsTest, TheDialogsRefuseTextsThatWouldBreakOutOfTheirPlace) {
    enum Box { PropType, PropDefault, PointerDefault, MethodParams, ReturnType, EventParams };
    const struct {
        Box In;
        const char* Type; // the property's type, for the default boxes
        const char* Text;
        const char* Reason; // part of the reason shown; null: taken
        const char* Note = nullptr;
    } cases[] = {
        {PropType, "", "Integer; Halt", "\";\" is not allowed in a type name."},
        {PropType, "", "^Integer", "tick Pointer"},
        {PropType, "", "array of Integer", "declared first"},
        {PropType, "", "My Type", "cannot contain blanks"},
        {PropType, "", "begin", "reserved word"},
        {PropType, "", "Graphics.TColor", nullptr},
        {PropType, "", "string", nullptr},
        {PropDefault, "Integer", "0; Halt", "\";\" is not allowed"},
        {PropDefault, "Integer", "0 Halt", "one constant"},
        {PropDefault, "Integer", "1 {x}", "\"{\" is not allowed"},
        {PropDefault, "Integer", "1 // x", "\"//\" is not allowed"},
        {PropDefault, "Integer", "1\n2", "line break"},
        {PropDefault, "Integer", "Halt(1)", "cannot be called"},
        {PropDefault, "Integer", "1.5", "whole number"},
        {PropDefault, "Integer", "'a", "not closed"},
        {PropDefault, "Char", "'ab'", "one character"},
        {PropDefault, "TFont", "0", "must be nil"},
        {PropDefault, "TShiftState", "ssShift", nullptr},
        {PropDefault, "Integer", "-$10 * 2", nullptr},
        {PropDefault, "Double", "1.5", nullptr, "constructor only"},
        {PropDefault, "string", "'it''s'", nullptr, "constructor only"},
        {PointerDefault, "Integer", "0", "must be nil"},
        {PointerDefault, "Integer", "nil", nullptr, "constructor only"},
        {MethodParams, "", "(A: Integer); virtual; abstract; procedure Sneak(B: string",
         "Nothing may follow"},
        {MethodParams, "", "(A: Integer; B", "Parameter B has no type."},
        {MethodParams, "", "A: Integer {x}", "\"{\" is not allowed"},
        {MethodParams, "", "(A, A: Integer)", "named twice"},
        {MethodParams, "", "(A: Integer = 0; Halt)", "Halt has no type"},
        {MethodParams, "", "var A; const B: array of const; C: Graphics.TColor = 0", nullptr},
        {ReturnType, "", "array of Integer", "declared first"},
        {ReturnType, "", "Classes.TStrings", nullptr},
        {EventParams, "", "(Sender: TObject); procedure Sneak(", "Nothing may follow"},
        {EventParams, "", "(Sender: TObject; B", "Parameter B has no type."},
        {EventParams, "", "Sender: TObject; var Accept: Boolean", nullptr},
    };
    TWizardState state;
    for (const auto& c : cases) {
        const QString text = QString::fromLatin1(c.Text);
        SCOPED_TRACE(text.toStdString());
        QPushButton* ok = nullptr;
        const QLabel* reason = nullptr;
        const QLabel* note = nullptr;
        std::unique_ptr<QDialog> dialog;
        if (c.In == MethodParams || c.In == ReturnType) {
            auto* dlg = new TfrmAddMethod(state, img::Public);
            dialog.reset(dlg);
            dlg->editMethodName->setText(QStringLiteral("Calc"));
            dlg->cmbMethodType->setCurrentIndex(0);
            dlg->cmbReturnType->setEditText(c.In == ReturnType ? text : QStringLiteral("Integer"));
            if (c.In == MethodParams)
                dlg->editMethodParams->setText(text);
            ok = dlg->btnOK;
            reason = c.In == ReturnType ? dlg->lblReturnTypeProblem : dlg->lblParamsProblem;
        } else if (c.In == EventParams) {
            auto* dlg = new TfrmAddEvent(state, {}, {}, img::Published);
            dialog.reset(dlg);
            dlg->editEventName->setText(QStringLiteral("OnThing"));
            dlg->cmbEventType->setEditText(QStringLiteral("TThingEvent"));
            dlg->editEventParams->setText(text);
            ok = dlg->btnOK;
            reason = dlg->lblNameProblem;
        } else {
            auto* dlg = new TfrmAddProp(state, img::Public);
            dialog.reset(dlg);
            dlg->editPropName->setText(QStringLiteral("Size"));
            dlg->cmbDataType->setEditText(c.In == PropType ? text : QString::fromLatin1(c.Type));
            dlg->cbPointer->setChecked(c.In == PointerDefault);
            if (c.In != PropType)
                dlg->cmbDefaultPropVal->setEditText(text);
            ok = dlg->btnOK;
            reason = c.In == PropType ? dlg->lblTypeProblem : dlg->lblDefaultProblem;
            note = dlg->lblDefaultNote;
        }
        dialog->show();
        if (c.Reason) {
            EXPECT_FALSE(ok->isEnabled());
            EXPECT_TRUE(reason->text().contains(QString::fromLatin1(c.Reason)))
                << reason->text().toStdString();
            EXPECT_FALSE(reason->text().contains(u'\n')) << "one line";
        } else {
            EXPECT_TRUE(ok->isEnabled()) << reason->text().toStdString();
            EXPECT_TRUE(reason->text().isEmpty()) << reason->text().toStdString();
        }
        if (note) {
            EXPECT_EQ(note->text().contains(QLatin1String("constructor only")), c.Note != nullptr)
                << note->text().toStdString();
        }
    }
}

} // namespace
