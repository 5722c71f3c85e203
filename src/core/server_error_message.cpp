#include "core/server_error_message.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <QStringDecoder>

using namespace Qt::StringLiterals;

namespace pelko {

namespace server_error_message_detail {

constexpr qsizetype kErrorTextBytes = 300;

// Whether the bytes are well-formed UTF-8 as a whole.
bool isValidUtf8(const QByteArray &bytes)
{
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    [[maybe_unused]] const QString text = decoder.decode(bytes);
    return !decoder.hasError();
}

// The bytes without a last character that is cut short: UTF-8 tells from its lead byte how long a character is.
QByteArray withoutCutCharacter(const QByteArray &bytes)
{
    for (qsizetype back = 1; back <= 3 && back <= bytes.size(); ++back) {
        const auto byte = uchar(bytes.at(bytes.size() - back));
        if ((byte & 0xC0) == 0x80)
            continue; // a continuation byte: the lead byte lies further back
        const qsizetype length = byte >= 0xF0 ? 4 : byte >= 0xE0 ? 3 : byte >= 0xC0 ? 2 : 1;
        return length > back ? bytes.left(bytes.size() - back) : bytes;
    }
    return bytes;
}

} // namespace server_error_message_detail

QString serverErrorMessage(const QByteArray &body)
{
    namespace detail = server_error_message_detail;
    const QJsonDocument document = QJsonDocument::fromJson(body);
    if (document.isObject()) {
        const QJsonObject object = document.object();
        const QJsonValue nested = object.value(u"error"_s).toObject().value(u"message"_s);
        if (nested.isString())
            return nested.toString();
        if (object.value(u"message"_s).isString())
            return object.value(u"message"_s).toString();
        if (object.value(u"error"_s).isString())
            return object.value(u"error"_s).toString();
    }
    QByteArray head = body.left(detail::kErrorTextBytes);
    // A cut through the middle of a character gives up only that character, not the whole text.
    if (!detail::isValidUtf8(head))
        head = detail::withoutCutCharacter(head);
    return detail::isValidUtf8(head) ? QString::fromUtf8(head) : QString();
}

} // namespace pelko
