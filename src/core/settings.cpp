/*
 * Keeps typed values by key in memory and mirrors them in a JSON file, read once at construction
 * and rewritten whole after a change. Setters go through store(), which skips equal values, then
 * saves or defers to the end of a WriteBatch, then signals; typed getters go through find(). A
 * separate layer from the command line overrides the stored Bools without being saved. m_lock
 * guards the values, the layer and the batch state, while m_saveMutex puts the file writes in
 * order. One store shared by the process sits in a slot behind its own mutex.
 */
#include "core/settings.h"

#include "core/file_type.h"
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLoggingCategory>
#include <QMutex>
#include <QSaveFile>
#include <QStandardPaths>
#include <utility>

Q_LOGGING_CATEGORY(lcSettings, "pelko.settings")

namespace pelko {

namespace settings_detail {

// On disk every value is {"<type>": value}, so 1 (Int), 1.0 (Double) and true (Bool) stay apart; bytes are
// written as Base64 text.
const char *typeName(Settings::Type type)
{
    // These names are the file format: under a changed name, load() would no longer recognise the
    // entries already on disk.
    switch (type) {
    case Settings::Type::Bool: return "bool";
    case Settings::Type::Int: return "int";
    case Settings::Type::Double: return "double";
    case Settings::Type::String: return "string";
    case Settings::Type::StringList: return "strings";
    case Settings::Type::List: return "list";
    case Settings::Type::Dict: return "dict";
    case Settings::Type::Bytes: return "bytes";
    }
    return "";
}

// The inverse of typeName(), found by trying each type. A new type has to join this list as well,
// or its saved entries are skipped on load.
std::optional<Settings::Type> typeFromName(const QString &name)
{
    using enum Settings::Type;
    for (auto type : {Bool, Int, Double, String, StringList, List, Dict, Bytes}) {
        if (name == QLatin1String(typeName(type)))
            return type;
    }
    return std::nullopt;
}

QMutex &standardMutex()
{
    static QMutex mutex;
    return mutex;
}

// Read and replaced only with standardMutex() held, as is the wait below.
std::shared_ptr<Settings> &standardSlot()
{
    static std::shared_ptr<Settings> settings;
    return settings;
}

std::function<void()> &replacementWait()
{
    static std::function<void()> wait;
    return wait;
}

} // namespace

// Without a file path the store lives in memory only: save() returns at once.
Settings::Settings() = default;

Settings::Settings(const QString &filePath, QObject *parent)
    : QObject(parent)
    , m_filePath(filePath)
{
    load();
}

Settings::~Settings() = default;

// The store is made on the first call. The reference stays good only as long as the slot, or
// another owner, keeps that store.
Settings &Settings::standard()
{
    // Text lookups may make the first call from any thread.
    QMutexLocker lock(&settings_detail::standardMutex());
    auto &slot = settings_detail::standardSlot();
    if (!slot) {
        const QString folder = QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation);
        slot = std::make_shared<Settings>(folder + QStringLiteral("/settings.json"));
        // arguments() needs the application object, so a store made before it exists starts with
        // no argument layer.
        if (QCoreApplication::instance())
            slot->setArgumentLayer(QCoreApplication::arguments());
    }
    return *slot;
}

// Runs the registered wait before the slot changes, so that work still using the old store can end
// first. A null `settings` empties the slot, and the next standard() makes a new store from the
// file.
void Settings::setStandard(std::shared_ptr<Settings> settings)
{
    std::function<void()> wait;
    {
        QMutexLocker lock(&settings_detail::standardMutex());
        wait = settings_detail::replacementWait();
    }
    // Outside the lock: the work waited for takes it to reach the store.
    if (wait)
        wait();
    QMutexLocker lock(&settings_detail::standardMutex());
    settings_detail::standardSlot() = std::move(settings);
}

void Settings::setStandardReplacementWait(std::function<void()> wait)
{
    QMutexLocker lock(&settings_detail::standardMutex());
    settings_detail::replacementWait() = std::move(wait);
}

// The keys the command line may override; setArgumentLayer() passes over every other argument.
QStringList Settings::argumentLayerKeys()
{
    return {QStringLiteral("onboarding.pending")};
}

// Replaces the whole layer. "-onboarding.pending YES" gives true; the key alone, or followed by
// another argument with a dash, gives false, as does any value but YES, true or 1, matched by
// case.
void Settings::setArgumentLayer(const QStringList &arguments)
{
    const QStringList keys = argumentLayerKeys();
    QHash<QString, bool> layer;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString &argument = arguments.at(i);
        if (!argument.startsWith(u'-') || !keys.contains(argument.mid(1)))
            continue;
        const bool hasValue = i + 1 < arguments.size() && !arguments.at(i + 1).startsWith(u'-');
        // The increment consumes the value, so it is not looked at as a key in the next round.
        const QString value = hasValue ? arguments.at(++i) : QString();
        layer.insert(argument.mid(1), value == u"YES" || value == u"true" || value == u"1");
    }
    QWriteLocker lock(&m_lock);
    m_argumentLayer = std::move(layer);
}

bool Settings::argumentLayerContains(const QString &key) const
{
    QReadLocker lock(&m_lock);
    return m_argumentLayer.contains(key);
}

// Fills the values without taking m_lock, as it runs from the constructor, before another thread
// can know the store. A missing file is the normal first start and is not logged.
void Settings::load()
{
    QFile file(m_filePath);
    if (!file.exists())
        return;
    if (!openRegularFile(file)) {
        qCWarning(lcSettings) << "settings file unreadable:" << file.errorString();
        return;
    }
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(file.readAll(), &error);
    if (!doc.isObject()) {
        qCWarning(lcSettings) << "settings file is not a JSON object, starting empty:" << error.errorString();
        return;
    }
    const QJsonObject root = doc.object();
    for (auto it = root.begin(); it != root.end(); ++it) {
        const QJsonObject wrapped = it.value().toObject();
        // A value that is no object becomes an empty one here, so this passes over it too.
        if (wrapped.size() != 1)
            continue;
        const auto type = settings_detail::typeFromName(wrapped.begin().key());
        if (!type)
            continue;
        const QJsonValue raw = wrapped.begin().value();
        QVariant value;
        // A `continue` in these cases goes on with the next key of the file: an entry whose JSON
        // does not match its type name is left out, and the rest still load.
        switch (*type) {
        case Type::Bool:
            if (!raw.isBool())
                continue;
            value = raw.toBool();
            break;
        case Type::Int:
            if (!raw.isDouble())
                continue;
            value = raw.toInteger();
            break;
        case Type::Double:
            if (!raw.isDouble())
                continue;
            value = raw.toDouble();
            break;
        case Type::String:
            if (!raw.isString())
                continue;
            value = raw.toString();
            break;
        case Type::StringList: {
            if (!raw.isArray())
                continue;
            QStringList list;
            // An element that is not a string becomes an empty one, so the others keep their
            // places.
            for (const QJsonValue &v : raw.toArray())
                list << v.toString();
            value = list;
            break;
        }
        case Type::List:
            if (!raw.isArray())
                continue;
            value = raw.toArray().toVariantList();
            break;
        case Type::Dict:
            if (!raw.isObject())
                continue;
            value = raw.toObject().toVariantMap();
            break;
        case Type::Bytes: {
            if (!raw.isString())
                continue;
            // Aborts on a character outside Base64; by default the decoder would skip it and
            // return altered bytes.
            auto decoded = QByteArray::fromBase64Encoding(raw.toString().toLatin1(),
                                                          QByteArray::AbortOnBase64DecodingErrors);
            if (!decoded)
                continue;
            value = *decoded;
            break;
        }
        }
        m_values.insert(it.key(), Stored{*type, value});
    }
}

void Settings::save()
{
    if (m_filePath.isEmpty())
        return;
    // Taken before the snapshot and held until the commit, so that of two threads saving, the
    // later to write also has the later values. The order is m_saveMutex, then m_lock.
    QMutexLocker saving(&m_saveMutex);
    QJsonObject root;
    {
        // Held only while the values are copied into JSON, so readers and setters do not wait for
        // the disk.
        QReadLocker lock(&m_lock);
        for (auto it = m_values.cbegin(); it != m_values.cend(); ++it) {
            QJsonValue raw;
            switch (it->type) {
            case Type::Bool: raw = it->value.toBool(); break;
            case Type::Int: raw = it->value.toLongLong(); break;
            case Type::Double: raw = it->value.toDouble(); break;
            case Type::String: raw = it->value.toString(); break;
            case Type::StringList: raw = QJsonArray::fromStringList(it->value.toStringList()); break;
            case Type::List: raw = QJsonArray::fromVariantList(it->value.toList()); break;
            case Type::Dict: raw = QJsonObject::fromVariantMap(it->value.toMap()); break;
            case Type::Bytes: raw = QString::fromLatin1(it->value.toByteArray().toBase64()); break;
            }
            root.insert(it.key(), QJsonObject{{QLatin1String(settings_detail::typeName(it->type)), raw}});
        }
    }
    // QSaveFile does not make missing folders.
    QDir().mkpath(QFileInfo(m_filePath).absolutePath());
    // Writes to a temporary file that replaces the old one at commit(), so a failed write leaves
    // the former settings in place.
    QSaveFile file(m_filePath);
    m_lastWriteOk = file.open(QIODevice::WriteOnly)
        && file.write(QJsonDocument(root).toJson(QJsonDocument::Indented)) >= 0 && file.commit();
    if (!m_lastWriteOk)
        qCWarning(lcSettings) << "settings could not be written:" << file.errorString();
}

// Waits for a write in progress, then answers for the latest one finished.
bool Settings::lastWriteSucceeded() const
{
    QMutexLocker saving(&m_saveMutex);
    return m_lastWriteOk;
}

// The lock's block ends before save(), which takes m_lock itself.
void Settings::saveOrDefer()
{
    {
        QWriteLocker lock(&m_lock);
        if (m_batches > 0) {
            m_deferred = true;
            return;
        }
    }
    save();
}

// Batches are counted per store, not per thread: while one is open, changes from other threads are
// deferred too. The store must outlive the batch.
Settings::WriteBatch::WriteBatch(Settings &settings) : m_settings(settings)
{
    QWriteLocker lock(&m_settings.m_lock);
    ++m_settings.m_batches;
}

Settings::WriteBatch::~WriteBatch()
{
    {
        QWriteLocker lock(&m_settings.m_lock);
        // Only the last batch to close gets as far as the flag, clears it and saves. Two nested
        // batches with five changes write the file once; a batch without changes writes nothing.
        if (--m_settings.m_batches > 0 || !std::exchange(m_settings.m_deferred, false))
            return;
    }
    m_settings.save();
}

// A key held under another type counts as absent: after setInt(), doubleValue() gives none. The
// result is a copy, so it can be used without the lock.
std::optional<Settings::Stored> Settings::find(const QString &key, Type type) const
{
    QReadLocker lock(&m_lock);
    const auto it = m_values.constFind(key);
    if (it == m_values.cend() || it->type != type)
        return std::nullopt;
    return *it;
}

std::optional<bool> Settings::boolValue(const QString &key) const
{
    {
        // The layer wins over the stored value: setBool() on such a key is saved, but reading it
        // still gives the argument's. The block frees the lock before find() takes it again.
        QReadLocker lock(&m_lock);
        if (const auto it = m_argumentLayer.constFind(key); it != m_argumentLayer.cend())
            return *it;
    }
    if (auto s = find(key, Type::Bool))
        return s->value.toBool();
    return std::nullopt;
}

std::optional<qint64> Settings::intValue(const QString &key) const
{
    if (auto s = find(key, Type::Int))
        return s->value.toLongLong();
    return std::nullopt;
}

std::optional<double> Settings::doubleValue(const QString &key) const
{
    if (auto s = find(key, Type::Double))
        return s->value.toDouble();
    return std::nullopt;
}

std::optional<QString> Settings::stringValue(const QString &key) const
{
    if (auto s = find(key, Type::String))
        return s->value.toString();
    return std::nullopt;
}

std::optional<QStringList> Settings::stringListValue(const QString &key) const
{
    if (auto s = find(key, Type::StringList))
        return s->value.toStringList();
    return std::nullopt;
}

std::optional<QVariantList> Settings::listValue(const QString &key) const
{
    if (auto s = find(key, Type::List))
        return s->value.toList();
    // A key written with setStringList() can be read as a general list too; the other getters
    // accept only their own type.
    if (auto s = find(key, Type::StringList))
        return s->value.toList();
    return std::nullopt;
}

std::optional<QVariantMap> Settings::dictValue(const QString &key) const
{
    if (auto s = find(key, Type::Dict))
        return s->value.toMap();
    return std::nullopt;
}

std::optional<QByteArray> Settings::bytesValue(const QString &key) const
{
    if (auto s = find(key, Type::Bytes))
        return s->value.toByteArray();
    return std::nullopt;
}

// Looks at the stored values alone, as do contains() and keys(): a key present only in the
// argument layer is not found.
std::optional<Settings::Type> Settings::typeOf(const QString &key) const
{
    QReadLocker lock(&m_lock);
    const auto it = m_values.constFind(key);
    if (it == m_values.cend())
        return std::nullopt;
    return it->type;
}

bool Settings::contains(const QString &key) const
{
    QReadLocker lock(&m_lock);
    return m_values.contains(key);
}

QStringList Settings::keys() const
{
    QReadLocker lock(&m_lock);
    QStringList keys = m_values.keys();
    keys.sort();
    return keys;
}

// In the container's own order, unlike keys(), which sorts.
QStringList Settings::keysWithPrefix(const QString &prefix) const
{
    QReadLocker lock(&m_lock);
    QStringList keys;
    for (auto it = m_values.cbegin(); it != m_values.cend(); ++it)
        if (it.key().startsWith(prefix))
            keys.append(it.key());
    return keys;
}

// The path of all setters. An equal value neither writes nor signals; a different one replaces the
// entry together with its type.
void Settings::store(const QString &key, Stored value)
{
    {
        QWriteLocker lock(&m_lock);
        auto it = m_values.find(key);
        if (it != m_values.end() && *it == value)
            return;
        m_values.insert(key, std::move(value));
    }
    saveOrDefer();
    // Emitted with m_lock free, so a directly connected slot may read or change the store. Inside
    // a batch it comes before the file is written.
    Q_EMIT valueChanged(key);
}

void Settings::setBool(const QString &key, bool value) { store(key, {Type::Bool, value}); }
void Settings::setInt(const QString &key, qint64 value) { store(key, {Type::Int, value}); }
void Settings::setDouble(const QString &key, double value) { store(key, {Type::Double, value}); }
void Settings::setString(const QString &key, const QString &value) { store(key, {Type::String, value}); }
void Settings::setStringList(const QString &key, const QStringList &value) { store(key, {Type::StringList, value}); }
void Settings::setList(const QString &key, const QVariantList &value) { store(key, {Type::List, value}); }
void Settings::setDict(const QString &key, const QVariantMap &value) { store(key, {Type::Dict, value}); }
void Settings::setBytes(const QString &key, const QByteArray &value) { store(key, {Type::Bytes, value}); }

// Removing a key that is not there neither writes nor signals.
void Settings::remove(const QString &key)
{
    {
        QWriteLocker lock(&m_lock);
        if (m_values.remove(key) == 0)
            return;
    }
    saveOrDefer();
    Q_EMIT valueChanged(key);
}

} // namespace pelko
