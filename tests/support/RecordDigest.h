#pragma once

// A short digest of every field of a declaration record but its Key, as the table stores it,
// so that a test can tell a record written whole from a changed or half-written one.

#include "core/Declarations.h"
#include "core/Fields.h"
#include "platform/Table.h"

#include <QCryptographicHash>
#include <QString>

inline QString RecordDigest(const TDecRecord& r) {
    QCryptographicHash hash(QCryptographicHash::Sha1);
    const auto addInt = [&](int v) { hash.addData(QByteArray::number(v) + '\0'); };
    const auto addText = [&](const QString& field, const QString& v) {
        const QByteArray bytes = StoredText(field, v).toUtf8();
        hash.addData(QByteArray::number(bytes.size()) + ':');
        hash.addData(bytes);
    };
    addInt(r.Parent);
    addInt(r.ParentKey);
    addInt(r.ImgIndex);
    addInt(r.DeclareType);
    addText(fld::Desc, r.Desc);
    addText(fld::Name, r.Name);
    addText(fld::Parameters, r.Parameters);
    addText(fld::DataType, r.DataType);
    addText(fld::DefaultValue, r.DefaultValue);
    addInt(r.MsgConstant);
    addText(fld::Declaration, r.Declaration);
    addText(fld::Code, r.Code);
    return QString::fromLatin1(hash.result().toHex().left(16));
}

// The digest of the table's current record.
inline QString CurrentRecordDigest(TTable& table) {
    return RecordDigest(CurrentDecRecord(table));
}
