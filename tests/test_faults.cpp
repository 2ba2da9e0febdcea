// A wizard killed in the middle of its writes, a disk that fills up and a directory that turns
// read-only under an open project: nothing posted is lost, nothing is half-written, and the
// project still opens.
#include "support/Probe.h"
#include "support/ProjectFixture.h"
#include "support/RecordDigest.h"
#include "support/ScriptedPrompter.h"
#include "support/SqlFile.h"

#include "platform/Table.h"
#include "wizard/CodeEditor.h"
#include "wizard/Fields.h"
#include "wizard/TreeNodes.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <map>
#include <optional>
#include <random>
#include <thread>

#include <sys/resource.h>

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
        QProcess writer;
        writer.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        writer.start(QStringLiteral(KIV2_POST_BURST), {path, QString::number(random())});
        ASSERT_TRUE(writer.waitForStarted(10000));
        QByteArray output;
        while (!output.contains("ready\n")) {
            ASSERT_TRUE(writer.waitForReadyRead(30000))
                << "the writer did not start: " << output.toStdString();
            output += writer.readAllStandardOutput();
        }
        std::this_thread::sleep_for(
            std::chrono::microseconds(std::uniform_int_distribution<int>(0, 60000)(random)));
        writer.kill();
        ASSERT_TRUE(writer.waitForFinished(10000));
        ASSERT_EQ(writer.exitStatus(), QProcess::CrashExit)
            << "the writer ended by itself: " << writer.readAllStandardOutput().toStdString();
        output += writer.readAllStandardOutput();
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

} // namespace
