// Texts the user gives that the unit holds in a string literal or near a comment keep to their
// place there: the projects made with them, as a user makes them, compile with Free Pascal.
#include "dialogs/AddMethod.h"
#include "dialogs/NewComp.h"
#include "host/HostServices.h"
#include "platform/ToolsApi.h"
#include "support/PascalCompiler.h"
#include "support/PropertyScript.h"
#include "support/ScriptedModal.h"
#include "support/ScriptedPrompter.h"

#include "wizard/frmKiv.h"

#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

// Creates projects through the New Project dialog with awkward palette page names, adds a property
// and a method whose defaults contain quotes, and checks the unit line by line before compiling
// it. HostIDE supplies the package services, and NewProject holds them together with a temporary
// directory and the form for as long as one case lasts. The project must exist before a property
// or method can be added, since both work on the form's open project.
class HostIDE : public TBorlandIDEServices {
public:
    // Held by value and handed out by address, so this object has to outlive whoever keeps a
    // pointer to one of its entries.
    THostLibraryPackages Packages;
    IOTAPackageServices* PackageServices() override { return &Packages[tgVcl]; }
    IOTAPackageServices* LibraryPackageServices(TTarget target) override {
        return &Packages[target];
    }
    IOTAActionServices* ActionServices() override { return nullptr; }
};

// New Project "TMyEdit: TEdit" through its dialog, on the palette page given, in a directory
// of its own.
class NewProject {
public:
    NewProject(TTarget target, const QString& page) {
        // Remembered before the form can move the current directory, for the destructor to put
        // back.
        FOldDir = QDir::currentPath();
        const QString dir = Temp.path() + QStringLiteral("/Comp/");
        QDir().mkpath(dir);
        Form = std::make_unique<TfrmMain>();
        // Both directories have to be set before the dialog opens, so that the project is made in
        // the temporary directory.
        Form->State().FCompDefDir = dir;
        Form->State().FCompUnitDir = dir;
        ScopedModal modal;
        modal->Then<TfrmNewComp>([&](TfrmNewComp& dlg) {
            // The target's enum value serves as the list index, so the combo box must list the
            // targets in enum order.
            dlg.cmbTarget->setCurrentIndex(target);
            // An ancestor that isn't listed gives index -1 and so no selection.
            dlg.cmbAncestor->setCurrentIndex(dlg.cmbAncestor->findText(QStringLiteral("TEdit")));
            dlg.editClassName->setText(QStringLiteral("TMyEdit"));
            // The page is typed in as free text, since names such as "Tools {beta}" are not
            // expected in the list.
            dlg.cmbPage->setEditText(page);
            EXPECT_TRUE(dlg.btnOK->isEnabled());
            dlg.btnOK->click();
            return ScriptedModal::Result(dlg);
        });
        // The script above runs inside this call, while the parameters it captured by reference
        // are still alive.
        Form->btnNewClick(Form->btnNew);
    }
    // The form goes first, while the services and the directory it may use still exist. The
    // current directory is restored before Temp is destroyed, as that removes the directory and
    // some platforms refuse to remove the current one.
    ~NewProject() {
        Form.reset();
        QDir::setCurrent(FOldDir);
    }
    NewProject(const NewProject&) = delete;
    NewProject& operator=(const NewProject&) = delete;

    // The order of these members matters: they are destroyed in reverse, so FIde goes before the
    // Ide it points to.
    QTemporaryDir Temp;
    HostIDE Ide;
    TScopedIDEServices FIde{&Ide};
    std::unique_ptr<TfrmMain> Form;
    QString FOldDir;
};

// A public method with the parameters given, as the user adds it.
void AddProcedure(TfrmMain& form, const QString& name, const QString& params) {
    // Sections are counted from 0 under the class node, so child 2 is Public.
    form.tvExplore->setCurrentItem(form.tvExplore->topLevelItem(0)->child(0)->child(2));
    ScopedModal modal;
    modal->Then<TfrmAddMethod>([&](TfrmAddMethod& dlg) {
        dlg.editMethodName->setText(name);
        // Entry 1 makes it a procedure, as the declaration expected in the test shows.
        dlg.cmbMethodType->setCurrentIndex(1);
        dlg.editMethodParams->setText(params);
        EXPECT_TRUE(dlg.btnOK->isEnabled()) << params.toStdString();
        dlg.btnOK->click();
        return ScriptedModal::Result(dlg);
    });
    form.btnNewMethodClick(form.btnNewMethod);
}

} // namespace

TEST(CompileTextsTest, QuotesAndBracesTheUserTypesStayInTheirLiteralOrComment) {
    KIV2_SKIP_WITHOUT_FPC();
    // A page name appears twice in the unit under different rules. In the comment a closing brace
    // would end it early, so braces become parentheses; in the literal they stay and quotes are
    // doubled. "Bob's {b} (*x*)" thus gives "Bob's (b) (*x*)" and 'Bob''s {b} (*x*)'.
    const struct {
        const char* What;
        TTarget Target;
        const char* Page;
        QStringList Lines; // of the unit, each whole
    } cases[] = {
        {"a quote in the page",
         tgVcl,
         "Bob's Tools",
         {"  {Register component and add to Bob's Tools page in VCL}",
          "  RegisterComponents('Bob''s Tools', [TMyEdit]);"}},
        {"braces in the page",
         tgVcl,
         "Tools {beta}",
         {"  {Register component and add to Tools (beta) page in VCL}",
          "  RegisterComponents('Tools {beta}', [TMyEdit]);"}},
        {"both, and a bracketed comment, for the LCL",
         tgLcl,
         "Bob's {b} (*x*)",
         {"  {Register component and add to Bob's (b) (*x*) page in LCL}",
          "  RegisterComponents('Bob''s {b} (*x*)', [TMyEdit]);"}},
    };
    // Quotes doubled by the user, as the language has them in a literal, go in as typed.
    const QStringList members = {"    property Title: string read FTitle write FTitle;",
                                 "  FTitle := 'it''s';",
                                 "    procedure Greet(const S: string = 'a''b'; N: Integer = 2); "};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.What);
        if (!LibraryAvailable(c.Target))
            continue;
        // Comes before the project so that prompts raised while creating it are caught too.
        ScopedPrompter prompts;
        NewProject project(c.Target, QString::fromUtf8(c.Page));
        TfrmMain& form = *project.Form;
        // No table means that no project was created, and the steps below couldn't work; the
        // prompts shown may tell why.
        ASSERT_TRUE(form.State().FTable) << prompts->Texts().join(u'|').toStdString();
        AddPropertyAsUser(form, 3,
                          {"Title", "string", "'it''s'", false, false, false, false, false, true});
        // The semicolon and the quotes are part of one text, expected unchanged between the
        // parentheses of the declaration.
        AddProcedure(form, QStringLiteral("Greet"),
                     QStringLiteral("const S: string = 'a''b'; N: Integer = 2"));
        EXPECT_EQ(prompts->Count(), 0) << prompts->Texts().join(u'|').toStdString();

        const QString unit = form.GetOutputCode();
        // Comparing whole lines makes indents and trailing blanks count, such as the blank that
        // ends the Greet line.
        const QStringList lines = unit.split(QStringLiteral("\r\n"));
        for (const QString& line : c.Lines + members)
            EXPECT_TRUE(lines.contains(line)) << line.toStdString() << "\n" << unit.toStdString();
        const std::vector<TPascalSource> sources{{unit, QStringLiteral("MyEdit.pas")}};
        const std::vector<TCompileResult> results = CompileUnitsFor(c.Target, sources, 1);
        ASSERT_EQ(results.size(), 1u);
        EXPECT_TRUE(results[0].Ok) << unit.toStdString() << results[0].Output.toStdString();
    }
}
