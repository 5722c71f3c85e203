/*
 * Decides whether a file may be imported. Checks by path run from cheap to costly: file type,
 * extension, size, then a sample of the content against the signature its extension calls for; the
 * first failed check is the answer. Playing time is a separate awaited step, because measuring it
 * needs a worker thread. A refusal travels as a Rejection value and becomes localized text only in
 * description(). The methods are static and share no state.
 */
#include "library/upload_policy.h"

#include "core/app_language.h"
#include "core/bilingual_text.h"
#include "core/file_type.h"
#include "library/media_duration.h"

#include <QCoroThread>
#include <QFile>
#include <QFileInfo>
#include <QThread>
#include <cmath>
#include <memory>

using namespace Qt::Literals::StringLiterals;

namespace pelko {

namespace upload_policy_detail {

constexpr qsizetype kLongestExtension = 8;
constexpr qsizetype kSignatureBytes = 16;
// Only for the message. It has to agree with kLongestDurationSeconds, which makes the decision: 6
// * 3600 = 21600.
constexpr qint64 kLongestDurationHours = 6;

bool hasAt(const QByteArray &head, qsizetype offset, QByteArrayView text)
{
    return head.size() >= offset + text.size() && QByteArrayView(head).sliced(offset, text.size()) == text;
}

bool startsWithMpegFrame(const QByteArray &head, quint8 lowestSecondByte)
{
    // Frames open with a run of set bits: 0xFF gives eight, a second byte from 0xE0 at least three
    // more (MP3), from 0xF0 four more (AAC in ADTS).
    return head.size() >= 2 && quint8(head.at(0)) == 0xFF && quint8(head.at(1)) >= lowestSecondByte;
}

// Whether `bytes` are UTF-8. With `cutEndAllowed` a sequence cut off at the very end counts as good: once the
// sample's last bytes were dropped, the end of a text need not fall on the boundary that dropping them assumed.
// Bytes read whole must be UTF-8 to the last one.
bool isUtf8(QByteArrayView bytes, bool cutEndAllowed)
{
    const qsizetype n = bytes.size();
    for (qsizetype i = 0; i < n;) {
        const quint8 lead = quint8(bytes[i]);
        if (lead < 0x80) {
            ++i;
            continue;
        }
        int length = 0;
        // These bounds hold for the second byte alone, whose range depends on the lead; later
        // bytes take the full 0x80 to 0xBF. E0 80 80 fails because 0x80 is below 0xA0.
        quint8 low = 0x80;
        quint8 high = 0xBF;
        if (lead >= 0xC2 && lead <= 0xDF) {
            length = 2;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            length = 3;
            if (lead == 0xE0)
                low = 0xA0; // no overlong forms
            else if (lead == 0xED)
                high = 0x9F; // no surrogates
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            length = 4;
            if (lead == 0xF0)
                low = 0x90;
            else if (lead == 0xF4)
                high = 0x8F; // nothing above U+10FFFF
        } else {
            return false;
        }
        for (int k = 1; k < length; ++k) {
            // The bytes before the cut have passed by now: E4 B8 at the very end is good when a
            // cut is allowed, while E4 41 is refused either way.
            if (i + k >= n)
                return cutEndAllowed;
            const quint8 next = quint8(bytes[i + k]);
            if (k == 1 ? (next < low || next > high) : (next < 0x80 || next > 0xBF))
                return false;
        }
        i += length;
    }
    return true;
}

// A byte count in decimal units, the way file sizes are shown: whole kB, one decimal for MB, two above.
QString fileSizeText(qint64 bytes)
{
    const QLocale locale = AppLanguage::current().locale();
    if (bytes < 1000)
        return locale.toString(bytes) + u" bytes"_s;
    static const std::array<std::pair<const char16_t *, int>, 5> units{
        {{u"KB", 0}, {u"MB", 1}, {u"GB", 2}, {u"TB", 2}, {u"PB", 2}}};
    // The limit 209715200 becomes 209715.2, then 209.7152 after one more division, and shows with
    // one decimal as 209.7 MB. The index stops at the last unit, so larger values stay in PB.
    double value = double(bytes) / 1000.0;
    std::size_t unit = 0;
    while (unit + 1 < units.size() && value >= 1000.0) {
        value /= 1000.0;
        ++unit;
    }
    const int digits = units[unit].second;
    QString number = locale.toString(value, 'f', digits);
    // Without decimals the zeros belong to the number: 100 KB must not turn into 1 KB.
    if (digits > 0) { // "21 MB", not "21.0 MB"
        while (number.endsWith(locale.zeroDigit()))
            number.chop(locale.zeroDigit().size());
        if (number.endsWith(locale.decimalPoint()))
            number.chop(locale.decimalPoint().size());
    }
    return number + u' ' + QString::fromUtf16(units[unit].first);
}

} // namespace

QString UploadPolicy::Rejection::description() const
{
    // What m_text and m_number hold depends on the kind: an extension or a title, bytes or hours.
    // Each case reads only what its factory filled in.
    switch (m_kind) {
    case Kind::unsupportedType:
        return appLocalized(CatalogueKey(
            u"不支持 .%@ 格式。支持：MP3、WAV、M4A、AAC、AIFF、CAF、MP4、MOV、PDF、DOCX、TXT、MD、SRT、VTT。"_s, {m_text}));
    case Kind::tooLarge:
        return appLocalized(CatalogueKey(u"文件太大，这种类型最大 %@。"_s, {upload_policy_detail::fileSizeText(m_number)}));
    case Kind::contentMismatch:
        return appLocalized(
            CatalogueKey(u"文件内容和扩展名不符（看起来不是有效的%@文件），已拒绝导入。"_s, {m_text}));
    case Kind::tooLong:
        return appLocalized(CatalogueKey(u"音视频太长，最长支持 %lld 小时。"_s, {QString::number(m_number)}));
    case Kind::empty: return appLocalized(u"文件是空的。"_s);
    case Kind::unreadable: return appLocalized(u"无法读取这个文件，可能已损坏。"_s);
    case Kind::notRegularFile:
        return bilingualText(u"只能导入普通文件，这是一个管道、设备或套接字。"_s,
                             LocalizedText(u"Only regular files can be imported. This is a pipe, a device or a socket."_s));
    }
    return {};
}

QString UploadPolicy::normalizedExtension(QStringView extension)
{
    QString out;
    // isLetterOrNumber() also accepts other scripts, hence the ASCII test. Unwanted characters are
    // skipped and do not end the loop: "M-P3" gives "mp3".
    for (const QChar c : extension.toString().toLower()) {
        if (c.unicode() < 0x80 && c.isLetterOrNumber())
            out += c;
        if (out.size() == upload_policy_detail::kLongestExtension)
            break;
    }
    return out;
}

qint64 UploadPolicy::sizeLimit(SourceKind kind)
{
    // Powers of two: 2 GiB, 6 GiB, 200 MiB and 20 MiB. Messages use decimal units, so 20971520
    // reads as 21 MB.
    switch (kind.value()) {
    case SourceKind::audio: return 2'147'483'648;
    case SourceKind::video: return 6'442'450'944;
    case SourceKind::pdf:
    case SourceKind::docx: return 209'715'200;
    case SourceKind::text:
    case SourceKind::subtitle: return 20'971'520;
    case SourceKind::pasted:
    case SourceKind::recording: return 0;
    }
    return 0;
}

bool UploadPolicy::looksLikeText(const QByteArray &sample)
{
    // A UTF-16 byte order mark must be looked for before the zero-byte test, which would refuse
    // plain Latin text in UTF-16.
    if (sample.size() >= 2
        && ((quint8(sample[0]) == 0xFE && quint8(sample[1]) == 0xFF)
            || (quint8(sample[0]) == 0xFF && quint8(sample[1]) == 0xFE)))
        return true;
    if (sample.contains('\0'))
        return false;
    QByteArrayView text(sample);
    // A sample cut at 64 KiB can end inside a character, with up to three of its four bytes
    // present. Dropping three bytes can split another one, so a cut end is then allowed. Samples
    // of up to four bytes are checked whole.
    const bool dropped = text.size() > 4;
    if (dropped)
        text.chop(3);
    return upload_policy_detail::isUtf8(text, dropped);
}

bool UploadPolicy::contentMatches(const QByteArray &sample, const QString &extension)
{
    // The signatures below end by byte 12 at the latest; only the text check needs the whole
    // sample. The comparisons expect a lower-case extension.
    const QByteArray head = sample.left(upload_policy_detail::kSignatureBytes);
    if (extension == u"pdf")
        return upload_policy_detail::hasAt(head, 0, "%PDF");
    if (extension == u"docx")
        return upload_policy_detail::hasAt(head, 0, "PK\x03\x04");
    if (extension == u"wav")
        return upload_policy_detail::hasAt(head, 0, "RIFF") && upload_policy_detail::hasAt(head, 8, "WAVE");
    if (extension == u"aiff" || extension == u"aif")
        return upload_policy_detail::hasAt(head, 0, "FORM") && (upload_policy_detail::hasAt(head, 8, "AIFF") || upload_policy_detail::hasAt(head, 8, "AIFC"));
    if (extension == u"caf")
        return upload_policy_detail::hasAt(head, 0, "caff");
    if (extension == u"mp4" || extension == u"m4a" || extension == u"m4v" || extension == u"mov") {
        // A box starts with a four-byte length followed by its type, hence offset 4. QuickTime
        // files need not begin with ftyp.
        for (const char *box : {"ftyp", "moov", "wide", "mdat", "free"}) {
            if (upload_policy_detail::hasAt(head, 4, box))
                return true;
        }
        return false;
    }
    if (extension == u"mp3")
        return upload_policy_detail::hasAt(head, 0, "ID3") || upload_policy_detail::startsWithMpegFrame(head, 0xE0);
    if (extension == u"aac")
        return upload_policy_detail::hasAt(head, 0, "ID3") || upload_policy_detail::startsWithMpegFrame(head, 0xF0);
    if (extension == u"txt" || extension == u"md" || extension == u"text" || extension == u"srt"
        || extension == u"vtt")
        return looksLikeText(sample);
    // An extension that SourceKind knows but this function does not ends here, and validate()
    // reports contentMismatch. A new format needs both.
    return false;
}

std::expected<SourceKind, UploadPolicy::Rejection> UploadPolicy::validate(const QString &path)
{
    const QFileInfo info(path);
    // QFileInfo gives size 0 for a missing file, which would be reported as empty. With no size
    // passed, the failed open reports it as unreadable.
    return validate(path, info.exists() ? std::optional<qint64>(info.size()) : std::nullopt);
}

std::expected<SourceKind, UploadPolicy::Rejection> UploadPolicy::validate(const QString &path,
                                                                          std::optional<qint64> sizeFromPath)
{
    // Before anything opens it: opening a named pipe waits for a writer, and a device such as /dev/zero has no size
    // to check and no end.
    if (fileTypeOf(path) == FileType::special)
        return std::unexpected(Rejection::notRegularFile());
    const QString extension = normalizedExtension(QFileInfo(path).suffix());
    const std::optional<SourceKind> kind = SourceKind::fromFileExtension(extension);
    if (!kind)
        return std::unexpected(Rejection::unsupportedType(extension));
    // Used for whichever size is available. A file of exactly the limit passes, and zero is tested
    // first, so it is empty even where the limit is 0.
    const auto sizeRejection = [limit = sizeLimit(*kind)](qint64 size) -> std::optional<Rejection> {
        if (size == 0)
            return Rejection::empty();
        if (size > limit)
            return Rejection::tooLarge(limit);
        return std::nullopt;
    };
    if (sizeFromPath) {
        if (const auto rejection = sizeRejection(*sizeFromPath))
            return std::unexpected(*rejection);
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::unexpected(Rejection::unreadable());
    // Without a size from the path the opened file's own size decides: no file is taken in unmeasured.
    if (!sizeFromPath) {
        if (const auto rejection = sizeRejection(file.size()))
            return std::unexpected(*rejection);
    }
    const QByteArray sample = file.read(kSampleBytes);
    if (sample.isEmpty())
        return std::unexpected(Rejection::empty());
    if (!contentMatches(sample, extension))
        return std::unexpected(Rejection::contentMismatch(kind->title()));
    return *kind;
}

QCoro::Task<std::expected<void, UploadPolicy::Rejection>> UploadPolicy::validateDuration(QString path)
{
    // Shared with the worker, because the coroutine's frame can be destroyed while the thread has
    // yet to write its result.
    auto duration = std::make_shared<std::optional<double>>();
    // The worker outlives this coroutine when the caller drops it early: it then deletes itself when done.
    const auto release = [](QThread *thread) {
        // Deleting a running QThread aborts the program, so the deleter only arranges the
        // deletion. A thread that finished before the connection was made has already sent its
        // signal; the isFinished() test covers that case.
        QObject::connect(thread, &QThread::finished, thread, &QObject::deleteLater);
        if (thread->isFinished())
            thread->deleteLater();
    };
    const std::unique_ptr<QThread, decltype(release)> worker(
        QThread::create([path, duration] { *duration = mediaDurationSeconds(path); }), release);
    worker->start();
    co_await qCoro(worker.get()).waitForFinished();
    const std::optional<double> seconds = *duration;
    // NaN needs the isfinite() test: comparisons with it are false, so it would pass both limits.
    // A length of exactly 21600 seconds is still accepted below.
    if (!seconds || !std::isfinite(*seconds) || *seconds <= 0)
        co_return std::unexpected(Rejection::unreadable());
    if (*seconds > kLongestDurationSeconds)
        co_return std::unexpected(Rejection::tooLong(upload_policy_detail::kLongestDurationHours));
    co_return {};
}

} // namespace pelko
