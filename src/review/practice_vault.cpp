/*
 * Keeps each account's practice states in one file of JSON sealed with AES-GCM, under a key held
 * as Base64 in the keychain. A write goes through `encode` and `seal` to a file that replaces the
 * old one; a read goes back through `open` and `decode`. Writing may create a key, while reading
 * only looks it up and renames a file aside when it cannot be opened or decoded. Older files, one
 * per set, are read into `PracticeProgress`, which converts to the present state form. Folder and
 * key access go through replaceable functions shared by the whole process.
 */
#include "review/practice_vault.h"

#include "core/clock.h"
#include "core/date.h"
#include "core/file_type.h"
#include "core/json_whole.h"
#include "core/module_loader.h"
#include "core/stored_json.h"
#include "platform/crypto_module.h"
#include "review/review_json.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>
#include <QStandardPaths>
#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <limits>

using namespace Qt::StringLiterals;

namespace pelko {

namespace practice_vault_detail {

// An empty function stands for the default: the app data folder for `folder`, the keychain for the
// other two.
struct Providers {
    PracticeVault::FolderProvider folder;
    PracticeVault::KeyReader reader;
    PracticeVault::KeyWriter writer;
};

Providers &providers()
{
    static Providers current;
    return current;
}

std::optional<QString> folder()
{
    // A provider that returns nothing is taken at its word: the default folder is not tried in its
    // place.
    const auto &provider = providers().folder;
    return provider ? provider() : PracticeVault::defaultFolder();
}

KeychainStore::Lookup lookupKey()
{
    const auto &reader = providers().reader;
    return reader ? reader() : KeychainStore::lookup(KeychainStore::Key::practiceProgressKey);
}

bool storeKey(const QString &text)
{
    const auto &writer = providers().writer;
    return writer ? writer(text) : KeychainStore::save(text, KeychainStore::Key::practiceProgressKey);
}

// A stored text counts as a key only when it is strict Base64 of exactly 32 bytes.
std::optional<QByteArray> decodedKey(const KeychainStore::Lookup &lookup)
{
    // 32 bytes make 44 Base64 characters with padding. Qt's decoder also takes text without the
    // padding, so the length test is what refuses 43 characters.
    if (lookup.kind != KeychainStore::Lookup::Kind::found || lookup.text.size() % 4 != 0)
        return std::nullopt;
    const auto decoded = QByteArray::fromBase64Encoding(lookup.text.toLatin1(),
                                                        QByteArray::AbortOnBase64DecodingErrors);
    // The length of the text does not settle the size: 31, 32 and 33 bytes all encode to 44
    // characters.
    if (!decoded || decoded.decoded.size() != PracticeVault::kKeyBytes)
        return std::nullopt;
    return decoded.decoded;
}

// The crypto module, loaded on the first call; without it nothing is sealed or opened and no key is made.
CryptoModule *crypto()
{
    return loadModule<CryptoModule>();
}

// A slash would name a subfolder, so "a/b" becomes "a_b.bin".
QString legacyName(const QString &setID)
{
    return QString(setID).replace(u'/', u'_') + u".bin"_s;
}

// Cuts the four characters of ".bin" that `fileName` puts at the end; the two have to change
// together.
QString baseName(const QString &accountID)
{
    return PracticeVault::fileName(accountID).chopped(4);
}

// Nothing means that the file did not open. An empty file gives empty bytes, which `open` then
// refuses as too short.
std::optional<QByteArray> readWhole(const QString &path)
{
    QFile file(path);
    if (!openRegularFile(file))
        return std::nullopt;
    return file.readAll();
}

// A present value of another kind fails the record, as a strict decoder would; absent and null read as none.
template<typename T, typename Read>
bool readOptional(const QJsonObject &object, const QString &key, std::optional<T> &into, Read read)
{
    // An absent or null member leaves `into` untouched, so the nullopt the caller put there
    // stands.
    const QJsonValue value = object.value(key);
    if (value.isUndefined() || value.isNull())
        return true;
    into = read(value);
    return into.has_value();
}

std::optional<bool> boolValue(const QJsonValue &value)
{
    return value.isBool() ? std::optional<bool>(value.toBool()) : std::nullopt;
}

// The account file is resealed whole on every recorded answer, so its JSON is written straight into bytes: going
// through QJsonObject took seven times as long for a busy account. The form is ReviewPracticeState::toJson's.
class ObjectWriter
{
public:
    // The braces follow the writer's lifetime: the opening one is written here, the closing one in
    // the destructor. Nested writers share the same bytes, so an inner one has to end before the
    // outer one writes its next member.
    explicit ObjectWriter(QByteArray &out) : m_out(out) { m_out += '{'; }
    ~ObjectWriter() { m_out += '}'; }
    ObjectWriter(const ObjectWriter &) = delete;
    ObjectWriter &operator=(const ObjectWriter &) = delete;

    // Starts the member `name`; its value goes into the returned bytes.
    QByteArray &key(const QString &name)
    {
        // The comma is written ahead of each member but the first, so none trails. The caller must
        // add exactly one value before asking for the next key; nothing here checks that.
        if (!m_first)
            m_out += ',';
        m_first = false;
        appendJsonString(m_out, name);
        m_out += ':';
        return m_out;
    }
    void string(const QString &name, const QString &value) { appendJsonString(key(name), value); }
    // Writes the members kept in `extra`. Names in `ownKeys` are skipped, since the object would
    // otherwise hold the same key twice, and a value without a compact form becomes null so that
    // the JSON stays valid.
    void extras(const ReviewExtra &extra, std::initializer_list<QStringView> ownKeys)
    {
        for (auto it = extra.begin(); it != extra.end(); ++it) {
            if (std::find(ownKeys.begin(), ownKeys.end(), it.key()) == ownKeys.end())
                key(it.key()) += it->compactJSON().value_or("null");
        }
    }

private:
    QByteArray &m_out;
    bool m_first = true;
};

template<typename T, typename Write>
void appendArray(QByteArray &out, const QList<T> &items, Write write)
{
    out += '[';
    for (qsizetype i = 0; i < items.size(); ++i) {
        if (i > 0)
            out += ',';
        write(out, items.at(i));
    }
    out += ']';
}

void appendGrade(QByteArray &out, const PracticeGrade &grade)
{
    ObjectWriter object(out);
    object.string(u"verdict"_s, grade.verdict);
    object.key(u"score"_s) += QByteArray::number(grade.score);
    // Each `span` writes its closing brace when the lambda returns, before `appendArray` adds the
    // next comma.
    appendArray(object.key(u"segments"_s), grade.segments, [](QByteArray &into, const PracticeGrade::Segment &segment) {
        ObjectWriter span(into);
        span.string(u"text"_s, segment.text);
        span.string(u"mark"_s, segment.mark);
        if (segment.note)
            span.string(u"note"_s, *segment.note);
    });
    appendArray(object.key(u"missing"_s), grade.missing,
                [](QByteArray &into, const QString &text) { appendJsonString(into, text); });
    object.string(u"feedback"_s, grade.feedback);
}

void appendEntry(QByteArray &out, const ReviewPracticeState::Entry &entry)
{
    ObjectWriter object(out);
    object.string(u"answer"_s, entry.answer);
    // A missing grade is written as an explicit null, unlike a missing note, which is left out.
    if (entry.grade)
        appendGrade(object.key(u"grade"_s), *entry.grade);
    else
        object.key(u"grade"_s) += "null";
    object.key(u"gave_up"_s) += entry.gaveUp ? "true" : "false";
    object.string(u"at"_s, entry.at);
    // This list has to name each key written above; one left out would appear twice when `extra`
    // holds it too.
    object.extras(entry.extra, {u"answer", u"grade", u"gave_up", u"at"});
}

void appendState(QByteArray &out, const ReviewPracticeState &state)
{
    ObjectWriter object(out);
    if (state.current)
        object.string(u"current"_s, *state.current);
    if (state.currentAt)
        object.string(u"current_at"_s, *state.currentAt);
    {
        // The block ends `entries`, and so writes its closing brace, before the extras follow.
        // Without it they would land inside the entries map.
        ObjectWriter entries(object.key(u"entries"_s));
        for (auto it = state.entries.begin(); it != state.entries.end(); ++it)
            appendEntry(entries.key(it.key()), it.value());
    }
    object.extras(state.extra, {u"current", u"current_at", u"entries"});
}

} // namespace practice_vault_detail

std::optional<PracticeProgress::Entry> PracticeProgress::Entry::fromJson(const QJsonValue &value)
{
    namespace detail = practice_vault_detail;
    const QJsonObject object = value.toObject();
    const std::optional<QString> answer = reviewText(object.value(u"answer"_s));
    if (!value.isObject() || !answer)
        return std::nullopt;
    Entry entry{*answer, std::nullopt, std::nullopt};
    // An absent or null member is fine, but one of another kind fails the entry. This older form
    // spells the key "gaveUp", while `appendEntry` writes "gave_up".
    if (!detail::readOptional(object, u"grade"_s, entry.grade, PracticeGrade::fromJson)
        || !detail::readOptional(object, u"gaveUp"_s, entry.gaveUp, detail::boolValue))
        return std::nullopt;
    return entry;
}

std::optional<PracticeProgress> PracticeProgress::fromJson(const QJsonValue &value)
{
    const QJsonObject object = value.toObject();
    auto entries = readWholeMap<Entry>(object.value(u"entries"_s), Entry::fromJson);
    if (!value.isObject() || !entries)
        return std::nullopt;
    PracticeProgress progress{std::nullopt, std::move(*entries)};
    if (!practice_vault_detail::readOptional(object, u"currentID"_s, progress.currentID, reviewText))
        return std::nullopt;
    return progress;
}

// The older form has no times, so each entry gets `kUnknownTime`, and `currentAt` gets it only
// when there is a current item. An unset `gaveUp` becomes false.
ReviewPracticeState PracticeProgress::asPracticeState() const
{
    const QString unknown = QString::fromLatin1(PracticeVault::kUnknownTime);
    ReviewPracticeState state;
    state.current = currentID;
    if (currentID)
        state.currentAt = unknown;
    for (auto it = entries.begin(); it != entries.end(); ++it)
        state.entries.insert(it.key(), {it->answer, it->grade, it->gaveUp.value_or(false), unknown, {}});
    return state;
}

// An empty function brings the default back; the two setters below work the same way.
void PracticeVault::setFolderProvider(FolderProvider provider)
{
    practice_vault_detail::providers().folder = std::move(provider);
}

void PracticeVault::setKeyReader(KeyReader reader)
{
    practice_vault_detail::providers().reader = std::move(reader);
}

void PracticeVault::setKeyWriter(KeyWriter writer)
{
    practice_vault_detail::providers().writer = std::move(writer);
}

std::optional<QString> PracticeVault::defaultFolder()
{
    const QString data = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    if (data.isEmpty())
        return std::nullopt;
    const QString folder = data + u"/Practice"_s;
    if (!QFileInfo::exists(folder)) {
        // QDir::mkdir makes one level only, so the parent has to exist first. The narrow
        // permissions go to the Practice folder alone, and only when it is created here. The
        // results are not looked at: the path is returned either way, and a write into a folder
        // that is not there fails when it opens its file.
        QDir().mkpath(data);
        // Only this user may list which accounts have practice here.
        QDir().mkdir(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    return folder;
}

QString PracticeVault::fileName(const QString &accountID)
{
    // 12 bytes of the digest give 24 hex digits, so a name is 8 + 24 + 4 = 36 characters long and
    // does not show the account ID. A change here would leave existing files unfound.
    const QByteArray digest = QCryptographicHash::hash(accountID.toUtf8(), QCryptographicHash::Sha256);
    return u"account-"_s + QString::fromLatin1(digest.first(12).toHex()) + u".bin"_s;
}

std::optional<QByteArray> PracticeVault::sealingKey()
{
    namespace detail = practice_vault_detail;
    // An unavailable keychain may still hold a key, so this case returns before a new one is made;
    // files sealed under the old key could not be opened with another.
    const KeychainStore::Lookup stored = detail::lookupKey();
    if (stored.kind == KeychainStore::Lookup::Kind::unavailable)
        return std::nullopt;
    if (auto key = detail::decodedKey(stored))
        return key;
    // No key, or a text that is none: a new key takes its place. Reading never gets here, so a file sealed under
    // a key that merely could not be read is never orphaned by a new one.
    CryptoModule *crypto = detail::crypto();
    std::optional<QByteArray> key = crypto ? crypto->randomBytes(kKeyBytes) : std::nullopt;
    // The key is stored before it is handed out, so nothing gets sealed under a key that was not
    // saved.
    if (!key || !detail::storeKey(QString::fromLatin1(key->toBase64())))
        return std::nullopt;
    return key;
}

bool PracticeVault::write(const QString &accountID, const States &states)
{
    const std::optional<QString> folder = practice_vault_detail::folder();
    if (!folder)
        return false;
    const QString target = *folder + u'/' + fileName(accountID);
    // No states means no file, so neither a key nor the crypto module is needed. The answer is
    // true whether or not there was a file to remove.
    if (states.isEmpty()) {
        QFile::remove(target);
        return true;
    }
    const std::optional<QByteArray> key = sealingKey();
    if (!key)
        return false;
    // Key and sealed bytes are ready before the target is touched, so a failure up to here leaves
    // the old file as it was.
    const std::optional<QByteArray> sealed = seal(encode(states), *key);
    if (!sealed)
        return false;
    // QSaveFile writes to a temporary file and puts it in place on `commit`. An early return, as
    // after a short write, discards that file and keeps the old contents.
    QSaveFile file(target);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    // The permissions are narrowed before the first byte is written, not once the contents are
    // there.
    file.setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    if (file.write(*sealed) != sealed->size())
        return false;
    return file.commit();
}

PracticeVault::ReadOutcome PracticeVault::read(const QString &accountID)
{
    namespace detail = practice_vault_detail;
    using Kind = ReadOutcome::Kind;
    const std::optional<QString> folder = detail::folder();
    if (!folder)
        return {};
    const QString path = *folder + u'/' + fileName(accountID);
    if (!QFileInfo::exists(path))
        return {};
    const std::optional<QByteArray> bytes = detail::readWhole(path);
    // The file exists but does not open. It stays in place, so a later read can try again.
    if (!bytes)
        return {Kind::unavailable, {}};
    const KeychainStore::Lookup stored = detail::lookupKey();
    // Without the crypto module no file opens, sound or not: it stays where it is until the module loads.
    if (stored.kind == KeychainStore::Lookup::Kind::unavailable || !detail::crypto())
        return {Kind::unavailable, {}};
    // A missing or malformed key, a failed authentication and JSON that does not decode all fall
    // through to the renaming below. An unavailable keychain has returned by now, so a passing
    // lock does not cost the file its place.
    if (const auto key = detail::decodedKey(stored)) {
        if (const auto plaintext = open(*bytes, *key)) {
            if (auto states = decode(*plaintext))
                return {Kind::loaded, std::move(*states)};
        }
    }
    // Sealed under a key that is gone, or damaged: set aside for good, so the next write starts afresh.
    const QString base = *folder + u'/' + detail::baseName(accountID);
    QString aside = base + u".unreadable.bin"_s;
    if (QFileInfo::exists(aside)) {
        // An earlier file already holds the plain name, so the milliseconds since 1970 tell the
        // two apart: 12.3456 seconds give 12345.
        const double ms = std::floor(Clock::shared().now().timeIntervalSince1970() * 1000.0);
        aside = base + u".unreadable-"_s + QString::number(qint64(ms)) + u".bin"_s;
    }
    // QFile::rename does not overwrite, so a file set aside earlier is kept. When the rename fails
    // the file is still in place, which is why the outcome is `unavailable` and not `quarantined`.
    if (!QFile::rename(path, aside))
        return {Kind::unavailable, {}};
    return {Kind::quarantined, {}};
}

// Each failure gives nothing and leaves the file where it is: unlike `read`, this neither renames
// a file nor tells the reasons apart. The key is looked up but not made, as a new one could not
// open an old file.
std::optional<PracticeProgress> PracticeVault::readLegacy(const QString &setID)
{
    namespace detail = practice_vault_detail;
    const std::optional<QString> folder = detail::folder();
    if (!folder)
        return std::nullopt;
    const std::optional<QByteArray> bytes = detail::readWhole(*folder + u'/' + detail::legacyName(setID));
    if (!bytes)
        return std::nullopt;
    const std::optional<QByteArray> key = detail::decodedKey(detail::lookupKey());
    if (!key)
        return std::nullopt;
    const std::optional<QByteArray> plaintext = open(*bytes, *key);
    if (!plaintext)
        return std::nullopt;
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(*plaintext, &error);
    if (error.error != QJsonParseError::NoError)
        return std::nullopt;
    return PracticeProgress::fromJson(document.object());
}

void PracticeVault::removeLegacy(const QString &setID)
{
    // Goes through `legacyName` as `readLegacy` does, so both mean the same file.
    if (const std::optional<QString> folder = practice_vault_detail::folder())
        QFile::remove(*folder + u'/' + practice_vault_detail::legacyName(setID));
}

QStringList PracticeVault::accountFiles(const QString &accountID, const QString &folder)
{
    const QString name = fileName(accountID);
    // Together with the suffix test this matches both names `read` gives, such as
    // ".unreadable.bin" and ".unreadable-12345.bin". The digest in front keeps the files of other
    // accounts out.
    const QString aside = practice_vault_detail::baseName(accountID) + u".unreadable"_s;
    QStringList files;
    const QStringList names = QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
    for (const QString &entry : names) {
        if (entry == name || (entry.startsWith(aside) && entry.endsWith(u".bin"_s)))
            files.append(entry);
    }
    return files;
}

// Takes the files set aside as well as the current one. The key stays, as it serves the other
// accounts too, and so do the older files, which are named by set and not by account.
void PracticeVault::removeAccountFiles(const QString &accountID)
{
    const std::optional<QString> folder = practice_vault_detail::folder();
    if (!folder)
        return;
    const QStringList files = accountFiles(accountID, *folder);
    for (const QString &name : files)
        QFile::remove(*folder + u'/' + name);
}

QByteArray PracticeVault::encode(const States &states)
{
    QByteArray out;
    {
        // The block ends the writer before the return, so that the closing brace is in `out` by
        // then. An empty map gives {}.
        practice_vault_detail::ObjectWriter object(out);
        for (auto it = states.begin(); it != states.end(); ++it)
            practice_vault_detail::appendState(object.key(it.key()), it.value());
    }
    return out;
}

std::optional<PracticeVault::States> PracticeVault::decode(const QByteArray &json)
{
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(json, &error);
    // A refusal here makes `read` set the file aside, even though its seal was sound.
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    return readWholeMap<ReviewPracticeState>(document.object(), ReviewPracticeState::fromJson);
}

std::optional<QByteArray> PracticeVault::seal(const QByteArray &plaintext, const QByteArray &key)
{
    // The sealed bytes exceed the plaintext by a nonce and a tag, and the total has to fit an int.
    // Both are subtracted from the limit, so the test itself cannot overflow.
    if (key.size() != kKeyBytes || plaintext.size() > std::numeric_limits<int>::max() - kNonceBytes - kTagBytes)
        return std::nullopt;
    CryptoModule *crypto = practice_vault_detail::crypto();
    return crypto ? crypto->sealAesGcm(plaintext, key, kNonceBytes, kTagBytes) : std::nullopt;
}

std::optional<QByteArray> PracticeVault::open(const QByteArray &sealed, const QByteArray &key)
{
    // Anything shorter cannot hold a nonce and a tag. Exactly that length means an empty
    // plaintext, which passes here and is refused by `decode`, as empty text is no JSON.
    if (key.size() != kKeyBytes || sealed.size() < kNonceBytes + kTagBytes)
        return std::nullopt;
    CryptoModule *crypto = practice_vault_detail::crypto();
    return crypto ? crypto->openAesGcm(sealed, key, kNonceBytes, kTagBytes) : std::nullopt;
}

} // namespace pelko
