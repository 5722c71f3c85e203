/*
 * Shows a recording's course as a capsule button with a pop-up menu, and carries out a change of
 * course. The widget changes nothing itself: a pick goes to the onPick callback, and the owner
 * passes the result back through setSelected, which cross-fades the titles. The free functions
 * below apply a choice, either to a stored recording, with a save, a report to the relay and a
 * toast offering undo, or to a live session through a server request.
 */
#include "ui/notes/notes_category_menu.h"

#include "core/bilingual_text.h"
#include "core/clock.h"
#include "core/snackbar_center.h"
#include "core/stored_json.h"
#include "courses/course_auto_file.h"
#include "library/library_store.h"
#include "live/relay/live_relay.h"
#include "live/wire/live_api.h"
#include "model/course_category.h"
#include "model/meeting_project.h"
#include "platform/reduce_motion.h"
#include "ui/kit/adaptive_color.h"
#include "ui/kit/app_font.h"
#include "ui/kit/appearance.h"
#include "ui/kit/painted_text.h"
#include "ui/kit/shape_paths.h"
#include "ui/kit/spring.h"
#include "ui/kit/surfaces.h"
#include "ui/kit/symbol_icon.h"
#include "ui/kit/theme_colors.h"

#include <QAction>
#include <QFontMetrics>
#include <QFontMetricsF>
#include <QJsonObject>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

namespace pelko {
namespace notes_category_menu_detail {

constexpr double kUndoSeconds = 5;
constexpr double kErrorSeconds = 4;
constexpr double kRequestTimeout = 20;
constexpr qreal kPadding = 12;
constexpr qreal kSpacing = 6;
constexpr qreal kSymbolSide = 13;

QFont titleFont()
{
    return appFont(13.5, FontWeight::semibold);
}

} // namespace notes_category_menu_detail

NotesCategoryMenu::NotesCategoryMenu(std::optional<QUuid> selected, Pick onPick, QList<CourseCategory *> categories,
                                     QWidget *parent)
    : QWidget(parent), m_selected(std::move(selected)), m_onPick(std::move(onPick)),
      m_categories(std::move(categories)), m_menu(new QMenu(this))
{
    setObjectName(u"NotesCategoryMenu"_s);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
    repaintOnColorChange(this);
    m_changeMotion = new SpringAnimation(this);
    m_changeMotion->setSpring(standardSpring());
    // A spring can run past its end value. The clamp keeps the amount usable as an opacity and as
    // a share in the colour blend.
    connect(m_changeMotion, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        m_change = std::clamp<qreal>(value.toReal(), 0, 1);
        update();
    });
    // Settles on exactly 1, at which painting drops the old title.
    connect(m_changeMotion, &QAbstractAnimation::finished, this, [this] {
        m_change = 1;
        update();
    });
    refresh();
}

void NotesCategoryMenu::setSelected(const std::optional<QUuid> &selected)
{
    // The old title has to be read before m_selected changes, as title() works from it.
    const QString before = title();
    const bool wasChosen = m_selected.has_value();
    m_selected = selected;
    // Ends any running change and assumes none is needed. The blend then starts only if the shown
    // text differs, motion is allowed and the widget is visible; two courses with the same name
    // switch without one.
    m_changeMotion->stop();
    m_change = 1;
    if (before != title() && !ReduceMotion::shared().isOn() && isVisible()) {
        m_oldTitle = before;
        m_oldChosen = wasChosen;
        m_change = 0;
        m_changeMotion->animate(0.0, 1.0);
    }
    refresh();
}

// The list holds plain pointers that are read on later paints and menu openings, so each course in
// it has to stay alive until the list is replaced. Null entries are tolerated.
void NotesCategoryMenu::setCategories(const QList<CourseCategory *> &categories)
{
    m_categories = categories;
    refresh();
}

QString NotesCategoryMenu::title() const
{
    // An id that matches no course in the list reads the same as no choice.
    if (CourseCategory *course = courseWithID(m_categories, m_selected))
        return course->name();
    return bilingualText(u"选课程"_s, u"Choose Course"_s);
}

void NotesCategoryMenu::refresh()
{
    setAccessibleName(bilingualText(u"课程"_s, u"Course"_s));
    setAccessibleDescription(title());
    setToolTip(QString());
    // The preferred width depends on the title, so the layout has to ask for it again.
    updateGeometry();
    update();
}

QMenu *NotesCategoryMenu::menu()
{
    // One menu is reused and refilled on each call. Clearing it deletes the previous actions along
    // with their connections, so a pick calls back once.
    m_menu->clear();
    const QString header = bilingualText(u"这条录音属于哪门课"_s, u"Which course is this recording for?"_s);
    m_menu->addSection(header);
    // Wide enough for the whole header.
    m_menu->setMinimumWidth(QFontMetrics(m_menu->font()).horizontalAdvance(header) + 48);
    for (CourseCategory *course : std::as_const(m_categories)) {
        if (!course)
            continue;
        // The action keeps the id instead of the course pointer, so it still works if the course
        // object goes away while the menu is open.
        const QUuid id = course->id();
        const bool chosen = m_selected == id;
        // Course names are the user's own text: shown as they are, never as markup or accelerators.
        QAction *action = m_menu->addAction(QString(course->name()).replace(u'&', u"&&"_s));
        // Only the chosen course carries the check mark; the others show no empty box.
        action->setCheckable(chosen);
        action->setChecked(chosen);
        connect(action, &QAction::triggered, this, [this, id] {
            if (m_onPick)
                m_onPick(id);
        });
    }
    QAction *none = m_menu->addAction(bilingualText(u"不分类"_s, u"No Course"_s));
    // Checked only when no course is set. If the chosen id is missing from the list, no entry in
    // the menu carries a check mark.
    none->setCheckable(!m_selected);
    none->setChecked(!m_selected);
    connect(none, &QAction::triggered, this, [this] {
        if (m_onPick)
            m_onPick(std::nullopt);
    });
    return m_menu;
}

QSize NotesCategoryMenu::sizeHint() const
{
    using namespace notes_category_menu_detail;
    const qreal text = QFontMetricsF(titleFont()).horizontalAdvance(title());
    // Padding, symbol and gap take 2 * 12 + 13 + 6 = 43, and 1 more keeps rounding from cutting
    // the text: a title 80 wide asks for 124. Longer titles stop at kMaxWidth.
    const qreal width = std::min<qreal>(kMaxWidth, 2 * kPadding + kSymbolSide + kSpacing + text + 1);
    return QSize(int(std::ceil(width)), kHeight);
}

void NotesCategoryMenu::paintEvent(QPaintEvent *)
{
    using namespace notes_category_menu_detail;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF bounds = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    const QPainterPath capsule = capsulePath(bounds);
    painter.fillPath(capsule, regularMaterial().color());
    QPen border(primaryTextColor().withOpacity(0.08).color(), 0.5);
    painter.strokePath(capsulePath(bounds.adjusted(0.25, 0.25, -0.25, -0.25)), border);

    // Quieter while the recording is in no course; a change of course blends the two.
    const auto inkFor = [](bool chosen) { return (chosen ? primaryTextColor() : secondaryTextColor()).color(); };
    // Blends from the old state's colour to the new one's. Between two courses both ends are the
    // same, so only the text fades.
    const QColor ink = m_change < 1 ? mixedColor(inkFor(m_oldChosen), inkFor(m_selected.has_value()), m_change)
                                    : inkFor(m_selected.has_value());
    const qreal midY = height() / 2.0;
    paintSymbol(painter, QRectF(kPadding, midY - kSymbolSide / 2, kSymbolSide, kSymbolSide), u"line.3.horizontal"_s,
                ink);
    const qreal left = kPadding + kSymbolSide + kSpacing;
    // A widget narrower than its padding and symbol gets an empty text area instead of a negative
    // one.
    const QRectF textRect(left, 0, std::max<qreal>(0, width() - left - kPadding), height());
    painter.setFont(titleFont());
    painter.setPen(ink);
    const QFontMetricsF metrics(titleFont());
    // At m_change 0.25 the old title is drawn at 75% and the new one at 25%. Without a running
    // change the opacity is never touched, and the title is drawn in full.
    if (m_change < 1) {
        painter.setOpacity(1 - m_change);
        painter.drawText(textRect, Qt::AlignVCenter | Qt::AlignLeft,
                         metrics.elidedText(m_oldTitle, Qt::ElideRight, textRect.width()));
        painter.setOpacity(m_change);
    }
    PaintedText::drawLine(painter, textRect, Qt::AlignVCenter | Qt::AlignLeft, title());
}

void NotesCategoryMenu::mouseReleaseEvent(QMouseEvent *event)
{
    // The test is made at the release point against the capsule, so letting go over a rounded
    // corner, or after dragging off the button, opens nothing.
    if (event->button() != Qt::LeftButton || !capsulePath(QRectF(rect())).contains(event->position())) {
        QWidget::mouseReleaseEvent(event);
        return;
    }
    // popup returns at once; the choice arrives later through the actions' triggered signals.
    menu()->popup(mapToGlobal(QPoint(0, height() + 4)));
}

// No id gives null, as does an id without a match, so callers have to check the result.
CourseCategory *courseWithID(const QList<CourseCategory *> &categories, const std::optional<QUuid> &id)
{
    if (!id)
        return nullptr;
    for (CourseCategory *category : categories)
        if (category && category->id() == *id)
            return category;
    return nullptr;
}

// The one path for both a choice and its undo. The project is changed in full before it is saved,
// so the save carries course, recorded choice and time together.
void setRecordingCourse(const std::optional<QUuid> &category, MeetingProject &project)
{
    project.setCategoryID(category);
    CourseAutoFile::recordUserChoice(project, category);
    project.setUpdatedAt(Clock::shared().now());
    // The save is how the change reaches sync; a failed one keeps the new course in memory.
    // A stored record is a child of the store that holds it.
    if (auto *store = qobject_cast<LibraryStore *>(project.parent()); store && project.context())
        (void)store->save();
    // Runs last, when the new course is in place, and also for a project that is in no store.
    LiveRelay::shared().reportCategory();
}

void assignRecordingCourse(MeetingProject &project, const std::optional<QUuid> &category,
                           const QList<CourseCategory *> &categories)
{
    // Copied before the change, as undo needs it. Picking the current course again returns early,
    // with no save and no toast.
    const std::optional<QUuid> old = project.categoryID();
    if (old == category)
        return;
    setRecordingCourse(category, project);
    QString message;
    if (category) {
        // A course gone since the menu was shown has no name: the toast then names none.
        CourseCategory *course = courseWithID(categories, category);
        const QString name = course ? course->name() : QString();
        message = bilingualText(u"已放进「"_s + name + u"」"_s, LocalizedText(u"Added to %@"_s, {name}));
    } else {
        message = bilingualText(u"已移出课程"_s, u"Removed from the course"_s);
    }
    // The toast can outlive the recording, in which case undo does nothing.
    QPointer<MeetingProject> recording(&project);
    // Undo calls setRecordingCourse directly, so it saves and reports like any change but shows no
    // second toast. An empty old value takes the recording out of its course again.
    SnackbarCenter::shared().show(message, [recording, old] {
        if (recording)
            setRecordingCourse(old, *recording);
    }, notes_category_menu_detail::kUndoSeconds);
}

// The parameters are taken by value because the coroutine is suspended during the request, when
// references to the caller's variables could dangle. Returns true only when the server accepted
// the change; failures show a toast here, so the caller need not report them.
QCoro::Task<bool> changeLiveSessionCourse(QString sessionID, std::optional<QUuid> category)
{
    QJsonObject body;
    body.insert(u"device_id"_s, LiveAPI::liveDeviceID());
    // No course is sent as an explicit null, so the key is in the body either way.
    body.insert(u"category_id"_s, category ? QJsonValue(uuidText(*category)) : QJsonValue(QJsonValue::Null));
    // The id comes from the server: one encoded path segment, so it names no other path of the server.
    const QString path = LiveAPI::sessionPath(sessionID, u"/category"_s);
    const LiveReply reply = co_await LiveAPI::send(u"POST"_s, path, body, notes_category_menu_detail::kRequestTimeout);
    if (reply.value)
        co_return true;
    const LiveError &error = reply.value.error();
    // Trying again cannot help once the session has ended, so that case gets its own message.
    // Every other failure, including other server errors, shares the general one.
    const bool ended = error.kind == LiveError::Kind::server && error.code == u"session_ended"_s;
    const QString message = ended ? bilingualText(u"录音已经结束，请在录音里改分类。"_s,
                                                  u"The recording ended. Change its course from the recording."_s)
                                  : bilingualText(u"没能改成，请检查网络后再试。"_s,
                                                  u"Couldn’t change it. Check your connection and try again."_s);
    SnackbarCenter::shared().show(message, {}, notes_category_menu_detail::kErrorSeconds);
    co_return false;
}

} // namespace pelko
