// The host program: the services it offers the wizard, its editor, help and command line.
#include "host/CommandLine.h"
#include "host/HelpViewer.h"
#include "host/HostExperts.h"
#include "host/HostServices.h"
#include "host/HostWindow.h"
#include "host/ObjectRepository.h"
#include "host/RunHost.h"
#include "host/SourceEditor.h"
#include "platform/Application.h"
#include "platform/Errors.h"
#include "platform/Registry.h"
#include "platform/ToolsApi.h"
#include "platform/TypInfo.h"
#include "support/FileBytes.h"
#include "support/ScriptedModal.h"
#include "support/ScriptedPrompter.h"
#include "wizard/frmKiv.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QMouseEvent>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTextBrowser>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

namespace {

// What the wizard's module creator answers: a file name and a source text.
class FakeCreator : public TIModuleCreator {
public:
    // The test sets both texts before it hands the creator to the host. FileName is returned
    // unchanged, so the path a document ends up with can be compared with it directly.
    QString FileName;
    QString Source;
    QStringList SourceArguments; // what NewModuleSource was given

    bool Existing() override { return false; }
    QString GetAncestorName() override { return {}; }
    QString GetFileName() override { return FileName; }
    QString GetFileSystem() override { return {}; }
    QString GetFormName() override { return {}; }
    QString NewModuleSource(const QString& unitIdent, const QString& formIdent,
                            const QString& ancestorIdent) override {
        // The arguments are recorded rather than used, so a test can check what the host passed
        // while the text stays fixed.
        SourceArguments = {unitIdent, formIdent, ancestorIdent};
        return Source;
    }
    void FormCreated(TIFormInterface*) override {}
};

// An expert that counts its runs.
class FakeExpert : public TIExpert {
public:
    // The counter is borrowed, not owned. It belongs to the test, so the count can still be read
    // after the expert has run and been released, and it has to outlive the expert.
    FakeExpert(QString name, QString page, int* runs)
        : FName(std::move(name)), FPage(std::move(page)), FRuns(runs) {}
    QString GetName() override { return FName; }
    QString GetAuthor() override { return {}; }
    // Derived from the name, so two experts with different names also have different comments.
    QString GetComment() override { return FName + " comment"; }
    // The page decides whether the repository's New list shows the expert: one registered with
    // "Forms" is left out there.
    QString GetPage() override { return FPage; }
    QIcon GetGlyph() override { return {}; }
    TExpertStyle GetStyle() override { return esForm; }
    TExpertState GetState() override { return 0; }
    QString GetIDString() override { return FName; }
    QString GetMenuText() override { return {}; }
    void Execute() override { ++*FRuns; }

private:
    QString FName;
    QString FPage;
    int* FRuns;
};

// The ü takes two bytes in UTF-8 and the lines end in CR LF, so comparing the saved bytes with
// UnitText.toUtf8() catches both a wrong encoding and converted line ends.
const QString UnitText = QStringLiteral("unit Bütton1;\r\n\r\ninterface\r\n\r\nuses\r\n"
                                        "  Classes;\r\n\r\nimplementation\r\n\r\nend.\r\n");

// sendEvent delivers at once, so whatever the key sets off has happened when this returns. That
// also lets the events live on the stack. The widget must survive the press, because the release
// goes to it as well.
void SendKey(QWidget* widget, int key) {
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
    QApplication::sendEvent(widget, &press);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier);
    QApplication::sendEvent(widget, &release);
}

// Plays a whole double-click on an item. visualItemRect answers in viewport coordinates, and an
// item view handles its mouse events on the viewport, so both the position and the target are the
// viewport's, not the list's.
void DoubleClickItem(QListWidget* list, QListWidgetItem* item) {
    const QPointF at = list->visualItemRect(item).center();
    const QPointF global = list->viewport()->mapToGlobal(at);
    // The order a real double-click produces: press, release, double-click in place of the second
    // press, release. The list is used again after the double-click, so a dialog that closes on it
    // must still exist then.
    for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease,
                              QEvent::MouseButtonDblClick, QEvent::MouseButtonRelease}) {
        // For a release, Qt's set of held buttons no longer contains the button that was let go,
        // while for a press it already contains the one pressed.
        const Qt::MouseButtons held =
            type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
        QMouseEvent event(type, at, global, Qt::LeftButton, held, Qt::NoModifier);
        QApplication::sendEvent(list->viewport(), &event);
    }
}

// Two packages with two and one components, and three palette pages. "Hidden Things" has a space
// in it, so a palette line has to be read whole and not split into words as the class and package
// lines are.
const char* const SmallCatalogue = R"(
class TObject nil System
class TPersistent TObject Classes
class TComponent TPersistent Classes
class TControl TComponent Controls
class TButton TControl StdCtrls
class TEdit TControl StdCtrls
class TTimer TComponent ExtCtrls
package vcl40
  TButton TEdit
package vclx40
  TTimer
palette
  Standard
  Additional
  Hidden Things
)";

// Installs a catalogue for the test and puts the previous one back afterwards.
class ScopedCatalogue : TScopedCatalogue {
public:
    // The text is parsed before the base class receives the catalogue, and the base keeps it
    // installed for the lifetime of this object. Tests therefore put it in an inner block when the
    // catalogue must go early.
    explicit ScopedCatalogue(const QString& text)
        : TScopedCatalogue(std::make_unique<TTypeCatalogue>(
              TTypeCatalogue::Parse(text, QStringLiteral("test.cat")))) {}
};

// The host as the program sets it up, without the package: window and installed services.
class HostTest : public ::testing::Test {
protected:
    // The declaration order matters: the window refers to the experts and the services refer to
    // the window. Destruction runs in reverse, so the services are uninstalled while the window
    // still exists, and the window goes before the experts.
    THostExperts Experts;
    THostWindow Window{Experts};
    // Held by pointer so that a test can end the services early with reset() while the window
    // lives on.
    std::unique_ptr<THostServices> Services = std::make_unique<THostServices>(Window);
    QTemporaryDir Dir;

    // Builds a name inside the temporary directory and creates nothing, so the file is absent
    // until a test or the editor writes it.
    QString Path(const QString& name) const { return Dir.filePath(name); }

    // Goes through the global ToolServices, as a caller outside the host would, instead of calling
    // the editor directly. The returned document is not the caller's to delete; it is null if no
    // module was created.
    TSourceDocument* CreateModule(FakeCreator& creator, TCreateModuleFlags flags) {
        // A non-fatal check with an explicit return, because the ASSERT macros of GoogleTest can
        // be used only in functions that return void.
        TIModuleInterface* module = ToolServices->ModuleCreate(&creator, flags);
        EXPECT_NE(module, nullptr);
        if (!module)
            return nullptr;
        // The cast is unchecked and holds because the fixture's services are the installed ones.
        // The document has to be read before Release, which drops the last reference to the
        // module; the document itself is used long afterwards.
        TSourceDocument* document = static_cast<THostModule*>(module)->Document;
        EXPECT_EQ(module->Release(), 0);
        return document;
    }
};

} // namespace

TEST_F(HostTest, InstallsItsServicesAndPutsThePreviousOnesBack) {
    EXPECT_EQ(ToolServices, &Services->Tools);
    // Fatal, unlike its neighbours, because the next lines call through this pointer.
    ASSERT_EQ(BorlandIDEServices, &Services->IDE);
    EXPECT_EQ(BorlandIDEServices->PackageServices(), &Services->Packages[tgVcl]);
    EXPECT_EQ(BorlandIDEServices->ActionServices(), &Services->Actions);
    EXPECT_EQ(&Application(), &Services->App);
    {
        // A second set over the same window must take over all three globals and, when the block
        // ends, hand them back to the first set, so installing works like a stack.
        THostServices inner(Window);
        EXPECT_EQ(ToolServices, &inner.Tools);
        EXPECT_EQ(BorlandIDEServices, &inner.IDE);
        EXPECT_EQ(&Application(), &inner.App);
    }
    EXPECT_EQ(ToolServices, &Services->Tools);
    EXPECT_EQ(BorlandIDEServices, &Services->IDE);
    EXPECT_EQ(&Application(), &Services->App);
    // With the outermost set gone there is nothing earlier to restore, so both service pointers
    // return to null.
    Services.reset();
    EXPECT_EQ(ToolServices, nullptr);
    EXPECT_EQ(BorlandIDEServices, nullptr);
    // Application() returns a reference and so still has an object to give without a host. The
    // failed cast shows that it is no longer the host's own kind.
    EXPECT_EQ(dynamic_cast<THostApplication*>(&Application()), nullptr);
}

TEST_F(HostTest, ModuleCreateOpensTheCreatorsTextAsANewDocument) {
    struct Case {
        const char* Name;
        TCreateModuleFlags Flags;
        bool Current;
        bool Modified;
    };
    // The two flags are independent: cmShowSource decides whether the document comes to the front,
    // cmMarkModified whether it starts as modified. Each is tried alone and both together.
    const std::vector<Case> cases = {
        {"show source, mark modified (the wizard's 130)", cmShowSource | cmMarkModified, true,
         true},
        {"show source only", cmShowSource, true, false},
        {"mark modified only", cmMarkModified, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        // Puts another document in front first. Without it the new document could be current
        // simply for being the sole one, and the case without cmShowSource would prove nothing.
        Window.Editor->NewDocument(Path("Other.pas"), "x", false, true);
        FakeCreator creator;
        creator.FileName = Path("Bütton1.pas");
        creator.Source = UnitText;
        TSourceDocument* document = CreateModule(creator, c.Flags);
        ASSERT_NE(document, nullptr);

        EXPECT_EQ(creator.SourceArguments, QStringList({"", "", ""}));
        EXPECT_EQ(document->SourceText(), UnitText);
        EXPECT_EQ(document->FilePath(), creator.FileName);
        EXPECT_EQ(document->eolMode(), QsciScintilla::EolWindows);
        EXPECT_EQ(document->Modified(), c.Modified);
        // Creating the module puts the text in the editor and nothing on disk, even though the
        // document already carries a full path.
        EXPECT_FALSE(document->EverSaved());
        EXPECT_FALSE(QFile::exists(creator.FileName));
        EXPECT_EQ(Window.Editor->CurrentDocument() == document, c.Current);
        // The tab shows the file name without its directory, followed by " *" while the document
        // is modified.
        const QString tab = Window.Editor->tabText(Window.Editor->indexOf(document));
        EXPECT_EQ(tab,
                  c.Modified ? QStringLiteral("Bütton1.pas *") : QStringLiteral("Bütton1.pas"));

        // The answer has to be queued before CloseAll, which asks about a modified document. The
        // case that is not modified has no question to use it up, so what is left is cleared
        // before the next round.
        ScopedPrompter prompts;
        prompts->AnswerConfirm(mrNo); // not saving the modified one
        Window.Editor->CloseAll();
        prompts->ClearAnswers();
    }
}

TEST_F(HostTest, SavingOverAnExistingFileAsksFirstAndWritesNothingOnNo) {
    const QString path = Path("Button1.pas");
    // The file exists before the module is created and has other contents, so the bytes alone tell
    // whether a save replaced it.
    WriteBytes(path, "unit Old;\n");
    FakeCreator creator;
    creator.FileName = path;
    creator.Source = UnitText;
    TSourceDocument* document = CreateModule(creator, cmShowSource | cmMarkModified);
    ASSERT_NE(document, nullptr);
    const QString question = path + " already exists. Do you want to replace it?";

    ScopedPrompter prompts;
    prompts->AnswerConfirm(mrNo);
    EXPECT_FALSE(Window.Editor->Save(document));
    EXPECT_EQ(prompts->Texts(PromptKind::Confirm), QStringList{question});
    // After No the old bytes are intact and the document stays modified, so the text still counts
    // as unsaved and a later save asks again.
    EXPECT_EQ(ReadBytes(path), QByteArray("unit Old;\n"));
    EXPECT_TRUE(document->Modified());

    prompts->AnswerConfirm(mrYes);
    EXPECT_TRUE(Window.Editor->Save(document));
    EXPECT_EQ(ReadBytes(path), UnitText.toUtf8());
    EXPECT_FALSE(document->Modified());
    EXPECT_EQ(Window.Editor->tabText(Window.Editor->indexOf(document)), "Button1.pas");

    // Once saved, the file is the document's own: no more questions.
    document->append("{ more }\r\n");
    EXPECT_TRUE(document->Modified());
    EXPECT_TRUE(Window.Editor->Save(document));
    // Two in total: the one answered No and the one answered Yes. The third save added none.
    EXPECT_EQ(prompts->Count(PromptKind::Confirm), 2);
    EXPECT_EQ(ReadBytes(path), (UnitText + "{ more }\r\n").toUtf8());
}

TEST_F(HostTest, SavingANewFileWritesWithoutAQuestionAndReportsAFailedWrite) {
    FakeCreator fresh;
    fresh.FileName = Path("New Unit.pas");
    fresh.Source = UnitText;
    FakeCreator nowhere;
    // The directory is not created anywhere in the test, so opening the file for writing must
    // fail.
    nowhere.FileName = Path("missing dir/Unit1.pas");
    nowhere.Source = UnitText;
    TSourceDocument* good = CreateModule(fresh, cmShowSource | cmMarkModified);
    TSourceDocument* bad = CreateModule(nowhere, cmShowSource | cmMarkModified);
    ASSERT_TRUE(good && bad);

    ScopedPrompter prompts;
    EXPECT_TRUE(Window.Editor->Save(good));
    EXPECT_EQ(ReadBytes(fresh.FileName), UnitText.toUtf8());
    EXPECT_EQ(prompts->Count(), 0);

    EXPECT_FALSE(Window.Editor->Save(bad));
    // Fatal, because front() on an empty list is undefined behaviour.
    ASSERT_EQ(prompts->Count(PromptKind::Error), 1);
    // Only the beginning is compared: what follows the colon is the reason for the failure, and
    // its wording can differ between systems.
    EXPECT_TRUE(prompts->Texts(PromptKind::Error)
                    .front()
                    .startsWith("Cannot save " + nowhere.FileName + ": "));
    // A failed write must not clear the mark, or the document could later be closed without a
    // question and its text lost.
    EXPECT_TRUE(bad->Modified());
}

TEST_F(HostTest, SaveAsAsksForAFileToSaveAndWritesThere) {
    FakeCreator creator;
    creator.FileName = Path("Unit1.pas");
    creator.Source = UnitText;
    TSourceDocument* document = CreateModule(creator, cmShowSource | cmMarkModified);
    ASSERT_TRUE(document);

    ScopedPrompter prompts;
    // Choosing a file to save to and choosing one to open are the same kind of prompt here; the
    // ForSaving flag checked below tells them apart.
    prompts->AnswerOpenFile(Path("Other Unit.pas"));
    EXPECT_TRUE(Window.Editor->SaveAs(document));
    ASSERT_EQ(prompts->Count(PromptKind::OpenFile), 1);
    EXPECT_TRUE(prompts->Last().OpenFile.ForSaving);
    EXPECT_EQ(ReadBytes(Path("Other Unit.pas")), UnitText.toUtf8());
    // The text goes to the chosen path alone; the path the creator proposed is left unwritten.
    EXPECT_FALSE(QFile::exists(creator.FileName));
}

TEST_F(HostTest, ClosingAModifiedDocumentAsksAndKeepsItOnCancel) {
    TSourceDocument* document = Window.Editor->NewDocument(Path("Unit1.pas"), UnitText, true, true);
    ScopedPrompter prompts;
    // Answers are used in the order they are queued: Cancel meets the first close and keeps the
    // document, No meets the second and drops it without saving.
    prompts->AnswerConfirm(mrCancel).AnswerConfirm(mrNo);
    EXPECT_FALSE(Window.Editor->CloseDocument(document));
    EXPECT_EQ(Window.Editor->DocumentCount(), 1);
    EXPECT_TRUE(Window.Editor->CloseDocument(document));
    EXPECT_EQ(Window.Editor->DocumentCount(), 0);
    // The same question twice, once per attempt, so a cancelled close leaves nothing behind that
    // would suppress the next question.
    EXPECT_EQ(prompts->Texts(PromptKind::Confirm),
              QStringList(2, "Save changes to " + Path("Unit1.pas") + "?"));
    EXPECT_FALSE(QFile::exists(Path("Unit1.pas")));
}

TEST_F(HostTest, OpenFileOpensAnExistingFileAndKeepsItsBytes) {
    struct Case {
        const char* Name;
        QByteArray Bytes;
        QString Text;
        QsciScintilla::EolMode Eol;
    };
    // The first literal is split after \x9F because the next letter, e, is itself a hexadecimal
    // digit and would be read as part of the escape. In the second, a lone E9 byte is not valid
    // UTF-8, so the text comes out as "café" only if the reader falls back to Latin-1.
    const std::vector<Case> cases = {
        {"UTF-8, CR LF",
         "unit Gr\xC3\xBC\xC3\x9F"
         "e;\r\n\r\nend.\r\n",
         QStringLiteral("unit Grüße;\r\n\r\nend.\r\n"), QsciScintilla::EolWindows},
        {"Latin-1, LF", "{ caf\xE9 }\nend.\n", QStringLiteral("{ café }\nend.\n"),
         QsciScintilla::EolUnix},
    };
    IOTAActionServices* actions = BorlandIDEServices->ActionServices();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        // The line-end mode's number keeps the two cases in separate files. The umlaut, the space
        // and the quotes check that the path travels through unaltered.
        const QString path = Path(QStringLiteral("Ünit 'quoted' %1.pas").arg(c.Eol));
        WriteBytes(path, c.Bytes);
        ASSERT_TRUE(actions->OpenFile(path));
        TSourceDocument* document = Window.Editor->CurrentDocument();
        ASSERT_NE(document, nullptr);
        EXPECT_EQ(document->FilePath(), path);
        EXPECT_EQ(document->SourceText(), c.Text);
        EXPECT_EQ(document->eolMode(), c.Eol);
        EXPECT_FALSE(document->Modified());

        // Opening it again shows the same document.
        const int count = Window.Editor->DocumentCount();
        EXPECT_TRUE(actions->OpenFile(path));
        EXPECT_EQ(Window.Editor->DocumentCount(), count);

        // An opened file is the document's own: saving asks nothing and changes no byte.
        ScopedPrompter prompts;
        // Different bytes are put on disk behind the editor's back, so finding the original ones
        // afterwards proves that Save really wrote. For the Latin-1 case it also proves that é
        // went back as the single byte E9 and not as two UTF-8 bytes.
        WriteBytes(path, "changed meanwhile");
        EXPECT_TRUE(Window.Editor->Save(document));
        EXPECT_EQ(prompts->Count(), 0);
        EXPECT_EQ(ReadBytes(path), c.Bytes);
    }
}

TEST_F(HostTest, OpenFileOfAnUnreadableFileIsFalseAndSaysWhy) {
    ScopedPrompter prompts;
    IOTAActionServices* actions = BorlandIDEServices->ActionServices();
    EXPECT_FALSE(actions->OpenFile(Path("Absent.pas")));
    // A directory exists but cannot be read as a file, so checking for existence alone would not
    // be enough to refuse it.
    EXPECT_FALSE(actions->OpenFile(Dir.path()));
    EXPECT_EQ(Window.Editor->DocumentCount(), 0);
    // One line for each of the two failed calls. The check is fatal because item(0) is null in an
    // empty list.
    ASSERT_EQ(Window.MessageView->count(), 2);
    EXPECT_TRUE(Window.MessageView->item(0)->text().contains(Path("Absent.pas")));
    EXPECT_EQ(prompts->Count(), 0); // the wizard's call reports nothing by a box
}

TEST_F(HostTest, HandleExceptionReportsTheCurrentErrorToTheInstalledToolServices) {
    ScopedPrompter prompts;
    try {
        throw EDatabaseError("Table is busy");
    } catch (...) {
        // Called inside the catch block because it takes no argument: the error it reports is the
        // one being handled at that moment.
        HandleException();
    }
    EXPECT_EQ(prompts->Texts(PromptKind::Error), QStringList{"Table is busy"});
    ASSERT_EQ(Window.MessageView->count(), 1);
    // Only the end is compared, which leaves room for whatever the message view puts before the
    // text.
    EXPECT_TRUE(Window.MessageView->item(0)->text().endsWith("Table is busy"));
}

TEST_F(HostTest, HandleExceptionDoesNothingWithoutToolServices) {
    ScopedPrompter prompts;
    {
        // Takes the tool services away for this block only, while the host's window stays alive.
        // That way the checks below can show that neither a box nor a line in the message view
        // appeared.
        const TScopedToolServices none(nullptr);
        try {
            throw Exception("Registry is locked");
        } catch (...) {
            HandleException();
        }
    }
    EXPECT_EQ(prompts->Count(), 0);
    EXPECT_EQ(Window.MessageView->count(), 0);
}

TEST_F(HostTest, TheWizardsHelpFileOpensTheUserGuideInAnyCase) {
    for (const char* name : {"Kiv2.hlp", "KIV2.HLP", "kiv2.hlp"}) {
        SCOPED_TRACE(name);
        ScopedPrompter prompts;
        // HelpCommand looks at the application's current HelpFile, so the name has to be set
        // before the call.
        Application().HelpFile = QString::fromLatin1(name);
        EXPECT_TRUE(Application().HelpCommand(HELP_FINDER, 0));
        THelpViewer* viewer = Services->App.HelpViewer();
        ASSERT_NE(viewer, nullptr);
        EXPECT_TRUE(viewer->isVisible());
        // Three spellings of the name lead to one built-in page, so the name is matched without
        // regard to case and is not opened as a file.
        EXPECT_EQ(viewer->Browser->source(), QUrl("qrc:/help/help/Kiv2.html"));
        // A page that failed to load would leave the browser blank even with the right source
        // address.
        EXPECT_FALSE(viewer->Browser->toPlainText().trimmed().isEmpty());
        EXPECT_EQ(prompts->Count(), 0);
        // Closed so that isVisible() in the next round shows that the command opened the viewer
        // again, not that it was still open.
        viewer->close();
    }
}

TEST_F(HostTest, TheIdesHelpFileIsSaidToBeUnavailable) {
    for (const char* name : {"Delphi4.hlp", "delphi4.hlp"}) {
        SCOPED_TRACE(name);
        ScopedPrompter prompts;
        Application().HelpFile = QString::fromLatin1(name);
        EXPECT_FALSE(Application().HelpCommand(HELP_FINDER, 0));
        // The message spells the name one fixed way, whichever case the application's HelpFile
        // uses.
        EXPECT_EQ(prompts->Texts(PromptKind::Message),
                  QStringList{"The IDE help file Delphi4.hlp is not available on this system."});
        // Refusing the file must not open a viewer as a side effect, so the pointer is still null.
        EXPECT_EQ(Services->App.HelpViewer(), nullptr);
    }
}

TEST_F(HostTest, HelpDuringAModalRunBelongsToTheModalWindow) {
    ScopedPrompter prompts;
    QDialog modal(&Window);
    // Application modality blocks input to the other windows, except those that belong to the
    // dialog. That is what makes the viewer's parent matter.
    modal.setWindowModality(Qt::ApplicationModal);
    modal.show();
    // Checks the premise first: if the dialog were not the active modal widget, the parent
    // comparison below would mean nothing.
    ASSERT_EQ(QApplication::activeModalWidget(), &modal);
    Application().HelpFile = "Kiv2.hlp";
    EXPECT_TRUE(Application().HelpCommand(HELP_FINDER, 0));
    ASSERT_NE(Services->App.HelpViewer(), nullptr);
    // A window of the modal window's own takes input while the modal run lasts.
    EXPECT_EQ(Services->App.HelpViewer()->parentWidget(), &modal);
    // The dialog is destroyed at the end of the test, before the fixture's services, and as a Qt
    // parent it takes the viewer with it.
    modal.hide();
}

TEST_F(HostTest, TheHostsHelpCommandPutsTheHelpFileBack) {
    ScopedPrompter prompts;
    Application().HelpFile = "delphi4.hlp";
    // The application's HelpFile names the unavailable help at this point, yet a viewer opens. The
    // window must therefore set its own file for the call and restore the old name afterwards.
    Window.HelpCommand();
    ASSERT_NE(Services->App.HelpViewer(), nullptr);
    EXPECT_TRUE(Services->App.HelpViewer()->isVisible());
    EXPECT_EQ(Application().HelpFile, "delphi4.hlp");
}

TEST_F(HostTest, PackageServicesAnswerFromTheCatalogue) {
    // Installed after the services were built, so this passes only if they consult the current
    // catalogue at each call instead of keeping what they saw at construction.
    ScopedCatalogue catalogue(SmallCatalogue);
    IOTAPackageServices* packages = BorlandIDEServices->PackageServices();
    // Packages and their components are numbered from zero in the order of the catalogue's text:
    // vcl40 is 0 and vclx40 is 1.
    ASSERT_EQ(packages->GetPackageCount(), 2);
    EXPECT_EQ(packages->GetPackageName(0), "vcl40");
    EXPECT_EQ(packages->GetPackageName(1), "vclx40");
    ASSERT_EQ(packages->GetComponentCount(0), 2);
    EXPECT_EQ(packages->GetComponentName(0, 0), "TButton");
    EXPECT_EQ(packages->GetComponentName(0, 1), "TEdit");
    ASSERT_EQ(packages->GetComponentCount(1), 1);
    EXPECT_EQ(packages->GetComponentName(1, 0), "TTimer");
    // Out of range asks nothing of the catalogue that is not there.
    EXPECT_EQ(packages->GetPackageName(2), "");
    EXPECT_EQ(packages->GetComponentCount(-1), 0);
    EXPECT_EQ(packages->GetComponentName(0, 2), "");
}

TEST(HostStartup, SeedsThePaletteKeyOnlyWhenTheUserHasNone) {
    // Starts from an empty store, so a key left by an earlier test or run cannot pass for a seeded
    // one.
    QFile::remove(registry::StorePath());
    const QString readKey = "\\Software\\Borland\\Delphi\\4.0\\Palette"; // as the dialog reads it
    {
        ScopedCatalogue catalogue(SmallCatalogue);
        SeedPaletteKey();
    }
    TRegistry reg;
    // With false the key is not created when missing, so a successful open shows that
    // SeedPaletteKey made it. The check after the second seeding relies on the same thing.
    ASSERT_TRUE(reg.OpenKey(readKey, false));
    EXPECT_EQ(reg.GetValueNames(), QStringList({"Standard", "Additional", "Hidden Things"}));
    reg.CloseKey();

    {
        // A second catalogue with a different page: if seeding replaced or added to an existing
        // key, "Elsewhere" would turn up in the names below.
        ScopedCatalogue other("palette\n  Elsewhere\n");
        SeedPaletteKey();
    }
    TRegistry again;
    ASSERT_TRUE(again.OpenKey(readKey, false));
    EXPECT_EQ(again.GetValueNames(), QStringList({"Standard", "Additional", "Hidden Things"}));
}

TEST(HostExperts, OwnWhatThePackageRegistersAndReleaseItAtTheEnd) {
    int runs = 0;
    // A plain pointer, because registering passes ownership to the host. The test must not delete
    // it.
    auto* probe = new FakeExpert("Probe", "New", &runs);
    {
        THostExperts experts;
        experts.LoadPackage();
        experts.LoadPackage(); // registers once
        ASSERT_EQ(experts.Items().size(), 1u);
        EXPECT_EQ(experts.Items().front()->GetName(), "Kiv2 Component");
        // Takes no host argument, yet the expert appears in the list of the THostExperts alive at
        // that moment, so one must exist before anything is registered.
        RegisterLibraryExpert(probe);
        probe->AddRef(); // keep it to see the host's release
        EXPECT_EQ(experts.Items().size(), 2u);
    }
    // Worked through: the host holds one reference and AddRef makes two, the end of the block
    // takes it to one, and this call to zero. Had the host kept its reference, the result would be
    // 1.
    EXPECT_EQ(probe->Release(), 0); // the host's reference was released: this was the last
}

TEST(ObjectRepository, ListsTheNewPageExpertsWithTheWizardSelected) {
    int runs = 0;
    THostExperts experts;
    experts.LoadPackage();
    // Registered but on another page, which is why the list below has one item although the host
    // has two experts.
    RegisterLibraryExpert(new FakeExpert("Elsewhere", "Forms", &runs));
    TObjectRepository repository(experts.Items());

    EXPECT_EQ(repository.Pages->currentWidget(), repository.tbshtNew);
    EXPECT_EQ(repository.Pages->tabText(repository.Pages->currentIndex()), "New");
    EXPECT_EQ(repository.lvNew->viewMode(), QListView::IconMode);
    ASSERT_EQ(repository.lvNew->count(), 1);
    const QListWidgetItem* item = repository.lvNew->currentItem();
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->text(), "Kiv2 Component");
    EXPECT_FALSE(item->icon().isNull());
    EXPECT_EQ(item->toolTip(), "Creates skeleton code for a new component");
    // The label already describes the selected expert before the user has touched the list.
    EXPECT_EQ(repository.lblDescription->text(), "Creates skeleton code for a new component");
    EXPECT_EQ(repository.SelectedExpert(), experts.FindByName("Kiv2 Component"));
}

TEST(ObjectRepository, EnterDoubleClickOrOkRunTheChosenExpert) {
    struct Case {
        const char* Name;
        std::function<void(TObjectRepository&)> Choose;
    };
    // Enter is sent without changing the selection, so it acts on the first row, selected when the
    // dialog opens. The other two choose the second row, which shows that they run the chosen
    // expert and not simply the first.
    const std::vector<Case> cases = {
        {"Enter", [](TObjectRepository& r) { SendKey(r.lvNew, Qt::Key_Return); }},
        {"double-click", [](TObjectRepository& r) { DoubleClickItem(r.lvNew, r.lvNew->item(1)); }},
        {"OK",
         [](TObjectRepository& r) {
             r.lvNew->setCurrentRow(1);
             r.btnOK->click();
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        // Declared before the experts, which keep pointers to the counters and are destroyed
        // first.
        int firstRuns = 0;
        int secondRuns = 0;
        THostExperts experts;
        RegisterLibraryExpert(new FakeExpert("First", "New", &firstRuns));
        RegisterLibraryExpert(new FakeExpert("Second", "New", &secondRuns));
        THostWindow window(experts);
        ScopedModal modal;
        // Queued before NewItems, because that call runs the dialog modally and does not return
        // until it is over. The script then acts from inside that run, so its captures by
        // reference are still valid.
        modal->Then<TObjectRepository>([&](TObjectRepository& r) {
            r.activateWindow();
            r.lvNew->setFocus();
            c.Choose(r);
            return ScriptedModal::Result(r);
        });
        window.NewItems();
        // Both counters are checked, so running the wrong expert, both of them or one of them
        // twice would fail.
        const bool enter = std::string(c.Name) == "Enter";
        EXPECT_EQ(firstRuns, enter ? 1 : 0);
        EXPECT_EQ(secondRuns, enter ? 0 : 1);
    }
}

TEST(ObjectRepository, CancelRunsNothing) {
    int runs = 0;
    THostExperts experts;
    RegisterLibraryExpert(new FakeExpert("Only", "New", &runs));
    THostWindow window(experts);
    ScopedModal modal;
    modal->Then<TObjectRepository>([](TObjectRepository& r) {
        // Escape goes to the list and not to the dialog, so it also shows that the list lets the
        // key through to close the window.
        SendKey(r.lvNew, Qt::Key_Escape);
        return ScriptedModal::Result(r);
    });
    window.NewItems();
    EXPECT_EQ(runs, 0);
}

TEST(ObjectRepository, EnterOnTheStartPageStartsTheWizard) {
    THostExperts experts;
    experts.LoadPackage();
    THostWindow window(experts);
    // The wizard reaches the host through global services, so they must be installed before it
    // starts. Declared after the window, they are also removed before it goes.
    THostServices services(window);
    ScopedPrompter prompts;
    bool wizardShown = false;
    ScopedModal modal;
    modal->Then<TObjectRepository>([](TObjectRepository& r) {
        // Key_Enter is the keypad's key, while the test above sends Key_Return from the main
        // block. Qt treats them as two keys, and both have to work.
        SendKey(r.lvNew, Qt::Key_Enter);
        return ScriptedModal::Result(r);
    });
    // Scripts are used in order: the first handles the repository, the second the wizard's dialog
    // that the chosen expert opens. If that dialog did not appear, wizardShown would stay false.
    modal->Then<TfrmMain>([&](TfrmMain& frm) {
        wizardShown = frmMain == &frm;
        frm.setProperty(ModalResultProperty, 2);
        return 2;
    });
    window.NewItems();
    EXPECT_TRUE(wizardShown);
}

TEST(ObjectRepository, AnErrorEscapingTheExpertIsReported) {
    class Failing : public FakeExpert {
    public:
        using FakeExpert::FakeExpert;
        void Execute() override { throw Exception("Could not start"); }
    };
    int runs = 0;
    THostExperts experts;
    RegisterLibraryExpert(new Failing("Failing", "New", &runs));
    THostWindow window(experts);
    ScopedPrompter prompts;
    // Runs the expert without the dialog. No THostServices exists in this test, so the report has
    // to come from the window itself and not through the tool services that HandleException
    // depends on.
    window.ExecuteExpert(experts.Items().front());
    EXPECT_EQ(prompts->Texts(PromptKind::Error), QStringList{"Could not start"});
    EXPECT_EQ(window.MessageView->count(), 1);
}

TEST(CommandLine, AnswersHelpAndVersionAndRejectsUnknownOptions) {
    // An empty OutContains or ErrContains does not mean "anything goes": that stream must then be
    // empty, so usage and version go to one and errors to the other.
    struct Case {
        QStringList Args;
        TCommandLine::TAction Action;
        int ExitCode;
        QString OutContains;
        QString ErrContains;
        QStringList Files;
    };
    const QString version = QStringLiteral("kiv2 %1\n").arg(KIV2_VERSION);
    // Wrong usage exits with 2 and a help or version request with 0. In the last case -platform
    // and -style each take the argument after them, so "offscreen" and "Fusion" do not count as
    // files, and "My Unit.pas" stays one name despite its space.
    const std::vector<Case> cases = {
        {{"kiv2", "--help"}, TCommandLine::Exit, 0, "Usage: kiv2 [options] [files...]", "", {}},
        {{"kiv2", "-h"}, TCommandLine::Exit, 0, "--version", "", {}},
        {{"kiv2", "--version"}, TCommandLine::Exit, 0, version, "", {}},
        {{"kiv2", "-v"}, TCommandLine::Exit, 0, version, "", {}},
        {{"kiv2", "--bogus"}, TCommandLine::Exit, 2, "", "Unknown option 'bogus'", {}},
        {{"kiv2", "-platform"}, TCommandLine::Exit, 2, "", "Missing value after", {}},
        {{"kiv2"}, TCommandLine::Run, 0, "", "", {}},
        {{"kiv2", "-platform", "offscreen", "-style", "Fusion", "My Unit.pas", "b.pas"},
         TCommandLine::Run,
         0,
         "",
         "",
         {"My Unit.pas", "b.pas"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Args.join(' ').toStdString());
        const TCommandLine result = ParseCommandLine(c.Args);
        EXPECT_EQ(result.Action, c.Action);
        EXPECT_EQ(result.ExitCode, c.ExitCode);
        if (c.OutContains.isEmpty())
            EXPECT_TRUE(result.Out.isEmpty()) << result.Out.toStdString();
        else
            EXPECT_TRUE(result.Out.contains(c.OutContains)) << result.Out.toStdString();
        if (c.ErrContains.isEmpty())
            EXPECT_TRUE(result.Err.isEmpty()) << result.Err.toStdString();
        else
            EXPECT_TRUE(result.Err.contains(c.ErrContains)) << result.Err.toStdString();
        EXPECT_EQ(result.Files, c.Files);
    }
    // The table only looks for the version within the output; this compares all of it, so an extra
    // line or a missing line end would show.
    EXPECT_EQ(ParseCommandLine({"kiv2", "--version"}).Out, version);
}
