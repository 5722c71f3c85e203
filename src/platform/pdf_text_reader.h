#pragma once
// The text of each page of a PDF, read by the page-text program (PdfTextProgram, platform/pdf_module.h) in a process
// of its own. A damaged PDF can keep QtPdf inside a single call for minutes, and nothing interrupts QtPdf within a
// process: cancelling `stop` kills the program, so the work ends when its caller stops waiting, and so does the
// application's quit (CancelToken::applicationQuit). A crash inside QtPdf ends the program, not its caller. Blocks
// the calling thread without an event loop, so a read still running while the application object is destroyed
// ends with its program; safe on any thread.
#include "core/cancel_token.h"

#include <QString>
#include <QStringList>
#include <expected>

namespace pelko {

class PdfTextReader
{
public:
    enum class Failure {
        // The program or the module is missing, the file does not open (broken, locked with a password), or the
        // program crashed.
        unreadable,
        // `stop` was cancelled before every page was read.
        stopped,
    };

    // The text of each page in order.
    static std::expected<QStringList, Failure> pageTexts(const QString &path, const CancelToken &stop = {});

private:
    PdfTextReader() = delete;
};

} // namespace pelko
