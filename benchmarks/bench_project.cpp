// How Kiv2 scales, each figure beside the physical floor it is held against (bench_floors.cpp):
// a post against one write and fdatasync on the same file system, opening a project against
// SQLite's own scan of its rows, and the start against nothing but a process.
// docs/performance.md gives the figures; scripts/bench.sh runs them all.
#include "SyntheticProject.h"

#include "core/PascalParser.h"

#include "support/MemberScripts.h"
#include "support/ProjectFixture.h"
#include "support/PropertyScript.h"
#include "support/ScriptedModal.h"

#include "core/Fields.h"
#include "core/Project.h"
#include "dialogs/AddMethod.h"
#include "host/HostExperts.h"
#include "host/HostServices.h"
#include "host/HostWindow.h"
#include "platform/Prompts.h"
#include "platform/Table.h"
#include "platform/TypInfo.h"
#include "wizard/CodeEditor.h"
#include "wizard/TreeNodes.h"
#include "wizard/frmKiv.h"

#include <QApplication>
#include <QComboBox>
#include <QCoreApplication>
#include <QEvent>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <QWindow>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

namespace {

// Answers the open dialog with the path given last and counts every box, which no benchmark
// may show.
class BenchPrompter : public TPrompter {
public:
    void ErrorBox(const QString& text) override { Fail(text); }
    void ShowMessage(const QString& text, const QString& detail) override {
        Fail(text + QStringLiteral(": ") + detail);
    }
    TModalResult Confirm(const QString&, bool, TModalResult) override { return Answer; }
    std::optional<QString> OpenFile(const TOpenFileRequest&) override { return Path; }
    std::optional<QString> SelectDirectory(const TDirectoryRequest&) override {
        return std::nullopt;
    }
    std::optional<TFontChoice> ChooseFont(const TFontChoice&) override { return std::nullopt; }
    std::optional<QColor> ChooseColor(const QColor&) override { return std::nullopt; }
    QString Path;
    TModalResult Answer = mrNo; // to every question

private:
    static void Fail(const QString& text) {
        std::fprintf(stderr, "unexpected box: %s\n", text.toUtf8().constData());
        std::exit(1);
    }
};

BenchPrompter* Prompts = nullptr;

std::unique_ptr<TTable> OpenTable(const QString& path) {
    auto table = std::make_unique<TTable>();
    const int slash = static_cast<int>(path.lastIndexOf(u'/'));
    table->SetDatabaseName(path.left(slash + 1));
    table->SetTableName(path.mid(slash + 1));
    table->Open();
    table->SetIndexName(fld::ParentIndex);
    return table;
}

// ---- The table

void BM_Post(benchmark::State& state) {
    QTemporaryDir dir;
    const QString path = CopyOf(SyntheticProjectFile(10000), dir);
    TfrmMain form;
    Prompts->Path = path;
    form.btnOpenClick(form.btnOpen);
    TTreeNode* folder = SectionNode(form, 2);
    int i = 0;
    for (auto _ : state) {
        TDecRecord r;
        r.ImgIndex = img::WriteMember;
        r.DeclareType = dtMethod;
        r.Name = QStringLiteral("Posted%1").arg(++i);
        r.Desc = r.Name + QStringLiteral(";");
        r.Declaration = QStringLiteral("procedure %1;").arg(r.Name);
        r.Code = QStringLiteral("procedure TBig.%1;\r\nbegin\r\nend;\r\n").arg(r.Name);
        benchmark::DoNotOptimize(form.AddDecNode(folder, r));
    }
}
BENCHMARK(BM_Post)->Unit(benchmark::kMicrosecond);

// The table's share of a post: the record inserted and posted, with no window around it.
void BM_PostTableShare(benchmark::State& state) {
    QTemporaryDir dir;
    auto table = OpenTable(CopyOf(SyntheticProjectFile(10000), dir));
    int i = 0;
    for (auto _ : state) {
        const QString name = QStringLiteral("Posted%1").arg(++i);
        table->Insert();
        table->FieldByName(fld::Parent).SetAsInteger(8);
        table->FieldByName(fld::ParentKey).SetAsInteger(0);
        table->FieldByName(fld::ImgIndex).SetAsInteger(img::WriteMember);
        table->FieldByName(fld::DeclareType).SetAsInteger(dtMethod);
        table->FieldByName(fld::Name).SetAsString(name);
        table->FieldByName(fld::Desc).SetAsString(name + QStringLiteral(";"));
        table->FieldByName(fld::Declaration).SetAsString(QStringLiteral("procedure %1;").arg(name));
        table->FieldByName(fld::Code).SetAsString(
            QStringLiteral("procedure TBig.%1;\r\nbegin\r\nend;\r\n").arg(name));
        table->Post();
    }
}
BENCHMARK(BM_PostTableShare)->Unit(benchmark::kMicrosecond);

// The share of a post that is not the table's: the new record's code shown in the editor, as
// every add shows it.
void BM_PostEditorShare(benchmark::State& state) {
    TfrmMain form;
    int i = 0;
    for (auto _ : state)
        form.memoCode->SetCodeText(
            QStringLiteral("procedure TBig.Posted%1;\r\nbegin\r\nend;\r\n").arg(++i));
}
BENCHMARK(BM_PostEditorShare)->Unit(benchmark::kMicrosecond);

void BM_OpenDB(benchmark::State& state) {
    const QString path = SyntheticProjectFile(static_cast<int>(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(OpenTable(path)->RecordCount());
}
BENCHMARK(BM_OpenDB)->Apply(Counts)->Unit(benchmark::kMillisecond);

void BM_NinePasses(benchmark::State& state) {
    auto table = OpenTable(SyntheticProjectFile(static_cast<int>(state.range(0))));
    TField& parent = table->FieldByName(fld::Parent);
    for (auto _ : state) {
        int seen = 0;
        for (int pass = 0; pass < 9; ++pass) {
            for (table->First(); !table->Eof(); table->Next())
                seen += parent.AsInteger() == 7 ? 1 : 0;
        }
        benchmark::DoNotOptimize(seen);
    }
}
BENCHMARK(BM_NinePasses)->Apply(Counts)->Arg(100000)->Unit(benchmark::kMillisecond);

void BM_RestoreTree(benchmark::State& state) {
    TfrmMain form;
    Prompts->Path = SyntheticProjectFile(static_cast<int>(state.range(0)));
    form.btnOpenClick(form.btnOpen);
    for (auto _ : state)
        form.RestoreTree();
}
BENCHMARK(BM_RestoreTree)->Apply(Counts)->Unit(benchmark::kMillisecond);

// ---- In a shown window, up to its drawing

// Only a platform that paints to a screen (xcb under an X server) lays the tree out and draws
// it as a user sees it; offscreen, the figures of the drawn benchmarks say they are not drawn.
bool DrawnOnScreen() {
    return QGuiApplication::platformName() == QStringLiteral("xcb");
}

void LabelDrawn(benchmark::State& state) {
    if (!DrawnOnScreen())
        state.SetLabel("not drawn: platform " + QGuiApplication::platformName().toStdString());
}

// Counts the paints of a widget.
class TPaintCounter : public QObject {
public:
    explicit TPaintCounter(QWidget* widget) : FWidget(widget) { widget->installEventFilter(this); }
    ~TPaintCounter() override { FWidget->removeEventFilter(this); }
    TPaintCounter(const TPaintCounter&) = delete;
    TPaintCounter& operator=(const TPaintCounter&) = delete;
    int Paints = 0;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == FWidget && event->type() == QEvent::Paint)
            ++Paints;
        return false;
    }

private:
    QWidget* FWidget;
};

// Runs the events until the tree has been drawn since before, and on while each round still
// draws it again (a layout or a column width that waited for the paint asks for another). A
// change that asked for no paint is drawn once all the same.
void UntilDrawn(TfrmMain& form, TPaintCounter& paints) {
    const int before = paints.Paints;
    QCoreApplication::processEvents();
    if (paints.Paints == before)
        form.tvExplore->viewport()->repaint();
    for (int round = 0; round < 20; ++round) {
        const int seen = paints.Paints;
        QCoreApplication::processEvents();
        if (paints.Paints == seen)
            break;
    }
}

void ShowOnScreen(TfrmMain& form) {
    form.show();
    while (!form.windowHandle() || !form.windowHandle()->isExposed())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    QCoreApplication::processEvents();
}

// The whole Open Project command: the table, the tree, the inherited lists and the class node's
// selection. With drawn set the window is shown and the time runs until the tree is drawn with
// the project (the tree's layout and the width of its column wait for that). Closing again is
// not timed.
void RunOpenProject(benchmark::State& state, bool drawn) {
    TfrmMain form;
    std::optional<TPaintCounter> paints;
    if (drawn) {
        LabelDrawn(state);
        ShowOnScreen(form);
        paints.emplace(form.tvExplore->viewport());
    }
    Prompts->Path = SyntheticProjectFile(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        form.btnOpenClick(form.btnOpen);
        if (drawn)
            UntilDrawn(form, *paints);
        state.PauseTiming();
        form.btnCloseProjectClick(form.btnCloseProject);
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
}

void BM_OpenProject(benchmark::State& state) {
    RunOpenProject(state, false);
}
BENCHMARK(BM_OpenProject)->Apply(Counts)->Unit(benchmark::kMillisecond);

void BM_OpenProjectDrawn(benchmark::State& state) {
    RunOpenProject(state, true);
}
BENCHMARK(BM_OpenProjectDrawn)->Apply(Counts)->Arg(100000)->Unit(benchmark::kMillisecond);

// A copy of the project of 10,000 opened in a shown window, drawn and settled.
struct TDrawnProject {
    explicit TDrawnProject(benchmark::State& state)
        : Path(CopyOf(SyntheticProjectFile(10000), Dir)) {
        LabelDrawn(state);
        ShowOnScreen(Form);
        Prompts->Path = Path;
        Form.btnOpenClick(Form.btnOpen);
        Paints.emplace(Form.tvExplore->viewport());
        UntilDrawn(Form, *Paints);
    }
    // Selects node and lets the window draw that before the command is timed.
    void Select(TTreeNode* node) {
        Form.tvExplore->setCurrentItem(node);
        UntilDrawn(Form, *Paints);
    }
    QTemporaryDir Dir;
    QString Path;
    TfrmMain Form;
    std::optional<TPaintCounter> Paints;
};

// The dialogs are filled through their controls but not shown: what is timed is the command
// from the dialog's creation up to the main window drawn with its result.
void BM_AddPropertyDrawn(benchmark::State& state) {
    TDrawnProject p(state);
    TTable& table = *p.Form.State().FTable;
    int i = 0;
    for (auto _ : state) {
        state.PauseTiming();
        p.Select(SectionNode(p.Form, 3));
        ScopedModal modal;
        modal->ShowWindows(false);
        TPropInput in;
        in.Name = QStringLiteral("Drawn%1").arg(++i);
        in.Default = QStringLiteral("7");
        in.ReadMethod = true;
        in.WriteMethod = true;
        ScriptAddPropDialog(*modal, in);
        const int before = table.RecordCount();
        state.ResumeTiming();
        p.Form.btnNewPropClick(p.Form.btnNewProp);
        UntilDrawn(p.Form, *p.Paints);
        if (table.RecordCount() != before + 4)
            return state.SkipWithError("Add Property did not write its four records");
    }
}
BENCHMARK(BM_AddPropertyDrawn)->Unit(benchmark::kMillisecond);

void BM_AddMethodDrawn(benchmark::State& state) {
    TDrawnProject p(state);
    TTable& table = *p.Form.State().FTable;
    int i = 0;
    for (auto _ : state) {
        state.PauseTiming();
        p.Select(SectionNode(p.Form, 2));
        ScopedModal modal;
        modal->ShowWindows(false);
        const QString name = QStringLiteral("DrawnMethod%1").arg(++i);
        modal->Then<TfrmAddMethod>([&](TfrmAddMethod& dlg) {
            dlg.editMethodName->setText(name);
            dlg.cmbMethodType->setCurrentIndex(1); // a procedure
            dlg.editMethodParams->setText(QStringLiteral("const S: string"));
            dlg.btnOK->click();
            return ScriptedModal::Result(dlg);
        });
        const int before = table.RecordCount();
        state.ResumeTiming();
        p.Form.btnNewMethodClick(p.Form.btnNewMethod);
        UntilDrawn(p.Form, *p.Paints);
        if (table.RecordCount() != before + 1)
            return state.SkipWithError("Add Method did not write its record");
    }
}
BENCHMARK(BM_AddMethodDrawn)->Unit(benchmark::kMillisecond);

// Deletes the message handlers of the project one after the other, each with its constant
// under "Const/Var".
void BM_DeleteDeclarationDrawn(benchmark::State& state) {
    TDrawnProject p(state);
    Prompts->Answer = mrYes;
    TTable& table = *p.Form.State().FTable;
    int next = 2;
    for (auto _ : state) {
        state.PauseTiming();
        TTreeNode* folder = SectionNode(p.Form, 1);
        const QString prefix = QStringLiteral("WMAPP%1(").arg(next);
        next += 4;
        TTreeNode* handler = nullptr;
        for (int c = 0; c < folder->childCount() && !handler; ++c) {
            if (folder->child(c)->text(0).startsWith(prefix))
                handler = folder->child(c);
        }
        if (!handler) {
            Prompts->Answer = mrNo;
            return state.SkipWithError("no handler left to delete");
        }
        p.Select(handler);
        const int before = table.RecordCount();
        state.ResumeTiming();
        p.Form.btnDeleteClick(p.Form.btnDelete);
        UntilDrawn(p.Form, *p.Paints);
        if (table.RecordCount() != before - 2) {
            Prompts->Answer = mrNo;
            return state.SkipWithError("Delete did not take the handler and its constant");
        }
    }
    Prompts->Answer = mrNo;
}
BENCHMARK(BM_DeleteDeclarationDrawn)->Unit(benchmark::kMillisecond);

// ---- The add commands at 10,000 records

// The writes of Add Property with two accessors and a default: field, read and write accessor,
// property, and the constructor's rewrite.
void BM_AddPropertyWrites(benchmark::State& state) {
    QTemporaryDir dir;
    const QString path = CopyOf(SyntheticProjectFile(10000), dir);
    TfrmMain form;
    Prompts->Path = path;
    form.btnOpenClick(form.btnOpen);
    TWizardState& probe = form.State();
    int i = 0;
    for (auto _ : state) {
        const QString name = QStringLiteral("Added%1").arg(++i);
        TDecRecord field;
        field.ImgIndex = img::Field;
        field.Name = QStringLiteral("F") + name;
        field.Desc = field.Name + QStringLiteral(": Integer;");
        field.Declaration = field.Desc;
        form.AddDecNode(SectionNode(form, 0), field);
        TDecRecord read = field;
        read.ImgIndex = img::ReadMember;
        read.DeclareType = dtAReadMethod;
        read.Name = QStringLiteral("Get") + name;
        read.Code = QStringLiteral("function TBig.Get%1: Integer;\r\nbegin\r\n  Result := F%1;\r\n"
                                   "end;\r\n")
                        .arg(name);
        form.AddDecNode(SectionNode(form, 0), read);
        TDecRecord write = read;
        write.ImgIndex = img::WriteMember;
        write.DeclareType = dtAWriteMethod;
        write.Name = QStringLiteral("Set") + name;
        form.AddDecNode(SectionNode(form, 0), write);
        TDecRecord prop = field;
        prop.ImgIndex = img::Property;
        prop.DeclareType = dtProperty;
        prop.Name = name;
        prop.DefaultValue = QStringLiteral("7");
        form.AddDecNode(SectionNode(form, 3), prop);
        probe.FPropName = name;
        probe.FPropDefault = QStringLiteral("7");
        form.UpdateConstructor();
    }
}
BENCHMARK(BM_AddPropertyWrites)->Unit(benchmark::kMillisecond);

// The whole Add Property command as a user runs it: the dialog (filled through its controls),
// the duplicate scan, the four records and the constructor's rewrite, the folder sorted and the
// new node selected.
void BM_AddPropertyCommand(benchmark::State& state) {
    QTemporaryDir dir;
    const QString path = CopyOf(SyntheticProjectFile(10000), dir);
    TfrmMain form;
    Prompts->Path = path;
    form.btnOpenClick(form.btnOpen);
    TTable& table = *form.State().FTable;
    int i = 0;
    for (auto _ : state) {
        const int before = table.RecordCount();
        TPropInput in;
        in.Name = QStringLiteral("Command%1").arg(++i);
        in.Default = QStringLiteral("7");
        in.ReadMethod = true;
        in.WriteMethod = true;
        AddPropertyAsUser(form, 3, in);
        if (table.RecordCount() != before + 4)
            return state.SkipWithError("Add Property did not write its four records");
    }
}
BENCHMARK(BM_AddPropertyCommand)->Unit(benchmark::kMillisecond);

// The check of a new name against every declaration, as each add command makes it.
void BM_DuplicateScan(benchmark::State& state) {
    auto table = OpenTable(SyntheticProjectFile(10000));
    for (auto _ : state)
        benchmark::DoNotOptimize(DeclarationScan(*table, QStringLiteral("NotDeclared")));
}
BENCHMARK(BM_DuplicateScan)->Unit(benchmark::kMillisecond);

// ---- The unit

void BM_GetOutputCode(benchmark::State& state) {
    TfrmMain form;
    Prompts->Path = SyntheticProjectFile(static_cast<int>(state.range(0)));
    form.btnOpenClick(form.btnOpen);
    for (auto _ : state)
        benchmark::DoNotOptimize(form.GetOutputCode());
}
BENCHMARK(BM_GetOutputCode)->Apply(Counts)->Arg(100000)->Unit(benchmark::kMillisecond);

// Parsing the unit of a project of N records back into declarations and routine ranges.
void BM_ParseUnit(benchmark::State& state) {
    TfrmMain form;
    Prompts->Path = SyntheticProjectFile(static_cast<int>(state.range(0)));
    form.btnOpenClick(form.btnOpen);
    const QByteArray unit = form.GetOutputCode().toUtf8();
    for (auto _ : state) {
        const TParsedUnit parsed = ParsePascalUnit(unit);
        if (!parsed.Ok())
            return state.SkipWithError("the unit does not parse");
        benchmark::DoNotOptimize(parsed.Routines.size());
    }
    state.counters["bytes"] = static_cast<double>(unit.size());
}
BENCHMARK(BM_ParseUnit)->Apply(Counts)->Unit(benchmark::kMillisecond);

// kiv2 with arguments as a whole process, its output read through a pipe; the bytes it wrote,
// or -1 when it failed.
qint64 RunKiv2(const std::vector<const char*>& arguments) {
    static const QByteArray program = QFile::encodeName(QStringLiteral(KIV2_BINARY));
    std::vector<char*> argv{const_cast<char*>("kiv2")};
    for (const char* a : arguments)
        argv.push_back(const_cast<char*>(a));
    argv.push_back(nullptr);
    int pipeFds[2];
    if (::pipe(pipeFds) != 0)
        return -1;
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::dup2(pipeFds[1], 1);
        ::execv(program.constData(), argv.data());
        std::_Exit(127);
    }
    ::close(pipeFds[1]);
    char buffer[65536];
    qint64 bytes = 0;
    for (ssize_t n; (n = ::read(pipeFds[0], buffer, sizeof buffer)) > 0;)
        bytes += n;
    ::close(pipeFds[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? bytes : -1;
}

void BM_UnitCommand(benchmark::State& state) {
    const QByteArray project =
        QFile::encodeName(SyntheticProjectFile(static_cast<int>(state.range(0))));
    for (auto _ : state) {
        const qint64 bytes = RunKiv2({"--unit", project.constData()});
        if (bytes <= 0)
            return state.SkipWithError("kiv2 --unit failed");
        state.counters["bytes"] = static_cast<double>(bytes);
    }
}
BENCHMARK(BM_UnitCommand)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(100000)
    ->Iterations(10)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

// A bare start of the same program: kiv2 --version.
void BM_VersionCommand(benchmark::State& state) {
    for (auto _ : state) {
        if (RunKiv2({"--version"}) <= 0)
            return state.SkipWithError("kiv2 --version failed");
    }
}
BENCHMARK(BM_VersionCommand)->Iterations(10)->UseRealTime()->Unit(benchmark::kMillisecond);

// ---- The window

// The main window's creation with the catalogue loaded afresh, shown and drawn once.
void BM_MainWindowCreate(benchmark::State& state) {
    for (auto _ : state) {
        SetCatalogue(nullptr);
        SetCatalogue(std::make_unique<TTypeCatalogue>(TTypeCatalogue::LoadFile(ShippedCatalogue)));
        TfrmMain form;
        form.show();
        QCoreApplication::processEvents();
        benchmark::DoNotOptimize(form.isVisible());
    }
}
BENCHMARK(BM_MainWindowCreate)->Unit(benchmark::kMillisecond);

// The catalogue alone.
void BM_CatalogueLoad(benchmark::State& state) {
    for (auto _ : state)
        benchmark::DoNotOptimize(TTypeCatalogue::LoadFile(ShippedCatalogue).Classes().size());
}
BENCHMARK(BM_CatalogueLoad)->Unit(benchmark::kMillisecond);

// ---- The start, as a process of its own

qint64 NowNs() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// The child: the host's start up to its window on the screen, then the wizard's main window as
// the expert opens it. Prints the moments each was first drawn.
int StartupChild(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Kiv2"));
    THostExperts experts;
    THostWindow window(experts);
    THostServices services(window);
    experts.LoadPackage();
    window.show();
    while (!window.windowHandle() || !window.windowHandle()->isExposed())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    QCoreApplication::processEvents();
    const qint64 host = NowNs();
    auto* form = new TfrmMain(nullptr);
    form->show();
    while (!form->windowHandle() || !form->windowHandle()->isExposed())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    QCoreApplication::processEvents();
    const qint64 wizard = NowNs();
    std::printf("%lld %lld\n", static_cast<long long>(host), static_cast<long long>(wizard));
    std::fflush(stdout);
    std::_Exit(0); // what happens after the window is drawn is not part of the start
}

void RunStartup(benchmark::State& state, bool wizard) {
    for (auto _ : state) {
        int pipeFds[2];
        if (::pipe(pipeFds) != 0)
            return state.SkipWithError("no pipe");
        const qint64 start = NowNs();
        const pid_t pid = ::fork();
        if (pid == 0) {
            ::dup2(pipeFds[1], 1);
            ::execl("/proc/self/exe", "bench_project", "--startup-child",
                    static_cast<char*>(nullptr));
            std::_Exit(127);
        }
        ::close(pipeFds[1]);
        char buffer[128] = {};
        const ssize_t n = ::read(pipeFds[0], buffer, sizeof buffer - 1);
        ::close(pipeFds[0]);
        int status = 0;
        ::waitpid(pid, &status, 0);
        long long host = 0;
        long long shown = 0;
        if (n <= 0 || std::sscanf(buffer, "%lld %lld", &host, &shown) != 2)
            return state.SkipWithError("the child did not report");
        state.SetIterationTime(static_cast<double>((wizard ? shown : host) - start) / 1e9);
    }
}

void BM_StartToHostWindow(benchmark::State& state) {
    RunStartup(state, false);
}
BENCHMARK(BM_StartToHostWindow)->UseManualTime()->Iterations(20)->Unit(benchmark::kMillisecond);

void BM_StartToWizardWindow(benchmark::State& state) {
    RunStartup(state, true);
}
BENCHMARK(BM_StartToWizardWindow)->UseManualTime()->Iterations(20)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    // On an X server the drawn benchmarks are drawn (scripts/bench.sh runs them so); the others
    // are timed offscreen unless told otherwise.
    if (!std::getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QTemporaryDir config;
    if (!std::getenv("KIV2_CONFIG_DIR"))
        setenv("KIV2_CONFIG_DIR", config.path().toLocal8Bit().constData(), 1);
    if (argc > 1 && std::strcmp(argv[1], "--startup-child") == 0)
        return StartupChild(argc, argv);
    QApplication app(argc, argv);
    auto prompter = std::make_unique<BenchPrompter>();
    Prompts = prompter.get();
    SetPrompter(std::move(prompter));
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
