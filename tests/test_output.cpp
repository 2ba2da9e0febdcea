// View Output and Export: the unit in the wizard's editor, and its hand-off to the host.
#include "support/FileBytes.h"
#include "support/ProjectFixture.h"
#include "support/ScriptedPrompter.h"
#include "wizard/frmKiv.h"

#include "core/Fields.h"
#include "host/HostExperts.h"
#include "host/HostServices.h"
#include "host/HostWindow.h"
#include "host/SourceEditor.h"
#include "platform/ToolsApi.h"
#include "wizard/CodeEditor.h"
#include "wizard/ModCreator.h"
#include "wizard/StatusBar.h"
#include "wizard/TreeNodes.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QLabel>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

// Sends real key events, so the widget's own key handling decides what becomes of the text,
// including in a read-only editor. The key code is the upper-case character, which matches Qt's
// codes for letters: "x" is sent with the code of X and the text "x".
void TypeText(QWidget* target, const QString& text) {
    for (const QChar c : text) {
        QKeyEvent press(QEvent::KeyPress, c.toUpper().unicode(), Qt::NoModifier, QString(c));
        QApplication::sendEvent(target, &press);
        QKeyEvent release(QEvent::KeyRelease, c.toUpper().unicode(), Qt::NoModifier, QString(c));
        QApplication::sendEvent(target, &release);
    }
}

// A project in a shown wizard window, inside the host as the program sets it up.
class OutputTest : public ::testing::Test {
protected:
    // The order of these members matters: the host window is built on the experts, the services on
    // the host, and Form and Loaded refer to the project in P. Destruction runs the other way, so
    // the project goes before the host.
    THostExperts Experts;
    THostWindow Host{Experts};
    THostServices Services{Host};
    ProjectFixture P;
    TfrmMain& Form = P.Form;
    TTreeNode* Loaded = FindNode(*Form.tvExplore, QStringLiteral("Loaded; override;"));

    void SetUp() override {
        // Loaded was looked up in a member initializer, where no assertion could stop the test. A
        // fatal failure here keeps the test body from running with a null node.
        ASSERT_NE(Loaded, nullptr);
        // Each test builds a form of its own, so the global pointer has to be set anew.
        frmMain = &Form;
        Form.show();
    }
    void TearDown() override {
        ScopedPrompter prompts; // leaving the host asks nothing of its unsaved documents
        // These answers are for documents that CloseAll may ask about; the ones not used are
        // dropped by ClearAnswers below.
        prompts->AnswerConfirm(mrNo).AnswerConfirm(mrNo);
        Host.Editor->CloseAll();
        prompts->ClearAnswers();
    }

    QString UnitPath() { return Form.State().FUnitFileName; }
    QString StoredCode(const TTreeNode* node) {
        TTable& table = *Form.State().FTable;
        // Locate moves the cursor of the form's own table. The check is an EXPECT because ASSERT
        // macros return without a value and do not compile in a function that returns one.
        EXPECT_TRUE(table.Locate(fld::Key, NodeKey(node)));
        return table.FieldByName(fld::Code).AsString();
    }
    // Selects Loaded and types into its code, unsaved.
    void EditLoaded(const QString& text) {
        Form.tvExplore->setCurrentItem(Loaded);
        Form.memoCode->setCursorPosition(2, 0);
        TypeText(Form.memoCode, text);
        ASSERT_TRUE(Form.State().FModified);
    }
};

} // namespace

TEST_F(OutputTest, ViewOutputAsksAboutUnsavedCodeAndShowsTheUnitReadOnly) {
    // Read once for both rounds: the answer No comes first and leaves the stored code as it is, so
    // the Yes round starts from the same text.
    const QString stored = StoredCode(Loaded);
    for (const TModalResult answer : {mrNo, mrYes}) {
        SCOPED_TRACE(answer == mrYes ? "Yes" : "No");
        EditLoaded(QStringLiteral("{x}"));
        const QString edited = Form.memoCode->CodeText();
        ASSERT_NE(edited, stored);
        {
            // The prompter lives for this block alone, so each round has its own answer and its
            // own list of questions.
            ScopedPrompter prompts;
            prompts->AnswerConfirm(answer);
            Form.btnViewOutputClick(Form.btnViewOutput);
            EXPECT_EQ(prompts->Texts(PromptKind::Confirm),
                      QStringList({"Code has been changed for Loaded.\r\nDo you want to save "
                                   "changes?"}));
        }
        // Taken before GetOutputCode runs, so the comparison is about what the command itself put
        // into the editor.
        const QString shown = Form.memoCode->CodeText();
        EXPECT_EQ(shown, Form.GetOutputCode());
        EXPECT_TRUE(shown.startsWith(QStringLiteral("unit MyEdit;\r\n")));
        // The typed text reaches the unit after Yes and is absent after No; the stored code
        // checked next has to agree with that.
        EXPECT_EQ(shown.contains(QStringLiteral("{x}  inherited Loaded;\r\n")), answer == mrYes);
        EXPECT_EQ(StoredCode(Loaded), answer == mrYes ? edited : stored);
        // The class node is selected and its declaration shown; Form.GetOutputCode() above
        // selected it again, which changes nothing.
        Form.memoCode->SetCodeText(shown);
        EXPECT_EQ(Form.tvExplore->currentItem(), ClassNode(Form));
        EXPECT_TRUE(Form.memoCode->isReadOnly());
        EXPECT_EQ(Form.StatusBar1->PanelText(1), QStringLiteral(" "));

        // Typing into the read-only unit must change neither the text nor the modified flag, or
        // the next selection would ask about code that belongs to no member.
        TypeText(Form.memoCode, QStringLiteral("xyz"));
        EXPECT_EQ(Form.memoCode->CodeText(), shown);
        EXPECT_FALSE(Form.State().FModified);
        EXPECT_EQ(Form.StatusBar1->PanelText(1), QStringLiteral(" "));
    }
}

TEST_F(OutputTest, ExportToANewPathHandsTheUnitToTheHostWithoutAQuestion) {
    // The absence of the file is what makes the export go through without a question, so it is
    // checked first.
    ASSERT_FALSE(QFile::exists(UnitPath()));
    {
        ScopedPrompter prompts;
        Form.btnOutToDelphiClick(Form.btnOutToDelphi);
        EXPECT_EQ(prompts->Count(), 0);
    }
    EXPECT_FALSE(Form.isVisible());
    ASSERT_EQ(Host.Editor->DocumentCount(), 1);
    TSourceDocument* document = Host.Editor->CurrentDocument();
    ASSERT_NE(document, nullptr);
    EXPECT_EQ(document->FilePath(), UnitPath());
    // The window is hidden by now, but its editor still holds the exported unit and serves as the
    // expected text.
    EXPECT_EQ(document->SourceText(), Form.memoCode->CodeText());
    EXPECT_TRUE(document->SourceText().startsWith(QStringLiteral("unit MyEdit;\r\n")));
    EXPECT_TRUE(document->Modified());
    // The host has the unit as an unsaved document; the file comes into being with Save further
    // down.
    EXPECT_FALSE(document->EverSaved());
    EXPECT_FALSE(QFile::exists(UnitPath()));

    // Save writes exactly that text to the unit path.
    ScopedPrompter prompts;
    ASSERT_TRUE(Host.Editor->Save(document));
    EXPECT_EQ(ReadBytes(UnitPath()), document->SourceText().toUtf8());
    EXPECT_FALSE(document->Modified());
}

// An existing unit file: the question, with the full path and Yes, No and Cancel.
class ExistingUnitTest : public OutputTest {
protected:
    const QByteArray Old = "unit MyEdit;\r\n{ the old one }\r\n";
    QString Question;

    // The base SetUp runs first. The QFile closes when it goes out of scope, so the old bytes are
    // on disk before a test exports.
    void SetUp() override {
        OutputTest::SetUp();
        QFile file(UnitPath());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(Old);
        Question = UnitPath() + " already exists. Do you want to replace it?";
    }
    void Export(TModalResult answer) {
        ScopedPrompter prompts;
        prompts->AnswerConfirm(answer);
        Form.btnOutToDelphiClick(Form.btnOutToDelphi);
        // Texts() without a kind covers prompts of all kinds, so this also fails if a second
        // message follows the question.
        EXPECT_EQ(prompts->Texts(), QStringList({Question}));
        EXPECT_TRUE(prompts->Last().WithCancel);
    }
};

// Both answers are tried on one window: Cancel has to leave it visible and the host without
// documents, so that the second export starts afresh.
TEST_F(ExistingUnitTest, CancelKeepsTheWindowOpenShowingTheUnitAndNoOpensTheOldFile) {
    Export(mrCancel);
    EXPECT_TRUE(Form.isVisible());
    const QString shown = Form.memoCode->CodeText();
    EXPECT_TRUE(shown.startsWith(QStringLiteral("unit MyEdit;\r\n")));
    EXPECT_EQ(shown, Form.GetOutputCode());
    EXPECT_EQ(Host.Editor->DocumentCount(), 0);

    Export(mrNo);
    EXPECT_FALSE(Form.isVisible());
    ASSERT_EQ(Host.Editor->DocumentCount(), 1);
    TSourceDocument* document = Host.Editor->CurrentDocument();
    EXPECT_EQ(document->FilePath(), UnitPath());
    // No opens what is on disk, so the document equals the old bytes and counts as unmodified.
    EXPECT_EQ(document->SourceText().toUtf8(), Old);
    EXPECT_FALSE(document->Modified());
    EXPECT_EQ(ReadBytes(UnitPath()), Old);
}

TEST_F(ExistingUnitTest, YesHandsTheUnitOverWithoutWritingIt) {
    Export(mrYes);
    EXPECT_FALSE(Form.isVisible());
    ASSERT_EQ(Host.Editor->DocumentCount(), 1);
    TSourceDocument* document = Host.Editor->CurrentDocument();
    EXPECT_EQ(document->FilePath(), UnitPath());
    EXPECT_TRUE(document->SourceText().startsWith(QStringLiteral("unit MyEdit;\r\n")));
    EXPECT_EQ(document->SourceText(), Form.memoCode->CodeText());
    EXPECT_TRUE(document->Modified());
    // Yes replaces the text in the host's document; the file keeps its old content as long as
    // nobody saves.
    EXPECT_EQ(ReadBytes(UnitPath()), Old);
}

// The editor is changed after View Output and before the creator is asked, so a creator that kept
// or rebuilt the unit would return a text without the later comment.
TEST_F(OutputTest, TheCreatorAnswersFromTheWindowAtTheMomentItIsAsked) {
    Form.btnViewOutputClick(Form.btnViewOutput);
    const QString edited = Form.memoCode->CodeText() + QStringLiteral("{ typed later }");
    Form.memoCode->SetCodeText(edited);
    QFile(UnitPath()).open(QIODevice::WriteOnly); // exists: still its name

    TModCreator creator;
    EXPECT_FALSE(creator.Existing());
    EXPECT_EQ(creator.GetAncestorName(), QString());
    EXPECT_EQ(creator.GetFileName(), UnitPath());
    EXPECT_EQ(creator.GetFileSystem(), QString());
    EXPECT_EQ(creator.GetFormName(), QString());
    // The three names passed in have no influence on the answer, which is the editor's text.
    EXPECT_EQ(
        creator.NewModuleSource(QStringLiteral("U"), QStringLiteral("F"), QStringLiteral("A")),
        edited);

    ScopedPrompter prompts;
    auto* form = new TIFormInterface;
    // The counts work out as follows: a new object holds one reference, AddRef makes it two,
    // FormCreated takes one back, and the Release below returns 0.
    form->AddRef(); // the reference FormCreated releases
    creator.FormCreated(form);
    EXPECT_EQ(prompts->Texts(PromptKind::Message), QStringList({"FormCreated"}));
    EXPECT_EQ(form->Release(), 0);
}

TEST_F(OutputTest, BuildUnitAsksTheIdeForAShownModifiedModuleOutsideTheProject) {
    // Stands in for the IDE's services and records what the creator answers while the call is
    // running, so no pointer to the creator is kept.
    struct RecordingTools : TIToolServices {
        TCreateModuleFlags Flags = 0;
        QString FileName, Source;
        int Calls = 0;
        TIModuleInterface* ModuleCreate(TIModuleCreator* creator,
                                        TCreateModuleFlags flags) override {
            ++Calls;
            Flags = flags;
            FileName = creator->GetFileName();
            Source = creator->NewModuleSource({}, {}, {});
            return new TIModuleInterface;
        }
        void RaiseException(const QString&) override {}
    } tools;
    TIToolServices* const hostTools = ToolServices;
    // The global points to a local object from here on, so it is put back before the first check.
    ToolServices = &tools;
    Form.memoCode->SetCodeText(QStringLiteral("unit X;\r\n"));
    Form.BuildUnit();
    ToolServices = hostTools;
    EXPECT_EQ(tools.Calls, 1);
    EXPECT_EQ(tools.Flags, 130);
    EXPECT_EQ(tools.FileName, UnitPath());
    EXPECT_EQ(tools.Source, QStringLiteral("unit X;\r\n"));
}
