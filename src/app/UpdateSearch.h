#pragma once

#include <QUrl>
#include <string>

namespace murivo {

// The home page's search for pictures: the page's address with "/search/배경" appended to its
// path. Empty when the home page is not an http or https address with a host.
QUrl UpdateSearchAddress(const std::string& homePage);

} // namespace murivo
