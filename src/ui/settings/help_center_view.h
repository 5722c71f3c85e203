#pragma once
// The help centre sheet: the support address with a copy button and the way to the feedback form, the frequently
// asked questions whose answers open in place (any number at once), and the keyboard shortcuts of the menus. Its
// two pieces of state, the open answers and the "Copied" moment, start afresh with every presentation.
#include "ui/settings/sheet_parts.h"
#include "core/clock.h"

#include <QList>
#include <QSet>
#include <QString>
#include <functional>
#include <memory>

class QAbstractButton;

namespace pelko {

class SheetScrollArea;
class SheetHeader;
class SheetSymbol;
class SheetText;
class SpringAnimation;
class StyledButton;

class HelpCenterView : public SheetPage
{
    Q_OBJECT
public:
    static constexpr QSize kSize{600, 700};
    static constexpr Milliseconds kCopiedDuration{1600};

    struct QA {
        QString q;
        QString a;
    };
    struct Shortcut {
        QString keys;
        QString action;
    };

    // The questions and answers in the in-app language, in order.
    static QList<QA> faq();
    // The menus' keys as the menus show them, with what they do.
    static QList<Shortcut> shortcuts();
    // Where recordings' audio stays on this computer.
    static QString recordingsFolder();
    // The group headings as shown: upper-cased by the in-app language's locale.
    static QString shownHeading(const QString &heading);

    HelpCenterView(std::function<void()> onFeedback, std::function<void()> onClose, QWidget *parent = nullptr);
    ~HelpCenterView() override;

    // Opens a closed answer, closes an open one; the others stay as they are.
    void toggle(int index);
    bool isOpen(int index) const { return m_open.contains(index); }
    // Puts the support address alone on the clipboard as plain text; the button reads "Copied" for a moment.
    void copyAddress();
    bool copied() const { return m_copied; }

    SheetHeader *header() const { return m_header; }
    StyledButton *copyButton() const { return m_copyButton; }
    QAbstractButton *feedbackButton() const { return m_feedbackButton; }
    QAbstractButton *questionButton(int index) const;
    SheetText *answerLabel(int index) const;
    QList<SheetText *> headings() const { return m_headings; }
    QWidget *faqCard() const { return m_faqCard; }
    QWidget *shortcutCard() const { return m_shortcutCard; }
    SheetScrollArea *scrollArea() const { return m_scroll; }

protected:

private:
    struct Entry {
        QAbstractButton *question = nullptr;
        SheetText *answer = nullptr;
        SheetSymbol *chevron = nullptr;
        SpringAnimation *motion = nullptr;
    };

    QWidget *makeGroup(const QString &heading, int headingGap, QWidget *card);
    QWidget *makeContactCard();
    QWidget *makeFaqCard();
    QWidget *makeShortcutCard();
    void setCopied(bool copied);

    std::function<void()> m_onFeedback;
    QSet<int> m_open;
    bool m_copied = false;
    SheetHeader *m_header;
    SheetScrollArea *m_scroll;
    StyledButton *m_copyButton = nullptr;
    QAbstractButton *m_feedbackButton = nullptr;
    QWidget *m_faqCard = nullptr;
    QWidget *m_shortcutCard = nullptr;
    QList<SheetText *> m_headings;
    QList<Entry> m_entries;
    // Every copy schedules its own return to "Copy"; none is cancelled by a later copy.
    std::vector<std::unique_ptr<ScheduledCall>> m_copyResets;
};

} // namespace pelko
