#pragma once

#include <QString>

// The declaration table's field names, as the wizard reads and writes them.
namespace fld {
inline const QString Key = QStringLiteral("Key");
inline const QString Parent = QStringLiteral("Parent");
inline const QString ParentKey = QStringLiteral("ParentKey");
inline const QString ImgIndex = QStringLiteral("ImgIndex");
inline const QString DeclareType = QStringLiteral("DeclareType");
inline const QString Desc = QStringLiteral("Desc");
inline const QString Name = QStringLiteral("Name");
inline const QString Parameters = QStringLiteral("Parameters");
inline const QString DataType = QStringLiteral("DataType");
inline const QString DefaultValue = QStringLiteral("DefaultValue");
inline const QString MsgConstant = QStringLiteral("MsgConstant");
inline const QString Declaration = QStringLiteral("Declaration");
inline const QString Code = QStringLiteral("Code");

// The active index of every open table: traversals run by Parent, then Key.
inline const QString ParentIndex = QStringLiteral("Parent");
} // namespace fld
