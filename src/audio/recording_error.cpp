/*
 * Turns a failure kind into the sentence shown to the user, inserting the stored detail for the
 * kinds that carry one.
 */
#include "audio/recording_error.h"

#include "core/bilingual_text.h"

using namespace Qt::Literals::StringLiterals;

namespace pelko {

QString RecordingError::description() const
{
    switch (m_kind) {
    case Kind::cannotCreateFile:
        return appLocalized(CatalogueKey(u"无法创建录音文件：%@"_s, {m_detail}));
    case Kind::speechUnavailable:
        return appLocalized(CatalogueKey(u"实时转录不可用：%@。录音仍会正常保存。"_s, {m_detail}));
    case Kind::microphoneDenied:
        return appLocalized(u"没有麦克风权限。请到「系统设置 → 隐私与安全性 → 麦克风」中允许本 App。");
    case Kind::noInputDevice:
        return appLocalized(u"没有找到可用的麦克风。");
    }
    // Reached only if m_kind holds none of the listed values.
    return {};
}

} // namespace pelko
