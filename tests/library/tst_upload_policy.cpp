/*
 * Runs upload checks against small files made on the spot: extension clean-up, content against
 * extension, size limits, recording length, and the wording of refusals in two languages. Results
 * are flattened to short strings by outcome(), so table rows hold plain text, and rejectionFrom()
 * turns such a string back into a refusal for the wording test. Fixtures share one temporary
 * folder and rows reuse names like a.txt, so a file holds whatever was written to it last. The app
 * language is global state too: Chinese is the baseline, and a test that switches it has to switch
 * back.
 */
#include "core/app_language.h"
#include "library/upload_policy.h"
#include "support/test_registry.h"

#include <QCoroTask>
#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QtEndian>

using namespace pelko;
using namespace Qt::Literals::StringLiterals;

using Rejection = UploadPolicy::Rejection;

namespace tst_upload_policy_detail {

// A result as one short text, so table rows can say what they expect: "audio", "empty", "tooLarge:20971520".
QString outcome(const std::expected<SourceKind, Rejection> &result)
{
    if (result)
        return result->toRaw();
    const Rejection &r = result.error();
    switch (r.kind()) {
    // The payload may be empty: a file with no extension gives "unsupportedType:" with the colon
    // kept, and its row expects exactly that.
    case Rejection::Kind::unsupportedType: return u"unsupportedType:"_s + r.text();
    case Rejection::Kind::tooLarge: return u"tooLarge:"_s + QString::number(r.number());
    case Rejection::Kind::contentMismatch: return u"contentMismatch:"_s + r.text();
    case Rejection::Kind::tooLong: return u"tooLong:"_s + QString::number(r.number());
    case Rejection::Kind::empty: return u"empty"_s;
    case Rejection::Kind::unreadable: return u"unreadable"_s;
    }
    return {};
}

// Success carries no kind here, so it reads "ok". A refusal is rewrapped as the other result type
// so that both overloads spell refusals the same way.
QString outcome(const std::expected<void, Rejection> &result)
{
    return result ? u"ok"_s : outcome(std::expected<SourceKind, Rejection>(std::unexpected(result.error())));
}

// Reverses outcome() for refusals: "tooLarge:20971520" splits into the kind "tooLarge" and the
// number 20971520. Text that matches no kind becomes unreadable, so a mistyped row is not noticed
// here; descriptions() catches it by turning the result back into text and comparing.
Rejection rejectionFrom(const QString &text)
{
    // Takes everything after the first colon, so a payload that has colons of its own stays whole.
    const QString payload = text.section(u':', 1);
    const QString kind = text.section(u':', 0, 0);
    if (kind == u"unsupportedType")
        return Rejection::unsupportedType(payload);
    if (kind == u"tooLarge")
        return Rejection::tooLarge(payload.toLongLong());
    if (kind == u"contentMismatch")
        return Rejection::contentMismatch(payload);
    if (kind == u"tooLong")
        return Rejection::tooLong(payload.toLongLong());
    return kind == u"empty" ? Rejection::empty() : Rejection::unreadable();
}

// A PCM WAV header that claims `dataBytes` of sound, followed by only `actualBytes` of silence.
QByteArray wavHeader(quint32 sampleRate, quint32 dataBytes, int actualBytes)
{
    QByteArray wav;
    const auto u32 = [&wav](quint32 v) { wav.append(reinterpret_cast<const char *>(&v), 4); };
    const auto u16 = [&wav](quint16 v) { wav.append(reinterpret_cast<const char *>(&v), 2); };
    // The lambdas append integers in the machine's own byte order, while WAV fields are
    // little-endian. On a big-endian machine the header would be wrong, so the build stops
    // instead.
    static_assert(Q_BYTE_ORDER == Q_LITTLE_ENDIAN);
    wav += "RIFF";
    // The RIFF size leaves out its own first 8 bytes: 4 for "WAVE", 24 for the format chunk and 8
    // for the data chunk's header make 36, plus the sound.
    u32(36 + dataBytes);
    wav += "WAVEfmt ";
    // Size of the format fields that follow: 2 + 2 + 4 + 4 + 2 + 2 bytes. Adding a field means
    // changing this and the 36 above.
    u32(16);
    u16(1);              // PCM
    u16(1);              // mono
    u32(sampleRate);
    u32(sampleRate * 2); // bytes per second
    u16(2);              // bytes per frame
    u16(16);             // bits per sample
    wav += "data";
    u32(dataBytes);
    wav.append(actualBytes, '\0');
    return wav;
}

// Silence of `samples` samples at 10 samples a second: a header whose length the data really has.
QByteArray lowRateWav(quint32 samples)
{
    // Each sample takes two bytes, so 216000 samples make 432000 bytes and last 21600 seconds,
    // which is six hours.
    return wavHeader(10, samples * 2, int(samples * 2));
}

} // namespace

class UploadPolicyTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Qt Test calls this once before the other tests. The contentMismatch rows expect Chinese
    // names for the file types, so the language has to be fixed before they run.
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        AppLanguage::applyLive(AppLanguage::zhHans);
    }

    // Together the rows pin down the rule: lower case, ASCII letters and digits only, at most
    // eight characters.
    void normalizedExtension_data()
    {
        QTest::addColumn<QString>("extension");
        QTest::addColumn<QString>("normalized");
        QTest::newRow("capitals") << u"M4A"_s << u"m4a"_s;
        QTest::newRow("spaces and dots") << u" m.p 3 "_s << u"mp3"_s;
        // U+0661 is a digit in Unicode but not in ASCII, so it is dropped along with the accented
        // letter.
        QTest::newRow("non-ASCII letters") << u"tx\u00E9t\u0661"_s << u"txt"_s;
        QTest::newRow("long") << u"abcdefghijk"_s << u"abcdefgh"_s;
        // The _s literal keeps its full length, so the "x" after the null character is still part
        // of the input.
        QTest::newRow("path characters") << u"/../\u0000x"_s << u"x"_s;
    }
    void normalizedExtension()
    {
        QFETCH(QString, extension);
        QFETCH(QString, normalized);
        QCOMPARE(UploadPolicy::normalizedExtension(extension), normalized);
    }

    void validate_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("expected");
        // Filler after a signature, so that the file goes on past its identifying bytes.
        const QByteArray pad(16, 'x');
        QTest::newRow("mp3 in capitals") << u"talk.MP3"_s << QByteArray("ID3\x04") + pad << u"audio"_s;
        QTest::newRow("mp3 frame") << u"a.mp3"_s << QByteArray("\xFF\xFB\x90\x00") + pad << u"audio"_s;
        // An MPEG frame starts with eleven set bits. 0xFB begins 111 and completes them after
        // 0xFF; 0xD0 begins 110 and does not.
        QTest::newRow("mp3 not a frame") << u"a.mp3"_s << QByteArray("\xFF\xD0\x90\x00") + pad
                                         << u"contentMismatch:音频"_s;
        // AAC's ADTS header needs twelve set bits, one more than an MPEG frame. 0xE1 is 1110 0001
        // and falls one short, while 0xF1 in the next row has them, so this row fails if the
        // looser MP3 test is used for AAC.
        QTest::newRow("aac E1") << u"a.aac"_s << QByteArray("\xFF\xE1\x50\x80") + pad << u"contentMismatch:音频"_s;
        QTest::newRow("aac F1") << u"a.aac"_s << QByteArray("\xFF\xF1\x50\x80") + pad << u"audio"_s;
        // The length is given because the literal contains zero bytes, at which the plain
        // constructor would stop. It is split after \x20 because the "f" of "ftyp" would otherwise
        // be read as another hex digit.
        QTest::newRow("m4a ftyp at 4") << u"a.m4a"_s << QByteArray("\0\0\0\x20" "ftypM4A ", 12) + pad << u"audio"_s;
        QTest::newRow("m4a ftyp at 0") << u"a.m4a"_s << QByteArray("ftyp\0\0\0\x20M4A ", 12) + pad
                                       << u"contentMismatch:音频"_s;
        QTest::newRow("mov wide") << u"clip.mov"_s << QByteArray("\0\0\0\x08wide", 8) + pad << u"video"_s;
        QTest::newRow("wav") << u"a.wav"_s << tst_upload_policy_detail::wavHeader(8000, 4, 4) << u"audio"_s;
        QTest::newRow("wav without WAVE") << u"a.wav"_s << QByteArray("RIFF\x10\0\0\0AVI ", 12) + pad
                                          << u"contentMismatch:音频"_s;
        QTest::newRow("aifc") << u"a.aif"_s << QByteArray("FORM\0\0\0\x10" "AIFC", 12) + pad << u"audio"_s;
        QTest::newRow("caf") << u"a.caf"_s << QByteArray("caff\0\x01\0\0", 8) + pad << u"audio"_s;
        QTest::newRow("pdf") << u"a.pdf"_s << QByteArray("%PDF-1.7\n") << u"pdf"_s;
        QTest::newRow("pdf too short") << u"a.pdf"_s << QByteArray("%PD") << u"contentMismatch:PDF"_s;
        QTest::newRow("docx") << u"a.docx"_s << QByteArray("PK\x03\x04\x14\0", 6) + pad << u"docx"_s;
        // A ZIP end record with no entries: a valid archive, but with no document inside.
        QTest::newRow("docx empty archive") << u"a.docx"_s << QByteArray("PK\x05\x06", 4) + QByteArray(18, '\0')
                                            << u"contentMismatch:Word"_s;
        QTest::newRow("doc") << u"old.doc"_s << QByteArray("\xD0\xCF\x11\xE0") << u"unsupportedType:doc"_s;
        QTest::newRow("no extension") << u"README"_s << QByteArray("hello") << u"unsupportedType:"_s;
        QTest::newRow("empty text") << u"empty.txt"_s << QByteArray() << u"empty"_s;
        // The byte order mark is what lets zero bytes through: the "zero byte" row below has none
        // and is refused.
        QTest::newRow("utf-16 subtitle") << u"a.srt"_s
                                         << QByteArray("\xFF\xFE" "1\0\n\0", 6) + QByteArray("\0-\0-\0>\0", 8)
                                         << u"subtitle"_s;
        QTest::newRow("utf-16 big endian") << u"a.vtt"_s << QByteArray("\xFE\xFF\0W\0E", 6) << u"subtitle"_s;
        QTest::newRow("zero byte") << u"a.txt"_s << QByteArray("one\0two", 7) << u"contentMismatch:文本"_s;
        // 0xC3 opens a two-byte character, but 0x28 is a plain "(" and cannot finish it. The error
        // lies well before the end, so no cut can explain it.
        QTest::newRow("bad utf-8 inside") << u"a.md"_s << QByteArray("ab\xC3\x28 cdefgh") << u"contentMismatch:文本"_s;
        QTest::newRow("latin-1") << u"a.txt"_s << QByteArray("caf\xE9 au lait") << u"contentMismatch:文本"_s;
        QTest::newRow("short utf-8") << u"a.txt"_s << QByteArray("hi") << u"text"_s;
        // The sample ends inside a three-byte character: what the cut leaves is not held against the file.
        QTest::newRow("sample cuts a character")
            << u"long.txt"_s << QByteArray(65535, 'a') + QByteArray("\xE4\xB8\xAD") << u"text"_s;
        // A whole short file ending in Chinese and a line break: cutting its last three bytes lands inside a
        // character, which must not make it "not text".
        QTest::newRow("chinese then newline") << u"notes.txt"_s << u"笔记\n"_s.toUtf8() << u"text"_s;
        // Read whole, nothing dropped: the file's last character is unfinished, so it is not text.
        QTest::newRow("unfinished character, whole file") << u"a.txt"_s << QByteArray("\xE4\xB8") << u"contentMismatch:文本"_s;
        QTest::newRow("four bytes, whole character") << u"a.txt"_s << QByteArray("ab\xC3\xA9") << u"text"_s;
        // The file is read whole, so the lone lead byte at its end is a real error and not the
        // effect of a cut sample.
        QTest::newRow("four bytes, cut lead byte") << u"a.txt"_s << QByteArray("abc\xC3") << u"contentMismatch:文本"_s;
        QTest::newRow("emoji at end") << u"notes.md"_s << u"done \U0001F389"_s.toUtf8() << u"text"_s;
    }
    void validate()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, content);
        QFETCH(QString, expected);
        const QString path = write(name, content);
        QCOMPARE(tst_upload_policy_detail::outcome(UploadPolicy::validate(path)), expected);
    }

    // Sparse files: the size test decides before any byte is read.
    void sizeLimits_data()
    {
        // The limit column is the largest size still accepted, in bytes.
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("head");
        QTest::addColumn<qint64>("limit");
        QTest::newRow("audio") << u"a.mp3"_s << QByteArray("ID3") << qint64(2147483648LL);
        QTest::newRow("video") << u"a.mp4"_s << QByteArray("\0\0\0\x18" "ftyp", 8) << qint64(6442450944LL);
        QTest::newRow("pdf") << u"a.pdf"_s << QByteArray("%PDF") << qint64(209715200);
        QTest::newRow("docx") << u"a.docx"_s << QByteArray("PK\x03\x04") << qint64(209715200);
        // The bytes a sparse file reads as are zeros, so text files get a whole sample of text.
        QTest::newRow("text") << u"a.txt"_s << QByteArray(65536, 't') << qint64(20971520);
        QTest::newRow("subtitle") << u"a.vtt"_s << QByteArray(65536, 's') << qint64(20971520);
    }
    void sizeLimits()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, head);
        QFETCH(qint64, limit);
        const QString path = write(name, head);
        QFile file(path);
        // Growing the file fills it with zeros without writing them, so even the 6 GB row is quick
        // on file systems that support sparse files.
        QVERIFY(file.resize(limit));
        QVERIFY(UploadPolicy::validate(path).has_value());
        // The limit itself is allowed and one byte more is not. The refusal reports the limit, not
        // the file's own size.
        QVERIFY(file.resize(limit + 1));
        QCOMPARE(tst_upload_policy_detail::outcome(UploadPolicy::validate(path)), u"tooLarge:"_s + QString::number(limit));
    }

    // Passing std::nullopt as the second argument plays the case where the path gives no size.
    void sizeUnknownFromPath()
    {
        // When the path gives no size, the opened file's size still decides: nothing gets in unmeasured.
        const QString empty = write(u"empty.txt"_s, {});
        QCOMPARE(tst_upload_policy_detail::outcome(UploadPolicy::validate(empty, std::nullopt)), u"empty"_s);
        const QString big = write(u"big.txt"_s, "big");
        QVERIFY(QFile(big).resize(20971521));
        QCOMPARE(tst_upload_policy_detail::outcome(UploadPolicy::validate(big, std::nullopt)), u"tooLarge:20971520"_s);
        QCOMPARE(tst_upload_policy_detail::outcome(UploadPolicy::validate(write(u"ok.txt"_s, "ok"), std::nullopt)), u"text"_s);
    }

    void notAFile()
    {
        QCOMPARE(tst_upload_policy_detail::outcome(UploadPolicy::validate(m_dir.filePath(u"missing.mp3"_s))), u"unreadable"_s);
        // The folder has a supported extension, so its name cannot be the reason it is refused.
        QVERIFY(QDir(m_dir.path()).mkpath(u"folder.txt"_s));
        QCOMPARE(tst_upload_policy_detail::outcome(UploadPolicy::validate(m_dir.filePath(u"folder.txt"_s))), u"unreadable"_s);
    }

    void descriptions_data()
    {
        QTest::addColumn<QString>("rejection");
        QTest::addColumn<QString>("chinese");
        QTest::addColumn<QString>("english");
        QTest::newRow("unsupported") << u"unsupportedType:doc"_s
                                     << u"不支持 .doc 格式。支持：MP3、WAV、M4A、AAC、AIFF、CAF、MP4、MOV、PDF、DOCX、TXT、MD、SRT、VTT。"_s
                                     << u"The .doc format isn't supported. Supported: MP3, WAV, M4A, AAC, AIFF, CAF, "
                                        "MP4, MOV, PDF, DOCX, TXT, MD, SRT, VTT."_s;
        // Sizes are shown in decimal units: 2147483648 bytes is 2.15 GB, although the limit is a
        // round 2 GiB.
        QTest::newRow("audio limit") << u"tooLarge:2147483648"_s << u"文件太大，这种类型最大 2.15 GB。"_s
                                     << u"The file is too large. The limit for this type is 2.15 GB."_s;
        QTest::newRow("video limit") << u"tooLarge:6442450944"_s << u"文件太大，这种类型最大 6.44 GB。"_s
                                     << u"The file is too large. The limit for this type is 6.44 GB."_s;
        QTest::newRow("pdf limit") << u"tooLarge:209715200"_s << u"文件太大，这种类型最大 209.7 MB。"_s
                                   << u"The file is too large. The limit for this type is 209.7 MB."_s;
        // 20971520 bytes is 20.97 MB, which rounds to 21.0 and is shown without the zero.
        QTest::newRow("text limit") << u"tooLarge:20971520"_s << u"文件太大，这种类型最大 21 MB。"_s
                                    << u"The file is too large. The limit for this type is 21 MB."_s;
        QTest::newRow("mismatch") << u"contentMismatch:Word"_s
                                  << u"文件内容和扩展名不符（看起来不是有效的Word文件），已拒绝导入。"_s
                                  << u"The file's content doesn't match its extension (it doesn't look like a valid "
                                     "Word file), so it wasn't imported."_s;
        QTest::newRow("too long") << u"tooLong:6"_s << u"音视频太长，最长支持 6 小时。"_s
                                  << u"The recording is too long. The longest supported is 6 hours."_s;
        QTest::newRow("empty") << u"empty"_s << u"文件是空的。"_s << u"The file is empty."_s;
        QTest::newRow("unreadable") << u"unreadable"_s << u"无法读取这个文件，可能已损坏。"_s
                                    << u"This file can't be read. It may be damaged."_s;
    }
    void descriptions()
    {
        QFETCH(QString, rejection);
        QFETCH(QString, chinese);
        QFETCH(QString, english);
        const Rejection made = tst_upload_policy_detail::rejectionFrom(rejection);
        // Checks the row's own text first: a misspelled kind or a bad number would not come back
        // unchanged.
        QCOMPARE(tst_upload_policy_detail::outcome(std::expected<SourceKind, Rejection>(std::unexpected(made))), rejection);
        // Set again for each row because a failed comparison returns at once, which could leave
        // English on from the row before.
        AppLanguage::applyLive(AppLanguage::zhHans);
        QCOMPARE(made.description(), chinese);
        // The same refusal object is asked again, so the wording must follow the language at the
        // time of the call, not at the time it was made.
        AppLanguage::applyLive(AppLanguage::en);
        QCOMPARE(made.description(), english);
        AppLanguage::applyLive(AppLanguage::zhHans);
    }

    // A row makes its file in one of three ways: by sox if there are effects, from the bytes if
    // they are not null, or not at all.
    void duration_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QStringList>("soxEffects"); // a silent file made by sox
        QTest::addColumn<QByteArray>("content");     // else these bytes
        QTest::addColumn<QString>("expected");
        QTest::newRow("one second") << u"short.wav"_s << QStringList{u"trim"_s, u"0"_s, u"1"_s} << QByteArray()
                                    << u"ok"_s;
        // Long recordings are written directly, at 10 samples a second, so they stay small and quick to make.
        QTest::newRow("exactly six hours") << u"six.wav"_s << QStringList() << tst_upload_policy_detail::lowRateWav(216000) << u"ok"_s;
        // 216005 samples at 10 a second last 21600.5 seconds. The number in the refusal is the
        // limit in hours, so the seven-hour row also says 6.
        QTest::newRow("half a second more") << u"more.wav"_s << QStringList() << tst_upload_policy_detail::lowRateWav(216005)
                                            << u"tooLong:6"_s;
        QTest::newRow("seven hours") << u"seven.wav"_s << QStringList() << tst_upload_policy_detail::lowRateWav(252000) << u"tooLong:6"_s;
        QTest::newRow("not media") << u"fake.mp3"_s << QStringList() << QByteArray("ID3 but nothing else")
                                   << u"unreadable"_s;
        // An empty byte array that is not null, so a file of zero bytes is written. The next row's
        // null array leaves the file missing.
        QTest::newRow("empty") << u"nothing.m4a"_s << QStringList() << QByteArray("") << u"unreadable"_s;
        QTest::newRow("missing") << u"missing.wav"_s << QStringList() << QByteArray() << u"unreadable"_s;
    }
    void duration()
    {
        QFETCH(QString, name);
        QFETCH(QStringList, soxEffects);
        QFETCH(QByteArray, content);
        QFETCH(QString, expected);
        const QString path = m_dir.filePath(name);
        if (!soxEffects.isEmpty()) {
            // With -n sox reads no input, and "trim 0 1" keeps one second of the silence it
            // produces.
            const QStringList args = QStringList{u"-n"_s, u"-r"_s, u"8000"_s, u"-c"_s, u"1"_s, path} + soxEffects;
            QCOMPARE(QProcess::execute(u"sox"_s, args), 0);
            QCOMPARE(tst_upload_policy_detail::outcome(UploadPolicy::validate(path)), u"audio"_s);
        } else if (!content.isNull()) {
            write(name, content);
        }
        // validateDuration is a coroutine; waitFor runs an event loop until it finishes and hands
        // back its result.
        QCOMPARE(tst_upload_policy_detail::outcome(QCoro::waitFor(UploadPolicy::validateDuration(path))), expected);
    }

    void durationOfOddNames()
    {
        // A file name that reads like an FFmpeg protocol is still just a file.
        const QString path = m_dir.filePath(u"concat:x.wav"_s);
        QCOMPARE(QProcess::execute(u"sox"_s, {u"-n"_s, u"-r"_s, u"8000"_s, path, u"trim"_s, u"0"_s, u"2"_s}), 0);
        QCOMPARE(tst_upload_policy_detail::outcome(QCoro::waitFor(UploadPolicy::validateDuration(path))), u"ok"_s);
        const QString before = QDir::currentPath();
        QDir::setCurrent(m_dir.path());
        // Given as a relative path, the name starts with "concat:" and has no folder in front to
        // show that it is a file. The result is kept and compared only after the working directory
        // is restored, since a failed comparison would return before that.
        const QString relative = tst_upload_policy_detail::outcome(QCoro::waitFor(UploadPolicy::validateDuration(u"concat:x.wav"_s)));
        QDir::setCurrent(before);
        QCOMPARE(relative, u"ok"_s);
    }

private:
    // Replaces any earlier file of that name and returns its full path. The file is closed on
    // return, so the bytes are on disk before the caller uses it. A failure ends the whole run,
    // because a QVERIFY in a helper would only leave the helper and the test would go on with a
    // bad fixture.
    QString write(const QString &name, const QByteArray &content)
    {
        const QString path = m_dir.filePath(name);
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(content) != content.size())
            qFatal("cannot write fixture");
        return path;
    }

    // Lives as long as the test object and deletes its folder, with every fixture in it, when
    // destroyed.
    QTemporaryDir m_dir;
};

PELKO_TEST(UploadPolicyTest)
#include "tst_upload_policy.moc"
