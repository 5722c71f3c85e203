#pragma once
// The interface of the PDF module (QtPdf, PDFium), loaded the first time a PDF is read (core/module_loader.h); the
// module is built from platform/pdf_module/. QtPdf is a large library with an image codec of its own, which nothing on
// the first window needs.
#include <QByteArray>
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

} // namespace pelko
