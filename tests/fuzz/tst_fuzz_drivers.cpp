// Feeds every registered reader its mutated samples, then replays the inputs kept for it (tests/fuzz/cases/) and
// the larger ones its driver makes in code. `make test` runs each reader's own small count; `make fuzz` sets
// PELKO_FUZZ_INPUTS in a sanitizer build.
#include "fuzz/fuzz_driver.h"
#include "support/test_registry.h"

#include <QTest>
#include <algorithm>

using namespace Qt::StringLiterals;

namespace pelko {

class FuzzDriversTest : public QObject
{
    Q_OBJECT

    // A hash that is the same on every machine and Qt version, unlike qHash.
    static quint64 fnv1a(const QByteArray &bytes)
    {
        quint64 hash = 0xcbf29ce484222325ULL;
        for (const char c : bytes)
            hash = (hash ^ quint8(c)) * 0x100000001b3ULL;
        return hash;
    }

private Q_SLOTS:
    void mutatedInputs_data()
    {
        QTest::addColumn<int>("reader");
        for (qsizetype i = 0; i < fuzz::fuzzReaders().size(); ++i)
            QTest::newRow(qPrintable(fuzz::fuzzReaders()[i].name)) << int(i);
    }

    // The same inputs on every run: the generator starts from the reader's name and PELKO_FUZZ_SEED.
    void mutatedInputs()
    {
        QFETCH(int, reader);
        const fuzz::FuzzReader &driver = fuzz::fuzzReaders()[reader];
        QVERIFY2(driver.read, "the reader registers no read function");
        QVERIFY2(!driver.seeds.isEmpty(), "the reader registers no seeds");
        bool ok = false;
        const int fromEnvironment = qEnvironmentVariableIntValue("PELKO_FUZZ_INPUTS", &ok);
        const int inputs = ok && fromEnvironment > 0 ? fromEnvironment : driver.inputs;
        const quint64 runSeed = quint64(qEnvironmentVariableIntValue("PELKO_FUZZ_SEED"));
        fuzz::FuzzRandom random(fnv1a(driver.name.toUtf8()) ^ (runSeed * 0x9E3779B97F4A7C15ULL));
        for (const QByteArray &seed : driver.seeds)
            fuzz::runGuarded(driver, u"seed"_s, seed);
        QByteArray previous;
        for (int n = 0; n < inputs; ++n) {
            // Now and then a mutation of the last mutated input, so changes stack deeper than one round.
            const QByteArray &base = !previous.isEmpty() && random.chance(4)
                                         ? previous
                                         : driver.seeds[qsizetype(random.below(quint64(driver.seeds.size())))];
            QByteArray input = fuzz::mutate(base, driver.seeds, driver.tokens, random);
            fuzz::runGuarded(driver, u"input %1"_s.arg(n), input);
            previous = std::move(input);
        }
    }

    void keptInputs_data()
    {
        QTest::addColumn<QString>("reader");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("input");
        QStringList named;
        for (const fuzz::FuzzReader &driver : fuzz::fuzzReaders()) {
            named << driver.name;
            for (const auto &[name, input] : fuzz::keptCases(driver.name))
                QTest::newRow(qPrintable(driver.name + u'/' + name)) << driver.name << name << input;
            for (const fuzz::FuzzCase &generated : driver.generatedCases)
                QTest::newRow(qPrintable(driver.name + u"/(made) "_s + generated.name))
                    << driver.name << generated.name << generated.make();
        }
        // A cases folder whose reader has no driver.
        for (const QString &folder : fuzz::keptCaseFolders()) {
            if (!named.contains(folder))
                QTest::newRow(qPrintable(folder + u"/*"_s)) << folder << QString() << QByteArray();
        }
    }

    // Each kept input, read within its reader's processor time for kept cases without a crash or a sanitizer report,
    // to what its reader must make of it.
    void keptInputs()
    {
        QFETCH(QString, reader);
        QFETCH(QString, name);
        QFETCH(QByteArray, input);
        const auto driver = std::find_if(fuzz::fuzzReaders().cbegin(), fuzz::fuzzReaders().cend(),
                                         [&](const fuzz::FuzzReader &candidate) { return candidate.name == reader; });
        QVERIFY2(driver != fuzz::fuzzReaders().cend(),
                 qPrintable(u"tests/fuzz/cases/%1/ is kept, but no driver reads it"_s.arg(reader)));
        QVERIFY2(!input.isEmpty(), "a kept case is empty (or a .gz that does not inflate)");
        const auto started = fuzz::processorTime();
        const qint64 readBefore = fuzz::bytesRead();
        // A sanitizer build is held to the hang limit alone.
        const QString result = fuzz::kSanitizerBuild
                                   ? fuzz::runGuarded(*driver, name, input)
                                   : fuzz::runGuarded(*driver, name, input, driver->keptLimit, driver->keptProcessorLimit);
        const auto used = std::chrono::duration_cast<std::chrono::milliseconds>(fuzz::processorTime() - started);
        const qint64 taken = fuzz::bytesRead() - readBefore;
        if (qEnvironmentVariableIsSet("PELKO_FUZZ_PRINT_TIMES"))
            qInfo("%s/%s: %lld ms of processor time, %lld bytes read", qPrintable(reader), qPrintable(name),
                  qlonglong(used.count()), qlonglong(taken));
        if (const auto bound = driver->keptBytesRead.constFind(name); bound != driver->keptBytesRead.cend()) {
            QVERIFY2(readBefore >= 0, "the kernel does not count the bytes this process reads (/proc/self/io)");
            QVERIFY2(taken <= *bound, qPrintable(u"read %1 bytes of its input, over its bound of %2"_s.arg(taken)
                                                     .arg(*bound)));
        }
        if (!fuzz::kSanitizerBuild)
            QVERIFY2(used <= driver->keptProcessorLimit,
                     qPrintable(u"read in %1 ms of processor time, over its limit of %2 ms"_s.arg(used.count())
                                    .arg(driver->keptProcessorLimit.count())));
        QVERIFY2(driver->expected.contains(name),
                 qPrintable(u"the driver does not say what \"%1\" must read as (it read as \"%2\")"_s.arg(name, result)));
        QCOMPARE(result, driver->expected.value(name));
    }

    // Every case a driver names an expected result for is still kept.
    void expectedCasesAreKept()
    {
        for (const fuzz::FuzzReader &driver : fuzz::fuzzReaders()) {
            QStringList kept;
            for (const auto &[name, input] : fuzz::keptCases(driver.name))
                kept << name;
            for (const fuzz::FuzzCase &generated : driver.generatedCases)
                kept << generated.name;
            for (auto it = driver.expected.cbegin(); it != driver.expected.cend(); ++it)
                QVERIFY2(kept.contains(it.key()), qPrintable(driver.name + u": no case "_s + it.key()));
        }
    }

    // The mutations are deterministic, and each kind of them happens.
    void mutationsRepeatAndReach()
    {
        const QList<QByteArray> corpus{"BEGIN:A\nKEY:12\nEND:A\n"};
        fuzz::FuzzRandom first(7);
        fuzz::FuzzRandom second(7);
        bool grew = false;
        bool shrank = false;
        bool invalidText = false;
        bool nul = false;
        for (int n = 0; n < 400; ++n) {
            const QByteArray a = fuzz::mutate(corpus[0], corpus, {"BEGIN:A\n"}, first);
            QCOMPARE(a, fuzz::mutate(corpus[0], corpus, {"BEGIN:A\n"}, second));
            QVERIFY(a.size() <= fuzz::kMaxMutatedInput);
            grew = grew || a.size() > 10000;
            shrank = shrank || a.size() < corpus[0].size();
            invalidText = invalidText || !QString::fromUtf8(a).toUtf8().startsWith(a.left(a.indexOf('\0')));
            nul = nul || a.contains('\0');
        }
        QVERIFY(grew);
        QVERIFY(shrank);
        QVERIFY(invalidText);
        QVERIFY(nul);
    }
};

} // namespace pelko

PELKO_TEST(FuzzDriversTest)
#include "tst_fuzz_drivers.moc"
