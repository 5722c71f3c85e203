#pragma once
// What a screen reader meets among the focusable objects of the windows shown now, asked through the accessibility
// tree as the desktop's bridge asks it: every object that can take the focus (a Tab stop, or a widget that takes it
// by a click or from the program) is named, in the interface language, and has a role that says what it is (a
// filler, a client area or a plain group says nothing: the reader speaks the window's name and goes on); the focus
// is never on a nameless object; a dialog drawn inside its window (a question's card, a primer) is exposed as a
// dialog: the Dialog role, the modal state, its title as its name.
#include <QString>
#include <QStringList>

class QAccessibleInterface;

namespace pelko::test {

struct AccessibleLanguage
{
    // "en" or "zh-Hans": the interface language names are checked against.
    QString language;
    // Texts a name may carry in any language: what the user or the walk wrote (titles, course names, an address)
    // and the names of products, which are not translated.
    QStringList ownTexts;
};

// One line for each fault, "<rule>: <object> in <window>: <what is wrong>"; rules: "focusable-name",
// "focusable-role", "name-language", "focus-name", "dialog-element".
QStringList accessibleControlFaults(const AccessibleLanguage &language);

// Whether `name` is written in `language`, leaving out the parts that are `ownTexts`: a Chinese name has Chinese in
// it wherever it has Latin words (it may keep a term in English), an English one Latin words wherever it has
// Chinese.
bool nameInLanguage(const QString &name, const AccessibleLanguage &language);

} // namespace pelko::test
