#include "export/library/archive_saving.h"

#include "core/bilingual_text.h"
#include "core/private_files.h"
#include "export/library/export_files.h"

#include <QFile>
#include <QFileInfo>
#include <QUuid>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace pelko {

QString exportProgressText(const DataExportCenter::Phase &phase)
{
    using Kind = DataExportCenter::Phase::Kind;
    if (phase.kind == Kind::working && phase.total > 0) {
        const QString finished = QString::number(phase.finished);
        const QString total = QString::number(phase.total);
        return bilingualText(u"正在整理 "_s + finished + u" / "_s + total,
                             LocalizedText(u"Preparing %@ of %@"_s, {finished, total}));
    }
    if (phase.kind == Kind::packing)
        return bilingualText(u"正在打包…"_s, u"Packing…"_s);
    return bilingualText(u"正在准备…"_s, u"Getting ready…"_s);
}

double exportProgressValue(const DataExportCenter::Phase &phase)
{
    using Kind = DataExportCenter::Phase::Kind;
    switch (phase.kind) {
    // Gathering the recordings and writing the archive each read the whole library once: each has half the bar.
    case Kind::working: return phase.total > 0 ? double(phase.finished) / double(phase.total) * 0.5 : 0.0;
    case Kind::packing: return 0.5 + std::clamp(phase.packed, 0.0, 1.0) * 0.5;
    case Kind::ready: return 1.0;
    case Kind::idle: return 0.0;
    }
    return 0.0;
}

std::error_code moveExportArchive(const QString &source, const QString &destination)
{
    const QByteArray from = QFile::encodeName(source);
    const QByteArray to = QFile::encodeName(destination);
    // Made private in the program's own folder, the archive takes the user's usual modes where they chose to keep it.
    const auto inPlace = [&destination] {
        QFile::setPermissions(destination, private_files::userFilePermissions());
        return std::error_code();
    };
    if (std::rename(from.constData(), to.constData()) == 0)
        return inPlace();
    if (errno != EXDEV)
        return std::error_code(errno, std::generic_category());
    // Another file system: copy beside the destination first, so an existing file is replaced only by a whole one.
    const QString partial = QFileInfo(destination).absolutePath() + u"/."_s + QFileInfo(destination).fileName()
        + u"-"_s + QUuid::createUuid().toString(QUuid::Id128) + u".part"_s;
    if (const std::error_code copied = ExportFiles::linkOrCopy(source, partial))
        return copied;
    if (std::rename(QFile::encodeName(partial).constData(), to.constData()) != 0) {
        const std::error_code error(errno, std::generic_category());
        ::unlink(QFile::encodeName(partial).constData());
        return error;
    }
    ::unlink(from.constData());
    return inPlace();
}

QString exportSaveFailureText(const std::error_code &error)
{
    // A copy cut short by a full disk is the disk's fault, not the user's file: said so, with what helps.
    if (error == std::errc::no_space_on_device || error == std::error_code(EDQUOT, std::generic_category()))
        return bilingualText(u"导出失败：所选位置的磁盘已满。请在那里清出一些空间，或换一个位置，再试一次。"_s,
                             u"Export failed: the disk you chose is full. Free up some space there or choose "
                             u"another place, and try again."_s);
    const QString description = QString::fromStdString(error.message());
    return bilingualText(u"导出失败："_s + description, LocalizedText(u"Export failed: %@"_s, {description}));
}

} // namespace pelko
