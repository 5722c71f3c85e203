#pragma once
// The recordings opened most recently, newest first, at most three: the Today page lists them before the newest
// ones. One list for the whole machine (all accounts share it), kept in the user defaults as upper-case UUID texts.
// The process's list lives in the standard user defaults of the moment: a store put in their place is read anew at
// the next use. Main thread.
#include <QList>
#include <QObject>
#include <QPointer>
#include <QUuid>
#include <QVariant>

namespace pelko {

class Settings;

class RecentOpened : public QObject
{
    Q_OBJECT
public:
    static constexpr QLatin1StringView kKey{"today.recentOpened"};
    static constexpr qsizetype kLimit = 3;

    // Reads the stored list from `settings`: anything but UUID texts is dropped, and the cleaned list is written
    // only at the next touch.
    explicit RecentOpened(Settings &settings, QObject *parent = nullptr);
    // The process's list, on the standard user defaults, made on first use; when those have been replaced since
    // the last use, the list is read from the new ones.
    static RecentOpened &shared();

    const QList<QUuid> &ids() const { return m_ids; }
    // Reports idsChanged only when the list differs.
    void setIds(const QList<QUuid> &ids);
    // The recording was opened: it moves to the front, the list keeps its first three, and is stored.
    void touch(const QUuid &id);

    // The valid UUID texts of a stored value, in order; a value that is no list gives none.
    static QList<QUuid> parse(const QVariant &stored);

Q_SIGNALS:
    void idsChanged();

private:
    // The process's list: bound to the standard user defaults at each use.
    RecentOpened();
    // Reads the list from the standard user defaults when they are not the ones it was read from.
    void followStandard();
    // Follows changes of the stored list made elsewhere.
    void watch();
    static QList<QUuid> read(const Settings &settings);

    QPointer<Settings> m_settings;
    bool m_followsStandard = false;
    QList<QUuid> m_ids;
};

} // namespace pelko
