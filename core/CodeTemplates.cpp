/*
 * Turns one declaration into Pascal implementation text and later edits the text of a constructor.
 * MemberCode picks a template by declaration kind and fills it from the wizard values.
 * JoinCodeLines puts the line ends on every result, and CodeLines takes such a text apart again.
 * The constructor rewrite goes through the same pair: split, insert one assignment, join. Nothing
 * is kept between calls, so each result depends on the arguments alone.
 */
#include "core/CodeTemplates.h"

#include <functional>

namespace {

const QString CrLf = QStringLiteral("\r\n");

// Text for inside a { } comment: a brace in it would end the comment early, or open another.
QString CommentText(const QString& text) {
    QString safe = text;
    safe.replace(u'{', u'(');
    safe.replace(u'}', u')');
    return safe;
}

// A string literal holding text: quotes doubled, control characters (a line break would end
// the literal) written as character codes.
QString StringLiteral(const QString& text) {
    // The text is built as alternating quoted runs and character codes, which Pascal reads as one
    // string when they touch. It's becomes 'It''s', and A, tab, B becomes 'A'#9'B'.
    QString literal;
    // True while a quoted run is open. Each change of state writes exactly one quote, so the
    // quotes stay balanced.
    bool quoted = false;
    for (const QChar c : text) {
        if (c.unicode() < 32) {
            if (quoted)
                literal += u'\'';
            quoted = false;
            literal += u'#' + QString::number(c.unicode());
            continue;
        }
        if (!quoted)
            literal += u'\'';
        quoted = true;
        literal += c;
        if (c == u'\'')
            literal += c;
    }
    // Closes a run still open at the end. A text ending in a control character needs nothing more,
    // and an empty text still has to give a valid literal, hence the bare pair of quotes.
    if (quoted || literal.isEmpty())
        literal += quoted ? QStringLiteral("'") : QStringLiteral("''");
    return literal;
}

QString Closing(const QString& name) {
    return QStringLiteral("end;{") + CommentText(name) + QStringLiteral("}");
}

} // namespace

QString MemberCode(TDecType kind, const QString& name, const QString& heading,
                   const TCodeInputs& in) {
    // Concatenation rather than QString::arg, so that a value holding "%1" goes in unchanged.
    const QString begin = QStringLiteral("begin");
    switch (kind) {
    case dtAReadMethod:
        return JoinCodeLines(
            {heading, begin,
             QStringLiteral("  Result := F") + in.PropName + QStringLiteral("[Index];"),
             Closing(name)});
    case dtAWriteMethod:
        return JoinCodeLines(
            {heading, begin,
             QStringLiteral("  if F") + in.PropName + QStringLiteral("[Index] <> Value then"),
             QStringLiteral("      F") + in.PropName + QStringLiteral("[Index] := Value;"),
             Closing(name)});
    case dtNReadMethod:
        return JoinCodeLines(
            {heading, begin, QStringLiteral("  Result := F") + in.PropName + u';', Closing(name)});
    case dtNWriteMethod:
        return JoinCodeLines(
            {heading, begin,
             QStringLiteral("  if F") + in.PropName + QStringLiteral(" <> Value then"),
             QStringLiteral("      F") + in.PropName + QStringLiteral(" := Value;"),
             Closing(name)});
    case dtEvent:
        return JoinCodeLines(
            {heading, begin,
             QStringLiteral("  if Assigned(F") + in.EventName + QStringLiteral(") then"),
             QStringLiteral("    F") + in.EventName + in.EventCallArgs + u';', Closing(name)});
    case dtMethod:
    case dtInheritedMethod:
        return JoinCodeLines(
            {heading, begin, QStringLiteral("  {Method implementation code}"), Closing(name)});
    case dtMsgHandler:
        return JoinCodeLines(
            {heading, begin, QStringLiteral("  {custom message handling code}"), Closing(name)});
    case dtConstructor:
        return JoinCodeLines({QStringLiteral("constructor ") + in.CompClassName +
                                  QStringLiteral(".Create(AOwner: TComponent);"),
                              begin, QStringLiteral("  inherited Create(AOwner);"),
                              QStringLiteral("  {Add any other initialization code here}"),
                              QStringLiteral("end;{Create}")});
    case dtDestructor:
        return JoinCodeLines(
            {QStringLiteral("destructor ") + in.CompClassName + QStringLiteral(".Destroy;"), begin,
             QStringLiteral("  {Add any cleanup code here}"),
             QStringLiteral("  inherited Destroy;"), QStringLiteral("end;{Destroy}")});
    // OverrideDispatch in Declarations.cpp finds the call line by its start, two spaces and
    // "inherited ", to put an assignment before it. Changing the indent or the wording here would
    // make that search miss.
    case dtInheritedEvent:
        return JoinCodeLines(
            {heading, begin, QStringLiteral("  {code to execute before call to inherited}"),
             QStringLiteral("  inherited ") + name + in.InheritedCallArgs + u';',
             QStringLiteral("  {code to execute after call to inherited}"), Closing(name)});
    // A bare "inherited" in a message handler passes the same message record on to the ancestor's
    // handler, so no name or arguments are written.
    case dtOverrideMsg:
        return JoinCodeLines({heading, begin, QStringLiteral("  {custom message handling code}"),
                              QStringLiteral("  inherited;"),
                              QStringLiteral("  {custom message handling code}"), Closing(name)});
    // The palette name is used twice under different rules: within a comment its braces are
    // replaced, within the call it must be a valid string literal.
    case dtRegister:
        return JoinCodeLines(
            {QStringLiteral("procedure Register;"), begin,
             QStringLiteral("  {Register component and add to ") + CommentText(in.PaletteName) +
                 QStringLiteral(" page in ") + in.LibraryName + u'}',
             QStringLiteral("  RegisterComponents(") + StringLiteral(in.PaletteName) +
                 QStringLiteral(", [") + in.CompClassName + QStringLiteral("]);"),
             QStringLiteral("end;{Register}")});
    case dtLoaded:
        return JoinCodeLines(
            {QStringLiteral("procedure ") + in.CompClassName + QStringLiteral(".Loaded;"), begin,
             QStringLiteral("  inherited Loaded;"),
             QStringLiteral("  {component specific initialization code, etc.}"),
             QStringLiteral("end;{Loaded}")});
    // These kinds have a declaration but no body. Naming them instead of using a default label
    // lets a compiler warn when a new kind is left out of the switch.
    case dtIntVariable:
    case dtProperty:
    case dtInheritedProp:
    case dtConstant:
    case dtType:
        break;
    }
    return {};
}

// For Count and 5 this gives "  FCount := 5;". The two leading spaces are part of the text that is
// compared on removal.
QString DefaultAssignment(const QString& propName, const QString& propDefault) {
    return QStringLiteral("  F") + propName + QStringLiteral(" := ") + propDefault + u';';
}

QStringList CodeLines(const QString& code) {
    QStringList lines;
    qsizetype start = 0;
    const qsizetype n = code.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = code.at(i);
        if (c != u'\r' && c != u'\n')
            continue;
        lines << code.mid(start, i - start);
        // Steps over the LF of a CR LF pair, which would otherwise count as a second line end and
        // add an empty line after every line.
        if (c == u'\r' && i + 1 < n && code.at(i + 1) == u'\n')
            ++i;
        start = i + 1;
    }
    // Only a last line without a line end is left to add here. "a CR LF b" gives two lines, and so
    // does "a CR LF b CR LF".
    if (start < n)
        lines << code.mid(start);
    return lines;
}

QString JoinCodeLines(const QStringList& lines) {
    QString text;
    for (const QString& line : lines)
        text += line + CrLf;
    return text;
}

QString AddConstructorDefault(const QString& code, const QString& propName,
                              const QString& propDefault) {
    QStringList lines = CodeLines(code);
    if (propDefault.isEmpty())
        return JoinCodeLines(lines);
    // The template's inherited call is line 2; with fewer than three lines there is no line 3
    // to insert at, so follow the inherited call wherever the user moved it.
    constexpr qsizetype TemplateSlot = 3;
    qsizetype at = TemplateSlot;
    // Index of the first line that passes the test, or -1, which is why the callers below check
    // for zero or more.
    auto firstLine = [&](const std::function<bool(const QString&)>& is) -> qsizetype {
        for (qsizetype i = 0; i < lines.size(); ++i) {
            if (is(lines.at(i)))
                return i;
        }
        return -1;
    };
    auto inherited = [](const QString& line) {
        return line.contains(QLatin1String("inherited"), Qt::CaseInsensitive);
    };
    // Code shaped otherwise (a comment above the heading, local declarations, as an imported
    // unit may have it): the slot would fall before "begin", which does not compile.
    if (lines.size() > TemplateSlot && !inherited(lines.at(2))) {
        // With a comment above the heading, the lines are comment, heading, begin, inherited call.
        // The call is found at index 3 and the assignment goes to 4, right below it.
        if (const qsizetype call = firstLine(inherited); call >= 0) {
            at = call + 1;
        } else if (const qsizetype begin = firstLine([](const QString& line) {
                       return line.trimmed().compare(QLatin1String("begin"), Qt::CaseInsensitive) ==
                              0;
                   });
                   begin >= 0) {
            at = begin + 1;
        }
    }
    if (lines.size() < TemplateSlot) {
        // For the two lines "begin" and "end;" this gives index 1, so the assignment lands between
        // them. An empty text has no last line to stand before and takes index 0.
        at = lines.isEmpty() ? 0 : lines.size() - 1;
        for (qsizetype i = 0; i < lines.size(); ++i) {
            if (lines.at(i).contains(QLatin1String("inherited"), Qt::CaseInsensitive)) {
                at = i + 1;
                break;
            }
        }
    }
    // The index lies between 0 and the number of lines in every case. With exactly three lines it
    // equals that number, and the insertion appends.
    lines.insert(at, DefaultAssignment(propName, propDefault));
    return JoinCodeLines(lines);
}
