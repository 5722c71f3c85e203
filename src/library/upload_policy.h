#pragma once
// The checks a file passes before the application takes it in: a regular file (never a named pipe, a device or a
// socket), a known type by its extension, not empty, not larger than its type allows, content that looks like what
// the extension claims, and at most six hours long.
#include "model/source_kind.h"

#include <QByteArray>
#include <QCoroTask>
#include <QString>
#include <expected>
#include <optional>

namespace pelko {

class UploadPolicy
{
public:
    class Rejection
    {
    public:
        enum class Kind { unsupportedType, tooLarge, contentMismatch, tooLong, empty, unreadable, notRegularFile };

        // `extension`: the normalised extension.
        static Rejection unsupportedType(const QString &extension) { return {Kind::unsupportedType, extension, 0}; }
        // `limit`: the kind's limit in bytes.
        static Rejection tooLarge(qint64 limit) { return {Kind::tooLarge, {}, limit}; }
        // `kindTitle`: the label of the kind the extension claims.
        static Rejection contentMismatch(const QString &kindTitle) { return {Kind::contentMismatch, kindTitle, 0}; }
        static Rejection tooLong(qint64 hours) { return {Kind::tooLong, {}, hours}; }
        static Rejection empty() { return {Kind::empty, {}, 0}; }
        static Rejection unreadable() { return {Kind::unreadable, {}, 0}; }
        // A named pipe, a device or a socket, told by the file system before anything opens it.
        static Rejection notRegularFile() { return {Kind::notRegularFile, {}, 0}; }

        Kind kind() const { return m_kind; }
        QString text() const { return m_text; }
        qint64 number() const { return m_number; }
        QString description() const;
        bool operator==(const Rejection &) const = default;

    private:
        Rejection(Kind kind, QString text, qint64 number) : m_kind(kind), m_text(std::move(text)), m_number(number) {}
        Kind m_kind;
        QString m_text;
        qint64 m_number;
    };

    static constexpr qint64 kSampleBytes = 65536;
    static constexpr double kLongestDurationSeconds = 21600.0;

    // The kind of the file at `path`, or why it is refused. Reads at most 64 KiB of it, and nothing of a path that
    // is not a regular file.
    static std::expected<SourceKind, Rejection> validate(const QString &path);
    // The same checks with the size already read from the path, or nothing when it could not be read; then the
    // size of the opened file decides.
    static std::expected<SourceKind, Rejection> validate(const QString &path, std::optional<qint64> sizeFromPath);
    // Refuses media longer than six hours (tooLong) or without a readable playing time (unreadable). The file is
    // read on a worker thread.
    static QCoro::Task<std::expected<void, Rejection>> validateDuration(QString path);

    // Lower-case ASCII letters and digits of `extension`, at most 8.
    static QString normalizedExtension(QStringView extension);
    // The largest file of `kind` that is taken in; 0 for kinds that never come from a file.
    static qint64 sizeLimit(SourceKind kind);
    // Whether the first bytes of a file fit its normalised extension.
    static bool contentMatches(const QByteArray &sample, const QString &normalizedExtension);
    static bool looksLikeText(const QByteArray &sample);

private:
    UploadPolicy() = delete;
};

} // namespace pelko
