/*
 * Two widgets show and steer the translation of one review set: a capsule with a toggle and
 * language menu, and a line for progress or failure. Neither stores translation state; both read
 * it from the ReviewTranslator by the set's id. A tap or menu choice only calls the translator,
 * whose signals then bring the widgets up to date through refresh(). Each works on the set last
 * given to it, so changed material has to come in through setSet().
 */
#include "ui/study/review_translate_controls.h"

#include "core/bilingual_text.h"
#include "processing/review_translator.h"
#include "ui/kit/symbol_icon.h"
#include "ui/kit/theme_colors.h"
#include "ui/onboarding/pelko_loader.h"
#include "ui/review/review_text_label.h"

#include <QAction>
#include <QActionGroup>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace pelko {

namespace review_translate_controls_detail {

// The size is fixed because refresh() centres the loader by arithmetic on the button's 34 points
// instead of through a layout.
QToolButton *plainToolButton(QWidget *parent, QSize size)
{
    auto *button = new QToolButton(parent);
    button->setAutoRaise(true);
    button->setFixedSize(size);
    button->setFocusPolicy(Qt::NoFocus);
    button->setCursor(Qt::PointingHandCursor);
    // No frame, no hover panel and no menu arrow: the capsule behind is the look.
    button->setStyleSheet(u"QToolButton { border: none; background: transparent; }"
                          "QToolButton::menu-indicator { image: none; width: 0; }"_s);
    return button;
}

} // namespace review_translate_controls_detail

using namespace review_translate_controls_detail;

ReviewTranslateMenu::ReviewTranslateMenu(const ReviewSet &set, ReviewTranslator &translator, bool practiceOnly,
                                         QWidget *parent)
    : QWidget(parent), m_set(set), m_translator(&translator), m_practiceOnly(practiceOnly),
      m_single(plainToolButton(this, QSize(34, 34))), m_toggle(plainToolButton(this, QSize(34, 34))),
      m_chevron(plainToolButton(this, QSize(20, 34))), m_menu(new QMenu(this)), m_loader(new PelkoLoader(14, this))
{
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    row->addWidget(m_single);
    row->addWidget(m_toggle);
    row->addWidget(m_chevron);
    // This gap is part of the capsule, since paintEvent() fills the whole widget: it keeps the
    // chevron off the rounded end.
    row->addSpacing(4);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // Both buttons open the same menu, which works because refresh() shows only one of them at a
    // time.
    m_single->setMenu(m_menu);
    m_single->setPopupMode(QToolButton::InstantPopup);
    m_chevron->setMenu(m_menu);
    m_chevron->setPopupMode(QToolButton::InstantPopup);
    m_single->setAccessibleName(bilingualText(u"翻译"_s, u"Translate"_s));
    m_toggle->setAccessibleName(bilingualText(u"翻译"_s, u"Translate"_s));
    m_chevron->setAccessibleName(bilingualText(u"翻译成"_s, u"Translate to"_s));
    // The loader lies on top of the icon button, so clicks on it must fall through to the button.
    m_loader->setAttribute(Qt::WA_TransparentForMouseEvents);
    connect(m_toggle, &QToolButton::clicked, this, &ReviewTranslateMenu::tapToggle);
    connect(m_menu, &QMenu::aboutToShow, this, &ReviewTranslateMenu::fillMenu);
    // The signals can share one loop only because their member pointers have the same type.
    for (auto signal : {&ReviewTranslator::shownChanged, &ReviewTranslator::runningChanged,
                        &ReviewTranslator::lastChanged, &ReviewTranslator::errorsChanged})
        connect(m_translator, signal, this, &ReviewTranslateMenu::refresh);
    refresh();
}

void ReviewTranslateMenu::setSet(const ReviewSet &set)
{
    m_set = set;
    refresh();
}

void ReviewTranslateMenu::setPracticeOnly(bool practiceOnly)
{
    m_practiceOnly = practiceOnly;
    refresh();
}

// True until the set has a preferred language, and also once the translator is gone. A false
// result therefore guarantees a live translator, which iconIsBrand() relies on when it
// dereferences without a test of its own.
bool ReviewTranslateMenu::isSingleMenu() const
{
    return !m_translator || !m_translator->preferredLanguage(m_set.id);
}

// Tells whether the shown language still has gaps in the practice items. One gap is enough: with
// five items and four translated it is true, while an empty list gives false. Outside
// practice-only use it is false whatever is missing.
bool ReviewTranslateMenu::practiceUntranslated() const
{
    const std::optional<TranslationLanguage> shown = m_translator ? m_translator->shownLanguage(m_set.id)
                                                                  : std::nullopt;
    if (!shown || !m_practiceOnly || !m_set.practice)
        return false;
    for (const ReviewPracticeItem &item : *m_set.practice)
        if (!m_set.translatedPracticeItem(item, shown->code()))
            return true;
    return false;
}

QToolButton *ReviewTranslateMenu::menuButton() const
{
    return isSingleMenu() ? m_single : m_chevron;
}

bool ReviewTranslateMenu::iconIsBrand() const
{
    return !isSingleMenu() && m_translator->shownLanguage(m_set.id).has_value();
}

// Asks for the loader's own hidden flag, so the answer holds even while a parent isn't on screen.
bool ReviewTranslateMenu::showsLoader() const
{
    return !m_loader->isHidden();
}

// Derives the whole look from the translator's present state, so it can run at any time and in any
// order with the signals. Once the translator is gone the last look stays.
void ReviewTranslateMenu::refresh()
{
    if (!m_translator)
        return;
    const std::optional<TranslationLanguage> shown = m_translator->shownLanguage(m_set.id);
    const std::optional<TranslationLanguage> preferred = m_translator->preferredLanguage(m_set.id);
    const bool running = m_translator->running().contains(m_set.id);
    const bool untranslated = practiceUntranslated();
    const bool single = !preferred;
    m_single->setVisible(single);
    m_toggle->setVisible(!single);
    m_chevron->setVisible(!single);
    const QString original = bilingualText(u"原文"_s, u"Original"_s);
    QToolButton *iconButton = single ? m_single : m_toggle;
    const QColor colour = (shown && !single ? themeBrandColor() : secondaryTextColor()).color();
    // The icon is blanked while a translation runs because the loader is drawn in its place.
    iconButton->setIcon(running ? QIcon() : tintedSymbolIcon(u"character.bubble"_s, 16, colour));
    iconButton->setIconSize(QSize(16, 16));
    m_chevron->setIcon(tintedSymbolIcon(u"chevron.down"_s, 9, secondaryTextColor().color()));
    m_chevron->setIconSize(QSize(9, 9));
    m_loader->setVisible(running);
    // (34 - 14) / 2 = 10 points on each side centres the 14-point loader in the 34-point button.
    m_loader->move(iconButton->x() + (34 - 14) / 2, (34 - 14) / 2);
    m_single->setAccessibleDescription(original);
    // preferred may be dereferenced only in this branch, where it is known to hold a language.
    if (!single) {
        // Locked only while the missing practice translations are on their way, when another tap
        // would request them again. In other running states a tap can still return to the
        // original.
        m_toggle->setEnabled(!(untranslated && running));
        m_toggle->setToolTip(!shown || untranslated ? preferred->nativeName()
                                                    : bilingualText(u"显示原文"_s, u"Show Original"_s));
        m_toggle->setAccessibleDescription(shown ? shown->nativeName() : original);
    }
    fillMenu();
    // The capsule's tint depends on whether a translation is shown, so it needs repainting too.
    update();
}

// Rebuilt from scratch on each refresh and again just before opening, so the check mark and the
// entry for the original match the present state.
void ReviewTranslateMenu::fillMenu()
{
    m_menu->clear();
    if (!m_translator)
        return;
    const std::optional<TranslationLanguage> shown = m_translator->shownLanguage(m_set.id);
    m_menu->addSection(bilingualText(u"翻译成"_s, u"Translate to"_s));
    for (const TranslationLanguage language : m_set.translationTargets()) {
        QAction *action = m_menu->addAction(language.nativeName());
        action->setData(language.code());
        action->setCheckable(true);
        // An empty optional equals no language, so nothing is checked while the original is shown.
        action->setChecked(shown == language);
        // The language is captured by value because the loop variable is gone by the time of the
        // click; the set and the practice flag are read at that moment instead.
        connect(action, &QAction::triggered, this, [this, language] {
            if (m_translator)
                m_translator->translate(m_set, language, m_practiceOnly);
        });
    }
    if (shown) {
        m_menu->addSeparator();
        QAction *original = m_menu->addAction(symbolIcon(u"arrow.uturn.backward"_s),
                                              bilingualText(u"显示原文"_s, u"Show Original"_s));
        original->setData(u"original"_s);
        connect(original, &QAction::triggered, this, [this] {
            if (m_translator)
                m_translator->showOriginal(m_set.id);
        });
    }
}

// With nothing shown, a tap translates into the preferred language. With a translation shown that
// lacks practice items, it fills the gaps in that same language, and only a tap after that goes
// back to the original.
void ReviewTranslateMenu::tapToggle()
{
    if (!m_translator)
        return;
    const std::optional<TranslationLanguage> shown = m_translator->shownLanguage(m_set.id);
    if (!shown) {
        if (const std::optional<TranslationLanguage> preferred = m_translator->preferredLanguage(m_set.id))
            m_translator->translate(m_set, *preferred, m_practiceOnly);
    } else if (practiceUntranslated()) {
        // practiceUntranslated() is true only when m_practiceOnly is set, so a plain true passes
        // the same value.
        m_translator->translate(m_set, *shown, true);
    } else {
        m_translator->showOriginal(m_set.id);
    }
}

void ReviewTranslateMenu::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    const bool shown = m_translator && m_translator->shownLanguage(m_set.id).has_value();
    painter.setBrush(themeBrandColor().withOpacity(shown ? 0.12 : 0.06).color());
    // A radius of half the height makes the ends full semicircles: 17 points at a height of 34.
    painter.drawRoundedRect(QRectF(rect()), height() / 2.0, height() / 2.0);
}

// --- The status line ---

ReviewTranslateStatus::ReviewTranslateStatus(const ReviewSet &set, ReviewTranslator &translator, QWidget *parent)
    : QWidget(parent), m_set(set), m_translator(&translator), m_loader(new PelkoLoader(20, this)),
      m_running(makeReviewTextLabel(bilingualText(u"正在翻译，翻好的会马上换上……"_s,
                                                  u"Translating. Cards switch over as they’re done…"_s),
                                    13, FontWeight::regular, secondaryTextColor(), this)),
      m_error(makeReviewTextLabel(QString(), 13, FontWeight::regular, dangerColor(), this))
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(20, 0, 20, 0);
    auto *row = new QHBoxLayout;
    row->setSpacing(8);
    row->addWidget(m_loader);
    row->addWidget(m_running, 1);
    column->addLayout(row);
    m_error->setWordWrap(true);
    column->addWidget(m_error);
    // Which language is shown doesn't affect this line, so the two signals that can change it are
    // enough.
    for (auto signal : {&ReviewTranslator::runningChanged, &ReviewTranslator::errorsChanged})
        connect(m_translator, signal, this, &ReviewTranslateStatus::refresh);
    refresh();
}

void ReviewTranslateStatus::setSet(const ReviewSet &set)
{
    m_set = set;
    refresh();
}

// A running translation takes precedence over an error: an earlier message stays hidden during a
// new attempt and reappears if it is still recorded afterwards. With neither, the whole widget
// hides and its layout gives up the space.
void ReviewTranslateStatus::refresh()
{
    if (!m_translator)
        return;
    const bool running = m_translator->running().contains(m_set.id);
    const QString error = m_translator->errors().value(m_set.id);
    m_loader->setVisible(running);
    m_running->setVisible(running);
    m_error->setText(error);
    m_error->setVisible(!running && !error.isEmpty());
    setVisible(running || !error.isEmpty());
}

// Follows the same precedence as refresh() by reading the labels' own hidden flags, and is empty
// when neither label is in use.
QString ReviewTranslateStatus::text() const
{
    if (!m_running->isHidden())
        return m_running->text();
    return m_error->isHidden() ? QString() : m_error->text();
}

bool ReviewTranslateStatus::showsLoader() const
{
    return !m_loader->isHidden();
}

bool ReviewTranslateStatus::showsError() const
{
    return !m_error->isHidden();
}

} // namespace pelko
