// File > Import Unit... in the window: the Import dialog over a unit with parts left out, the
// project saved and opened.
#include "support/ProjectFixture.h"
#include "support/ScriptedModal.h"
#include "support/ScriptedPrompter.h"

#include "core/UnitImport.h"
#include "dialogs/ImportUnit.h"
#include "wizard/CodeEditor.h"
#include "wizard/MessagesPane.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTreeWidget>

#include <gtest/gtest.h>

namespace {

// The fixture unit in a directory of its own, whose name has a blank and a non-ASCII letter.
struct ImportFixture {
    // The directory name ends in a slash, so file names are appended to Dir directly. Working on a
    // copy keeps whatever the import writes beside the unit out of the source tree.
    ImportFixture() : Dir(Temp.path() + QStringLiteral("/Units ü/")) {
        EXPECT_TRUE(QDir().mkpath(Dir));
        EXPECT_TRUE(QFile::copy(QStringLiteral(KIV2_PASCAL_DIR "/import/TwoClasses.pas"),
                                Dir + QStringLiteral("TwoClasses.pas")));
    }
    QByteArray Source() const {
        QFile file(Dir + QStringLiteral("TwoClasses.pas"));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    // Directories and hidden entries are listed too, so a stray journal or temporary file beside
    // the unit makes a comparison fail. Sorting by name lets callers compare with a literal list.
    QStringList Files() const {
        return QDir(Dir).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot,
                                   QDir::Name);
    }
    // Temp must stay ahead of Dir, because members are initialised in declaration order and Dir is
    // built from Temp.path(). Destruction runs the other way: Form goes first, and Temp removes
    // the directory last.
    QTemporaryDir Temp;
    QString Dir;
    TfrmMain Form;
};

} // namespace

TEST(ImportDialog, ImportAnywayWritesAndOpensTheProject) {
    ImportFixture f;
    // The plan is made from the same bytes the menu command will read, so the expected list and
    // message count follow the fixture instead of being hard-coded.
    const TImportPlan plan = PlanImport(f.Source());
    ASSERT_TRUE(plan.Ok()) << plan.Error.toStdString();
    // With nothing left out, the comparison of the list entries would prove nothing.
    ASSERT_FALSE(plan.LeftOut.empty());
    const QString unitPath = f.Dir + QStringLiteral("TwoClasses.pas");
    const QString dbPath = f.Dir + QStringLiteral("TwoClasses.DB");

    ScopedPrompter prompts;
    // The answers are queued in the order the command asks: first the unit to read, then the
    // project file to save.
    prompts->AnswerOpenFile(unitPath).AnswerOpenFile(dbPath);
    ScopedModal modal;
    // Queued before the menu click, since the dialog runs inside that call. The captures by
    // reference hold because the click happens in this scope.
    modal->Then<TfrmImportUnit>([&](TfrmImportUnit& dlg) {
        EXPECT_EQ(dlg.windowTitle(), QStringLiteral("Kiv2 - Import Unit"));
        EXPECT_TRUE(dlg.lblLeftOut->text().contains(QStringLiteral("TwoClasses.pas")));
        QStringList entries;
        for (int i = 0; i < dlg.lbLeftOut->count(); ++i)
            entries << dlg.lbLeftOut->item(i)->text();
        QStringList expected;
        for (const TImportLeftOut& part : plan.LeftOut)
            expected << QStringLiteral("Line %1: %2").arg(part.Line).arg(part.What);
        EXPECT_EQ(entries, expected);
        // Enter loses nothing: Cancel is the default.
        EXPECT_TRUE(dlg.btnCancel->isDefault());
        EXPECT_FALSE(dlg.btnImport->isDefault());
        EXPECT_EQ(dlg.btnImport->text(), QStringLiteral("Import anyway"));
        dlg.btnImport->click();
        return ScriptedModal::Result(dlg);
    });
    f.Form.mnuImportUnitClick(f.Form.mnuImportUnit);

    const std::vector<AskedPrompt>& asked = prompts->Asked();
    // Stops the test on any other count, since the lines below index both entries.
    ASSERT_EQ(asked.size(), 2u);
    EXPECT_EQ(asked[0].OpenFile.Filter, QStringLiteral("Pascal Unit (*.pas;*.pp)|*.pas;*.pp"));
    EXPECT_FALSE(asked[0].OpenFile.ForSaving);
    EXPECT_TRUE(asked[1].OpenFile.ForSaving);
    EXPECT_EQ(asked[1].OpenFile.FileName, dbPath);

    // Opened as Open Project opens a project: the caption, the class selected with its records
    // under it, the members' code as the unit wrote it.
    ASSERT_TRUE(f.Form.State().FTable);
    EXPECT_EQ(f.Form.windowTitle(), QStringLiteral("Kiv2 - ") + dbPath);
    TTreeNode* classNode = ClassNode(f.Form);
    ASSERT_TRUE(classNode);
    EXPECT_EQ(f.Form.tvExplore->currentItem(), classNode);
    EXPECT_EQ(f.Form.State().FCompClassName, QStringLiteral("TBlinker"));
    EXPECT_EQ(f.Form.State().FAncestorName, QStringLiteral("TComponent"));
    EXPECT_EQ(f.Form.State().FTarget, tgLcl);
    // The whole tree is compared, so a node that is missing, added, moved or out of order fails
    // the test.
    EXPECT_EQ(TreeDump(*f.Form.tvExplore),
              (QStringList{"Classes [1, 1]", "  TBlinker: TComponent [5, 0]", "    Private [6, 3]",
                           "      FPhase: TPhase; [11, 2]", "      FTarget: TBlinkLabel; [13, 2]",
                           "    Protected [7, 4]", "    Public [8, 5]",
                           "      Create; override; [10, 13]", "      Target: TBlinkLabel [12, 11]",
                           "    Published [9, 6]", "Const/Var [2, 1]", "Procedures [3, 1]",
                           "  Register; override; [4, 13]"}));
    EXPECT_EQ(f.Form.lblDeclaration->text(), QStringLiteral("TBlinker = class(TComponent);"));
    TTreeNode* create = FindNode(*f.Form.tvExplore, QStringLiteral("Create; override;"));
    ASSERT_TRUE(create);
    // Selecting the node is what puts its code into the editor, so it must come before CodeText is
    // read.
    f.Form.tvExplore->setCurrentItem(create);
    EXPECT_EQ(f.Form.memoCode->CodeText(),
              QStringLiteral("constructor TBlinker.Create(AOwner: TComponent);\r\nbegin\r\n"
                             "  inherited Create(AOwner);\r\n  Inc(Instances);\r\nend;\r\n"));
    EXPECT_EQ(f.Form.State().FUnitFileName, unitPath);
    EXPECT_TRUE(f.Form.mnuViewOutputCode1->isEnabled());
    // Checked while the form still has the project open: the import adds the project file and
    // nothing else.
    EXPECT_EQ(f.Files(), (QStringList{"TwoClasses.DB", "TwoClasses.pas"}));

    // The import's notes and what it left out, under the code.
    EXPECT_TRUE(f.Form.MessagesPane1->isVisibleTo(&f.Form));
    // One row for each note and each part left out: 2 notes and 3 parts would give 5. The cast
    // matches the int that Qt returns.
    EXPECT_EQ(f.Form.MessagesPane1->lvMessages->topLevelItemCount(),
              static_cast<int>(plan.Notes.size() + plan.LeftOut.size()));
}

// Both cases run on one form and in one directory, so the checks at the end cover them together.
TEST(ImportDialog, CancelAndASyntaxErrorWriteNothing) {
    ImportFixture f;
    const QString unitPath = f.Dir + QStringLiteral("TwoClasses.pas");
    {
        ScopedPrompter prompts;
        // Only the unit is answered for. Cancel has to end the command before it asks where to
        // save, which the count of 1 below confirms.
        prompts->AnswerOpenFile(unitPath);
        ScopedModal modal;
        modal->Then<TfrmImportUnit>([](TfrmImportUnit& dlg) {
            // Enter in the list, where the focus starts, is Cancel.
            QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
            // sendEvent delivers at once, so the result can be read on the next line. The key goes
            // to the list itself and not to the button.
            QApplication::sendEvent(dlg.lbLeftOut, &enter);
            EXPECT_EQ(dlg.result(), mrCancel);
            return ScriptedModal::Result(dlg);
        });
        f.Form.mnuImportUnitClick(f.Form.mnuImportUnit);
        EXPECT_EQ(prompts->Count(PromptKind::OpenFile), 1);
    }
    {
        QFile broken(f.Dir + QStringLiteral("Broken.pas"));
        ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
        broken.write("unit Broken;\r\n\r\ninterface\r\n\r\ntype\r\n  TBroken = class(TEdit\r\n"
                     "  end;\r\n\r\nimplementation\r\n\r\nend.\r\n");
        // Closing flushes the buffered text, so the import reads the complete file.
        broken.close();
        ScopedPrompter prompts;
        prompts->AnswerOpenFile(broken.fileName());
        f.Form.mnuImportUnitClick(f.Form.mnuImportUnit);
        // Must be an ASSERT, because front() below needs at least one text.
        ASSERT_EQ(prompts->Count(PromptKind::Error), 1);
        EXPECT_TRUE(
            prompts->Texts(PromptKind::Error).front().startsWith(QStringLiteral("Broken.pas:7:")))
            << prompts->Texts(PromptKind::Error).front().toStdString();
    }
    EXPECT_FALSE(f.Form.State().FTable);
    // Broken.pas was written by the test itself, so the import added no file in either case.
    EXPECT_EQ(f.Files(), (QStringList{"Broken.pas", "TwoClasses.pas"}));
}
