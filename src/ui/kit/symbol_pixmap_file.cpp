/*
 * Keeps drawn symbol pictures in one binary file between runs. load() reads the file into m_bytes
 * and indexes it in m_entries, whose offsets point into that same buffer, so the two are replaced
 * together. take() copies a picture out of the buffer, add() collects new ones in m_made, and both
 * note the key in m_used, whose order save() follows. load() has to come first, since add() and
 * save() do nothing while the path is empty.
 */
#include "ui/kit/symbol_pixmap_file.h"

#include "core/file_type.h"

#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QIODevice>
#include <QSaveFile>
#include <cstring>

namespace pelko {
namespace symbol_pixmap_file_detail {

constexpr char kMagic[] = "PKSYMBL1";
constexpr qsizetype kMagicSize = sizeof(kMagic) - 1;
// Symbols are drawn at most a few dozen points square; anything larger is not a file of ours.
constexpr int kLargestSide = 1024;

// Reading and writing both go through here, so the strings and numbers are decoded with the same
// stream version they were encoded with.
QDataStream &configured(QDataStream &stream)
{
    stream.setVersion(QDataStream::Qt_6_4);
    return stream;
}

} // namespace symbol_pixmap_file_detail

using namespace symbol_pixmap_file_detail;

QString SymbolPixmapFile::nameOfKey(const QString &key)
{
    // For "pelko-symbol:play:16:red" the first colon is at 12, so start is 13, end is 17 and the
    // result is "play". Without any colon start is 0 and the name comes out empty.
    const qsizetype start = key.indexOf(u':') + 1;
    const qsizetype end = start > 0 ? key.indexOf(u':', start) : -1;
    return end > start ? key.mid(start, end - start) : QString();
}

void SymbolPixmapFile::load(const QString &path, const QString &stamp)
{
    // Set before anything is read, so that save() can replace a file that is rejected below.
    m_path = path;
    m_stamp = stamp;
    m_bytes.clear();
    m_entries.clear();
    m_names.clear();
    QFile file(path);
    if (!openRegularFile(file))
        return;
    QByteArray bytes = file.readAll();
    if (!bytes.startsWith(QByteArray::fromRawData(kMagic, kMagicSize)))
        return;
    QDataStream stream(bytes);
    configured(stream).skipRawData(int(kMagicSize));
    QString fileStamp;
    quint32 count = 0;
    stream >> fileStamp >> count;
    if (stream.status() != QDataStream::Ok || fileStamp != stamp || count > quint32(kMaximumEntries))
        return;
    // Gathered in a local hash, so a file that breaks off halfway leaves the members empty, not
    // half filled.
    QHash<QString, Entry> entries;
    for (quint32 i = 0; i < count; ++i) {
        QString key;
        qint32 width = 0;
        qint32 height = 0;
        stream >> key >> width >> height;
        if (stream.status() != QDataStream::Ok || width <= 0 || height <= 0 || width > kLargestSide ||
            height > kLargestSide || nameOfKey(key).isEmpty())
            return;
        const qsizetype offset = stream.device()->pos();
        // Fits an int because the sides were checked first: at most 1024 * 1024 * 4 = 4194304
        // bytes.
        const int size = width * height * 4;
        if (stream.skipRawData(size) != size)
            return;
        entries.insert(key, {offset, width, height});
    }
    m_bytes = std::move(bytes);
    m_entries = std::move(entries);
    for (auto it = m_entries.cbegin(); it != m_entries.cend(); ++it)
        m_names.insert(nameOfKey(it.key()));
}

QImage SymbolPixmapFile::take(const QString &key)
{
    const auto found = m_entries.constFind(key);
    if (found == m_entries.cend())
        return {};
    QImage image(found->width, found->height, QImage::Format_ARGB32_Premultiplied);
    if (image.isNull())
        return {};
    // Written row after row without padding: a 32-bit row is never padded.
    std::memcpy(image.bits(), m_bytes.constData() + found->offset, size_t(image.sizeInBytes()));
    if (!m_used.contains(key))
        m_used.append(key);
    return image;
}

void SymbolPixmapFile::add(const QString &key, const QImage &image)
{
    if (m_path.isEmpty() || image.isNull() || image.width() > kLargestSide || image.height() > kLargestSide ||
        nameOfKey(key).isEmpty() || m_used.size() >= kMaximumEntries)
        return;
    m_made.insert(key, image.convertToFormat(QImage::Format_ARGB32_Premultiplied));
    if (!m_used.contains(key))
        m_used.append(key);
    m_changed = true;
}

bool SymbolPixmapFile::save()
{
    if (m_path.isEmpty() || !m_changed)
        return false;
    // What this run drew first, in the order it drew them (the first screen's before the rest), then the others.
    QStringList keys = m_used;
    for (auto it = m_entries.cbegin(); it != m_entries.cend() && keys.size() < kMaximumEntries; ++it) {
        if (!keys.contains(it.key()))
            keys.append(it.key());
    }
    // take() adds to m_used without a limit, so the list can start out longer than the count
    // load() accepts.
    if (keys.size() > kMaximumEntries)
        keys.resize(kMaximumEntries);

    QDir().mkpath(QFileInfo(m_path).absolutePath());
    QSaveFile file(m_path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.write(kMagic, kMagicSize);
    QDataStream stream(&file);
    configured(stream) << m_stamp << quint32(keys.size());
    for (const QString &key : std::as_const(keys)) {
        // A picture made in this run wins over the file's under the same key. take() may append to
        // m_used here, which leaves the list being walked untouched.
        const QImage image = m_made.contains(key) ? m_made.value(key) : take(key);
        stream << key << qint32(image.width()) << qint32(image.height());
        stream.writeRawData(reinterpret_cast<const char *>(image.constBits()), int(image.sizeInBytes()));
    }
    // Until commit() succeeds the previous file stays in place, and m_changed stays set so that a
    // later save() tries again.
    if (stream.status() != QDataStream::Ok || !file.commit())
        return false;
    m_changed = false;
    return true;
}

} // namespace pelko
