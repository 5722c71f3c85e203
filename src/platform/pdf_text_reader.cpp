#include "platform/pdf_text_reader.h"

#include "core/module_loader.h"
#include "platform/pdf_module.h"

#include <QByteArray>
#include <QDataStream>
#include <QEventLoop>
#include <QLoggingCategory>
#include <QMetaObject>
#include <QMutex>
#include <QMutexLocker>
#include <QProcess>
#include <memory>

Q_LOGGING_CATEGORY(lcPdfText, "pelko.pdf")

namespace pelko {

namespace pdf_text_reader_detail {

// Lets a cancel on any thread reach the program, which lives on the reader's thread, for as long as the reader
// waits for it.
struct Waker {
    QMutex mutex;
    QProcess *process = nullptr;
};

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

    QEventLoop loop;
    QByteArray output;
    bool ended = false;
    const auto end = [&] {
        ended = true;
        loop.quit();
    };
    QObject::connect(&process, &QProcess::readyReadStandardOutput, &loop,
                     [&] { output += process.readAllStandardOutput(); });
    QObject::connect(&process, &QProcess::finished, &loop, end);
    QObject::connect(&process, &QProcess::errorOccurred, &loop, [&](QProcess::ProcessError error) {
        if (error == QProcess::FailedToStart) {
            qCWarning(lcPdfText) << "the PDF text program did not start:" << process.errorString();
            end();
        }
    });
    process.start();
    const auto waker = std::make_shared<detail::Waker>();
    waker->process = &process;
    // Registered once the program runs: a cancel from now on, or one that came first, kills it.
    const quint64 callback = stop.onCancel([waker] {
        const QMutexLocker locker(&waker->mutex);
        if (waker->process)
            QMetaObject::invokeMethod(waker->process, &QProcess::kill, Qt::QueuedConnection);
    });
    if (!ended && process.state() != QProcess::NotRunning)
        loop.exec();
    stop.removeCallback(callback);
    {
        const QMutexLocker locker(&waker->mutex);
        waker->process = nullptr;
    }
    if (stop.isCancelled())
        return std::unexpected(Failure::stopped);
    output += process.readAllStandardOutput();
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != PdfTextProgram::kRead)
        return std::unexpected(Failure::unreadable);
    return detail::decoded(output);
}

} // namespace pelko
