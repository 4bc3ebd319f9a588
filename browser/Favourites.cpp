#include "browser/Favourites.h"

#include "platform/IniFile.h"
#include "platform/MessageService.h"
#include "platform/Paths.h"
#include "settings/Pgglobal.h"
#include "settings/SettingsFile.h"

namespace browser
{

namespace
{
const QString kSection = QStringLiteral("FAVORITES");
} // namespace

Favourites::Favourites(PgSettings &g, platform::MessageService &messages,
                       std::function<QString()> settingsPath, std::function<void(const QString &)> changedir,
                       QString &dir_old)
    : g_(g), messages_(messages), settingsPath_(std::move(settingsPath)), changedir_(std::move(changedir)),
      dir_old_(dir_old)
{
    load(kDesignTabs, {});
}

void Favourites::load(int qtde, const QStringList &folders)
{
    folders_.clear();
    for (int n = 1; n <= std::max(qtde, int(kDesignTabs)); ++n)
        folders_.append(folders.value(n - 1));
    notify();
}

QString Favourites::caption(int n) const
{
    return settings::favoriteCaption(n, folder(n));
}

void Favourites::write(const QString &key, const QString &value, bool remove)
{
    platform::IniFile ini(settingsPath_());
    const platform::WriteResult r =
        remove ? ini.deleteKey(kSection, key) : ini.writeString(kSection, key, value);
    if (!r)
        messages_.error(r.error);
}

bool Favourites::AdvPageControl1DragDrop(int n, const QString &folder)
{
    if (n < 1 || n > count() || folder.isEmpty())
        return false;
    // Stored as dragged: without the trailing separator, except for the root itself.
    QString p = folder;
    while (p.size() > 1 && p.endsWith(QLatin1Char('/')))
        p.chop(1);
    folders_[n - 1] = p;
    // It becomes the browse folder saved at exit; the list keeps showing what it showed.
    g_.pasta_atual = platform::addslash(p);
    if (g_.pasta_atual.compare(g_.pasta_scripts, Qt::CaseInsensitive) != 0)
        dir_old_ = g_.pasta_atual;
    write(QStringLiteral("favorite_%1").arg(n), p);
    notify();
    return true;
}

void Favourites::openTab(int n)
{
    const QString f = folder(n);
    if (!f.isEmpty() && changedir_)
        changedir_(f);
}

void Favourites::Clear_item_tabsetClick(int n)
{
    if (n < 1 || n > count())
        return;
    folders_[n - 1].clear();
    write(QStringLiteral("favorite_%1").arg(n), QString());
    notify();
}

void Favourites::nova_aba_favorito()
{
    folders_.append(QString());
    notify();
}

void Favourites::VrUpDown1UpClick()
{
    // A tab past what the settings file keeps would be dropped without a word at the next start.
    if (count() >= settings::kMaxFavorites) {
        messages_.message(
            QStringLiteral("There can be at most %1 favourite tabs.").arg(settings::kMaxFavorites));
        return;
    }
    nova_aba_favorito();
    write(QStringLiteral("qtde"), QString::number(count()));
}

void Favourites::VrUpDown1DownClick()
{
    if (count() <= kDesignTabs)
        return;
    const int n = count();
    if (!folder(n).isEmpty()) {
        // The caption as it shows on screen: one "&", not the doubled one of the tab text.
        QString shown = caption(n);
        shown.replace(QStringLiteral("&&"), QStringLiteral("&"));
        if (!messages_.askYesNo(QStringLiteral("Remove ") + shown + QStringLiteral(" ?")))
            return;
        write(QStringLiteral("favorite_%1").arg(n), QString(), true);
    }
    write(QStringLiteral("qtde"), QString::number(n - 1));
    folders_.removeLast();
    notify();
}

} // namespace browser
