/*
 * Keeps registry-style keys and values in one INI text file and reads, changes and rewrites that
 * file. Parse turns the bytes into sections and lines that remember their original bytes, the
 * finders and SetValue work on that model, and Serialize writes untouched lines back byte for
 * byte. The two public classes share no state in memory; they meet only in the file that StorePath
 * names. TRegIniFile works on a copy read at construction and queues its changes, which Flush
 * replays onto a fresh read, while TRegistry loads the file anew for each key it opens or seeds.
 */
#include "platform/Registry.h"

#include "platform/Errors.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>

#include <optional>
#include <utility>
#include <vector>

namespace {

const QByteArray kUtf8Bom("\xEF\xBB\xBF");

// ---- Text encoding -------------------------------------------------------------------------

// Characters that a line of text cannot carry as they are, or that an editor might silently
// drop or turn into a line break.
bool IsUnsafe(QChar c) {
    const char16_t u = c.unicode();
    // A lone surrogate half counts as unsafe because UTF-8 cannot encode it, so toUtf8 would lose
    // it. Callers must step over proper pairs before asking, as both halves of a good pair would
    // be reported too.
    return u < 0x20 || u == 0x7F || (u >= 0x80 && u < 0xA0) || u == 0x2028 || u == 0x2029 ||
           u == 0xFEFF || c.isSurrogate();
}

bool HasUnsafeChar(const QString& s) {
    for (qsizetype i = 0; i < s.size(); ++i) {
        if (s[i].isHighSurrogate() && i + 1 < s.size() && s[i + 1].isLowSurrogate()) {
            ++i;
            continue;
        }
        if (IsUnsafe(s[i]))
            return true;
    }
    return false;
}

// Whether the text survives being written bare and read back with the line trimmed.
bool NeedsQuotes(const QString& s) {
    // An empty text needs no quotes, since "name=" reads back as an empty value. The test also has
    // to come first, because front() and back() need at least one character.
    if (s.isEmpty())
        return false;
    return s.front() == u'"' || s.front().isSpace() || s.back().isSpace() || HasUnsafeChar(s);
}

bool NameNeedsQuotes(const QString& name) {
    if (NeedsQuotes(name))
        return true;
    if (name.isEmpty())
        return false;
    // Each of these would change how the row is parsed: '=' would end the name early, '[' at the
    // front would start a header, and ';' or '#' at the front would make the row a comment.
    // Headers use the plain NeedsQuotes, as ParseHeader takes everything between the first '[' and
    // the final ']'.
    return name.contains(u'=') || name.contains(u'[') || name.contains(u']') ||
           name.front() == u';' || name.front() == u'#';
}

// Escapes exactly what Unquote can undo, so an escape added here needs its counterpart there. A
// proper surrogate pair is copied whole before the switch, because its halves tested singly would
// be escaped.
QString Quote(const QString& s) {
    QString out;
    out.reserve(s.size() + 2);
    out += u'"';
    for (qsizetype i = 0; i < s.size(); ++i) {
        const QChar c = s[i];
        if (c.isHighSurrogate() && i + 1 < s.size() && s[i + 1].isLowSurrogate()) {
            out += c;
            out += s[++i];
            continue;
        }
        switch (c.unicode()) {
        case u'\\':
            out += QLatin1String("\\\\");
            break;
        case u'"':
            out += QLatin1String("\\\"");
            break;
        case u'\n':
            out += QLatin1String("\\n");
            break;
        case u'\r':
            out += QLatin1String("\\r");
            break;
        case u'\t':
            out += QLatin1String("\\t");
            break;
        default:
            if (IsUnsafe(c)) {
                const char16_t u = c.unicode();
                out += u < 0x100 ? QStringLiteral("\\x%1").arg(u, 2, 16, QLatin1Char('0'))
                                 : QStringLiteral("\\u%1").arg(u, 4, 16, QLatin1Char('0'));
            } else {
                out += c;
            }
        }
    }
    out += u'"';
    return out;
}

// Reads exactly the given number of hex digits, or gives nothing if the text ends early or another
// character turns up. The callers ask for at most four digits, which just fill a char16_t: "41"
// gives 4, then 4 * 16 + 1 = 65.
std::optional<char16_t> ParseHex(const QString& s, qsizetype from, qsizetype digits) {
    if (from + digits > s.size())
        return std::nullopt;
    char16_t value = 0;
    for (qsizetype i = from; i < from + digits; ++i) {
        const char16_t c = s[i].unicode();
        int digit = 0;
        if (c >= u'0' && c <= u'9')
            digit = c - u'0';
        else if (c >= u'a' && c <= u'f')
            digit = c - u'a' + 10;
        else if (c >= u'A' && c <= u'F')
            digit = c - u'A' + 10;
        else
            return std::nullopt;
        value = static_cast<char16_t>(value * 16 + digit);
    }
    return value;
}

// Reads the quoted text that starts at s[pos] == '"'. On success pos is just past the closing
// quote; an unknown escape or a missing closing quote makes the whole text unreadable.
std::optional<QString> Unquote(const QString& s, qsizetype& pos) {
    QString out;
    qsizetype i = pos + 1;
    while (i < s.size()) {
        const QChar c = s[i++];
        if (c == u'"') {
            // pos moves only on success, so the caller can check what follows the closing quote;
            // after a failure it still points at the opening one.
            pos = i;
            return out;
        }
        if (c != u'\\') {
            out += c;
            continue;
        }
        if (i >= s.size())
            return std::nullopt;
        const char16_t e = s[i++].unicode();
        switch (e) {
        case u'\\':
            out += u'\\';
            break;
        case u'"':
            out += u'"';
            break;
        case u'n':
            out += u'\n';
            break;
        case u'r':
            out += u'\r';
            break;
        case u't':
            out += u'\t';
            break;
        case u'x':
        case u'u': {
            const qsizetype digits = e == u'x' ? 2 : 4;
            const auto code = ParseHex(s, i, digits);
            if (!code)
                return std::nullopt;
            out += QChar(*code);
            i += digits;
            break;
        }
        default:
            return std::nullopt;
        }
    }
    return std::nullopt;
}

QString EncodeName(const QString& name) {
    return NameNeedsQuotes(name) ? Quote(name) : name;
}
QString EncodeValue(const QString& value) {
    return NeedsQuotes(value) ? Quote(value) : value;
}

// ---- The document --------------------------------------------------------------------------

struct Line {
    // False for comments, blank rows and rows that could not be parsed. Such lines must carry raw,
    // since Serialize has nothing else to write for them.
    bool isEntry = false;
    QString name;
    QString value;
    std::optional<QByteArray> raw; // as read from the file; written back while unchanged
};

struct Section {
    bool hasHeader = false; // false only for the lines before the first header
    QString name;
    // Holds the header row as read, and is unset for a section added in memory, whose header
    // Serialize builds from the name.
    std::optional<QByteArray> rawHeader;
    std::vector<Line> lines;
};

struct Document {
    bool bom = false;
    // There is at least one section from the start, the one without a header, so Parse and
    // AddSection may call sections.back() without a check.
    std::vector<Section> sections{Section{}};
};

// Gives the section name, or nothing when the row is no header. In the quoted form only blanks may
// stand between the closing quote and the ']', so ["a" ] is accepted and ["a"x] is not. "[]" is a
// header with an empty name.
std::optional<QString> ParseHeader(const QString& text) {
    if (!text.startsWith(u'['))
        return std::nullopt;
    if (text.size() > 1 && text[1] == u'"') {
        qsizetype pos = 1;
        auto name = Unquote(text, pos);
        if (!name || text.mid(pos).trimmed() != QLatin1String("]"))
            return std::nullopt;
        return name;
    }
    if (text.size() < 2 || !text.endsWith(u']'))
        return std::nullopt;
    return text.mid(1, text.size() - 2).trimmed();
}

// Splits a trimmed row into name and value, or gives nothing so that Parse keeps the row only as
// raw bytes. A quoted name may itself hold '=': the row "a=b" = 1, with its quotes, gives the name
// a=b and the value 1.
std::optional<std::pair<QString, QString>> ParseEntry(const QString& text) {
    if (text.isEmpty() || text.front() == u';' || text.front() == u'#' || text.front() == u'[')
        return std::nullopt;
    QString name;
    qsizetype pos = 0;
    if (text.front() == u'"') {
        auto quoted = Unquote(text, pos);
        if (!quoted)
            return std::nullopt;
        name = *quoted;
        while (pos < text.size() && text[pos].isSpace())
            ++pos;
        if (pos >= text.size() || text[pos] != u'=')
            return std::nullopt;
    } else {
        // The first '=' ends a bare name, so any later ones belong to the value: Dir=x=y gives Dir
        // and x=y.
        pos = text.indexOf(u'=');
        if (pos < 0)
            return std::nullopt;
        name = text.left(pos).trimmed();
    }
    const QString rest = text.mid(pos + 1).trimmed();
    if (!rest.startsWith(u'"'))
        return std::pair{name, rest};
    qsizetype valuePos = 0;
    auto value = Unquote(rest, valuePos);
    // Text after the closing quote makes the whole row unreadable rather than being dropped, so
    // the row is preserved as it stands.
    if (!value || !rest.mid(valuePos).trimmed().isEmpty())
        return std::nullopt;
    return std::pair{name, *value};
}

Document Parse(QByteArray data) {
    Document doc;
    if (data.startsWith(kUtf8Bom)) {
        doc.bom = true;
        data.remove(0, kUtf8Bom.size());
    }
    if (data.isEmpty())
        return doc;
    QList<QByteArray> rows = data.split('\n');
    // split leaves an empty piece after a final newline. Serialize ends each row with '\n', so
    // keeping that piece would add a blank line on every save.
    if (data.endsWith('\n'))
        rows.removeLast();
    for (const QByteArray& row : rows) {
        QByteArray bytes = row;
        // Only the copy used for parsing loses its '\r'. The raw row keeps it, so unchanged lines
        // of a CRLF file are written back with their CRLF endings.
        if (bytes.endsWith('\r'))
            bytes.chop(1);
        const QString text = QString::fromUtf8(bytes).trimmed();
        if (auto header = ParseHeader(text)) {
            Section section;
            section.hasHeader = true;
            section.name = *header;
            section.rawHeader = row;
            doc.sections.push_back(std::move(section));
            continue;
        }
        Line line;
        line.raw = row;
        if (auto entry = ParseEntry(text)) {
            line.isEntry = true;
            line.name = entry->first;
            line.value = entry->second;
        }
        doc.sections.back().lines.push_back(std::move(line));
    }
    return doc;
}

// Writes the raw bytes wherever they exist and encodes only what was added or changed. Code that
// alters a Line must therefore reset its raw, or the old text is what reaches the file.
QByteArray Serialize(const Document& doc) {
    QByteArray out;
    if (doc.bom)
        out += kUtf8Bom;
    for (const Section& section : doc.sections) {
        if (section.hasHeader) {
            if (section.rawHeader) {
                out += *section.rawHeader;
            } else {
                const bool quoted = NeedsQuotes(section.name);
                out += (u'[' + (quoted ? Quote(section.name) : section.name) + u']').toUtf8();
            }
            out += '\n';
        }
        for (const Line& line : section.lines) {
            if (line.raw)
                out += *line.raw;
            else if (line.isEntry)
                out += (EncodeName(line.name) + u'=' + EncodeValue(line.value)).toUtf8();
            out += '\n';
        }
    }
    return out;
}

bool SameName(const QString& a, const QString& b) {
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// Returns the first section of that name; a later duplicate is preserved but not consulted. The
// lines before the first header are skipped, so an empty name does not match them. The pointer is
// good only until a section is added, which may move the vector.
Section* FindSection(Document& doc, const QString& name) {
    for (Section& section : doc.sections)
        if (section.hasHeader && SameName(section.name, name))
            return &section;
    return nullptr;
}

const Line* FindEntry(const Section& section, const QString& name) {
    for (const Line& line : section.lines)
        if (line.isEntry && SameName(line.name, name))
            return &line;
    return nullptr;
}

// nullptr means the value is absent, while a pointer to an empty text means it is stored and
// empty; the readers depend on that difference to choose the default. The pointer leads into doc
// and lasts until doc changes.
const QString* FindValue(Document& doc, const QString& sectionName, const QString& name) {
    const Section* section = FindSection(doc, sectionName);
    const Line* line = section ? FindEntry(*section, name) : nullptr;
    return line ? &line->value : nullptr;
}

bool IsBlank(const Line& line) {
    return !line.isEntry && line.raw && QString::fromUtf8(*line.raw).trimmed().isEmpty();
}

Section& AddSection(Document& doc, const QString& name) {
    // A blank line between sections keeps the file easy to read.
    Section& last = doc.sections.back();
    // In a new or empty file the section without a header has no lines, and then no blank line is
    // put at the top.
    const bool lastIsEmpty = !last.hasHeader && last.lines.empty();
    if (!lastIsEmpty && (last.lines.empty() || !IsBlank(last.lines.back())))
        last.lines.push_back(Line{false, {}, {}, QByteArray()});
    Section section;
    section.hasHeader = true;
    section.name = name;
    doc.sections.push_back(std::move(section));
    return doc.sections.back();
}

// Returns whether the document changed.
bool SetValue(Document& doc, const QString& sectionName, const QString& name,
              const QString& value) {
    Section* section = FindSection(doc, sectionName);
    if (!section)
        section = &AddSection(doc, sectionName);
    auto& lines = section->lines;
    for (Line& line : lines) {
        if (line.isEntry && SameName(line.name, name)) {
            // An equal value leaves the line and its raw bytes alone. The comparison is by case
            // here, unlike that of names, so changing "yes" to "Yes" is a change.
            if (line.value == value)
                return false;
            line.value = value;
            line.raw.reset();
            return true;
        }
    }
    // New values go after the section's last value, before trailing blank or comment lines.
    auto at = lines.begin();
    // With the lines A=1, a blank and ;note, the new value goes to index 1, straight after A=1. In
    // a section without values, at stays at the beginning and the value lands right under the
    // header.
    for (auto it = lines.begin(); it != lines.end(); ++it)
        if (it->isEntry)
            at = it + 1;
    lines.insert(at, Line{true, name, value, std::nullopt});
    return true;
}

// ---- The file ------------------------------------------------------------------------------

struct Loaded {
    Document doc;
    bool unreadable = false; // the file exists but could not be read
};

// A missing file gives an empty document with unreadable false, so that a first save may create
// it. A directory or a failed read sets unreadable, and callers that go on to write must look at
// that flag.
Loaded Load(const QString& path) {
    Loaded result;
    const QFileInfo info(path);
    if (!info.exists())
        return result;
    QFile file(path);
    if (info.isDir() || !file.open(QIODevice::ReadOnly)) {
        result.unreadable = true;
        return result;
    }
    const QByteArray data = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        result.unreadable = true;
        return result;
    }
    result.doc = Parse(data);
    return result;
}

void Save(const Document& doc, const QString& path) {
    const QString dir = QFileInfo(path).absolutePath();
    if (!QDir().mkpath(dir))
        throw Exception(QStringLiteral("Cannot create the settings directory \"%1\".").arg(dir));
    // QSaveFile writes to a temporary file and puts it in place only in commit, so a failed open,
    // short write or failed commit leaves the previous settings file as it was.
    QSaveFile file(path);
    const QByteArray bytes = Serialize(doc);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        throw Exception(QStringLiteral("Cannot write the settings file \"%1\": %2")
                            .arg(path, file.errorString()));
}

Loaded LoadForUpdate(const QString& path) {
    Loaded loaded = Load(path);
    // Writing over a file that could not be read would lose everything else it holds.
    if (loaded.unreadable)
        throw Exception(QStringLiteral("Cannot read the settings file \"%1\".").arg(path));
    return loaded;
}

// Strips backslashes at both ends so that "\Software\X", "Software\X" and "Software\X\" name the
// same section. A path of nothing but backslashes becomes empty.
QString TrimKeyPath(const QString& keyPath) {
    qsizetype from = 0;
    qsizetype to = keyPath.size();
    while (from < to && keyPath[from] == u'\\')
        ++from;
    while (to > from && keyPath[to - 1] == u'\\')
        --to;
    return keyPath.mid(from, to - from);
}

// An empty part is left out together with its separator; otherwise "Software\X" with no section
// would become "Software\X\" and miss the stored name.
QString SectionName(const QString& keyPath, const QString& section) {
    if (section.isEmpty())
        return keyPath;
    if (keyPath.isEmpty())
        return section;
    return keyPath + u'\\' + section;
}

} // namespace

QString registry::StorePath() {
    const QString dir =
        qEnvironmentVariableIsEmpty("KIV2_CONFIG_DIR")
            ? QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
                  QStringLiteral("/kiv2")
            : qEnvironmentVariable("KIV2_CONFIG_DIR");
    return QDir(dir).filePath(QStringLiteral("HKEY_CURRENT_USER.ini"));
}

// ---- TRegIniFile ---------------------------------------------------------------------------

struct TRegIniFile::Impl {
    struct Change {
        QString section;
        QString name;
        QString value;
    };
    QString path;
    QString keyPath;
    Document doc;
    // Changes not yet in the file, in the order they were made. A name written twice appears
    // twice, and the replay in Flush lets the last one win.
    std::vector<Change> pending;
};

TRegIniFile::TRegIniFile(const QString& keyPath) : d(std::make_unique<Impl>()) {
    d->path = registry::StorePath();
    d->keyPath = TrimKeyPath(keyPath);
    // The unreadable flag is not kept: reads then give their defaults, and it is Flush that throws
    // if the file still cannot be read.
    d->doc = Load(d->path).doc;
}

TRegIniFile::~TRegIniFile() {
    try {
        Flush();
    } catch (...) {
        // A destructor cannot report; callers that care call Flush themselves.
    }
}

QString TRegIniFile::ReadString(const QString& section, const QString& ident,
                                const QString& defaultValue) const {
    const QString* value = FindValue(d->doc, SectionName(d->keyPath, section), ident);
    return value ? *value : defaultValue;
}

int TRegIniFile::ReadInteger(const QString& section, const QString& ident, int defaultValue) const {
    const QString* text = FindValue(d->doc, SectionName(d->keyPath, section), ident);
    if (!text)
        return defaultValue;
    bool ok = false;
    const int value = text->toInt(&ok, 10);
    // The default also covers a stored text that does not convert: "12a", or "3000000000", which
    // is beyond int.
    return ok ? value : defaultValue;
}

void TRegIniFile::WriteString(const QString& section, const QString& ident, const QString& value) {
    const QString name = SectionName(d->keyPath, section);
    // The value is compared with this object's own copy, and only a real change is queued. Reads
    // through the same object see the new value at once, before any Flush.
    if (SetValue(d->doc, name, ident, value))
        d->pending.push_back({name, ident, value});
}

void TRegIniFile::WriteInteger(const QString& section, const QString& ident, int value) {
    WriteString(section, ident, QString::number(value));
}

void TRegIniFile::Flush() {
    if (d->pending.empty())
        return;
    // The changes are applied to a fresh read, not to d->doc, which may be older than the file.
    // doc and pending are replaced only after Save returns, so if it throws the changes stay
    // queued and a later Flush tries again.
    Loaded current = LoadForUpdate(d->path);
    for (const auto& change : d->pending)
        SetValue(current.doc, change.section, change.name, change.value);
    Save(current.doc, d->path);
    d->doc = std::move(current.doc);
    d->pending.clear();
}

// ---- TRegistry -----------------------------------------------------------------------------

struct TRegistry::Impl {
    // An open key without values holds an empty list, a closed one holds nothing. The names are a
    // snapshot from OpenKey and do not follow later writes to the file.
    std::optional<QStringList> valueNames; // set while a key is open
};

TRegistry::TRegistry() : d(std::make_unique<Impl>()) {
}
// Defined here, where Impl is complete, because unique_ptr needs the full type to delete it.
TRegistry::~TRegistry() = default;

bool TRegistry::OpenKey(const QString& keyPath, bool canCreate) {
    // Closing first means that a failed open leaves no key open, not the previous one.
    CloseKey();
    const QString name = TrimKeyPath(keyPath);
    const QString path = registry::StorePath();
    Loaded loaded = Load(path);
    if (const Section* section = FindSection(loaded.doc, name)) {
        QStringList names;
        for (const Line& line : section->lines)
            if (line.isEntry)
                names << line.name;
        d->valueNames = names;
        return true;
    }
    // An unreadable file looks like one without the key, so creating the key must be refused here:
    // Save would replace the file's contents with this one section.
    if (!canCreate || loaded.unreadable)
        return false;
    AddSection(loaded.doc, name);
    try {
        Save(loaded.doc, path);
    } catch (const Exception&) {
        return false;
    }
    d->valueNames = QStringList();
    return true;
}

QStringList TRegistry::GetValueNames() const {
    return d->valueNames.value_or(QStringList());
}

void TRegistry::CloseKey() {
    d->valueNames.reset();
}

void TRegistry::SeedKeyIfMissing(const QString& keyPath, const QStringList& valueNames) {
    const QString name = TrimKeyPath(keyPath);
    const QString path = registry::StorePath();
    Loaded loaded = LoadForUpdate(path);
    // Existence of the section decides, not its contents: a key that is there but has no values is
    // left as it is.
    if (FindSection(loaded.doc, name))
        return;
    AddSection(loaded.doc, name);
    // SetValue appends after the last value, so the names keep the order of the list. Names that
    // differ only in case become one entry with the first spelling.
    for (const QString& valueName : valueNames)
        SetValue(loaded.doc, name, valueName, QString());
    Save(loaded.doc, path);
}
