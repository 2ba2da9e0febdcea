// How Kiv2 scales, each figure beside the physical floor it is held against: a post against one
// write and fsync of a record-sized block on the same file system, opening a project against
// one raw SQLite pass over its rows, and the start against nothing but a process.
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
#include <QUrl>
#include <QWindow>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <vector>

#include <fcntl.h>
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

QString CopyOf(const QString& path, const QTemporaryDir& dir) {
    const QString copy = dir.path() + QStringLiteral("/Copy.DB");
    QFile::remove(copy);
    QFile::copy(path, copy);
    return copy;
}

void Counts(benchmark::internal::Benchmark* b) {
    b->Arg(100)->Arg(1000)->Arg(10000);
}

// ---- Floors

// The physical cost of a durable post: one write of a log frame (a 4 KiB page and its header)
// and one fsync, appended to a file that restarts from its beginning as the engine's log does.
void BM_FloorWriteFsync(benchmark::State& state) {
    QTemporaryDir dir;
    const QByteArray name = QFile::encodeName(dir.path() + QStringLiteral("/floor"));
    const int fd = ::open(name.constData(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    const QByteArray block(4096 + 24, 'k');
    off_t at = 0;
    for (auto _ : state) {
        if (::pwrite(fd, block.constData(), static_cast<size_t>(block.size()), at) != block.size())
            state.SkipWithError("write failed");
        if (::fsync(fd) != 0)
            state.SkipWithError("fsync failed");
        at = at > 4 * 1024 * 1024 ? 0 : at + block.size();
    }
    ::close(fd);
}
BENCHMARK(BM_FloorWriteFsync)->Unit(benchmark::kMicrosecond);

// The same with fdatasync, which the engine syncs its log with: the file's times are not
// flushed with the data.
void BM_FloorWriteFdatasync(benchmark::State& state) {
    QTemporaryDir dir;
    const QByteArray name = QFile::encodeName(dir.path() + QStringLiteral("/floor"));
    const int fd = ::open(name.constData(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    const QByteArray block(4096 + 24, 'k');
    off_t at = 0;
    for (auto _ : state) {
        if (::pwrite(fd, block.constData(), static_cast<size_t>(block.size()), at) != block.size())
            state.SkipWithError("write failed");
        if (::fdatasync(fd) != 0)
            state.SkipWithError("fdatasync failed");
        at = at > 4 * 1024 * 1024 ? 0 : at + block.size();
    }
    ::close(fd);
}
BENCHMARK(BM_FloorWriteFdatasync)->Unit(benchmark::kMicrosecond);

// The true floor of a post: a record's worth of bytes (200) written over a block already on
// disk, and fdatasync. The file keeps its size, so the sync carries the data alone, no
// metadata; in the temporary directory the projects are written in.
void BM_FloorOverwriteFdatasync(benchmark::State& state) {
    QTemporaryDir dir;
    const QByteArray name = QFile::encodeName(dir.path() + QStringLiteral("/floor"));
    const int fd = ::open(name.constData(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    const QByteArray page(4096, 'p');
    if (fd < 0)
        return state.SkipWithError("cannot create the file");
    if (::pwrite(fd, page.constData(), static_cast<size_t>(page.size()), 0) != page.size() ||
        ::fsync(fd) != 0) {
        ::close(fd);
        return state.SkipWithError("cannot lay the block down");
    }
    QByteArray record(200, 'r');
    int i = 0;
    for (auto _ : state) {
        record[0] = static_cast<char>('a' + ++i % 26); // not the same bytes each time
        if (::pwrite(fd, record.constData(), static_cast<size_t>(record.size()), 0) !=
            record.size())
            state.SkipWithError("write failed");
        if (::fdatasync(fd) != 0)
            state.SkipWithError("fdatasync failed");
    }
    ::close(fd);
}
BENCHMARK(BM_FloorOverwriteFdatasync)->Unit(benchmark::kMicrosecond);

// The engine's own insert, the floor of a post's table share: one plain INSERT of a row of the
// declaration shape through the C API, in a transaction of its own, into a copy of the same
// project of 10,000 opened with the project's pragmas (its log and a full sync).
void BM_FloorSqliteInsert(benchmark::State& state) {
    QTemporaryDir dir;
    const QString path = CopyOf(SyntheticProjectFile(10000), dir);
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(QFile::encodeName(path).constData(), &db,
                        SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr) != SQLITE_OK ||
        sqlite3_exec(db, "PRAGMA journal_mode=WAL", nullptr, nullptr, nullptr) != SQLITE_OK ||
        sqlite3_exec(db, "PRAGMA synchronous=FULL", nullptr, nullptr, nullptr) != SQLITE_OK) {
        sqlite3_close(db);
        return state.SkipWithError("cannot open the copy");
    }
    sqlite3_stmt* insert = nullptr;
    sqlite3_prepare_v2(db,
                       "INSERT INTO declarations (Parent, ParentKey, ImgIndex, DeclareType, Desc, "
                       "Name, Parameters, DataType, DefaultValue, MsgConstant, Declaration, Code) "
                       "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12)",
                       -1, &insert, nullptr);
    int i = 0;
    for (auto _ : state) {
        const QByteArray name = QStringLiteral("Posted%1").arg(++i).toUtf8();
        const QByteArray desc = name + ";";
        const QByteArray declaration = "procedure " + name + ";";
        const QByteArray code = "procedure TBig." + name + ";\r\nbegin\r\nend;\r\n";
        sqlite3_bind_int(insert, 1, 8);
        sqlite3_bind_int(insert, 2, 0);
        sqlite3_bind_int(insert, 3, img::WriteMember);
        sqlite3_bind_int(insert, 4, dtMethod);
        sqlite3_bind_text(insert, 5, desc.constData(), static_cast<int>(desc.size()),
                          SQLITE_TRANSIENT);
        sqlite3_bind_text(insert, 6, name.constData(), static_cast<int>(name.size()),
                          SQLITE_TRANSIENT);
        for (int empty : {7, 8, 9})
            sqlite3_bind_text(insert, empty, "", 0, SQLITE_STATIC);
        sqlite3_bind_int(insert, 10, 0);
        sqlite3_bind_text(insert, 11, declaration.constData(), static_cast<int>(declaration.size()),
                          SQLITE_TRANSIENT);
        sqlite3_bind_text(insert, 12, code.constData(), static_cast<int>(code.size()),
                          SQLITE_TRANSIENT);
        if (sqlite3_step(insert) != SQLITE_DONE) // its own transaction, as the engine opens one
            state.SkipWithError(sqlite3_errmsg(db));
        sqlite3_reset(insert);
    }
    sqlite3_finalize(insert);
    sqlite3_close(db);
}
BENCHMARK(BM_FloorSqliteInsert)->Unit(benchmark::kMicrosecond);

// One raw pass over the same rows through the engine's C API, every column read.
void BM_FloorRawSqlitePass(benchmark::State& state) {
    const QString path = SyntheticProjectFile(static_cast<int>(state.range(0)));
    sqlite3* db = nullptr;
    sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr);
    for (auto _ : state) {
        sqlite3_stmt* s = nullptr;
        sqlite3_prepare_v2(db, "SELECT * FROM declarations ORDER BY Parent, Key", -1, &s, nullptr);
        qint64 sum = 0;
        while (sqlite3_step(s) == SQLITE_ROW) {
            for (int i = 0; i < 13; ++i) {
                if (sqlite3_column_type(s, i) == SQLITE_TEXT)
                    sum += sqlite3_column_bytes(s, i);
                else
                    sum += sqlite3_column_int64(s, i);
            }
        }
        sqlite3_finalize(s);
        benchmark::DoNotOptimize(sum);
    }
    sqlite3_close(db);
}
BENCHMARK(BM_FloorRawSqlitePass)->Apply(Counts)->Unit(benchmark::kMillisecond);

// The engine's scan in Key order, the floor of OpenDB: the file opened as the table opens a
// project with no log beside it (read-only and immutable), its columns selected by name in
// Key order and every one read as the table reads it, an integer as an integer and a text as
// its bytes.
void BM_FloorSqliteScanByKey(benchmark::State& state) {
    const QString path = SyntheticProjectFile(static_cast<int>(state.range(0)));
    const QByteArray uri = QUrl::fromLocalFile(path).toEncoded() + "?immutable=1";
    for (auto _ : state) {
        sqlite3* db = nullptr;
        sqlite3_open_v2(uri.constData(), &db,
                        SQLITE_OPEN_READONLY | SQLITE_OPEN_URI | SQLITE_OPEN_NOMUTEX, nullptr);
        sqlite3_stmt* s = nullptr;
        sqlite3_prepare_v2(db,
                           "SELECT \"Key\", \"Parent\", \"ParentKey\", \"ImgIndex\", "
                           "\"DeclareType\", \"Desc\", \"Name\", \"Parameters\", \"DataType\", "
                           "\"DefaultValue\", \"MsgConstant\", \"Declaration\", \"Code\" FROM "
                           "\"declarations\" ORDER BY \"Key\"",
                           -1, &s, nullptr);
        qint64 sum = 0;
        qint64 rows = 0;
        while (sqlite3_step(s) == SQLITE_ROW) {
            ++rows;
            for (int i = 0; i < 13; ++i) {
                switch (sqlite3_column_type(s, i)) {
                case SQLITE_NULL:
                    break;
                case SQLITE_INTEGER:
                    sum += sqlite3_column_int64(s, i);
                    break;
                default:
                    sum += *sqlite3_column_text(s, i) + sqlite3_column_bytes(s, i);
                }
            }
        }
        sqlite3_finalize(s);
        sqlite3_close(db);
        if (rows != state.range(0))
            return state.SkipWithError("the scan did not read every record");
        benchmark::DoNotOptimize(sum);
    }
}
BENCHMARK(BM_FloorSqliteScanByKey)->Apply(Counts)->Arg(100000)->Unit(benchmark::kMillisecond);

// The floor below that: the whole file read from the page cache with read().
void BM_FloorReadFile(benchmark::State& state) {
    const QByteArray name =
        QFile::encodeName(SyntheticProjectFile(static_cast<int>(state.range(0))));
    const off_t size = QFileInfo(QFile::decodeName(name)).size();
    std::vector<char> buffer(static_cast<size_t>(size) + 1);
    for (auto _ : state) {
        const int fd = ::open(name.constData(), O_RDONLY | O_CLOEXEC);
        off_t got = 0;
        for (ssize_t n; (n = ::read(fd, buffer.data() + got, buffer.size() - got)) > 0;)
            got += n;
        ::close(fd);
        if (got != size)
            return state.SkipWithError("the file was not read whole");
        benchmark::DoNotOptimize(buffer.data());
    }
}
BENCHMARK(BM_FloorReadFile)->Apply(Counts)->Unit(benchmark::kMillisecond);

// What rebuilding the tree must do at the least beside reading the rows: a node for each record
// (caption, Key and image, as the wizard's nodes carry them), appended to four section folders
// under a class node, and the whole tree expanded. Taking the nodes down again is not timed.
void BM_FloorBuildItems(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    QTreeWidget tree;
    const QIcon icon = QIcon::fromTheme(QStringLiteral("folder"));
    for (auto _ : state) {
        auto* classNode = new QTreeWidgetItem(QStringList{QStringLiteral("TBig: TEdit")});
        tree.addTopLevelItem(classNode);
        QList<QTreeWidgetItem*> sections;
        for (int s = 0; s < 4; ++s) {
            auto* section = new QTreeWidgetItem(QStringList{QStringLiteral("Section")});
            QList<QTreeWidgetItem*> nodes;
            nodes.reserve(count / 4);
            for (int i = s; i < count; i += 4) {
                auto* node =
                    new QTreeWidgetItem(QStringList{QStringLiteral("Member%1: Integer;").arg(i)});
                node->setData(0, Qt::UserRole, i);
                node->setIcon(0, icon);
                nodes.append(node);
            }
            section->addChildren(nodes);
            sections.append(section);
        }
        classNode->addChildren(sections);
        tree.expandAll();
        state.PauseTiming();
        tree.clear();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_FloorBuildItems)->Apply(Counts)->Unit(benchmark::kMillisecond);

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
