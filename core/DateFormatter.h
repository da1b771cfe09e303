#pragma once

#include <QString>

// Formats times (seconds since 1970) as local calendar texts by a pattern of
// the usual date-format letters: y (yyyy four digits, yy the last two), M, d,
// H (0-23), h (1-12), m and s, each padded to two digits when doubled (MM,
// dd, HH, hh, mm, ss). Any other character is copied; text between single
// quotes is copied as it stands ('' is one quote). Local time is the
// process's time zone.
//
// Not safe to share between threads.
class DateFormatter {
public:
    DateFormatter() = default;
    explicit DateFormatter(QString pattern) : pattern_(std::move(pattern)) {}

    const QString& dateFormat() const { return pattern_; }
    void setDateFormat(const QString& pattern) { pattern_ = pattern; }

    // Empty for a time with no calendar date (NaN, infinite, or too far from
    // 1970 for the calendar's years).
    QString stringFromDate(double secondsSince1970) const;

private:
    QString pattern_;
};
