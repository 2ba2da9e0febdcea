#pragma once

#include <QString>
#include <QVariant>
#include <QVariantList>

// An in-memory text stream that appends lines, each ended by CR LF.
class TTextStream {
public:
    void WriteLn(const QString& text);
    void NewLine();
    // The arguments formatted as Format does, then written as one line.
    void FormatLn(const QString& format, const QVariantList& args);
    // Text without a line break.
    void WriteString(const QString& text);

    const QString& DataString() const { return FText; }

private:
    QString FText;
};

// The class library's Format for the placeholders the wizard uses: %s (text), %d (integer)
// and %% (a percent sign). A placeholder without its argument, or an unknown one, throws
// Exception; arguments left over are ignored.
QString Format(const QString& format, const QVariantList& args);
