#include "walk/walk_accessibility.h"

#include "core/dialog_model.h"
#include "support/screen_check.h"
#include "ui/kit/dialog_host.h"
#include "ui/onboarding/permission_primer_host.h"

#include <QAbstractItemView>
#include <QAccessible>
#include <QApplication>
#include <QFileDialog>
#include <QRegularExpression>
#include <QMetaObject>
#include <QSet>
#include <QWidget>

#include <algorithm>
#include <optional>

using namespace Qt::StringLiterals;

namespace pelko::test {

namespace walk_accessibility_detail {

bool isChinese(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= 0x3000 && u <= 0x9fff) || (u >= 0xf900 && u <= 0xfaff) || (u >= 0xff00 && u <= 0xffef);
}

// Roles that say nothing of what an object does: the desktop bridge reads them as a filler (a client area), a
// panel (a group, a pane) or a frame.
bool saysNothing(QAccessible::Role role)
{
    switch (role) {
    case QAccessible::NoRole:
    case QAccessible::Client:
    case QAccessible::Grouping:
    case QAccessible::Pane:
    case QAccessible::Border:
    case QAccessible::LayeredPane:
    case QAccessible::Whitespace:
    case QAccessible::Separator:
        return true;
    default:
        return false;
    }
}

QString roleName(QAccessible::Role role)
{
    switch (role) {
    case QAccessible::NoRole: return u"no role"_s;
    case QAccessible::Client: return u"Client"_s;
    case QAccessible::Grouping: return u"Grouping"_s;
    case QAccessible::Pane: return u"Pane"_s;
    case QAccessible::Border: return u"Border (a frame)"_s;
    case QAccessible::LayeredPane: return u"LayeredPane"_s;
    case QAccessible::Whitespace: return u"Whitespace"_s;
    case QAccessible::Separator: return u"Separator"_s;
    case QAccessible::Dialog: return u"Dialog"_s;
    default: return u"role %1"_s.arg(int(role));
    }
}

QString describe(QAccessibleInterface *element)
{
    QObject *object = element->object();
    QString out = object ? QString::fromLatin1(object->metaObject()->className()) : u"element"_s;
    if (object && !object->objectName().isEmpty())
        out += u'#' + object->objectName();
    const QString name = element->text(QAccessible::Name).simplified();
    if (!name.isEmpty())
        out += u" \""_s + (name.size() > 60 ? name.left(57) + u"..."_s : name) + u'"';
    // A nameless object is known by where it sits: the nearest holder with an object name of its own.
    if (name.isEmpty() && object && object->objectName().isEmpty()) {
        if (QObject *parent = object->parent(); parent && parent->objectName().isEmpty())
            out += u" in a "_s + QString::fromLatin1(parent->metaObject()->className());
        for (QObject *holder = object->parent(); holder; holder = holder->parent()) {
            if (!holder->objectName().isEmpty() || !holder->parent()) {
                out += u" inside "_s + QString::fromLatin1(holder->metaObject()->className())
                       + (holder->objectName().isEmpty() ? QString() : u'#' + holder->objectName());
                break;
            }
        }
    }
    return out;
}

class Checker
{
public:
    Checker(const AccessibleLanguage &language, QStringList &faults) : m_language(language), m_faults(faults) {}

    void window(QWidget *window)
    {
        m_window = window;
        m_windowName = QString::fromLatin1(window->metaObject()->className());
        visit(QAccessible::queryAccessibleInterface(window), 0);
        dialogs(window);
    }

    void focus()
    {
        QWidget *focused = QApplication::focusWidget();
        if (!focused || !isShownWindow(focused->window()) || !focused->isVisible())
            return;
        QAccessibleInterface *element = QAccessible::queryAccessibleInterface(focused);
        if (!element || m_checked.contains(focused))
            return;
        m_window = focused->window();
        m_windowName = QString::fromLatin1(m_window->metaObject()->className());
        if (element->text(QAccessible::Name).trimmed().isEmpty())
            add(u"focus-name"_s, element, u"has the focus and no accessible name: a screen reader says nothing of it"_s);
        else if (saysNothing(element->role()))
            add(u"focusable-role"_s, element,
                u"has the focus as a %1, a role that says nothing of what it is"_s.arg(roleName(element->role())));
    }

private:
    void add(const QString &rule, QAccessibleInterface *element, const QString &what)
    {
        m_faults.append(u"%1: %2 in %3: %4"_s.arg(rule, describe(element), m_windowName, what));
    }

    void visit(QAccessibleInterface *element, int depth)
    {
        if (!element || !element->isValid() || depth > 100 || m_seen.contains(element))
            return;
        m_seen.insert(element);
        const QAccessible::State state = element->state();
        if (state.invisible)
            return;
        QObject *object = element->object();
        if (state.focusable)
            focusable(element, state);
        // A view's children are its cells, read by their texts.
        if (qobject_cast<QAbstractItemView *>(object))
            return;
        const int count = element->childCount();
        for (int index = 0; index < count; ++index)
            visit(element->child(index), depth + 1);
    }

    void focusable(QAccessibleInterface *element, const QAccessible::State &state)
    {
        QObject *object = element->object();
        if (object && object->isWidgetType())
            m_checked.insert(static_cast<QWidget *>(object));
        const QString name = element->text(QAccessible::Name);
        const QString kind = state.focused ? u"has the focus"_s : u"takes the focus"_s;
        if (name.trimmed().isEmpty()) {
            add(u"focusable-name"_s, element, u"%1 and has no accessible name: a nameless stop"_s.arg(kind));
            return;
        }
        if (saysNothing(element->role()))
            add(u"focusable-role"_s, element,
                u"%1 as a %2, a role that says nothing of what it is"_s.arg(kind, roleName(element->role())));
        // Qt's own file dialog shows the names the file system holds.
        if (!qobject_cast<QFileDialog *>(m_window) && !nameInLanguage(name, m_language))
            add(u"name-language"_s, element, u"is named in another language than the interface's (%1)"_s
                                                 .arg(m_language.language));
    }

    // A card drawn in the window as a dialog is exposed as one.
    void dialogs(QWidget *window)
    {
        const auto check = [this](QWidget *card, const std::optional<QString> &title) {
            QAccessibleInterface *element = QAccessible::queryAccessibleInterface(card);
            if (!element)
                return;
            const QString name = element->text(QAccessible::Name).trimmed();
            if (element->role() != QAccessible::Dialog)
                add(u"dialog-element"_s, element, u"is a dialog card exposed as a %1, not as a dialog"_s
                                                      .arg(roleName(element->role())));
            if (!element->state().modal)
                add(u"dialog-element"_s, element, u"is a dialog card not exposed as modal"_s);
            if (name.isEmpty())
                add(u"dialog-element"_s, element, u"is a dialog card with no name"_s);
            else if (title && name != title->trimmed())
                add(u"dialog-element"_s, element,
                    u"is a dialog card named \"%1\", not by its title \"%2\""_s.arg(name, title->trimmed()));
        };
        for (DialogHost *host : window->findChildren<DialogHost *>()) {
            if (host->isVisible() && host->card() && host->card()->isVisible() && host->shownModel())
                check(host->card(), host->shownModel()->title);
        }
        for (PermissionPrimerHost *host : window->findChildren<PermissionPrimerHost *>()) {
            if (host->isVisible() && host->card() && host->card()->isVisible())
                check(host->card(), std::nullopt);
        }
    }

    const AccessibleLanguage &m_language;
    QStringList &m_faults;
    QWidget *m_window = nullptr;
    QString m_windowName;
    QSet<QAccessibleInterface *> m_seen;
    QSet<QWidget *> m_checked;
};

} // namespace walk_accessibility_detail

bool nameInLanguage(const QString &name, const AccessibleLanguage &language)
{
    const auto written = [&language](const QString &text) {
        // A word of Latin letters is two letters or more (a single one is a key's name).
        bool latin = false;
        int run = 0;
        for (const QChar c : text) {
            run = (c.unicode() < 0x80 && c.isLetter()) ? run + 1 : 0;
            latin = latin || run >= 2;
        }
        const bool chinese = std::any_of(text.begin(), text.end(), [](QChar c) { return walk_accessibility_detail::isChinese(c); });
        // A Chinese name may hold a term the interface keeps in English ("搜索 Events"); a name with no Chinese in
        // it is an English one left untranslated, and the other way round.
        return language.language == u"zh-Hans"_s ? !latin || chinese : !chinese || latin;
    };
    if (written(name))
        return true;
    // What is written the same in every language: an address, a path, a file's pattern; then the user's and the
    // product's own words, the longest first (a title that holds a shorter one goes whole: the list is sorted so);
    // then an abbreviation or a format's name in capitals (PDF, MP3) and a key (Ctrl).
    static const QRegularExpression address(uR"([^\s()（）]*[@/\\*][^\s()（）]*)"_s);
    static const QRegularExpression capitals(uR"(\b[A-Z][A-Z0-9]+\b|\b(?:Ctrl|Shift|Alt|Esc|Enter|Return|Tab)\b)"_s);
    QString rest = name;
    rest.replace(address, u" "_s);
    for (const QString &own : language.ownTexts)
        rest.replace(own, u" "_s, Qt::CaseInsensitive);
    rest.replace(capitals, u" "_s);
    return written(rest);
}

QStringList accessibleControlFaults(const AccessibleLanguage &given)
{
    AccessibleLanguage language = given;
    std::sort(language.ownTexts.begin(), language.ownTexts.end(),
              [](const QString &a, const QString &b) { return a.size() > b.size(); });
    QStringList faults;
    walk_accessibility_detail::Checker checker(language, faults);
    for (QWidget *window : QApplication::topLevelWidgets()) {
        if (isShownWindow(window))
            checker.window(window);
    }
    checker.focus();
    return faults;
}

} // namespace pelko::test
