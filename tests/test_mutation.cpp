// A seeded, bounded mutation run of the two readers of what a user hands Kiv2: the catalogue
// loader and the window's Open Project. Each starts from a good input, breaks it in a few
// places, and feeds it in; a refusal is fine, a crash, a hang, a changed file or a project
// shown without its class is not. The inputs the libFuzzer targets found (tests/fuzz/corpus)
// are replayed as well.
#include "support/FileBytes.h"
#include "support/FuzzEntries.h"
#include "support/ProjectFixture.h"
#include "support/ScriptedPrompter.h"

#include "platform/Prompts.h"
#include "wizard/TreeNodes.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <random>

namespace {

class Mutator {
public:
    explicit Mutator(unsigned seed) : FRandom(seed) {}

    int Pick(int low, int high) { return std::uniform_int_distribution<int>(low, high)(FRandom); }

    // One to four changes of the kinds that reach deep into a reader: bits and bytes, ranges
    // removed, repeated and moved, the end cut off; for text also whole lines and words.
    QByteArray Mutate(QByteArray bytes, bool text, int pageSize = 0) {
        const int count = Pick(1, 4);
        for (int i = 0; i < count && !bytes.isEmpty(); ++i) {
            const int size = static_cast<int>(bytes.size());
            // In a file of pages, aim at the page headers now and then, where a reader decides
            // what the rest of the page is.
            int at = Pick(0, size - 1);
            if (pageSize > 0 && Pick(0, 2) == 0)
                at = std::min(size - 1, Pick(0, size / pageSize) * pageSize + Pick(0, 11));
            switch (Pick(0, text ? 9 : 6)) {
            case 0:
                bytes[at] = static_cast<char>(bytes[at] ^ (1 << Pick(0, 7)));
                break;
            case 1: {
                static const char interesting[] = {'\0', '\xFF', '\x7F', '\x80', '\n', ' ', ';',
                                                   ':',  ',',    '(',    ')',    '=',  '.', '#'};
                bytes[at] = interesting[Pick(0, sizeof interesting - 1)];
                break;
            }
            case 2:
                bytes.remove(at, Pick(1, 64));
                break;
            case 3: {
                const int from = Pick(0, size - 1);
                bytes.insert(at, bytes.mid(from, Pick(1, 64)));
                break;
            }
            case 4: {
                const QByteArray piece = bytes.mid(Pick(0, size - 1), Pick(1, 16));
                bytes.replace(at, piece.size(), piece);
                break;
            }
            case 5:
                bytes.truncate(at);
                break;
            case 6: // a big-endian field set to an extreme
                for (int b = 0; b < 4 && at + b < size; ++b)
                    bytes[at + b] = Pick(0, 1) ? '\xFF' : '\0';
                break;
            default:
                bytes = MutateLines(bytes);
                break;
            }
        }
        return bytes;
    }

private:
    std::mt19937 FRandom;

    QByteArray MutateLines(const QByteArray& bytes) {
        QList<QByteArray> lines = bytes.split('\n');
        const int n = static_cast<int>(lines.size());
        const int a = Pick(0, n - 1);
        const int b = Pick(0, n - 1);
        switch (Pick(0, 3)) {
        case 0:
            lines.swapItemsAt(a, b);
            break;
        case 1:
            lines.removeAt(a);
            break;
        case 2:
            lines.insert(a, lines.at(b));
            break;
        default: { // a word of one line put in the place of a word of another
            QList<QByteArray> to = lines.at(a).split(' ');
            const QList<QByteArray> from = lines.at(b).split(' ');
            to[Pick(0, static_cast<int>(to.size()) - 1)] =
                from.at(Pick(0, static_cast<int>(from.size()) - 1));
            lines[a] = to.join(' ');
            break;
        }
        }
        return lines.join('\n');
    }
};

QList<QByteArray> Corpus(const char* kind) {
    QList<QByteArray> inputs;
    const QDir dir(QStringLiteral(KIV2_FUZZ_CORPUS) + u'/' + QString::fromLatin1(kind));
    for (const QString& name : dir.entryList(QDir::Files, QDir::Name))
        inputs << ReadBytes(dir.filePath(name));
    return inputs;
}

TEST(MutationTest, TheCatalogueLoaderRefusesOrAcceptsEveryMutantWhole) {
    QTemporaryDir dir;
    const QByteArray shipped = ReadBytes(QStringLiteral(KIV2_SOURCE_DIR "/data/vcl.cat"));
    ASSERT_GT(shipped.size(), 10000);
    const int lines = static_cast<int>(shipped.count('\n'));
    Mutator mutator(15);
    int accepted = 0;
    const int runs = 1000;
    for (int run = 0; run < runs; ++run) {
        SCOPED_TRACE(run);
        // The shipped file whole now and then, a slice of its lines otherwise.
        QByteArray seed = shipped;
        if (run % 25 != 0) {
            const QList<QByteArray> all = shipped.split('\n');
            const int from = mutator.Pick(0, lines - 200);
            seed = all.mid(from, mutator.Pick(20, 200)).join('\n');
        }
        bool loaded = false;
        const auto problem = LoadCatalogueBytes(mutator.Mutate(seed, true), dir.path(), &loaded);
        ASSERT_FALSE(problem) << problem->toStdString();
        accepted += loaded ? 1 : 0;
    }
    const QList<QByteArray> corpus = Corpus("catalogue");
    EXPECT_FALSE(corpus.isEmpty()) << "no inputs in " KIV2_FUZZ_CORPUS "/catalogue";
    for (const QByteArray& input : corpus) {
        const auto problem = LoadCatalogueBytes(input, dir.path());
        EXPECT_FALSE(problem) << problem->toStdString();
    }
    std::cout << "[          ] " << accepted << " of " << runs << " mutants accepted\n";
    EXPECT_GT(accepted, 0);
    EXPECT_LT(accepted, runs);
}

TEST(MutationTest, OpenProjectAndTheUnitCommandRefuseOrReadEveryMutantAndChangeNothing) {
    QByteArray seed;
    {
        ProjectFixture project;
        for (int i = 0; i < 40; ++i) {
            TDecRecord r;
            r.ImgIndex = i % 2 ? img::WriteMember : img::Field;
            r.Name = QStringLiteral("Member%1").arg(i);
            r.Desc = r.Name + QStringLiteral(": Integer;");
            r.Code = QString(i * 40, QLatin1Char('c'));
            ASSERT_TRUE(project.Form.AddDecNode(SectionNode(project.Form, i % 4), r));
        }
        project.Form.CloseDB();
        seed = ReadBytes(project.DbPath);
    }
    ASSERT_GT(seed.size(), 4096 * 3);

    QTemporaryDir dir;
    const QString path = dir.path() + QStringLiteral("/Fuzz.DB");
    std::unique_ptr<TPrompter> scripted = InstallQuietPrompter(path);
    TfrmMain form;
    Mutator mutator(1515);
    int opened = 0;
    const int runs = 600;
    for (int run = 0; run < runs; ++run) {
        SCOPED_TRACE(run);
        const int boxes = QuietPrompterBoxes();
        const QByteArray mutant = mutator.Mutate(seed, false, 4096);
        const auto problem = OpenProjectBytes(form, mutant, dir.path());
        ASSERT_FALSE(problem) << problem->toStdString();
        // kiv2 --unit reads the same bytes on its own path, through a copy.
        if (run % 4 == 0) {
            const auto unitProblem = UnitOfBytes(mutant, dir.path());
            ASSERT_FALSE(unitProblem) << unitProblem->toStdString();
        }
        if (QuietPrompterBoxes() == boxes)
            ++opened;
    }
    const QList<QByteArray> corpus = Corpus("project");
    EXPECT_FALSE(corpus.isEmpty()) << "no inputs in " KIV2_FUZZ_CORPUS "/project";
    for (const QByteArray& input : corpus) {
        const auto problem = OpenProjectBytes(form, input, dir.path());
        EXPECT_FALSE(problem) << problem->toStdString();
        const auto unitProblem = UnitOfBytes(input, dir.path());
        EXPECT_FALSE(unitProblem) << unitProblem->toStdString();
    }
    SetPrompter(std::move(scripted));
    std::cout << "[          ] " << opened << " of " << runs << " mutants opened\n";
    // Both ways must be taken, or the run tests only one of them.
    EXPECT_GT(opened, 0);
    EXPECT_LT(opened, runs);
}

} // namespace
