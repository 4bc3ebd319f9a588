#include "CopyToCarts.h"

#include <QCoreApplication>
#include <QEventLoop>

#include "playout/ChannelEngine.h"
#include "browser/FileListEntries.h"
#include "pages/PageController.h"
#include "pages/PageView.h"
#include "metadata/ID3v1.h"
#include "metadata/ID3v2.h"
#include "metadata/MPEGaudio.h"
#include "platform/MediaProbe.h"

namespace mainwindow
{

namespace
{

class Target final : public AddTarget
{
public:
    Target(pages::PageController &pc, pages::PageView &v) : pc_(pc), v_(v) {}
    pages::PageTable &visibleTable() override { return pc_.currentTable(); }
    QString caption(int n) const override { return v_.caption(n); }
    void setCaption(int n, const QString &c) override { v_.setCaption(n, c); }
    void setDurationLabel(int n, const QString &t) override { v_.setDuracao(n, t); }
    platform::TColor panelColour(int n) const override { return v_.ncartColor(n); }
    void setPanelColour(int n, platform::TColor c) override { v_.setNcartColor(n, c); }
    void openPageFile(const QString &path) override { pc_.OpenPlaylist2(path); }
    void atualiza_total() override { pc_.atualiza_total(); }
    // Paint and timers run between entries; clicks and keys wait until the walk is over, so no
    // page switch can move the rows mid-walk.
    void processPendingPaint() override
    {
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    }

private:
    pages::PageController &pc_;
    pages::PageView &v_;
};

class Probe final : public CartProbe
{
public:
    explicit Probe(playout::ChannelEngine &e) : e_(e) {}
    std::optional<qint64> videoDuration(const QString &path) override
    {
        const platform::ProbeResult r = platform::MediaProbe::probeDurationFFmpeg(path);
        if (r.status == platform::ProbeResult::Failed)
            return std::nullopt;
        return r.durationUs / 1000;
    }
    Audio audio(const QString &folder, const QString &name) override
    {
        Audio a;
        const QString path = folder + name;
        // The tags and the VBR verdict of an MP3 (what le_tags leaves behind); other files keep
        // the verdict of the last MP3 read.
        if (browser::fileentries::extensionOf(name) == QLatin1String(".mp3")) {
            metadata::TID3v2 v2;
            metadata::TID3v1 v1;
            if (v2.ReadFromFile(path) && v2.Exists()) {
                a.title = v2.Title();
                a.artist = v2.Artist();
            } else if (v1.ReadFromFile(path) && v1.Exists()) {
                a.title = v1.Title();
                a.artist = v1.Artist();
            }
            metadata::TMPEGaudio mpeg;
            vbr_ = mpeg.ReadFromFile(path) && mpeg.VBR().Found;
        }
        Pgglobal &g = e_.globals();
        if (e_.AudioOpen(5, path, g.dev_cue, vbr_) == 0) {
            a.error = g.bass_erro;
            return a;
        }
        a.ok = true;
        a.durationMs = g.dur_probe;
        e_.audio().freeStream(g.stream_probe);
        g.stream_probe = 0;
        return a;
    }

private:
    playout::ChannelEngine &e_;
    bool vbr_ = false;
};

} // namespace

CopyToCarts::CopyToCarts(playout::ChannelEngine &engine, pages::PageController &pages, pages::PageView &view,
                         platform::MessageService &messages)
    : engine_(engine), pages_(pages), view_(view), messages_(messages)
{
}

bool CopyToCarts::bt_copyClick(FileSelection &selection)
{
    if (walking_)
        return selection.hasSelection(); // the walk in progress goes on; a second one waits for it
    walking_ = true;
    Target target(pages_, view_);
    Probe probe(engine_);
    const bool left = mainwindow::bt_copyClick(engine_.globals(), target, selection, probe, messages_);
    walking_ = false;
    return left;
}

} // namespace mainwindow
