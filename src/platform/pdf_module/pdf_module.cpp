// The PDF module: everything that calls QtPdf, built as a module of its own (see core/module_loader.h).
#include "platform/pdf_module.h"

#include <QBuffer>
#include <QPdfDocument>
#include <QPdfSelection>

namespace pelko::pdf_module_detail {

class Document final : public PdfModule::Document
{
public:
    // The document reads from the buffer for as long as it is open.
    explicit Document(const QByteArray &data) : m_bytes(data), m_buffer(&m_bytes) {}
    Document() = default;

    bool open(const QString &path) { return m_document.load(path) == QPdfDocument::Error::None && ready(); }
    bool open()
    {
        if (!m_buffer.open(QIODevice::ReadOnly))
            return false;
        // A buffer is a random-access device, so the document loads before load() returns.
        m_document.load(&m_buffer);
        return ready();
    }

    int pageCount() const override { return m_document.pageCount(); }
    QSizeF pagePointSize(int page) const override { return m_document.pagePointSize(page); }
    QImage render(int page, QSize pixels) override { return m_document.render(page, pixels); }
    QString pageText(int page) const override { return m_document.getAllText(page).text(); }

private:
    // Qt marks a well-formed document without pages as failed but names no error; it opens, with nothing to read.
    bool ready() const
    {
        if (m_document.status() == QPdfDocument::Status::Ready)
            return true;
        return m_document.status() == QPdfDocument::Status::Error && m_document.error() == QPdfDocument::Error::None
               && m_document.pageCount() == 0;
    }

    QByteArray m_bytes;
    QBuffer m_buffer;
    mutable QPdfDocument m_document;
};

class Module final : public PdfModule
{
public:
    std::unique_ptr<PdfModule::Document> openFile(const QString &path) override
    {
        auto document = std::make_unique<pdf_module_detail::Document>();
        return document->open(path) ? std::move(document) : nullptr;
    }
    std::unique_ptr<PdfModule::Document> openData(const QByteArray &data) override
    {
        auto document = std::make_unique<pdf_module_detail::Document>(data);
        return document->open() ? std::move(document) : nullptr;
    }
};

} // namespace pelko::pdf_module_detail

extern "C" Q_DECL_EXPORT void *pelko_module()
{
    static pelko::pdf_module_detail::Module module;
    return static_cast<pelko::PdfModule *>(&module);
}
