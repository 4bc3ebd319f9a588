// The channel engine's view updates: the strips and the cart page painted from state changes.
#include "playout/ChannelEngine.h"

namespace playout
{

void ChannelEngine::paintCart(int k, CartMark m)
{
    Channel &c = ch(k);
    c.mark = m;
    // The slot of the cart the channel holds, which cart_canal may no longer name; its page
    // shows the mark when it comes on screen.
    deck_.setPanelColour(c.pagina, c.cart, markColour(m));
    deck_.setButtonColour(c.pagina, c.cart, markColour(m));
}

void ChannelEngine::cor_play(int k)
{
    paintCart(k, CartMark::Playing);
    ch(k).strip->showPressed(ChannelStrip::Button::Play);
}

void ChannelEngine::cor_parado(int k)
{
    paintCart(k, CartMark::Cued);
}

void ChannelEngine::showTitle(int k, const QString &title)
{
    ch(k).title = title;
    ch(k).strip->setTitle(title);
}

void ChannelEngine::showVolume(int k, int volume)
{
    ch(k).volume = volume;
    ch(k).strip->setFader(volume);
}

void ChannelEngine::Limpa_display(int k)
{
    Channel &c = ch(k);
    showTitle(k, QStringLiteral(" "));
    c.strip->setRemain(QStringLiteral("-00:00"));
    c.strip->setElapsed(QStringLiteral("00:00"));
    if (c.cart != 0) {
        deck_.setPanelColour(c.pagina, c.cart, platform::clBtnFace);
        deck_.setButtonColour(c.pagina, c.cart, c.oldcolor);
    }
    c.strip->setLevels(0, 0);
    c.strip->setPositionBar(0);
    if (!cfg_.cfg_mix && (k == 2 || ch(2).cart != 0))
        c.strip->setNextVisible(true);
    c.cart = 0;
    c.pagina = 0;
    c.mark = CartMark::None;
}

} // namespace playout
