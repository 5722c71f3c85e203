/*
 * Collects the registered readers, makes mutated inputs for them, loads their kept inputs and runs
 * one read at a time under guard. Registration happens during static initialisation, and the
 * readers are built from that list on first use. Around a read, runGuarded publishes the input in
 * one shared CurrentInput and arms the HangWatch thread; a fatal signal, a sanitizer's death
 * callback and a passed limit all lead to writeCurrentInput, which saves those bytes. Mutation
 * draws its choices from the FuzzRandom passed in, so the same seed and arguments repeat an input.
 */
#include "fuzz/fuzz_driver.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <array>
#include <condition_variable>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <thread>
#include <time.h>
#include <unistd.h>
#include <zlib.h>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/common_interface_defs.h>
#endif

using namespace Qt::StringLiterals;

namespace pelko::fuzz {

namespace fuzz_driver_detail {

struct Registration {
    // Borrowed, not copied: the macro passes a string literal, which lives as long as the program.
    const char *id;
    FuzzReader (*make)();
};

QList<Registration> &registrations()
{
    // Static inside the function because other source files register from their own static
    // initialisers, whose order across files is not fixed. A list at namespace scope might not be
    // constructed yet when the first of them runs.
    static QList<Registration> list;
    return list;
}

QString casesRoot()
{
    return QStringLiteral(PELKO_SOURCE_DIR) + u"/tests/fuzz/cases"_s;
}

QString artifactsFolder()
{
    // The folder is made here, ahead of the read, because writeCurrentInput only opens the file
    // and cannot create a missing folder.
    const QString folder = QStringLiteral(PELKO_TEST_ARTIFACTS_DIR) + u"/fuzz"_s;
    QDir().mkpath(folder);
    return folder;
}

// Inflates in steps of 64 KiB until zlib reports the end of the stream. Damaged or cut-off data
// ends the loop with another status and gives an empty array, not the part inflated so far.
QByteArray inflatedGzip(const QByteArray &data)
{
    z_stream stream{};
    // Adding 16 to the window bits makes zlib expect a gzip header and trailer in place of its own
    // format.
    if (inflateInit2(&stream, 16 + MAX_WBITS) != Z_OK)
        return {};
    QByteArray out;
    std::array<char, 1 << 16> buffer;
    stream.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(data.constData()));
    stream.avail_in = uInt(data.size());
    int status = Z_OK;
    while (status == Z_OK) {
        stream.next_out = reinterpret_cast<Bytef *>(buffer.data());
        stream.avail_out = uInt(buffer.size());
        status = inflate(&stream, Z_NO_FLUSH);
        // What zlib left free is not output: with 60000 of 65536 bytes still available, 5536 are
        // appended.
        out.append(buffer.data(), qsizetype(buffer.size() - stream.avail_out));
    }
    inflateEnd(&stream);
    return status == Z_STREAM_END ? out : QByteArray();
}

// The input being read, for the crash report. Plain globals: the crash handlers may read nothing that allocates.
struct CurrentInput {
    // Points into the caller's array and is null between reads, which makes writeCurrentInput do
    // nothing.
    const char *data = nullptr;
    qsizetype size = 0;
    // Filled before the read starts, since building it from a QString allocates.
    char path[4096] = {};
};
CurrentInput &currentInput()
{
    static CurrentInput input;
    return input;
}

// Runs inside signal handlers and on the watch thread, so it keeps to open, write and close and
// takes no lock.
void writeCurrentInput()
{
    const CurrentInput &input = currentInput();
    if (!input.data || !input.path[0])
        return;
    const int fd = ::open(input.path, O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0)
        return;
    qsizetype written = 0;
    while (written < input.size) {
        // A write may take only part of the data, so the loop goes on from what was written and
        // gives up on an error.
        const ssize_t n = ::write(fd, input.data + written, size_t(input.size - written));
        if (n <= 0)
            break;
        written += n;
    }
    ::close(fd);
    static const char prefix[] = "\nfuzz: the input that ended the program is kept as ";
    [[maybe_unused]] ssize_t ignored = ::write(2, prefix, sizeof prefix - 1);
    ignored = ::write(2, input.path, std::strlen(input.path));
    ignored = ::write(2, "\n", 1);
}

void onFatalSignal(int signal)
{
    writeCurrentInput();
    // With the default action back in place, raising the signal again ends the program by that
    // same signal, so whoever started it still sees a crash and not a normal exit.
    std::signal(signal, SIG_DFL);
    std::raise(signal);
}

// The sanitizers report through their own handlers and then call the death callback; without them, a crash lands
// in onFatalSignal on a stack of its own (a stack overflow leaves no room on the thread's stack).
void installCrashReport()
{
    // The initialiser of a static runs once, so calling this before each read costs next to
    // nothing.
    static const bool installed = [] {
#if defined(__SANITIZE_ADDRESS__)
        __sanitizer_set_death_callback(&writeCurrentInput);
#else
        static std::array<char, 1 << 16> alternateStack;
        // An alternate stack belongs to the thread that sets it, so the first guarded read has to
        // come from the thread that will do the reading. The memory is static because it must
        // outlast this function.
        stack_t stack{};
        stack.ss_sp = alternateStack.data();
        stack.ss_size = alternateStack.size();
        sigaltstack(&stack, nullptr);
        struct sigaction action{};
        action.sa_handler = &onFatalSignal;
        // SA_RESETHAND drops the handler on entry, so a second fault of the same kind while the
        // input is being saved ends the program instead of looping.
        action.sa_flags = SA_ONSTACK | SA_RESETHAND;
        for (const int signal : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT})
            sigaction(signal, &action, nullptr);
#endif
        return true;
    }();
    (void)installed;
}

// The processor time the test program has used so far, all its threads together.
std::chrono::nanoseconds processTime()
{
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return std::chrono::seconds(now.tv_sec) + std::chrono::nanoseconds(now.tv_nsec);
}

// Ends the program, after keeping the input, when one read passes its time on the clock, or its processor time when
// it has a limit for that.
class HangWatch
{
public:
    // How often a read's processor time is looked at; a read that spins is ended this soon after its limit.
    static constexpr std::chrono::milliseconds kProcessorPoll{50};

    HangWatch() : m_thread([this] { watch(); }) {}
    // The flag is set under the lock so that the watcher cannot miss it between its check and its
    // wait. The join is required: destroying a std::thread that is still joinable terminates the
    // program.
    ~HangWatch()
    {
        {
            const std::lock_guard lock(m_mutex);
            m_stop = true;
        }
        m_changed.notify_all();
        m_thread.join();
    }

    // Sets all the limits of one read under the lock, then wakes the watcher, which may be waiting
    // with no time limit or for the deadline of an earlier read.
    void begin(const QString &label, std::chrono::milliseconds limit, std::chrono::milliseconds processorLimit)
    {
        {
            const std::lock_guard lock(m_mutex);
            m_label = label;
            m_limit = limit;
            m_processorLimit = processorLimit;
            m_deadline = std::chrono::steady_clock::now() + limit;
            m_processorStart = processTime();
            m_running = true;
            ++m_read;
        }
        m_changed.notify_all();
    }
    // Wakes nobody: the watcher finds m_running false when its own wait runs out, or meets the
    // next begin() first.
    void end()
    {
        const std::lock_guard lock(m_mutex);
        m_running = false;
    }

    static HangWatch &instance()
    {
        static HangWatch watch;
        return watch;
    }

private:
    // Holds the mutex except while waiting, so the fields it compares belong to one read.
    void watch()
    {
        std::unique_lock lock(m_mutex);
        while (!m_stop) {
            if (!m_running) {
                m_changed.wait(lock);
                continue;
            }
            // Remembered before the wait releases the lock. If read 5 ends and read 6 begins
            // meanwhile, m_read no longer matches and the loop starts over with the limits of read
            // 6.
            const quint64 read = m_read;
            const bool watchesProcessor = m_processorLimit != std::chrono::milliseconds::max();
            // Processor time cannot wake a condition variable, so with such a limit the thread
            // wakes every 50 ms to look, or at the deadline if that is sooner.
            const auto wake = watchesProcessor
                                  ? std::min(m_deadline, std::chrono::steady_clock::now() + kProcessorPoll)
                                  : m_deadline;
            m_changed.wait_until(lock, wake);
            if (!m_running || m_read != read || m_stop)
                continue;
            if (std::chrono::steady_clock::now() >= m_deadline)
                fail("took over " + QByteArray::number(qlonglong(m_limit.count() / 1000)) + " s on one input: a hang");
            if (watchesProcessor && processTime() - m_processorStart > m_processorLimit)
                fail("took over " + QByteArray::number(qlonglong(m_processorLimit.count()))
                     + " ms of processor time on one input");
        }
    }

    // Called with m_mutex held, while the read is still running on another thread.
    [[noreturn]] void fail(const QByteArray &why)
    {
        std::fprintf(stderr, "\nfuzz: %s %s\n", qPrintable(m_label), why.constData());
        writeCurrentInput();
        std::fflush(stderr);
        // _Exit skips the destructors of statics. A normal exit would run ~HangWatch on this
        // thread, which would lock the mutex it already holds and join itself.
        std::_Exit(70);
    }

    std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_stop = false;
    bool m_running = false;
    quint64 m_read = 0;
    std::chrono::steady_clock::time_point m_deadline;
    std::chrono::milliseconds m_limit = kFuzzHangLimit;
    std::chrono::milliseconds m_processorLimit = std::chrono::milliseconds::max();
    std::chrono::nanoseconds m_processorStart{};
    QString m_label;
    // Declared last so that the mutex, the condition and the flags are initialised before the
    // thread starts using them.
    std::thread m_thread;
};

// Generic words of text formats, for readers that name none of their own.
const QList<QByteArray> &genericTokens()
{
    static const QList<QByteArray> tokens{"\n", "\r\n", ":", ";", ",", "\"", "'", "\\", "<", ">", "</", "/>", "{",
                                          "}", "[", "]", "(", ")", "*", "**", "_", "`", "#", "&", "&#", "&amp;", "=",
                                          "%", "%00", "\\u0000", "\\ud800", "-->", "<v ", "null", "true", "0", "-1"};
    return tokens;
}

const QList<QByteArray> &hugeNumbers()
{
    // Mostly values just past a limit: 9223372036854775808 is one more than a signed 64-bit
    // integer holds, 4294967296 one more than an unsigned 32-bit one, and 1e309 is too large for a
    // double.
    static const QList<QByteArray> numbers{"99999999999999999999999999", "-9223372036854775809",
                                           "9223372036854775808",        "18446744073709551616",
                                           "4294967296",                 "2147483648",
                                           "-2147483649",                "1e309",
                                           "-1e309",                     "1e-400",
                                           "NaN",                        "-0",
                                           "0x7fffffffffffffff",         "000000000000000000000000000001"};
    return numbers;
}

const QList<QByteArray> &invalidUtf8()
{
    static const QList<QByteArray> sequences{"\xC3", "\xFF", "\xFE", "\xC0\x80", "\xED\xA0\x80", "\xED\xBF\xBF",
                                             "\xF4\x90\x80\x80", "\xE2\x82", "\xF0\x9F\x98", "\x80\x80\x80", "\xEF\xBB\xBF"};
    return sequences;
}

QByteArray pick(const QList<QByteArray> &list, FuzzRandom &random)
{
    // An empty list gives an empty array, which turns the insertion of a word into no change.
    return list.isEmpty() ? QByteArray() : list[qsizetype(random.below(quint64(list.size())))];
}

qsizetype position(const QByteArray &input, FuzzRandom &random)
{
    // The end counts as a position: for 10 bytes the result is 0 to 10, where 10 appends. An empty
    // input gives 0.
    return qsizetype(random.below(quint64(input.size()) + 1));
}

// A span [start, start + length) of the input, at most `longest` long.
std::pair<qsizetype, qsizetype> span(const QByteArray &input, qsizetype longest, FuzzRandom &random)
{
    // The start may be the very end, which leaves an empty span. With 10 bytes, a longest of 4 and
    // a start of 8, the length is 0 to 2.
    const qsizetype start = qsizetype(random.below(quint64(input.size()) + 1));
    const qsizetype length = qsizetype(random.below(quint64(std::min(longest, input.size() - start)) + 1));
    return {start, length};
}

// Whether a repeat, a nesting or a long line is made thousands long: seldom, as such an input costs a hundred small
// ones, yet often enough to find what is quadratic in them.
bool large(FuzzRandom &random)
{
    return random.chance(16);
}

// Changes the input in place by one of 16 equally likely draws; bit flips and inserted words have
// two each, so they come up twice as often as the others. An earlier step may have emptied the
// input, so each case has to cope with that.
void mutateOnce(QByteArray &input, const QList<QByteArray> &corpus, const QList<QByteArray> &tokens,
                FuzzRandom &random)
{
    // A reader with words of its own still gets the generic ones one time in four.
    const QList<QByteArray> &words = tokens.isEmpty() || random.chance(4) ? genericTokens() : tokens;
    switch (random.below(16)) {
    case 0: // a bit flipped
    case 1:
        if (!input.isEmpty())
            input[qsizetype(random.below(quint64(input.size())))] ^= char(1 << random.below(8));
        break;
    case 2: { // a byte set to a value readers often treat specially
        // The length is given because the first byte is NUL, which would otherwise end the string.
        static const QByteArray special("\x00\xff\x7f\x80\n\r\t \"\\<>{}[]:;,#*&", 22);
        if (!input.isEmpty())
            input[qsizetype(random.below(quint64(input.size())))] =
                random.chance(2) ? char(random.below(256)) : special[qsizetype(random.below(quint64(special.size())))];
        break;
    }
    case 3: { // random bytes inserted
        QByteArray bytes;
        for (quint64 n = random.below(8) + 1; n > 0; --n)
            bytes += char(random.below(256));
        input.insert(position(input, random), bytes);
        break;
    }
    case 4: // a word of the format inserted
    case 5:
        input.insert(position(input, random), pick(words, random));
        break;
    case 6: { // a splice: a span of another input inserted, or the tail replaced by another input's
        const QByteArray other = pick(corpus, random);
        const auto [start, length] = span(other, 4096, random);
        // The insertion is held to the span's 4096 bytes; the other branch ignores the length and
        // takes the rest of the other input.
        if (random.chance(2))
            input.insert(position(input, random), other.mid(start, length));
        else
            input = input.left(position(input, random)) + other.mid(start);
        break;
    }
    case 7: // truncated
        input.truncate(position(input, random));
        break;
    case 8: { // a span erased
        const auto [start, length] = span(input, 256, random);
        input.remove(start, length);
        break;
    }
    case 9: { // a span repeated, a few times or thousands
        const auto [start, length] = span(input, 64, random);
        const qsizetype times = large(random) ? qsizetype(random.below(20000)) + 2 : qsizetype(random.below(8)) + 2;
        // The cap keeps the added bytes within kMaxMutatedInput: a span of 64 is repeated at most
        // 4096 times. An empty span would divide by zero without the max.
        input.insert(start, input.mid(start, length).repeated(std::min(times, kMaxMutatedInput / std::max<qsizetype>(1, length))));
        break;
    }
    case 10: { // a huge, negative or malformed number, in place of a run of digits or inserted
        // The search goes forward from a random place, which may lie inside a number: from offset
        // 2 of "2025" only "25" is replaced.
        qsizetype start = position(input, random);
        while (start < input.size() && !(input[start] >= '0' && input[start] <= '9'))
            ++start;
        qsizetype end = start;
        while (end < input.size() && input[end] >= '0' && input[end] <= '9')
            ++end;
        // No digit follows, so the number is inserted at a fresh position and replaces nothing.
        if (start == input.size())
            start = end = position(input, random);
        input.replace(start, end - start, pick(hugeNumbers(), random));
        break;
    }
    case 11: { // deep nesting: an opening word repeated thousands of times
        const QByteArray opening = pick(words, random);
        // Either 1000 to 40999 copies or 10 to 309, again capped by size: a 14-byte word stops at
        // 18724.
        const qsizetype times = large(random) ? qsizetype(random.below(40000)) + 1000 : qsizetype(random.below(300)) + 10;
        input.insert(position(input, random),
                     opening.repeated(std::min(times, kMaxMutatedInput / std::max<qsizetype>(1, opening.size()))));
        break;
    }
    case 12: // invalid UTF-8
        input.insert(position(input, random), pick(invalidUtf8(), random));
        break;
    case 13: { // NUL bytes, inserted or in place of a byte
        const qsizetype at = position(input, random);
        // A position at the end has no byte to overwrite, so NULs are inserted there.
        if (at < input.size() && random.chance(2))
            input[at] = '\0';
        else
            input.insert(at, QByteArray(qsizetype(random.below(4)) + 1, '\0'));
        break;
    }
    case 14: { // a long line: one character repeated with no line break
        static const QByteArray fill(" \tax<*_\\#[(&-0\"", 15);
        const char c = fill[qsizetype(random.below(quint64(fill.size())))];
        const qsizetype length = large(random) ? qsizetype(random.below(200000)) + 10000 : qsizetype(random.below(2000)) + 100;
        input.insert(position(input, random), QByteArray(length, c));
        break;
    }
    case 15: { // line breaks removed from a span, joining its lines
        const auto [start, length] = span(input, 1 << 16, random);
        QByteArray middle = input.mid(start, length);
        // Each break becomes one space, so the length stays the same and "\r\n" leaves two spaces.
        middle.replace('\n', ' ').replace('\r', ' ');
        input.replace(start, length, middle);
        break;
    }
    default:
        break;
    }
}

} // namespace fuzz_driver_detail

// Has to run before the first call of fuzzReaders(), which copies the list once. The returned
// count gives the macro a value to initialise a constant with, and that initialisation is what
// makes the call.
int registerFuzzReader(const char *id, FuzzReader (*make)())
{
    fuzz_driver_detail::registrations().append({id, make});
    return int(fuzz_driver_detail::registrations().size());
}

const QList<FuzzReader> &fuzzReaders()
{
    static const QList<FuzzReader> readers = [] {
        QList<fuzz_driver_detail::Registration> sorted = fuzz_driver_detail::registrations();
        // Registration order depends on how the source files are initialised; sorting by id makes
        // it the same in each build.
        std::sort(sorted.begin(), sorted.end(),
                  [](const auto &a, const auto &b) { return qstrcmp(a.id, b.id) < 0; });
        QList<FuzzReader> made;
        for (const fuzz_driver_detail::Registration &registration : std::as_const(sorted)) {
            FuzzReader reader = registration.make();
            // The id must be a C++ identifier, while the cases folder uses hyphens: calendar_file
            // becomes calendar-file.
            reader.name = QString::fromLatin1(registration.id).replace(u'_', u'-');
            made << std::move(reader);
        }
        return made;
    }();
    return readers;
}

quint64 FuzzRandom::next()
{
    // The state moves by a fixed odd step and the lines below only mix a copy of it. Unsigned
    // overflow wraps by definition, so the sequence does not depend on the platform.
    quint64 z = (m_state += 0x9E3779B97F4A7C15ULL);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
    return z ^ (z >> 31);
}

QByteArray mutate(const QByteArray &input, const QList<QByteArray> &corpus, const QList<QByteArray> &tokens,
                  FuzzRandom &random)
{
    QByteArray out = input;
    for (quint64 n = random.below(4) + 1; n > 0; --n)
        fuzz_driver_detail::mutateOnce(out, corpus, tokens, random);
    // Cut only after the last change, so the array may be longer than the limit in between.
    out.truncate(kMaxMutatedInput);
    return out;
}

QStringList keptCaseFolders()
{
    return QDir(fuzz_driver_detail::casesRoot()).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
}

// Files come in name order, and one that cannot be opened is left out. An inflated file keeps its
// full name, such as "slow-nested.bin.gz", which is the key `expected` uses.
QList<std::pair<QString, QByteArray>> keptCases(const QString &reader)
{
    QList<std::pair<QString, QByteArray>> cases;
    const QDir folder(fuzz_driver_detail::casesRoot() + u'/' + reader);
    for (const QFileInfo &info : folder.entryInfoList(QDir::Files, QDir::Name)) {
        QFile file(info.filePath());
        if (!file.open(QIODevice::ReadOnly))
            continue;
        QByteArray data = file.readAll();
        if (info.suffix() == u"gz"_s)
            data = fuzz_driver_detail::inflatedGzip(data);
        cases.append({info.fileName(), data});
    }
    return cases;
}

std::chrono::nanoseconds processorTime()
{
    return fuzz_driver_detail::processTime();
}

qint64 bytesRead()
{
    QFile io(u"/proc/self/io"_s);
    if (!io.open(QIODevice::ReadOnly))
        return -1;
    // Read whole: the kernel's files give no size, so QFile takes them as at their end from the start.
    for (const QByteArray &line : io.readAll().split('\n')) {
        if (line.startsWith("rchar:")) {
            bool ok = false;
            // Skips the six characters of "rchar:" and the blanks around the number.
            const qint64 value = line.mid(6).trimmed().toLongLong(&ok);
            return ok ? value : -1;
        }
    }
    return -1;
}

// The read runs on the calling thread while HangWatch looks on from its own. The crash record, the
// path and the watch each hold a single read, so calls must not overlap or nest.
QString runGuarded(const FuzzReader &reader, const QString &label, const QByteArray &input,
                   std::chrono::milliseconds limit, std::chrono::milliseconds processorLimit)
{
    using namespace fuzz_driver_detail;
    installCrashReport();
    CurrentInput &current = currentInput();
    static QString pathReader;
    // The path changes only with the reader, so thousands of inputs in a row do not encode it or
    // make the folder again.
    if (pathReader != reader.name) {
        pathReader = reader.name;
        const QByteArray path = QFile::encodeName(artifactsFolder() + u'/' + reader.name + u"-failed.bin"_s);
        qstrncpy(current.path, path.constData(), sizeof current.path);
    }
    // Set before the watch is armed, so that whatever ends the read finds its input in place.
    current.data = input.constData();
    current.size = input.size();
    HangWatch::instance().begin(reader.name + u' ' + label, limit, processorLimit);
    const QString result = reader.read(input);
    HangWatch::instance().end();
    // Cleared so that a crash after the read is not blamed on this input, whose memory may be gone
    // by then.
    current.data = nullptr;
    current.size = 0;
    return result;
}

} // namespace pelko::fuzz
