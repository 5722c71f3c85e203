#pragma once
// What a recording holds beyond its summary, drawn at the end of a library card's footer: notes, an AI chat,
// glossary terms, each a brand-tinted symbol with an optional count. Notes and chat are shortcuts that open the
// recording on that side-panel page; terms is information only. The row keeps its size; the footer's other
// content gives way first.
#include "ui/chat/chat_panel_state.h"

#include <QList>
#include <QWidget>
#include <functional>
#include <optional>

namespace pelko {

struct CardExtra {
    enum class Kind : quint8 { notes, chat, terms };

    Kind kind = Kind::notes;
    QString symbol;
    // Tooltip and accessibility text.
    QString text;
    std::optional<qint64> count;

    // "notes", "chat" or "terms": a card holds at most one extra of a kind.
    QString id() const;
    bool operator==(const CardExtra &) const = default;
};

class CardExtraIcons : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kSpacing = 12;
    static constexpr int kItemSpacing = 4;
    static constexpr QSize kSymbolFrame{17, 15};

    CardExtraIcons(const QList<CardExtra> &extras, std::function<void(ChatPanelState::Mode)> open,
                   QWidget *parent = nullptr);

    const QList<CardExtra> &extras() const { return m_extras; }
    // The item drawn for each extra, in order: a button for notes and chat, a plain view for terms.
    const QList<QWidget *> &items() const { return m_items; }

private:
    QList<CardExtra> m_extras;
    QList<QWidget *> m_items;
};

} // namespace pelko
