#pragma once

#include "core/DecType.h"

#include <QString>
#include <QStringList>

// The implementation text of each declaration kind, and the constructor rewrite that keeps
// the default assignments of properties. Pure text work: no table, no widgets.

// The wizard state a template may read.
struct TCodeInputs {
    QString PropName;
    QString PropDefault;
    QString EventName;
    QString EventCallArgs;     // "(Self, ...)" or empty
    QString InheritedCallArgs; // "(...)" or empty
    QString CompClassName;
    QString PaletteName;
    QString LibraryName = QStringLiteral("VCL"); // the target's, named in Register's comment
};

// The code of one member: every line, the last one included, ends with CR LF; kinds without
// an implementation (and unknown kinds) give the empty text. Values go in unchanged but where
// they would escape their place: the palette page is written as a string literal (its quotes
// doubled), and a brace within a comment becomes a parenthesis.
QString MemberCode(TDecType kind, const QString& name, const QString& heading,
                   const TCodeInputs& in);

// The constructor line that assigns a property's default; the delete command compares
// against this same text, so both must build it here.
QString DefaultAssignment(const QString& propName, const QString& propDefault);

// Lines of a code text: CR LF, LF and CR all end a line; a final line end adds no empty line.
QStringList CodeLines(const QString& code);
// The lines joined again, each ended by CR LF.
QString JoinCodeLines(const QStringList& lines);

// The constructor's code with the default assignment of a property added, rewritten with CR LF
// line ends even when nothing is added (empty default). The line goes to index 3, right under
// the heading, "begin" and the inherited call of the template, so later assignments stand
// above earlier ones; three lines take it as their fourth. Code the user cut below three lines
// keeps every line: the assignment goes right after the first line holding "inherited" (any
// case), else before the last line, and is the only line of an empty text.
QString AddConstructorDefault(const QString& code, const QString& propName,
                              const QString& propDefault);
