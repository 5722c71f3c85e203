// The heavy libraries stay out of the program: its dynamic section names none of them, every module loads from the
// build's module folder and does its work, and with one module missing its caller reports the failure it already
// knows instead of crashing.
#include "account/sign_in_tokens.h"
#include "audio/audio_capture_sink.h"
#include "audio/audio_input_device.h"
#include "audio/microphone_audio_input.h"
#include "audio/playback/playback_output.h"
#include "audio/bands/band_analyzer.h"
#include "audio/on_device_transcriber.h"
#include "audio/speech_model.h"
#include "audio/webrtc_speech_classifier.h"
#include "core/module_loader.h"
#include "export/library/library_export_packing.h"
#include "import/docx_archive.h"
#include "import/document_importer.h"
#include "library/file_store.h"
#include "platform/keychain_store.h"
#include "platform/secret_service_key_storage.h"
#include "library/media_duration.h"
#include "platform/tesseract_text_recognizer.h"
#include "review/practice_vault.h"
#include "support/elf_needed.h"
#include "support/fake_audio_input.h"
#include "support/required_tools.h"
#include "support/sine_tone.h"
#include "support/test_registry.h"
#include "sync/sync_payload_coder.h"
#include "timetable/import/timetable_importer.h"
#include "transcription/audio_extraction.h"
#include "ui/editor/spell_checker.h"

#include <QCoroTask>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QPdfWriter>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>
#include <sndfile.h>

using namespace pelko;
using namespace Qt::Literals::StringLiterals;

namespace pelko::program_modules_test {

// One second of silence at 16 kHz as a WAV file, written with libsndfile itself.
bool writeSilentWav(const QString &path)
{
    // Zeroing the struct first leaves the fields that are not set here at zero. In write mode
    // libsndfile takes the rate, channel count and format from it.
    SF_INFO info{};
    info.samplerate = 16000;
    info.channels = 1;
    info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
    SNDFILE *file = sf_open(QFile::encodeName(path).constData(), SFM_WRITE, &info);
    if (!file)
        return false;
    // 16000 samples at 16000 Hz in one channel make exactly one second, the 1.0 that
    // everyModuleWorks() expects as the duration.
    const std::vector<short> silence(16000, 0);
    const bool written = sf_writef_short(file, silence.data(), sf_count_t(silence.size())) == sf_count_t(silence.size());
    // The file is closed whether or not the write succeeded, and before the result goes back, so
    // callers read a WAV whose header is finished.
    sf_close(file);
    return written;
}

// What the document importer and the timetable reader make of a PDF of one page that says "Page 1": the
// importer's error (none when it read text) and the number of page images.
std::pair<std::optional<DocumentParseError>, qsizetype> readOnePagePdf(const QString &path)
{
    QFile file(path);
    // ReadWrite, because the same handle is read back below. It does not truncate an existing
    // file, so each caller passes a path of its own. On failure the pair is no error and 0 images,
    // which neither caller accepts.
    if (!file.open(QIODevice::ReadWrite))
        return {};
    QPdfWriter writer(&file);
    QPainter painter(&writer);
    painter.drawText(QPointF(100, 100), u"Page 1"_s);
    // Ending the painter completes the PDF while the writer is still alive; until then the
    // document has no valid end.
    painter.end();
    // The importer gets the path and not this handle, so buffered bytes must reach the file first.
    file.flush();
    // Writing left the position at the end, where readAll() below would return nothing.
    file.seek(0);
    const DocumentImporter::Segments segments = DocumentImporter::pdfSegments(path);
    return {segments ? std::nullopt : std::optional(segments.error()),
            TimetableImporter::pdfPageImages(file.readAll()).size()};
}

// A dictionary of two words in the layout the system's dictionary folders use.
bool writeDictionary(const QString &folder)
{
    // Hunspell's .aff file holds the rules, here just the encoding. The .dic file starts with the
    // number of words, 2, followed by one word per line. Both files are closed when the function
    // returns, so a checker made afterwards sees them whole.
    QFile aff(folder + u"/en_US.aff"_s);
    QFile dic(folder + u"/en_US.dic"_s);
    return aff.open(QIODevice::WriteOnly) && aff.write("SET UTF-8\n") > 0 && dic.open(QIODevice::WriteOnly)
        && dic.write("2\nhello\nworld\n") > 0;
}

// The strongest band level of a 1 kHz tone, as the spectrum analyzer reports it.
float toneLevel()
{
    SpectrumAnalyzer analyzer(6, 48000, TuningProfile::defaultProfile(), 1.6, 0.8);
    analyzer.append(test::sineTone(1000, 1, 48000, 2048));
    const std::vector<float> levels = analyzer.process(1.0 / 30);
    // Dereferencing the result needs at least one level. That also holds without the fft module,
    // where the caller expects a level of 0 and not an empty list.
    return *std::max_element(levels.begin(), levels.end());
}

// A folder "Export" holding one text file, for the library export to pack.
QString writeExportFolder(const QString &parent)
{
    const QString folder = parent + u"/Export"_s;
    QFile file(folder + u"/notes.txt"_s);
    // The folder has to exist before the file can be opened in it, and || keeps that order.
    // "packed notes" is 12 bytes, so a short write also counts as failure and gives the null
    // string that callers test with isEmpty().
    if (!QDir().mkpath(folder) || !file.open(QIODevice::WriteOnly) || file.write("packed notes") != 12)
        return {};
    return folder;
}

// The sync coder's digest of a small payload, and SHA-256 of the same bytes as Qt computes it.
std::pair<std::optional<QString>, QString> payloadDigests()
{
    const JsonValue value(JsonObject{{u"title"_s, JsonValue(u"Lecture"_s)}});
    const std::optional<QByteArray> bytes = encodeSyncPayload(value);
    // The empty pair cannot pass by accident: callers compare an absent digest with an optional
    // holding an empty string, and those two are unequal.
    if (!bytes)
        return {};
    const QByteArray qtDigest = QCryptographicHash::hash(*bytes, QCryptographicHash::Sha256);
    // contentHash() gets the value and not the bytes, so the digests agree only if it hashes the
    // same encoding and writes it as lower-case hex, as toHex() does.
    return {contentHash(value), QString::fromLatin1(qtDigest.toHex())};
}

} // namespace pelko::program_modules_test

// Checks the modules from both sides: with all of them present, and then once per module with that
// one left out. The temporary folder is shared by all tests and rows, so files whose earlier
// content would matter get names of their own.
class ProgramModulesTest : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;

    // A module folder holding every module and helper program of the build but the module `missing`.
    QString folderWithout(const QString &missing)
    {
        const QString folder = m_dir.filePath(u"modules-without-"_s + missing);
        QDir().mkpath(folder);
        // This has to be read while the loader still points at the build's folder. The caller does
        // so by evaluating folderWithout() before it redirects the loader.
        const QDir built(ModuleLoader::folder());
        for (const QString &name : built.entryList({u"pelko_*.so"_s, u"pelko-*"_s}, QDir::Files)) {
            // For "fft" the file left out is pelko_fft.so; all the others, helper programs
            // included, are linked and not copied. The module's name in a data row must therefore
            // match its file name.
            if (name != u"pelko_"_s + missing + u".so"_s)
                QFile::link(built.filePath(name), folder + u'/' + name);
        }
        return folder;
    }

private Q_SLOTS:
    // Qt Test runs this after every test function and data row, also when a check has returned
    // early. The hooks set by the crypto row must go then, since its key writer refers to a local
    // variable of the finished row.
    void cleanup()
    {
        ModuleLoader::setFolderForTesting({});
        FileStore::clearTempFolder();
        PracticeVault::setFolderProvider({});
        PracticeVault::setKeyReader({});
        PracticeVault::setKeyWriter({});
    }

    void programLinksNoHeavyLibrary()
    {
        const std::optional<QStringList> needed = test::neededLibraries(QStringLiteral(PELKO_BINARY));
        QVERIFY(needed.has_value());
        // The reader really found the program's libraries.
        QVERIFY2(needed->contains(u"libQt6Core.so.6"_s), qPrintable(needed->join(u", "_s)));
        for (const QString &library : *needed) {
            // These are prefixes, so the version in a library's name does not matter: "libcrypto"
            // matches libcrypto.so.3, and "libQt6Pdf" also matches libQt6PdfWidgets.so.6.
            for (const char *heavy : {"libavcodec", "libavformat", "libpocketsphinx", "libfftw3f", "libhunspell",
                                      "libsndfile", "libtesseract", "libQt6Multimedia", "libQt6Pdf", "libsecret",
                                      "libzip", "libcrypto", "libpulse"})
                QVERIFY2(!library.startsWith(QLatin1String(heavy)), qPrintable(library));
        }
    }

    // Each family's module loads from the build's module folder and does its work through its caller.
    void everyModuleWorks()
    {
        QVERIFY(QFileInfo(ModuleLoader::folder()).isDir());

        const QString wav = m_dir.filePath(u"silence.wav"_s);
        QVERIFY(program_modules_test::writeSilentWav(wav));
        // A missing duration becomes -1, so it fails the comparison without an empty optional
        // being read.
        QCOMPARE(mediaDurationSeconds(wav).value_or(-1), 1.0);
        const auto exported = AudioExtraction::exportAudioNow(wav, std::nullopt);
        // error() may be asked only when there is no value, hence the choice inside the message.
        QVERIFY2(exported.has_value(), exported ? "" : qPrintable(exported.error().description()));

        // The same input format as in the media row below, where the engine must refuse to start.
        // Starting here therefore shows the media module at work.
        AudioCaptureSink sink(std::make_unique<test::FakeAudioInput>(
            CaptureInputFormat{48000, 2, CaptureInputFormat::SampleFormat::float32}));
        QVERIFY(sink.openPart(m_dir.filePath(u"part-all.caf"_s)).has_value());
        QVERIFY(sink.startEngine().has_value());
        sink.stop();

        QVERIFY(WebRtcSpeechClassifier::make() != nullptr);
        // Without the fft module the same tone gives exactly 0, so half scale clearly separates a
        // working transform from bars at rest.
        QVERIFY(program_modules_test::toneLevel() > 0.5f);

        QVERIFY(program_modules_test::writeDictionary(m_dir.path()));
        const SpellChecker checker({m_dir.path()});
        QVERIFY(checker.isAvailable());
        // In "hello wrold" the first word takes positions 0 to 4 and the space position 5, so the
        // unknown word starts at 6 and is 5 characters long.
        QVERIFY(checker.misspellings(u"hello wrold"_s) == (QList<SpellChecker::Misspelling>{{6, 5}}));

        const auto languages = TesseractTextRecognizer().supportedRecognitionLanguages();
        QVERIFY(languages && languages->contains(u"en-US"_s));

        (void)AudioInputDevice::available();

        // A page that opens: too little text for a document, but an image for the timetable reader.
        const auto pdf = program_modules_test::readOnePagePdf(m_dir.filePath(u"page.pdf"_s));
        // Without the pdf module the same page gives unreadable and no image, so this pair of
        // results can come only from a page that was really opened.
        QCOMPARE(pdf.first, std::optional(DocumentParseError::scannedPDF));
        QCOMPARE(pdf.second, 1);

        // The keyring answers (a session without a Secret Service answers every call as a failure, but through
        // the module).
        (void)SecretServiceKeyStorage().copyMatching(KeyStorage::Location::login, u"pelko.modules-test"_s, u"probe"_s);

        // A library export's archive, which reads back.
        const QString folder = program_modules_test::writeExportFolder(m_dir.path());
        QVERIFY(!folder.isEmpty());
        const QString archive = m_dir.filePath(u"export.zip"_s);
        QCOMPARE(LibraryExportPacking::zipFolder(folder, archive), std::error_code());
        QFile packed(archive);
        QVERIFY(packed.open(QIODevice::ReadOnly));
        const auto entry = DocxArchive::entry(u"Export/notes.txt"_s, packed.readAll());
        // The bytes sit inside two optional layers, and both must be filled before the double
        // dereference below.
        QVERIFY(entry && *entry);
        QCOMPARE(**entry, QByteArray("packed notes"));

        // Practice sealed and opened again, the sign-in's random texts, and the sync digest through the library.
        const QByteArray key(PracticeVault::kKeyBytes, 'k');
        const std::optional<QByteArray> sealed = PracticeVault::seal("answers", key);
        QVERIFY(sealed);
        // Sealing keeps the length of the text: the 7 bytes of "answers" plus the nonce and the
        // tag.
        QCOMPARE(sealed->size(), PracticeVault::kNonceBytes + 7 + PracticeVault::kTagBytes);
        QCOMPARE(PracticeVault::open(*sealed, key), std::optional<QByteArray>("answers"));
        QVERIFY(makePKCEPair());
        const auto digests = program_modules_test::payloadDigests();
        QCOMPARE(digests.first, std::optional(digests.second));

        // This runs last, when each module has been used. For the input devices and the keyring it
        // is the only check, because their results above depend on the machine and are dropped.
        // The names must match the data rows below.
        for (const char *name : {"media", "soundfile", "speech", "fft", "spelling", "ocr", "audio_devices", "pdf",
                                 "keyring", "archive", "crypto"})
            QVERIFY2(ModuleLoader::errorString(QString::fromLatin1(name)).isEmpty(), name);
    }

    void missingModuleGivesTheCallersError_data()
    {
        // The column's text serves three purposes: it picks the branch in the test, names the file
        // left out and is the key for errorString().
        QTest::addColumn<QString>("module");
        QTest::newRow("media: unreadable media, and a recording that cannot start") << u"media"_s;
        QTest::newRow("sound files: a part file that cannot be made") << u"soundfile"_s;
        QTest::newRow("speech: recognizer unavailable, no speech detector") << u"speech"_s;
        QTest::newRow("FFT: bars at rest") << u"fft"_s;
        // This row has no branch of its own name; it is handled by the final else. A new row
        // without a branch would end up there too.
        QTest::newRow("spelling: off") << u"spelling"_s;
        QTest::newRow("text recognition: a recogniser failure") << u"ocr"_s;
        QTest::newRow("audio devices: no input to record from, silent playback") << u"audio_devices"_s;
        QTest::newRow("PDF: an unreadable document, no page images") << u"pdf"_s;
        QTest::newRow("keyring: keys unavailable") << u"keyring"_s;
        QTest::newRow("archive: an export archive that cannot be written") << u"archive"_s;
        QTest::newRow("crypto: practice neither sealed nor opened, no sign-in tokens, the sync digest from Qt")
            << u"crypto"_s;
    }

    void missingModuleGivesTheCallersError()
    {
        QFETCH(QString, module);
        const QString wav = m_dir.filePath(u"silence.wav"_s);
        QVERIFY(program_modules_test::writeSilentWav(wav));
        QVERIFY(program_modules_test::writeDictionary(m_dir.path()));
        // everyModuleWorks() has already used the modules in this process, so the row relies on
        // the redirect also applying to modules that were loaded before.
        ModuleLoader::setFolderForTesting(folderWithout(module));

        if (module == u"media") {
            const auto exported = AudioExtraction::exportAudioNow(wav, std::nullopt);
            QVERIFY(!exported.has_value());
            QCOMPARE(exported.error().kind, TranscriptionFailure::Kind::platform);
            QVERIFY(!exported.error().platformDescription.isEmpty());
            QVERIFY(!mediaDurationSeconds(wav));
            // Input that needs resampling: nothing would be kept, so capture does not start.
            AudioCaptureSink sink(std::make_unique<test::FakeAudioInput>(
                CaptureInputFormat{48000, 2, CaptureInputFormat::SampleFormat::float32}));
            // Opening the part still succeeds, as the soundfile module is present; only starting
            // the engine needs the missing one.
            QVERIFY(sink.openPart(m_dir.filePath(u"part-media.caf"_s)).has_value());
            const auto started = sink.startEngine();
            QVERIFY(!started.has_value());
            QVERIFY(!started.error().description().isEmpty());
        } else if (module == u"soundfile") {
            AudioCaptureSink sink(std::make_unique<test::FakeAudioInput>());
            const QString part = m_dir.filePath(u"part-soundfile.caf"_s);
            const auto opened = sink.openPart(part);
            QVERIFY(!opened.has_value());
            QCOMPARE(opened.error().kind(), RecordingError::Kind::cannotCreateFile);
            QVERIFY(!QFileInfo::exists(part));
            QVERIFY(!sink.hasFile());
        } else if (module == u"speech") {
            // Checked before the test for an installed model, so it also runs on machines that
            // have none.
            QVERIFY(!WebRtcSpeechClassifier::make());
            if (SpeechModel::installed().isEmpty())
                PELKO_NEEDS_TOOL("needs the English speech model");
            OnDeviceTranscriber transcriber;
            // waitFor() runs an event loop until the coroutine has finished, so the result is
            // complete when it is compared.
            const TranscriptionResult result =
                QCoro::waitFor(transcriber.transcribe(QUrl::fromLocalFile(wav), SpeechLanguage::enUS, {}));
            QVERIFY(!result.value.has_value());
            QCOMPARE(result.value.error(), TranscriptionFailure::of(TranscriptionError::recognizerUnavailable()));
        } else if (module == u"fft") {
            QCOMPARE(program_modules_test::toneLevel(), 0.0f);
        } else if (module == u"ocr") {
            TesseractTextRecognizer recognizer;
            QVERIFY(!recognizer.supportedRecognitionLanguages());
            QImage page(200, 100, QImage::Format_RGB32);
            // A new QImage has undefined pixels. The page is blank on purpose: even with nothing
            // to read, the recogniser must report a failure and not an empty text.
            page.fill(Qt::white);
            QVERIFY(!recognizer.recognize(page, {}));
        } else if (module == u"pdf") {
            const auto pdf = program_modules_test::readOnePagePdf(m_dir.filePath(u"page-pdf.pdf"_s));
            QCOMPARE(pdf.first, std::optional(DocumentParseError::unreadable));
            QCOMPARE(pdf.second, 0);
        } else if (module == u"keyring") {
            KeychainStore::setStorage(std::make_shared<SecretServiceKeyStorage>());
            // Without this, a value cached by an earlier lookup could answer in place of the new
            // storage.
            KeychainStore::clearCacheForTesting();
            QVERIFY(!KeychainStore::save(u"kept"_s, KeychainStore::Key::transcriptionAPIKey));
            // Unavailable is not the same as missing: in the crypto row, missing is the answer
            // that would lead to a new key.
            QCOMPARE(KeychainStore::lookup(KeychainStore::Key::transcriptionAPIKey).kind,
                     KeychainStore::Lookup::Kind::unavailable);
        } else if (module == u"archive") {
            const QString folder = program_modules_test::writeExportFolder(m_dir.path());
            QVERIFY(!folder.isEmpty());
            const QString archive = m_dir.filePath(u"export-archive.zip"_s);
            QCOMPARE(LibraryExportPacking::zipFolder(folder, archive), std::make_error_code(std::errc::io_error));
            // A failed export must not leave a partial archive behind.
            QVERIFY(!QFileInfo::exists(archive));
        } else if (module == u"crypto") {
            const QByteArray key(PracticeVault::kKeyBytes, 'k');
            QVERIFY(!PracticeVault::seal("answers", key));
            // As long as a real sealing of "answers", so its length alone gives no reason to
            // refuse it.
            const QByteArray damaged(PracticeVault::kNonceBytes + 7 + PracticeVault::kTagBytes, 'x');
            QVERIFY(!PracticeVault::open(damaged, key));
            // No key is made, and an account file that cannot be opened now stays where it is.
            const QString vault = m_dir.filePath(u"vault-crypto"_s);
            QVERIFY(QDir().mkpath(vault));
            PracticeVault::setFolderProvider([vault] { return std::optional(vault); });
            // With the key reported missing, sealingKey() would have to make one. The writer below
            // counts its calls and reports success, so a key stored in spite of the missing module
            // would show up in the count.
            PracticeVault::setKeyReader([] { return KeychainStore::Lookup::missing(); });
            int keysStored = 0;
            PracticeVault::setKeyWriter([&keysStored](const QString &) { return ++keysStored > 0; });
            QVERIFY(!PracticeVault::sealingKey());
            QCOMPARE(keysStored, 0);
            QFile sealedFile(vault + u'/' + PracticeVault::fileName(u"account"_s));
            QVERIFY(sealedFile.open(QIODevice::WriteOnly));
            QCOMPARE(sealedFile.write(damaged), damaged.size());
            sealedFile.close();
            const QString keyText = QString::fromLatin1(key.toBase64());
            // Now the key is found, so reading gets as far as opening the sealed file, and the
            // missing module is what stops it.
            PracticeVault::setKeyReader([keyText] { return KeychainStore::Lookup::found(keyText); });
            QCOMPARE(PracticeVault::read(u"account"_s).kind, PracticeVault::ReadOutcome::Kind::unavailable);
            // Exactly one file under its old name: the unreadable account was not deleted, renamed
            // or joined by a replacement.
            QCOMPARE(QDir(vault).entryList(QDir::Files), QStringList{PracticeVault::fileName(u"account"_s)});
            QVERIFY(!makePKCEPair());
            QVERIFY(!makeAppleNonce());
            QVERIFY(!randomURLSafeToken(24));
            const auto digests = program_modules_test::payloadDigests();
            // The same comparison as with the module present, so the digest does not depend on
            // which library computed it.
            QCOMPARE(digests.first, std::optional(digests.second));
        } else if (module == u"audio_devices") {
            QVERIFY(AudioInputDevice::available().isEmpty());
            MicrophoneAudioInput microphone;
            microphone.watchConfiguration([] {});
            QVERIFY(!microphone.selectInput(std::nullopt).isUsable());
            const auto started = microphone.start(512, [](const char *, qint64) {});
            QVERIFY(!started.has_value());
            QVERIFY(!started.error().isEmpty());
            const std::unique_ptr<PlaybackOutput> output = PlaybackOutput::makeDefault();
            // The fallback is a real object that plays nothing, not a null pointer; a null one
            // would fail this cast as well.
            QVERIFY(dynamic_cast<NullPlaybackOutput *>(output.get()));
        } else {
            // The dictionary was written above, so the checker is unavailable because of the
            // module and not for want of words. The misspelling found in everyModuleWorks() is
            // then simply not reported.
            const SpellChecker checker({m_dir.path()});
            QVERIFY(!checker.isAvailable());
            QVERIFY(checker.misspellings(u"hello wrold"_s).isEmpty());
            QVERIFY(checker.suggestions(u"wrold"_s).isEmpty());
        }
        // The counterpart of the loop in everyModuleWorks(): an error recorded under this name
        // shows that the row's calls really tried to load the module.
        QVERIFY(!ModuleLoader::errorString(module).isEmpty());
    }
};

PELKO_TEST(ProgramModulesTest)
#include "tst_program_modules.moc"
