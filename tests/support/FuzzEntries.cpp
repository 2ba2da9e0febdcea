/*
 * Each entry writes its bytes to a fixed file name in the caller's directory, runs the code under
 * test on it, and turns the outcome into an empty optional or a sentence saying what broke. The
 * two project entries first delete the files in that directory, so it must be one kept for this
 * use, and they compare its state before and after the run. OpenProjectBytes passes no path to the
 * window: the installed prompter supplies it, so that prompter must have been set up beforehand
 * with the same directory's Fuzz.DB.
 */
#include "support/FuzzEntries.h"

#include "support/SqlFile.h"

#include "host/UnitCommand.h"

#include "platform/Prompts.h"
#include "platform/TypInfo.h"
#include "wizard/TreeNodes.h"
#include "wizard/frmKiv.h"

#include <QDir>
#include <QFile>
#include <QTreeWidget>

namespace {

// Boxes counts error boxes and messages only; a Confirm is answered without being counted.
class QuietPrompter : public TPrompter {
public:
    explicit QuietPrompter(const QString& path) : FPath(path) {}
    void ErrorBox(const QString&) override { ++Boxes; }
    void ShowMessage(const QString&, const QString&) override { ++Boxes; }
    TModalResult Confirm(const QString&, bool, TModalResult) override { return mrNo; }
    std::optional<QString> OpenFile(const TOpenFileRequest&) override { return FPath; }
    std::optional<QString> SelectDirectory(const TDirectoryRequest&) override {
        return std::nullopt;
    }
    std::optional<TFontChoice> ChooseFont(const TFontChoice&) override { return std::nullopt; }
    std::optional<QColor> ChooseColor(const QColor&) override { return std::nullopt; }
    int Boxes = 0;

private:
    QString FPath;
};

// Does not own the prompter: InstallQuietPrompter hands ownership to SetPrompter, so this pointer
// is good only while that prompter lives.
QuietPrompter* Quiet = nullptr;

// True only when the whole array was written; an empty array succeeds as 0 == 0, so empty input is
// tested too.
bool WriteAll(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
           file.write(bytes) == bytes.size();
}

} // namespace

std::unique_ptr<TPrompter> InstallQuietPrompter(const QString& openPath) {
    auto prompter = std::make_unique<QuietPrompter>(openPath);
    // Taken before the move, which leaves the unique_ptr empty.
    Quiet = prompter.get();
    return SetPrompter(std::move(prompter));
}

int QuietPrompterBoxes() {
    return Quiet ? Quiet->Boxes : 0;
}

std::optional<QString> LoadCatalogueBytes(const QByteArray& bytes, const QString& dir,
                                          bool* loaded) {
    // Cleared first, so a failed write or a refused catalogue leaves it false.
    if (loaded)
        *loaded = false;
    const QString path = dir + QStringLiteral("/fuzz.cat");
    if (!WriteAll(path, bytes))
        return QStringLiteral("cannot write ") + path;
    try {
        const TTypeCatalogue catalogue = TTypeCatalogue::LoadFile(path);
        // Set before the walk: a catalogue that loads but then fails a check below still counts as
        // accepted.
        if (loaded)
            *loaded = true;
        const std::size_t classCount = catalogue.Classes().size();
        for (const auto& cls : catalogue.Classes()) {
            // Up to TObject in no more steps than there are classes: a cycle would hang the
            // window's walks.
            std::size_t steps = 0;
            for (TClass c = cls.get(); c; c = c->ClassParent) {
                // With three classes, a chain without a repeat has at most three steps, so a
                // fourth means a class was met twice.
                if (++steps > classCount)
                    return QStringLiteral("the ancestors of %1 go round in a circle")
                        .arg(cls->ClassName);
                for (const TPropInfo& prop : c->OwnProps) {
                    if (!prop.PropType)
                        return QStringLiteral("property %1.%2 has no type")
                            .arg(c->ClassName, prop.Name);
                }
            }
            // TObject, in any letter case, is the one class allowed to have no parent.
            if (cls->ClassName.compare(QLatin1String("TObject"), Qt::CaseInsensitive) != 0 &&
                !cls->ClassParent)
                return QStringLiteral("%1 has no parent").arg(cls->ClassName);
            if (catalogue.FindClass(cls->ClassName) == nullptr)
                return QStringLiteral("%1 is not found by its name").arg(cls->ClassName);
            for (const TDispatchMethod& method : cls->OwnDispatches) {
                if (catalogue.FindDispatch(cls.get(), method.EventName) == nullptr)
                    return QStringLiteral("the dispatch method for %1 of %2 is not found")
                        .arg(method.EventName, cls->ClassName);
                (void)method.Heading();
            }
        }
        for (const auto& type : catalogue.Types()) {
            if (catalogue.FindType(type->Name) == nullptr)
                return QStringLiteral("type %1 is not found by its name").arg(type->Name);
        }
    } catch (const ECatalogueError&) {
        // Refused, naming file and line: what a bad catalogue should get.
    }
    return std::nullopt;
}

std::optional<QString> OpenProjectBytes(TfrmMain& form, const QByteArray& bytes,
                                        const QString& dir) {
    const QString path = dir + QStringLiteral("/Fuzz.DB");
    // Clears what the previous input left, hidden files included; subdirectories stay.
    for (const QString& name : QDir(dir).entryList(QDir::Files | QDir::Hidden))
        QFile::remove(dir + u'/' + name);
    if (!WriteAll(path, bytes))
        return QStringLiteral("cannot write ") + path;
    // Taken after the write, so the file just made belongs to the expected state.
    const auto before = DirectoryState(dir);
    form.btnOpenClick(form.btnOpen);
    std::optional<QString> problem;
    // A reference, so the test of FTable after closing sees the state as it is then.
    TWizardState& probe = form.State();
    if (probe.FTable) {
        const TTreeNode* classNode = ClassNode(*form.tvExplore);
        if (!classNode || form.tvExplore->currentItem() != classNode)
            problem = QStringLiteral("an opened project does not show its class node");
    }
    // Runs for a refused file too, so the next input starts from the same point. The directory is
    // compared only afterwards, which covers what closing writes; a later problem replaces an
    // earlier one.
    form.btnCloseProjectClick(form.btnCloseProject);
    if (probe.FTable)
        problem = QStringLiteral("Close Project left the table open");
    if (DirectoryState(dir) != before)
        problem = QStringLiteral("opening changed the file or its directory");
    return problem;
}

std::optional<QString> UnitOfBytes(const QByteArray& bytes, const QString& dir) {
    const QString path = dir + QStringLiteral("/Fuzz.DB");
    for (const QString& name : QDir(dir).entryList(QDir::Files | QDir::Hidden))
        QFile::remove(dir + u'/' + name);
    if (!WriteAll(path, bytes))
        return QStringLiteral("cannot write ") + path;
    const auto before = DirectoryState(dir);
    const TUnitOutput out = ProjectUnit(path, false);
    // Success and failure have separate tests: "unit A; ... end." with trailing blank lines
    // passes, while an error text that is empty or holds a line break does not.
    if (out.Ok ? !out.Text.startsWith("unit ") || !out.Text.trimmed().endsWith("end.")
               : out.Error.isEmpty() || out.Error.contains(u'\n'))
        return QStringLiteral("neither a unit nor one line of error: ") +
               (out.Ok ? QString::fromUtf8(out.Text.left(200)) : out.Error);
    if (DirectoryState(dir) != before)
        return QStringLiteral("--unit changed the file or its directory");
    return std::nullopt;
}
