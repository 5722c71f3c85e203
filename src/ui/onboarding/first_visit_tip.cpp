#include "ui/onboarding/first_visit_tip.h"

#include <QWidget>

namespace pelko {

FirstVisitTipModifier::FirstVisitTipModifier(QWidget *target, FirstVisitTipID id, const QString &text, bool below,
                                             Qt::Alignment align)
    : QObject(target), m_id(id), m_text(text), m_below(below), m_align(align)
{
}

FirstVisitTipModifier *FirstVisitTipModifier::of(const QWidget *target)
{
    return target ? target->findChild<FirstVisitTipModifier *>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
}

FirstVisitTipLayer::FirstVisitTipLayer(QWidget *host, const QList<FirstVisitTipID> &ids)
    : QObject(host), m_ids(ids)
{
}

} // namespace pelko
