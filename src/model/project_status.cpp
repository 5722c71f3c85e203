/*
 * Picks the text shown for each project status.
 */
#include "model/project_status.h"

#include "core/bilingual_text.h"

using namespace Qt::StringLiterals;

namespace pelko {

QString ProjectStatus::title() const
{
    switch (value()) {
    case imported: return appLocalized(u"等待处理"_s);
    case extracting: return appLocalized(u"解析中"_s);
    case transcribing: return appLocalized(u"转录中"_s);
    case analyzing: return appLocalized(u"处理中"_s);
    case completed: return appLocalized(u"已完成"_s);
    case failed: return appLocalized(u"失败"_s);
    case recording: return appLocalized(u"录音中"_s);
    case paused:
    case interrupted: return appLocalized(u"已暂停"_s);
    case handedOff: return bilingualText(u"在其他设备上继续"_s, u"Continued on another device"_s);
    }
    // The switch has no default, so a compiler that warns about unhandled enum cases names a newly
    // added one here; actually reaching this line is undefined behaviour.
    Q_UNREACHABLE();
    return QString();
}

} // namespace pelko
