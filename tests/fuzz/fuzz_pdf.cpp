// PDF documents a user imports, read for the text of their pages as the processing step reads them: by the page-text
// program, which is ended when the read passes its time limit.
#include "core/clock.h"
#include "fuzz/fuzz_driver.h"
#include "import/document_parse_error.h"
#include "processing/processing_coordinator.h"
#include "support/pdf_fixture.h"

#include <QCoreApplication>
#include <QCoroTask>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QHash>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <memory>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace pelko::fuzz::pdf_detail {

// A document that keeps QtPdf busy longer ends as the timed-out read it is. The limit counts the processor time of
// the page-text program, not the clock (see read()): the slow case takes 2.9 s of it on a quiet machine and over
// 6 s on one that runs at half its speed (a shared virtual machine does, at times), the damaged one minutes.
constexpr std::chrono::milliseconds kReadLimit{15'000};
// The clock's guard against a hang: the read's processor time stretches on the clock of a busy machine.
constexpr std::chrono::milliseconds kWallLimit = kReadLimit * 5;
// How often the page-text programs' processor time is carried over to the read's clock.
constexpr std::chrono::milliseconds kClockStep{50};

// The processor time each page-text program this process started has used so far, by process id (an ended one
// counts until it is reaped). Only this process's children are looked at: the test program's own processor time
// is held to a limit too.
QHash<qint64, std::chrono::milliseconds> readingPrograms()
{
    static const long ticksPerSecond = sysconf(_SC_CLK_TCK);
    QHash<qint64, std::chrono::milliseconds> programs;
    for (const QString &thread : QDir(u"/proc/self/task"_s).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile children(u"/proc/self/task/"_s + thread + u"/children"_s);
        if (!children.open(QIODevice::ReadOnly))
            continue;
        for (const QByteArray &child : children.readAll().split(' ')) {
            if (child.trimmed().isEmpty())
                continue;
            QFile stat(u"/proc/"_s + QString::fromLatin1(child.trimmed()) + u"/stat"_s);
            if (!stat.open(QIODevice::ReadOnly))
                continue;
            // "pid (name) state ppid ... utime stime ...": the name may hold spaces and brackets, so it ends at the
            // last ')'; utime and stime are the 14th and 15th fields.
            const QByteArray line = stat.readAll();
            const qsizetype open = line.indexOf('(');
            const qsizetype close = line.lastIndexOf(')');
            if (open < 0 || close < open || line.mid(open + 1, close - open - 1) != "pelko-pdf-text")
                continue;
            const QList<QByteArray> rest = line.mid(close + 2).split(' ');
            if (rest.size() < 13)
                continue;
            const qint64 ticks = rest.at(11).toLongLong() + rest.at(12).toLongLong();
            programs.insert(child.trimmed().toLongLong(), std::chrono::milliseconds(ticks * 1000 / ticksPerSecond));
        }
    }
    return programs;
}

QString read(const QByteArray &input)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(u"input.pdf"_s);
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(input) != input.size())
            return u"not written"_s;
    }
    // The read's limit runs on a clock that moves only as the page-text program works. On a busy machine the
    // program waits for a core as long as it works, so on the real clock a sound but slow document ran out of the
    // time that a damaged one must run out of, and the same input read differently from run to run.
    static const auto programClock = std::make_shared<ManualClock>();
    Clock::setShared(programClock);
    QCoro::Task<AsyncResult<QList<TranscriptSegment>, DocumentParseError>> reading =
        ProcessingCoordinator::readDocumentText(path, SourceKind::pdf, kReadLimit);
    // Kept from read to read: a program still ending from an earlier read adds only its last few milliseconds.
    static QHash<qint64, std::chrono::milliseconds> counted;
    while (!reading.isReady()) {
        QEventLoop step;
        QTimer::singleShot(kClockStep, &step, &QEventLoop::quit);
        step.exec();
        // Each program's time since it was last looked at.
        std::chrono::milliseconds worked{0};
        const QHash<qint64, std::chrono::milliseconds> now = readingPrograms();
        for (auto it = now.cbegin(); it != now.cend(); ++it)
            worked += std::max(it.value() - counted.value(it.key()), std::chrono::milliseconds(0));
        counted = now;
        if (worked > std::chrono::milliseconds(0))
            programClock->advance(worked);
    }
    Clock::setShared(nullptr);
    const auto result = QCoro::waitFor(std::move(reading));
    if (!result.value)
        return u"error %1"_s.arg(int(result.value.error()));
    return u"%1 segments"_s.arg(result.value->size());
}

} // namespace pelko::fuzz::pdf_detail

PELKO_FUZZ_READER(pdf)
{
    pelko::fuzz::FuzzReader reader;
    reader.seeds = {pelko::test::textPdf({"The first page speaks.", "Then the second (with a bracket\\))."}),
                    pelko::test::textPdf()};
    reader.tokens = {"obj\n", "endobj\n", "stream\n", "\nendstream", "<<", ">>", "[", "]", "/Type /Page ",
                     "/Kids [", " 0 R", "xref\n", "trailer\n", "startxref\n", "%%EOF\n", "/Length 999999999",
                     "/Filter /FlateDecode", "BT ", " ET", ") Tj", "/Count 2147483647"};
    reader.read = &pelko::fuzz::pdf_detail::read;
    // Each input starts the page-text program.
    reader.inputs = 200;
    // The damaged document runs into the read's time limit; the slow one is read whole.
    reader.expected = {
        {u"pdf-2MB-109s-open.pdf.gz"_s, u"error %1"_s.arg(int(pelko::DocumentParseError::timedOut))},
        {u"pdf-slow-8s.pdf.gz"_s, u"5 segments"_s},
    };
    // A read may take the whole of its own time limit, in the page-text program: the test program only waits for
    // it, under the default processor limit. On a busy machine that limit's processor time stretches on the clock,
    // which guards against a hang only.
    reader.keptLimit = pelko::fuzz::pdf_detail::kWallLimit;
    static_assert(pelko::fuzz::pdf_detail::kReadLimit * 4 < pelko::fuzz::pdf_detail::kWallLimit);
    return reader;
}
