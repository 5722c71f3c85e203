#pragma once
// The tinted symbols of the last run, kept in a file so that the next start draws its first screen without reading
// the icon theme or parsing a picture. A file is used only while what it was drawn from is unchanged: the same
// program, Qt, icon theme and theme files (its stamp); any other file, or one that does not read whole, is ignored.
#include <QByteArray>
#include <QHash>
#include <QImage>
#include <QSet>
#include <QString>
#include <QStringList>

namespace pelko {

class SymbolPixmapFile
{
public:
    // Reads `path` when its stamp is `stamp`; an unreadable or foreign file leaves the set empty.
    void load(const QString &path, const QString &stamp);
    // The picture kept under `key`, or a null image; a found one is written again by save().
    QImage take(const QString &key);
    // A picture made in this run, to be kept.
    void add(const QString &key, const QImage &image);
    // Whether a picture of the symbol `name` was kept: its source existed when the stamp was made.
    bool knows(const QString &name) const { return m_names.contains(name); }
    // Writes the pictures used in this run, then as many others of the file as fit, when anything was new.
    bool save();

    // The symbol name of a key made as "pelko-symbol:<name>:<pixels>:<colour>".
    static QString nameOfKey(const QString &key);
    // How many pictures one file keeps at most.
    static constexpr int kMaximumEntries = 400;

private:
    struct Entry
    {
        qsizetype offset = 0;
        int width = 0;
        int height = 0;
    };
    QString m_path;
    QString m_stamp;
    QByteArray m_bytes;
    QHash<QString, Entry> m_entries;
    QSet<QString> m_names;
    QStringList m_used;
    QHash<QString, QImage> m_made;
    bool m_changed = false;
};

} // namespace pelko
