#pragma once
// The main window's two channel strips put together: the channel engine and the transport
// controller on the audio engine, the pages seen through CartDeck, the strip widgets, the four
// mode switches, TALK, and the cart buttons' clicks. The main window builds one and keeps it.
#include <QObject>
#include <functional>
#include <memory>

#include "mainwindow/CartPicks.h"
#include "mainwindow/ChannelStripWidgets.h"
#include "playout/ChannelEngine.h"
#include "playout/TransportController.h"

class QAbstractButton;
class QCheckBox;
class QWidget;

namespace pages
{
class PageController;
class PageView;
} // namespace pages

namespace mainwindow
{

class MainChannels final : public QObject
{
    Q_OBJECT
public:
    struct Widgets {
        QWidget *display1 = nullptr; // Panel_display_esquerdo
        QWidget *display2 = nullptr; // Panel_display_direito
        QWidget *controls = nullptr; // GridPanel2_controls
        QWidget *faders = nullptr;   // VYN_GPG_volumes
        QCheckBox *CHK_MIX = nullptr;
        QCheckBox *chk_fade = nullptr;
        QCheckBox *ck_stop_and_play = nullptr;
        QCheckBox *chk_auto = nullptr;
        QAbstractButton *bt_mic = nullptr;
        QAbstractButton *bt_eject = nullptr;     // clear mode
        QAbstractButton *bt_color = nullptr;     // colour mode
        QAbstractButton *bt_corpadrao = nullptr; // colour schemes
        QAbstractButton *bt_cue = nullptr;       // pre-listen mode
        QWidget *fileList = nullptr;             // vst_filelistbox: marked in the pre-listen mode
    };

    // Writable settings only for the transport, which sets MIX1+2 as the operator clicks it.
    MainChannels(PgSettings &settings, PgState &state, audio::System &audio, pages::PageController &pages,
                 pages::PageView &view, const Widgets &w, playout::PlayLogWriter &log,
                 const platform::Clock &clock, platform::MessageService &messages, int &vol_final,
                 QObject *parent = nullptr);
    ~MainChannels() override;

    playout::ChannelEngine &engine() { return *engine_; }
    playout::TransportController &transport() { return *transport_; }
    CartPicks &picks() { return *picks_; }
    ChannelStripWidgets &strip(int k) { return k == 2 ? *strip2_ : *strip1_; }
    // Shutdown: the monitors stop and both channels' streams are freed.
    void stopAudio();
    // Where the pre-listen mode sends a file (the cue window's entry); until set it does nothing.
    void setPrelisten(std::function<void(const QString &path)> prelisten);
    // What marks the jingle buttons in the pick modes (marca_jingles).
    void setJingleMarker(std::function<void(bool on)> mark);

signals:
    void prelistenModeChanged(bool on); // bt_cue switched the pre-listen mode

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    class Deck;
    class Switches;
    class Surface;
    void wireStrip(int k);

    std::unique_ptr<Deck> deck_;
    std::unique_ptr<Switches> switches_;
    ChannelStripWidgets *strip1_;
    ChannelStripWidgets *strip2_;
    std::unique_ptr<playout::ChannelEngine> engine_;
    std::unique_ptr<playout::TransportController> transport_;
    std::unique_ptr<Surface> surface_;
    std::unique_ptr<CartPicks> picks_;
    pages::PageView &view_;
    pages::PageController &pages_;
};

} // namespace mainwindow
