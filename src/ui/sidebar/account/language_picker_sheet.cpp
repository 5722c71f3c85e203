#include "ui/sidebar/account/language_picker_sheet.h"

#include "core/bilingual_text.h"
#include "core/dialog_center.h"
#include "core/settings.h"
#include "core/snackbar_center.h"
#include "recording/recording_controller.h"
#include "ui/kit/accessible_dialog.h"
#include "ui/kit/app_font.h"
#include "ui/kit/button_styles.h"
#include "ui/kit/key_alone.h"
#include "ui/kit/shape_paths.h"
#include "ui/kit/styled_button.h"
#include "ui/kit/symbol_icon.h"
#include "ui/kit/text_label.h"
#include "ui/kit/theme_colors.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QVBoxLayout>
#include <algorithm>
#include <memory>

using namespace Qt::StringLiterals;

namespace pelko {

namespace language_picker_sheet_detail {

// A language's row: its own name, and on the selected row the tint behind it and a check mark.
class RowLabel : public QWidget
{
public:
    RowLabel(QString name, std::function<bool()> selected) : m_name(std::move(name)), m_selected(std::move(selected))
    {
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const bool selected = m_selected();
        const QRectF area(rect());
        if (selected)
            painter.fillPath(continuousRoundedRect(area, 10), themeSelectedTint().color());
        painter.setFont(appFont(14, selected ? FontWeight::semibold : FontWeight::regular));
        painter.setPen(primaryTextColor().color());
        painter.drawText(area.adjusted(14, 0, -40, 0), Qt::AlignVCenter | Qt::AlignLeading, m_name);
        if (selected)
            paintSymbol(painter, QRectF(area.right() - 14 - 12, area.center().y() - 6, 12, 12), u"checkmark"_s,
                        themeBrandColor().color());
    }

private:
    QString m_name;
    std::function<bool()> m_selected;
};

// Keeps the delayed step alive after the sheet has gone; it goes with its call.
class PendingChoice : public QObject
{
public:
    using QObject::QObject;
    std::unique_ptr<ScheduledCall> call;
};

// `first`, then `second` after `separator` when the two differ.
QString joined(const QString &first, const QString &second, const QString &separator)
{
    return first == second ? first : first + separator + second;
}

AppLanguage currentLanguage(const LanguagePickerEnvironment &environment)
{
    return environment.currentLanguage ? environment.currentLanguage() : AppLanguage::current();
}

} // namespace language_picker_sheet_detail

LanguagePickerSheet::LanguagePickerSheet(std::function<void()> onClose, LanguagePickerEnvironment environment,
                                         QWidget *parent)
    : QWidget(parent)
    , m_onClose(std::move(onClose))
    , m_env(std::move(environment))
{
    namespace d = language_picker_sheet_detail;
    if (!m_env.settings)
        m_env.settings = &Settings::standard();
    if (!m_env.clock)
        m_env.clock = &Clock::shared();
    setFixedWidth(kWidth);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto *title = new TextLabel(bilingualText(u"语言"_s, u"Language"_s));
    applyAppFont(title, 17, FontWeight::semibold);
    title->setAlignment(Qt::AlignCenter);
    title->setContentsMargins(0, 18, 0, 12);
    column->addWidget(title);

    auto *list = new QWidget;
    auto *rows = new QVBoxLayout(list);
    rows->setContentsMargins(12, 0, 12, 0);
    rows->setSpacing(2);
    for (const AppLanguage language : AppLanguage::allCases()) {
        const QString code = language.toRaw();
        auto *row = new StyledButton(std::make_unique<PlainBounceStyle>());
        row->setObjectName(code);
        row->setFixedHeight(kRowHeight);
        row->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        row->setAccessibleName(language.nativeName());
        // A choice among the languages, checked while it is the draft: a screen reader says which one is chosen,
        // and a click on the chosen one leaves it so.
        row->setCheckable(true);
        row->setAutoExclusive(true);
        // The arrows move the draft as in the list's own keys (below), not the focus among the choices.
        row->installEventFilter(this);
        row->setContent(new d::RowLabel(language.nativeName(), [this, code] { return m_draft == code; }));
        connect(row, &QAbstractButton::clicked, this, [this, code] { setDraft(code); });
        rows->addWidget(row);
        m_rows.append(row);
    }
    auto *scroll = new QScrollArea;
    scroll->setWidget(list);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The sheet shows through the area and its list. Only the area itself is styled: a rule for the area's
    // grandchildren also caught its scroll bar (inside the bar's container), which then lost the program's look
    // and was drawn as a dark bracket of bare arrows beside the list.
    scroll->setStyleSheet(u"QScrollArea { background: transparent; }"_s);
    scroll->viewport()->setAutoFillBackground(false);
    list->setAutoFillBackground(false);
    scroll->setMaximumHeight(std::min(kListMaxHeight, list->sizeHint().height()));
    scroll->setMinimumHeight(std::min(kListMaxHeight, list->sizeHint().height()));
    column->addWidget(scroll);

    auto *buttons = new QHBoxLayout;
    buttons->setContentsMargins(16, 16, 16, 16);
    buttons->setSpacing(10);
    m_cancel = new StyledButton(std::make_unique<SecondaryButtonStyle>(), bilingualText(u"取消"_s, u"Cancel"_s));
    m_ok = new StyledButton(std::make_unique<PrimaryButtonStyle>(themeBrandColor()), bilingualText(u"确定"_s, u"OK"_s));
    m_cancel->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    m_ok->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    connect(m_cancel, &QAbstractButton::clicked, this, [this] {
        if (m_onClose)
            m_onClose();
    });
    connect(m_ok, &QAbstractButton::clicked, this, &LanguagePickerSheet::confirmDraft);
    buttons->addWidget(m_cancel);
    buttons->addWidget(m_ok);
    column->addLayout(buttons);
    setFocusPolicy(Qt::StrongFocus);
    // It holds the keys as the list it is: a screen reader names it, and reads its rows as its items.
    exposeWithRole(this, QAccessible::List, bilingualText(u"语言"_s, u"Language"_s));
    resetDraft();
}

void LanguagePickerSheet::setDraft(const QString &code)
{
    m_draft = code;
    refreshRows();
}

void LanguagePickerSheet::resetDraft()
{
    // A stored value that is no text (a number, say) selects no row.
    const Settings &settings = *m_env.settings;
    if (!settings.contains(u"app.language"_s))
        setDraft(u"en"_s);
    else
        setDraft(settings.stringValue(u"app.language"_s).value_or(QString()));
}

void LanguagePickerSheet::refreshRows()
{
    for (QAbstractButton *row : std::as_const(m_rows)) {
        // Out of the set for the change: a draft that is no language leaves every row unchecked.
        if (const bool chosen = row->objectName() == m_draft; row->isChecked() != chosen) {
            row->setAutoExclusive(false);
            row->setChecked(chosen);
            row->setAutoExclusive(true);
        }
        if (auto *styled = qobject_cast<StyledButton *>(row); styled && styled->content())
            styled->content()->update();
    }
}

void LanguagePickerSheet::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    resetDraft();
    // The sheet takes the keys, so Return and Escape reach it wherever it is shown.
    setFocus(Qt::OtherFocusReason);
}

bool LanguagePickerSheet::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress && m_rows.contains(qobject_cast<QAbstractButton *>(watched))) {
        auto *key = static_cast<QKeyEvent *>(event);
        if ((key->key() == Qt::Key_Down || key->key() == Qt::Key_Up) && pressedAlone(key)) {
            keyPressEvent(key);
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void LanguagePickerSheet::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        confirmDraft();
        return;
    }
    if (event->key() == Qt::Key_Escape) {
        if (m_onClose)
            m_onClose();
        return;
    }
    // A list: the up and down arrows move the choice to the row above or below, which Return then confirms.
    if ((event->key() == Qt::Key_Down || event->key() == Qt::Key_Up) && pressedAlone(event)
        && !m_rows.isEmpty()) {
        qsizetype index = -1;
        for (qsizetype i = 0; i < m_rows.size(); ++i) {
            if (m_rows.at(i)->objectName() == m_draft)
                index = i;
        }
        const qsizetype next = index < 0 ? 0
                             : std::clamp<qsizetype>(index + (event->key() == Qt::Key_Down ? 1 : -1), 0,
                                                     m_rows.size() - 1);
        QAbstractButton *row = m_rows.at(next);
        setDraft(row->objectName());
        for (QWidget *above = row->parentWidget(); above; above = above->parentWidget()) {
            if (auto *scroll = qobject_cast<QScrollArea *>(above)) {
                scroll->ensureWidgetVisible(row, 0, 0);
                break;
            }
        }
        return;
    }
    QWidget::keyPressEvent(event);
}

void LanguagePickerSheet::confirmDraft()
{
    const std::optional<AppLanguage> chosen = AppLanguage::fromRaw(m_draft);
    // The environment outlives the sheet, which may be gone once it has closed.
    const LanguagePickerEnvironment environment = m_env;
    const QString stored = environment.settings->stringValue(u"app.language"_s).value_or(u"en"_s);
    if (m_onClose)
        m_onClose();
    if (!chosen || chosen->toRaw() == stored)
        return;
    // Whether a recording runs is read now, at the click, and not again.
    const bool recording = environment.recorder && environment.recorder->isActive();
    auto *pending = new language_picker_sheet_detail::PendingChoice(environment.settings);
    const AppLanguage language = *chosen;
    pending->call = environment.clock->callAfter(kApplyDelay, pending, [pending, language, recording, environment] {
        applyLanguageChoice(language, recording, environment);
        pending->deleteLater();
    });
}

void LanguagePickerSheet::storeLanguage(Settings &settings, AppLanguage language)
{
    settings.setBool(u"ui.languageChosen"_s, true);
    settings.setString(u"app.language"_s, language.toRaw());
    settings.setStringList(u"AppleLanguages"_s, {language.toRaw()});
}

void LanguagePickerSheet::applyLanguageChoice(AppLanguage chosen, bool recording,
                                              const LanguagePickerEnvironment &environment)
{
    Settings &settings = environment.settings ? *environment.settings : Settings::standard();
    const AppLanguage current = language_picker_sheet_detail::currentLanguage(environment);
    if (chosen == current) {
        storeLanguage(settings, chosen);
        return;
    }
    if (recording) {
        SnackbarCenter &toasts = environment.toasts ? *environment.toasts : SnackbarCenter::shared();
        toasts.show(bilingualText(u"录音结束后再切换语言"_s, u"Switch the language after recording ends"_s, current),
                    {}, kRecordingToastSeconds);
        return;
    }
    DialogCenter &dialogs = environment.dialogs ? *environment.dialogs : DialogCenter::shared();
    const bool keepsEdits = !environment.signedIn || environment.signedIn();
    dialogs.present(restartDialog(chosen, current, [chosen, environment] { saveLanguageAndRelaunch(chosen, environment); },
                                  keepsEdits));
}

DialogModel LanguagePickerSheet::restartDialog(AppLanguage chosen, AppLanguage current, std::function<void()> restart,
                                               bool keepsEdits)
{
    namespace d = language_picker_sheet_detail;
    const auto both = [&](const QString &zh, const LocalizedText &en, const QString &separator) {
        return d::joined(bilingualText(zh, en, current), bilingualText(zh, en, chosen), separator);
    };
    const QString name = chosen.nativeName();
    DialogModel model;
    model.id = QUuid::createUuid();
    model.width = kDialogWidth;
    model.title = both(u"需要重启才能切换语言，确定吗？"_s, u"Restart to switch the language?"_s, u"\n"_s);
    // A guest's library lives in memory only: the restart does not keep it, and the dialog does not say it does.
    model.message = keepsEdits
                        ? both(u"Pelko 会重新打开，界面切换为"_s + name + u"。录音和修改都已保存。"_s,
                               LocalizedText(u"Pelko will reopen in %@. Your recordings and edits are saved."_s, {name}),
                               u"\n\n"_s)
                        : both(u"Pelko 会重新打开，界面切换为"_s + name + u"。没有登录时做的内容不会保留。"_s,
                               LocalizedText(u"Pelko will reopen in %@. What you made without signing in is not kept."_s,
                                             {name}),
                               u"\n\n"_s);
    model.actions = {
        DialogAction{QUuid::createUuid(), both(u"取消"_s, u"Cancel"_s, u" / "_s), DialogAction::Kind::cancel, {}},
        DialogAction{QUuid::createUuid(), both(u"确定"_s, u"Restart"_s, u" / "_s), DialogAction::Kind::normal,
                     std::move(restart)},
    };
    return model;
}

bool LanguagePickerSheet::saveLanguageAndRelaunch(AppLanguage chosen, const LanguagePickerEnvironment &environment)
{
    Settings &settings = environment.settings ? *environment.settings : Settings::standard();
    // Written first, so whatever becomes of the start the next launch uses the choice.
    storeLanguage(settings, chosen);
    if (relaunchApplication(environment.requestQuit, environment.start))
        return true;
    SnackbarCenter &toasts = environment.toasts ? *environment.toasts : SnackbarCenter::shared();
    toasts.show(bilingualText(u"没能重新打开 Pelko，请退出后自己再打开，就会换成新语言。"_s,
                              u"Pelko couldn’t reopen. Quit and open it again to use the new language."_s,
                              language_picker_sheet_detail::currentLanguage(environment)),
                {}, kRelaunchFailedToastSeconds);
    return false;
}

} // namespace pelko
