#include "platform/pdf_text_reader.h"

#include "core/module_loader.h"
#include "platform/pdf_module.h"

#include <QByteArray>
#include <QDataStream>
#include <QLoggingCategory>
#include <QProcess>

Q_LOGGING_CATEGORY(lcPdfText, "pelko.pdf")

namespace pelko {

namespace pdf_text_reader_detail {

// How often the wait for the program looks at the tokens that end it.
constexpr int kCancelPollMs = 50;

std::expected<QStringList, PdfTextReader::Failure> decoded(const QByteArray &output)
{
    QDataStream stream(output);
    stream.setVersion(PdfTextProgram::kStreamVersion);
    qint32 count = -1;
    stream >> count;
    if (stream.status() != QDataStream::Ok || count < 0)
        return std::unexpected(PdfTextReader::Failure::unreadable);
    QStringList pages;
    for (qint32 page = 0; page < count; ++page) {
        QString text;
        stream >> text;
        if (stream.status() != QDataStream::Ok)
            return std::unexpected(PdfTextReader::Failure::unreadable);
        pages.append(std::move(text));
    }
    return pages;
}

} // namespace pdf_text_reader_detail

std::expected<QStringList, PdfTextReader::Failure> PdfTextReader::pageTexts(const QString &path,
                                                                              const CancelToken &stop)
{
    namespace detail = pdf_text_reader_detail;
    if (stop.isCancelled())
        return std::unexpected(Failure::stopped);
    const QString name = QString::fromLatin1(PdfTextProgram::kName);
    QProcess process;
    process.setProgram(ModuleLoader::programPath(name));
    process.setArguments({ModuleLoader::modulePath(QString::fromLatin1(PdfModule::kModuleName)), path});
    // What QtPdf and the program say goes to the log as the program's own would.
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process.setStandardInputFile(QProcess::nullDevice());

    // The program is waited for with QProcess's own blocking waits, never with an event loop on this thread: the
    // read may still run when the application object is being destroyed (the program waits for its workers then),
    // and from that moment no event reaches an object any more, so a loop would never hear the program end. It
    // spun over the ended program's descriptors, and the program stayed a zombie, for as long as the process lived.
    const CancelToken &quit = CancelToken::applicationQuit();
    process.start();
    while (process.state() != QProcess::NotRunning) {
        if (stop.isCancelled() || quit.isCancelled()) {
            process.kill();
            process.waitForFinished(-1);
            return std::unexpected(Failure::stopped);
        }
        process.waitForFinished(detail::kCancelPollMs);
    }
    if (process.error() == QProcess::FailedToStart) {
        qCWarning(lcPdfText) << "the PDF text program did not start:" << process.errorString();
        return std::unexpected(Failure::unreadable);
    }
    if (stop.isCancelled())
        return std::unexpected(Failure::stopped);
    QByteArray output = process.readAllStandardOutput();
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != PdfTextProgram::kRead)
        return std::unexpected(Failure::unreadable);
    return detail::decoded(output);
}

} // namespace pelko
