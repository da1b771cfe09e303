#include "platform/base/link_detector.h"

#include <gtest/gtest.h>

namespace {

// One detected link as the tests compare it: the defaulted equality compares both fields, and
// PrintTo lets gtest print a failing case readably.
struct Found {
    QString text; // the characters the link covers
    QString url;
    friend bool operator==(const Found&, const Found&) = default;
    friend void PrintTo(const Found& f, std::ostream* os) { *os << f.text.toStdString() << " -> " << f.url.toStdString(); }
};

// Cuts each link's start and length out of the searched text, so positions count in QString UTF-16
// units, which the emoji case depends on.
std::vector<Found> find(const QString& text)
{
    std::vector<Found> found;
    for (const auto& link : base::detectLinks(text))
        found.push_back({text.mid(link.start, link.length), link.url});
    return found;
}

TEST(LinkDetector, FindsAddressesWhereTheyStand)
{
    // An empty links list means the text must yield no link at all, as for decimal numbers, phone
    // numbers and a scheme with nothing after it.
    struct Case {
        QString text;
        std::vector<Found> links;
    } cases[] = {
        {"no links here, 1.5 and 3.14", {}},
        {"看 http://a.example.com/x 好", {{"http://a.example.com/x", "http://a.example.com/x"}}},
        // Chinese text right after an address is not part of it.
        {"看http://a.com/x好", {{"http://a.com/x", "http://a.com/x"}}},
        {"https://shop.example.com/item?id=3&from=app#top", {{"https://shop.example.com/item?id=3&from=app#top",
                                                               "https://shop.example.com/item?id=3&from=app#top"}}},
        {"qova://suit?id=12", {{"qova://suit?id=12", "qova://suit?id=12"}}},
        {"www.example.com/a, next", {{"www.example.com/a", "http://www.example.com/a"}}},
        {"go to example.cn.", {{"example.cn", "http://example.cn"}}},
        {"mail me: me@example.com!", {{"me@example.com", "mailto:me@example.com"}}},
        {"(see http://a.com/b)", {{"http://a.com/b", "http://a.com/b"}}},
        {"http://a.com/wiki/A_(b)", {{"http://a.com/wiki/A_(b)", "http://a.com/wiki/A_(b)"}}},
        // A prefix of a later address is found on its own, once each.
        {"http://a.com http://a.com/b", {{"http://a.com", "http://a.com"}, {"http://a.com/b", "http://a.com/b"}}},
        {"http://a.com[微笑]", {{"http://a.com", "http://a.com"}}},
        {"<a href=\"http://x.com\">", {{"http://x.com", "http://x.com"}}},
        {"call 13812345678 or 010-12345678", {}},
        {"http:// alone", {}},
        {"😀http://a.com😀", {{"http://a.com", "http://a.com"}}},
    };
    // The text is printed after a failure so the failing case can be told apart from the others.
    for (const auto& c : cases)
        EXPECT_EQ(find(c.text), c.links) << c.text.toStdString();
}

} // namespace
