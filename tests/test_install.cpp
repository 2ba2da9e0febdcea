// `cmake --install` into a temporary prefix: the program and what the desktop needs to know it,
// validated with the desktop's own tools; and the README's Lazarus package steps, run as written.
#include "platform/ProgramIcon.h"
#include "support/FileBytes.h"
#include "support/PascalCompiler.h"
#include "support/Process.h"
#include "support/ProjectFixture.h"
#include "support/ScriptedPrompter.h"
#include "support/SqlFile.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <vector>

namespace {

const QString AppId = QStringLiteral("org.kivforge.Kiv2");

struct TRun {
    int ExitCode = -1;
    QString Output;
};

TRun RunTool(const QString& program, const QStringList& arguments,
             const QProcessEnvironment& env = QProcessEnvironment::systemEnvironment(),
             const QString& workingDir = QString()) {
    const TProgramRun run = RunProgram(
        program, arguments,
        {.Environment = env, .WorkingDir = workingDir, .TimeoutMs = 300000, .MergeChannels = true});
    if (!run.Finished)
        return {-1, QStringLiteral("did not finish: ") + program};
    return {run.ExitCode, QString::fromLocal8Bit(run.Out)};
}

// The installed files under prefix, relative to it, sorted.
QStringList InstalledFiles(const QString& prefix) {
    QStringList files;
    QDirIterator it(prefix, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext())
        files << QDir(prefix).relativeFilePath(it.next());
    files.sort();
    return files;
}

void WriteOtherDatabase(const QString& path) {
    RunSql(path,
           QStringLiteral("CREATE TABLE people (name TEXT); INSERT INTO people VALUES ('x');"));
}

// How far two pictures differ: the mean of the channels' absolute differences, 0 to 255.
double MeanDifference(const QImage& a, const QImage& b) {
    const QImage x = a.convertToFormat(QImage::Format_ARGB32);
    const QImage y = b.convertToFormat(QImage::Format_ARGB32);
    if (x.size() != y.size())
        return 255;
    double sum = 0;
    for (int row = 0; row < x.height(); ++row) {
        for (int col = 0; col < x.width(); ++col) {
            const QRgb p = x.pixel(col, row);
            const QRgb q = y.pixel(col, row);
            sum += std::abs(qRed(p) - qRed(q)) + std::abs(qGreen(p) - qGreen(q)) +
                   std::abs(qBlue(p) - qBlue(q)) + std::abs(qAlpha(p) - qAlpha(q));
        }
    }
    return sum / (4.0 * x.width() * x.height());
}

class InstallTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(Temp.isValid());
        Prefix = Temp.filePath(QStringLiteral("prefix with blank"));
        const TRun install = RunTool(QStringLiteral(KIV2_CMAKE),
                                     {QStringLiteral("--install"), QStringLiteral(KIV2_BUILD_DIR),
                                      QStringLiteral("--prefix"), Prefix});
        ASSERT_EQ(install.ExitCode, 0) << install.Output.toStdString();
    }
    QString Share(const QString& path) const { return Prefix + QStringLiteral("/share/") + path; }
    static QString Tool(const char* name) {
        return QStandardPaths::findExecutable(QString::fromLatin1(name));
    }

    QTemporaryDir Temp;
    QString Prefix;
};

} // namespace

TEST_F(InstallTest, PutsTheProgramTheGuideAndTheDesktopFilesIntoThePrefix) {
    const QStringList files = InstalledFiles(Prefix);
    QStringList expected = {
        "bin/kiv2",
        "share/applications/" + AppId + ".desktop",
        "share/doc/Kiv2/README.md",
        "share/doc/Kiv2/catalogue-format.md",
        "share/doc/Kiv2/help/Kiv2.html",
        "share/doc/Kiv2/host.md",
        "share/icons/hicolor/scalable/apps/" + AppId + ".svg",
        "share/metainfo/" + AppId + ".metainfo.xml",
        "share/mime/packages/" + AppId + ".xml",
    };
    for (int size : {16, 22, 24, 32, 48, 64, 128, 256})
        expected << QStringLiteral("share/icons/hicolor/%1x%1/apps/%2.png").arg(size).arg(AppId);
    for (const QString& file : expected)
        EXPECT_TRUE(files.contains(file)) << file.toStdString();

    // The installed program is the one built, and runs from there.
    const TRun version = RunTool(Prefix + "/bin/kiv2", {QStringLiteral("--version")});
    EXPECT_EQ(version.Output, QStringLiteral("kiv2 %1\n").arg(KIV2_VERSION));

    // The entry starts the installed program by its path and takes project files.
    QFile entry(Share("applications/" + AppId + ".desktop"));
    ASSERT_TRUE(entry.open(QIODevice::ReadOnly));
    const QStringList lines = QString::fromUtf8(entry.readAll()).split(u'\n');
    for (const QString& line : {"Exec=\"" + Prefix + "/bin/kiv2\" %F", "Icon=" + AppId,
                                QStringLiteral("MimeType=application/x-kiv2-project;")})
        EXPECT_TRUE(lines.contains(line)) << line.toStdString();

    QFile metainfo(Share("metainfo/" + AppId + ".metainfo.xml"));
    ASSERT_TRUE(metainfo.open(QIODevice::ReadOnly));
    EXPECT_TRUE(metainfo.readAll().contains(
        QStringLiteral("<release version=\"%1\"").arg(KIV2_VERSION).toUtf8()));
}

TEST_F(InstallTest, TheDesktopEntryAndTheMetainfoPassTheirValidators) {
    const QString desktopValidate = Tool("desktop-file-validate");
    const QString appstream = Tool("appstreamcli");
    if (desktopValidate.isEmpty() || appstream.isEmpty())
        GTEST_SKIP() << "desktop-file-validate or appstreamcli is missing (Debian packages "
                        "desktop-file-utils and appstream; scripts/setup.sh installs them)";
    const TRun entry = RunTool(desktopValidate, {Share("applications/" + AppId + ".desktop")});
    EXPECT_EQ(entry.ExitCode, 0) << entry.Output.toStdString();
    EXPECT_TRUE(entry.Output.trimmed().isEmpty()) << entry.Output.toStdString(); // no hints
    const TRun metainfo = RunTool(
        appstream, {QStringLiteral("validate"), QStringLiteral("--no-net"),
                    QStringLiteral("--explain"), Share("metainfo/" + AppId + ".metainfo.xml")});
    EXPECT_EQ(metainfo.ExitCode, 0) << metainfo.Output.toStdString();
    EXPECT_FALSE(metainfo.Output.contains(
        QRegularExpression(QStringLiteral("^[EWI]: "), QRegularExpression::MultilineOption)))
        << metainfo.Output.toStdString();
}

// A Kiv2 project is known by its content under the name the wizard gives it, and by the glob
// under a name that says so; another SQLite database or any other file named .DB is not one. The
// types are asked of GIO, as a file manager does, with the prefix's database beside the system's.
TEST_F(InstallTest, TheMimeTypeKnowsProjectsAndClaimsNoOtherDbFile) {
    const QString gio = Tool("gio");
    if (Tool("update-mime-database").isEmpty() || gio.isEmpty())
        GTEST_SKIP() << "update-mime-database or gio is missing (Debian packages shared-mime-info "
                        "and libglib2.0-bin; scripts/setup.sh installs them)";
    // The install refreshed the prefix's database.
    ASSERT_TRUE(QFile::exists(Share("mime/mime.cache")));
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("XDG_DATA_HOME"), Temp.filePath(QStringLiteral("no-data-home")));
    env.insert(QStringLiteral("XDG_DATA_DIRS"), Prefix + "/share:/usr/share");

    ProjectFixture project;
    project.Form.CloseDB();
    const QString dir = Temp.filePath(QStringLiteral("files"));
    ASSERT_TRUE(QDir().mkpath(dir));
    ASSERT_TRUE(QFile::copy(project.DbPath, dir + "/MyEdit.kiv2.db"));
    WriteOtherDatabase(dir + "/Other.DB");
    WriteBytes(dir + "/Notes.DB", "plain text\n");
    WriteBytes(dir + "/Notes.kiv2.db", "plain text\n");
    struct Case {
        QString Path;
        QString Type;
    };
    const std::vector<Case> cases = {
        {project.DbPath, "application/x-kiv2-project"},
        {dir + "/MyEdit.kiv2.db", "application/x-kiv2-project"},
        {dir + "/Other.DB", "application/vnd.sqlite3"},
        {dir + "/Notes.DB", "text/plain"},
        // The glob claims a file named so whatever it holds.
        {dir + "/Notes.kiv2.db", "application/x-kiv2-project"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Path.toStdString());
        const TRun info = RunTool(gio,
                                  {QStringLiteral("info"), QStringLiteral("-a"),
                                   QStringLiteral("standard::content-type"), c.Path},
                                  env);
        ASSERT_EQ(info.ExitCode, 0) << info.Output.toStdString();
        EXPECT_TRUE(info.Output.contains("standard::content-type: " + c.Type + u'\n'))
            << info.Output.toStdString();
    }

    // A file manager finds the program for the type.
    QFile cache(Share("applications/mimeinfo.cache"));
    ASSERT_TRUE(cache.open(QIODevice::ReadOnly));
    EXPECT_TRUE(cache.readAll().contains(
        QStringLiteral("application/x-kiv2-project=%1.desktop").arg(AppId).toUtf8()));
}

// Every picture is the program's own icon: the PNGs at their sizes, the SVG drawn alike.
TEST_F(InstallTest, TheIconsAreTheProgramsIconAtEverySize) {
    for (int size : {16, 22, 24, 32, 48, 64, 128, 256}) {
        SCOPED_TRACE(size);
        const QImage png(
            Share(QStringLiteral("icons/hicolor/%1x%1/apps/%2.png").arg(size).arg(AppId)));
        ASSERT_EQ(png.size(), QSize(size, size));
        EXPECT_EQ(MeanDifference(png, ProgramIconPixmap(size).toImage()), 0.0);
    }
    QImageReader svg(Share("icons/hicolor/scalable/apps/" + AppId + ".svg"));
    if (!svg.canRead())
        GTEST_SKIP() << "Qt's SVG image plugin is missing (Debian package libqt6svg6)";
    svg.setScaledSize(QSize(128, 128));
    const QImage drawn = svg.read();
    ASSERT_FALSE(drawn.isNull()) << svg.errorString().toStdString();
    // Anti-aliasing differs by a shade at the edges; a shape out of place differs by far more.
    EXPECT_LT(MeanDifference(drawn, ProgramIconPixmap(128).toImage()), 2.0);
    EXPECT_GT(MeanDifference(drawn, ProgramIconPixmap(128).toImage().mirrored(true, false)), 20.0);
}

// scripts/uninstall.sh takes away every file the install put into the prefix, and the prefix's
// databases forget the type.
TEST_F(InstallTest, UninstallRemovesWhatTheInstallPutThere) {
    QFile manifest(QStringLiteral(KIV2_BUILD_DIR "/install_manifest.txt"));
    ASSERT_TRUE(manifest.open(QIODevice::ReadOnly));
    const QStringList listed =
        QString::fromUtf8(manifest.readAll()).split(u'\n', Qt::SkipEmptyParts);
    manifest.close();
    ASSERT_TRUE(listed.contains(Prefix + "/bin/kiv2"));
    const TRun uninstall =
        RunTool(QStringLiteral("bash"), {QStringLiteral(KIV2_SOURCE_DIR "/scripts/uninstall.sh"),
                                         QStringLiteral(KIV2_BUILD_DIR)});
    ASSERT_EQ(uninstall.ExitCode, 0) << uninstall.Output.toStdString();
    for (const QString& file : listed)
        EXPECT_FALSE(QFileInfo::exists(file)) << file.toStdString();
    EXPECT_FALSE(QFileInfo::exists(Share("doc/Kiv2")));
    for (const QString& file : InstalledFiles(Prefix)) {
        QFile left(Prefix + u'/' + file);
        ASSERT_TRUE(left.open(QIODevice::ReadOnly));
        EXPECT_FALSE(left.readAll().contains("kiv2")) << file.toStdString();
    }
}

// The README's Lazarus package block, run as written by a user whose kiv2 is the installed one:
// it prints the unit of an LCL project and compiles it as a package with lazbuild.
TEST_F(InstallTest, TheReadmesLazarusPackageStepsBuildThePackage) {
    KIV2_SKIP_WITHOUT_LCL();
    if (Tool("lazbuild").isEmpty())
        GTEST_SKIP() << "lazbuild (Debian package lcl-utils-2.2) is not installed";
    QFile readme(QStringLiteral(KIV2_SOURCE_DIR "/README.md"));
    ASSERT_TRUE(readme.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(readme.readAll());
    const qsizetype section = text.indexOf("\n## Components for Lazarus (LCL)\n");
    ASSERT_GE(section, 0);
    const qsizetype start = text.indexOf("```sh\n", section);
    const qsizetype end = text.indexOf("\n```\n", start);
    ASSERT_TRUE(start > 0 && end > start);
    const QString block = text.mid(start + 6, end - start - 6);
    ASSERT_TRUE(block.contains("lazbuild")) << block.toStdString();

    const QString home = Temp.filePath(QStringLiteral("home"));
    ASSERT_TRUE(QDir().mkpath(home + "/Comp"));
    {
        ProjectFixture lcl(QStringLiteral("TMyEdit"), QStringLiteral("TEdit"), tgLcl);
        lcl.Form.CloseDB();
        ASSERT_TRUE(QFile::copy(lcl.DbPath, home + "/Comp/MyEdit.DB"));
    }
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The LCL units built once by the set-up stay where they are.
    env.insert(QStringLiteral("XDG_CACHE_HOME"),
               QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation));
    env.insert(QStringLiteral("HOME"), home);
    env.insert(QStringLiteral("PATH"), Prefix + "/bin:" + env.value(QStringLiteral("PATH")));
    const TRun run =
        RunTool(QStringLiteral("bash"),
                {QStringLiteral("-euo"), QStringLiteral("pipefail"), QStringLiteral("-c"), block},
                env, QStringLiteral(KIV2_SOURCE_DIR));
    ASSERT_EQ(run.ExitCode, 0) << run.Output.toStdString();
    const QString package = home + "/components/mycomponents/";
    EXPECT_TRUE(QFile::exists(package + "lib/x86_64-linux/MyEdit.ppu")) << run.Output.toStdString();
    EXPECT_TRUE(QFile::exists(package + "lib/x86_64-linux/mycomponents.ppu"));
}
