#pragma once
// A library file that SQLite finds damaged (a page of a table or of an index that cannot be read, met when the
// library opens or at any read or save later) is made anew from every row that can still be read: the damaged file
// is first copied beside the library as it was, then each table's rows are read one by one by row key, passing over
// the ranges of keys whose pages fail, into a fresh file with the current layout, whose indexes and search index are
// made from those rows; the fresh file then takes the library's name. An index cannot be mended in place (REINDEX
// and DROP both read the damaged page), and a table with a damaged page fails every read of the whole table, so this
// is also how a damaged index is rebuilt. Reads only from the damaged file; nothing of it is lost, since the copy
// keeps every byte.
#include <QString>
#include <QtGlobal>
#include <expected>

class QSqlError;

namespace pelko {

// What a repair kept, for the user to be told.
struct LibraryRepair {
    // The damaged file as it was found, in the library's folder.
    QString keptCopy;
    qsizetype projectsKept = 0;
    qsizetype categoriesKept = 0;
    // Rows the damaged file's own indexes still list beyond those kept; -1 when no index of the table could be read
    // either, so that nothing tells how many were lost.
    qsizetype projectsLost = -1;
    qsizetype categoriesLost = -1;

    bool nothingLost() const { return projectsLost == 0 && categoriesLost == 0; }
};

class LibraryDamage
{
public:
    // Whether a statement failed because the file is damaged (SQLITE_CORRUPT, SQLITE_NOTADB).
    static bool isDamage(const QSqlError &error);
    static bool isDamageCode(int sqliteResultCode);
    // Makes the library at `filePath` anew as described above. Every connection of this process to the file must be
    // closed. On failure the library's file is left as it was (a fresh file half made is removed); the kept copy may
    // stay.
    static std::expected<LibraryRepair, QString> repair(const QString &filePath);
    // Where the copy of a damaged library goes: beside it, named after it and the time (the first free name).
    static QString keptCopyPath(const QString &filePath);
};

} // namespace pelko
