#include "platform/Errors.h"
#include "platform/Registry.h"
#include "support/ScriptedPrompter.h" // readable QString failures

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <climits>
#include <iterator>
#include <optional>

namespace {

// A TRegIniFile joins its key and a section with a backslash to form one INI header, so kKey with
// kSection addresses "[Software\Kivforge\Kiv2]".
const QString kKey = QStringLiteral("Software\\Kivforge");
const QString kSection = QStringLiteral("Kiv2");
const QString kPalette = QStringLiteral("\\Software\\Borland\\Delphi\\4.0\\Palette");

// Each test gets its own configuration directory, not yet created: the store creates it.
class RegistryTest : public ::testing::Test {
protected:
    // Redirects the store before the test body runs. The "config" directory is named but not made,
    // so a first write has to cope with a missing directory.
    void SetUp() override {
        ASSERT_TRUE(FTemp.isValid());
        FOldConfig = qgetenv("KIV2_CONFIG_DIR");
        FConfigDir = FTemp.filePath(QStringLiteral("config"));
        qputenv("KIV2_CONFIG_DIR", FConfigDir.toLocal8Bit());
    }
    // Runs after failed tests too, and also undoes the changes that single tests make to the
    // variable.
    void TearDown() override { qputenv("KIV2_CONFIG_DIR", FOldConfig); }

    // Opens without text mode, so "\r\n" reaches the comparisons unchanged. A failed open is
    // reported and yields an empty array.
    static QByteArray StoreBytes() {
        QFile file(registry::StorePath());
        EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << file.fileName().toStdString();
        return file.readAll();
    }
    // Plants a store as if it had been left by someone else. WriteOnly truncates, so repeated
    // calls in a loop replace the earlier content completely.
    void WriteStore(const QByteArray& bytes) const {
        ASSERT_TRUE(QDir().mkpath(FConfigDir));
        QFile file(registry::StorePath());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }

    QTemporaryDir FTemp;
    QString FConfigDir;
    QByteArray FOldConfig;
};

TEST_F(RegistryTest, StoreLivesInTheConfigurationDirectory) {
    EXPECT_EQ(registry::StorePath(), FConfigDir + QStringLiteral("/HKEY_CURRENT_USER.ini"));
    // Without the variable the path falls back to the user's own configuration directory. The test
    // only asks for the path here and writes nothing, so real settings are not touched.
    qunsetenv("KIV2_CONFIG_DIR");
    EXPECT_EQ(registry::StorePath(),
              QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
                  QStringLiteral("/kiv2/HKEY_CURRENT_USER.ini"));
}

TEST_F(RegistryTest, TextsRoundTripExactlyAsValuesAndNames) {
    // Each text collides with some part of the INI syntax: the equals sign, quotes, comment marks,
    // brackets, blanks at the edges, escapes or line breaks. All of them serve both as a value and
    // as a name, so even the empty string must work as a name.
    const QStringList texts = {
        QStringLiteral("C:\\Comp\\"),
        QStringLiteral("\\\\server\\share\\"),
        QStringLiteral("\\"),
        QStringLiteral("a\\nb"), // a backslash and an n, not a line break
        QStringLiteral("\\x41\\u0042"),
        QStringLiteral("a,b, c"),
        QStringLiteral("\""),
        QStringLiteral("\"quoted\""),
        QStringLiteral("\"unbalanced"),
        QStringLiteral("say \"hi\""),
        QStringLiteral("x=y"),
        QStringLiteral("="),
        QStringLiteral(";not a comment"),
        QStringLiteral("#nor this"),
        QStringLiteral("[Section]"),
        QStringLiteral("]"),
        QStringLiteral("  two leading"),
        QStringLiteral("trailing  "),
        QStringLiteral(" "),
        QStringLiteral("\t"),
        QString(),
        QStringLiteral("line1\r\nline2\r\n"),
        QStringLiteral("\n"),
        QStringLiteral("\r"),
        QStringLiteral("tab\tinside"),
        QStringLiteral("Grüße, Zoë — ✓ 日本語"),
        QStringLiteral("smile 😀"),
        QString(QChar(0)) + QStringLiteral("\x01\x1f\x7f") + QChar(0x85) + QChar(0x2028),
        QStringLiteral("\xA0nbsp\xA0"),
    };
    {
        // The block ends before the file is read, since the destructor is what brings these writes
        // to disk.
        TRegIniFile ini(kKey);
        for (int i = 0; i < texts.size(); ++i) {
            ini.WriteString(kSection, QStringLiteral("V%1").arg(i), texts[i]);
            ini.WriteString(kSection, texts[i], QStringLiteral("name %1").arg(i));
        }
    }
    const QByteArray file = StoreBytes();
    // Plain texts stay readable by a person; nothing spills onto a line of its own.
    EXPECT_TRUE(file.startsWith("[Software\\Kivforge\\Kiv2]\nV0=C:\\Comp\\\n")) << file.data();
    // The 29 texts give two lines each plus one header, so 59 line breaks are expected. A line
    // break inside a text that was stored raw instead of escaped would raise the count.
    EXPECT_EQ(file.count('\n'), 1 + 2 * texts.size()) << file.data();

    TRegIniFile fresh(kKey);
    for (int i = 0; i < texts.size(); ++i) {
        SCOPED_TRACE(texts[i].toStdString());
        // None of the texts is "?", so this default tells a missing value apart from an empty one.
        EXPECT_EQ(fresh.ReadString(kSection, QStringLiteral("V%1").arg(i), QStringLiteral("?")),
                  texts[i]);
        EXPECT_EQ(fresh.ReadString(kSection, texts[i], QStringLiteral("?")),
                  QStringLiteral("name %1").arg(i));
    }
}

TEST_F(RegistryTest, SectionNamesRoundTrip) {
    // A section name becomes part of a bracketed header, so a "]" inside it, edge blanks, quotes
    // and line breaks must not end or split that header.
    const QStringList sections = {QStringLiteral("a]b"),      QStringLiteral("[x"),
                                  QStringLiteral(" padded "), QStringLiteral("semi;colon"),
                                  QStringLiteral("\"q\""),    QStringLiteral("new\nline")};
    {
        TRegIniFile ini(kKey);
        // The section's own name is stored as the value, so a mix-up of two sections would show as
        // a wrong text and not just as a missing one.
        for (const QString& section : sections)
            ini.WriteString(section, QStringLiteral("Name"), section);
    }
    TRegIniFile fresh(kKey);
    for (const QString& section : sections)
        EXPECT_EQ(fresh.ReadString(section, QStringLiteral("Name"), QString()), section)
            << section.toStdString();
}

TEST_F(RegistryTest, AbsentValuesGiveDefaultsAndReadingWritesNothing) {
    {
        TRegIniFile ini(kKey);
        EXPECT_EQ(ini.ReadInteger(kSection, QStringLiteral("Left"), 146), 146);
        EXPECT_EQ(ini.ReadString(kSection, QStringLiteral("Font"), QStringLiteral("MS Sans Serif")),
                  QStringLiteral("MS Sans Serif"));
    }
    // An object that was only read from has nothing to store, so its destructor must not create
    // the file.
    EXPECT_FALSE(QFile::exists(registry::StorePath()));

    {
        // Stores one value so that the defaults below are checked against a store that has
        // content: first a missing name in an existing section, then a missing section, then the
        // same section under another key.
        TRegIniFile ini(kKey);
        ini.WriteInteger(kSection, QStringLiteral("Left"), 10);
    }
    TRegIniFile ini(kKey);
    EXPECT_EQ(ini.ReadInteger(kSection, QStringLiteral("Top"), 131), 131);
    EXPECT_EQ(ini.ReadInteger(QStringLiteral("Other"), QStringLiteral("Left"), 146), 146);
    TRegIniFile otherKey(QStringLiteral("Software\\Elsewhere"));
    EXPECT_EQ(otherKey.ReadInteger(kSection, QStringLiteral("Left"), 146), 146);
}

TEST_F(RegistryTest, NamesIgnoreCaseAndKeepTheirStoredCase) {
    {
        TRegIniFile ini(QStringLiteral("\\") + kKey); // a leading "\" names the same key
        ini.WriteInteger(kSection, QStringLiteral("Left"), 1);
    }
    {
        // Key, section and name all differ in case from what was stored, and must still reach the
        // same entry for both reading and writing.
        TRegIniFile ini(QStringLiteral("SOFTWARE\\kivforge"));
        EXPECT_EQ(ini.ReadInteger(QStringLiteral("KIV2"), QStringLiteral("LEFT"), 0), 1);
        ini.WriteInteger(QStringLiteral("kiv2"), QStringLiteral("left"), 2);
    }
    // One header and one line prove that the second write replaced the first. The spelling is that
    // of the first writer, while the value is the new one.
    EXPECT_EQ(StoreBytes(), QByteArray("[Software\\Kivforge\\Kiv2]\nLeft=2\n"));
}

TEST_F(RegistryTest, IntegersAreStoredInDecimal) {
    // The index of a case is also the number in its name, so inserting a case in the middle means
    // renumbering the expected lines after it.
    const struct {
        int value;
        const char* line;
    } cases[] = {
        {0, "V0=0"},
        {146, "V1=146"},
        {-12, "V2=-12"},
        {INT_MAX, "V3=2147483647"},
        {INT_MIN, "V4=-2147483648"},
        {0x00FFFFFF, "V5=16777215"},                       // white as 0x00BBGGRR
        {static_cast<int>(0x80000005u), "V6=-2147483643"}, // a system colour
    };
    {
        TRegIniFile ini(kKey);
        for (int i = 0; i < int(std::size(cases)); ++i)
            ini.WriteInteger(kSection, QStringLiteral("V%1").arg(i), cases[i].value);
    }
    const QByteArray file = StoreBytes();
    TRegIniFile fresh(kKey);
    for (int i = 0; i < int(std::size(cases)); ++i) {
        // The added line break pins the end of the number: "V0=0" must not be satisfied by a
        // longer value that merely begins the same way.
        EXPECT_TRUE(file.contains(QByteArray(cases[i].line) + '\n')) << cases[i].line;
        // The default 7 is not among the stored values, so a failed read cannot pass for a good
        // one.
        EXPECT_EQ(fresh.ReadInteger(kSection, QStringLiteral("V%1").arg(i), 7), cases[i].value);
        // Takes the part after the first "=", for example "-12" from "V2=-12", to show that an
        // integer can also be read as its decimal text.
        EXPECT_EQ(fresh.ReadString(kSection, QStringLiteral("V%1").arg(i), QString()),
                  QString::fromLatin1(cases[i].line).section(u'=', 1));
    }
}

TEST_F(RegistryTest, NonIntegerTextsReadAsTheDefault) {
    // A text counts as an integer only when the whole of it is decimal and fits an int. "12abc" is
    // not read as 12, "0x10" not as 16, and 99999999999 is beyond the int range.
    const QStringList texts = {
        QStringLiteral("abc"), QStringLiteral("12abc"), QString(),
        QStringLiteral("1.5"), QStringLiteral("0x10"),  QStringLiteral("99999999999"),
        QStringLiteral("- 1")};
    TRegIniFile ini(kKey);
    for (const QString& text : texts) {
        // The same name is overwritten and read through the same object, so a read must see a
        // write made just before it. The default -7 also rules out a silent 0.
        ini.WriteString(kSection, QStringLiteral("Value"), text);
        EXPECT_EQ(ini.ReadInteger(kSection, QStringLiteral("Value"), -7), -7) << text.toStdString();
    }
}

TEST_F(RegistryTest, WritingKeepsEverythingElseInTheFile) {
    // Mixes what a hand-edited file may hold: a comment, blanks around "=", a line that is no
    // entry, a needlessly quoted value, and a section with "\r\n" line ends. Lines that are not
    // written to must come back byte for byte.
    const QByteArray original = "; kept by hand\n"
                                "[Software\\Kivforge\\Kiv2]\n"
                                "Left = 10\n"
                                "Font=Courier New\n"
                                "a line without an equals sign\n"
                                "Top=\"7\"\n"
                                "\n"
                                "[Other\\Key]\r\n"
                                "Name = Value, with comma\r\n"
                                "\"quoted=name\"=x\n";
    WriteStore(original);
    {
        TRegIniFile ini(kKey);
        EXPECT_EQ(ini.ReadInteger(kSection, QStringLiteral("Left"), 0), 10);
        EXPECT_EQ(ini.ReadInteger(kSection, QStringLiteral("Top"), 0), 7);
        // A changed entry is written anew as a whole line, so the blanks of "Left = 10" disappear
        // in "Left=20". Top was only read and keeps its quotes.
        ini.WriteInteger(kSection, QStringLiteral("Left"), 20);
        // A new name goes after the last entry of its section and before the blank line that
        // separates the next header, so the sections stay visibly apart.
        ini.WriteString(kSection, QStringLiteral("CompDefDir"), QStringLiteral("C:\\Comp\\"));
        // A section that does not exist yet is added at the end of the file, with a blank line
        // before its header.
        ini.WriteString(QStringLiteral("New"), QStringLiteral("A"), QStringLiteral("1"));
    }
    EXPECT_EQ(StoreBytes(), QByteArray("; kept by hand\n"
                                       "[Software\\Kivforge\\Kiv2]\n"
                                       "Left=20\n"
                                       "Font=Courier New\n"
                                       "a line without an equals sign\n"
                                       "Top=\"7\"\n"
                                       "CompDefDir=C:\\Comp\\\n"
                                       "\n"
                                       "[Other\\Key]\r\n"
                                       "Name = Value, with comma\r\n"
                                       "\"quoted=name\"=x\n"
                                       "\n"
                                       "[Software\\Kivforge\\New]\n"
                                       "A=1\n"));
    TRegIniFile other(QStringLiteral("Other"));
    // Key "Other" and section "Key" meet the header "[Other\Key]". The blanks around "=" and the
    // "\r" at the line end are not part of the value, while the comma and the blank after it are.
    EXPECT_EQ(other.ReadString(QStringLiteral("Key"), QStringLiteral("Name"), QString()),
              QStringLiteral("Value, with comma"));
    EXPECT_EQ(other.ReadString(QStringLiteral("Key"), QStringLiteral("quoted=name"), QString()),
              QStringLiteral("x"));
}

TEST_F(RegistryTest, FlushKeepsWhatOthersWroteMeanwhile) {
    // Created before the other two writers, so anything it may have loaded is out of date by the
    // time it flushes.
    TRegIniFile first(kKey);
    {
        TRegIniFile second(kKey);
        second.WriteInteger(kSection, QStringLiteral("Top"), 5);
    }
    TRegistry::SeedKeyIfMissing(kPalette, {QStringLiteral("Standard")});
    first.WriteInteger(kSection, QStringLiteral("Left"), 4);
    // Flushed by hand because first is still alive when the fresh object reads. The flush must
    // merge its one change into the present file; writing back an earlier picture of it would lose
    // Top and the palette key.
    first.Flush();

    TRegIniFile fresh(kKey);
    EXPECT_EQ(fresh.ReadInteger(kSection, QStringLiteral("Top"), 0), 5);
    EXPECT_EQ(fresh.ReadInteger(kSection, QStringLiteral("Left"), 0), 4);
    TRegistry reg;
    // With false the key is not created by opening it, so success proves that the seeded key
    // survived the flush.
    EXPECT_TRUE(reg.OpenKey(kPalette, false));
}

TEST_F(RegistryTest, WritingAnUnchangedValueDoesNotTouchTheFile) {
    WriteStore("[Software\\Kivforge\\Kiv2]\nLeft=10\n");
    {
        TRegIniFile ini(kKey);
        ini.WriteInteger(kSection, QStringLiteral("Left"), 10);
        // Removes the file while ini still exists. If the equal value had been marked as a change,
        // the destructor would write the file again and the check below would find it.
        ASSERT_TRUE(QFile::remove(registry::StorePath()));
    }
    EXPECT_FALSE(QFile::exists(registry::StorePath()));
}

TEST_F(RegistryTest, CorruptFilesGiveDefaultsAndStayUsable) {
    QByteArray binary;
    // The factor 37 is odd, so the sequence passes through all 256 byte values before repeating;
    // 512 steps hold each value twice, NUL and line breaks among them.
    for (int i = 0; i < 512; ++i)
        binary += static_cast<char>((i * 37 + 11) % 256);
    const QString utf16 = QStringLiteral("[Software\\Kivforge\\Kiv2]\nLeft=1\n");
    // Takes the raw UTF-16 code units, two bytes each and without a byte order mark, so every
    // ASCII character is paired with a zero byte and the header is not recognised.
    const QByteArray utf16Bytes(reinterpret_cast<const char*>(utf16.utf16()), utf16.size() * 2);
    const struct {
        const char* what;
        // The NUL case gives its length explicitly, because construction from a plain char pointer
        // would stop at the first NUL. Its 42 bytes are 25 for the header line, 8 for the broken
        // entry, 3 for the NUL line and 6 for "Top=5".
        QByteArray bytes;
        // An empty optional means that Top is expected to read as the default -1.
        std::optional<int> top; // a readable value beside the broken one
    } cases[] = {
        {"binary", binary, std::nullopt},
        {"UTF-16", utf16Bytes, std::nullopt},
        {"unbalanced quote", "[Software\\Kivforge\\Kiv2]\nLeft=\"12\nTop=5\n", 5},
        {"unknown escape", "[Software\\Kivforge\\Kiv2]\nLeft=\"1\\q2\"\nTop=5\n", 5},
        {"short hex escape", "[Software\\Kivforge\\Kiv2]\nLeft=\"\\x4\"\nTop=5\n", 5},
        {"text after the quote", "[Software\\Kivforge\\Kiv2]\nLeft=\"1\" 2\nTop=5\n", 5},
        {"unbalanced quoted name", "[Software\\Kivforge\\Kiv2]\n\"Left=1\nTop=5\n", 5},
        {"unclosed header", "[Software\\Kivforge\\Kiv2\nLeft=1\n", std::nullopt},
        {"unbalanced quoted header", "[\"Software\\Kivforge\\Kiv2]\nLeft=1\n", std::nullopt},
        {"NUL bytes", QByteArray("[Software\\Kivforge\\Kiv2]\nLe\0ft=1\n\0\0\nTop=5\n", 42), 5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        WriteStore(c.bytes);
        {
            TRegIniFile ini(kKey);
            EXPECT_EQ(ini.ReadInteger(kSection, QStringLiteral("Left"), -1), -1);
            EXPECT_EQ(ini.ReadInteger(kSection, QStringLiteral("Top"), -1), c.top.value_or(-1));
            // A damaged store must still accept new values, and the write must not cost the
            // readable entry its value, which is why Top is checked again afterwards.
            ini.WriteInteger(kSection, QStringLiteral("Width"), 3);
            // Called explicitly because the destructor would hide a failure.
            EXPECT_NO_THROW(ini.Flush());
        }
        TRegIniFile fresh(kKey);
        EXPECT_EQ(fresh.ReadInteger(kSection, QStringLiteral("Width"), -1), 3);
        EXPECT_EQ(fresh.ReadInteger(kSection, QStringLiteral("Top"), -1), c.top.value_or(-1));
    }
}

TEST_F(RegistryTest, UnreadableStoreGivesDefaultsAndIsNotOverwritten) {
    // A directory where the file should be: it cannot be read, and must not be replaced.
    ASSERT_TRUE(QDir().mkpath(registry::StorePath()));
    {
        TRegIniFile ini(kKey);
        EXPECT_EQ(ini.ReadInteger(kSection, QStringLiteral("Left"), 146), 146);
        ini.WriteInteger(kSection, QStringLiteral("Left"), 1);
        EXPECT_THROW(ini.Flush(), Exception);
    } // the destructor tries again and swallows the failure
    TRegistry reg;
    // OpenKey reports an unreadable store by returning false, even when asked to create the key,
    // whereas SeedKeyIfMissing throws.
    EXPECT_FALSE(reg.OpenKey(kPalette, false));
    EXPECT_FALSE(reg.OpenKey(kPalette, true));
    EXPECT_THROW(TRegistry::SeedKeyIfMissing(kPalette, {QStringLiteral("Standard")}), Exception);
    EXPECT_TRUE(QFileInfo(registry::StorePath()).isDir());
}

TEST_F(RegistryTest, UnwritableLocationThrowsFromFlushOnly) {
    // An ordinary file stands where a parent directory would be needed, so the directory "sub"
    // below it cannot be made. Unlike a permission check, this also fails for a privileged user.
    const QString blocker = FTemp.filePath(QStringLiteral("blocker"));
    {
        QFile file(blocker);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    qputenv("KIV2_CONFIG_DIR", (blocker + QStringLiteral("/sub")).toLocal8Bit());
    {
        TRegIniFile ini(kKey);
        ini.WriteInteger(kSection, QStringLiteral("Left"), 1);
        // Written out as try and catch because the message is examined too: it has to contain the
        // path, so that the user can tell which location failed.
        try {
            ini.Flush();
            ADD_FAILURE() << "Flush did not throw";
        } catch (const Exception& e) {
            EXPECT_TRUE(e.Message().contains(blocker)) << e.what();
        }
    }
    // The value is written and the object destroyed with the same unusable location, and neither
    // step may let an exception out.
    EXPECT_NO_THROW({
        TRegIniFile ini(kKey);
        ini.WriteInteger(kSection, QStringLiteral("Left"), 2);
    });
}

TEST_F(RegistryTest, OpenKeyFindsOnlyExistingKeysAndListsNamesInStoredOrder) {
    WriteStore("[Software\\Borland\\Delphi\\4.0\\Palette]\n"
               "Standard=TMainMenu;TButton\n"
               "Additional=\n"
               "Samples=\n"
               "Standard.Hidden=\n"
               "ActiveX=\n");
    TRegistry reg;
    // With no key open the list is empty, and the same holds after CloseKey.
    EXPECT_TRUE(reg.GetValueNames().isEmpty());
    ASSERT_TRUE(reg.OpenKey(kPalette, false));
    const QStringList expected = {QStringLiteral("Standard"), QStringLiteral("Additional"),
                                  QStringLiteral("Samples"), QStringLiteral("Standard.Hidden"),
                                  QStringLiteral("ActiveX")};
    EXPECT_EQ(reg.GetValueNames(), expected);
    reg.CloseKey();
    EXPECT_TRUE(reg.GetValueNames().isEmpty());

    EXPECT_TRUE(reg.OpenKey(QStringLiteral("software\\borland\\delphi\\4.0\\palette"), false));
    EXPECT_EQ(reg.GetValueNames(), expected);
    // A failed open also leaves the object without a key, so the names of the palette opened
    // before must not remain visible.
    EXPECT_FALSE(reg.OpenKey(QStringLiteral("\\Software\\Borland\\Delphi\\5.0\\Palette"), false));
    EXPECT_TRUE(reg.GetValueNames().isEmpty());
    // A key exists only under its own header. A path that is merely the beginning of a longer one
    // is not found.
    EXPECT_FALSE(reg.OpenKey(QStringLiteral("\\Software\\Borland"), false));

    EXPECT_TRUE(reg.OpenKey(QStringLiteral("Software\\Made"), true));
    EXPECT_TRUE(reg.GetValueNames().isEmpty());
    TRegistry other;
    // Another object finds the empty key while reg still has it open, so creation does not wait
    // for reg to be closed or destroyed.
    EXPECT_TRUE(other.OpenKey(QStringLiteral("Software\\Made"), false));
}

TEST_F(RegistryTest, SeedKeyIfMissingNeverReplacesAnExistingKey) {
    {
        // Puts a different key in the store first, to show at the end that seeding leaves it
        // alone.
        TRegIniFile ini(kKey);
        ini.WriteInteger(kSection, QStringLiteral("Left"), 9);
    }
    const QStringList seeded = {QStringLiteral("Standard"), QStringLiteral("Win32"),
                                QStringLiteral("Samples")};
    TRegistry::SeedKeyIfMissing(kPalette, seeded);
    TRegistry reg;
    ASSERT_TRUE(reg.OpenKey(kPalette, false));
    EXPECT_EQ(reg.GetValueNames(), seeded);

    {
        // Reaches the palette key by another split: its last part is passed as the section. The
        // seeded name gets a value, which a second seeding would wipe if it replaced the key.
        TRegIniFile palette(QStringLiteral("Software\\Borland\\Delphi\\4.0"));
        palette.WriteString(QStringLiteral("Palette"), QStringLiteral("Standard"),
                            QStringLiteral("TButton"));
    }
    // The key exists by now, so the new list is ignored entirely: "Other" is not even added to the
    // old names.
    TRegistry::SeedKeyIfMissing(kPalette, {QStringLiteral("Other")});
    ASSERT_TRUE(reg.OpenKey(kPalette, false));
    EXPECT_EQ(reg.GetValueNames(), seeded);
    TRegIniFile palette(QStringLiteral("Software\\Borland\\Delphi\\4.0"));
    EXPECT_EQ(palette.ReadString(QStringLiteral("Palette"), QStringLiteral("Standard"), QString()),
              QStringLiteral("TButton"));
    TRegIniFile ini(kKey);
    EXPECT_EQ(ini.ReadInteger(kSection, QStringLiteral("Left"), 0), 9);
}

} // namespace
