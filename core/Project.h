#pragma once

// The project: the declaration table as records by Key and folders of records, with the
// writes of each command. It reads and writes through the table's cursor, and leaves it
// wherever that took it: no caller may rely on where the cursor stands, before or after.

#include "core/DecType.h"
#include "core/Declarations.h"

#include <QString>

#include <functional>
#include <optional>
#include <vector>

class TField;
class TTable;

// The record at the table's cursor, read field by field where it stands, without a copy of the
// whole record. Valid while the visit that gives it runs.
class TRecordView {
public:
    int Key() const;
    int Parent() const;
    int ParentKey() const;
    int ImgIndex() const;
    TDecType DeclareType() const;
    QString Desc() const;
    QString Name() const;
    int MsgConstant() const;
    QString Declaration() const;
    QString Code() const;
    // The two texts where the table keeps them: valid until the record changes or the table
    // closes, not only while the visit runs.
    QStringView DeclarationView() const;
    QStringView CodeView() const;
    TDecRecord Record() const; // every field

private:
    friend class TProject;
    explicit TRecordView(TTable& table);
    TTable* FTable;
    TField *FKey, *FParent, *FParentKey, *FImgIndex, *FDeclareType, *FDesc, *FName, *FMsgConstant,
        *FDeclaration, *FCode;
};

// The Keys a command's records were given, member by member as its builder named them; 0 for
// a record that was not written.
struct TPropertyKeys {
    int Property = 0, Field = 0, ReadAccessor = 0, WriteAccessor = 0, PointerType = 0;
};
struct TMsgHandlerKeys {
    int Handler = 0, Constant = 0;
};
struct TEventKeys {
    int EventProperty = 0, StorageField = 0, DispatchMethod = 0, TypeRecord = 0;
};
struct TNewProjectKeys {
    std::array<int, 3> RootFolders{};
    int Register = 0, ClassRecord = 0;
    std::array<int, 4> Sections{};
    int Create = 0, Destroy = 0, Loaded = 0;
};

class TProject {
public:
    // The table must be open; the project does not own it.
    explicit TProject(TTable& table);

    TTable& Table() const { return FTable; }

    // Reads --------------------------------------------------------------------------------

    std::optional<TDecRecord> Record(int key) const;
    // The records whose Parent is parent, in table order (the order they were added).
    std::vector<TDecRecord> Children(int parent) const;
    bool HasChildren(int parent) const;
    void VisitChildren(int parent, const std::function<void(const TRecordView&)>& visit) const;
    // Every record, in table order: by Parent, then Key.
    void VisitAll(const std::function<void(const TRecordView&)>& visit) const;

    // The fixed folders, found by position as the tree finds them: the first three records at
    // the root ("Classes", "Const/Var", "Procedures"), the first record under "Classes" (the
    // class record) and its first four children (the sections, Private to Published). 0 where
    // the project has no such record.
    int ClassesKey() const;
    int ConstVarKey() const;
    int ProceduresKey() const;
    int ClassKey() const;
    int SectionKey(TSection section) const;
    // The class record's Key when it is the only record under "Classes", as a project needs to
    // be opened as a component; else 0.
    int SoleClassKey() const;

    // The declaration scan the add commands check a new name against: every record from the
    // first one under the first record in table order (in a project New Project made, every
    // record but the root folders). Names compare ignoring letter case, as Object Pascal's do.
    TScanResult Scan(const QString& name, const TScanOptions& options = {}) const;
    // The highest message constant of a scanned record; 0 when none is above 0.
    int MaxMsgConstant() const;

    // Writes -------------------------------------------------------------------------------
    // Each command's writes form one transaction: they are all on disk when it returns, or,
    // when one fails (the exception is passed on), none is and the table is as it was.

    // Runs writes in one transaction, which the writes below join.
    void Write(const std::function<void()>& writes);

    // A record under parent, every field but Key from record; its Key.
    int Add(int parent, const TDecRecord& record);
    // A folder or the class record under parent, with only the fields New Project gives them.
    int AddFolder(int parent, const TDecRecord& record);

    TNewProjectKeys AddNewProject(const TNewProjectRecords& records);
    // A property under section, its field under Private, its accessors under Protected, its
    // pointer type as a type record; the dependants belong to the property. Then the default
    // assignment of name and default goes into the constructor's code.
    TPropertyKeys AddProperty(TAddPropertyRecords records, int section, const QString& propName,
                              const QString& propDefault);
    int AddMethod(const TDecRecord& method, int folder);
    // The handler under folder, its constant under "Const/Var".
    TMsgHandlerKeys AddMsgHandler(TMsgHandlerRecords records, int folder);
    // The event under folder (Published when records.Published), its field under Private, its
    // dispatch method under Protected unless a record declares that method already (two events
    // fired by one method share its override), its type record.
    TEventKeys AddEvent(TAddEventRecords records, int folder);
    // The code of the first constructor with the default assignment of a property added.
    void UpdateConstructor(const QString& propName, const QString& propDefault);
    void SetCode(int key, const QString& code);
    // The declaration of key, every record written for it, and its default assignment in every
    // constructor's code; a Key the table does not hold changes nothing.
    void DeleteDeclaration(int key);

private:
    int NthChild(int parent, int n) const;
    TTable& FTable;
};

// Why a table cannot be opened as a component project, or nothing: the texts Open Project
// shows.
QString NoClassRecordMessage();
QString UnknownTargetMessage(const QString& stored);

// The window's spellings of the two, over its table.
// Deletes the record of declaration.Key, then every record whose ParentKey is that Key, and
// removes the declaration's default assignment from every constructor's code, in one
// transaction; a Key the table does not hold changes nothing.
void DeleteDeclaration(TTable& table, const TDecRecord& declaration);
TScanResult DeclarationScan(TTable& table, const QString& name, const TScanOptions& options = {});
