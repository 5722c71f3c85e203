#pragma once
// One message of the maker's server as the inbox shows it: the list row (unread dot, title, kind and date, a short
// preview), the opened message (title, sender, the whole body) and the sender's round picture, with the three
// texts they share.
#include "core/calendar.h"
#include "core/date.h"
#include "notices/inbox_message.h"

#include <QHash>
#include <QImage>
#include <QObject>
#include <QSet>
#include <QUrl>
#include <QWidget>
#include <optional>

namespace pelko {

// "review", "feedback" and "custom" compared exactly; a custom message's own label as received (even empty),
// else "Custom"; anything else is a notice.
QString inboxKindLabel(const InboxMessage &message);
// Today the short time; this year month, day, hour and minute; before that year, month and day. In the locale of
// the in-app language, on `calendar` (the system's by default) relative to `now`.
QString inboxDateText(const InboxMessage &message, Date now, const Calendar &calendar);
QString inboxDateText(const InboxMessage &message);
// "AI" only for a sender type of exactly "ai"; everyone else is the administrator.
QString inboxSenderName(const InboxMessage &message);
// The body on one line: split at every white space, empty pieces dropped, joined with one space.
QString inboxPreviewText(const QString &body);
// The row's second line: the kind label, " · " and the date.
QString inboxKindAndDate(const InboxMessage &message);

// Sender pictures by address: each address is asked for at most once for the life of the process, through the
// network policy's manager; an answer that is no image counts as failed for good.
class InboxAvatarCache : public QObject
{
    Q_OBJECT
public:
    static constexpr qint64 kMaxBytes = 5 * 1024 * 1024;
    static InboxAvatarCache &shared();

    // The picture when it has arrived; starts the one load of `url` otherwise.
    std::optional<QImage> image(const QUrl &url);
    bool hasFailed(const QUrl &url) const { return m_failed.contains(url); }
    void resetForTesting();

Q_SIGNALS:
    void finished(const QUrl &url);

private:
    QHash<QUrl, QImage> m_images;
    QSet<QUrl> m_requested;
    QSet<QUrl> m_failed;
};

// The sender's picture in a circle of `size`: the remote picture filling it once loaded, the application's logo
// on a faint brand-coloured circle without an address, while loading and after a failure.
class InboxSenderAvatar : public QWidget
{
    Q_OBJECT
public:
    InboxSenderAvatar(const InboxMessage &message, qreal size, QWidget *parent = nullptr);

    // Whether the remote picture is what is drawn.
    bool showsPicture() const { return m_image.has_value(); }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void refresh();

    std::optional<QUrl> m_url;
    std::optional<QImage> m_image;
    qreal m_size;
};

class InboxInlineText;

// A one-point line across the full width in the primary colour at an opacity.
class InboxHairLine : public QWidget
{
    Q_OBJECT
public:
    InboxHairLine(qreal opacity, QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    qreal m_opacity;
};

class InboxRow : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kTitleLines = 2;
    static constexpr int kPreviewLines = 3;

    explicit InboxRow(const InboxMessage &message, QWidget *parent = nullptr);

    // Null for a read message.
    QWidget *unreadDot() const { return m_dot; }
    QString kindAndDateText() const { return m_kindAndDate; }
    // Null when the body is empty.
    InboxInlineText *preview() const { return m_preview; }

private:
    QWidget *m_dot = nullptr;
    QString m_kindAndDate;
    InboxInlineText *m_preview = nullptr;
};

class InboxDetailContent : public QWidget
{
    Q_OBJECT
public:
    explicit InboxDetailContent(const InboxMessage &message, QWidget *parent = nullptr);

    InboxSenderAvatar *avatar() const { return m_avatar; }

private:
    InboxSenderAvatar *m_avatar;
};

} // namespace pelko
