/*
 * Turns a stored declaration back into wizard state, works out what an edit of that state changes
 * in the project's records, and writes the changes. ReadDeclaration gathers a record and its
 * dependents, LoadDeclarationState fills the state from them, PlanDeclarationEdit compares the
 * records of the old and the new state, and ApplyDeclarationEdit carries out the plan. Planning
 * writes nothing to the table but moves its cursor, as reading does. Existing records keep their
 * Key and Parent throughout, and KeptMemberCode carries the user's code over into the new heading.
 */
#include "core/EditDeclaration.h"

#include "core/CodeTemplates.h"
#include "core/EventParams.h"
#include "core/Fields.h"
#include "core/RecordEdit.h"
#include "core/WizardState.h"
#include "platform/Errors.h"
#include "platform/Table.h"

#include <functional>

// A key below 1 is refused because ParentKey uses 0 for the user's own declarations and -1 for
// default members, so neither can name an owner. The declaration is copied before the loop, since
// the loop moves the cursor off it. The dependents come in table order.
std::optional<TDeclarationRecords> ReadDeclaration(TTable& table, int key) {
    if (key < 1 || !table.Locate(fld::Key, key))
        return std::nullopt;
    TDeclarationRecords records;
    records.Declaration = CurrentDecRecord(table);
    TField& parentKey = table.FieldByName(fld::ParentKey);
    for (table.First(); !table.Eof(); table.Next()) {
        if (!parentKey.IsNull() && parentKey.AsInteger() == key)
            records.Dependents.push_back(CurrentDecRecord(table));
    }
    return records;
}

// The image and ParentKey rule out folders, the class, default members and dependents. The kind
// then narrows what is left to the five that LoadDeclarationState can load and PlanDeclarationEdit
// can plan.
bool IsEditableDeclaration(int imgIndex, int parentKey, int declareType) {
    if (!IsDeletableDeclaration(imgIndex, parentKey))
        return false;
    switch (declareType) {
    case dtProperty:
    case dtMethod:
    case dtMsgHandler:
    case dtOverrideMsg:
    case dtEvent:
        return true;
    default:
        return false;
    }
}

// Gives -1 when the folder record is not found. Moves the cursor to the folder, so a caller that
// needs the declaration's own record must locate it again.
int FolderImageOf(TTable& table, const TDecRecord& declaration) {
    if (!table.Locate(fld::Key, declaration.Parent))
        return -1;
    return table.FieldByName(fld::ImgIndex).AsInteger();
}

namespace {

// Both kinds count as the read accessor, so an edit that turns one kind into the other still finds
// the existing record and rewrites it with its code, where a search for one kind would remove it
// and add another. IsWriteAccessor does the same for writing.
bool IsReadAccessor(int kind) {
    return kind == dtAReadMethod || kind == dtNReadMethod;
}

bool IsWriteAccessor(int kind) {
    return kind == dtAWriteMethod || kind == dtNWriteMethod;
}

// The first dependent of a kind the predicate takes; null when there is none.
const TDecRecord* FindDependent(const TDeclarationRecords& records,
                                const std::function<bool(int)>& kind) {
    // The result points into records.Dependents and is valid only while that list is left alone.
    for (const TDecRecord& r : records.Dependents) {
        if (kind(r.DeclareType))
            return &r;
    }
    return nullptr;
}

const TDecRecord* DependentOfKind(const TDeclarationRecords& records, TDecType wanted) {
    return FindDependent(records, [wanted](int kind) { return kind == wanted; });
}

void LoadProperty(TWizardState& s, const TDecRecord& p, const TDeclarationRecords& records,
                  int sectionImg) {
    s.FPropName = p.Name;
    s.FPropDataType = p.DataType;
    s.FPropDefault = p.DefaultValue;
    // The text must match exactly, spaces and letter case included: "property Items[Index:
    // Integer]" is an array property named Items, while "property Items: Integer" is not.
    const QString arrayHead = QStringLiteral("property ") + p.Name + QStringLiteral("[Index: ");
    s.FPropArray = p.Declaration.startsWith(arrayHead);
    s.FPropReadOnly = !p.Declaration.contains(QStringLiteral(" write "));
    // The accessor flags come from the dependent records, not from the declaration's text, so they
    // say whether the property owns an accessor that the edit can rewrite or remove.
    s.FPropReadMethod = FindDependent(records, IsReadAccessor) != nullptr;
    s.FPropWriteMethod = FindDependent(records, IsWriteAccessor) != nullptr;
    // The unwritten case differs by section. Under Protected and Public a property counts as
    // stored only when "stored True" is written; elsewhere it does unless "stored False" is.
    s.FPropStored = sectionImg == img::Protected || sectionImg == img::Public
                        ? p.Declaration.contains(QStringLiteral(" stored True"))
                        : !p.Declaration.contains(QStringLiteral(" stored False"));
    // A pointer property is declared of its pointer type, while DataType keeps the type.
    const qsizetype colon = p.Declaration.indexOf(QStringLiteral(": "));
    const qsizetype read = p.Declaration.indexOf(QStringLiteral(" read "));
    const QString declared =
        colon < 0 || read < colon ? QString() : p.Declaration.mid(colon + 2, read - colon - 2);
    s.FPropPointer = !declared.isEmpty() && declared != p.DataType;
}

void LoadMethod(TWizardState& s, const TDecRecord& m) {
    s.FMethodName = m.Name;
    // DataType holds the method's kind as text: "0" is a function, and other text is read as a
    // procedure.
    s.FMethodKind = m.DataType == QLatin1String("0") ? 0 : 1;
    s.FMethodParams = m.Parameters;
    // "function " or "procedure ", name, parameters, ": " and the return type of a function,
    // "; " and the directives.
    const QString keyword =
        s.FMethodKind == 0 ? QStringLiteral("function ") : QStringLiteral("procedure ");
    // Skips the heading by length, so Name and Parameters must be exactly as they stand in
    // Declaration. For "function Count: Integer; virtual;" it skips 9 + 5 characters and leaves ":
    // Integer; virtual;".
    QString rest = m.Declaration.mid(keyword.size() + m.Name.size() + m.Parameters.size());
    s.FMethodReturnType.clear();
    if (s.FMethodKind == 0 && rest.startsWith(QStringLiteral(": "))) {
        // In ": Integer; virtual;" the semicolon is at 9, so the type is the 7 characters from 2,
        // "Integer", and rest becomes "; virtual;". Without a semicolon the remainder is the type
        // and no directives are left.
        const qsizetype end = rest.indexOf(u';');
        s.FMethodReturnType = rest.mid(2, end < 0 ? -1 : end - 2);
        rest = end < 0 ? QString() : rest.mid(end);
    }
    // Drops the "; " so that an access directive stands at the very start, where the tests below
    // look for it. With neither dynamic nor virtual there, the access is 0.
    const QString directives = rest.mid(2);
    s.FMethodAccess = directives.startsWith(QStringLiteral("dynamic;"))   ? 1
                      : directives.startsWith(QStringLiteral("virtual;")) ? 2
                                                                          : 0;
    s.FMethodAbstract = directives.contains(QStringLiteral(" abstract;"));
    s.FMethodOverride = directives.contains(QStringLiteral(" override;"));
}

void LoadMsgHandler(TWizardState& s, const TDecRecord& h) {
    s.FMsgType = h.DataType;
    const QString directive = QStringLiteral(" message ");
    // Searches from the end, so that an earlier " message " in the heading is not taken for the
    // directive. "...; message WM_FOO;" gives "WM_FOO;", and the semicolon is then cut off.
    // Without a directive the name is empty.
    const qsizetype at = h.Declaration.lastIndexOf(directive);
    s.FMsgName = at < 0 ? QString() : h.Declaration.mid(at + directive.size());
    if (s.FMsgName.endsWith(u';'))
        s.FMsgName.chop(1);
    s.FMsgConstDisabled = h.DeclareType == dtOverrideMsg;
    s.FMsgConst = s.FMsgConstDisabled ? 0 : h.MsgConstant;
}

void LoadEvent(TWizardState& s, const TDecRecord& e, const TDeclarationRecords& records) {
    s.FEventName = e.Name;
    s.FEventType = e.DataType;
    s.FEventParams = e.Parameters;
    s.FOverrideEvent = false;
    s.FInheritedEvent = false;
    s.FStdEvent = false;
    // Only a type the catalogue lacks was declared by the wizard.
    s.FParamsFromType = DependentOfKind(records, dtType) == nullptr;
    if (s.FParamsFromType) {
        // The lookup depends on FTarget, which must therefore be set before an event is loaded. A
        // type the catalogue does not find leaves the argument state as it was.
        if (const PTypeInfo info = Catalogue(s.FTarget).FindType(e.DataType.trimmed()))
            ApplyEventParams(s, info);
    }
    s.FEventHandler = HandlerName(s.FEventName, s.FEventParams);
}

// Where the new dependents go: a section folder of the class, or "Const/Var".
int SectionKey(TTable& table, int sectionImg) {
    // The first record is taken as the folder that holds the class, and the first record whose
    // Parent is its Key as the class itself. The class key is read before the loop moves the
    // cursor. 0 means that the class or the section is not there.
    table.First();
    if (table.Eof() || !table.Locate(fld::Parent, table.FieldByName(fld::Key).AsInteger()))
        return 0;
    const int classKey = table.FieldByName(fld::Key).AsInteger();
    TField& parent = table.FieldByName(fld::Parent);
    TField& image = table.FieldByName(fld::ImgIndex);
    for (table.First(); !table.Eof(); table.Next()) {
        if (parent.AsInteger() == classKey && image.AsInteger() == sectionImg)
            return table.FieldByName(fld::Key).AsInteger();
    }
    return 0;
}

int ConstVarKey(TTable& table) {
    // The second root folder, in Key order.
    table.First();
    table.Next();
    if (table.Eof() || table.FieldByName(fld::Parent).AsInteger() != 0)
        return 0;
    return table.FieldByName(fld::Key).AsInteger();
}

// A negative sectionImg selects "Const/Var" and other values a section of the class. A missing
// folder throws, because a Parent of 0 would put the new record at the root.
int FolderKey(TTable& table, int sectionImg) {
    const int key = sectionImg < 0 ? ConstVarKey(table) : SectionKey(table, sectionImg);
    if (key == 0)
        throw Exception(QStringLiteral("The project has no folder for the declaration's members."));
    return key;
}

// One dependent's part in the edit: what was (with its template) against what the new
// declaration wants.
void MatchDependent(TDeclarationEdit& edit, const TDecRecord* was, const TDecRecord* wasTemplate,
                    const std::optional<TDecRecord>& wanted, int ownerKey,
                    const std::function<int()>& folderKey) {
    // On both sides: the new content goes into the old record. Key, Parent and ParentKey are set
    // before the comparison, so only a real difference in content or code counts, and an unchanged
    // dependent is not written at all.
    if (was && wanted) {
        TDecRecord r = *wanted;
        r.Key = was->Key;
        r.Parent = was->Parent;
        r.ParentKey = ownerKey;
        r.Code = KeptMemberCode(was->Code, wasTemplate ? wasTemplate->Code : QString(), r.Code);
        if (!(r == *was))
            edit.Rewritten.push_back(r);
    } else if (was) {
        // Only on the old side: the record goes. Its name is noted only when code is lost with it,
        // so a plain field is removed without mention.
        edit.Removed.push_back(*was);
        if (!was->Code.isEmpty())
            edit.RemovedCode << was->Name;
    } else if (wanted) {
        // Only on the new side: folderKey is called here and not earlier, so a missing folder
        // stops the edit only when a record must go there. A type record has no node and keeps its
        // special Parent.
        TDecRecord r = *wanted;
        r.Key = 0;
        r.ParentKey = ownerKey;
        if (r.Parent != TypeRecordParent)
            r.Parent = folderKey();
        edit.Added.push_back(r);
    }
}

const TDecRecord* Ptr(const std::optional<TDecRecord>& r) {
    return r ? &*r : nullptr;
}

// The declaration's own record: its place and identity stay, its code is kept.
TDecRecord Rewritten(const TDecRecord& was, const TDecRecord& wasTemplate, TDecRecord wanted) {
    // ParentKey is kept as well, so an edited declaration stays the user's own and can be edited
    // or deleted again.
    wanted.Key = was.Key;
    wanted.Parent = was.Parent;
    wanted.ParentKey = was.ParentKey;
    wanted.Code = KeptMemberCode(was.Code, wasTemplate.Code, wanted.Code);
    return wanted;
}

// The constructor's default assignment moves from the old name and default to the new ones,
// at its place; the first constructor holds it, as Add Property put it there.
std::optional<TDecRecord> ConstructorEdit(TTable& table, const TDecRecord& was,
                                          const TDecRecord& wanted) {
    const QString oldLine =
        was.DefaultValue.isEmpty() ? QString() : DefaultAssignment(was.Name, was.DefaultValue);
    const QString newLine = wanted.DefaultValue.isEmpty()
                                ? QString()
                                : DefaultAssignment(wanted.Name, wanted.DefaultValue);
    // Equal lines, or no default before and after, need no edit. This comparison heeds letter
    // case, so a name changed only in case still gets its line rewritten.
    if (oldLine == newLine)
        return std::nullopt;
    TField& declareType = table.FieldByName(fld::DeclareType);
    for (table.First(); !table.Eof(); table.Next()) {
        if (declareType.AsInteger() != dtConstructor)
            continue;
        TDecRecord constructor = CurrentDecRecord(table);
        QStringList lines = CodeLines(constructor.Code);
        qsizetype at = -1;
        if (!oldLine.isEmpty()) {
            // The index advances only when nothing was removed, since removal moves the next line
            // into place. With matches at 2 and 4, at becomes 2, the second match is met at 3, and
            // the new line goes in at 2. Later removals lie below at, so it stays right.
            for (qsizetype i = 0; i < lines.size();) {
                if (lines[i].compare(oldLine, Qt::CaseInsensitive) == 0) {
                    if (at < 0)
                        at = i;
                    lines.removeAt(i);
                } else {
                    ++i;
                }
            }
        }
        if (!newLine.isEmpty() && at >= 0)
            lines.insert(at, newLine);
        constructor.Code = JoinCodeLines(lines);
        // Reached when there was no default before, or when the user has changed or deleted the
        // old line in the constructor, so there is no place to reuse.
        if (!newLine.isEmpty() && at < 0)
            constructor.Code =
                AddConstructorDefault(constructor.Code, wanted.Name, wanted.DefaultValue);
        return constructor;
    }
    return std::nullopt;
}

void PlanProperty(TTable& table, const TWizardState& state, const TWizardState& before,
                  const TDeclarationRecords& old, int sectionImg, TDeclarationEdit& edit) {
    // Both record sets are built for the same section, so their differences come from the state
    // alone. The old set serves for its code templates; the stored records in old are what gets
    // matched and compared.
    const TAddPropertyRecords wanted = AddPropertyRecords(state, sectionImg);
    const TAddPropertyRecords was = AddPropertyRecords(before, sectionImg);
    const int key = old.Declaration.Key;
    edit.Declaration = Rewritten(old.Declaration, was.Property, wanted.Property);
    const auto inPrivate = [&] { return FolderKey(table, img::Private); };
    const auto inProtected = [&] { return FolderKey(table, img::Protected); };
    MatchDependent(edit, DependentOfKind(old, dtIntVariable), &was.Field, wanted.Field, key,
                   inPrivate);
    MatchDependent(edit, FindDependent(old, IsReadAccessor), Ptr(was.ReadAccessor),
                   wanted.ReadAccessor, key, inProtected);
    MatchDependent(edit, FindDependent(old, IsWriteAccessor), Ptr(was.WriteAccessor),
                   wanted.WriteAccessor, key, inProtected);
    MatchDependent(edit, DependentOfKind(old, dtType), Ptr(was.PointerType), wanted.PointerType,
                   key, [] { return TypeRecordParent; });
    // Comes after edit.Declaration is set, as the new name and default are read from it.
    edit.Constructor = ConstructorEdit(table, old.Declaration, edit.Declaration);
}

void PlanMethod(const TWizardState& state, const TWizardState& before,
                const TDeclarationRecords& old, TDeclarationEdit& edit) {
    edit.Declaration = Rewritten(old.Declaration, MethodRecord(before), MethodRecord(state));
    // Made abstract: the method stays, its implementation goes.
    if (edit.Declaration.Code.isEmpty() && !old.Declaration.Code.isEmpty())
        edit.RemovedCode << old.Declaration.Name;
}

void PlanMsgHandler(TTable& table, const TWizardState& state, const TWizardState& before,
                    const TDeclarationRecords& old, TDeclarationEdit& edit) {
    const TMsgHandlerRecords wanted = MsgHandlerRecords(state);
    const TMsgHandlerRecords was = MsgHandlerRecords(before);
    edit.Declaration = Rewritten(old.Declaration, was.Handler, wanted.Handler);
    MatchDependent(edit, DependentOfKind(old, dtConstant), Ptr(was.Constant), wanted.Constant,
                   old.Declaration.Key, [&] { return FolderKey(table, -1); });
}

void PlanEvent(TTable& table, const TWizardState& state, const TWizardState& before,
               const TDeclarationRecords& old, TDeclarationEdit& edit) {
    // No dispatch method of an ancestor is passed: LoadEvent loads an event as a new one, with the
    // override, inherited and standard flags cleared.
    const TAddEventRecords wanted = AddEventRecords(state, nullptr);
    const TAddEventRecords was = AddEventRecords(before, nullptr);
    const int key = old.Declaration.Key;
    edit.Declaration = Rewritten(old.Declaration, was.EventProperty, wanted.EventProperty);
    MatchDependent(edit, DependentOfKind(old, dtIntVariable), Ptr(was.StorageField),
                   wanted.StorageField, key, [&] { return FolderKey(table, img::Private); });
    // The search covers the dependents only, so the event property, which is also dtEvent, cannot
    // be taken for its own dispatch method.
    MatchDependent(edit, DependentOfKind(old, dtEvent), Ptr(was.DispatchMethod),
                   wanted.DispatchMethod, key, [&] { return FolderKey(table, img::Protected); });
    MatchDependent(edit, DependentOfKind(old, dtType), Ptr(was.TypeRecord), wanted.TypeRecord, key,
                   [] { return TypeRecordParent; });
}

// Writes each field of the record except Key, which the table gives. A field added to TDecRecord
// must be added here too, or edits would drop it.
void WriteFields(TRecordEdit& record, const TDecRecord& r) {
    record.Field(fld::Parent).SetAsInteger(r.Parent);
    record.Field(fld::ParentKey).SetAsInteger(r.ParentKey);
    record.Field(fld::DeclareType).SetAsInteger(r.DeclareType);
    record.Field(fld::Name).SetAsString(r.Name);
    record.Field(fld::Desc).SetAsString(r.Desc);
    record.Field(fld::DataType).SetAsString(r.DataType);
    record.Field(fld::DefaultValue).SetAsString(r.DefaultValue);
    record.Field(fld::MsgConstant).SetAsInteger(r.MsgConstant);
    record.Field(fld::Parameters).SetAsString(r.Parameters);
    record.Field(fld::Declaration).SetAsString(r.Declaration);
    record.Field(fld::ImgIndex).SetAsInteger(r.ImgIndex);
    record.Field(fld::Code).SetAsString(r.Code);
}

// Throwing here leaves ApplyDeclarationEdit before its Commit.
void LocateOrFail(TTable& table, const TDecRecord& r) {
    if (!table.Locate(fld::Key, r.Key))
        throw Exception(
            QStringLiteral("The declaration %1 is no longer in the project.").arg(r.Name));
}

} // namespace

// Sets only the fields of the declaration's kind and leaves the rest of the state alone; another
// kind changes nothing.
void LoadDeclarationState(TWizardState& state, const TDeclarationRecords& records, int sectionImg) {
    const TDecRecord& d = records.Declaration;
    switch (d.DeclareType) {
    case dtProperty:
        LoadProperty(state, d, records, sectionImg);
        break;
    case dtMethod:
        LoadMethod(state, d);
        break;
    case dtMsgHandler:
    case dtOverrideMsg:
        LoadMsgHandler(state, d);
        break;
    case dtEvent:
        LoadEvent(state, d, records);
        break;
    default:
        break;
    }
}

TDeclarationEdit PlanDeclarationEdit(TTable& table, const TWizardState& state,
                                     const TDeclarationRecords& old, int sectionImg) {
    // The state the records were written from, for the templates their code began as.
    TWizardState before;
    // These three are not part of the declaration's records, so they are taken from the edited
    // state. They must be in place before the load, which looks event types up by FTarget.
    before.FCompClassName = state.FCompClassName;
    before.FPaletteName = state.FPaletteName;
    before.FTarget = state.FTarget;
    LoadDeclarationState(before, old, sectionImg);

    TDeclarationEdit edit;
    switch (old.Declaration.DeclareType) {
    case dtProperty:
        PlanProperty(table, state, before, old, sectionImg, edit);
        break;
    case dtMethod:
        PlanMethod(state, before, old, edit);
        break;
    case dtMsgHandler:
    case dtOverrideMsg:
        PlanMsgHandler(table, state, before, old, edit);
        break;
    case dtEvent:
        PlanEvent(table, state, before, old, edit);
        break;
    default:
        throw Exception(QStringLiteral("%1 cannot be edited.").arg(old.Declaration.Name));
    }
    return edit;
}

// Writes the whole plan in one transaction, committed only after the last record. Added dependents
// already carry the declaration's Key as ParentKey, since that Key exists before the edit, so no
// second pass is needed to link them.
void ApplyDeclarationEdit(TTable& table, const TDeclarationEdit& edit) {
    TTableTransaction transaction(table);
    const auto rewrite = [&table](const TDecRecord& r) {
        LocateOrFail(table, r);
        TRecordEdit record(table, TRecordEdit::Edit);
        WriteFields(record, r);
        record.Post();
    };
    rewrite(edit.Declaration);
    for (const TDecRecord& r : edit.Rewritten)
        rewrite(r);
    if (edit.Constructor)
        rewrite(*edit.Constructor);
    for (const TDecRecord& r : edit.Removed) {
        LocateOrFail(table, r);
        table.Delete();
    }
    for (const TDecRecord& r : edit.Added) {
        TRecordEdit record(table, TRecordEdit::Insert);
        WriteFields(record, r);
        record.Post();
    }
    transaction.Commit();
}

namespace {

bool IsHeadingLine(const QString& line) {
    const QString text = line.trimmed();
    for (const char* keyword : {"function ", "procedure ", "constructor ", "destructor "}) {
        if (text.startsWith(QLatin1String(keyword), Qt::CaseInsensitive))
            return true;
    }
    return false;
}

// Recognises a last line that carries a comment, such as "end;{Paint}". A plain "end;" does not
// count, so inner blocks are passed over.
bool IsClosingLine(const QString& line) {
    const QString text = line.trimmed();
    return text.startsWith(QStringLiteral("end;{"), Qt::CaseInsensitive) && text.endsWith(u'}');
}

} // namespace

// An empty new template, as for a method made abstract, gives no code. Missing or untouched old
// code gives the new template whole. Code the user has changed keeps its lines, apart from the
// heading and the commented closing line, which are taken from the new template.
QString KeptMemberCode(const QString& oldCode, const QString& oldTemplate,
                       const QString& newTemplate) {
    if (newTemplate.isEmpty())
        return QString();
    if (oldCode.isEmpty() || oldCode == oldTemplate)
        return newTemplate;
    const QStringList fresh = CodeLines(newTemplate);
    QStringList lines = CodeLines(oldCode);
    // Only the first heading is replaced: lines above it stay, and so do the headings of nested
    // routines below it.
    for (QString& line : lines) {
        if (IsHeadingLine(line)) {
            line = fresh.first();
            break;
        }
    }
    if (IsClosingLine(fresh.last())) {
        // Searches from the bottom, so the routine's own closing line is found before those of
        // nested routines.
        for (qsizetype i = lines.size() - 1; i >= 0; --i) {
            if (IsClosingLine(lines[i])) {
                lines[i] = fresh.last();
                break;
            }
        }
    }
    return JoinCodeLines(lines);
}

QString RemovedCodeQuestion(const QString& name, const QStringList& members) {
    // value(0) gives an empty string for an empty list, where indexing would fail. Three members
    // read "A, B and C", two read "A and B".
    QString list = members.value(0);
    for (qsizetype i = 1; i < members.size(); ++i)
        list +=
            (i + 1 == members.size() ? QStringLiteral(" and ") : QStringLiteral(", ")) + members[i];
    return QStringLiteral("Change ") + name + QStringLiteral("?\r\nThe code of ") + list +
           QStringLiteral(" is removed.");
}

QString EditedEventKindMessage(const QString& eventName) {
    return QStringLiteral("Event ") + eventName +
           QStringLiteral(" is the ancestor's.\r\nDelete this event and redeclare ") + eventName +
           QStringLiteral(" from its list instead.");
}
