// A project names its class library: the export and help commands, the status bar, and the
// library's own documentation where the machine has it.
#include "platform/Targets.h"
#include "support/ProjectFixture.h"
#include "support/ScriptedPrompter.h"
#include "wizard/StatusBar.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

// Checks that the form's export and help texts follow the project's target, and that help lookup
// finds the right page. The first test reads the texts with a project open and again after closing
// it. The second builds a fake documentation tree in a temporary directory, so its result doesn't
// depend on the machine. The last triggers the help action and reads the message caught by the
// scripted prompter.
TEST(TargetTexts, TheCommandsAndTheStatusBarNameTheProjectsLibrary) {
    struct Texts {
        QString ExportItem, ExportButton, HelpItem, HelpButton, Status;
    };
    const auto textsOf = [](const TfrmMain& f) {
        return Texts{f.mnuExportToDelphi1->text(), f.btnOutToDelphi->toolTip(),
                     f.mnuDelphiHelp1->text(), f.btnDelphiHelp->toolTip(),
                     f.StatusBar1->PanelText(0)};
    };
    // Serves twice: as the tgVcl texts and as what each target must return to once its project is
    // closed.
    const Texts delphi{"&Export to Delphi and Exit", "Export to Delphi & Exit", "&Delphi Help",
                       "Delphi Help", ""};
    const struct {
        TTarget target;
        Texts open;
    } cases[] = {
        {tgVcl, delphi},
        {tgLcl,
         {"&Export to Lazarus and Exit", "Export to Lazarus and Exit", "&Lazarus Help",
          "Lazarus Help", "Lazarus (LCL)"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(TargetPieces(c.target).Caption);
        ProjectFixture fixture(QStringLiteral("TMyEdit"), QStringLiteral("TEdit"), c.target);
        // Both pairs are built before the body first runs, and a braced list is evaluated left to
        // right. The open texts are therefore copied out before the comma expression closes the
        // project and reads them again.
        for (const auto& [shown, expected] :
             {std::pair{textsOf(fixture.Form), c.open},
              std::pair{(fixture.Form.btnCloseProjectClick(nullptr), textsOf(fixture.Form)),
                        delphi}}) {
            EXPECT_EQ(shown.ExportItem, expected.ExportItem);
            EXPECT_EQ(shown.ExportButton, expected.ExportButton);
            EXPECT_EQ(shown.HelpItem, expected.HelpItem);
            EXPECT_EQ(shown.HelpButton, expected.HelpButton);
            EXPECT_EQ(shown.Status, expected.Status);
        }
    }
}

TEST(TargetTexts, TheNewestInstalledReferenceIsTheOneOpened) {
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    // Creates an empty <version>/lcl/index.html under the root. A failed open is reported with
    // EXPECT because ASSERT can't be used in a lambda that returns a value.
    const auto page = [&root](const char* version) {
        const QString dir = root.filePath(QString::fromLatin1(version) + QStringLiteral("/lcl"));
        QDir().mkpath(dir);
        QFile file(dir + QStringLiteral("/index.html"));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        return QFileInfo(file).absoluteFilePath();
    };
    EXPECT_EQ(InstalledHelpPage(tgLcl, root.path()), QString());
    page("2.0.12");
    const QString newest = page("2.2.6");
    // 2.10.0 is the highest version by number but has no lcl/index.html, so 2.2.6 must still win.
    QDir().mkpath(root.filePath(QStringLiteral("2.10.0"))); // a version without the reference
    EXPECT_EQ(InstalledHelpPage(tgLcl, root.path()), newest);
    EXPECT_EQ(InstalledHelpPage(tgVcl, root.path()), QString()); // the IDE's help is its own
}

TEST(TargetTexts, LazarusHelpSaysWhatToInstallWhenTheReferenceIsMissing) {
    if (!InstalledHelpPage(tgLcl).isEmpty())
        GTEST_SKIP() << "the Lazarus reference is installed on this machine";
    ProjectFixture fixture(QStringLiteral("TMyEdit"), QStringLiteral("TEdit"), tgLcl);
    ScopedPrompter prompts;
    fixture.Form.btnDelphiHelp->trigger();
    // ASSERT stops the test here if nothing was shown, before Last() is read.
    ASSERT_EQ(prompts->Count(PromptKind::Message), 1);
    EXPECT_EQ(prompts->Last().Text, QStringLiteral("Lazarus Help needs the LCL documentation, "
                                                   "which is not installed on this system."));
    EXPECT_EQ(prompts->Last().Detail,
              QStringLiteral("Install the package lazarus-doc (for example: sudo apt install "
                             "lazarus-doc), then choose Lazarus Help again."));
}
