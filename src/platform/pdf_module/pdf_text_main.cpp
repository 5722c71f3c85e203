// The page-text program (PdfTextProgram in platform/pdf_module.h): opens a PDF through the PDF module and writes
// the text of its pages to standard output. It runs in a process of its own because a damaged file can keep QtPdf
// inside one call for minutes, which nothing in a process can interrupt; its caller kills it when it stops waiting.
// Like a module, it links Qt Core only and loads the module it is given; it never links the program's code.
#include "platform/pdf_module.h"

#include <QCoreApplication>
#include <QDataStream>
#include <QFile>
#include <QLibrary>
#include <cstdio>
#include <memory>

int main(int argc, char **argv)
{
    const QCoreApplication application(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    if (arguments.size() != 3)
        return pelko::PdfTextProgram::kUnreadable;
    QLibrary library(arguments.at(1));
    using Entry = void *(*)();
    const auto entry = library.load() ? reinterpret_cast<Entry>(library.resolve("pelko_module")) : nullptr;
    auto *module = entry ? static_cast<pelko::PdfModule *>(entry()) : nullptr;
    if (!module) {
        std::fprintf(stderr, "pelko-pdf-text: %s\n", qPrintable(library.errorString()));
        return pelko::PdfTextProgram::kUnreadable;
    }
    const std::unique_ptr<pelko::PdfModule::Document> document = module->openFile(arguments.at(2));
    if (!document)
        return pelko::PdfTextProgram::kUnreadable;
    QFile output;
    if (!output.open(stdout, QIODevice::WriteOnly))
        return pelko::PdfTextProgram::kUnreadable;
    QDataStream stream(&output);
    stream.setVersion(pelko::PdfTextProgram::kStreamVersion);
    const int pages = document->pageCount();
    stream << qint32(pages);
    for (int page = 0; page < pages; ++page)
        stream << document->pageText(page);
    output.flush();
    return stream.status() == QDataStream::Ok && output.error() == QFileDevice::NoError
               ? pelko::PdfTextProgram::kRead
               : pelko::PdfTextProgram::kUnreadable;
}
