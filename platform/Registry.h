#pragma once

#include <QString>
#include <QStringList>

#include <memory>

// The current user's registry, kept as human-readable INI text in the user's configuration
// directory: $KIV2_CONFIG_DIR when set (tests), else <XDG config home>/kiv2.
// A key path such as "Software\Kivforge" plus a section "Kiv2" is the INI section
// "[Software\Kivforge\Kiv2]". Texts round-trip exactly (backslashes, commas, quotes, newlines).
namespace registry {
QString StorePath(); // the file that holds HKEY_CURRENT_USER
}

// Reads and writes values under one key; absent values give the caller's default.
// Writes reach the file when the object is destroyed (or on Flush).
class TRegIniFile {
public:
    explicit TRegIniFile(const QString& keyPath);
    ~TRegIniFile();
    TRegIniFile(const TRegIniFile&) = delete;
    TRegIniFile& operator=(const TRegIniFile&) = delete;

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

// The little of the registry that reads a key's value names.
class TRegistry {
public:
    TRegistry();
    ~TRegistry();
    bool OpenKey(const QString& keyPath, bool canCreate); // only canCreate == false is needed
    QStringList GetValueNames() const;                    // in stored order
    void CloseKey();
    // Seeds a whole key (used by the host for the palette key); replaces nothing that exists.
    static void SeedKeyIfMissing(const QString& keyPath, const QStringList& valueNames);

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};
