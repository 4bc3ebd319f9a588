#pragma once
// The jingle area of the main window: the pager with its " J" page (the 18 jingle buttons and the
// New, Open and Save as buttons) and its " T" page (the text pad), the jingle-channel panel with
// the fader, the progress bar and the pad's Clear button, and the font menu. The behaviour lives
// in the jingle page (pages/) and the jingle player (playout/); this class holds the widgets and
// connects them.
#include <QObject>
#include <functional>
#include <memory>

#include "components/TGlowButton.h"
#include "pages/JinglePage.h"
#include "playout/JinglePlayer.h"

class QMenu;
class QPlainTextEdit;
class QProgressBar;
class QSlider;
class QTabWidget;
class QToolButton;
class QWidget;

namespace platform
{
class Clock;
class FileChooser;
class MessageService;
} // namespace platform

namespace playout
{
class ChannelEngine;
class PlayLogWriter;
} // namespace playout

namespace mainwindow
{

class CartPicks;

// One jingle button: its caption keeps "&" doubled as the page stores it and shows one; the
// Down state is set by the jingle player alone, never by the click itself.
class JingleButton final : public TGlowButton
{
    Q_OBJECT
public:
    explicit JingleButton(int slot, QWidget *parent = nullptr);
    const int slot;
    platform::TColor faceColour() const { return face_; }
    void setFaceColour(platform::TColor c);
    void setBorder(platform::TColor c);
    platform::TColor border() const { return border_; }

protected:
    QString displayText() const override;
    void nextCheckState() override {}
    // The jingle under the mouse takes the keyboard focus.
    void mouseMoveEvent(QMouseEvent *e) override;

private:
    void apply();
    platform::TColor face_ = 0;
    platform::TColor border_ = platform::clBlack;
    bool designFace_ = true; // the design's gradient until the program sets a slot colour
};

class MainJingles final : public QObject, public playout::JingleButtons
{
    Q_OBJECT
public:
    struct Widgets {
        QTabWidget *pager = nullptr; // C_AdvOfficePager1: tab_Jingle, tab_text
        QWidget *tab_Jingle = nullptr;
        QPlainTextEdit *Memo1 = nullptr;
        QWidget *JvPanel4 = nullptr; // the jingle-channel panel in the central column
    };
    struct Services {
        pages::JinglePage::Services page;
        std::function<void(const QString &path)> prelisten; // the cue window
        std::function<void(int value)> fader2Released;      // trackVolume2MouseUp
    };

    MainJingles(const PgSettings &settings, PgState &state, playout::ChannelEngine &engine, CartPicks &picks,
                const Widgets &w, playout::PlayLogWriter &log, const platform::Clock &clock,
                platform::MessageService &messages, platform::FileChooser &files, int &jinglesize,
                QString &dir_jingles, Services services, QObject *parent = nullptr);
    ~MainJingles() override;

    pages::JinglePage &page() { return *page_; }
    playout::JinglePlayer &player() { return *player_; }
    JingleButton *bt_jingle(int n) const { return buttons_[n]; }

    // JingleButtons
    QString caption(int n) const override;
    void setCaption(int n, const QString &text) override;
    void setFaceColour(int n, platform::TColor c) override;
    platform::TColor faceColour(int n) const override;
    void setPageHint(const QString &text) override;
    void setDown(int n, bool down) override;
    void setBorder(int n, platform::TColor c) override;
    void setProgress(int percent) override;
    void setFader(int value) override;

    void C_AdvOfficePager1Change(int index);
    void Font_maior_jingleClick() { fontStep(2); }
    void Font_menor_jingleClick() { fontStep(-2); }

    QTabWidget *C_AdvOfficePager1 = nullptr;
    QWidget *GridPanel3 = nullptr;
    TGlowButton *bt_jinglenew = nullptr;
    TGlowButton *bt_jingleopen = nullptr;
    TGlowButton *bt_jinglesaveas = nullptr;
    QMenu *PopupMenu_jingle = nullptr;
    QPlainTextEdit *Memo1 = nullptr;
    QToolButton *bt_clean = nullptr;
    QProgressBar *pb_jingle = nullptr;
    QSlider *trackVolume3 = nullptr;

private:
    class Picks;
    void fontStep(int delta);

    int &jinglesize_;
    JingleButton *buttons_[pages::kJingles + 1] = {};
    std::unique_ptr<Picks> picks_;
    std::unique_ptr<pages::JinglePage> page_;
    std::unique_ptr<playout::JinglePlayer> player_;
};

} // namespace mainwindow
