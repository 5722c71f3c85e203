/*
 * Holds an optional offer between updater and prompt; passing nullopt clears it, which counts as a
 * change if one was held.
 */
#include "notices/web_update_offer.h"

#include "core/assign_changed.h"

namespace pelko {

WebUpdateOffer &WebUpdateOffer::shared()
{
    static WebUpdateOffer *holder = new WebUpdateOffer;
    return *holder;
}

WebUpdateOffer::WebUpdateOffer(QObject *parent)
    : QObject(parent)
{
}

void WebUpdateOffer::setOffer(std::optional<Offer> offer)
{
    assignChanged(this, m_offer, offer, &WebUpdateOffer::offerChanged);
}

} // namespace pelko
