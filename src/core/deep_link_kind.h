#pragma once
// What a link of Pelko's own scheme ("pelko:") asks for. A link is only ever classified into one of these kinds:
// nothing of it is run, opened as a file or sent anywhere, and its query is never read.
#include <QMetaType>
#include <QUrl>

namespace pelko {

enum class DeepLinkKind {
    events,     // the events page
    record,     // the recording workspace
    home,       // the library page
    live,       // follow another device's live recording, or record here
    review,     // the review area
    appearance, // the Appearance page of the settings
    invalid,    // not a link of this application, or a path that names nothing
};

inline constexpr auto kDeepLinkScheme = "pelko";

// Whether `url` has Pelko's scheme (compared without regard to case).
bool isDeepLink(const QUrl &url);

// The kind of `url`: the host and the path's components, lowercased and without empty parts, form one list whose
// first entry names the kind ("settings" needs "appearance" after it). No parts at all is the library page.
// Another scheme, or none, is `invalid`.
DeepLinkKind deepLinkKind(const QUrl &url);

} // namespace pelko

Q_DECLARE_METATYPE(pelko::DeepLinkKind)
