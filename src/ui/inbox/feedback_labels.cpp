/*
 * Builds the short version labels of a report and decides whether clipboard contents count as a
 * picture. The overloads without arguments fetch the build's values or the clipboard and pass them
 * to the ones that hold the logic. For the clipboard, local files are judged first, and the order
 * of the offered formats matters only when there are none.
 */
#include "ui/inbox/feedback_labels.h"

#include "core/build_version.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QMimeDatabase>
#include <QMimeType>
#include <QSysInfo>
#include <QUrl>

using namespace Qt::StringLiterals;

namespace pelko {

namespace feedback_labels_detail {

constexpr qsizetype kLabelLength = 40;

bool isImageFormat(const QString &format)
{
    return format == u"image/png"_s || format == u"image/tiff"_s || format == u"image/jpeg"_s
        || format == u"image/heic"_s;
}

bool isTextFormat(const QString &format)
{
    // "text/plain;charset=utf-8" is plain text as well.
    const QString type = format.section(u';', 0, 0).trimmed();
    return type == u"text/plain"_s || type == u"text/rtf"_s || type == u"application/rtf"_s
        || type == u"text/html"_s;
}

} // namespace feedback_labels_detail

QString feedbackAppVersion(const QString &version, const QString &build)
{
    QString label = version.isEmpty() ? u"1.0"_s : version;
    if (!build.isEmpty())
        label += u" ("_s + build + u')';
    // Cut after the build is added, so a very long version loses the end of its build number
    // first.
    return label.left(feedback_labels_detail::kLabelLength);
}

QString feedbackAppVersion()
{
    return feedbackAppVersion(builtVersionText(), builtBuildNumberText());
}

QString feedbackOSVersion()
{
    return QSysInfo::prettyProductName().left(feedback_labels_detail::kLabelLength);
}

bool pasteboardHasImage(const QMimeData *data)
{
    if (!data)
        return false;
    const QList<QUrl> urls = data->urls();
    bool hasFile = false;
    for (const QUrl &url : urls) {
        if (!url.isLocalFile())
            continue;
        hasFile = true;
        if (QMimeDatabase().mimeTypeForFile(url.toLocalFile()).name().startsWith(u"image/"_s))
            return true;
    }
    // Local files that are no pictures settle the answer, even when image data is offered beside
    // them.
    if (hasFile)
        return false;
    const QStringList formats = data->formats();
    // The value -1 means not found. The formats text/html, image/png give image 1 and text 0, so
    // no picture; in the reverse order the image comes first and counts.
    qsizetype firstImage = -1;
    qsizetype firstText = -1;
    for (qsizetype i = 0; i < formats.size(); ++i) {
        if (firstImage < 0 && feedback_labels_detail::isImageFormat(formats.at(i)))
            firstImage = i;
        if (firstText < 0 && feedback_labels_detail::isTextFormat(formats.at(i)))
            firstText = i;
    }
    if (firstImage < 0)
        return false;
    return firstText < 0 || firstImage < firstText;
}

bool pasteboardHasImage()
{
    return pasteboardHasImage(QGuiApplication::clipboard()->mimeData());
}

} // namespace pelko
