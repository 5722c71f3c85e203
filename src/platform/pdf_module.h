#pragma once
// The interface of the PDF module (QtPdf, PDFium), loaded the first time a PDF is read (core/module_loader.h); the
// module is built from platform/pdf_module/. QtPdf is a large library with an image codec of its own, which nothing on
// the first window needs.
#include <QByteArray>
#include <QDataStream>
#include <QImage>
#include <QSize>
#include <QSizeF>
#include <QString>
#include <memory>

namespace pelko {

class PdfModule
{
public:
    static constexpr const char *kModuleName = "pdf";

    // An opened document.
    class Document
    {
    public:
        virtual ~Document() = default;
        virtual int pageCount() const = 0;
        virtual QSizeF pagePointSize(int page) const = 0;
        // The page drawn at `pixels`; a null image when it cannot be drawn.
        virtual QImage render(int page, QSize pixels) = 0;
        virtual QString pageText(int page) const = 0;
    };

    virtual ~PdfModule() = default;
    // Nothing when the file or the bytes are not a PDF that opens (broken, or locked with a password).
    virtual std::unique_ptr<Document> openFile(const QString &path) = 0;
    virtual std::unique_ptr<Document> openData(const QByteArray &data) = 0;
};

// The page-text program beside the modules (`pelko-pdf-text <module file> <PDF file>`, built from
// platform/pdf_module/pdf_text_main.cpp): reads the text of every page of a PDF through the module in a process of
// its own, which its caller can end (platform/pdf_text_reader.h). On standard output, in QDataStream's format of
// kStreamVersion: the page count (qint32), then each page's text (QString), one page at a time.
struct PdfTextProgram {
    static constexpr const char *kName = "pdf-text";
    static constexpr QDataStream::Version kStreamVersion = QDataStream::Qt_6_4;
    // The exit code once every page is written; any other ending (the module missing, the file not opening, a
    // crash) is a document that cannot be read.
    static constexpr int kRead = 0;
    static constexpr int kUnreadable = 1;
};

} // namespace pelko
