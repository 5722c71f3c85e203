/*
 * Lays out a check mark, a question with a picker and one button, and plays an entrance on the
 * mark. The entrance object holds the progress; each change it reports repaints the mark, which
 * reads its scale and opacity back from the screen while painting. A choice in the picker is only
 * kept in m_purpose until next() runs. A click reaches next() directly, and Return or Enter gets
 * there by clicking the same button.
 */
#include "ui/onboarding/try_done_screen.h"

#include "core/bilingual_text.h"
#include "core/clock.h"
#include "core/settings.h"
#include "onboarding/onboarding_state.h"
#include "ui/kit/app_font.h"
#include "ui/kit/appearance.h"
#include "ui/kit/plain_text_label.h"
#include "ui/kit/styled_button.h"
#include "ui/kit/symbol_icon.h"
#include "ui/kit/theme_colors.h"
#include "ui/onboarding/onboarding_button_style.h"
#include "ui/onboarding/onboarding_entrance.h"
#include "ui/onboarding/purpose_picker.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace pelko {

namespace try_done_screen_detail {

// The check mark, scaled about its centre and faded as the entrance says.
class DoneCheck : public QWidget
{
public:
    // The mark keeps no animation state of its own. The screen it reads from is also its parent,
    // which keeps the plain pointer valid.
    DoneCheck(const TryDoneScreen *screen, QWidget *parent) : QWidget(parent), m_screen(screen)
    {
        setFixedSize(int(TryDoneScreen::kCheckSize), int(TryDoneScreen::kCheckSize));
        repaintOnColorChange(this);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setOpacity(m_screen->checkOpacity());
        const QPointF centre = QRectF(rect()).center();
        // The origin moves to the centre before the scaling, so the mark grows from its middle. At
        // scale 0.5 the square of 64 is drawn 32 wide around the point (32, 32).
        painter.translate(centre);
        painter.scale(m_screen->checkScale(), m_screen->checkScale());
        const qreal size = TryDoneScreen::kCheckSize;
        paintSymbol(painter, QRectF(-size / 2, -size / 2, size, size), u"checkmark.circle.fill"_s,
                    themeBrandColor().resolved(Appearance::currentColorScheme()));
    }

private:
    const TryDoneScreen *m_screen;
};

} // namespace try_done_screen_detail

TryDoneScreen::TryDoneScreen(bool compact, bool signedIn, std::function<void()> onNext, Clock *clock,
                             QWidget *parent)
    : QWidget(parent)
    , m_compact(compact)
    , m_onNext(std::move(onNext))
    , m_purpose(SummaryPurpose::current())
{
    // No stop of its own: a ring round the whole page names nothing, and a screen reader meets a nameless filler.
    // The focus the step is given goes to its default button (a focus proxy), whose keys come up here.
    setFocusPolicy(Qt::NoFocus);
    // Made before the check mark, whose painting reads it through checkScale() and checkOpacity().
    // A null clock means the shared one.
    m_entrance = new OnboardingEntrance(this, clock ? *clock : Clock::shared());

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 14);
    column->setSpacing(18);
    // Together with the stretch below the picker this centres the mark, title and question, and
    // keeps the button at the bottom.
    column->addStretch(1);
    m_check = new try_done_screen_detail::DoneCheck(this, this);
    m_check->setObjectName(u"check"_s);
    column->addWidget(m_check, 0, Qt::AlignHCenter);
    QLabel *title = makePlainTextLabel(bilingualText(u"准备好了"_s, u"You\u2019re All Set"_s), m_compact ? 28 : 34,
                                       FontWeight::bold, primaryTextColor(), this);
    title->setObjectName(u"title"_s);
    title->setAlignment(Qt::AlignHCenter);
    title->setWordWrap(true);
    column->addWidget(title);

    auto *block = new QWidget(this);
    block->setMaximumWidth(int(kBlockMaxWidth));
    auto *blockColumn = new QVBoxLayout(block);
    blockColumn->setContentsMargins(0, 8, 0, 0);
    blockColumn->setSpacing(10);
    QLabel *question = makePlainTextLabel(bilingualText(u"你主要用 Pelko 来…"_s, u"I\u2019ll mostly use Pelko for…"_s),
                                          15, FontWeight::regular, secondaryTextColor(), block);
    question->setObjectName(u"question"_s);
    question->setAlignment(Qt::AlignHCenter);
    question->setWordWrap(true);
    blockColumn->addWidget(question);
    m_picker = new PurposePicker(m_purpose, block);
    // The picker starts from m_purpose and reports later changes here, so next() can store the
    // member without asking the picker.
    connect(m_picker, &PurposePicker::purposeChanged, this, [this](SummaryPurpose purpose) { m_purpose = purpose; });
    blockColumn->addWidget(m_picker);
    column->addWidget(block, 0, Qt::AlignHCenter);
    column->addStretch(1);

    // Being signed in changes only the wording; the button runs the same callback either way.
    m_next = new StyledButton(std::make_unique<OnboardingButtonStyle>(true),
                              signedIn ? bilingualText(u"进入 Pelko"_s, u"Go to Pelko"_s)
                                       : bilingualText(u"下一步"_s, u"Next"_s),
                              this);
    m_next->setObjectName(u"next"_s);
    setFocusProxy(m_next);
    m_next->setFixedHeight(m_compact ? 52 : 46);
    m_next->setMaximumWidth(int(kBlockMaxWidth));
    // The button fills the row up to its maximum width, while its height stays as set above.
    m_next->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    connect(m_next, &StyledButton::clicked, this, &TryDoneScreen::next);
    auto *buttonRow = new QHBoxLayout;
    buttonRow->addWidget(m_next, 1);
    column->addLayout(buttonRow);

    // Only the mark depends on the entrance, so nothing else is repainted. The overload without
    // arguments has to be picked out because update() has several.
    connect(m_entrance, &OnboardingEntrance::changed, m_check, qOverload<>(&QWidget::update));
}

qreal TryDoneScreen::checkScale() const
{
    // Runs from 0.5 at progress 0 to 1 at progress 1; halfway it is 0.75.
    return 0.5 + 0.5 * m_entrance->progress();
}

qreal TryDoneScreen::checkOpacity() const
{
    return m_entrance->opacity();
}

void TryDoneScreen::next()
{
    // Stored before the callback runs, so whatever the callback opens can already read the new
    // choice.
    if (!OnboardingState::isPreviewLaunch())
        Settings::standard().setString(QLatin1String(SummaryPurpose::kDefaultsKey), m_purpose.toRaw());
    if (m_onNext)
        m_onNext();
}

void TryDoneScreen::keyPressEvent(QKeyEvent *event)
{
    // A press with Shift, Control or another modifier is left to the base class.
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && event->modifiers() == Qt::NoModifier) {
        // Going through click() gives the key and the mouse one path into next().
        m_next->click();
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

} // namespace pelko
