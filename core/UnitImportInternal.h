#pragma once

// The import's reading of one unit, shared by the files it is split into: the source's text
// (UnitImportSource.cpp), the members' records (UnitImportMembers.cpp), their order and the
// plan (UnitImport.cpp).

#include "core/PascalLexer.h"
#include "core/PascalParser.h"
#include "core/UnitImport.h"
#include "core/WizardState.h"

#include <QHash>
#include <QString>

#include <optional>
#include <utility>
#include <vector>

namespace UnitImportInternal {

inline bool Same(const QString& a, const QString& b) {
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// The class library a unit is written for, by its mode directive and its units.
TTarget TargetOf(const TParsedUnit& unit);
// The page of "RegisterComponents('<page>', ...)" in Register's code.
std::optional<QString> PaletteOf(const QString& code);
// A folder by the visibility a member is declared with, and a section folder's image.
TImportFolder FolderOf(TVisibility v);
int SectionImage(TImportFolder f);
// Text without blanks, in lower case: parameter lists compared as the compiler reads them.
QString Squeezed(const QString& text);
// Text with the line ends the wizard writes, CR LF, whatever the unit used.
QString WithCrLf(QString text);

// One unit member that a record takes: where it stands, its text, whether a record took it.
struct TMember {
    QString Name;
    TImportFolder Folder = TImportFolder::Private;
    qsizetype Position = 0; // byte offset of its declaration
    int Line = 0;
    int Column = 1;
    QString Declaration; // as written, with comments on its lines
    bool Taken = false;
};

// The first member of that name that no record has taken; -1 when there is none.
int FindUntaken(const std::vector<TMember>& members, const QHash<QString, std::vector<int>>& byName,
                const QString& name);

// Reads one parsed unit into a plan.
class TImporter {
public:
    TImporter(const TParsedUnit& unit, TImportPlan& plan) : U(unit), Plan(plan) {}
    void Run(std::optional<TTarget> target);

private:
    // Writing order of a group's records, and a record's place in the unit.
    struct TPlaced {
        TImportRecord Record;
        int Sequence = 0;
        qsizetype Position = 0;
    };
    using TGroup = std::vector<TPlaced>;

    bool ChooseClass();
    void CollectMembers();
    QString DeclarationText(const TSourceRange& range);
    qsizetype CommentsAbove(qsizetype begin) const;
    void MatchRoutines();
    QString CodeOf(std::size_t method);
    TMember* FindField(const QString& name);
    int FindMethod(const QString& name);
    void ImportDefaults();
    void ImportProperties();
    void ImportMethods();
    void ImportFields();
    void ImportTypesAndConsts();
    void ListLeftOut();
    void Order();
    void Place(TGroup& group, TImportRecord record, TImportFolder folder, qsizetype position,
               int owner = -1);
    TDecRecord Taken(TDecRecord built, TMember& member, const QString& code = {});
    // A record that belongs to no other and takes the member's declaration as written, as a
    // group of its own.
    void AddStandalone(TDecRecord built, TMember& member, TImportFolder folder);
    void Left(const TSourceRange& range, const QString& what);

    const TParsedUnit& U;
    TImportPlan& Plan;
    TWizardState State;
    const TParsedClass* C = nullptr;
    int TypeIndex = -1; // the class's, in U.Types
    std::vector<TMember> Fields;
    std::vector<TMember> Methods;     // parallel to C->Methods
    std::vector<TMember> Properties;  // parallel to C->Properties
    std::vector<int> RoutineOfMethod; // index in U.Routines, -1 for none
    std::vector<bool> RoutineTaken;
    std::vector<TMember> Types;          // parallel to U.Types
    std::vector<TMember> Consts;         // parallel to U.Consts
    std::vector<qsizetype> RoutineStart; // where each routine's code begins
    std::vector<TGroup> Groups;
    std::vector<TImportRecord> Defaults;
    std::vector<TPasToken> Tokens;
    // Members, types and constants by name in lower case.
    QHash<QString, std::vector<int>> FieldsByName, MethodsByName, TypesByName, ConstsByName;
    // The runs of the source that records took, as [begin, end).
    std::vector<std::pair<qsizetype, qsizetype>> Covered;
};

} // namespace UnitImportInternal
