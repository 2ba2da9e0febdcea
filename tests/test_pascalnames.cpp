/*
 * Checks which names are accepted as Pascal identifiers and what reason is given for a refused
 * one. A table of names runs through both the yes-or-no check and the function that words the
 * problem, so the two cannot drift apart. A second test takes the reserved words from the shipped
 * language catalogue and expects each to be refused in any case.
 */
#include "core/PascalNames.h"

#include "platform/TypInfo.h"

#include <gtest/gtest.h>

namespace {

struct NameCase {
    const char* name;
    bool accepted;
    const char* problemPart; // a piece of the reason shown for a refused name
};

TEST(PascalNames, IdentifierRule) {
    const NameCase cases[] = {
        {"TMyEdit", true, ""},
        {"_Size", true, ""},
        {"x1_2", true, ""},
        {"Register", true, ""},  // a method may be called Register
        {"Result", true, ""},    // not reserved, only predeclared
        {"Beginning", true, ""}, // a reserved word as a prefix is fine
        {"", false, "Enter a name"},
        {"My Edit", false, "blanks"},
        {"1Size", false, "digit"},
        {"Size-2", false, "\"-\""},
        {"Größe", false, "\"ö\""},
        {"begin", false, "reserved"},
        {"PROPERTY", false, "reserved"},
        {"Otherwise", false, "reserved"},
        {"resourceString", false, "reserved"},
    };
    for (const NameCase& c : cases) {
        const QString name = QString::fromUtf8(c.name);
        EXPECT_EQ(IsPascalIdentifier(name), c.accepted) << c.name;
        // An accepted name must give an empty problem. For "Größe" the reason names "ö", the first
        // character that does not fit, and not the "ß" after it.
        const QString problem = IdentifierProblem(name);
        if (c.accepted)
            EXPECT_TRUE(problem.isEmpty()) << c.name;
        else
            EXPECT_TRUE(problem.contains(QString::fromUtf8(c.problemPart)))
                << c.name << ": " << problem.toStdString();
    }
}

TEST(PascalNames, EveryShippedReservedWordIsRefused) {
    const QStringList words =
        TTypeCatalogue::LoadFile(QString::fromLatin1(LanguageCatalogue)).List(clReservedWords);
    // Guards against a catalogue that failed to load, since an empty list would pass the loop
    // unchecked.
    EXPECT_EQ(words.size(), 66);
    for (const QString& word : words) {
        EXPECT_FALSE(IsPascalIdentifier(word)) << word.toStdString();
        EXPECT_FALSE(IsPascalIdentifier(word.toUpper())) << word.toStdString();
    }
}

} // namespace
