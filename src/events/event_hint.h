#pragma once
// The one-line hint about the user's most urgent events beside the today page's ask card. The language model
// writes the line at most once a day (the "pelko-chat" route, usage "hint"); the line is kept per day and
// language and checked against the current events every time it is drawn, and a line built here from the same
// events stands in whenever it does not fit. Also the upcoming items it is made from and their compact JSON
// context for the model. One per process; main thread.
#include "core/date.h"
#include "events/event_records.h"

#include <QCoroTask>
#include <QList>
#include <QMetaType>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>
#include <optional>

namespace pelko {

class EventHint : public QObject
{
    Q_OBJECT
public:
    static constexpr auto kStoredKey = "home.eventHint";
    // User-perceived characters a model line may have.
    static constexpr qsizetype kMaxLineLength = 120;
    static constexpr int kMaxTokens = 120;
    static constexpr double kTemperature = 0.5;
    // Items written into the JSON context.
    static constexpr qsizetype kContextItems = 5;

    // One upcoming event.
    struct Item {
        StudyEvent event;
        Date due;
        // Calendar days from today to the due day: 0 today, negative overdue.
        qint64 daysLeft = 0;
        bool operator==(const Item &) const = default;
    };

    // The line kept for a day and language; an empty line marks a day whose request failed for good.
    struct Stored {
        QString day;
        QString lang;
        QString line;
        QStringList ids;
        bool operator==(const Stored &) const = default;

        QByteArray encoded() const;
        static std::optional<Stored> decode(const QByteArray &data);
    };

    struct Display {
        QString text;
        // The text is about events (there are items).
        bool isEvent = false;
        // The first item is due today or overdue.
        bool urgent = false;
    };

    static EventHint &shared();
    // Reads the stored line; undecodable data counts as none.
    explicit EventHint(QObject *parent = nullptr);

    // The rows not done and with a due day from three days ago to seven days ahead, earliest due first (stable).
    static QList<Item> items(const QList<StudyEvent> &rows, const QSet<QString> &done, Date now = Date::now());
    // "yyyy-MM-dd" of the date's day in the current zone.
    static QString dayKey(Date date);
    // The first five items as compact JSON with sorted keys, with today's day key and weekday, in English.
    static QString contextJSON(const QList<Item> &items, Date now = Date::now());

    const std::optional<Stored> &stored() const { return m_stored; }
    bool tried() const { return m_tried; }

    // What the line shows now.
    Display display(const QList<Item> &items, Date now = Date::now()) const;
    // Starts the day's request when signed in, with items, none tried in this process and none kept for today.
    void refresh(const QList<Item> &items, bool signedIn);
    // The line made from the first item (and the count of the others); empty without items.
    static QString localLine(const QList<Item> &items);
    // Keeps the value and writes it to the user defaults.
    void apply(const Stored &stored);

    // The language code of the in-app language's locale ("en", "zh", "ja", ...).
    static QString languageCode();
    // That locale's English display name, as written into the prompt.
    static QString languageName();
    static QString systemPrompt();
    // The stored value a reply gives: its line and the ids of `items` it names when the line is usable, else an
    // empty line and no ids.
    static Stored storedForReply(const QString &reply, const QList<Item> &items, const QString &day,
                                 const QString &lang);

Q_SIGNALS:
    void storedChanged();

private:
    QCoro::Task<> request(QString day, QString lang, QString json, QList<Item> items);

    std::optional<Stored> m_stored;
    bool m_tried = false;
};

} // namespace pelko

Q_DECLARE_METATYPE(pelko::EventHint::Item)
