#pragma once
// The keys of the menu commands that other views name (the help centre's shortcut table), kept in one place so
// that what a view shows is what the menus do.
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

} // namespace pelko::command_keys
