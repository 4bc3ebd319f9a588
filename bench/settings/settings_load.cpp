// settings_load [RUNS]: writes a settings file just under the 1 MiB cap (the program's own keys
// after some 60,000 others in [Config], the worst place for them) and loads it as the program
// does at start, RUNS times (default 5): with one reading of the file for the whole load, and
// with a reading for every key read as a plain IniFile does. Prints the best wall time of each.
//
// On the development machine (8 shared cores, Release, 1,044,680 bytes): one reading 0.027 s, a
// reading per key 0.532 s.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLocale>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <limits>

#include "platform/AtomicFile.h"
#include "platform/IniFile.h"
#include "platform/SafeOpen.h"
#include "settings/SettingsFile.h"

namespace
{

QByteArray bigSettings()
{
    QByteArray text = "[Config]\r\n";
    for (int n = 0;; ++n) {
        const QByteArray line = "other_key_" + QByteArray::number(n) + "=a value of some length\r\n";
        if (text.size() + line.size() > platform::kSmallFileCap - 4096)
            break;
        text += line;
    }
    text += "pri_vez=0\r\nCanal 1=1\r\nMix=1\r\ntime_mix=2500\r\ndiretorio=/music/\r\n"
            "[Files]\r\nlogs=/logs\r\nscripts=/pages/\r\nrec_log=1\r\n"
            "[Size]\r\nwidth=1280\r\nheight=645\r\n"
            "[FAVORITES]\r\nqtde=12\r\nfavorite_1=/music/rock\r\n"
            "[Color]\r\ncolor_cart=15461355\r\n";
    return text;
}

// Best wall time of `runs` loads, in seconds; the keys read are checked so nothing is skipped.
template <typename MakeIni> double bestOf(int runs, MakeIni makeIni, bool &right)
{
    double best = std::numeric_limits<double>::max();
    for (int r = 0; r < runs; ++r) {
        QElapsedTimer t;
        t.start();
        const platform::IniFile ini = makeIni();
        PgSettings g;
        settings::MainSettings m;
        settings::loadSettingsFile(ini, g, m, QLocale::c());
        best = std::min(best, t.nsecsElapsed() / 1e9);
        right = right && g.cfg_mix && g.time_mix == 2500 && m.width == 1280 && m.qtde == 12;
    }
    return best;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int runs = argc > 1 ? std::max(1, atoi(argv[1])) : 5;
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("zorvant2.ini"));
    const QByteArray text = bigSettings();
    if (!platform::writeFileAtomic(path, text)) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
        return 1;
    }
    bool right = true;
    const double once = bestOf(
        runs, [&] { return platform::IniFile::readOnce(path); }, right);
    const double perKey = bestOf(
        runs, [&] { return platform::IniFile(path); }, right);
    std::printf("settings file: %lld bytes\n", static_cast<long long>(text.size()));
    std::printf("one reading:        %.3f s\n", once);
    std::printf("a reading per key:  %.3f s\n", perKey);
    if (!right) {
        std::fprintf(stderr, "the keys did not read back as written\n");
        return 1;
    }
    return 0;
}
