/*
 * Builds the project files that the benchmarks open, copy and change. A form writes a new project,
 * then a loop adds groups of declarations through the form's own record writer until the table
 * holds the wanted number. The finished file is closed and its path remembered by size, so later
 * requests in the same process get the same file. Because that file is shared, a benchmark that
 * writes works on a copy in its own directory.
 */
#include "SyntheticProject.h"

#include "support/ProjectFixture.h"

#include "wizard/TreeNodes.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>

namespace {

// Fills the fields common to all the declarations here. DataType, DefaultValue, MsgConstant and
// ParentKey keep what TDecRecord starts with, so a caller that needs them sets them on the result
// before adding it.
TDecRecord Member(TDecType type, int image, const QString& name, const QString& desc,
                  const QString& declaration, const QString& code) {
    TDecRecord r;
    r.DeclareType = type;
    r.ImgIndex = image;
    r.Name = name;
    r.Desc = desc;
    r.Declaration = declaration;
    r.Code = code;
    return r;
}

} // namespace

// The table must be open before FTable is dereferenced, and the new project's tree must be written
// before the section and constant folders are looked up. A count no greater than the records
// already there adds nothing.
void WriteSyntheticProject(TfrmMain& form, const QString& path, int count) {
    OpenNewTable(form, path);
    WriteNewProjectTree(form, QStringLiteral("TBig"), QStringLiteral("TEdit"));
    TTable& table = *form.State().FTable;
    TTreeNode* priv = SectionNode(form, 0);
    TTreeNode* prot = SectionNode(form, 1);
    TTreeNode* pub = SectionNode(form, 2);
    TTreeNode* published = SectionNode(form, 3);
    TTreeNode* constVar = ConstVarNode(form);
    // The limit is tested for each record, not each group, so the table stops at exactly count
    // even in the middle of a group. A failed write ends the process, since figures from a smaller
    // project would mislead.
    const auto add = [&](TTreeNode* folder, const TDecRecord& r) {
        if (table.RecordCount() >= count)
            return;
        if (!form.AddDecNode(folder, r)) {
            std::fprintf(stderr, "cannot write the synthetic project\n");
            std::exit(1);
        }
    };
    // Four values of i make one round of 4 + 1 + 2 + 3 = 10 records. For count 100, the 12
    // starting records leave 88: eight rounds, then i = 32, 33 and 34 add 7, and i = 35 adds its
    // field alone. As i is never reused, names such as Prop4 and Method5 stay distinct.
    for (int i = 0; table.RecordCount() < count; ++i) {
        const QString n = QString::number(i);
        switch (i % 4) {
        case 0: { // a property with its field, both accessors and a default
            const QString name = QStringLiteral("Prop") + n;
            add(priv, Member(dtIntVariable, img::Field, QStringLiteral("F") + name,
                             QStringLiteral("F%1: Integer;").arg(name),
                             QStringLiteral("F%1: Integer;").arg(name), QString()));
            add(priv, Member(dtAReadMethod, img::ReadMember, QStringLiteral("Get") + name,
                             QStringLiteral("Get%1: Integer;").arg(name),
                             QStringLiteral("function Get%1: Integer;").arg(name),
                             QStringLiteral("function TBig.Get%1: Integer;\r\nbegin\r\n  Result "
                                            ":= F%1;\r\nend;\r\n")
                                 .arg(name)));
            add(priv, Member(dtAWriteMethod, img::WriteMember, QStringLiteral("Set") + name,
                             QStringLiteral("Set%1(Value: Integer);").arg(name),
                             QStringLiteral("procedure Set%1(Value: Integer);").arg(name),
                             QStringLiteral("procedure TBig.Set%1(Value: Integer);\r\nbegin\r\n  "
                                            "if Value <> F%1 then\r\n    F%1 := "
                                            "Value;\r\nend;\r\n")
                                 .arg(name)));
            TDecRecord prop =
                Member(dtProperty, img::Property, name, QStringLiteral("%1: Integer;").arg(name),
                       QStringLiteral("property %1: Integer read Get%1 write Set%1 "
                                      "default 0;")
                           .arg(name),
                       QString());
            // These repeat the type and default spelled out in the declaration text, so change
            // them together.
            prop.DataType = QStringLiteral("Integer");
            prop.DefaultValue = QStringLiteral("0");
            add(published, prop);
            break;
        }
        case 1: // a method
            add(pub, Member(dtMethod, img::WriteMember, QStringLiteral("Method") + n,
                            QStringLiteral("Method%1(const S: string);").arg(n),
                            QStringLiteral("procedure Method%1(const S: string);").arg(n),
                            QStringLiteral("procedure TBig.Method%1(const S: string);\r\nbegin\r\n"
                                           "  Text := S;\r\nend;\r\n")
                                .arg(n)));
            break;
        case 2: { // a message handler and its constant
            // BM_DeleteDeclarationDrawn finds handlers by the prefix "WMAPP2(", "WMAPP6(" and so
            // on in steps of four, so the description's form and this case's place in the round
            // must stay.
            TDecRecord handler = Member(
                dtMsgHandler, img::WriteMember, QStringLiteral("WMAPP") + n,
                QStringLiteral("WMAPP%1(var Message: TMessage); message WM_APP%1;").arg(n),
                QStringLiteral("procedure WMAPP%1(var Message: TMessage); message WM_APP%1;")
                    .arg(n),
                QStringLiteral("procedure TBig.WMAPP%1(var Message: TMessage);\r\nbegin\r\n  "
                               "inherited;\r\nend;\r\n")
                    .arg(n));
            // Numbers the handlers from 1 without gaps: i = 2 gives 1, i = 6 gives 2. The constant
            // below uses the same sum, as in "WM_APP6 = WM_APP + 2;".
            handler.MsgConstant = 1 + i / 4;
            add(prot, handler);
            TDecRecord constant =
                Member(dtConstant, img::Field, QStringLiteral("WM_APP") + n,
                       QStringLiteral("WM_APP%1 = WM_APP + %2;").arg(n).arg(1 + i / 4),
                       QStringLiteral("WM_APP%1 = WM_APP + %2;").arg(n).arg(1 + i / 4), QString());
            // Ties the constant to its handler by the key of the table's current record, so this
            // must be read straight after the handler is added. If the limit kept the handler out,
            // it keeps the constant out too.
            constant.ParentKey = table.FieldByName(QStringLiteral("Key")).AsInteger();
            add(constVar, constant);
            break;
        }
        default: { // an event with its field and dispatch method
            const QString name = QStringLiteral("OnThing") + n;
            add(priv, Member(dtIntVariable, img::Field, QStringLiteral("F") + name,
                             QStringLiteral("F%1: TNotifyEvent;").arg(name),
                             QStringLiteral("F%1: TNotifyEvent;").arg(name), QString()));
            TDecRecord event =
                Member(dtEvent, img::Property, name, QStringLiteral("%1: TNotifyEvent;").arg(name),
                       QStringLiteral("property %1: TNotifyEvent read F%1 write "
                                      "F%1;")
                           .arg(name),
                       QString());
            event.DataType = QStringLiteral("TNotifyEvent");
            add(published, event);
            // Needs both strings: for i = 3 the method is DoThing3, while the field it tests and
            // calls is FOnThing3.
            add(prot, Member(dtMethod, img::WriteMember, QStringLiteral("DoThing") + n,
                             QStringLiteral("DoThing%1;").arg(n),
                             QStringLiteral("procedure DoThing%1; dynamic;").arg(n),
                             QStringLiteral("procedure TBig.DoThing%1;\r\nbegin\r\n  if "
                                            "Assigned(F%2) then\r\n    F%2(Self);\r\nend;\r\n")
                                 .arg(n, name)));
            break;
        }
        }
    }
}

QString SyntheticProjectFile(int count) {
    // Static, so the directory outlives each benchmark and is removed with its files when the
    // process ends normally.
    static QTemporaryDir temp;
    static std::map<int, QString> files;
    if (const auto found = files.find(count); found != files.end())
        return found->second;
    // KIV2_BENCH_PROJECTS keeps the projects from one run to the next (for a profiler's run).
    const QByteArray kept = qgetenv("KIV2_BENCH_PROJECTS");
    const QString dir = kept.isEmpty() ? temp.path() : QString::fromLocal8Bit(kept);
    const QString path = dir + QStringLiteral("/Big%1.DB").arg(count);
    // A kept file is accepted by its name alone, so after a change to the mix of records the old
    // files must be deleted to take effect.
    if (!kept.isEmpty() && QFileInfo::exists(path)) {
        files[count] = path;
        return path;
    }
    {
        // The form is closed and destroyed before the path is handed out: CopyOf takes just this
        // one file, and the scan by key opens it as immutable, where SQLite ignores any log beside
        // it.
        TfrmMain form;
        WriteSyntheticProject(form, path, count);
        form.CloseDB();
    }
    files[count] = path;
    return path;
}

QString CopyOf(const QString& path, const QTemporaryDir& dir) {
    const QString copy = dir.path() + QStringLiteral("/Copy.DB");
    // QFile::copy does not overwrite, so an earlier copy has to go first. The name is fixed: a
    // second call with the same directory replaces the first copy.
    QFile::remove(copy);
    QFile::copy(path, copy);
    return copy;
}

// Handed to Apply() at registration. Each Arg becomes a separate run that reads its size from
// state.range(0); some benchmarks chain a further Arg(100000).
void Counts(benchmark::internal::Benchmark* b) {
    b->Arg(100)->Arg(1000)->Arg(10000);
}
