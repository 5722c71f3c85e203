#pragma once
// The desktop's search over the user's items. Linux has no system index that applications push into, so the
// items live in a SQLite file of our own ("search-index.sqlite" in the data folder), which a small companion
// program reads to answer the desktop shell's search. The calls are shaped like a system index's: index some
// items, delete some by id, delete a whole domain.
#include "core/date.h"

#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>

class QThread;

namespace pelko {

struct SearchItem {
    QString id;
    QString domain;
    QString title;
    QString description;
    QString text;
    Date created;
    Date modified;
    Date expires;
    bool operator==(const SearchItem &) const = default;
};

class SearchIndex
{
public:
    virtual ~SearchIndex() = default;
    virtual bool isIndexingAvailable() = 0;
    // Each call succeeds or fails whole; false on failure.
    virtual bool indexItems(const QList<SearchItem> &items) = 0;
    virtual bool deleteItems(const QStringList &ids) = 0;
    virtual bool deleteDomain(const QString &domain) = 0;
};

// The index file. Every value reaches SQL only as a bound value. One caller at a time, from any thread: a
// connection to the file can only be used on the thread that opened it, so a call from another thread than the
// last one opens a connection of its own in place of the earlier one.
class SqliteSearchIndex final : public SearchIndex
{
public:
    static constexpr int kMaxResults = 20;

    // "search-index.sqlite" in the application's data folder.
    static QString defaultFilePath();

    explicit SqliteSearchIndex(QString filePath = defaultFilePath());
    ~SqliteSearchIndex() override;

    // False when the file cannot be opened or made.
    bool isIndexingAvailable() override;
    bool indexItems(const QList<SearchItem> &items) override;
    bool deleteItems(const QStringList &ids) override;
    bool deleteDomain(const QString &domain) override;

    // The items (at most `limit`, newest modified first) whose title or text contains every term, compared
    // case-folded; the file is opened read-only and a missing or unreadable file gives nothing.
    static QList<SearchItem> query(const QString &filePath, const QStringList &terms, int limit = kMaxResults);
    // The items with these ids, read-only, in the order of `ids`; unknown ids are left out.
    static QList<SearchItem> itemsWithIDs(const QString &filePath, const QStringList &ids);

private:
    bool open();
    void release();
    QString m_filePath;
    QString m_connectionName;
    bool m_opened = false;
    QPointer<QThread> m_thread; // the thread of the open connection
};

} // namespace pelko
