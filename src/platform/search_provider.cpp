/*
 * Answers a shell search in separate steps: terms become ids, ids become names and descriptions,
 * and a chosen id starts the application. The steps share only the index path, and each look-up
 * reads the file afresh, so an item deleted in between simply drops out.
 */
#include "platform/search_provider.h"

#include "platform/search_index.h"

#include <QCoreApplication>
#include <QDBusMetaType>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QUuid>

Q_DECLARE_METATYPE(QList<QVariantMap>)

namespace pelko {

namespace search_provider_detail {

void launchApplication(const QStringList &arguments)
{
    const QString beside = QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("pelko"));
    const QString program = QFileInfo(beside).isExecutable() ? beside : QStringLiteral("pelko");
    // Detached, so the application outlives this program.
    QProcess::startDetached(program, arguments);
}

} // namespace search_provider_detail

// An empty `launch` tests false and selects launchApplication.
SearchProvider::SearchProvider(QString indexFile, std::function<void(const QStringList &)> launch, QObject *parent)
    : QObject(parent)
    , m_indexFile(std::move(indexFile))
    , m_launch(launch ? std::move(launch) : search_provider_detail::launchApplication)
{
}

void SearchProvider::registerTypes()
{
    qDBusRegisterMetaType<QList<QVariantMap>>();
}

QStringList SearchProvider::GetInitialResultSet(const QStringList &terms)
{
    QStringList ids;
    for (const SearchItem &item : SqliteSearchIndex::query(m_indexFile, terms))
        ids.append(item.id);
    return ids;
}

QStringList SearchProvider::GetSubsearchResultSet(const QStringList &previousResults, const QStringList &terms)
{
    // The narrower terms are searched afresh; only what was shown before can stay.
    QStringList ids;
    // Keeps the fresh search's order: previous A, B and fresh C, B give B.
    for (const QString &id : GetInitialResultSet(terms)) {
        if (previousResults.contains(id))
            ids.append(id);
    }
    return ids;
}

// The keys are what the shell reads; ids no longer in the index get no entry.
QList<QVariantMap> SearchProvider::GetResultMetas(const QStringList &identifiers)
{
    QList<QVariantMap> metas;
    for (const SearchItem &item : SqliteSearchIndex::itemsWithIDs(m_indexFile, identifiers)) {
        metas.append(QVariantMap{{QStringLiteral("id"), item.id},
                                 {QStringLiteral("name"), item.title},
                                 {QStringLiteral("description"), item.description}});
    }
    return metas;
}

void SearchProvider::ActivateResult(const QString &identifier, const QStringList &, uint)
{
    // Only a recording id goes on to the application's command line.
    const QUuid id = QUuid::fromString(identifier);
    if (id.isNull())
        return;
    m_launch({QLatin1StringView(kResultArgument) + id.toString(QUuid::WithoutBraces).toUpper()});
}

void SearchProvider::LaunchSearch(const QStringList &, uint)
{
    // Opens the application without arguments; the terms are not passed on.
    m_launch({});
}

} // namespace pelko
