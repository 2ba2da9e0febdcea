/*
 * Replaces %s, %d and %% in a format from a list of values taken left to right, and gathers text
 * in one growing string whose lines end in CR LF on any platform. FormatLn formats first, so a bad
 * format throws before anything is appended.
 */
#include "core/TextStream.h"

#include "platform/Errors.h"

namespace {

[[noreturn]] void FormatError(const QString& format) {
    throw Exception(
        QStringLiteral("Format '%1' invalid or incompatible with argument").arg(format));
}

} // namespace

QString Format(const QString& format, const QVariantList& args) {
    QString out;
    qsizetype next = 0;
    for (qsizetype i = 0; i < format.size(); ++i) {
        const QChar c = format.at(i);
        if (c != u'%') {
            out += c;
            continue;
        }
        // Steps onto the letter after the percent sign; a format that ends in a lone % throws.
        if (++i >= format.size())
            FormatError(format);
        const QChar spec = format.at(i);
        if (spec == u'%') {
            out += u'%';
            continue;
        }
        if (next >= args.size())
            FormatError(format);
        // "%d%% of %s" with 5 and "x" gives "5% of x": %% uses up no argument.
        const QVariant& arg = args.at(next++);
        if (spec == u's' || spec == u'S') {
            out += arg.toString();
        } else if (spec == u'd' || spec == u'D') {
            bool ok = false;
            const qlonglong value = arg.toLongLong(&ok);
            if (!ok)
                FormatError(format);
            out += QString::number(value);
        } else {
            FormatError(format);
        }
    }
    return out;
}

void TTextStream::WriteLn(const QString& text) {
    FText += text;
    NewLine();
}

void TTextStream::NewLine() {
    FText += QStringLiteral("\r\n");
}

void TTextStream::FormatLn(const QString& format, const QVariantList& args) {
    WriteLn(Format(format, args));
}

void TTextStream::WriteString(const QString& text) {
    FText += text;
}
