// The catalogue parser, shared so that its reading of the catalogue (TypInfoParser.cpp) and of
// the standins block (TypInfoStandIns.cpp) can live in separate files.
#pragma once

#include "platform/TypInfoData.h"

#include <QHash>
#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

namespace TypInfoParserInternal {

// Declares a catalogue parser that works in two passes, with the word and identifier helpers its
// reading code uses. Run first reads the whole text, then calls the resolve steps in a fixed
// order. Between the two passes the raw records hold references to types, parents and results as
// plain text, each with its line number, so that a problem found late can still be reported at its
// source line. Results go into the catalogue data given to the constructor, and Fail ends the
// whole run by throwing.
inline bool IsIdentChar(QChar c, bool first) {
    return (c >= QLatin1Char('a') && c <= QLatin1Char('z')) ||
           (c >= QLatin1Char('A') && c <= QLatin1Char('Z')) || c == QLatin1Char('_') ||
           (!first && c >= QLatin1Char('0') && c <= QLatin1Char('9'));
}

// Refuses the empty string, and passes i == 0 as the "first" flag so that a digit is accepted only
// after the first character: "x1" passes, while "1x" and "a.b" do not.
inline bool IsIdent(QStringView s) {
    if (s.isEmpty())
        return false;
    for (qsizetype i = 0; i < s.size(); ++i) {
        if (!IsIdentChar(s[i], i == 0))
            return false;
    }
    return true;
}

// Splits at any run of white space and never yields an empty word, so a blank line gives an empty
// list.
inline QStringList Words(const QString& s) {
    QStringList words;
    qsizetype start = -1;
    // The loop runs one step past the end, and that extra step counts as a blank, which flushes a
    // word reaching the end of the line. For "ab c" the words are taken at i = 2 and i = 4.
    for (qsizetype i = 0; i <= s.size(); ++i) {
        // The end test must stay first: it keeps s[i] from being read at i == s.size().
        const bool blank = i == s.size() || s[i].isSpace();
        if (blank && start >= 0) {
            words.append(s.mid(start, i - start));
            start = -1;
        } else if (!blank && start < 0) {
            start = i;
        }
    }
    return words;
}

inline QString Quoted(const QString& s) {
    return QLatin1Char('\'') + s + QLatin1Char('\'');
}

// The type stays as written here; Line lets a failure during resolving name the right place.
struct RawProp {
    QString Name;
    QString TypeRef;
    int Line;
};

struct RawDispatch {
    TDispatchMethod Method; // all but the parsed parameters and the result's resolved name
    QString ResultRef;
    int Line;
    bool None = false; // "dispatch <event> none"
};

// Info is a plain pointer and owns nothing, so the class information must outlive this record.
struct RawClass {
    TClassInfo* Info;
    QString ParentName;
    int Line;
    std::vector<RawProp> Props;
    std::vector<RawDispatch> Dispatches;
};

struct RawEvent {
    TTypeInfo* Info;
    QString ParamText;
    QString ResultRef;
    int Line;
};

struct RawComponent {
    std::size_t Package; // index: the package list still grows while lines are read
    QString Name;
    int Line;
};

// Reads catalogue text into fresh catalogue data; the first problem throws, so the caller only ever
// sees a complete catalogue.
class TCatalogueParser {
public:
    // The file name is copied and serves the error messages, but the data is held by reference and
    // must outlive the parser.
    TCatalogueParser(const QString& fileName, typinfo::TCatalogueData& data)
        : FFile(fileName), d(data) {}

    // Reading has to finish before any resolving, because the resolve steps work on what it
    // gathered. A failure in one step skips all later ones.
    void Run(const QString& text) {
        ReadLines(text);
        ResolveClasses();
        ResolveEvents();
        ResolveProperties();
        ResolveLists();
        ResolveDispatches();
        ResolvePackages();
    }

private:
    enum class TBlock { None, Class, Package, Palette, List, StandardEvents, StandIns };

    struct RawListEntry {
        QString Name;
        int Line;
    };
    struct RawStandardEvent {
        TStandardEvent Event; // the type as referenced until resolved
        int Line;
    };

    QString FFile;
    typinfo::TCatalogueData& d;
    TBlock FBlock = TBlock::None;
    std::vector<RawClass> FClasses;
    std::vector<RawEvent> FEvents;
    std::vector<RawComponent> FComponents;
    QHash<QString, int> FPackageLines;
    QHash<QString, int> FPageLines;
    QHash<QString, int> FListLines;  // a list's heading
    QHash<QString, int> FEntryLines; // the current list's entries
    QStringList* FList = nullptr;
    QString FListName;
    std::vector<RawListEntry> FEventTypeEntries;
    std::vector<RawStandardEvent> FStandardEvents;
    // Zero means that no standins heading has been read; afterwards it holds that heading's line
    // for the duplicate message.
    int FStandInsLine = 0;

    // Being noreturn, it lets callers go on after a failed check without a return, relying on the
    // checked condition from there.
    [[noreturn]] void Fail(int line, const QString& problem) const {
        throw ECatalogueError(FFile, line, problem);
    }

    void ReadLines(const QString& text);
    void ReadHeading(const QString& line, int number);
    void ReadMember(const QString& line, int number);

    // The standins block, read in TypInfoStandIns.cpp.
    void ReadStandInsHeading(const QString& line, int number);
    void ReadStandIn(const QString& line, int number);

    int KindOf(const QString& word, int number) const;
    void ReadType(const QString& line, int number);
    void ReadEvent(const QString& line, int number);
    void ReadClass(const QString& line, int number);
    void ReadProperty(const QString& line, int number);
    static bool IsDispatchLine(const QString& line);
    void ReadDispatch(const QString& line, int number);
    RawClass& ClassWithoutDispatchOf(const QString& event, int number);
    void ReadNoDispatch(const QString& event, int number);
    void ReadPackage(const QString& line, int number);
    void ReadPalette(const QString& line, int number);
    void ReadList(const QString& line, int number);
    void ReadStandardEvent(const QString& line, int number);
    // Takes over the ownership of info and hands back a plain pointer.
    TTypeInfo* Declare(std::unique_ptr<TTypeInfo> info, int number, bool isClass);
    PTypeInfo Resolve(const QString& ref, int number) const;

    void ResolveClasses();
    std::vector<TParamInfo> ParseParams(const QString& text, int number,
                                        bool defaults = false) const;
    void ResolveEvents();
    void ResolveProperties();
    void ResolveLists();
    void ResolveDispatches();
    void ResolvePackages();
};

} // namespace TypInfoParserInternal
