/*
 * Works on a declaration table as a tree: a record's Parent is the Key of the folder it stands in,
 * and its ParentKey the Key of the declaration it was written for. Reads walk the table's single
 * cursor, with one view showing whichever record the cursor has reached, so a callback that moves
 * the cursor derails the walk around it. The fixed folders are found by position among their
 * siblings, so the order in which a new project is written decides what later lookups return.
 * Commands add the main record first, because the dependants need its Key, and run inside a
 * transaction.
 */
#include "core/Project.h"

#include "core/CodeTemplates.h"
#include "core/Fields.h"
#include "core/RecordEdit.h"
#include "platform/Table.h"

#include <algorithm>

// ---- TRecordView

TRecordView::TRecordView(TTable& table)
    : FTable(&table), FKey(&table.FieldByName(fld::Key)), FParent(&table.FieldByName(fld::Parent)),
      FParentKey(&table.FieldByName(fld::ParentKey)), FImgIndex(&table.FieldByName(fld::ImgIndex)),
      FDeclareType(&table.FieldByName(fld::DeclareType)), FDesc(&table.FieldByName(fld::Desc)),
      FName(&table.FieldByName(fld::Name)), FMsgConstant(&table.FieldByName(fld::MsgConstant)),
      FDeclaration(&table.FieldByName(fld::Declaration)), FCode(&table.FieldByName(fld::Code)) {
}

// The view holds field objects, not values, so this and the other getters read whatever record the
// cursor is on at the time of the call. That is why one view can serve a whole walk: after Next it
// shows the next record.
int TRecordView::Key() const {
    return FKey->AsInteger();
}
int TRecordView::Parent() const {
    return FParent->AsInteger();
}
int TRecordView::ParentKey() const {
    return FParentKey->AsInteger();
}
int TRecordView::ImgIndex() const {
    return FImgIndex->AsInteger();
}
// The stored number is cast unchecked, so a number with no enumerator comes through as it is.
TDecType TRecordView::DeclareType() const {
    return static_cast<TDecType>(FDeclareType->AsInteger());
}
QString TRecordView::Desc() const {
    return FDesc->AsString();
}
QString TRecordView::Name() const {
    return FName->AsString();
}
int TRecordView::MsgConstant() const {
    return FMsgConstant->AsInteger();
}
QString TRecordView::Declaration() const {
    return FDeclaration->AsString();
}
QString TRecordView::Code() const {
    return FCode->AsString();
}
// Unlike Declaration(), this hands out a view of the text in place of a QString, so the caller
// must copy what it wants to keep beyond a change to the record.
QStringView TRecordView::DeclarationView() const {
    return FDeclaration->TextView();
}
QStringView TRecordView::CodeView() const {
    return FCode->TextView();
}
TDecRecord TRecordView::Record() const {
    return CurrentDecRecord(*FTable);
}

// ---- TProject: reads

TProject::TProject(TTable& table) : FTable(table) {
}

// A hit leaves the cursor on the record found.
std::optional<TDecRecord> TProject::Record(int key) const {
    if (!FTable.Locate(fld::Key, key))
        return std::nullopt;
    return CurrentDecRecord(FTable);
}

// Visits run inside the cursor loop, so a visit must not move the cursor: Next would go on from
// wherever the visit left it. The callback has no way to end the walk early.
void TProject::VisitChildren(int parent,
                             const std::function<void(const TRecordView&)>& visit) const {
    const TRecordView view(FTable);
    // In the order by Parent a folder's records stand together: from the first of them to the
    // first record of another folder.
    const bool byParent = FTable.IndexName() == fld::ParentIndex;
    if (byParent) {
        if (!FTable.Locate(fld::Parent, parent))
            return;
    } else {
        // In another order the children may be scattered, so the whole table is read and records
        // of other folders are passed over.
        FTable.First();
    }
    for (; !FTable.Eof(); FTable.Next()) {
        if (view.Parent() == parent)
            visit(view);
        else if (byParent)
            break;
    }
}

void TProject::VisitAll(const std::function<void(const TRecordView&)>& visit) const {
    const TRecordView view(FTable);
    for (FTable.First(); !FTable.Eof(); FTable.Next())
        visit(view);
}

std::vector<TDecRecord> TProject::Children(int parent) const {
    std::vector<TDecRecord> children;
    VisitChildren(parent, [&](const TRecordView& r) { children.push_back(r.Record()); });
    return children;
}

// In the order by Parent one lookup answers the question. Otherwise the whole table is walked,
// even after a child has turned up.
bool TProject::HasChildren(int parent) const {
    const bool byParent = FTable.IndexName() == fld::ParentIndex;
    if (byParent)
        return FTable.Locate(fld::Parent, parent);
    bool found = false;
    VisitChildren(parent, [&](const TRecordView&) { found = true; });
    return found;
}

// n counts from 0. With n = 2 and three children, i is 0, 1 and 2 on the visits, and the third
// child's Key is kept. With only two children i never equals 2 and the result stays 0.
int TProject::NthChild(int parent, int n) const {
    int key = 0;
    int i = 0;
    VisitChildren(parent, [&](const TRecordView& r) {
        if (i++ == n)
            key = r.Key();
    });
    return key;
}

int TProject::ClassesKey() const {
    return NthChild(0, 0);
}
int TProject::ConstVarKey() const {
    return NthChild(0, 1);
}
int TProject::ProceduresKey() const {
    return NthChild(0, 2);
}

int TProject::ClassKey() const {
    const int classes = ClassesKey();
    // The test for 0 matters because 0 is also the Parent of the root folders: NthChild(0, 0)
    // would return the first root folder as if it were the class record.
    return classes ? NthChild(classes, 0) : 0;
}

int TProject::SoleClassKey() const {
    const int classes = ClassesKey();
    if (!classes)
        return 0;
    int count = 0;
    int key = 0;
    // The first Key is kept while the count runs on, so two records under the folder give a count
    // of 2 and the result 0.
    VisitChildren(classes, [&](const TRecordView& r) {
        if (count++ == 0)
            key = r.Key();
    });
    return count == 1 ? key : 0;
}

// The enumerator's value serves as the position among the class record's children, so the order of
// TSection and the order in which AddNewProject writes the sections must agree.
int TProject::SectionKey(TSection section) const {
    const int classKey = ClassKey();
    return classKey ? NthChild(classKey, static_cast<int>(section)) : 0;
}

TScanResult TProject::Scan(const QString& name, const TScanOptions& options) const {
    TScanResult result;
    FTable.First();
    if (FTable.Eof())
        return result;
    // Only the starting point is looked up. From there the loop runs to the end of the table
    // across folder borders, so what gets scanned depends on the table's current order.
    if (!FTable.Locate(fld::Parent, FTable.FieldByName(fld::Key).AsInteger()))
        return result;
    TField& parent = FTable.FieldByName(fld::Parent);
    TField& recordName = FTable.FieldByName(fld::Name);
    TField& msgConstant = FTable.FieldByName(fld::MsgConstant);
    TField& key = FTable.FieldByName(fld::Key);
    TField& parentKey = FTable.FieldByName(fld::ParentKey);
    for (; !FTable.Eof(); FTable.Next()) {
        // Leaves out a declaration and its dependants, so that it does not clash with itself.
        // Their message constants then count neither as found nor towards the maximum.
        if (options.Owner && (key.AsInteger() == *options.Owner ||
                              (!parentKey.IsNull() && parentKey.AsInteger() == *options.Owner)))
            continue;
        // Object Pascal names know no letter case: Size and size clash.
        if (recordName.AsString().compare(name, Qt::CaseInsensitive) == 0 &&
            parent.AsInteger() != options.ExemptParent)
            result.NameFound = true;
        // ExemptParent lifts only the name check: the constant of a record in that folder is still
        // compared and counted.
        const int constant = msgConstant.AsInteger();
        if (options.MsgConstant && constant == *options.MsgConstant)
            result.MsgConstantFound = true;
        result.MaxMsgConstant = std::max(result.MaxMsgConstant, constant);
    }
    return result;
}

int TProject::MaxMsgConstant() const {
    // Only the maximum is used, so the name passed has no bearing on the result.
    return Scan(QString()).MaxMsgConstant;
}

// ---- TProject: writes

void TProject::Write(const std::function<void()>& writes) {
    TTableTransaction transaction(FTable);
    writes();
    transaction.Commit();
}

// The parent argument decides the folder. The Key is read back after Post, and callers use it as
// the ParentKey of dependants or as the Parent of records inside.
int TProject::Add(int parent, const TDecRecord& r) {
    TRecordEdit record(FTable, TRecordEdit::Insert);
    record.Field(fld::Parent).SetAsInteger(parent);
    record.Field(fld::ParentKey).SetAsInteger(r.ParentKey);
    record.Field(fld::ImgIndex).SetAsInteger(r.ImgIndex);
    record.Field(fld::DeclareType).SetAsInteger(r.DeclareType);
    record.Field(fld::Desc).SetAsString(r.Desc);
    record.Field(fld::Name).SetAsString(r.Name);
    record.Field(fld::Parameters).SetAsString(r.Parameters);
    record.Field(fld::DataType).SetAsString(r.DataType);
    record.Field(fld::DefaultValue).SetAsString(r.DefaultValue);
    record.Field(fld::MsgConstant).SetAsInteger(r.MsgConstant);
    record.Field(fld::Declaration).SetAsString(r.Declaration);
    record.Field(fld::Code).SetAsString(r.Code);
    record.Post();
    return record.Field(fld::Key).AsInteger();
}

// Folders and the class record leave unset what the window's writers never set for them.
int TProject::AddFolder(int parent, const TDecRecord& r) {
    TRecordEdit record(FTable, TRecordEdit::Insert);
    record.Field(fld::Parent).SetAsInteger(parent);
    record.Field(fld::ImgIndex).SetAsInteger(r.ImgIndex);
    record.Field(fld::Desc).SetAsString(r.Desc);
    record.Field(fld::Name).SetAsString(r.Name);
    // Only the class record gets these fields; other folders leave them unset. ParentKey is set
    // for neither, which is why readers of it test for null.
    if (r.ImgIndex == img::ClassNode) {
        record.Field(fld::DataType).SetAsString(r.DataType);
        record.Field(fld::DefaultValue).SetAsString(r.DefaultValue);
        record.Field(fld::Parameters).SetAsString(r.Parameters);
        record.Field(fld::Declaration).SetAsString(r.Declaration);
        // With no code to store, the field stays unset instead of holding an empty text.
        if (!r.Code.isEmpty())
            record.Field(fld::Code).SetAsString(r.Code);
    }
    record.Post();
    return record.Field(fld::Key).AsInteger();
}

TNewProjectKeys TProject::AddNewProject(const TNewProjectRecords& r) {
    TNewProjectKeys keys;
    // Folders must exist before their contents, since each Add needs the Key of its folder. The
    // loops keep the array order because NthChild later finds folders by position: index 0 takes
    // the class record and index 2 the Register record.
    Write([&] {
        for (std::size_t i = 0; i < r.RootFolders.size(); ++i)
            keys.RootFolders[i] = AddFolder(0, r.RootFolders[i]);
        keys.Register = Add(keys.RootFolders[2], r.Register);
        keys.ClassRecord = AddFolder(keys.RootFolders[0], r.ClassRecord);
        for (std::size_t i = 0; i < r.Sections.size(); ++i)
            keys.Sections[i] = AddFolder(keys.ClassRecord, r.Sections[i]);
        const int publicKey = keys.Sections[static_cast<std::size_t>(TSection::Public)];
        keys.Create = Add(publicKey, r.Create);
        keys.Destroy = Add(publicKey, r.Destroy);
        keys.Loaded = Add(keys.Sections[static_cast<std::size_t>(TSection::Protected)], r.Loaded);
    });
    return keys;
}

// The records are taken by value because their ParentKey can be filled in only once the property
// has its Key. DeleteDeclaration finds the dependants by that ParentKey.
TPropertyKeys TProject::AddProperty(TAddPropertyRecords r, int section, const QString& propName,
                                    const QString& propDefault) {
    TPropertyKeys keys;
    Write([&] {
        keys.Property = Add(section, r.Property);
        r.Field.ParentKey = keys.Property;
        // Without a Private folder the field is left out and its Key stays 0. Added under Parent
        // 0, it would stand at the root among the fixed folders.
        if (const int privateKey = SectionKey(TSection::Private))
            keys.Field = Add(privateKey, r.Field);
        if (r.PointerType) {
            r.PointerType->ParentKey = keys.Property;
            keys.PointerType = Add(TypeRecordParent, *r.PointerType);
        }
        // This call opens a Write of its own, which joins the transaction already running, so a
        // failure in a later Add undoes the constructor's change too.
        UpdateConstructor(propName, propDefault);
        const int protectedKey = SectionKey(TSection::Protected);
        if (r.ReadAccessor && protectedKey) {
            r.ReadAccessor->ParentKey = keys.Property;
            keys.ReadAccessor = Add(protectedKey, *r.ReadAccessor);
        }
        if (r.WriteAccessor && protectedKey) {
            r.WriteAccessor->ParentKey = keys.Property;
            keys.WriteAccessor = Add(protectedKey, *r.WriteAccessor);
        }
    });
    return keys;
}

int TProject::AddMethod(const TDecRecord& method, int folder) {
    int key = 0;
    Write([&] { key = Add(folder, method); });
    return key;
}

TMsgHandlerKeys TProject::AddMsgHandler(TMsgHandlerRecords r, int folder) {
    TMsgHandlerKeys keys;
    Write([&] {
        keys.Handler = Add(folder, r.Handler);
        if (r.Constant) {
            // The link to the handler lets DeleteDeclaration remove the constant along with it.
            r.Constant->ParentKey = keys.Handler;
            if (const int constVar = ConstVarKey())
                keys.Constant = Add(constVar, *r.Constant);
        }
    });
    return keys;
}

TEventKeys TProject::AddEvent(TAddEventRecords r, int folder) {
    TEventKeys keys;
    Write([&] {
        // A class declares a method once.
        if (r.DispatchMethod) {
            bool declared = false;
            const QString declaration = r.DispatchMethod->Declaration;
            // The whole declaration text is compared, not just the name, and across all folders.
            // On a match the record is dropped, so keys.DispatchMethod stays 0 although the method
            // exists in the project.
            VisitAll([&](const TRecordView& v) {
                declared =
                    declared || v.Declaration().compare(declaration, Qt::CaseInsensitive) == 0;
            });
            if (declared)
                r.DispatchMethod.reset();
        }
        const int into = r.Published ? SectionKey(TSection::Published) : folder;
        keys.EventProperty = Add(into, r.EventProperty);
        const int privateKey = SectionKey(TSection::Private);
        if (r.StorageField && privateKey) {
            r.StorageField->ParentKey = keys.EventProperty;
            keys.StorageField = Add(privateKey, *r.StorageField);
        }
        const int protectedKey = SectionKey(TSection::Protected);
        if (r.DispatchMethod && protectedKey) {
            r.DispatchMethod->ParentKey = keys.EventProperty;
            keys.DispatchMethod = Add(protectedKey, *r.DispatchMethod);
        }
        // Needs no folder lookup: type records go under the fixed TypeRecordParent, so this one is
        // written whichever sections exist.
        if (r.TypeRecord) {
            r.TypeRecord->ParentKey = keys.EventProperty;
            keys.TypeRecord = Add(TypeRecordParent, *r.TypeRecord);
        }
    });
    return keys;
}

void TProject::SetCode(int key, const QString& code) {
    Write([&] {
        // The edit below applies to the record at the cursor, so a failed lookup has to stop here,
        // before another record's code is overwritten.
        if (!FTable.Locate(fld::Key, key))
            throw EDatabaseError(
                QStringLiteral("The record %1 is no longer in the project.").arg(key));
        TRecordEdit record(FTable, TRecordEdit::Edit);
        record.Field(fld::Code).SetAsString(code);
        record.Post();
    });
}

void TProject::UpdateConstructor(const QString& propName, const QString& propDefault) {
    Write([&] {
        // Only the first constructor in table order.
        int key = 0;
        VisitAll([&](const TRecordView& r) {
            if (!key && r.DeclareType() == dtConstructor)
                key = r.Key();
        });
        // The walk has run to the end of the table, so the cursor must be brought back to the
        // constructor before the edit. With no constructor nothing changes and no error is raised.
        if (!key || !FTable.Locate(fld::Key, key))
            return;
        TRecordEdit record(FTable, TRecordEdit::Edit);
        TField& code = record.Field(fld::Code);
        code.SetAsString(AddConstructorDefault(code.AsString(), propName, propDefault));
        record.Post();
    });
}

void TProject::DeleteDeclaration(int key) {
    // Below 1 the Key would be what an unset ParentKey reads as (0) or a default member's (-1).
    if (key < 1)
        return;
    // Read before the deletion, because the name and default are still needed afterwards to clean
    // up the constructors.
    const std::optional<TDecRecord> declaration = Record(key);
    if (!declaration)
        return;
    Write([&] {
        FTable.Locate(fld::Key, key);
        FTable.Delete();
        // A deletion moves the next record into the cursor, so the walk only steps on past a
        // record it keeps.
        TField& parentKey = FTable.FieldByName(fld::ParentKey);
        FTable.First();
        // With two dependants in a row, deleting the first puts the second under the cursor, and a
        // Next at that point would skip it. Only direct dependants go: a record whose ParentKey
        // names one of the deleted dependants stays.
        while (!FTable.Eof()) {
            if (!parentKey.IsNull() && parentKey.AsInteger() == key)
                FTable.Delete();
            else
                FTable.Next();
        }
        // Without a default there is no assignment to look for. The return leaves only the
        // callback, so the deletions above are still committed.
        if (declaration->DefaultValue.isEmpty())
            return;
        TField& declareType = FTable.FieldByName(fld::DeclareType);
        // Goes through all constructors, whereas UpdateConstructor adds the assignment to the
        // first one only.
        for (FTable.First(); !FTable.Eof(); FTable.Next()) {
            if (declareType.AsInteger() != dtConstructor)
                continue;
            TRecordEdit record(FTable, TRecordEdit::Edit);
            TField& code = record.Field(fld::Code);
            code.SetAsString(RemoveConstructorDefault(code.AsString(), declaration->Name,
                                                      declaration->DefaultValue));
            record.Post();
        }
    });
}

QString NoClassRecordMessage() {
    return QStringLiteral("The project has no class record under \"Classes\".");
}

QString UnknownTargetMessage(const QString& stored) {
    // Trimmed so that blanks around the stored name do not show inside the quotes.
    return QStringLiteral(
               "The project is written for the class library \"%1\", which Kiv2 does not know.")
        .arg(stored.trimmed());
}

// Only the Key of the record passed in is used. The name and default to remove come from the
// table, so a stale copy does no harm.
void DeleteDeclaration(TTable& table, const TDecRecord& declaration) {
    TProject(table).DeleteDeclaration(declaration.Key);
}

TScanResult DeclarationScan(TTable& table, const QString& name, const TScanOptions& options) {
    return TProject(table).Scan(name, options);
}
