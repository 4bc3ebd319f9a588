#pragma once
// Failure messages show Qt strings as text, not as byte dumps. Every test file sees this (the
// test support target force-includes it), so gtest's printers find it by argument lookup.
#include <QString>
#include <QStringList>
#include <ostream>

inline void PrintTo(const QString &s, std::ostream *os)
{
    *os << '"' << s.toStdString() << '"';
}

inline void PrintTo(const QStringList &l, std::ostream *os)
{
    *os << '{';
    for (qsizetype i = 0; i < l.size(); ++i) {
        if (i > 0)
            *os << ", ";
        PrintTo(l[i], os);
    }
    *os << '}';
}
