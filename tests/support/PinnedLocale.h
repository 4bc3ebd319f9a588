#pragma once
// The default locale set for the life of the object, the one before put back after: tests whose
// texts follow the locale (times, numbers, the order of titles) pin the one they were written for.
#include <QLocale>

namespace zvtest
{

class PinnedLocale
{
public:
    // British English by default: a 24-hour clock and day-first dates.
    explicit PinnedLocale(const QLocale &locale = QLocale(QLocale::English, QLocale::UnitedKingdom))
    {
        QLocale::setDefault(locale);
    }
    ~PinnedLocale() { QLocale::setDefault(saved_); }
    PinnedLocale(const PinnedLocale &) = delete;
    PinnedLocale &operator=(const PinnedLocale &) = delete;

private:
    QLocale saved_;
};

} // namespace zvtest
