// A wizard killed in the middle of its writes, a disk that fills up and a directory that turns
// read-only under an open project: nothing posted is lost, nothing is half-written, and the
// project still opens.
#include "support/ProjectFixture.h"
#include "support/RecordDigest.h"
#include "support/ScriptedPrompter.h"
#include "support/SqlFile.h"
#include "wizard/frmKiv.h"

#include "core/Fields.h"
#include "platform/Table.h"
#include "wizard/CodeEditor.h"
#include "wizard/TreeNodes.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <functional>
#include <map>
#include <optional>
#include <random>
#include <thread>

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <unistd.h>

namespace {

using Digests = std::map<int, QString>; // Key, digest

// Every record of the table file, opened as the next window would open it.
Digests ReadDigests(const QString& path) {
    TTable table;
    table.SetDatabaseName(QFileInfo(path).absolutePath() + QLatin1Char('/'));
    table.SetTableName(QFileInfo(path).fileName());
    table.Open();
    table.SetIndexName(fld::ParentIndex);
    Digests digests;
    for (table.First(); !table.Eof(); table.Next())
        digests[table.FieldByName(fld::Key).AsInteger()] = CurrentRecordDigest(table);
    return digests;
}

// What the killed writer had said of its writes: the records it saw posted, and the write it had
// begun without seeing it return.
struct Pending {
    QString Kind; // insert, edit, delete, new
    int Key = 0;
    QString Digest;
    Digests Before; // for new: the records of the file being replaced
};

struct KillStats {
    int Kills = 0;
    int InAWrite = 0;
    int InNewProject = 0;
};

// Follows the writer's lines; a failure names the line.
void Follow(const QList<QByteArray>& lines, Digests& known, std::optional<Pending>& pending) {
    for (const QByteArray& raw : lines) {
        const QString line = QString::fromUtf8(raw);
        const QStringList words = line.split(u' ');
        const QString& word = words.at(0);
        if (word == QLatin1String("error")) {
            ADD_FAILURE() << "the writer failed: " << line.toStdString();
        } else if (word == QLatin1String("begin")) {
            Pending p;
            p.Kind = words.value(1);
            if (p.Kind == QLatin1String("insert"))
                p.Digest = words.value(2);
            else if (p.Kind == QLatin1String("edit")) {
                p.Key = words.value(2).toInt();
                p.Digest = words.value(3);
            } else if (p.Kind == QLatin1String("delete"))
                p.Key = words.value(2).toInt();
            else
                p.Before = known;
            pending = p;
        } else if (word == QLatin1String("ok")) {
            ASSERT_TRUE(pending && pending->Digest == words.value(2)) << line.toStdString();
            known[words.value(1).toInt()] = words.value(2);
            pending.reset();
        } else if (word == QLatin1String("gone")) {
            known.erase(words.value(1).toInt());
            pending.reset();
        } else if (word == QLatin1String("new")) {
            known.clear();
            pending.reset();
        } else {
            ASSERT_EQ(word, QStringLiteral("ready")) << line.toStdString();
        }
    }
}

// The file after the kill against what the writer said: every record it saw posted is there as
// it was written, the one write in flight is there whole or not at all, and nothing else is.
void Check(const Digests& actual, const Digests& known, const std::optional<Pending>& pending) {
    if (pending && pending->Kind == QLatin1String("new")) {
        // New Project replaces the file: what is there is the old project (or a part of it that
        // is whole) or the new, empty one.
        for (const auto& [key, digest] : actual) {
            ASSERT_TRUE(pending->Before.count(key)) << "record " << key << " from nowhere";
            EXPECT_EQ(digest, pending->Before.at(key)) << "record " << key;
        }
        return;
    }
    for (const auto& [key, digest] : known) {
        const auto found = actual.find(key);
        if (pending && pending->Key == key && pending->Kind == QLatin1String("delete")) {
            if (found != actual.end()) {
                EXPECT_EQ(found->second, digest) << "record " << key;
            }
            continue;
        }
        ASSERT_NE(found, actual.end()) << "posted record " << key << " is lost";
        if (pending && pending->Key == key && pending->Kind == QLatin1String("edit")) {
            EXPECT_TRUE(found->second == digest || found->second == pending->Digest)
                << "record " << key << " is half-written";
        } else {
            EXPECT_EQ(found->second, digest) << "record " << key << " changed";
        }
    }
    int extra = 0;
    for (const auto& [key, digest] : actual) {
        if (known.count(key))
            continue;
        ++extra;
        ASSERT_TRUE(pending && pending->Kind == QLatin1String("insert"))
            << "record " << key << " was never written";
        EXPECT_EQ(digest, pending->Digest) << "record " << key << " is half-written";
    }
    EXPECT_LE(extra, 1);
}

// Starts a writer, waits for its "ready", lets it write for a while and kills it; output gets
// what it had printed. The test fails when it does not start or ends by itself.
void KillWriter(const QString& program, const QStringList& args, std::chrono::microseconds after,
                QByteArray& output) {
    QProcess writer;
    writer.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    writer.start(program, args);
    ASSERT_TRUE(writer.waitForStarted(10000));
    while (!output.contains("ready\n")) {
        ASSERT_TRUE(writer.waitForReadyRead(30000))
            << "the writer did not start: " << output.toStdString();
        output += writer.readAllStandardOutput();
    }
    std::this_thread::sleep_for(after);
    writer.kill();
    ASSERT_TRUE(writer.waitForFinished(10000));
    ASSERT_EQ(writer.exitStatus(), QProcess::CrashExit)
        << "the writer ended by itself: " << writer.readAllStandardOutput().toStdString();
    output += writer.readAllStandardOutput();
}

// Kills a writer that goes on posting through the window's writers, again and again at random
// moments, on one file. Four shards of 50 kills run side by side.
class KilledWriterTest : public ::testing::TestWithParam<int> {};

TEST_P(KilledWriterTest, EveryPostThatReturnedSurvivesAKill) {
    QTemporaryDir dir;
    const QString path = dir.path() + QStringLiteral("/Burst ü.DB");
    std::mt19937 random(static_cast<unsigned>(1500 + GetParam()));
    Digests known;
    KillStats stats;
    for (int round = 0; round < 50; ++round) {
        SCOPED_TRACE(round);
        const QStringList args{path, QString::number(random())};
        QByteArray output;
        KillWriter(QStringLiteral(KIV2_POST_BURST), args,
                   std::chrono::microseconds(std::uniform_int_distribution<int>(0, 60000)(random)),
                   output);
        if (HasFatalFailure())
            return;
        // Only whole lines: the writer may have died in the middle of one.
        QList<QByteArray> lines = output.left(output.lastIndexOf('\n')).split('\n');

        std::optional<Pending> pending;
        Follow(lines, known, pending);
        if (HasFatalFailure())
            return;
        ++stats.Kills;
        if (pending) {
            ++stats.InAWrite;
            if (pending->Kind == QLatin1String("new"))
                ++stats.InNewProject;
        }
        Digests actual;
        try {
            actual = ReadDigests(path);
        } catch (const EDatabaseError& e) {
            FAIL() << "the file does not open after the kill: " << e.what();
        }
        Check(actual, known, pending);
        if (HasFailure())
            return;
        known = actual;
    }
    std::cout << "[          ] " << stats.Kills << " kills, " << stats.InAWrite
              << " in the middle of a write, " << stats.InNewProject << " of them in New Project, "
              << known.size() << " records at the end\n";
    EXPECT_GT(stats.InAWrite, 0) << "no kill met a write";
}

INSTANTIATE_TEST_SUITE_P(Shards, KilledWriterTest, ::testing::Range(0, 4));

// Kills a wizard again and again in the middle of Add Property, which writes the property, its
// field, its two accessors and its default into the constructor: each property the file holds
// has all of them, and no part of one is there without the rest.
TEST(KilledCommandTest, ACommandsRecordsSurviveAKillTogetherOrNotAtAll) {
    QTemporaryDir dir;
    const QString path = dir.path() + QStringLiteral("/Command ü.DB");
    std::mt19937 random(2600);
    int properties = 0;
    for (int round = 0; round < 100; ++round) {
        SCOPED_TRACE(round);
        QByteArray output;
        KillWriter(QStringLiteral(KIV2_COMMAND_BURST), {path},
                   std::chrono::microseconds(std::uniform_int_distribution<int>(0, 40000)(random)),
                   output);
        if (HasFatalFailure())
            return;

        TTable table;
        table.SetDatabaseName(dir.path() + u'/');
        table.SetTableName(QFileInfo(path).fileName());
        table.Open();
        table.SetIndexName(fld::ParentIndex);
        std::map<int, QString> owners;         // property Key -> name
        std::map<int, QStringList> dependants; // owner Key -> its records' names
        QString constructor;
        for (table.First(); !table.Eof(); table.Next()) {
            const TDecRecord r = CurrentDecRecord(table);
            if (r.DeclareType == dtProperty)
                owners[r.Key] = r.Name;
            else if (r.ParentKey > 0)
                dependants[r.ParentKey] << r.Name;
            if (r.DeclareType == dtConstructor)
                constructor = r.Code;
        }
        for (const auto& [key, names] : dependants)
            ASSERT_TRUE(owners.count(key)) << names.join(u' ').toStdString() << " without "
                                           << "their property";
        for (const auto& [key, name] : owners) {
            QStringList expected{QStringLiteral("F") + name, QStringLiteral("Get") + name,
                                 QStringLiteral("Set") + name};
            QStringList found = dependants[key];
            found.sort();
            ASSERT_EQ(found, expected) << name.toStdString() << " is half-written";
            ASSERT_TRUE(
                constructor.contains(QStringLiteral("  F") + name + QStringLiteral(" := 1;\r\n")))
                << name.toStdString() << " has no default";
        }
        properties = static_cast<int>(owners.size());
    }
    std::cout << "[          ] " << properties << " properties at the end\n";
    EXPECT_GT(properties, 0);
}

// A project whose writer was killed keeps its latest records in the log beside the file. New
// Project over it removes that log before it renames the new file into place; a crash between
// the two must leave the old project whole, so the log goes into the file first. The rename is
// made to fail (the old file is a mount point) to stop it there.
TEST(ReplacedProjectTest, AProjectLeftWithItsLogIsWholeWhenItsReplacementStopsHalfway) {
    QTemporaryDir dir;
    const QString live = dir.path() + QStringLiteral("/Live.DB");
    const QString old = dir.path() + QStringLiteral("/Old.DB");
    const QString expected = dir.path() + QStringLiteral("/Expected.DB");
    {
        TTable table;
        table.SetDatabaseName(dir.path() + QLatin1Char('/'));
        table.SetTableName(QStringLiteral("Live.DB"));
        table.CreateTable();
        table.Open();
        for (int i = 0; i < 5; ++i) {
            table.Insert();
            table.FieldByName(fld::Parent).SetAsInteger(0);
            table.FieldByName(fld::ImgIndex).SetAsInteger(img::Field);
            table.FieldByName(fld::Desc).SetAsString(QStringLiteral("Posted %1").arg(i));
            table.Post();
        }
        // The file and its log as a killed writer leaves them.
        for (const QString& to : {old, expected}) {
            ASSERT_TRUE(QFile::copy(live, to));
            ASSERT_TRUE(QFile::copy(live + QStringLiteral("-wal"), to + QStringLiteral("-wal")));
        }
    }
    const Digests posted = ReadDigests(expected);
    ASSERT_EQ(posted.size(), 5u);

    const QByteArray name = QFile::encodeName(old);
    if (::mount(name.constData(), name.constData(), "none", MS_BIND, nullptr) != 0)
        GTEST_SKIP() << "cannot mount a file over itself here";
    TTable replacement;
    replacement.SetDatabaseName(dir.path() + QLatin1Char('/'));
    replacement.SetTableName(QStringLiteral("Old.DB"));
    EXPECT_THROW(replacement.CreateTable(), EDatabaseError);
    ASSERT_EQ(::umount2(name.constData(), MNT_DETACH), 0);
    EXPECT_EQ(ReadDigests(old), posted);
}

// ---- A write that fails under an open project

Digests TableDigests(TTable& table) {
    Digests digests;
    for (table.First(); !table.Eof(); table.Next())
        digests[table.FieldByName(fld::Key).AsInteger()] = CurrentRecordDigest(table);
    return digests;
}

void OpenProject(TfrmMain& form, const QString& path) {
    ScopedPrompter prompts;
    prompts->AnswerOpenFile(path);
    form.btnOpenClick(form.btnOpen);
    ASSERT_TRUE(form.State().FTable) << prompts->Texts().join(u'|').toStdString();
    ASSERT_EQ(prompts->Count(), 1) << prompts->Texts().join(u'|').toStdString();
}

// Root is kept out of a directory by the immutable attribute, anyone else by its permissions.
bool SetDirectoryWritable(const QString& dir, bool writable) {
    if (geteuid() != 0) {
        return QFile::setPermissions(
            dir, QFileDevice::ReadOwner | QFileDevice::ExeOwner |
                     (writable ? QFileDevice::WriteOwner : QFileDevice::Permissions()));
    }
    const int fd = ::open(QFile::encodeName(dir).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return false;
    int flags = 0;
    bool done = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
    if (done) {
        flags = writable ? (flags & ~FS_IMMUTABLE_FL) : (flags | FS_IMMUTABLE_FL);
        done = ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
    }
    ::close(fd);
    return done;
}

// Fills the file system that holds dir up to the last byte.
void FillUp(const QString& dir) {
    const QByteArray name = QFile::encodeName(dir + QStringLiteral("/filler"));
    const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    ASSERT_GE(fd, 0);
    const QByteArray block(4096, 'x');
    while (::write(fd, block.constData(), static_cast<size_t>(block.size())) > 0) {
    }
    while (::write(fd, "x", 1) > 0) {
    }
    ::close(fd);
}

// The ways a disk refuses a write: full (a small memory file system, where the system lets this
// user mount one), a file-size limit that stops the log from growing (the same refusal, injected
// in this process), and a directory that turned read-only after the project was opened, so that
// the engine cannot make its log beside the file.
struct Fault {
    const char* What;
    bool OwnFileSystem; // the project is made on a file system of its own
    bool Reopen;        // the project is opened afresh before the fault, with no log yet
    std::function<bool(const QString& dir, const QString& path)> Arm; // false: cannot be done
    std::function<void(const QString& dir)> Disarm;
    const char* Message; // the engine's message
};

// The wizard's writers: a declaration added, and the code of one saved from the editor.
struct Writer {
    const char* What;
    std::function<void(TfrmMain&)> Write;
};

class WriteFailureTest : public ::testing::Test {
protected:
    void TearDown() override {
        if (FMounted)
            ::umount2(QFile::encodeName(FMounted->path()).constData(), MNT_DETACH);
    }
    std::unique_ptr<QTemporaryDir> FMounted;
};

TEST_F(WriteFailureTest, ARefusedWriteShowsTheEngineMessageAndLosesNothing) {
    rlimit saved{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
    const Fault faults[] = {
        {"full disk", true, false,
         [](const QString& dir, const QString&) {
             FillUp(dir);
             return true;
         },
         [](const QString& dir) { QFile::remove(dir + QStringLiteral("/filler")); },
         "database or disk is full"},
        {"file size limit", false, false,
         [&](const QString&, const QString& path) {
             std::signal(SIGXFSZ, SIG_IGN);
             rlimit limit = saved;
             limit.rlim_cur = static_cast<rlim_t>(QFileInfo(path + QStringLiteral("-wal")).size());
             return ::setrlimit(RLIMIT_FSIZE, &limit) == 0;
         },
         [&](const QString&) {
             ::setrlimit(RLIMIT_FSIZE, &saved);
             std::signal(SIGXFSZ, SIG_DFL);
         },
         "disk I/O error"},
        {"read-only directory", false, true,
         [](const QString& dir, const QString&) { return SetDirectoryWritable(dir, false); },
         [](const QString& dir) { SetDirectoryWritable(dir, true); }, "unable to open"},
    };
    const Writer writers[] = {
        {"add",
         [](TfrmMain& form) {
             TDecRecord r;
             r.ImgIndex = img::WriteMember;
             r.DeclareType = dtMethod;
             r.Name = QStringLiteral("Refused");
             r.Desc = QStringLiteral("Refused;");
             r.Declaration = QStringLiteral("procedure Refused;");
             r.Code = QString(6000, QLatin1Char('x'));
             EXPECT_FALSE(form.AddDecNode(SectionNode(form, 2), r));
         }},
        {"code save",
         [](TfrmMain& form) {
             TTreeNode* create = FindNode(*form.tvExplore, QStringLiteral("Create; override;"));
             ASSERT_TRUE(create);
             form.tvExplore->setCurrentItem(create);
             form.memoCode->SetCodeText(QString(6000, QLatin1Char('y')));
             form.SaveCodeChanges(form.btnSaveChanges);
         }},
    };
    for (const Fault& fault : faults) {
        for (const Writer& writer : writers) {
            SCOPED_TRACE(std::string(fault.What) + ", " + writer.What);
            QTemporaryDir temp;
            QString dir = temp.path() + QStringLiteral("/Comp ü");
            ASSERT_TRUE(QDir().mkpath(dir));
            if (fault.OwnFileSystem) {
                FMounted = std::make_unique<QTemporaryDir>();
                dir = FMounted->path();
                if (::mount("tmpfs", QFile::encodeName(dir).constData(), "tmpfs", 0, "size=1m") !=
                    0) {
                    std::cout << "[  SKIPPED ] " << fault.What << ": cannot mount a file system\n";
                    FMounted.reset();
                    continue;
                }
            }
            const QString path = dir + QStringLiteral("/Fault.DB");
            {
                TfrmMain form;
                OpenNewTable(form, path);
                WriteNewProjectTree(form, QStringLiteral("TMyEdit"), QStringLiteral("TEdit"));
                if (fault.Reopen)
                    OpenProject(form, path);
                if (HasFatalFailure())
                    return;
                TTable& table = *form.State().FTable;
                const Digests before = TableDigests(table);
                const QStringList tree = TreeDump(*form.tvExplore);

                ASSERT_TRUE(fault.Arm(dir, path)) << "cannot set the fault up";
                ScopedPrompter prompts;
                writer.Write(form);
                fault.Disarm(dir);
                ASSERT_EQ(prompts->Count(), 1) << prompts->Texts().join(u'|').toStdString();
                EXPECT_EQ(prompts->Last().Kind, PromptKind::Error);
                EXPECT_TRUE(prompts->Last().Text.contains(QString::fromUtf8(fault.Message)) &&
                            prompts->Last().Text.contains(path))
                    << prompts->Last().Text.toStdString();
                EXPECT_EQ(TableDigests(table), before) << "the refused record is kept";
                EXPECT_EQ(TreeDump(*form.tvExplore), tree);

                // Once the disk takes writes again, so does the project; and it opens with all
                // that was posted before.
                TDecRecord later;
                later.ImgIndex = img::Field;
                later.Name = QStringLiteral("FLater");
                later.Desc = QStringLiteral("FLater: Integer;");
                EXPECT_TRUE(form.AddDecNode(SectionNode(form, 0), later));
                const Digests after = TableDigests(table);
                EXPECT_EQ(after.size(), before.size() + 1);
                form.CloseDB();
                OpenProject(form, path);
                if (HasFatalFailure())
                    return;
                EXPECT_EQ(TableDigests(*form.State().FTable), after);
                form.CloseDB();
            }
            if (FMounted) {
                EXPECT_EQ(::umount(QFile::encodeName(dir).constData()), 0);
                FMounted.reset();
            }
        }
    }
}

} // namespace
