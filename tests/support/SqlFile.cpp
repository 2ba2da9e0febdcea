/*
 * Lets tests work on database files behind the program's back, and compare or lock files on disk.
 * RunSql and SqlValue each open a SQLite connection of their own and close it before returning,
 * reporting failures to the running test. DirectoryState builds on Sha256 to give a snapshot that
 * can be compared before and after an action. MakeUnwritable and MakeWritable are a pair that must
 * undo each other in reverse order.
 */
#include "support/SqlFile.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <sqlite3.h>

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <unistd.h>

void RunSql(const QString& path, const QString& sql, const std::function<void()>& whileOpen) {
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(QFile::encodeName(path).constData(), &db,
                        SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK) {
        ADD_FAILURE() << "cannot open " << path.toStdString() << ": " << sqlite3_errmsg(db);
        // SQLite usually hands out a handle even when opening fails; it carries the error message
        // and still has to be closed.
        sqlite3_close(db);
        return;
    }
    char* error = nullptr;
    if (sqlite3_exec(db, sql.toUtf8().constData(), nullptr, nullptr, &error) != SQLITE_OK)
        ADD_FAILURE() << error << " in " << sql.toStdString();
    sqlite3_free(error);
    // Runs even after a failed statement, while the connection is open: a transaction that sql
    // began and did not end keeps its locks during the call, and closing rolls it back.
    if (whileOpen)
        whileOpen();
    sqlite3_close(db);
}

std::optional<QString> SqlValue(const QString& path, const QString& query) {
    sqlite3* db = nullptr;
    std::optional<QString> value;
    sqlite3_stmt* statement = nullptr;
    // The || prepares the query only once the file is open. Only the first column of the first row
    // is read; no row leaves value empty, whereas an SQL NULL becomes the text "NULL".
    if (sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READONLY, nullptr) !=
            SQLITE_OK ||
        sqlite3_prepare_v2(db, query.toUtf8().constData(), -1, &statement, nullptr) != SQLITE_OK) {
        ADD_FAILURE() << sqlite3_errmsg(db) << " in " << query.toStdString() << " on "
                      << path.toStdString();
    } else if (const int step = sqlite3_step(statement); step == SQLITE_ROW) {
        const auto* text = sqlite3_column_text(statement, 0);
        value =
            text ? QString::fromUtf8(reinterpret_cast<const char*>(text)) : QStringLiteral("NULL");
    } else if (step != SQLITE_DONE) {
        ADD_FAILURE() << sqlite3_errmsg(db) << " in " << query.toStdString();
    }
    // Finalizing comes first, since sqlite3_close refuses to close a connection that still has a
    // statement.
    sqlite3_finalize(statement);
    sqlite3_close(db);
    return value;
}

QString Sha256(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QStringLiteral("<unreadable>");
    QCryptographicHash hash(QCryptographicHash::Sha256);
    hash.addData(&file);
    return QString::fromLatin1(hash.result().toHex());
}

// Looks at one level only: a change inside a subdirectory does not show, as its entry stays
// "<dir>".
std::map<QString, QString> DirectoryState(const QString& dir) {
    std::map<QString, QString> state;
    const auto entries = QDir(dir).entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System |
                                                 QDir::NoDotAndDotDot);
    for (const QFileInfo& info : entries) {
        if (info.isDir())
            state[info.fileName()] = QStringLiteral("<dir>");
        else if (info.isFile())
            state[info.fileName()] = Sha256(info.absoluteFilePath());
        else
            state[info.fileName()] = QStringLiteral("<other>");
    }
    return state;
}

namespace {

bool SetImmutable(const QString& path, bool on) {
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return false;
    int flags = 0;
    bool done = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
    if (done) {
        // Changes just the one bit, keeping the file's other flags as read.
        flags = on ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
        done = ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
    }
    ::close(fd);
    return done;
}

} // namespace

bool MakeUnwritable(const QString& path) {
    // Permissions first: an immutable file cannot have them changed.
    if (!QFile::setPermissions(path, QFileDevice::Permissions()))
        return false;
    // Root ignores permission bits, so it needs the immutable flag too, and the result is false
    // where that cannot be set.
    return geteuid() != 0 || SetImmutable(path, true);
}

void MakeWritable(const QString& path) {
    // The flag has to go first, or the permissions could not be changed.
    if (geteuid() == 0)
        SetImmutable(path, false);
    QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}
