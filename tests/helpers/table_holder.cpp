// Holds a declaration table open in a process of its own, as a second window would.
//
//     table_holder <path> <desc>...
//
// Opens the table, adds one record per desc, prints "ready"; then adds one record per line read
// from the standard input, printing "added <key>" for each, until the input ends. Any failure
// is printed as "error <message>" and ends the process with status 1.
#include "platform/Table.h"

#include <QFileInfo>
#include <QString>

#include <cstdio>
#include <iostream>
#include <string>

namespace {

void Add(TTable& table, const QString& desc) {
    table.Insert();
    table.FieldByName(QStringLiteral("Parent")).SetAsInteger(0);
    table.FieldByName(QStringLiteral("ImgIndex")).SetAsInteger(1);
    table.FieldByName(QStringLiteral("Desc")).SetAsString(desc);
    table.Post();
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::puts("error usage: table_holder <path> <desc>...");
        return 1;
    }
    try {
        const QFileInfo info(QString::fromLocal8Bit(argv[1]));
        TTable table;
        table.SetDatabaseName(info.absolutePath() + QLatin1Char('/'));
        table.SetTableName(info.fileName());
        table.Open();
        for (int i = 2; i < argc; ++i)
            Add(table, QString::fromLocal8Bit(argv[i]));
        std::cout << "ready" << std::endl;
        std::string line;
        while (std::getline(std::cin, line)) {
            Add(table, QString::fromStdString(line));
            std::cout << "added " << table.FieldByName(QStringLiteral("Key")).AsInteger()
                      << std::endl;
        }
    } catch (const EDatabaseError& e) {
        std::cout << "error " << e.Message().toStdString() << std::endl;
        return 1;
    }
    return 0;
}
