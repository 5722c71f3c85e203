/*
 * Edits one class of the timetable in place, with the model as the only holder of its data. User
 * input goes to the model, mostly through edit(), which changes a copy of the class and hands it
 * back. The model's changed signal then runs sync(), which writes the model's state into the
 * fields, dots, alert text and warning. The card keeps just the class's id and looks the class up
 * each time, so it does nothing once that class is gone.
 */
#include "ui/timetable/timetable_class_card.h"

#include "core/bilingual_text.h"
#include "events/local_reminders.h"
#include "timetable/course_palette.h"
#include "ui/kit/app_font.h"
#include "ui/kit/appearance.h"
#include "ui/kit/button_styles.h"
#include "ui/kit/plain_text_label.h"
#include "ui/kit/styled_button.h"
#include "ui/kit/theme_colors.h"
#include "ui/timetable/class_row.h"
#include "ui/timetable/timetable_editor_model.h"
#include "ui/timetable/timetable_editor_widgets.h"
#include "ui/timetable/timetable_meeting_times.h"

#include <QAction>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace pelko {

namespace timetable_class_card_detail {

constexpr QRgb kRed = 0xFFFF3B30;

// The swatches and ringedSwatch() both convert through here, so a palette colour gets the same
// rounding on both sides of the comparison there.
QColor courseQColor(const CourseColor &color)
{
    return QColor::fromRgbF(float(color.red), float(color.green), float(color.blue));
}

// A filled circle, optionally ringed 3 points outside in the primary colour.
class Dot : public QWidget
{
public:
    Dot(qreal diameter, qreal ringSpace, QWidget *parent) : QWidget(parent), m_diameter(diameter)
    {
        // Leaves room for the ring on both sides: a 20 point dot with a ring space of 3 is 26
        // wide, and the header's 12 point dot with none is 12.
        const int side = qCeil(diameter + 2 * ringSpace);
        setFixedSize(side, side);
        // Lets a click on the circle reach the swatch button it lies on.
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    void setColor(const QColor &color)
    {
        m_color = color;
        update();
    }
    void setRinged(bool ringed)
    {
        m_ringed = ringed;
        update();
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QPointF centre = QRectF(rect()).center();
        // Without a pen the filled circle has exactly the given diameter; a pen would add half its
        // width all round.
        painter.setPen(Qt::NoPen);
        painter.setBrush(m_color);
        painter.drawEllipse(centre, m_diameter / 2, m_diameter / 2);
        if (m_ringed) {
            painter.setBrush(Qt::NoBrush);
            painter.setPen(QPen(primaryTextColor().withOpacity(0.8).color(), 2));
            painter.drawEllipse(centre, m_diameter / 2 + 3, m_diameter / 2 + 3);
        }
    }

private:
    qreal m_diameter;
    QColor m_color;
    bool m_ringed = false;
};

QWidget *icon(const QString &name, QWidget *parent)
{
    return new TimetableSymbolView(name, 22, 16, [] { return secondaryTextColor().color(); }, parent);
}

// Adding the row to the card's layout gives it its owner, so callers only fill it.
QHBoxLayout *cardRow(QVBoxLayout *card)
{
    auto *row = new QHBoxLayout;
    row->setSpacing(10);
    card->addLayout(row);
    return row;
}

} // namespace timetable_class_card_detail

TimetableClassCard::TimetableClassCard(TimetableEditorModel &model, const QUuid &classID, QWidget *parent)
    : TimetablePanel([] { return themePanelFill().color(); }, 16, parent)
    , m_model(&model)
    , m_classID(classID)
{
    namespace detail = timetable_class_card_detail;
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(14, 14, 14, 14);
    layout->setSpacing(10);

    QHBoxLayout *header = detail::cardRow(layout);
    auto *dot = new detail::Dot(12, 0, this);
    m_dot = dot;
    header->addWidget(dot);
    m_name = makeTimetableField(bilingualText(u"课程名称"_s, u"Class name"_s), 16, FontWeight::semibold, this);
    // The name is in the system font, as the rest of the platform's fields are.
    QFont nameFont = font();
    nameFont.setPointSizeF(16);
    nameFont.setWeight(QFont::DemiBold);
    m_name->setFont(nameFont);
    m_name->setObjectName(u"ClassName"_s);
    header->addWidget(m_name, 1);
    m_collapse = new StyledButton(std::make_unique<PlainBounceStyle>(), QString(), this);
    m_collapse->setSymbolName(u"chevron.up"_s);
    m_collapse->setFixedSize(26, 26);
    m_collapse->setAccessibleName(bilingualText(u"收起"_s, u"Collapse"_s));
    header->addWidget(m_collapse);
    connect(m_collapse, &QAbstractButton::clicked, this, [this] {
        // No value means no class is expanded, which is how the card asks to be collapsed.
        if (m_model)
            m_model->setExpanded(std::nullopt);
    });
    // textEdited is sent for the user's typing but not for setText(), so the texts sync() writes
    // do not come back here as edits. The other fields rely on this too.
    connect(m_name, &QLineEdit::textEdited, this,
            [this](const QString &text) { edit([&](TimetableCourse &course) { course.title = text; }); });

    m_times = new TimetableMeetingTimes(model, classID, this);
    layout->addWidget(m_times);

    // Used only while the constructor runs, so capturing its locals by reference is fine. The
    // parameter named icon hides nothing, as the helper is called with its namespace.
    const auto fieldRow = [&](const QString &icon, const QString &placeholder) {
        QHBoxLayout *row = detail::cardRow(layout);
        row->addWidget(detail::icon(icon, this));
        QLineEdit *field = makeTimetableField(placeholder, 13.5, FontWeight::regular, this);
        field->setMinimumHeight(30);
        row->addWidget(field, 1);
        return field;
    };
    m_location = fieldRow(u"mappin.and.ellipse"_s, bilingualText(u"地点"_s, u"Location"_s));
    connect(m_location, &QLineEdit::textEdited, this,
            [this](const QString &text) { edit([&](TimetableCourse &course) { course.location = text; }); });
    m_teacher = fieldRow(u"person"_s, bilingualText(u"老师"_s, u"Teacher"_s));
    connect(m_teacher, &QLineEdit::textEdited, this,
            [this](const QString &text) { edit([&](TimetableCourse &course) { course.teacher = text; }); });
    m_weeks = fieldRow(u"calendar"_s, bilingualText(u"上课的教学周（可以不填）"_s, u"Teaching weeks (optional)"_s));
    // The weeks are passed on as typed, and sync() reads them back through weeksText(), so this
    // field does not go through edit().
    connect(m_weeks, &QLineEdit::textEdited, this, [this](const QString &text) {
        if (m_model)
            m_model->setWeeksText(m_classID, text);
    });

    QHBoxLayout *alertRow = detail::cardRow(layout);
    alertRow->addWidget(detail::icon(u"bell"_s, this));
    alertRow->addWidget(makePlainTextLabel(bilingualText(u"提醒"_s, u"Alert"_s), 13.5, FontWeight::regular,
                                           primaryTextColor(), this));
    alertRow->addStretch();
    m_alert = makeTimetableTextButton(QString(), 13.5, FontWeight::medium, themeBrandColor(), this);
    m_alert->setObjectName(u"AlertPicker"_s);
    m_alertMenu = new QMenu(this);
    for (const qint64 choice : TimetableEditorModel::alertChoices()) {
        QAction *action = m_alertMenu->addAction(classAlertLabel(choice));
        action->setData(choice);
        // The choice is captured by value, since the loop variable is gone by the time an action
        // is triggered.
        connect(action, &QAction::triggered, this,
                [this, choice] { edit([choice](TimetableCourse &course) { course.alert = choice; }); });
    }
    // Opens the menu with its top left corner at the button's bottom left. popup() returns at
    // once; the actions above do the work.
    connect(m_alert, &QAbstractButton::clicked, this,
            [this] { m_alertMenu->popup(m_alert->mapToGlobal(QPoint(0, m_alert->height()))); });
    alertRow->addWidget(m_alert);

    QHBoxLayout *colours = detail::cardRow(layout);
    colours->addWidget(detail::icon(u"paintpalette"_s, this));
    auto *swatches = new QHBoxLayout;
    swatches->setSpacing(8);
    // A swatch's place in m_swatches is its palette index: the click sends i to the model, and
    // sync() matches the same index against ringedSwatch(). The spoken names count from 1.
    for (qsizetype i = 0; i < qsizetype(coursePalette.size()); ++i) {
        auto *swatch = new StyledButton(std::make_unique<PlainBounceStyle>(), QString(), this);
        auto *circle = new detail::Dot(20, 3, swatch);
        circle->setColor(detail::courseQColor(coursePalette[size_t(i)]));
        swatch->setContent(circle);
        swatch->setFixedSize(circle->size());
        swatch->setAccessibleName(QString::number(i + 1));
        connect(swatch, &QAbstractButton::clicked, this, [this, i] {
            if (m_model)
                m_model->setCourseColor(m_classID, i);
        });
        swatches->addWidget(swatch);
        m_swatches.append(swatch);
    }
    colours->addLayout(swatches);
    colours->addStretch();

    m_invalid = makePlainTextLabel(bilingualText(u"下课时间要晚于上课时间"_s, u"End time must be after start time"_s),
                                   11.5, FontWeight::regular, AdaptiveColor::fixed(QColor::fromRgba(detail::kRed)),
                                   this);
    layout->addWidget(m_invalid);

    QHBoxLayout *deleteRow = detail::cardRow(layout);
    deleteRow->addStretch();
    m_delete = makeTimetableTextButton(bilingualText(u"删除这节课"_s, u"Delete Class"_s), 12.5, FontWeight::medium,
                                       secondaryTextColor(), this);
    m_delete->setSymbolName(u"trash"_s);
    m_delete->setFixedHeight(28);
    // Measured after the text and symbol are set, so both are included; a hint of 90 gives a
    // minimum of 110.
    m_delete->setMinimumWidth(m_delete->sizeHint().width() + 20);
    connect(m_delete, &QAbstractButton::clicked, this, [this] {
        if (m_model)
            m_model->deleteClass(m_classID);
    });
    deleteRow->addWidget(m_delete);

    connect(&model, &TimetableEditorModel::changed, this, &TimetableClassCard::sync);
    // Fills the fields for the first time, and so comes after every widget it writes to has been
    // made.
    sync();
}

// Starts from the model's present class, so a change to one field keeps the latest values of the
// others. Does nothing if the model or the class is gone.
void TimetableClassCard::edit(const std::function<void(TimetableCourse &)> &change)
{
    const TimetableCourse *course = m_model ? m_model->classWithID(m_classID) : nullptr;
    if (!course)
        return;
    TimetableCourse edited = *course;
    change(edited);
    m_model->setClass(edited);
}

// The index of the palette colour the class is shown in, or -1 if there is none. The comparison is
// exact, so a colour that is merely close rings no swatch; of two equal palette entries the first
// wins.
int TimetableClassCard::ringedSwatch() const
{
    const TimetableCourse *course = m_model ? m_model->classWithID(m_classID) : nullptr;
    if (!course)
        return -1;
    const QColor shown = classColor(*course);
    for (qsizetype i = 0; i < qsizetype(coursePalette.size()); ++i) {
        if (timetable_class_card_detail::courseQColor(coursePalette[size_t(i)]) == shown)
            return int(i);
    }
    return -1;
}

void TimetableClassCard::sync()
{
    namespace detail = timetable_class_card_detail;
    const TimetableCourse *course = m_model ? m_model->classWithID(m_classID) : nullptr;
    if (!course)
        return;
    // The cast holds because the constructor stores a Dot in m_dot; the member must not be given
    // another kind of widget.
    static_cast<detail::Dot *>(m_dot)->setColor(classColor(*course));
    // setText() moves the cursor to the end, so a field that already has the text is left alone.
    // Otherwise typing in the middle of a name would throw the cursor to its end at every key, as
    // each edit can lead back here.
    const auto follow = [](QLineEdit *field, const QString &text) {
        if (field->text() != text)
            field->setText(text);
    };
    follow(m_name, course->title);
    follow(m_location, course->location);
    follow(m_teacher, course->teacher);
    follow(m_weeks, m_model->weeksText(m_classID));
    m_times->sync();
    // A class without an alert of its own shows the model's default: with no value and a default
    // of 10, the label is the one for 10. The class itself is not changed by this.
    const qint64 alert = course->alert.value_or(m_model->defaultAlert());
    m_alert->setText(classAlertLabel(alert));
    m_alert->setSymbolName(u"chevron.up.chevron.down"_s);
    const int ringed = ringedSwatch();
    // An index of -1 matches no swatch and so clears every ring. The cast relies on the
    // constructor giving each swatch a Dot as its content.
    for (int i = 0; i < m_swatches.size(); ++i)
        static_cast<detail::Dot *>(m_swatches[i]->content())->setRinged(i == ringed);
    // Only the warning's visibility changes here; the times stay as entered.
    m_invalid->setVisible(m_model->hasInvalidTime(*course));
}

} // namespace pelko
