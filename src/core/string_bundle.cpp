/*
 * Loads translations from JSON folders on demand and keeps them in one registry shared by all
 * threads. forCode() builds a language's bundle under the registry's lock and publishes it as
 * const, so lookup() needs no lock. The catalogue is separate: it is read whole on first use or by
 * the start-up worker, under a lock of its own. Callers hold shared pointers, so data they already
 * have outlives a change of root.
 */
#include "core/string_bundle.h"

#include "core/start_up_workers.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLoggingCategory>
#include <QMutex>

Q_LOGGING_CATEGORY(lcStrings, "pelko.strings")

namespace pelko {

namespace string_bundle_detail {

struct Registry {
    QMutex mutex; // guards the root and the bundles
    QString root = QStringLiteral(":/i18n");
    QHash<QString, std::shared_ptr<const StringBundle>> bundles;
    // Codes found to have no folder, so that asking again does not touch the file system. The
    // stored bool carries no meaning; presence of the key is the answer.
    QHash<QString, bool> missing;
    // Held while the catalogue is read (milliseconds, on a start-up worker): a bundle asked for meanwhile (the
    // launch's language asks which exist) does not wait for it. Taken before `mutex` where both are.
    QMutex catalogueMutex;
    std::shared_ptr<const QHash<QString, QHash<QString, QString>>> catalogue;
};

Registry &registry()
{
    static Registry r;
    return r;
}

QHash<QString, QString> readTable(const QString &path)
{
    QHash<QString, QString> table;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return table;
    // Malformed JSON, or a top level that is not an object, yields an empty object and so an empty
    // table.
    const QJsonObject object = QJsonDocument::fromJson(file.readAll()).object();
    for (auto it = object.begin(); it != object.end(); ++it) {
        if (it.value().isString())
            table.insert(it.key(), it.value().toString());
    }
    return table;
}

} // namespace

std::shared_ptr<const StringBundle> StringBundle::forCode(const QString &code)
{
    string_bundle_detail::Registry &r = string_bundle_detail::registry();
    // Held through the whole load, so two threads asking for the same new code cannot both read
    // its folder.
    QMutexLocker lock(&r.mutex);
    if (auto it = r.bundles.constFind(code); it != r.bundles.cend())
        return *it;
    if (r.missing.contains(code))
        return nullptr;
    const QDir folder(r.root + u'/' + code);
    // An empty code would name the root itself, and one with a slash a folder further down; both
    // are remembered as missing.
    if (code.isEmpty() || code.contains(u'/') || !folder.exists()) {
        r.missing.insert(code, true);
        return nullptr;
    }
    // The constructor is private, which rules out std::make_shared.
    auto bundle = std::shared_ptr<StringBundle>(new StringBundle(code));
    bundle->m_folder = folder.path();
    const QStringList files = folder.entryList({QStringLiteral("*.json")}, QDir::Files);
    // "Inline.json", "Inline.review.json", ... all belong to the table "Inline": each area keeps its own file.
    for (const QString &name : files) {
        const auto entries = string_bundle_detail::readTable(folder.filePath(name));
        auto &table = bundle->m_tables[name.section(u'.', 0, 0)];
        // Merges into what earlier files gave this table. Files come in name order, so for a key
        // in both "Inline.json" and "Inline.review.json" the latter's text wins.
        for (auto it = entries.cbegin(); it != entries.cend(); ++it)
            table.insert(it.key(), it.value());
    }
    r.bundles.insert(code, bundle);
    return bundle;
}

QString StringBundle::lookup(const QString &key, const QString &defaultValue, const QString &table) const
{
    const auto tableIt = m_tables.constFind(table);
    if (tableIt == m_tables.cend())
        return defaultValue;
    return tableIt->value(key, defaultValue);
}

namespace string_bundle_detail {

using Catalogue = QHash<QString, QHash<QString, QString>>;

// The catalogue, read on first use; whoever asks while another thread reads it waits for that read.
std::shared_ptr<const Catalogue> catalogue()
{
    Registry &r = registry();
    QMutexLocker lock(&r.catalogueMutex);
    if (!r.catalogue) {
        auto loaded = std::make_shared<Catalogue>();
        // The root is copied under `mutex`, which is released before any file is read; holding it
        // longer would make forCode() wait for the whole parse.
        const QDir folder([&r]() -> QString {
            QMutexLocker rootLock(&r.mutex);
            return r.root + QStringLiteral("/catalogue");
        }());
        for (const QString &name : folder.entryList({QStringLiteral("*.json")}, QDir::Files)) {
            QFile file(folder.filePath(name));
            if (!file.open(QIODevice::ReadOnly))
                continue;
            const QJsonObject object = QJsonDocument::fromJson(file.readAll()).object();
            for (auto it = object.begin(); it != object.end(); ++it) {
                const QJsonObject entries = it.value().toObject();
                // Several files may add languages to the same source text. A value that is not an
                // object leaves an empty slot, which catalogueText() reports as nothing.
                auto &slot = (*loaded)[it.key()];
                for (auto e = entries.begin(); e != entries.end(); ++e) {
                    if (e.value().isString())
                        slot.insert(e.key(), e.value().toString());
                }
            }
        }
        // Set even when no file was found: an empty catalogue is not null, so the folder is not
        // read again.
        r.catalogue = std::move(loaded);
    }
    return r.catalogue;
}

} // namespace string_bundle_detail

std::optional<QString> StringBundle::catalogueText(const QString &source, const QString &code)
{
    // This copy of the pointer keeps the iterators below valid if setRootForTesting() drops the
    // registry's catalogue meanwhile.
    const std::shared_ptr<const string_bundle_detail::Catalogue> catalogue = string_bundle_detail::catalogue();
    const auto entry = catalogue->constFind(source);
    if (entry == catalogue->cend())
        return std::nullopt;
    const auto text = entry->constFind(code);
    if (text == entry->cend())
        return std::nullopt;
    return *text;
}

void StringBundle::prepareCatalogueInBackground()
{
    runAtStartUp([] { (void)string_bundle_detail::catalogue(); });
}

void StringBundle::setRootForTesting(const QString &root)
{
    string_bundle_detail::Registry &r = string_bundle_detail::registry();
    // Same order as in catalogue(), catalogueMutex before mutex; the reverse could deadlock with a
    // reader. Waiting here also means that a read in progress finishes before its result is
    // dropped, so texts from the old root cannot reappear.
    QMutexLocker catalogueLock(&r.catalogueMutex);
    QMutexLocker lock(&r.mutex);
    r.root = root.isEmpty() ? QStringLiteral(":/i18n") : root;
    r.bundles.clear();
    r.missing.clear();
    r.catalogue.reset();
}

} // namespace pelko
