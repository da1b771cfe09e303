#pragma once

// The service's help pages the app's help screen and settings menu open:
// the general help ("/m/help"), the service promise ("/m/promise"), the two
// outfit-photo tutorials and the business-cooperation page
// ("index.php?method=helperPage.businessHelp"), each a short page.

#include <QByteArray>
#include <QString>

#include <optional>

namespace demo {

// The page for a GET of the path with its (decoded) query; none for any
// other address. `base` is the service's address ("http://host:port/"),
// which the app's own links to its pages carry whole.
std::optional<QByteArray> helpPage(const QString& path, const QString& query, const QString& base);

} // namespace demo
