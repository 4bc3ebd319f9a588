// The tag window on real MP3s: fill, save (read back by mid3v2 and eyeD3), rename, rebuilds.
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

#include <QFileInfo>
#include <QtEndian>

#include <condition_variable>
#include <functional>
#include <mutex>
#include <sys/stat.h>

#include "browser/TFileListData.h"
#include "mainwindow/LeTags.h"
#include "mainwindow/TagActions.h"
#include "metadata/ID3v1.h"
#include "metadata/ID3v2.h"
#include "metadata/TagFile.h"
#include "settings/Pgglobal.h"
#include "support/RecordingMessages.h"
#include "support/testsupport.h"
#include "windows/Tform_tag.h"

using mainwindow::TagActions;

namespace
{

// Runs an oracle tool; the test fails when it is missing or fails.
QString run(const QString &program, const QStringList &args)
{
    // A program that cannot be started also lands in the failure branch, because waitForFinished
    // returns false for a process that never ran.
    QProcess p;
    p.start(program, args);
    // A timeout, a crash and a non-zero exit all count as failure; the tool's stderr goes into the
    // test log.
    if (!p.waitForFinished(60000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        ADD_FAILURE() << program.toStdString() << " failed: " << p.readAllStandardError().toStdString();
        // The empty result makes the caller's own "contains" checks fail too, instead of reading
        // stale output.
        return {};
    }
    // Output is decoded as UTF-8 so that values such as "Ärtist" compare against QString::fromUtf8
    // literals.
    return QString::fromUtf8(p.readAllStandardOutput());
}

// Builds a real MP3 in two steps: ffmpeg's lavfi sine source writes a stereo WAV of the given
// length and sample rate, then lame encodes it with the caller's options under the final name. Any
// tool failure is already reported by run, so the returned path may name a file that does not
// exist.
QString makeMp3(const QString &dir, const QString &name, const QStringList &lameArgs, double seconds = 2.0,
                int rate = 44100)
{
    // The WAV sits beside the target with ".wav" appended to the whole name, e.g. low.mp3.wav, so
    // it never collides with the MP3 it feeds.
    const QString wav = dir + "/" + name + ".wav";
    run("ffmpeg",
        {"-v", "error", "-y", "-f", "lavfi", "-i",
         QString("sine=frequency=440:sample_rate=%1:duration=%2").arg(rate).arg(seconds), "-ac", "2", wav});
    // lame takes its options first, then input and output; --quiet keeps progress output off
    // stderr, so a failure message in run stays readable.
    run("lame", QStringList{"--quiet"} + lameArgs + QStringList{wav, dir + "/" + name});
    // The intermediate WAV is removed, so later checks on the folder only meet the MP3s.
    QFile::remove(wav);
    return dir + "/" + name;
}

// The browser entry the window is opened with: the bare name plus the folder with a trailing
// slash, e.g. folder /tmp/x and a.mp3 give dir "/tmp/x/".
browser::TFileListData entry(const QString &dir, const QString &name)
{
    browser::TFileListData d;
    d.nome_sempath = name;
    d.dir = dir + "/";
    return d;
}

// One tag form driven by TagActions, with messages recorded instead of shown; refreshed counts
// calls of the refresh service, which only the rename test reads.
struct Window {
    windows::Tform_tag form;
    zvtest::RecordingMessages msgs;
    int refreshed = 0;
    // Declared after form and msgs: members are built in declaration order, so both already exist
    // when actions takes them in its constructor.
    TagActions actions;
    // files, when given, replaces the file layer the save writes through; the third service stays
    // null in every test here.
    explicit Window(metadata::TagFileSystem *files = nullptr)
        : actions(form, msgs, TagActions::Services{[this] { ++refreshed; }, files, nullptr})
    {
    }
    // Opens the window as a click on the list would, at a fixed point; the entry is a local that
    // lives only for this call.
    void open(const QString &dir, const QString &name)
    {
        const browser::TFileListData d = entry(dir, name);
        actions.Mp3Tag1_listboxClick(&d, QPoint(10, 10));
    }
    // Clicks Save and waits up to 20 s for saveFinished, returning its bool. The spy is read
    // before waiting because the signal may already have been emitted, and a wait then would block
    // until the timeout.
    bool save()
    {
        QSignalSpy done(&actions, &TagActions::saveFinished);
        QTest::mouseClick(form.bt_saveTag, Qt::LeftButton);
        if (done.isEmpty() && !done.wait(20000))
            return false;
        // Only the first emission's first argument is the save result; later emissions are not
        // looked at here.
        return done.first().first().toBool();
    }
};

// Fails the opening of the file for writing; with a gate, waits at it until released.
class FailingFiles : public metadata::TagFileSystem
{
public:
    // While true, both openReadWrite and createTemp refuse with ENOSPC instead of reaching the
    // real file system.
    bool fail = true;
    // While true, openReadWrite blocks on cv until release, holding the save's worker thread in
    // place.
    bool gated = false;
    // Counts every call of openReadWrite, including those that then fail.
    int opens = 0;
    // The counter and the gate are read under m because the save calls this on its worker while
    // the test thread calls release; the predicate form of wait rechecks gated after each wakeup,
    // so a spurious one never lets the call through.
    int openReadWrite(const QByteArray &path) override
    {
        std::unique_lock lock(m);
        ++opens;
        cv.wait(lock, [this] { return !gated; });
        if (fail) {
            // Returns as a failing open(2) would: -1 with errno set.
            errno = ENOSPC;
            return -1;
        }
        // Once let through and not failing, the base class opens the file for real.
        return metadata::TagFileSystem::openReadWrite(path);
    }
    // Never gated: only openReadWrite waits, so this call fails or succeeds at once.
    int createTemp(const QByteArray &beside, mode_t mode, QByteArray &created) override
    {
        if (fail) {
            errno = ENOSPC;
            return -1;
        }
        return metadata::TagFileSystem::createTemp(beside, mode, created);
    }
    // Clears the gate under the lock, so a waiting thread cannot miss the change, and notifies
    // after unlocking, so woken threads need not block on m again.
    void release()
    {
        {
            std::lock_guard lock(m);
            gated = false;
        }
        cv.notify_all();
    }
    // m guards gated and opens; cv wakes openReadWrite when release clears the gate.
    std::mutex m;
    std::condition_variable cv;
};

} // namespace

// The name side splits at " - ": "A - B - C.MP3" gives artist A and title "B - C", so only the
// first separator counts. Without one, the artist is the whole name and the title the name without
// extension. The last case shows the result comes from the name, not from filenameEdit, with
// spaces trimmed.
TEST(TagRules, RebuildsTagsFromTheNameAndTheNameFromTheTags)
{
    struct Case {
        QString name, filenameEdit, artist, title;
    };
    const Case cases[] = {
        {"A - T.mp3", "A - T.mp3", "A", "T"},
        {"A - B - C.MP3", "A - B - C.MP3", "A", "B - C"},
        {"song.mp3", "song.mp3", "song.mp3", "song"},
        {"  Band  -  Hit .mp3", "x", "Band", "Hit"},
    };
    // SCOPED_TRACE puts the case's file name into any failure message of the loop.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        // rebuildTag returns the pair (artist, title), unpacked by a structured binding.
        const auto [artist, title] = mainwindow::rebuildTag(c.name, c.filenameEdit);
        EXPECT_EQ(artist, c.artist);
        EXPECT_EQ(title, c.title);
    }
    // Artist and title are trimmed and joined with " - ", and the extension is appended as given,
    // keeping ".MP3" in capitals.
    EXPECT_EQ(mainwindow::rebuildFileName("  A ", " T  ", ".mp3"), "A - T.mp3");
    EXPECT_EQ(mainwindow::rebuildFileName("A", "B - C", ".MP3"), "A - B - C.MP3");
}

// tagDuration rounds to whole seconds before formatting: 185.6 s becomes 186 s, i.e. 3 min 6 s,
// "00:03:06"; 59.5 rounds up to 60, "00:01:00"; 0.4 gives "00:00:00"; 3661 s is 1 h 1 min 1 s.
TEST(TagRules, DurationAndColours)
{
    struct Case {
        double seconds;
        QString text;
    };
    for (const Case &c :
         {Case{185.6, "00:03:06"}, Case{3661, "01:01:01"}, Case{0.4, "00:00:00"}, Case{59.5, "00:01:00"}})
        EXPECT_EQ(mainwindow::tagDuration(c.seconds), c.text) << c.seconds;
    // Only these points are pinned: 128 kbps and 44100 Hz show white, 112 kbps and 32000 Hz red.
    EXPECT_EQ(mainwindow::bitRateColour(128), QColor(Qt::white));
    EXPECT_EQ(mainwindow::bitRateColour(112), QColor(Qt::red));
    EXPECT_EQ(mainwindow::sampleRateColour(44100), QColor(Qt::white));
    EXPECT_EQ(mainwindow::sampleRateColour(32000), QColor(Qt::red));
}

// low.mp3 is made at 112 kbps and 32000 Hz, the two values that turn red above, so both labels
// must show red here.
TEST(TagWindow, FillsFromTheFileAndRefusesWhatIsNoMp3)
{
    zvtest::TempDir dir;
    makeMp3(dir.path(), "low.mp3", {"-b", "112", "--tt", "Old", "--ta", "Someone", "--add-id3v2"}, 2.0,
            32000);
    // A .mp3 name over bytes that are not MPEG audio, for the unreadable case.
    zvtest::writeFile(dir.file("bad.mp3"), QByteArray(6000, '\x07'));
    // Another extension: opening it must not show the form.
    zvtest::writeFile(dir.file("x.wav"), "RIFF");
    Window w;
    w.open(dir.path(), "x.wav");
    // The form has never been shown, so isVisible is false; later checks use isHidden, which
    // reports only the form's own shown or hidden state.
    EXPECT_FALSE(w.form.isVisible());

    w.open(dir.path(), "low.mp3");
    EXPECT_FALSE(w.form.isHidden());
    EXPECT_EQ(w.form.ed_tagTitle->text(), "Old");
    EXPECT_EQ(w.form.ed_tagArtist->text(), "Someone");
    EXPECT_EQ(w.form.ed_tagFilename->text(), "low.mp3");
    EXPECT_EQ(w.form.lbl_tagkbps->text(), "112 kbps");
    EXPECT_EQ(w.form.lbl_tagkHz->text(), "32000 Hz");
    EXPECT_EQ(w.form.lbl_tagkbps->palette().color(QPalette::WindowText), QColor(Qt::red));
    EXPECT_EQ(w.form.lbl_tagkHz->palette().color(QPalette::WindowText), QColor(Qt::red));
    // Two seconds of sine read back as "00:00:02" through tagDuration's rounding.
    EXPECT_EQ(w.form.lbl_tagduration->text(), "00:00:02");
    EXPECT_TRUE(w.form.bt_saveTag->isEnabled());

    // An unreadable file: empty edits, the start texts, no Save.
    w.open(dir.path(), "bad.mp3");
    // Opened right after a good file, the unreadable one must clear "Old" rather than keep the
    // previous file's fields.
    EXPECT_EQ(w.form.ed_tagTitle->text(), "");
    EXPECT_EQ(w.form.ed_tagFilename->text(), "bad.mp3");
    EXPECT_EQ(w.form.lbl_tagduration->text(), "00:00");
    // The label keeps its unit with no number, the text it starts with.
    EXPECT_EQ(w.form.lbl_tagkbps->text(), " kbps");
    EXPECT_FALSE(w.form.bt_saveTag->isEnabled());

    // Cancel writes nothing, even after edits.
    w.open(dir.path(), "low.mp3");
    // A byte-for-byte snapshot: a Cancel that wrote anything, even unchanged tags, would differ.
    const QByteArray before = zvtest::readFile(dir.file("low.mp3"));
    w.form.ed_tagTitle->setText("Changed");
    QTest::mouseClick(w.form.bt_cancel, Qt::LeftButton);
    EXPECT_TRUE(w.form.isHidden());
    EXPECT_EQ(zvtest::readFile(dir.file("low.mp3")), before);
}

// Typing is capped at two digits for the track and four for the year, so the third and fifth keys
// are dropped. setText bypasses the cap, as a value read from a file does, and the longer text
// stays; typing at its end still adds nothing, while Backspace shortens it as usual.
TEST(TagWindow, TypingIsLimitedButLongerFileValuesStay)
{
    windows::Tform_tag form;
    QTest::keyClicks(form.ed_tagTrack, "123");
    EXPECT_EQ(form.ed_tagTrack->text(), "12");
    QTest::keyClicks(form.ed_tagYear, "20245");
    EXPECT_EQ(form.ed_tagYear->text(), "2024");
    form.ed_tagTrack->setText("120");
    EXPECT_EQ(form.ed_tagTrack->text(), "120");
    QTest::keyClick(form.ed_tagTrack, Qt::Key_End);
    QTest::keyClicks(form.ed_tagTrack, "4");
    EXPECT_EQ(form.ed_tagTrack->text(), "120");
    QTest::keyClick(form.ed_tagTrack, Qt::Key_Backspace);
    EXPECT_EQ(form.ed_tagTrack->text(), "12");
}

TEST(TagWindow, SaveWritesBothTagsThatOtherToolsReadBack)
{
    zvtest::TempDir dir;
    makeMp3(dir.path(), "a.mp3", {"-b", "128"});
    Window w;
    w.open(dir.path(), "a.mp3");
    w.form.ed_tagTitle->setText("New Title");
    w.form.ed_tagArtist->setText("Ärtist");
    w.form.ed_tagAlbum->setText("The Album");
    w.form.ed_tagTrack->setText("7");
    w.form.ed_tagYear->setText("2026");
    w.form.ed_tagComment->setText("note");
    w.form.ed_tagComposer->setText("Composer X");
    ASSERT_TRUE(w.save());
    EXPECT_TRUE(w.form.isHidden());
    EXPECT_TRUE(w.msgs.texts().isEmpty()) << w.msgs.texts().join(" / ").toStdString();

    // mid3v2 lists the ID3v2 frames as ID=value lines, so each edited field is checked under its
    // frame ID.
    const QString v2 = run("mid3v2", {"--list", dir.file("a.mp3")});
    for (const char *line : {"TIT2=New Title", "TPE1=Ärtist", "TALB=The Album", "TRCK=7", "TCOM=Composer X"})
        EXPECT_TRUE(v2.contains(QString::fromUtf8(line))) << line << "\n" << v2.toStdString();
    // eyeD3 -1 reads only the ID3v1 tag: the title, artist and year must reach it as well.
    const QString v1 = run("eyeD3", {"-1", "--no-color", dir.file("a.mp3")});
    EXPECT_TRUE(v1.contains("New Title")) << v1.toStdString();
    EXPECT_TRUE(v1.contains(QString::fromUtf8("Ärtist"))) << v1.toStdString();
    EXPECT_TRUE(v1.contains("2026")) << v1.toStdString();
    const QString eyed3v2 = run("eyeD3", {"-2", "--no-color", dir.file("a.mp3")});
    // The check accepts either the composer or the title in eyeD3's ID3v2 output.
    EXPECT_TRUE(eyed3v2.contains("Composer X") || eyed3v2.contains("New Title")) << eyed3v2.toStdString();
    EXPECT_TRUE(eyed3v2.contains("The Album")) << eyed3v2.toStdString();
}

TEST(TagWindow, ARejectedTrackOrAFailedSaveLeavesTheFileAsItWas)
{
    zvtest::TempDir dir;
    makeMp3(dir.path(), "a.mp3", {"-b", "128", "--tt", "Keep", "--add-id3v2"});
    const QByteArray before = zvtest::readFile(dir.file("a.mp3"));
    {
        Window w;
        w.open(dir.path(), "a.mp3");
        w.form.ed_tagTitle->setText("Lost");
        // "1x" is no track number: the save is refused before any worker starts, with one message
        // naming the value, the form left open and the file's bytes unchanged.
        w.form.ed_tagTrack->setText("1x");
        QTest::mouseClick(w.form.bt_saveTag, Qt::LeftButton);
        EXPECT_FALSE(w.actions.saving());
        ASSERT_EQ(w.msgs.texts().size(), 1);
        EXPECT_TRUE(w.msgs.texts().first().contains("1x"));
        EXPECT_FALSE(w.form.isHidden());
        EXPECT_EQ(zvtest::readFile(dir.file("a.mp3")), before);
    }
    {
        // fail defaults to true, so the write fails with ENOSPC; the one message names the file's
        // path, and the edit stays in the field for another try.
        FailingFiles files;
        Window w(&files);
        w.open(dir.path(), "a.mp3");
        w.form.ed_tagTitle->setText("Lost");
        EXPECT_FALSE(w.save());
        ASSERT_EQ(w.msgs.texts().size(), 1);
        EXPECT_TRUE(w.msgs.texts().first().contains(dir.file("a.mp3")))
            << w.msgs.texts().first().toStdString();
        EXPECT_FALSE(w.form.isHidden());
        EXPECT_EQ(w.form.ed_tagTitle->text(), "Lost");
        EXPECT_EQ(zvtest::readFile(dir.file("a.mp3")), before);
    }
}

TEST(TagWindow, ASaveRunsOnAWorkerAndASecondOneIsRefused)
{
    zvtest::TempDir dir;
    makeMp3(dir.path(), "a.mp3", {"-b", "128"});
    FailingFiles files;
    // Writes succeed, but the first open waits at the gate, so the save stays in progress while
    // the test acts.
    files.fail = false;
    files.gated = true;
    Window w(&files);
    w.open(dir.path(), "a.mp3");
    w.form.ed_tagTitle->setText("Once");
    QSignalSpy done(&w.actions, &TagActions::saveFinished);
    QTest::mouseClick(w.form.bt_saveTag, Qt::LeftButton);
    // The GUI thread is free while the worker waits at the gate; the window says it is saving.
    EXPECT_TRUE(w.actions.saving());
    EXPECT_FALSE(w.form.bt_saveTag->isEnabled());
    EXPECT_EQ(w.form.bt_saveTag->text(), "Saving...");
    // A second Save and a Rename while saving are both refused: the file keeps its name, and after
    // the release exactly one saveFinished arrives.
    w.actions.bt_saveTagClick();
    w.form.ed_tagFilename->setText("b.mp3");
    w.actions.bt_renameClick();
    EXPECT_TRUE(QFile::exists(dir.file("a.mp3")));
    EXPECT_FALSE(QFile::exists(dir.file("b.mp3")));
    // Opens the gate; the worker goes on and the save completes.
    files.release();
    ASSERT_TRUE(done.wait(20000));
    EXPECT_TRUE(done.first().first().toBool());
    // A single emission shows the second Save never ran.
    EXPECT_EQ(done.size(), 1);
    // The button's text goes back once the save ends.
    EXPECT_EQ(w.form.bt_saveTag->text(), "Save Tag");
    metadata::TID3v2 v2;
    // Read back with the project's own ID3v2 reader, alongside the outside tools used above.
    ASSERT_TRUE(v2.ReadFromFile(dir.file("a.mp3")));
    EXPECT_EQ(v2.Title(), "Once");
}

// Filling a cart from another file between opening and saving must not bring that file's
// fields into this one.
TEST(TagWindow, SaveKeepsTheFieldsOfItsOwnFile)
{
    zvtest::TempDir dir;
    makeMp3(dir.path(), "a.mp3", {"-b", "128"});
    makeMp3(dir.path(), "b.mp3", {"-b", "128"});
    for (const auto &[name, genre, link] : {std::tuple{"a.mp3", "Jazz", "http://a.example/"},
                                            std::tuple{"b.mp3", "Rock", "http://b.example/"}}) {
        metadata::TID3v2 t;
        t.setTitle(name);
        t.setGenre(genre);
        t.setLink(link);
        t.setCopyright(QString(name) + " owner");
        ASSERT_TRUE(t.SaveToFile(dir.file(name)));
    }
    Window w;
    w.open(dir.path(), "a.mp3");
    Pgglobal g;
    // Reads b.mp3's tags into a separate Pgglobal between opening and saving a.mp3; the tag_title
    // check proves they were really read.
    mainwindow::le_tags(g, dir.path() + "/", "b.mp3");
    EXPECT_EQ(g.tag_title, "b.mp3");
    w.form.ed_tagTitle->setText("A again");
    ASSERT_TRUE(w.save());
    metadata::TID3v2 a;
    ASSERT_TRUE(a.ReadFromFile(dir.file("a.mp3")));
    EXPECT_EQ(a.Title(), "A again");
    EXPECT_EQ(a.Genre(), "Jazz");
    EXPECT_EQ(a.Link(), "http://a.example/");
    EXPECT_EQ(a.Copyright(), "a.mp3 owner");
}

TEST(TagWindow, RenameGivesTheNewNameOrReportsAndStaysOpen)
{
    zvtest::TempDir dir;
    makeMp3(dir.path(), "Band - Hit.mp3", {"-b", "128"});
    zvtest::writeFile(dir.file("Taken.mp3"), "other");
    Window w;
    w.open(dir.path(), "Band - Hit.mp3");
    // Taken.mp3 already exists: the rename is refused with a message starting "Error on rename!",
    // both files stay as they were, the form stays open and no refresh runs.
    w.form.ed_tagFilename->setText("Taken.mp3");
    QTest::mouseClick(w.form.bt_rename, Qt::LeftButton);
    ASSERT_EQ(w.msgs.texts().size(), 1);
    EXPECT_TRUE(w.msgs.texts().first().startsWith("Error on rename!"));
    EXPECT_FALSE(w.form.isHidden());
    EXPECT_EQ(zvtest::readFile(dir.file("Taken.mp3")), "other");
    EXPECT_TRUE(QFile::exists(dir.file("Band - Hit.mp3")));
    EXPECT_EQ(w.refreshed, 0);

    // RebuildTag splits the current name "Band - Hit.mp3" into artist Band and title Hit, as
    // rebuildTag does.
    QTest::mouseClick(w.form.bt_RebuildTag, Qt::LeftButton);
    EXPECT_EQ(w.form.ed_tagArtist->text(), "Band");
    EXPECT_EQ(w.form.ed_tagTitle->text(), "Hit");
    // The spaces around the title are trimmed by RebuildFileName: " Hit (edit) " gives "Band - Hit
    // (edit).mp3".
    w.form.ed_tagTitle->setText(" Hit (edit) ");
    QTest::mouseClick(w.form.bt_RebuildFileName, Qt::LeftButton);
    EXPECT_EQ(w.form.ed_tagFilename->text(), "Band - Hit (edit).mp3");
    EXPECT_FALSE(w.form.isHidden());
    // A rename that succeeds hides the form and calls the refresh service exactly once.
    QTest::mouseClick(w.form.bt_rename, Qt::LeftButton);
    EXPECT_TRUE(w.form.isHidden());
    EXPECT_EQ(w.refreshed, 1);
    EXPECT_TRUE(QFile::exists(dir.file("Band - Hit (edit).mp3")));
    EXPECT_FALSE(QFile::exists(dir.file("Band - Hit.mp3")));
}

namespace
{

// Makes the tags of one round-trip case on an MP3 (or around its audio) with mutagen or by hand.
const char *const kMakeTags = R"PY(
import sys, struct, os
from mutagen.id3 import ID3, TIT2, TPE1, TCOM, TRCK, TCON, COMM, TXXX, PRIV, TDRC, APIC, TALB
kind, path = sys.argv[1], sys.argv[2]
audio = open(path, 'rb').read()
def ss(n): return bytes([(n >> 21) & 127, (n >> 14) & 127, (n >> 7) & 127, n & 127])
def tag(ver, frames): return b'ID3' + bytes([ver, 0, 0]) + ss(len(frames)) + frames
def f22(i, d): return i + struct.pack('>I', len(d))[1:] + d
def f23(i, d): return i + struct.pack('>I', len(d)) + b'\0\0' + d
def v1(title=b'', artist=b'', album=b'', year=b''):
    b = b'TAG' + title.ljust(30, b'\0') + artist.ljust(30, b'\0') + album.ljust(30, b'\0') + year.ljust(4, b'\0')
    return b + b'\0' * 30 + b'\xff'
def mutagen(frames, version):
    t = ID3()
    for f in frames: t.add(f)
    t.save(path, v2_version=version)
if kind == 'itunes23':
    mutagen([TIT2(encoding=3, text='Song'), TPE1(encoding=1, text='\u03a9' * 600), TCOM(encoding=0, text='c' * 2000),
             TRCK(encoding=0, text='7/12'), TCON(encoding=0, text='(80)'), COMM(encoding=0, lang='eng', desc='', text='Plain comment'),
             COMM(encoding=0, lang='eng', desc='iTunNORM', text=' 0000044E 00000061'),
             COMM(encoding=0, lang='eng', desc='iTunSMPB', text=' 00000000 00000210 000007A4'),
             COMM(encoding=0, lang='eng', desc='iTunPGAP', text='1'),
             COMM(encoding=0, lang='eng', desc='iTunes_CDDB_1', text='9D09130B+174405'),
             TXXX(encoding=0, desc='Station', text='ZV'), PRIV(owner='zv', data=b'\x00\x01\x02')], 3)
elif kind == 'genre17':
    mutagen([TIT2(encoding=0, text='G'), TCON(encoding=0, text='(17)')], 3)
elif kind == 'genretext':
    mutagen([TIT2(encoding=0, text='G'), TCON(encoding=0, text='Relaxation..? :)')], 3)
elif kind == 'v22':
    frames = b''.join(f22(i, b'\0' + t) for i, t in [(b'TT2', b'Two two'), (b'TP1', b'Band'), (b'TCP', b'1'),
                      (b'TST', b'Sort title'), (b'TSA', b'Sort album'), (b'TSP', b'Sort artist'), (b'TS2', b'Sort album artist'),
                      (b'TSC', b'Sort composer'), (b'TYE', b'2001'), (b'TDA', b'0201')])
    frames += f22(b'COM', b'\0engiTunNORM\0 0000044E')
    open(path, 'wb').write(tag(2, frames + b'\0' * 64) + audio)
elif kind == 'v24date':
    mutagen([TIT2(encoding=3, text='Dated'), TDRC(encoding=3, text='2004-05-06T10:00')], 4)
elif kind == 'bigtag':
    mutagen([TIT2(encoding=3, text='Big'), APIC(encoding=0, mime='image/jpeg', type=3, desc='', data=os.urandom(36000))], 4)
    d = open(path, 'rb').read()
    end = 10 + ((d[6] << 21) | (d[7] << 14) | (d[8] << 7) | d[9])
    open(path, 'wb').write(d[:end] + b'\xaa\xbb' * 1500 + d[end:])
elif kind == 'v1only':
    open(path, 'wb').write(tag(3, f23(b'TIT2', b'\0V2 Title')) + audio + v1(b'V1 Title', b'V1 Artist', b'V1 Album', b'1999'))
elif kind == 'badyear':
    open(path, 'wb').write(tag(3, f23(b'TYER', b'\0\xfe\xff') + f23(b'TIT2', b'\0Year') + b'\0' * 100) + audio)
elif kind == 'nul':
    open(path, 'wb').write(audio + v1(b'abc\0def', b'Nul artist'))
else:
    sys.exit('unknown ' + kind)
)PY";

// Every ID3v2 frame as mutagen shows it (v2.2 and v2.3 frames under their v2.4 names), and the
// ID3v1 fields, one line each, sorted.
const char *const kDumpTags = R"PY(
import sys, hashlib
from mutagen.id3 import ID3, ID3NoHeaderError
from mutagen.id3._id3v1 import ParseID3v1
path = sys.argv[1]
data = open(path, 'rb').read()
try:
    t = ID3(path, load_v1=False)
    for k in sorted(t.keys()):
        f = t[k]
        extra = ' sha1=' + hashlib.sha1(f.data).hexdigest() if isinstance(getattr(f, 'data', None), bytes) else ''
        print('v2 ' + f.pprint().replace('\n', ' / ') + extra)
except ID3NoHeaderError:
    pass
if data[-128:-125] == b'TAG':
    for k, f in sorted((ParseID3v1(data[-128:]) or {}).items()):
        print('v1 ' + f.pprint())
)PY";

// One line per ID3v2 frame and per ID3v1 field, as mutagen prints them; sorted so that frame order
// in the file never matters, and SkipEmptyParts drops the blank piece after the last newline.
QStringList tagLines(const QString &path)
{
    QStringList lines = run(zvtest::mutagenPython(), {"-c", kDumpTags, path}).split('\n', Qt::SkipEmptyParts);
    lines.sort();
    return lines;
}

// The audio packets as ffmpeg's demuxer finds them, whatever tags surround them.
QString audioDigest(const QString &path)
{
    // "-c:a copy -f md5" hashes the demuxed packets without decoding them; trimmed drops the
    // newline. An ffmpeg failure yields an empty digest.
    return run("ffmpeg", {"-v", "error", "-i", path, "-map", "0:a", "-c:a", "copy", "-f", "md5", "-"})
        .trimmed();
}

// The lines of `a` that `b` lacks, counting repeats.
QStringList minus(QStringList a, const QStringList &b)
{
    // removeOne drops only the first match for each line of b, so repeats count: a = [x, x, y]
    // minus b = [x] leaves [x, y].
    for (const QString &line : b)
        a.removeOne(line);
    return a;
}

// The size of an ID3v2 tag with its header: bytes 6 to 9 hold the body size at 7 bits per byte,
// and the 10-byte header is added back, e.g. 00 00 02 01 gives 2·128 + 1 = 257, plus 10 = 267.
// Callers use it on data that starts with "ID3".
qint64 tagSize(const QByteArray &file)
{
    const auto *s = reinterpret_cast<const uchar *>(file.constData() + 6);
    return (qint64(s[0]) << 21 | qint64(s[1]) << 14 | qint64(s[2]) << 7 | s[3]) + 10;
}

} // namespace

// Saves through the window, with and without edits, over made files and public tag-library test
// files, read back with mutagen and eyeD3: only the frames of edited fields change.
TEST(TagWindow, ASaveChangesOnlyWhatWasEdited)
{
    using Edit = std::function<void(windows::Tform_tag &)>;
    // Turns a pointer to one of the form's line edits and a text into an Edit that sets it; the
    // text is captured by value, so the row keeps it after this call.
    const auto set = [](QLineEdit *windows::Tform_tag::*edit, QString text) {
        return [edit, text](windows::Tform_tag &f) { (f.*edit)->setText(text); };
    };
    // Characters that exist in Windows-1252 but not in Latin-1; the row below checks that they
    // reach ID3v1 as '?'.
    const QString windows1252Title = QString::fromUtf8("Don’t Stop — Live");
    const QString windows1252Artist = QString::fromUtf8("“Quoted” € ™ …");
    struct Row {
        const char *name;
        // Compare the "data:" prefix check in the loop: the file name after it is read from
        // tests/data/tags.
        QString source; // a kind the maker knows, or "data:" and a public test file
        Edit edit;      // null: Save with nothing edited
        QStringList gone,
            added; // dump lines the save takes away and adds (ID3v1 only where the file had one)
        // An optional raw check on the file's bytes before and after the save, for what the dumps
        // cannot show.
        std::function<void(const QByteArray &before, const QByteArray &after)> bytes;
    };
    // Rows with no edit must leave every dump line as it was; rows with an edit list exactly the
    // lines that change.
    const Row rows[] = {
        {"iTunes comments, long values, odd genre, track total: no edit", "itunes23", {}, {}, {}, {}},
        {"title edited",
         "itunes23",
         set(&windows::Tform_tag::ed_tagTitle, "Song 2"),
         {"v2 TIT2=Song"},
         {"v2 TIT2=Song 2"},
         {}},
        {"comment edited: the described comments stay",
         "itunes23",
         set(&windows::Tform_tag::ed_tagComment, "New note"),
         {"v2 COMM==eng=Plain comment"},
         {"v2 COMM==eng=New note"},
         {}},
        {"track number edited: its total stays",
         "itunes23",
         set(&windows::Tform_tag::ed_tagTrack, "8"),
         {"v2 TRCK=7/12"},
         {"v2 TRCK=8/12"},
         {}},
        {"genre (17)", "genre17", {}, {}, {}, {}},
        {"genre of free text",
         "genretext",
         set(&windows::Tform_tag::ed_tagTitle, "H"),
         {"v2 TIT2=G"},
         {"v2 TIT2=H"},
         {}},
        {"v2.2 iTunes frames", "v22", {}, {}, {}, {}},
        {"v2.2 year edited: its day goes",
         "v22",
         set(&windows::Tform_tag::ed_tagYear, "2010"),
         {"v2 TDRC=2001-01-02"},
         {"v2 TDRC=2010"},
         {}},
        // Version 2.3 holds the same date in TYER, TDAT and TIME, which mutagen shows with seconds.
        {"v2.4 recording time: one date frame",
         "v24date",
         {},
         {"v2 TDRC=2004-05-06 10:00"},
         {"v2 TDRC=2004-05-06 10:00:00"},
         [](const QByteArray &, const QByteArray &after) {
             // The v2.4 date frame is gone from the written tag and TYER holds the year instead,
             // so the tag is now version 2.3.
             const QByteArray tag = after.left(tagSize(after));
             EXPECT_FALSE(tag.contains("TDRC"));
             EXPECT_TRUE(tag.contains("TYER"));
         }},
        {"Windows-1252-only characters",
         "none",
         [&](windows::Tform_tag &f) {
             f.ed_tagTitle->setText(windows1252Title);
             f.ed_tagArtist->setText(windows1252Artist);
         },
         {},
         {"v2 TIT2=" + windows1252Title, "v2 TPE1=" + windows1252Artist},
         [](const QByteArray &, const QByteArray &after) {
             // The byte right after the 10-byte frame header is the text encoding, and 1 means
             // UTF-16 with a BOM in ID3v2.
             const qsizetype title = after.indexOf("TIT2");
             EXPECT_EQ(after.at(title + 10), '\1'); // UTF-16
             // ID3v1 lives in the last 128 bytes: "TAG", then a 30-byte title at offset 3 and a
             // 30-byte artist at 33, each padded with zeros; characters it cannot hold become '?'.
             const QByteArray v1 = after.right(128);
             EXPECT_EQ(v1.mid(3, 30), QByteArray("Don?t Stop ? Live").leftJustified(30, '\0'));
             EXPECT_EQ(v1.mid(33, 30), QByteArray("?Quoted? ? ? ?").leftJustified(30, '\0'));
         }},
        {"ID3v1 keeps the artist and album ID3v2 lacks", "v1only", {}, {}, {}, {}},
        {"UTF-16 BOM behind a Latin-1 year: none in ID3v1",
         "badyear",
         {},
         {},
         {},
         [](const QByteArray &, const QByteArray &after) {
             // The year field sits at offset 93 of the ID3v1 tag and is 4 bytes; it stays all
             // zeros when the v2 year could not be read as text.
             ASSERT_TRUE(after.right(128).startsWith("TAG"));
             EXPECT_EQ(after.right(128).mid(93, 4), QByteArray(4, '\0'));
         }},
        {"zero inside an ID3v1 title",
         "nul",
         {},
         {},
         {"v2 TIT2=abc", "v2 TPE1=Nul artist"},
         [](const QByteArray &, const QByteArray &after) {
             // The title stops at the zero inside it: only "abc" is kept, the rest is zero
             // padding.
             EXPECT_EQ(after.right(128).mid(3, 30), QByteArray("abc").leftJustified(30, '\0'));
         }},
        {"38 KB tag and junk before the audio",
         "bigtag",
         {},
         {},
         {},
         [](const QByteArray &before, const QByteArray &after) {
             // The junk went with the old tag; the ID3v1 tag is new.
             EXPECT_LE(after.size(), before.size() + 128);
             // The junk pattern is present before the save and absent after it, and the file grew
             // by at most the new 128-byte ID3v1 tag.
             EXPECT_FALSE(after.contains("\xAA\xBB\xAA\xBB"));
             EXPECT_TRUE(before.contains("\xAA\xBB\xAA\xBB"));
         }},
        {"public: mutagen v2.2 iTunes file", "data:mutagen-id3v22-test.mp3", {}, {}, {}, {}},
        {"public: mutagen ID3v1 and v2.3 file", "data:mutagen-id3v1v2-combined.mp3", {}, {}, {}, {}},
        {"public: TagLib iTunes 10 file", "data:taglib-itunes10.mp3", {}, {}, {}, {}},
        {"public: TagLib rare frames", "data:taglib-rare_frames.mp3", {}, {}, {}, {}},
        {"public: TagLib v2.2 date, year edited",
         "data:taglib-id3v22-tda.mp3",
         set(&windows::Tform_tag::ed_tagYear, "2011"),
         {"v2 TDRC=2010-04-03"},
         {"v2 TDRC=2011"},
         {}},
    };
    zvtest::TempDir dir;
    // One second of audio is enough here; its bytes are reused as the audio of every row.
    const QString base = makeMp3(dir.path(), "base.mp3", {"-b", "128"}, 1.0);
    const QByteArray baseAudio = zvtest::readFile(base);
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        const QString f = dir.file("t.mp3");
        // QFile::copy does not overwrite, so the previous row's file must go first.
        QFile::remove(f);
        if (row.source.startsWith("data:")) {
            // The public file's tags around audio of our own: some of those files hold only a
            // few frames, too short for the window, or end in a cut frame.
            const QByteArray data =
                zvtest::readFile(zvtest::sourceDir() + "/tests/data/tags/" + row.source.mid(5));
            // Only the public file's ID3v2 tag (by its header size) and a trailing ID3v1 tag are
            // kept, with the made audio between them.
            ASSERT_TRUE(data.startsWith("ID3"));
            const QByteArray v1 = data.right(128).startsWith("TAG") ? data.right(128) : QByteArray();
            zvtest::writeFile(f, data.left(tagSize(data)) + baseAudio + v1);
        } else {
            ASSERT_TRUE(QFile::copy(base, f));
            // "none" keeps the bare copy, a file with no tags at all.
            if (row.source != "none")
                run(zvtest::mutagenPython(), {"-c", kMakeTags, row.source, f});
        }
        const QByteArray before = zvtest::readFile(f);
        const QStringList linesBefore = tagLines(f);
        const QString audio = audioDigest(f);
        ASSERT_FALSE(audio.isEmpty());

        // A new window for each row, so no field is carried over from the previous file.
        Window w;
        w.open(dir.path(), "t.mp3");
        if (row.edit)
            row.edit(w.form);
        ASSERT_TRUE(w.save()) << w.msgs.texts().join(" / ").toStdString();

        QStringList linesAfter = tagLines(f);
        // A file without ID3v1 gets one with the window's fields; the rows check it by its bytes.
        if (!linesBefore.join('\n').contains("v1 "))
            linesAfter = linesAfter.filter(QRegularExpression("^v2 "));
        // Joined strings make a failure print the whole differing block at once; the dumps are
        // sorted, so the order is fixed.
        EXPECT_EQ(minus(linesBefore, linesAfter).join('\n').toStdString(), row.gone.join('\n').toStdString());
        EXPECT_EQ(minus(linesAfter, linesBefore).join('\n').toStdString(),
                  row.added.join('\n').toStdString());
        // The audio is untouched: the demuxer finds the same packets, and the made audio follows
        // the tag whole (after junk the demuxer reads the first frame as audio, not as a header).
        const QByteArray after = zvtest::readFile(f);
        if (row.source != "bigtag") {
            EXPECT_EQ(audioDigest(f), audio);
        }
        // The made audio must follow the new tag byte for byte, wherever that tag ends.
        if (after.startsWith("ID3")) {
            EXPECT_EQ(after.mid(tagSize(after), baseAudio.size()), baseAudio);
        }
        // eyeD3 reads the tag we wrote and shows the title mutagen shows.
        const QString eyed3 = run("eyeD3", {"--no-color", "-2", f});
        // Every row, including the v2.2 and v2.4 sources, must come out as an ID3 v2.3 tag.
        EXPECT_TRUE(eyed3.contains("ID3 v2.3")) << eyed3.toStdString();
        const QStringList titles = linesAfter.filter(QRegularExpression("^v2 TIT2="));
        if (!titles.isEmpty()) {
            // mid(8) removes the prefix "v2 TIT2=" (8 characters) to get the bare title.
            EXPECT_TRUE(eyed3.contains("title: " + titles.first().mid(8) + "\n")) << eyed3.toStdString();
        }
        if (row.bytes)
            row.bytes(before, after);
    }
}

// A file nobody may write (mode 444, also for root) is refused naming it, and stays as it was.
TEST(TagWindow, AReadOnlyFileIsRefusedByName)
{
    zvtest::TempDir dir;
    makeMp3(dir.path(), "a.mp3", {"-b", "128", "--tt", "Keep", "--add-id3v2"});
    const QString f = dir.file("a.mp3");
    // Mode 444 on the file.
    QFile::setPermissions(f, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther);
    const QByteArray before = zvtest::readFile(f);
    // The inode shows whether the file was replaced, e.g. by a written copy renamed over it, and
    // not only whether its bytes changed.
    const auto inode = [&f] {
        struct stat st {
        };
        ::stat(QFile::encodeName(f).constData(), &st);
        return st.st_ino;
    };
    const ino_t inodeBefore = inode();
    Window w;
    w.open(dir.path(), "a.mp3");
    w.form.ed_tagTitle->setText("Refused");
    EXPECT_FALSE(w.save());
    ASSERT_EQ(w.msgs.texts().size(), 1);
    // The refusal names the file exactly, in this fixed text.
    EXPECT_EQ(w.msgs.texts().first(), "Existing file " + f + " is not writable");
    EXPECT_FALSE(w.form.isHidden());
    EXPECT_EQ(zvtest::readFile(f), before);
    EXPECT_EQ(inode(), inodeBefore);
    // The user bits are masked out of what QFile::permissions reports, so only the owner, group
    // and other bits are compared with the mode that was set.
    EXPECT_EQ(QFile::permissions(f) & ~(QFile::ReadUser | QFile::WriteUser | QFile::ExeUser),
              QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther);
}

// The panel floats inside its parent: dragging its background moves it, its corner sizes it.
TEST(TagWindow, ThePanelMovesAndSizesInsideItsParent)
{
    QWidget parent;
    parent.resize(900, 700);
    auto *form = new windows::Tform_tag(&parent);
    form->move(100, 100);
    form->show();
    parent.show();
    // Sends a mouse event straight to the inner panel at a local point with its global position;
    // the changing button is Left for press and release and none for a move, and buttons is the
    // set held.
    const auto send = [form](QEvent::Type type, QPoint local, Qt::MouseButtons buttons) {
        QMouseEvent e(type, QPointF(local), QPointF(form->mapToGlobal(local)),
                      type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, buttons, Qt::NoModifier);
        QCoreApplication::sendEvent(form->Painel_Aux_TAG, &e);
    };
    // A drag from (2,2) to (52,32) moves the form by (50,30): from (100,100) to (150,130).
    send(QEvent::MouseButtonPress, {2, 2}, Qt::LeftButton);
    send(QEvent::MouseMove, {52, 32}, Qt::LeftButton);
    send(QEvent::MouseButtonRelease, {52, 32}, Qt::NoButton);
    EXPECT_EQ(form->pos(), QPoint(150, 130));

    const QSize before = form->size();
    // A point 3 pixels inside the lower right corner; dragging it by (40,20) grows the form by
    // exactly that and leaves its position alone.
    const QPoint corner(before.width() - 3, before.height() - 3);
    send(QEvent::MouseButtonPress, corner, Qt::LeftButton);
    send(QEvent::MouseMove, corner + QPoint(40, 20), Qt::LeftButton);
    send(QEvent::MouseButtonRelease, corner + QPoint(40, 20), Qt::NoButton);
    EXPECT_EQ(form->pos(), QPoint(150, 130));
    EXPECT_EQ(form->size(), before + QSize(40, 20));
    // The inner panel fills the form at its new size.
    EXPECT_EQ(form->Painel_Aux_TAG->size(), form->size());
}
