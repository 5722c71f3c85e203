/*
 * Lets a user turn a marketing opt-in on or off and saves the choice through a replaceable saver.
 * A click goes through flipped into a detached save, after which the switch is set from m_user,
 * not from the click. m_user is replaced only by setUser, which the store's userChanged signal
 * also reaches when the ids match. Whether the switch is enabled follows the store's saving flag
 * rather than save.
 */
#include "ui/account/marketing_email_section.h"

#include "account/account_store.h"
#include "core/bilingual_text.h"
#include "core/detached_task.h"
#include "ui/account/account_text.h"
#include "ui/account/error_line.h"
#include "ui/kit/elastic_switch.h"
#include "ui/kit/theme_colors.h"
#include "ui/settings/settings_form.h"

#include <QHBoxLayout>
#include <QPointer>
#include <QSignalBlocker>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace pelko {

MarketingEmailSection::MarketingEmailSection(AccountStore &account, const AccountUser &user, QWidget *parent)
    : QWidget(parent)
    , m_account(account)
    , m_user(user)
    , m_content(new QWidget(this))
    , m_switch(new ElasticSwitch)
    , m_errorLine(new ErrorLine)
{
    setObjectName(u"MarketingEmailSection"_s);
    // Captures the store and not the section, so a save under way does not need the section. The
    // capture lives in the closure, which therefore has to outlive the coroutine; save holds a
    // copy for that.
    m_saver = [store = &m_account](bool optedIn) -> QCoro::Task<SaveOutcome> {
        const AccountDone done = co_await store->setMarketingOptIn(optedIn);
        if (!done)
            co_return std::unexpected(std::optional(done.error()));
        co_return SaveOutcome();
    };

    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(m_content);

    auto *layout = new QVBoxLayout(m_content);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    auto *group = new SettingsFormGroup;
    auto *row = new QWidget;
    row->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    auto *rowLayout = new QHBoxLayout(row);
    rowLayout->setContentsMargins(SettingsFormGroup::kSidePadding, SettingsFormGroup::kRowPadding,
                                  SettingsFormGroup::kSidePadding, SettingsFormGroup::kRowPadding);
    rowLayout->setSpacing(SettingsRow::kSpacing);
    auto *label = new AccountText(bilingualText(u"消息与优惠邮件"_s, u"Tips & Offers Emails"_s),
                                  {14.5, FontWeight::regular}, [] { return primaryTextColor(); });
    rowLayout->addWidget(label, 1);
    m_switch->setCheckable(true);
    m_switch->setAccessibleName(label->text());
    rowLayout->addWidget(m_switch, 0, Qt::AlignVCenter);
    group->addRow(row);
    layout->addWidget(group);

    auto *footer = new QVBoxLayout;
    footer->setContentsMargins(SettingsFormGroup::kSidePadding, 0, SettingsFormGroup::kSidePadding, 0);
    footer->setSpacing(6);
    footer->addWidget(m_errorLine);
    footer->addWidget(new AccountText(
        bilingualText(u"通过邮件接收 Pelko 的使用技巧和优惠，随时可以关掉。账户、安全和付款相关的邮件不受影响。"_s,
                      u"Get Pelko tips and offers by email. Turn it off anytime. Emails about your account, "
                      u"security and payments aren’t affected."_s),
        {12, FontWeight::regular}, &accountSecondaryColor));
    layout->addLayout(footer);
    layout->addStretch(1);

    // clicked comes from a user's action and not from setChecked, so showUser can move the switch
    // without starting another save.
    connect(m_switch, &QAbstractButton::clicked, this, &MarketingEmailSection::flipped);
    connect(&m_account, &AccountStore::marketingSavingChanged, this,
            [this] { m_switch->setEnabled(!m_account.marketingSaving()); });
    // A save may already be running when the section is built, and the signal tells only of later
    // changes.
    m_switch->setEnabled(!m_account.marketingSaving());
    // The store's copy of this user is the stored record once a save has gone through.
    connect(&m_account, &AccountStore::userChanged, this, [this] {
        // The store may hold no user or a different one by now; another account's record must not
        // reach this switch.
        if (m_account.user() && m_account.user()->id == m_user.id)
            setUser(*m_account.user());
    });
    showUser();
}

QString MarketingEmailSection::saveFailedText()
{
    return bilingualText(u"没有保存成功，请稍后再试。"_s, u"Couldn’t save. Please try again."_s);
}

bool MarketingEmailSection::isEmpty() const
{
    return !m_user.marketing.has_value();
}

void MarketingEmailSection::setUser(const AccountUser &user)
{
    m_user = user;
    showUser();
}

void MarketingEmailSection::showUser()
{
    // Only the inner widget is hidden; the section itself stays, and isEmpty tells the owner that
    // it has nothing to show.
    m_content->setVisible(!isEmpty());
    const bool optedIn = m_user.marketing && m_user.marketing->optedIn == true;
    if (m_switch->isChecked() != optedIn) {
        // Keeps this correction from being announced as a change of the switch.
        const QSignalBlocker quiet(m_switch);
        m_switch->setChecked(optedIn);
    }
}

void MarketingEmailSection::flipped(bool optedIn)
{
    setError(std::nullopt);
    runDetached(save(optedIn));
}

// The click has already moved the switch when this runs. If turning it on fails, m_user still says
// off, so showUser turns it back and the error line tells why.
QCoro::Task<> MarketingEmailSection::save(bool optedIn)
{
    const QPointer<MarketingEmailSection> self(this);
    // The saver is copied into the frame: the section may be gone when the save ends.
    const Saver saver = m_saver;
    const SaveOutcome outcome = co_await saver(optedIn);
    // The section may be destroyed during the wait, so no member may be touched before this check.
    if (!self)
        co_return;
    // A success leaves the line as flipped cleared it. An account error shows its own description,
    // and a failure with an empty optional shows the general text.
    if (!outcome)
        setError(outcome.error() ? outcome.error()->description() : saveFailedText());
    // The switch goes back to what the stored record says, which the owner has updated by now on success.
    showUser();
}

void MarketingEmailSection::setError(const std::optional<QString> &error)
{
    m_error = error;
    m_errorLine->setText(error);
}

} // namespace pelko
