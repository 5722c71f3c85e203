#pragma once
// The keys of the menu commands that other views name (the help centre's shortcut table), kept in one place so
// that what a view shows is what the menus do.
#include "core/bilingual_text.h"

#include <QKeySequence>

namespace pelko::command_keys {

inline QKeySequence newRecording() { return QKeySequence(Qt::CTRL | Qt::Key_R); }
inline QKeySequence uploadFile() { return QKeySequence(Qt::CTRL | Qt::Key_U); }
inline QKeySequence pasteText() { return QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_N); }
inline QKeySequence home() { return QKeySequence(Qt::CTRL | Qt::Key_1); }
inline QKeySequence settings() { return QKeySequence(Qt::CTRL | Qt::Key_Comma); }
inline QKeySequence back() { return QKeySequence(Qt::CTRL | Qt::Key_BracketLeft); }
inline QKeySequence forward() { return QKeySequence(Qt::CTRL | Qt::Key_BracketRight); }
inline QKeySequence undo() { return QKeySequence(QKeySequence::Undo); }
// The editors' own keys for the inline styles.
inline QKeySequence bold() { return QKeySequence(Qt::CTRL | Qt::Key_B); }
inline QKeySequence italic() { return QKeySequence(Qt::CTRL | Qt::Key_I); }
inline QKeySequence strikethrough() { return QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_X); }
// Find in page: Return goes to the next match, Shift+Return to the one before.
inline QKeySequence nextMatch() { return QKeySequence(Qt::Key_Return); }
inline QKeySequence previousMatch() { return QKeySequence(Qt::SHIFT | Qt::Key_Return); }
// Sends what the Today page's question field holds.
inline QKeySequence sendQuestion() { return QKeySequence(Qt::CTRL | Qt::Key_Return); }

// A control's tooltip naming its keys the way this desktop writes them ("Back (Ctrl+[)", "返回（Ctrl+[）"); `name` is
// the control's catalogue key.
inline QString tooltip(const QString &name, const QKeySequence &keys)
{
    const QString written = keys.toString(QKeySequence::NativeText);
    const QString chinese = name + u'（' + written + u'）';
    const QString english = appLocalized(name) + QStringLiteral(" (") + written + u')';
    return bilingualText(chinese, english);
}

} // namespace pelko::command_keys
