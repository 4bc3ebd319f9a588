#include <QCoreApplication>
#include <QDir>
#include <QRegularExpression>
#include <gtest/gtest.h>

#include <algorithm>
#include <map>

#include "playout/TimeAnnouncement.h"
#include "support/AnnouncementRig.h"
#include "support/BareMp3.h"
#include "support/SequenceModel.h"

using namespace chtest;
using seqmodel::Kind;
using seqmodel::Play;

namespace
{

struct Slot {
    int n;
    int ms;          // the file's length (a video's: how long it plays)
    int stored = -1; // the length stored with the cart; -1: the file's
    Kind kind = Kind::Audio;
    bool missing = false; // the file is gone: the cart fails and is passed over
    bool bare = false;    // a header-less MP3 whose exact length arrives after its start
};

Slot timeCart(int n)
{
    return {n, 0, -1, Kind::Time};
}
Slot video(int n, int ms)
{
    return {n, ms, -1, Kind::Video};
}
Slot picture(int n)
{
    return {n, 0, -1, Kind::Picture};
}
Slot missing(int n)
{
    return {n, 2000, -1, Kind::Audio, true};
}
// About ms long (the codec's frames decide), stored with a length of a second.
Slot bareMp3(int n, int ms)
{
    return {n, ms, 1000, Kind::Audio, false, true};
}

struct SequenceCase {
    const char *name;
    bool mix, fade;
    int timeMix, timeFadeOut;
    bool stopblank;
    std::vector<Slot> carts; // filled slots of page 1 in page order, from the first cart played
    bool stopAndPlay = false;
};

// The operator's hand on the first mix of the page, `after` ms into its incoming cart: on that
// cart or on the outgoing one; a pause is held `hold` ms, then Play resumes it.
struct HandCase {
    const char *name;
    seqmodel::Hand::Kind kind;
    bool incoming;
    std::int64_t after = 1000;
    std::int64_t hold = 1500;
};

QString slotName(const Slot &s)
{
    return QStringLiteral("cart%1.%2")
        .arg(s.n)
        .arg(s.kind == Kind::Video     ? "mp4"
             : s.kind == Kind::Picture ? "png"
             : s.bare                  ? "mp3"
                                       : "wav");
}

// The spoken time: an hour file and a minute file of fixed lengths, whatever the minute.
const seqmodel::Announcement kTold{600, 400};
const QDateTime kStart(QDate(2024, 3, 15), QTime(10, 1, 0));

// The announcement rig with a stand-in for the video window that plays each video for its
// cart's length on the manual clock and hands its end back as the window does; a picture stays
// until it is closed.
struct SequenceRig : AnnouncementRig {
    std::int64_t videoEnds = -1;
    std::map<int, std::int64_t> videoLengths;

    const bool opensLater;
    explicit SequenceRig(bool opensOnAdvance = false)
        : AnnouncementRig(opensOnAdvance), opensLater(opensOnAdvance)
    {
        clock.setNow(kStart);
        writeSine(timeDir + "HRS10.mp3", int(kTold.hour), 0.5, 300);
        for (int m = 1; m <= 9; ++m)
            writeSine(timeDir + QStringLiteral("MIN%1.mp3").arg(m, 2, 10, QLatin1Char('0')),
                      int(kTold.minute), 0.5, 900);
        e->hooks.playVideo = [this](int k, const QString &path) {
            videoEnds = path.endsWith(".png") ? -1 : now + videoLengths[e->state(k).cart];
            return true;
        };
        e->hooks.closeVideo = [this] { handBack(); };
        beforeTicks = [this] {
            if (opensLater)
                QCoreApplication::sendPostedEvents(); // open failures, handed over as from a worker
            if (videoEnds >= 0 && now >= videoEnds) {
                videoEnds = -1;
                handBack();
            }
        };
    }
    void handBack() { e->videoClosed(); }
    void setUp(const SequenceCase &c)
    {
        g.cfg_mix = c.mix;
        g.cfg_fade = c.fade;
        g.timefadein = 0;
        g.time_mix = c.timeMix;
        g.timefadeout = c.timeFadeOut;
        g.cfg_stopblank = c.stopblank;
        g.cfg_stop_and_play = c.stopAndPlay;
    }
    // Returns the length the engine is to measure.
    std::int64_t put(const Slot &s)
    {
        if (s.kind == Kind::Time) {
            deck.putTimeCart(1, s.n);
            return 0;
        }
        const QString path = file(slotName(s));
        std::int64_t ms = s.ms;
        if (s.bare) {
            EXPECT_TRUE(zvtest::makeBareMp3(path, 1000, s.ms - 1000));
            ms = zvtest::decodedFrames(path) * 1000 / 44100;
        } else if (s.kind == Kind::Audio && !s.missing) {
            writeSine(path, s.ms);
        }
        deck.put(1, s.n, path, s.stored >= 0 ? s.stored : s.ms);
        if (s.kind == Kind::Video)
            videoLengths[s.n] = s.ms;
        return ms;
    }
};

// The times of day in a log line: opened, played (unless it was cued first), ended.
QStringList timesOf(const QString &line)
{
    QStringList times;
    auto it = QRegularExpression(QStringLiteral("\\d\\d:\\d\\d:\\d\\d")).globalMatch(line);
    while (it.hasNext())
        times << it.next().captured(0);
    return times;
}

// Runs the page under AUTO from a start of its first cart on `firstChannel` for three rounds
// and compares the starts (cart or announcement, channel, tick), the play-log lines with their
// end times, and the messages with the model. A modal message would hold the rig 10 s, as an
// operator reading it holds the program: the times would no longer be the model's.
void runCase(const SequenceCase &c, int firstChannel, const HandCase *hand = nullptr)
{
    SequenceRig r;
    FakeSwitches sw;
    int volFinal = 30;
    TransportController transport{*r.e, r.g, sw, volFinal};
    r.setUp(c);
    r.messages.whileModal = [&r] {
        r.clock.advance(10000);
        r.audio->advance(10000);
    };
    std::vector<seqmodel::Item> items;
    std::vector<int> order;
    int missingCarts = 0;
    std::map<int, std::int64_t> measured;
    for (const Slot &s : c.carts) {
        const std::int64_t ms = measured[s.n] = r.put(s);
        if (s.missing) {
            ++missingCarts;
            continue; // passed over
        }
        items.push_back({s.n, ms, s.kind});
        order.push_back(s.n);
    }
    r.e->setAuto(true);
    seqmodel::StartRecorder rec(*r.e, r.g);
    rec.announcing = [&r] { return r.ta.running(); };
    r.afterStep = [&] { rec.observe(r.now); };

    const size_t rounds = 3;
    const pages::MixTimes times{c.mix, c.fade, c.timeMix, c.timeFadeOut};
    const size_t maxPlays = (rounds + 1) * items.size() + 1;
    std::vector<Play> expected =
        seqmodel::expectedSequence(items, times, 0, std::int64_t{1} << 40, firstChannel, maxPlays, kTold);
    seqmodel::Hand h;
    if (hand) {
        size_t in = 1;
        while (in < expected.size() && !(expected[in].start < expected[in - 1].end && expected[in].slot != 0))
            ++in;
        EXPECT_LT(in, expected.size()) << "no mix";
        h = {hand->kind, hand->incoming ? in : in - 1, expected[in].start + hand->after, 0};
        h.resume = h.at + hand->hold;
        expected = seqmodel::expectedSequence(items, times, 0, std::int64_t{1} << 40, firstChannel, maxPlays,
                                              kTold, h);
    }
    // Three rounds: up to the fourth start of the first cart.
    size_t cut = 0;
    for (size_t seen = 0; cut < expected.size(); ++cut)
        if (expected[cut].slot == order.front() && seen++ == rounds)
            break;
    expected.resize(cut + 1);
    const std::int64_t until = expected.back().start;
    expected.pop_back();
    if (c.stopblank) { // the sequence halts at the first empty slot
        size_t n = 1;
        while (n < order.size() && order[n] == order[n - 1] + 1)
            ++n;
        expected.resize(n);
    }

    r.g.cart_canal1 = r.g.cart_canal2 = order.front();
    r.e->AudioOpenPlay(firstChannel, 1, order.front());
    rec.observeNow(0);
    if (hand) {
        const int k = expected[h.play].channel;
        r.go(h.at);
        if (h.kind == seqmodel::Hand::Stop)
            transport.bt_stopClick(k);
        else if (h.kind == seqmodel::Hand::Eject)
            transport.bt_ejectClick(k);
        else
            transport.bt_pauseClick(k);
        rec.observeNow(r.now);
        if (h.kind == seqmodel::Hand::Pause) {
            r.go(h.resume - r.now);
            EXPECT_TRUE(r.e->isPaused(k));
            transport.bt_playClick(k);
            rec.observeNow(r.now);
        }
    }
    r.go(until - r.now);
    if (!c.stopblank)
        expected.push_back({order.front(), 0, until, 0}); // the fourth round begins on time

    ASSERT_EQ(rec.plays.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(rec.plays[i].slot, expected[i].slot);
        EXPECT_EQ(rec.plays[i].start, expected[i].start); // at most a tick after its end or mix point
        if (expected[i].channel != 0) {
            EXPECT_EQ(rec.plays[i].channel, expected[i].channel);
        }
    }

    // One line for each cart that ended, in the order of their ends, with its true end.
    std::vector<Play> ended;
    for (const Play &p : expected)
        if (p.slot != 0 && p.end != 0 && p.end <= until)
            ended.push_back(p);
    // At one time a picture's line comes first: it is written as it gives way, the line of a
    // cart that ended after the continuation it led to.
    const auto isPicture = [&c](const Play &p) {
        return std::any_of(c.carts.begin(), c.carts.end(),
                           [&](const Slot &x) { return x.n == p.slot && x.kind == Kind::Picture; });
    };
    std::stable_sort(ended.begin(), ended.end(), [&](const Play &a, const Play &b) {
        if (a.end != b.end)
            return a.end < b.end;
        if (isPicture(a) != isPicture(b))
            return isPicture(a);
        return a.channel < b.channel;
    });
    const QStringList lines = r.logLines();
    ASSERT_EQ(lines.size(), static_cast<qsizetype>(ended.size()));
    for (size_t i = 0; i < ended.size(); ++i) {
        SCOPED_TRACE(i);
        const Slot s = *std::find_if(c.carts.begin(), c.carts.end(),
                                     [&](const Slot &x) { return x.n == ended[i].slot; });
        EXPECT_TRUE(lines[i].contains(QStringLiteral("CH%1").arg(ended[i].channel)) &&
                    lines[i].contains("] " + slotName(s)))
            << lines[i].toStdString();
        const QStringList at = timesOf(lines[i]);
        ASSERT_GE(at.size(), 2);
        EXPECT_EQ(at.back(), pages::TimeToStr(kStart.addMSecs(ended[i].end))) << lines[i].toStdString();
        if (at.size() == 3) { // started at once, not cued first: its play time
            EXPECT_EQ(at[1], pages::TimeToStr(kStart.addMSecs(ended[i].start))) << lines[i].toStdString();
        }
    }

    // A cart whose file is gone: one message a round, left open, naming the cart and its file.
    EXPECT_EQ(r.messages.shown.size(), missingCarts * static_cast<qsizetype>(rounds))
        << r.messages.texts().join('\n').toStdString();
    for (const auto &m : r.messages.shown) {
        EXPECT_FALSE(m.modal) << m.text.toStdString();
        EXPECT_TRUE(m.text.contains("opening file: ") && m.text.contains("(cart ")) << m.text.toStdString();
    }
    // A length that arrived after the start is the one the page keeps.
    for (const Slot &s : c.carts) {
        if (s.bare) {
            EXPECT_EQ(r.deck.rows[1][s.n].durationMs, measured[s.n]) << s.n;
        }
    }
}

// What the engine starts (cart, channel) and the messages it shows, with the rig's folder
// written "<dir>/", over `ms` of a page under AUTO started from its first playable cart.
struct Starts {
    std::vector<Play> plays;
    QStringList messages;
};

Starts runFor(const SequenceCase &c, int firstChannel, bool opensLater, std::int64_t ms)
{
    SequenceRig r(opensLater);
    r.setUp(c);
    int first = 0;
    for (const Slot &s : c.carts) {
        r.put(s);
        if (first == 0 && !s.missing)
            first = s.n;
    }
    r.e->setAuto(true);
    Starts run;
    audio::StreamId last[3] = {0, 0, 0};
    r.afterStep = [&] {
        for (int k = 1; k <= 2; ++k) {
            const audio::StreamId s = r.e->state(k).stream;
            if (s != 0 && s != last[k] && r.audio->openState(s) == audio::OpenState::Open &&
                r.e->isPlaying(k)) {
                last[k] = s;
                run.plays.push_back({r.e->state(k).cart, k, r.now, 0});
            }
        }
    };
    r.g.cart_canal1 = r.g.cart_canal2 = first;
    r.e->AudioOpenPlay(firstChannel, 1, first);
    r.go(ms);
    for (const auto &m : r.messages.shown) {
        EXPECT_FALSE(m.modal);
        run.messages << QString(m.text).replace(r.dir.slashed(), "<dir>/");
    }
    return run;
}

void runCases(const std::vector<SequenceCase> &cases, const HandCase *hand = nullptr)
{
    for (const SequenceCase &c : cases) {
        for (int first = 1; first <= 2; ++first) {
            SCOPED_TRACE(std::string(c.name) + (first == 1 ? ", from channel 1" : ", from channel 2"));
            runCase(c, first, hand);
        }
    }
}

} // namespace

TEST(Sequence, EveryCartOnceARoundInPageOrderOnTime)
{
    runCases({
        {"AUTO alone", false, false, 2000, 1500, false, {{1, 3000}, {2, 700}, {3, 2510}, {4, 1230}}},
        {"AUTO and FADE", false, true, 2000, 1500, false, {{1, 3000}, {2, 700}, {3, 2510}, {4, 1230}}},
        {"MIX: a cart shorter than the mix time between long ones",
         true,
         false,
         2000,
         1500,
         false,
         {{1, 5000}, {2, 1000}, {3, 5030}, {4, 3000}}},
        {"MIX: short carts in a row",
         true,
         false,
         2000,
         1500,
         false,
         {{1, 5000}, {2, 800}, {3, 610}, {4, 1500}, {5, 4270}}},
        {"MIX: short carts at the wrap, empty slots skipped",
         true,
         false,
         2000,
         1500,
         false,
         {{1, 1000}, {2, 5000}, {5, 4000}, {24, 700}}},
        {"MIX: carts between one and two mix times",
         true,
         false,
         2000,
         1500,
         false,
         {{1, 3000}, {2, 3520}, {3, 2110}, {4, 6000}}},
        {"MIX and FADE, fade shorter than the mix",
         true,
         true,
         2000,
         1500,
         false,
         {{1, 5000}, {2, 800}, {3, 1800}, {4, 1500}, {5, 4270}}},
        {"MIX and FADE, fade longer than the mix",
         true,
         true,
         2000,
         3000,
         false,
         {{1, 5000}, {2, 800}, {3, 2800}, {4, 3100}, {5, 7270}}},
        {"a page of one cart", true, true, 2000, 1500, false, {{7, 2500}}},
        {"a page of one short cart", true, false, 2000, 1500, false, {{7, 900}}},
        {"stored lengths wrong or 0",
         true,
         true,
         2000,
         1500,
         false,
         {{1, 5000, 1200}, {2, 1000, 0}, {3, 4000, 60000}, {4, 3000, 3000}}},
        {"stopblank halts at the empty slot",
         true,
         false,
         2000,
         1500,
         true,
         {{1, 5000}, {2, 3000}, {4, 3000}}},
    });
}

// The announcement takes a cart's place: at the mix point or the end of the cart before, and
// the cart after it starts at its end on a free channel, whatever its length.
TEST(Sequence, TimeCartsTellTheTimeOnceAndTheSequenceGoesOn)
{
    runCases({
        {"two in a row",
         false,
         false,
         2000,
         1500,
         false,
         {{1, 3000}, timeCart(2), timeCart(3), {4, 2000}, {5, 1500}}},
        {"two in a row, MIX",
         true,
         false,
         2000,
         1500,
         false,
         {{1, 5000}, timeCart(2), timeCart(3), {4, 4000}, {5, 1500}}},
        {"after a cart shorter than the mix time",
         true,
         false,
         3000,
         4000,
         false,
         {{1, 8000}, {2, 1500}, timeCart(3), {4, 2000}, {5, 6000}}},
        {"followed by a cart shorter than the fade-out",
         false,
         true,
         3000,
         4000,
         false,
         {{1, 6000}, timeCart(2), {3, 2000}, {4, 5000}}},
        {"MIX and FADE, the running order of the studio",
         true,
         true,
         3000,
         4000,
         false,
         {{1, 8000}, {2, 1500}, timeCart(3), timeCart(4), {5, 2000}, {6, 6000}, timeCart(7), {8, 3000}}},
        {"at the wrap-around",
         true,
         false,
         2000,
         1500,
         false,
         {{1, 2000}, {5, 3000}, timeCart(23), timeCart(24)}},
        {"at the wrap-around, from the page's middle",
         false,
         true,
         2000,
         1500,
         false,
         {{3, 2500}, {10, 4000}, timeCart(24), timeCart(1)}},
        {"a page of one cart and the time", true, true, 2000, 1500, false, {{7, 4500}, timeCart(8)}},
    });
}

// A video plays on one channel while the other's audio carts start, end, are logged and lead
// the sequence on; a video is never cued, and starts at the mix point of the cart before, which
// fades out over it instead of into nothing. A picture takes no time: the cart after it starts
// with it, and it stays on screen, logged when the next video or picture takes its place.
TEST(Sequence, VideoAndPictureBesideAudio)
{
    runCases({
        {"MIX and FADE: a video and a picture",
         true,
         true,
         2000,
         1500,
         false,
         {{1, 4000}, video(2, 3000), {3, 3000}, picture(4), {5, 2500}}},
        {"MIX and FADE: a picture after a short cart, a video after a long one",
         true,
         true,
         2000,
         3000,
         false,
         {{1, 1000}, picture(2), {3, 5000}, video(4, 2500), {5, 3500}}},
        {"AUTO alone: a picture between carts",
         false,
         false,
         2000,
         1500,
         false,
         {{1, 2000}, picture(2), {3, 1500}}},
        {"a tail ends beside a video",
         true,
         false,
         2000,
         1500,
         false,
         {{1, 5000}, {2, 1000}, video(3, 3000), {4, 2000}}},
        {"video between carts", false, false, 2000, 1500, false, {{1, 2000}, video(2, 1500), {3, 1000}}},
        {"video and the time",
         true,
         true,
         2000,
         1500,
         false,
         {{1, 3000}, video(2, 2000), timeCart(3), {4, 2000}}},
    });
}

// Pages with a cart whose file is gone.
const std::vector<SequenceCase> kFailingCarts = {
    {"AUTO", false, false, 2000, 1500, false, {{1, 3000}, missing(2), {3, 2000}, {4, 1000}}},
    {"MIX", true, false, 2000, 1500, false, {{1, 5000}, missing(2), {3, 4000}, {4, 1000}}},
    {"MIX, after a short cart",
     true,
     false,
     2000,
     1500,
     false,
     {{1, 5000}, {2, 1000}, missing(3), {4, 4000}}},
    {"AUTO and FADE, two in a row",
     false,
     true,
     2000,
     1500,
     false,
     {{1, 3000}, missing(2), missing(3), {4, 2000}}},
};

// A renamed file: one message, left open while the sequence plays on past the cart.
TEST(Sequence, AFailingCartIsPassedOverWhileItsMessageIsOpen)
{
    runCases(kFailingCarts);
}

// Each cart's file opened on the engine's worker (here at the end of the step after its start,
// so every start comes a step later than on paper): a file found missing there gives the very
// message of a file whose open fails at once, and the sequence passes over the cart the same
// way, starting the same carts on the same channels in the same order.
TEST(Sequence, ACartWhoseFileFailsOnTheWorkerIsPassedOverAsOneFailingAtOnce)
{
    for (const SequenceCase &c : kFailingCarts) {
        for (int first = 1; first <= 2; ++first) {
            SCOPED_TRACE(std::string(c.name) + (first == 1 ? ", from channel 1" : ", from channel 2"));
            const Starts atOnce = runFor(c, first, false, 20000);
            const Starts later = runFor(c, first, true, 20000);
            const size_t n = std::min(atOnce.plays.size(), later.plays.size());
            ASSERT_GE(n, 8u);
            for (size_t i = 0; i < n; ++i) {
                SCOPED_TRACE(i);
                EXPECT_EQ(later.plays[i].slot, atOnce.plays[i].slot);
                EXPECT_EQ(later.plays[i].channel, atOnce.plays[i].channel);
            }
            const qsizetype m = std::min(atOnce.messages.size(), later.messages.size());
            ASSERT_GE(m, 2);
            EXPECT_EQ(later.messages.mid(0, m), atOnce.messages.mid(0, m));
        }
    }
}

// The exact length of a header-less MP3 comes after its start (the frame walk runs after the
// open); its fade-out, the mix into the next cart and the page's stored length follow it.
TEST(Sequence, AHeaderlessMp3IsMixedAndFadedByTheLengthThatArrivesAfterItsStart)
{
    runCases({
        {"MIX and FADE", true, true, 2000, 1500, false, {{1, 3000}, bareMp3(2, 6000), {3, 2500}}},
        {"AUTO and FADE", false, true, 2000, 1500, false, {{1, 2000}, bareMp3(2, 5000), {3, 1500}}},
        {"MIX, the MP3 first", true, false, 2000, 1500, false, {bareMp3(1, 6000), {2, 3000}, {3, 2500}}},
    });
}

// The operator's corrections during a mix under AUTO: Stop or Eject of a cart passes on to the
// cart after it, Pause holds what the cart leads until Play resumes it; no dead air either way.
TEST(Sequence, TheOperatorsStopEjectOrPauseDuringAMix)
{
    using K = seqmodel::Hand::Kind;
    const std::vector<Slot> page = {{1, 6000}, {2, 5000}, {3, 4000}, {4, 5500}};
    std::vector<SequenceCase> modes = {
        {"MIX", true, false, 2000, 1500, false, page},
        {"MIX and FADE", true, true, 2000, 1500, false, page},
        {"MIX and Play2=Stop1", true, false, 2000, 1500, false, page, true},
        {"MIX, FADE and Play2=Stop1", true, true, 2000, 1500, false, page, true},
    };
    const HandCase hands[] = {
        {"Stop of the incoming cart", K::Stop, true},
        {"Stop of the outgoing cart", K::Stop, false},
        {"Eject of the incoming cart", K::Eject, true},
        {"Eject of the outgoing cart", K::Eject, false},
        {"Pause of the incoming cart", K::Pause, true},
        {"Pause of the outgoing cart, past the incoming cart's mix point", K::Pause, false, 1000, 1500},
        {"Pause of the outgoing cart, resumed before it", K::Pause, false, 500, 500},
    };
    for (const HandCase &h : hands) {
        SCOPED_TRACE(h.name);
        runCases(modes, &h);
    }
}
