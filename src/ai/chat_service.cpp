#include "ai/chat_service.h"

#include "core/bilingual_text.h"

using namespace Qt::StringLiterals;

namespace pelko {

QString ChatService::ChatError::errorDescription() const
{
    switch (m_kind) {
    case Kind::offline:
        return bilingualText(u"网络未连接，请检查网络后重试。"_s, u"You’re offline. Check your connection and try again."_s);
    case Kind::timeout:
        return bilingualText(u"AI 服务响应超时，请重试。"_s, u"The AI service timed out. Please retry."_s);
    case Kind::network:
        return bilingualText(u"无法连接到 AI 服务，请检查网络或代理设置。"_s,
                             u"Can’t reach the AI service. Check your network or proxy settings."_s);
    }
    return {};
}

} // namespace pelko
