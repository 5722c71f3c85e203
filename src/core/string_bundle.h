#pragma once
// The application's localisation folders: per language, the string tables under :/i18n/<code>/<Table>[.area].json
// (English key → translation) and the Chinese-keyed catalogue under :/i18n/catalogue/*.json
// ({source: {code: text}}). Loaded once per folder and then read without a lock.
#include <QHash>
#include <QString>
#include <memory>
#include <optional>

namespace pelko {

class StringBundle
{
public:
    // The folder for a language code, or nothing when the application carries none for it.
    static std::shared_ptr<const StringBundle> forCode(const QString &code);

    QString code() const { return m_code; }
    // The entry for `key` in `table`, else `defaultValue`.
    QString lookup(const QString &key, const QString &defaultValue, const QString &table) const;

    // The catalogue entry of `source` for `code`; nothing when the catalogue has none.
    static std::optional<QString> catalogueText(const QString &source, const QString &code);
    // Reads the catalogue on a worker thread, so the first text asked for at start-up need not wait for the whole
    // of it to be parsed; a lookup made before the read is done waits for it.
    static void prepareCatalogueInBackground();

    // Tests point the resources at a folder of their own (same layout); an empty path restores ":/i18n".
    static void setRootForTesting(const QString &root);

private:
    explicit StringBundle(QString code) : m_code(std::move(code)) {}
    QString m_code;
    QString m_folder;
    QHash<QString, QHash<QString, QString>> m_tables;
};

} // namespace pelko
