#pragma once
// The user defaults: one typed key-value store per profile, kept as a JSON file written atomically. Each value
// keeps its type (Bool, Int, Double, String, string list, list, dictionary, bytes), and reading a key as another
// type than it holds reads as absent, so a stray value never turns into a wrong setting.
#include <QByteArray>
#include <QJsonObject>
#include <QObject>
#include <QMutex>
#include <QReadWriteLock>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <memory>
#include <optional>

namespace pelko {

class Settings : public QObject
{
    Q_OBJECT
public:
    enum class Type { Bool, Int, Double, String, StringList, List, Dict, Bytes };

    // Values in memory only (tests, and a profile whose file cannot be written).
    Settings();
    // Values loaded from and saved to `filePath`. A missing or unreadable file starts empty; the file is only
    // replaced, atomically, on the next write.
    explicit Settings(const QString &filePath, QObject *parent = nullptr);
    ~Settings() override;

    // The process's store at $XDG_CONFIG_HOME/Pelko/settings.json, made on first use.
    static Settings &standard();
    // Tests replace the standard store; nullptr goes back to the file of the current profile. The replacement
    // first waits for the work on other threads that reads the store (setStandardReplacementWait).
    static void setStandard(std::shared_ptr<Settings> settings);
    // How to wait for work that a layer above starts on other threads and that reads and writes the standard store
    // while it runs (the bin's purges and sweeps). The program never replaces its store; a test does between its
    // cases, and work still on its way would otherwise write into a store that is gone, or into the next case's.
    static void setStandardReplacementWait(std::function<void()> wait);

    // The keys a launch may give on the command line as "-key VALUE": a preview launch of the onboarding.
    static QStringList argumentLayerKeys();
    // A read-only layer over the stored values, taken from the process's arguments: for each key of
    // argumentLayerKeys(), "-key VALUE" wins over the stored Bool for the whole process and is never written.
    // VALUE "YES", "true" or "1" is true, anything else false; "-key" with no value after it counts as false.
    // The standard store takes it from the process's own arguments when it is made.
    void setArgumentLayer(const QStringList &arguments);
    // The key came on the command line, whatever its value.
    bool argumentLayerContains(const QString &key) const;

    // The argument layer first, then the stored value.
    std::optional<bool> boolValue(const QString &key) const;
    std::optional<qint64> intValue(const QString &key) const;
    std::optional<double> doubleValue(const QString &key) const;
    std::optional<QString> stringValue(const QString &key) const;
    std::optional<QStringList> stringListValue(const QString &key) const;
    std::optional<QVariantList> listValue(const QString &key) const;
    std::optional<QVariantMap> dictValue(const QString &key) const;
    // A data value: records kept whole as their own encoding (a JSON document), which the store never looks into.
    std::optional<QByteArray> bytesValue(const QString &key) const;
    std::optional<Type> typeOf(const QString &key) const;
    bool contains(const QString &key) const;
    QStringList keys() const;
    // The keys that start with `prefix`, in no order: one walk over the values, no key built or sorted.
    QStringList keysWithPrefix(const QString &prefix) const;

    void setBool(const QString &key, bool value);
    void setInt(const QString &key, qint64 value);
    void setDouble(const QString &key, double value);
    void setString(const QString &key, const QString &value);
    void setStringList(const QString &key, const QStringList &value);
    void setList(const QString &key, const QVariantList &value);
    void setDict(const QString &key, const QVariantMap &value);
    void setBytes(const QString &key, const QByteArray &value);
    void remove(const QString &key);

    // While one is held, changes are written once, when the last one goes: a launch sets a dozen keys in a row,
    // and every write waits for the disk. The values and valueChanged() take each change at once.
    class WriteBatch
    {
    public:
        explicit WriteBatch(Settings &settings);
        ~WriteBatch();
        WriteBatch(const WriteBatch &) = delete;
        WriteBatch &operator=(const WriteBatch &) = delete;

    private:
        Settings &m_settings;
    };

    QString filePath() const { return m_filePath; }
    // False after a failed write; the values stay in memory and the next write tries again.
    bool lastWriteSucceeded() const;

Q_SIGNALS:
    void valueChanged(const QString &key);

private:
    struct Stored {
        Type type;
        QVariant value;
        bool operator==(const Stored &) const = default;
    };
    void store(const QString &key, Stored value);
    void load();
    void save();
    // Saves now, or at the end of the batch being held.
    void saveOrDefer();
    std::optional<Stored> find(const QString &key, Type type) const;

    QString m_filePath;
    mutable QReadWriteLock m_lock;
    QHash<QString, Stored> m_values;
    QHash<QString, bool> m_argumentLayer; // guarded by m_lock
    // One write of the file at a time, its snapshot taken inside, so the file always ends with the newest values
    // whichever thread saved last.
    mutable QMutex m_saveMutex;
    bool m_lastWriteOk = true; // guarded by m_saveMutex
    int m_batches = 0;   // guarded by m_lock
    bool m_deferred = false; // guarded by m_lock
};

} // namespace pelko
