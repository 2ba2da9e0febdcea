// The physical floors the figures of bench_project.cpp are held against: what a post, an
// opening and a rebuild of the tree cost at the least on this machine, measured by the same
// run so that the load touches both alike (scripts/bench.sh interleaves them).
#include "SyntheticProject.h"

#include "core/DecType.h"
#include "core/ImageIndexes.h"

#include <QByteArray>
#include <QFile>
#include <QFileInfo>
#include <QIcon>
#include <QList>
#include <QStringList>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <QTreeWidgetItem>
#include <QUrl>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <vector>

#include <fcntl.h>
#include <unistd.h>

namespace {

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

} // namespace
