/*
 * Turns the text of a Pascal unit into an import plan and writes that plan into a project
 * database. PlanImport brings the bytes to UTF-8, parses them and lets TImporter fill the plan,
 * which picks a class, gathers records into groups and flattens them into Plan.Records. There
 * Owner ties a record to an earlier one by its index; WriteImport replays the list in order and
 * turns those indexes into record keys. A unit that cannot be parsed or has no fitting class
 * leaves its message in plan.Error, which the writing half does not look at, so callers test it
 * first.
 */
#include "core/UnitImport.h"

#include "core/Fields.h"
#include "core/Project.h"
#include "core/UnitImportInternal.h"
#include "platform/Table.h"
#include "platform/Targets.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>

#include <algorithm>
#include <cstdio>
#include <queue>
#include <set>
#include <tuple>

namespace UnitImportInternal {

void TImporter::Left(const TSourceRange& range, const QString& what) {
    Plan.LeftOut.push_back({range.Line, range.Column, what});
}

// Takes the first class whose directly named ancestor GetClass knows for Plan.Target, so the
// target must be set before the call. A class deriving from another class of the same unit is
// passed over unless GetClass knows that name too. When it returns false, C, TypeIndex and the
// plan's names are untouched.
bool TImporter::ChooseClass() {
    for (std::size_t t = 0; t < U.Types.size(); ++t) {
        const TParsedType& type = U.Types[t];
        // A negative ClassIndex has no entry in U.Classes and must be caught before the cast below
        // makes a huge index of it.
        if (type.Kind != TPasTypeKind::Class || type.ClassIndex < 0)
            continue;
        const TParsedClass& c = U.Classes[static_cast<std::size_t>(type.ClassIndex)];
        if (TClass ancestor = GetClass(Plan.Target, c.Ancestor)) {
            C = &c;
            TypeIndex = static_cast<int>(t);
            Plan.ClassName = c.Name;
            Plan.AncestorName = ancestor->ClassName;
            return true;
        }
    }
    return false;
}

// The groups in an order that writes each kind of record of each folder in the order the unit
// declares them, which is table order when the assembly wrote the unit; where the unit leaves
// the order open, the group declared first comes first.
void TImporter::Order() {
    const std::size_t n = Groups.size();
    std::vector<qsizetype> first(n, 0);
    struct TEntry {
        int Sequence;
        qsizetype Position;
        std::size_t Group;
    };
    std::vector<TEntry> entries;
    for (std::size_t g = 0; g < n; ++g) {
        // front() needs every group to hold at least one record. The minimum is taken over the
        // whole group, so its records may stand in any order of position.
        first[g] = Groups[g].front().Position;
        for (const TPlaced& p : Groups[g]) {
            first[g] = std::min(first[g], p.Position);
            entries.push_back({p.Sequence, p.Position, g});
        }
    }
    std::sort(entries.begin(), entries.end(), [](const TEntry& a, const TEntry& b) {
        return std::tie(a.Sequence, a.Position, a.Group) <
               std::tie(b.Sequence, b.Position, b.Group);
    });
    std::vector<std::vector<std::size_t>> next(n);
    std::vector<int> before(n, 0);
    for (std::size_t i = 1; i < entries.size(); ++i) {
        const TEntry& a = entries[i - 1];
        const TEntry& b = entries[i];
        // Linking neighbours of one Sequence is enough, since the order carries along the chain.
        // Two groups may be linked more than once; before counts every link, and the loop below
        // takes them off one by one.
        if (a.Sequence == b.Sequence && a.Group != b.Group) {
            next[a.Group].push_back(b.Group);
            ++before[b.Group];
        }
    }
    using TReady = std::pair<qsizetype, std::size_t>;
    // std::greater puts the smallest pair on top: the free group declared earliest, with the
    // group's index breaking ties.
    std::priority_queue<TReady, std::vector<TReady>, std::greater<>> ready;
    // Sorted the same way, so begin() is the earliest group still held back. A group not yet
    // placed is in either ready or waiting, which is why begin() is valid once ready is empty.
    std::set<TReady> waiting;
    for (std::size_t g = 0; g < n; ++g) {
        if (before[g] == 0)
            ready.push({first[g], g});
        else
            waiting.insert({first[g], g});
    }
    std::vector<bool> done(n, false);
    std::vector<std::size_t> order;
    order.reserve(n);
    while (order.size() < n) {
        std::size_t g = 0;
        if (!ready.empty()) {
            g = ready.top().second;
            ready.pop();
            if (done[g])
                continue;
        } else {
            // A hand-written unit may declare two groups' members in crossing orders.
            g = waiting.begin()->second;
        }
        // Example of a crossing: group 0 at positions 10 and 40 and group 1 at 20, all of one
        // Sequence, wait for each other. Group 0 is taken first for its 10, which frees group 1.
        waiting.erase({first[g], g});
        done[g] = true;
        order.push_back(g);
        for (const std::size_t m : next[g]) {
            // Without the done test, a group taken out of a crossing would be queued again when
            // its last link falls away.
            if (--before[m] == 0 && !done[m]) {
                waiting.erase({first[m], m});
                ready.push({first[m], m});
            }
        }
    }
    // Defaults go in first, so owner indexes count from behind them: after 2 defaults, a group of
    // 3 records lands at 2, 3 and 4 with Owner -1, 2 and 2.
    for (TImportRecord& d : Defaults)
        Plan.Records.push_back(std::move(d));
    for (const std::size_t g : order) {
        const int owner = static_cast<int>(Plan.Records.size());
        for (std::size_t k = 0; k < Groups[g].size(); ++k) {
            TImportRecord r = std::move(Groups[g][k].Record);
            r.Owner = k == 0 ? -1 : owner;
            Plan.Records.push_back(std::move(r));
        }
    }
}

// Fills Plan, or sets Plan.Error and returns before any record is made. Without a given target,
// the unit itself decides it through TargetOf.
void TImporter::Run(std::optional<TTarget> target) {
    if (!U.Ok()) {
        Plan.Error = U.Error->Message;
        Plan.ErrorLine = U.Error->Line;
        Plan.ErrorColumn = U.Error->Column;
        return;
    }
    Plan.UnitName = U.Name;
    Plan.Target = target.value_or(TargetOf(U));
    if (!ChooseClass()) {
        Plan.Error = QStringLiteral("No class of unit ") + U.Name +
                     QStringLiteral(" descends from a component of the ") +
                     QString::fromLatin1(TargetPieces(Plan.Target).LibraryName) +
                     QStringLiteral(".");
        return;
    }
    if (U.Classes.size() > 1)
        Plan.Notes << QStringLiteral("The class ") + C->Name +
                          QStringLiteral(" is imported, the first that descends from a "
                                         "component.");
    Tokens = TokenizePascal(U.Source);
    State.FTarget = Plan.Target;
    State.FCompClassName = C->Name;
    State.FAncestorName = Plan.AncestorName;
    State.FAncestorClass = GetClass(Plan.Target, Plan.AncestorName);
    CollectMembers();
    MatchRoutines();
    ImportDefaults();
    ImportProperties();
    ImportMethods();
    ImportFields();
    ImportTypesAndConsts();
    ListLeftOut();
    // Moves the records out of Defaults and Groups, so it has to stay the last step.
    Order();
}

} // namespace UnitImportInternal

using UnitImportInternal::TImporter;

namespace {

// The unit's text in UTF-8, which the parser reads: without a byte order mark, and read as
// Windows-1252 (Delphi's encoding of a unit) when it is not UTF-8, so that no character of it
// is lost on the way.
QByteArray AsUtf8(const QByteArray& source, QStringList& notes) {
    if (source.startsWith("\xEF\xBB\xBF"))
        return source.mid(3);
    QStringDecoder utf8(QStringDecoder::Utf8);
    // The text itself is not used: converting to QString is what runs the decoder, and hasError()
    // can tell nothing before that.
    const QString text = utf8(source);
    if (!utf8.hasError())
        return source;
    QStringDecoder windows("windows-1252");
    // The converter is invalid where Qt does not know the name; Latin-1 then stands in, as it maps
    // every byte to a character. For example, a byte E9 before a plain letter is no UTF-8, is read
    // as é and leaves as C3 A9.
    QString decoded = windows.isValid() ? windows(source) : QString();
    if (!windows.isValid() || windows.hasError())
        decoded = QString::fromLatin1(source);
    notes << QStringLiteral("The unit is not UTF-8: it was read as Windows-1252, and the project "
                            "writes it as UTF-8.");
    return decoded.toUtf8();
}

} // namespace

TImportPlan PlanImport(const QByteArray& source, std::optional<TTarget> target) {
    TImportPlan plan;
    QStringList notes;
    const TParsedUnit unit = ParsePascalUnit(AsUtf8(source, notes));
    TImporter(unit, plan).Run(target);
    // The importer adds its own notes to the plan, so the one about the encoding is put in front
    // afterwards.
    plan.Notes = notes + plan.Notes;
    return plan;
}

// One line for each entry, such as "MyEdit.pas:12:3: text", each ending in a newline; empty when
// nothing was left out.
QString LeftOutLines(const TImportPlan& plan, const QString& fileName) {
    QString text;
    for (const TImportLeftOut& l : plan.LeftOut)
        text +=
            QStringLiteral("%1:%2:%3: %4\n").arg(fileName).arg(l.Line).arg(l.Column).arg(l.What);
    return text;
}

// The same form as a line of LeftOutLines, but without the newline.
QString ErrorLine(const TImportPlan& plan, const QString& fileName) {
    return QStringLiteral("%1:%2:%3: %4")
        .arg(fileName)
        .arg(plan.ErrorLine)
        .arg(plan.ErrorColumn)
        .arg(plan.Error);
}

void WriteImport(TProject& project, const TImportPlan& plan, const QString& unitFileName) {
    TWizardState state;
    state.FTarget = plan.Target;
    state.FCompClassName = plan.ClassName;
    state.FAncestorName = plan.AncestorName;
    state.FPaletteName = plan.PaletteName;
    state.FUnitFileName = unitFileName;
    const TNewProjectRecords fixed = NewProjectRecords(state);
    project.Write([&] {
        std::array<int, 3> roots{};
        for (std::size_t i = 0; i < roots.size(); ++i)
            roots[i] = project.AddFolder(0, fixed.RootFolders[i]);
        project.Add(roots[2], plan.Register);
        // The class record is a folder too: its key is the parent of the four sections, so it must
        // be added before them.
        const int classKey = project.AddFolder(roots[0], fixed.ClassRecord);
        std::array<int, 4> sections{};
        for (std::size_t i = 0; i < sections.size(); ++i)
            sections[i] = project.AddFolder(classKey, fixed.Sections[i]);
        // Relies on the order of RootFolders and Sections in NewProjectRecords; a change there
        // must be matched here.
        auto folderKey = [&](TImportFolder f) {
            switch (f) {
            case TImportFolder::ConstVar:
                return roots[1];
            case TImportFolder::Procedures:
                return roots[2];
            case TImportFolder::Private:
                return sections[0];
            case TImportFolder::Protected:
                return sections[1];
            case TImportFolder::Public:
                return sections[2];
            case TImportFolder::Published:
                return sections[3];
            case TImportFolder::Types:
                break;
            }
            // Types have no folder record of their own and go under this fixed parent.
            return TypeRecordParent;
        };
        // Runs parallel to plan.Records: keys[i] is the key given to record i. An Owner that does
        // not point to an earlier record makes at() throw.
        std::vector<int> keys;
        keys.reserve(plan.Records.size());
        for (const TImportRecord& r : plan.Records) {
            TDecRecord record = r.Record;
            if (r.Owner >= 0)
                record.ParentKey = keys.at(static_cast<std::size_t>(r.Owner));
            keys.push_back(project.Add(folderKey(r.Folder), record));
        }
    });
}

namespace {

// The suffixes are SQLite's names for the write-ahead log, shared memory and rollback journal
// beside a database. A file that is not there is passed over, as the result of remove is ignored.
void RemoveTableFiles(const QString& path) {
    for (const char* suffix : {"", "-wal", "-shm", "-journal"})
        QFile::remove(path + QString::fromLatin1(suffix));
}

} // namespace

// Returns nothing on success, else the message to show. The failures handled after the folder
// check also remove the partial file.
std::optional<QString> CreateImportedProject(const TImportPlan& plan, const QString& dbPath,
                                             const QString& unitFileName, bool replace) {
    const QFileInfo target(dbPath);
    const QString dir = target.absolutePath() + u'/';
    if (!QFileInfo(dir).isDir())
        return QStringLiteral("The folder ") + target.absolutePath() +
               QStringLiteral(" does not exist.");
    // Written under a name of its own, so that no other writer meets a half-made project.
    const QString partName = QStringLiteral(".") + target.fileName() + QStringLiteral(".import-") +
                             QString::number(QCoreApplication::applicationPid());
    try {
        // Table and project live inside the try block, so both are destroyed before the handler
        // deletes their files.
        TTable table;
        table.SetDatabaseName(dir);
        table.SetTableName(partName);
        table.CreateTable();
        table.SetIndexName(fld::ParentIndex);
        table.Open();
        TProject project(table);
        WriteImport(project, plan, unitFileName);
        table.Close();
    } catch (const Exception& e) {
        RemoveTableFiles(dir + partName);
        return e.Message();
    }
    // The table at dbPath made anew, which refuses one that another window holds open, then the
    // complete one put in its place in one step.
    try {
        // Thrown rather than returned, so that it takes the same cleanup as a failing CreateTable.
        if (!replace && QFileInfo(dbPath).exists())
            throw Exception(dbPath + QStringLiteral(" already exists."));
        TTable table;
        table.SetDatabaseName(dir);
        table.SetTableName(target.fileName());
        table.CreateTable();
    } catch (const Exception& e) {
        RemoveTableFiles(dir + partName);
        return e.Message();
    }
    // QFile::rename would refuse an existing destination, whereas POSIX rename replaces it in one
    // step. That needs both names on one file system, hence the partial file in the target's own
    // folder.
    if (std::rename(QFile::encodeName(dir + partName).constData(),
                    QFile::encodeName(dbPath).constData()) != 0) {
        RemoveTableFiles(dir + partName);
        return QStringLiteral("Could not create database");
    }
    return std::nullopt;
}
