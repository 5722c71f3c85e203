// The rows of the manage page the user edits in place: the name with its Save capsule, and the e-mail address with
// its two editors (the new address, then the code sent to it), with the changes they start.
#include "ui/account/manage/account_manage_view.h"

#include "account/account_input.h"
#include "account/account_store.h"
#include "core/bilingual_text.h"
#include "core/grapheme_text.h"
#include "core/localized_text.h"
#include "core/settings.h"
#include "core/snackbar_center.h"
#include "platform/reduce_motion.h"
#include "ui/account/account_text.h"
#include "ui/account/widgets/account_button_styles.h"
#include "ui/account/widgets/code_field.h"
#include "ui/account/manage/manage_form_section.h"
#include "ui/kit/app_font.h"
#include "ui/kit/appearance.h"
#include "ui/kit/button_styles.h"
#include "ui/kit/picture_fade.h"
#include "ui/kit/shape_paths.h"
#include "ui/kit/spring.h"
#include "ui/kit/theme_colors.h"
#include "ui/kit/visibility_fade.h"
#include "ui/onboarding/pelko_loader.h"
#include "ui/recording/recording_fades.h"

#include <QEvent>
#include <QFocusEvent>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPainter>
#include <QPointer>
#include <QResizeEvent>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

namespace pelko {

namespace account_manage_rows_detail {

// The Save capsule of the name row: white text on the theme's brand colour.
class SaveCapsuleStyle final : public PlainBounceStyle
{
public:
    std::optional<TextStyle> textStyle() const override { return TextStyle{13.5, FontWeight::semibold}; }
    qreal horizontalPadding() const override { return 14; }
    std::optional<qreal> height() const override { return 30; }
    std::optional<QColor> foreground(const ButtonState &) const override { return QColor(Qt::white); }
    void paintBackground(QPainter &painter, const QRectF &rect, const ButtonState &) const override
    {
        painter.fillPath(capsulePath(rect), themeBrandColor().color());
    }
    QPainterPath contentShape(const QRectF &rect) const override { return capsulePath(rect); }
};

// An editor's column under its hint: 10 apart, 14 in from every edge.
QVBoxLayout *editorColumn(QWidget *editor, QWidget *hint)
{
    auto *column = new QVBoxLayout(editor);
    column->setContentsMargins(ManageFormSection::kRowInset, 14, ManageFormSection::kRowInset, 14);
    column->setSpacing(10);
    column->addWidget(hint);
    return column;
}

// An editor's trailing buttons: Cancel, which closes the editor, then `action`. Returns the Cancel button.
StyledButton *addEditorButtons(QVBoxLayout *column, StyledButton *action, AccountManageView *page)
{
    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(12);
    buttons->addStretch(1);
    StyledButton *cancel = makeTextLinkButton(bilingualText(u"取消"_s, u"Cancel"_s), 14.5, FontWeight::medium);
    QObject::connect(cancel, &QAbstractButton::clicked, page, &AccountManageView::cancelEmailEdit);
    buttons->addWidget(cancel);
    buttons->addWidget(action);
    column->addLayout(buttons);
    return cancel;
}

// A primary button whose label is a loader (shown while busy) and a text, in a frame of a fixed width.
StyledButton *loaderButton(const QString &title, int width, PelkoLoader *&loader)
{
    auto *button = new StyledButton(std::make_unique<PrimaryButtonStyle>(), title);
    auto *label = new QWidget;
    auto *row = new QHBoxLayout(label);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    row->addStretch(1);
    // Handed back through the reference, because refresh shows and hides it with the busy state.
    loader = new PelkoLoader(18);
    row->addWidget(loader);
    row->addWidget(new AccountText(title, {14, FontWeight::semibold}, [] { return themeOnBrandColor(); }));
    row->addStretch(1);
    button->setContent(label);
    // Fixed, so that the button keeps its width when the loader comes and goes; the stretches on
    // both sides keep the content centred.
    button->setFixedWidth(width);
    return button;
}

// A text field of the e-mail editors: no frame of its own, on the account views' rounded field.
QLineEdit *editorField(const QString &placeholder)
{
    auto *field = new QLineEdit;
    field->setPlaceholderText(placeholder);
    // The placeholder goes once something is typed, and is read as a hint, not as the field's name.
    field->setAccessibleName(placeholder);
    field->setFixedHeight(42);
    applyAppFont(field, 15, FontWeight::regular);
    styleAccountField(field, 12);
    return field;
}

QString trimmedName(const QString &text)
{
    return text.trimmed();
}

// The e-mail area: one of its forms at a time (the row, the new-address entry, the code entry), each hanging from
// the top at its own height while the area shows as much of it as its height allows. On a change the form that goes
// leaves a picture of itself fading out where it stood, which takes no clicks, and is hidden with what was typed in
// it; the one that comes fades in beneath that picture, and the area's height follows it, all along one spring.
// With reduce motion, or while the area is not on screen, the new form stands there at once.
class SwitchingArea final : public QWidget
{
public:
    SwitchingArea()
        : m_glide(new SpringAnimation(this))
    {
        // While the glide runs, m_height is the height the area reports; each step asks the parent
        // layout to read it again.
        QObject::connect(m_glide, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
            m_height = value.toReal();
            updateGeometry();
        });
        // From here on heightForWidth answers with the form's own height and no longer with the
        // last animated value, so the layout must ask once more.
        QObject::connect(m_glide, &QAbstractAnimation::finished, this, [this] { updateGeometry(); });
    }

    void addPart(QWidget *part)
    {
        // The area owns its forms from here on; they stay hidden until switchTo picks one.
        part->setParent(this);
        part->hide();
    }

    void switchTo(QWidget *part, const Spring &spring)
    {
        // showEmailForm runs with every refresh, so asking for the form already shown must not
        // restart the fade or the glide.
        if (part == m_current)
            return;
        QWidget *leaving = m_current;
        m_current = part;
        const bool moves = leaving && isVisible() && !ReduceMotion::shared().isOn();
        // A change in the middle of a glide starts from the height reached so far: on the way from
        // the row (44) to an editor and turned back at 90, the area goes from 90 to 44 without a
        // jump.
        const qreal from = gliding() ? m_height : height();
        if (leaving) {
            // The picture comes before hide(), as it is taken of the form where it still stands.
            if (moves)
                fadeOutAsPicture(leaving, [spring](SpringAnimation &fade) { fade.setSpring(spring); });
            leaving->hide();
        }
        // The new form gets its geometry before it is shown, so that it appears at its full size
        // and in its place.
        place();
        if (moves) {
            showFading(part, spring);
            m_glide->setSpring(spring);
            // Set before the glide starts, since heightForWidth reads m_height as soon as the
            // animation runs, and until here it holds the value of an earlier glide, or 0.
            m_height = from;
            m_glide->animate(from, qreal(partHeight(width())));
        } else {
            // A glide still running would go on reporting its own height for a form that now
            // stands there at once.
            m_glide->stop();
            part->show();
        }
        updateGeometry();
    }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override
    {
        return gliding() ? int(std::lround(m_height)) : partHeight(width);
    }
    QSize sizeHint() const override
    {
        return {m_current ? m_current->sizeHint().width() : 0, heightForWidth(width())};
    }
    QSize minimumSizeHint() const override
    {
        return {m_current ? m_current->minimumSizeHint().width() : 0, heightForWidth(width())};
    }

protected:
    void resizeEvent(QResizeEvent *event) override
    {
        QWidget::resizeEvent(event);
        // A new width can wrap the form's texts onto another number of lines, so its height is
        // worked out anew.
        place();
    }
    bool event(QEvent *event) override
    {
        // A form's own size changed (a hint that wraps anew): the area takes it.
        if (event->type() == QEvent::LayoutRequest) {
            place();
            updateGeometry();
        }
        return QWidget::event(event);
    }

private:
    bool gliding() const { return m_glide->state() == QAbstractAnimation::Running; }
    int partHeight(int width) const
    {
        if (!m_current)
            return 0;
        // A form of a fixed height (the row) keeps it, whatever its texts would wrap to.
        const int height = m_current->hasHeightForWidth() ? m_current->heightForWidth(width)
                                                          : m_current->sizeHint().height();
        // std::clamp needs a lower bound that is not above the upper one, which the max() ensures.
        // For a row fixed at 44 both bounds are 44, so a hint of 60 still gives 44.
        return std::clamp(height, m_current->minimumHeight(), std::max(m_current->minimumHeight(),
                                                                       m_current->maximumHeight()));
    }
    void place()
    {
        // The form keeps its full height even when the area is shorter during a glide; the area
        // cuts off what hangs below.
        if (m_current)
            m_current->setGeometry(0, 0, width(), partHeight(width()));
    }

    SpringAnimation *m_glide;
    // The form shown, or null before the first switch; a QPointer, so a form deleted elsewhere
    // reads as none.
    QPointer<QWidget> m_current;
    // Means something only while the glide runs; otherwise the height comes from partHeight.
    qreal m_height = 0;
};

} // namespace account_manage_rows_detail

QHBoxLayout *AccountManageView::inlineRow(QWidget *row, const QString &title)
{
    // The fixed height is what SwitchingArea reads back as both minimum and maximum when this row
    // is the e-mail display.
    row->setFixedHeight(44);
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(ManageFormSection::kRowInset, 0, ManageFormSection::kRowInset, 0);
    layout->setSpacing(12);
    auto *label = new AccountText(title, {14.5, FontWeight::regular}, &accountSecondaryColor);
    label->setWordWrap(false);
    label->setMinimumWidth(48);
    layout->addWidget(label);
    return layout;
}

StyledButton *AccountManageView::addRowLink(QHBoxLayout *row, const QString &title, void (AccountManageView::*action)())
{
    row->addSpacing(8);
    StyledButton *link = makeTextLinkButton(title, 14.5, FontWeight::medium);
    connect(link, &QAbstractButton::clicked, this, action);
    row->addWidget(link);
    return link;
}

// Builds the name row; Return, leaving the field and the Save capsule all end in saveName. The
// loader and the capsule share the trailing place, and refresh asks for at most one of them at a
// time.
QWidget *AccountManageView::buildNameRow()
{
    using namespace account_manage_rows_detail;
    auto *row = new QWidget;
    QHBoxLayout *layout = inlineRow(row, bilingualText(u"昵称"_s, u"Name"_s));
    m_nameField = new QLineEdit;
    m_nameField->setObjectName(u"ManageNameField"_s);
    m_nameField->setAccessibleName(bilingualText(u"昵称"_s, u"Name"_s));
    m_nameField->setFrame(false);
    m_nameField->setPlaceholderText(bilingualText(u"未设置"_s, u"Not set"_s));
    m_nameField->setStyleSheet(u"QLineEdit { background: transparent; }"_s);
    applyAppFont(m_nameField, 14.5, FontWeight::medium);
    m_nameField->installEventFilter(this);
    // Each edit runs refresh, which asks canSaveName whether the capsule is due.
    connect(m_nameField, &QLineEdit::textChanged, this, &AccountManageView::refresh);
    connect(m_nameField, &QLineEdit::returnPressed, this, &AccountManageView::saveName);
    layout->addWidget(m_nameField, 1);
    m_nameLoader = new PelkoLoader(20);
    layout->addWidget(m_nameLoader);
    m_saveName = new StyledButton(std::make_unique<SaveCapsuleStyle>(), bilingualText(u"保存"_s, u"Save"_s));
    m_saveName->setObjectName(u"ManageSaveName"_s);
    // As the button takes no focus, a click on it leaves the focus in the name field, and the
    // handler below can end the edit itself.
    m_saveName->setFocusPolicy(Qt::NoFocus);
    connect(m_saveName, &QAbstractButton::clicked, this, [this] {
        // Leaving the field saves too; saveName's own checks make the second call do nothing.
        if (m_nameField->hasFocus())
            m_nameField->clearFocus();
        saveName();
    });
    layout->addWidget(m_saveName);
    m_saveName->hide();
    // Grows from a hundredth of its size: nothing at all would leave the effect no picture to scale.
    m_saveNameFade = new FadeTransition(m_saveName, 0.01);
    m_saveNameFade->setSpring(standardSpring());
    return row;
}

// Cuts the address to the label's present width. The whole value is kept in the accessible name,
// from which eventFilter cuts it again after a resize, so the two must be set together.
void AccountManageView::setEmailValue(const QString &value)
{
    // One line, cut in the middle when the row is too narrow; the whole address stays readable to assistive tools.
    m_emailValue->setAccessibleName(value);
    // Before the first layout the width can be 0; the value then goes in whole, and the resize
    // that follows cuts it.
    const int width = m_emailValue->contentsRect().width();
    m_emailValue->setText(width > 0 ? m_emailValue->fontMetrics().elidedText(value, Qt::ElideMiddle, width) : value);
}

// Watches the e-mail label for resizes and the name field for the end of an edit. After clearForm
// both pointers are null, so late events from the old form's widgets match neither case.
bool AccountManageView::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_emailValue && m_emailValue && event->type() == QEvent::Resize)
        setEmailValue(m_emailValue->accessibleName());
    if (watched == m_nameField && m_nameField && event->type() == QEvent::FocusOut) {
        const bool handled = QWidget::eventFilter(watched, event);
        saveName();
        return handled;
    }
    return QWidget::eventFilter(watched, event);
}

QString AccountManageView::nameDraft() const
{
    return m_nameField ? m_nameField->text() : QString();
}

// Takes the stored name into the field, except while the user is in it, so news from the account
// does not overwrite typing.
void AccountManageView::syncNameDraft()
{
    if (!m_nameField || m_nameField->hasFocus() || !m_account || !m_account->user())
        return;
    const QString name = m_account->user()->displayName.value_or(QString());
    // setText with an unchanged text would still drop the selection and the undo history.
    if (m_nameField->text() != name)
        m_nameField->setText(name);
}

// Compares the trimmed draft with the stored name: " Ann " against "Ann" gives false, as does a
// draft of blanks only.
bool AccountManageView::canSaveName() const
{
    if (!m_nameField)
        return false;
    const QString name = account_manage_rows_detail::trimmedName(m_nameField->text());
    const QString current = m_account && m_account->user() ? m_account->user()->displayName.value_or(QString())
                                                          : QString();
    return !name.isEmpty() && name != current;
}

// Starts the name change if there is one to make. It can be called several times for one edit, by
// Return, by the focus leaving and by the capsule; a running change or an unchanged name makes it
// return without a request.
void AccountManageView::saveName()
{
    if (!m_nameField || !m_account || !m_account->user())
        return;
    const QString name = account_manage_rows_detail::trimmedName(m_nameField->text());
    if (m_busy)
        return;
    if (name == m_account->user()->displayName.value_or(QString()))
        return;
    // Counted in graphemes, so an emoji joined from several code points is one character. A name
    // that is too long stays in the field, with the error shown.
    if (graphemeCount(name) > kNameLimit) {
        setError(bilingualText(u"昵称最多 40 个字。"_s, u"Names can be up to 40 characters."_s));
        return;
    }
    // Set before runProfileChange, whose first refresh reads it to show the loader in this row;
    // finishChange clears it.
    m_savingName = true;
    // `this` is used only inside this call, which runProfileChange makes at once; what happens
    // after the reply works on the account and the text alone.
    runProfileChange(
        [this, name] {
            // Recorded before the request, so that a review that follows is told as one of the
            // name.
            setLastReviewField(u"name"_s);
            return awaitProfileChange(m_account, m_account->updateDisplayName(name),
                                      bilingualText(u"昵称已更新"_s, u"Name updated"_s));
        },
        {});
}

// --- E-mail ---

QWidget *AccountManageView::buildEmailRow()
{
    using namespace account_manage_rows_detail;
    auto *area = new SwitchingArea;
    m_emailArea = area;
    m_emailArea->setObjectName(u"ManageEmailArea"_s);

    auto *display = new QWidget;
    QHBoxLayout *row = inlineRow(display, bilingualText(u"邮箱"_s, u"Email"_s));
    m_emailValue = new AccountText({}, {14.5, FontWeight::medium}, [] { return primaryTextColor(); });
    m_emailValue->setWordWrap(false);
    // Ignored, so that a long address takes only the width left over and does not push the Change
    // link out; setEmailValue then cuts it to fit.
    m_emailValue->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    m_emailValue->installEventFilter(this);
    row->addWidget(m_emailValue, 1);
    m_emailChange = addRowLink(row, bilingualText(u"更改"_s, u"Change"_s), &AccountManageView::startEmailEdit);
    m_emailDisplay = display;
    m_emailEditor = buildEmailEditor();
    m_codeEditor = buildCodeEditor();
    for (QWidget *page : {m_emailDisplay, m_emailEditor, m_codeEditor})
        area->addPart(page);
    return m_emailArea;
}

// Maps the editing state to its form. The cast holds because buildEmailRow makes m_emailArea a
// SwitchingArea; another widget type there would break it.
void AccountManageView::showEmailForm()
{
    QWidget *form = m_editing == Editing::email       ? m_emailEditor
                    : m_editing == Editing::emailCode ? m_codeEditor
                                                      : m_emailDisplay;
    static_cast<account_manage_rows_detail::SwitchingArea *>(m_emailArea)->switchTo(form, settleSpring());
}

QWidget *AccountManageView::buildEmailEditor()
{
    using namespace account_manage_rows_detail;
    auto *editor = new QWidget;
    QVBoxLayout *column = editorColumn(editor, new AccountText(bilingualText(u"输入新邮箱，我们会发一个验证码确认。"_s,
                                                                             u"Enter your new email. We’ll send a "
                                                                             u"code to confirm it."_s),
                                                               {12, FontWeight::regular}, &accountSecondaryColor));
    m_emailField = editorField(bilingualText(u"新邮箱地址"_s, u"New email address"_s));
    m_emailField->setObjectName(u"ManageEmailField"_s);
    m_emailField->setInputMethodHints(Qt::ImhEmailCharactersOnly | Qt::ImhNoPredictiveText);
    connect(m_emailField, &QLineEdit::textChanged, this, &AccountManageView::refresh);
    // Return works even while the Send button is disabled, so sendEmailCode checks the address and
    // the busy state itself.
    connect(m_emailField, &QLineEdit::returnPressed, this, &AccountManageView::sendEmailCode);
    column->addWidget(m_emailField);
    m_sendCode = loaderButton(bilingualText(u"发送验证码"_s, u"Send Code"_s), 110, m_sendLoader);
    m_sendCode->setObjectName(u"ManageSendCode"_s);
    connect(m_sendCode, &QAbstractButton::clicked, this, &AccountManageView::sendEmailCode);
    m_emailCancel = addEditorButtons(column, m_sendCode, this);
    return editor;
}

QWidget *AccountManageView::buildCodeEditor()
{
    using namespace account_manage_rows_detail;
    auto *editor = new QWidget;
    m_codeHint = new AccountText({}, {12, FontWeight::regular}, &accountSecondaryColor);
    QVBoxLayout *column = editorColumn(editor, m_codeHint);
    QPointer<AccountManageView> self(this);
    // Runs after the reply to a failed confirmation, when the page or its form may be gone, hence
    // both checks.
    const auto clearCode = [self] {
        if (self && self->m_codeField)
            self->m_codeField->setCode(QString());
    };
    m_codeField = new CodeField(44, [this, clearCode] { confirmEmailCode(clearCode); });
    connect(m_codeField, &CodeField::codeChanged, this, &AccountManageView::refresh);
    column->addWidget(m_codeField);
    m_confirm = loaderButton(bilingualText(u"确认更改"_s, u"Confirm"_s), 100, m_confirmLoader);
    m_confirm->setObjectName(u"ManageConfirmEmail"_s);
    connect(m_confirm, &QAbstractButton::clicked, this, [this, clearCode] { confirmEmailCode(clearCode); });
    m_codeCancel = addEditorButtons(column, m_confirm, this);
    return editor;
}

StyledButton *AccountManageView::cancelEmailButton() const
{
    return m_editing == Editing::emailCode ? m_codeCancel : m_emailCancel;
}

QString AccountManageView::emailDraft() const
{
    return m_emailField ? m_emailField->text() : QString();
}

QString AccountManageView::codeDraft() const
{
    return m_codeField ? m_codeField->code() : QString();
}

void AccountManageView::startEmailEdit()
{
    if (!m_emailField)
        return;
    // Emptied at the start, since cancelling leaves the typed text in the hidden editors.
    m_emailField->clear();
    m_codeField->setCode(QString());
    // Reset directly: setEditing refreshes, which clears the shown error and brings the new form
    // in one pass.
    m_error.reset();
    setEditing(Editing::email);
    // Comes after setEditing, as the editor is hidden until that switches it in.
    m_emailField->setFocus();
}

void AccountManageView::cancelEmailEdit()
{
    m_error.reset();
    setEditing(Editing::none);
}

void AccountManageView::sendEmailCode()
{
    if (m_busy || !m_emailField || !isValidEmail(m_emailField->text()) || !m_account || !m_account->user())
        return;
    const QString address = m_emailField->text();
    QPointer<AccountManageView> self(this);
    runProfileChange(
        [this, self, address] {
            // The step to the code form runs only on success, and while the page is still busy;
            // finishChange ends that state afterwards.
            return awaitChange(m_account->startEmailChange(address), [self] {
                if (!self || !self->m_codeField)
                    return;
                self->m_codeField->setCode(QString());
                self->setEditing(Editing::emailCode);
                self->m_codeField->setFocused(true);
            });
        },
        {});
}

void AccountManageView::confirmEmailCode(std::function<void()> onFailure)
{
    if (m_busy || !m_codeField || m_codeField->code().size() != 6 || !m_account || !m_account->user())
        return;
    // Read back from the new-address field, hidden by now, which must keep its text until the code
    // is confirmed.
    const QString address = m_emailField->text();
    const QString code = m_codeField->code();
    QPointer<AccountManageView> self(this);
    runProfileChange(
        [this, self, address, code] {
            return awaitChange(m_account->verifyEmailChange(address, code), [self] {
                // The address has changed on the account even if the page is gone, so the message
                // below is shown either way.
                if (self)
                    self->setEditing(Editing::none);
                SnackbarCenter::shared().show(bilingualText(u"邮箱已更改"_s, u"Email changed"_s), {}, kToastSeconds);
            });
        },
        std::move(onFailure));
}

} // namespace pelko
