#pragma once
// The project's own fuzz drivers: every reader of outside input registers here with a few valid samples, and
// tst_fuzz feeds it mutated copies of them (bit flips, inserts, splices, truncation, repeats, huge numbers, deep
// nesting, invalid UTF-8, NUL bytes, long lines), then replays the inputs kept under tests/fuzz/cases/<reader>/.
// A reader fails when it crashes, trips a sanitizer or takes longer than kFuzzHangLimit on one input.
//
// Adding a reader is one file in this folder:
//
//     PELKO_FUZZ_READER(calendar_file)              // cases folder: tests/fuzz/cases/calendar-file/
//     {
//         pelko::fuzz::FuzzReader reader;
//         reader.seeds = {"BEGIN:VCALENDAR\r\n..."};
//         reader.tokens = {"BEGIN:VEVENT\r\n"};     // words of the format, spliced in and nested
//         reader.read = [](const QByteArray &input) {    // says what came of the input
//             const auto calendar = pelko::readIcsCalendar(input, u"C"_s);
//             return calendar ? u"%1 items"_s.arg(calendar->items.size()) : u"refused"_s;
//         };
//         reader.expected = {{u"nested.ics.gz"_s, u"refused"_s}};   // what each kept case must give
//         return reader;
//     }
#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>
#include <chrono>
#include <functional>

namespace pelko::fuzz {

// One input a reader must take without a crash or a hang, however long it is: a hang detector, never a speed check
// (a sanitizer build runs the linear readers many times slower and still passes).
inline constexpr std::chrono::milliseconds kFuzzHangLimit = std::chrono::seconds(30);
// A kept case is held to the processor time its read takes (keptProcessorLimit), not to the clock: on a busy machine
// a read can wait for a core as long as it works, so a wall-clock limit tight enough to tell a reproducer's fault
// from its fix fails the fixed reader, and one loose enough not to lets the fault back in. The clock only guards
// against a hang here, well above any read of a kept case. A sanitizer build runs the reads ten times slower or more
// and keeps the hang limit for both.
inline constexpr std::chrono::milliseconds kKeptCaseLimit = std::chrono::seconds(20);
// Fixed, the kept cases take under 0.6 s of processor time each in a debug build, where the reproducers took
// from 3 s to minutes before their fixes (PELKO_FUZZ_PRINT_TIMES prints each). A reader that is slow by design
// says its own.
inline constexpr std::chrono::milliseconds kKeptCaseProcessorLimit = std::chrono::milliseconds(1500);
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
inline constexpr bool kSanitizerBuild = true;
#else
inline constexpr bool kSanitizerBuild = false;
#endif
// Mutated inputs are cut to this size, so one input stays cheap for any reader that is linear in it.
inline constexpr qsizetype kMaxMutatedInput = 1 << 18;

// A regression input made in code (too large to keep as a file, or a larger form of a kept one).
struct FuzzCase {
    QString name;
    std::function<QByteArray()> make;
};

struct FuzzReader {
    // The reader's name, also the folder of its kept inputs (tests/fuzz/cases/<name>/); filled in by the macro.
    QString name;
    // Valid samples of the format, the starting points of every mutation.
    QList<QByteArray> seeds;
    // Words of the format (markers, keys, brackets): spliced into inputs, and repeated for deep nesting.
    QList<QByteArray> tokens;
    // Reads one input as the program would and says in a few words what came of it ("refused", "3 items"). For a
    // mutated input a clear error is as good as a result; a kept case must give what `expected` says.
    std::function<QString(const QByteArray &input)> read;
    // What each kept case must read as: by its file name in the cases folder, or by the name of a generated case.
    QHash<QString, QString> expected;
    // The most processor time a kept case may take: of all the threads of the test program while it is read, since
    // a reader may hand work to threads of its own (the programs it starts are bound by its own time limit).
    std::chrono::milliseconds keptProcessorLimit = kKeptCaseProcessorLimit;
    // The most a kept case's read may take from the files it reads, in bytes (all the process's reads together),
    // by the case's name: the work bound of a reader whose fault was reading on through damage where it should have
    // given up. Unlike its processor time, it is the same on any machine, fast or slow, and in a sanitizer build.
    QHash<QString, qint64> keptBytesRead;
    // The longest a kept case may take on the clock, a guard against a hang (a sanitizer build: the hang limit).
    std::chrono::milliseconds keptLimit = kKeptCaseLimit;
    // Mutated inputs per run of `make test` (PELKO_FUZZ_INPUTS overrides it, as `make fuzz` does).
    int inputs = 1500;
    QList<FuzzCase> generatedCases;
};

int registerFuzzReader(const char *id, FuzzReader (*make)());
// Every registered reader, made on first use (after the application object exists).
const QList<FuzzReader> &fuzzReaders();

// A deterministic generator (SplitMix64): the same seed gives the same inputs on every machine.
class FuzzRandom
{
public:
    explicit FuzzRandom(quint64 seed) : m_state(seed) {}
    quint64 next();
    // Uniform in [0, bound); 0 when bound is 0.
    quint64 below(quint64 bound) { return bound == 0 ? 0 : next() % bound; }
    bool chance(int oneIn) { return below(quint64(oneIn)) == 0; }

private:
    quint64 m_state;
};

// Mutates `input` one to four times; `corpus` gives the other inputs to splice from and `tokens` the format's words.
QByteArray mutate(const QByteArray &input, const QList<QByteArray> &corpus, const QList<QByteArray> &tokens,
                  FuzzRandom &random);

// The kept inputs of one reader: the files of its cases folder, a ".gz" file read inflated (so a large but repetitive
// input costs a few kilobytes in the tree), each paired with its file name.
QList<std::pair<QString, QByteArray>> keptCases(const QString &reader);
// The folders under tests/fuzz/cases/.
QStringList keptCaseFolders();

// The processor time the test program has used so far, all its threads together.
std::chrono::nanoseconds processorTime();
// The bytes the test program has taken from files and sockets so far by read(2) and its kind, all its threads
// together (the kernel's count, cached pages or not); -1 where the kernel does not say.
qint64 bytesRead();

// Runs `read` on `input` under `limit` and returns what it said. On a hang, and on a crash or a sanitizer report while
// it runs, the input is written to test-artifacts/fuzz/<reader>-failed.bin and its name printed before the program
// ends, so it can be kept as a case.
// With a `processorLimit`, the same when the read passes that much processor time of the program.
QString runGuarded(const FuzzReader &reader, const QString &label, const QByteArray &input,
                   std::chrono::milliseconds limit = kFuzzHangLimit,
                   std::chrono::milliseconds processorLimit = std::chrono::milliseconds::max());

} // namespace pelko::fuzz

#define PELKO_FUZZ_READER(id)                                                                                          \
    namespace pelko::fuzz::readers {                                                                                   \
    ::pelko::fuzz::FuzzReader make_##id();                                                                             \
    [[maybe_unused]] const int registration_##id = ::pelko::fuzz::registerFuzzReader(#id, &make_##id);                 \
    }                                                                                                                  \
    ::pelko::fuzz::FuzzReader pelko::fuzz::readers::make_##id()
