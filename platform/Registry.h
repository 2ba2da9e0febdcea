#pragma once

#include <QString>
#include <QStringList>

#include <memory>

// The current user's registry, kept as human-readable INI text in the user's configuration
// directory: $KIV2_CONFIG_DIR when set (tests), else <XDG config home>/kiv2.
// A key path such as "Software\Kivforge" plus a section "Kiv2" is the INI section
// "[Software\Kivforge\Kiv2]". Texts round-trip exactly (backslashes, commas, quotes, newlines).
//
// Section and value names compare ignoring case, as registry names do, and keep the case in
// which they were first stored. A value is written as it is ("CompDefDir=C:\Comp\") unless it
// has control characters, leading or trailing blanks or a leading quote; then it is written
// as a double-quoted text with \\ \" \n \r \t \xHH \uHHHH escapes. Names likewise, and also
// when they hold '=', '[' or ']' or begin with ';' or '#'. Lines the store cannot read
// (comments, garbage) are ignored when reading and written back unchanged.
namespace registry {
QString StorePath(); // the file that holds HKEY_CURRENT_USER
}

// Reads and writes values under one key; absent values give the caller's default.
// The file is read when the object is created. Writes reach the file when the object is
// destroyed (or on Flush), and only when a value changed; the file is read again just before
// it is written so that keys and values written by others meanwhile are kept.
class TRegIniFile {
public:
    explicit TRegIniFile(const QString& keyPath);
    ~TRegIniFile(); // flushes; a failure to write is swallowed here
    TRegIniFile(const TRegIniFile&) = delete;
    TRegIniFile& operator=(const TRegIniFile&) = delete;

    // A text that is not a decimal integer in int's range gives the default.
    int ReadInteger(const QString& section, const QString& ident, int defaultValue) const;
    QString ReadString(const QString& section, const QString& ident,
                       const QString& defaultValue) const;
    void WriteInteger(const QString& section, const QString& ident, int value);
    void WriteString(const QString& section, const QString& ident, const QString& value);
    void Flush(); // throws Exception when the file cannot be written

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

// The IDE's palette configuration key, whose value names are the palette pages: the host seeds
// it, the New Project dialog offers its pages.
inline constexpr const char* PaletteKey = "\\Software\\Borland\\Delphi\\4.0\\Palette";

// The little of the registry that reads a key's value names.
class TRegistry {
public:
    TRegistry();
    ~TRegistry();
    TRegistry(const TRegistry&) = delete;
    TRegistry& operator=(const TRegistry&) = delete;

    // True when the key exists; with canCreate an absent key is created (false if that fails).
    bool OpenKey(const QString& keyPath, bool canCreate);
    QStringList GetValueNames() const; // of the open key, in stored order; empty when none
    void CloseKey();
    // Seeds a whole key (used by the host for the palette key) with empty values; replaces
    // nothing when the key exists. Throws Exception when the store cannot be read or written.
    static void SeedKeyIfMissing(const QString& keyPath, const QStringList& valueNames);

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};
