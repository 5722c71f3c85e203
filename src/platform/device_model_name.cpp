/*
 * Turns the firmware's product name into a short display name in three steps: read the value from
 * a file, map Apple identifiers to marketing or family names, and reduce the result to a small set
 * of ASCII characters. An unreadable file gives an empty string, which the mapping step turns into
 * the fallback name, so no step has to report an error. deviceModelName() chains the steps once
 * and keeps the result for the life of the process. The path of the file is the only state that
 * can change, and a mutex guards it.
 */
#include "platform/device_model_name.h"

#include <QFile>
#include <QMutex>
#include <QRegularExpression>

using namespace Qt::StringLiterals;

namespace pelko {

namespace device_model_name_detail {

constexpr auto kFallbackName = "Linux";
constexpr int kMaximumLength = 40;

struct PathSlot {
    QMutex mutex;
    QString path;
};

// A local static is made on first use, so the slot is ready even for a caller that runs during
// static initialisation.
PathSlot &pathSlot()
{
    static PathSlot slot;
    return slot;
}

// The returned string is made while the lock is still held, so a path being set on another thread
// is never read half-changed.
QString hardwareModelPath()
{
    PathSlot &slot = pathSlot();
    QMutexLocker locker(&slot.mutex);
    return slot.path.isEmpty() ? u"/sys/class/dmi/id/product_name"_s : slot.path;
}

// Firmware that was never filled in by the maker names no model.
bool isPlaceholder(const QString &productName)
{
    static const QStringList placeholders = {
        u"To Be Filled By O.E.M."_s, u"System Product Name"_s, u"Default string"_s, u"Not Applicable"_s,
        u"Not Specified"_s, u"None"_s, u"Unknown"_s, u"O.E.M."_s, u"Type1ProductConfigId"_s,
    };
    // The whole name has to match, in any case: "default string" is a placeholder, "Unknown
    // Laptop" is not.
    return placeholders.contains(productName, Qt::CaseInsensitive);
}

} // namespace

const QHash<QString, QString> &marketingModelNames()
{
    // Filled once, under the language's guard for local statics, and never changed afterwards, so
    // callers may read it from any thread without a lock.
    static const QHash<QString, QString> names = [] {
        // Each row maps several identifiers to one name. An identifier belongs in one row only, as
        // a later insert would replace the earlier name.
        const std::pair<QStringList, QString> rows[] = {
            {{u"MacBookAir10,1"_s}, u"MacBook Air (M1)"_s},
            {{u"Mac14,2"_s}, u"MacBook Air (M2)"_s},
            {{u"Mac14,15"_s}, u"MacBook Air (15-inch, M2)"_s},
            {{u"Mac15,12"_s}, u"MacBook Air (M3)"_s},
            {{u"Mac15,13"_s}, u"MacBook Air (15-inch, M3)"_s},
            {{u"Mac16,12"_s}, u"MacBook Air (M4)"_s},
            {{u"Mac16,13"_s}, u"MacBook Air (15-inch, M4)"_s},
            {{u"MacBookPro17,1"_s}, u"MacBook Pro (M1)"_s},
            {{u"MacBookPro18,1"_s, u"MacBookPro18,2"_s, u"MacBookPro18,3"_s, u"MacBookPro18,4"_s},
             u"MacBook Pro (2021)"_s},
            {{u"Mac14,7"_s}, u"MacBook Pro (M2)"_s},
            {{u"Mac14,5"_s, u"Mac14,6"_s, u"Mac14,9"_s, u"Mac14,10"_s}, u"MacBook Pro (2023)"_s},
            {{u"Mac15,3"_s}, u"MacBook Pro (M3)"_s},
            {{u"Mac15,6"_s, u"Mac15,7"_s, u"Mac15,8"_s, u"Mac15,9"_s, u"Mac15,10"_s, u"Mac15,11"_s},
             u"MacBook Pro (2023)"_s},
            {{u"Mac16,1"_s}, u"MacBook Pro (M4)"_s},
            {{u"Mac16,5"_s, u"Mac16,6"_s, u"Mac16,7"_s, u"Mac16,8"_s}, u"MacBook Pro (2024)"_s},
            {{u"Macmini9,1"_s}, u"Mac mini (M1)"_s},
            {{u"Mac14,3"_s, u"Mac14,12"_s}, u"Mac mini (2023)"_s},
            {{u"Mac16,10"_s, u"Mac16,11"_s}, u"Mac mini (2024)"_s},
            {{u"iMac21,1"_s, u"iMac21,2"_s}, u"iMac (M1)"_s},
            {{u"Mac15,4"_s, u"Mac15,5"_s}, u"iMac (M3)"_s},
            {{u"Mac16,2"_s, u"Mac16,3"_s}, u"iMac (M4)"_s},
            {{u"Mac13,1"_s, u"Mac13,2"_s}, u"Mac Studio (2022)"_s},
            {{u"Mac14,13"_s, u"Mac14,14"_s}, u"Mac Studio (2023)"_s},
            {{u"Mac15,14"_s, u"Mac16,9"_s}, u"Mac Studio (2025)"_s},
            {{u"Mac14,8"_s}, u"Mac Pro (2023)"_s},
        };
        QHash<QString, QString> table;
        for (const auto &[identifiers, name] : rows) {
            for (const QString &identifier : identifiers)
                table.insert(identifier, name);
        }
        return table;
    }();
    return names;
}

QString readHardwareModel()
{
    QFile file(device_model_name_detail::hardwareModelPath());
    if (!file.open(QIODevice::ReadOnly))
        return {};
    // At most 4096 bytes are taken, whatever the path names. Text after a zero byte is dropped,
    // since trimmed() removes only white space.
    QByteArray bytes = file.read(4096);
    if (const qsizetype zero = bytes.indexOf('\0'); zero >= 0)
        bytes.truncate(zero);
    // The kernel ends the value with a line break.
    return QString::fromUtf8(bytes).trimmed();
}

QString modelFamilyName(const QString &hardwareModel)
{
    const auto &names = marketingModelNames();
    // The exact identifier goes before the prefixes: "MacBookPro17,1" gives "MacBook Pro (M1)"
    // here, while the loop below would give only "MacBook Pro".
    if (const auto it = names.constFind(hardwareModel); it != names.cend())
        return *it;
    static const std::pair<QString, QString> families[] = {
        {u"MacBookAir"_s, u"MacBook Air"_s}, {u"MacBookPro"_s, u"MacBook Pro"_s}, {u"Macmini"_s, u"Mac mini"_s},
        {u"iMac"_s, u"iMac"_s},             {u"MacPro"_s, u"Mac Pro"_s},
    };
    // No prefix here begins another, so their order does not matter. "MacBookPro16,1" is not in
    // the table and ends up as "MacBook Pro".
    for (const auto &[prefix, family] : families) {
        if (hardwareModel.startsWith(prefix))
            return family;
    }
    // Any other Apple model identifier ("MacBook10,1", "Mac99,1") names some Mac.
    static const QRegularExpression appleIdentifier(u"^[A-Za-z]+[0-9]+,[0-9]+$"_s);
    if (appleIdentifier.match(hardwareModel).hasMatch())
        return u"Mac"_s;
    // Trimming serves only these tests; a name that passes them is returned as it came.
    if (hardwareModel.trimmed().isEmpty() || device_model_name_detail::isPlaceholder(hardwareModel.trimmed()))
        return QString::fromLatin1(device_model_name_detail::kFallbackName);
    return hardwareModel;
}

QString cleanDeviceName(const QString &name)
{
    QString kept;
    // Characters outside the set are dropped, not replaced: "Café 2" becomes "Caf 2". Both halves
    // of a surrogate pair lie outside it, so neither is left behind alone.
    for (const QChar c : name) {
        const char16_t u = c.unicode();
        const bool allowed = (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9')
            || QStringView(u" ,.()+-").contains(c);
        if (allowed)
            kept.append(c);
    }
    // Cut before the spaces are trimmed, because the cut can expose one: 39 letters, a space and
    // another word are cut to 40 characters and then trimmed to 39.
    kept.truncate(device_model_name_detail::kMaximumLength);
    qsizetype start = 0;
    qsizetype end = kept.size();
    while (start < end && kept.at(start) == u' ')
        ++start;
    while (end > start && kept.at(end - 1) == u' ')
        --end;
    kept = kept.mid(start, end - start);
    return kept.isEmpty() ? QString::fromLatin1(device_model_name_detail::kFallbackName) : kept;
}

QString deviceModelName()
{
    // Later calls return this same name, so a path set for testing after the first call no longer
    // changes it.
    static const QString name = cleanDeviceName(modelFamilyName(readHardwareModel()));
    return name;
}

void setHardwareModelPathForTesting(const QString &path)
{
    device_model_name_detail::PathSlot &slot = device_model_name_detail::pathSlot();
    // The same lock as in hardwareModelPath(), so a path can be set while another thread reads it.
    QMutexLocker locker(&slot.mutex);
    slot.path = path;
}

} // namespace pelko
