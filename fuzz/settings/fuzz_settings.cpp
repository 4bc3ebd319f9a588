// Any bytes as zorvant2.ini: loading never crashes, every number lands in its range, what the
// shutdown saves reads back as it was saved, and every colour text that reads as a colour writes
// back to the same colour.
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <cstdlib>

#include "fuzz/ScratchFolder.h"

#include "platform/IniFile.h"
#include "platform/TColor.h"
#include "settings/SettingsFile.h"

using namespace settings;

namespace
{

bool inRange(int v, int lo, int hi)
{
    return v >= lo && v <= hi;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));

    // Colours: the bytes as a colour text.
    const QString asText = QString::fromUtf8(bytes.left(64));
    if (const auto c = platform::colorFromText(asText))
        if (platform::colorFromText(platform::colorToText(*c)) != c)
            std::abort();

    static const QString folder = scratchFolder() + QStringLiteral("/fuzz_settings-%1/").arg(getpid());
    QDir().mkpath(folder);
    Pgglobal g;
    g.pasta_dados = folder;
    g.pasta_exe = QStringLiteral("/opt/zv/");
    {
        QFile f(settingsPath(g));
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(bytes) != bytes.size())
            std::abort();
    }
    platform::IniFile ini(settingsPath(g));
    MainSettings m;
    loadSettingsFile(ini, g, m, QLocale::c());
    if (!inRange(m.width, 1, 32767) || !inRange(m.height, 1, 32767) || !inRange(m.left, 0, 32767) ||
        !inRange(m.top, 0, 32767) || !inRange(m.qtde, 0, 100) || m.favorites.size() != m.qtde ||
        !inRange(m.active_page, 0, qMax(0, m.qtde - 1)) || !inRange(m.flb_font_size, 1, 14) ||
        !inRange(m.favorites_fontsize, 1, 72) || !inRange(m.vol_final, 0, 100) ||
        !inRange(g.time_mix, 0, 9999) || !inRange(g.timefadein, 0, 9999) ||
        !inRange(g.timefadeout, 0, 9999) || !inRange(g.fademic, 0, 9999) || !inRange(g.dev_canal1, 0, 99) ||
        !inRange(g.monitor_out, 1, 99))
        std::abort();
    for (int w : m.flb_widths)
        if (!inRange(w, 0, 32767))
            std::abort();

    // What the shutdown writes comes back; a browse folder with a line break is refused and
    // the rest still saved.
    const platform::WriteResult w = saveSettingsFile(ini, g, m);
    const bool lineBreak =
        g.pasta_atual.contains(QLatin1Char('\n')) || g.pasta_atual.contains(QLatin1Char('\r'));
    if (w.ok == lineBreak)
        std::abort();
    Pgglobal g2;
    g2.pasta_dados = folder;
    g2.pasta_exe = g.pasta_exe;
    MainSettings m2;
    loadSettingsFile(ini, g2, m2, QLocale::c());
    if (m2.width != m.width || m2.height != m.height || m2.left != m.left || m2.top != m.top ||
        m2.flb_widths != m.flb_widths || m2.active_page != m.active_page || m2.vol_final != m.vol_final ||
        g2.cfg_mix != g.cfg_mix || g2.monitor_out != g.monitor_out)
        std::abort();
    if (!lineBreak && !g.pasta_atual.isEmpty() && g2.pasta_atual != g.pasta_atual)
        std::abort();
    QFile::remove(settingsPath(g));
    return 0;
}
