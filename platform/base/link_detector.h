#pragma once

#include <QString>

#include <vector>

namespace base {

// A web address found in a text.
struct DetectedLink {
    int start = 0;  // in UTF-16 units
    int length = 0;
    // The absolute address: the text itself when it names its scheme
    // ("https://…", "qova://…"), "http://" in front of a bare host
    // ("www.example.com/a"), "mailto:" in front of an e-mail address.
    QString url;
    QString scheme() const;
};

// Finds the web addresses and e-mail addresses in a text, in order, never
// overlapping. An address is made of the characters an address may carry
// unescaped (no blanks, no brackets, no quotes, nothing outside ASCII), so
// it ends where other text begins; closing punctuation at its end (".",
// ",", ";", ":", "!", "?", an unmatched ")") is left out. Phone numbers are
// not addresses. Safe from any thread.
std::vector<DetectedLink> detectLinks(const QString& text);

} // namespace base
