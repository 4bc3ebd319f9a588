#pragma once
// Adding the entries selected in the file browser to the visible cart page, from the selected
// slot on (bt_copyClick, AddSelected). The walk talks to the page, the list and the probes through
// small interfaces, so each rule can be checked with fakes.
#include <QList>
#include <QString>
#include <optional>

#include "browser/FileSelection.h"
#include "browser/TFileListData.h"
#include "metadata/FileTags.h"
#include "platform/TColor.h"

struct PgSettings;
struct PgState;

namespace platform
{
class MessageService;
}

namespace pages
{
class PageTable;
}

namespace mainwindow
{

using browser::FileSelection;

// The visible cart page as the walk writes it.
class AddTarget
{
public:
    virtual ~AddTarget() = default;
    virtual pages::PageTable &visibleTable() = 0;
    virtual int visiblePage() const = 0;
    virtual QString caption(int n) const = 0;
    virtual void setCaption(int n, const QString &caption) = 0;
    virtual void setDurationLabel(int n, const QString &text) = 0;
    virtual platform::TColor panelColour(int n) const = 0;
    virtual void setPanelColour(int n, platform::TColor c) = 0;
    virtual void openPageFile(const QString &path) = 0; // OpenPlaylist2 into the visible page
    virtual void atualiza_total() = 0;
};

// The probes a file goes through before it becomes a cart. Blocking; Copy calls them on its
// worker, so an implementation must be safe on any thread.
class CartProbe
{
public:
    struct Audio {
        bool ok = false;
        int error = 0; // the engine's code when !ok
        qint64 durationMs = 0;
        QString title, artist;   // captions
        metadata::FileTags tags; // every tag (le_tags), for the tag globals
    };
    virtual ~CartProbe() = default;
    // Length of a video in ms; nullopt when it cannot be opened.
    virtual std::optional<qint64> videoDuration(const QString &path) = 0;
    virtual Audio audio(const QString &folder, const QString &name) = 0;
};

// The walk of bt_copyClick and AddSelected over the list's selection, one entry at a time: it
// lists the files it needs probed, takes their answers in that order as they come, and fills
// each slot as its answer arrives, so the probes can run elsewhere while the window goes on.
// cart_sel moves on with every file added.
class AddWalk
{
public:
    struct Probe {
        bool video = false; // else audio
        QString folder, name;
    };
    struct Answer {
        std::optional<qint64> videoMs;
        CartProbe::Audio audio;
    };
    static Answer ask(CartProbe &probe, const Probe &p);

    AddWalk(const PgSettings &settings, PgState &g, AddTarget &page, FileSelection &list,
            platform::MessageService &messages);

    // bt_copyClick's first step: picks the first empty slot when none is selected. False when
    // there is none (nothing is walked).
    bool start();
    // The files to probe, in the walk's order: every video and audio entry before the first page
    // file. A walk that stops early leaves the rest unasked.
    const QList<Probe> &probes() const { return probes_; }
    // The answer to the next probe.
    void deliver(const Answer &a);
    // Walks on as far as the answers go; true once the walk is over (the totals updated). It stops
    // early when the page is full, at a page file, or when another page is shown: what it did not
    // reach stays selected.
    bool walkOn();

private:
    void add(int id, const browser::TFileListData &d, const Answer &a);
    void finish();

    const PgSettings &settings_;
    PgState &g_;
    AddTarget &page_;
    FileSelection &list_;
    platform::MessageService &messages_;
    QList<int> ids_;
    QList<Probe> probes_;
    QList<Answer> answers_; // delivered, not yet used
    qsizetype next_ = 0;    // index into ids_
    int pageShown_ = 0;
    bool pageFull_ = false;
    bool walking_ = false;
    bool over_ = false;
};

} // namespace mainwindow
