// The tag window on real MP3s: fill, save (read back by mid3v2 and eyeD3), rename, rebuilds.
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>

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
    QProcess p;
    p.start(program, args);
    if (!p.waitForFinished(60000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        ADD_FAILURE() << program.toStdString() << " failed: " << p.readAllStandardError().toStdString();
        return {};
    }
    return QString::fromUtf8(p.readAllStandardOutput());
}

QString makeMp3(const QString &dir, const QString &name, const QStringList &lameArgs, double seconds = 2.0,
                int rate = 44100)
{
    const QString wav = dir + "/" + name + ".wav";
    run("ffmpeg",
        {"-v", "error", "-y", "-f", "lavfi", "-i",
         QString("sine=frequency=440:sample_rate=%1:duration=%2").arg(rate).arg(seconds), "-ac", "2", wav});
    run("lame", QStringList{"--quiet"} + lameArgs + QStringList{wav, dir + "/" + name});
    QFile::remove(wav);
    return dir + "/" + name;
}

browser::TFileListData entry(const QString &dir, const QString &name)
{
    browser::TFileListData d;
    d.nome_sempath = name;
    d.dir = dir + "/";
    return d;
}

struct Window {
    windows::Tform_tag form;
    zvtest::RecordingMessages msgs;
    int refreshed = 0;
    TagActions actions;
    explicit Window(metadata::TagFileSystem *files = nullptr)
        : actions(form, msgs, TagActions::Services{[this] { ++refreshed; }, files, nullptr})
    {
    }
    void open(const QString &dir, const QString &name)
    {
        const browser::TFileListData d = entry(dir, name);
        actions.Mp3Tag1_listboxClick(&d, QPoint(10, 10));
    }
    bool save()
    {
        QSignalSpy done(&actions, &TagActions::saveFinished);
        QTest::mouseClick(form.bt_saveTag, Qt::LeftButton);
        if (done.isEmpty() && !done.wait(20000))
            return false;
        return done.first().first().toBool();
    }
};

// Fails the opening of the file for writing; with a gate, waits at it until released.
class FailingFiles : public metadata::TagFileSystem
{
public:
    bool fail = true;
    bool gated = false;
    int opens = 0;
    int openReadWrite(const QByteArray &path) override
    {
        std::unique_lock lock(m);
        ++opens;
        cv.wait(lock, [this] { return !gated; });
        if (fail) {
            errno = ENOSPC;
            return -1;
        }
        return metadata::TagFileSystem::openReadWrite(path);
    }
    int createTemp(const QByteArray &beside, mode_t mode, QByteArray &created) override
    {
        if (fail) {
            errno = ENOSPC;
            return -1;
        }
        return metadata::TagFileSystem::createTemp(beside, mode, created);
    }
    void release()
    {
        {
            std::lock_guard lock(m);
            gated = false;
        }
        cv.notify_all();
    }
    std::mutex m;
    std::condition_variable cv;
};

} // namespace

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
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        const auto [artist, title] = mainwindow::rebuildTag(c.name, c.filenameEdit);
        EXPECT_EQ(artist, c.artist);
        EXPECT_EQ(title, c.title);
    }
    EXPECT_EQ(mainwindow::rebuildFileName("  A ", " T  ", ".mp3"), "A - T.mp3");
    EXPECT_EQ(mainwindow::rebuildFileName("A", "B - C", ".MP3"), "A - B - C.MP3");
}

TEST(TagRules, DurationAndColours)
{
    struct Case {
        double seconds;
        QString text;
    };
    for (const Case &c :
         {Case{185.6, "00:03:06"}, Case{3661, "01:01:01"}, Case{0.4, "00:00:00"}, Case{59.5, "00:01:00"}})
        EXPECT_EQ(mainwindow::tagDuration(c.seconds), c.text) << c.seconds;
    EXPECT_EQ(mainwindow::bitRateColour(128), QColor(Qt::white));
    EXPECT_EQ(mainwindow::bitRateColour(112), QColor(Qt::red));
    EXPECT_EQ(mainwindow::sampleRateColour(44100), QColor(Qt::white));
    EXPECT_EQ(mainwindow::sampleRateColour(32000), QColor(Qt::red));
}

TEST(TagWindow, FillsFromTheFileAndRefusesWhatIsNoMp3)
{
    zvtest::TempDir dir;
    makeMp3(dir.path(), "low.mp3", {"-b", "112", "--tt", "Old", "--ta", "Someone", "--add-id3v2"}, 2.0,
            32000);
    zvtest::writeFile(dir.file("bad.mp3"), QByteArray(6000, '\x07'));
    zvtest::writeFile(dir.file("x.wav"), "RIFF");
    Window w;
    w.open(dir.path(), "x.wav");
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
    EXPECT_EQ(w.form.lbl_tagduration->text(), "00:00:02");
    EXPECT_TRUE(w.form.bt_saveTag->isEnabled());

    // An unreadable file: empty edits, the start texts, no Save.
    w.open(dir.path(), "bad.mp3");
    EXPECT_EQ(w.form.ed_tagTitle->text(), "");
    EXPECT_EQ(w.form.ed_tagFilename->text(), "bad.mp3");
    EXPECT_EQ(w.form.lbl_tagduration->text(), "00:00");
    EXPECT_EQ(w.form.lbl_tagkbps->text(), " kbps");
    EXPECT_FALSE(w.form.bt_saveTag->isEnabled());

    // Cancel writes nothing, even after edits.
    w.open(dir.path(), "low.mp3");
    const QByteArray before = zvtest::readFile(dir.file("low.mp3"));
    w.form.ed_tagTitle->setText("Changed");
    QTest::mouseClick(w.form.bt_cancel, Qt::LeftButton);
    EXPECT_TRUE(w.form.isHidden());
    EXPECT_EQ(zvtest::readFile(dir.file("low.mp3")), before);
}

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

    const QString v2 = run("mid3v2", {"--list", dir.file("a.mp3")});
    for (const char *line : {"TIT2=New Title", "TPE1=Ärtist", "TALB=The Album", "TRCK=7", "TCOM=Composer X"})
        EXPECT_TRUE(v2.contains(QString::fromUtf8(line))) << line << "\n" << v2.toStdString();
    const QString v1 = run("eyeD3", {"-1", "--no-color", dir.file("a.mp3")});
    EXPECT_TRUE(v1.contains("New Title")) << v1.toStdString();
    EXPECT_TRUE(v1.contains(QString::fromUtf8("Ärtist"))) << v1.toStdString();
    EXPECT_TRUE(v1.contains("2026")) << v1.toStdString();
    const QString eyed3v2 = run("eyeD3", {"-2", "--no-color", dir.file("a.mp3")});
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
        w.form.ed_tagTrack->setText("1x");
        QTest::mouseClick(w.form.bt_saveTag, Qt::LeftButton);
        EXPECT_FALSE(w.actions.saving());
        ASSERT_EQ(w.msgs.texts().size(), 1);
        EXPECT_TRUE(w.msgs.texts().first().contains("1x"));
        EXPECT_FALSE(w.form.isHidden());
        EXPECT_EQ(zvtest::readFile(dir.file("a.mp3")), before);
    }
    {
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
    w.actions.bt_saveTagClick();
    w.form.ed_tagFilename->setText("b.mp3");
    w.actions.bt_renameClick();
    EXPECT_TRUE(QFile::exists(dir.file("a.mp3")));
    EXPECT_FALSE(QFile::exists(dir.file("b.mp3")));
    files.release();
    ASSERT_TRUE(done.wait(20000));
    EXPECT_TRUE(done.first().first().toBool());
    EXPECT_EQ(done.size(), 1);
    EXPECT_EQ(w.form.bt_saveTag->text(), "Save Tag");
    metadata::TID3v2 v2;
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
    w.form.ed_tagFilename->setText("Taken.mp3");
    QTest::mouseClick(w.form.bt_rename, Qt::LeftButton);
    ASSERT_EQ(w.msgs.texts().size(), 1);
    EXPECT_TRUE(w.msgs.texts().first().startsWith("Error on rename!"));
    EXPECT_FALSE(w.form.isHidden());
    EXPECT_EQ(zvtest::readFile(dir.file("Taken.mp3")), "other");
    EXPECT_TRUE(QFile::exists(dir.file("Band - Hit.mp3")));
    EXPECT_EQ(w.refreshed, 0);

    QTest::mouseClick(w.form.bt_RebuildTag, Qt::LeftButton);
    EXPECT_EQ(w.form.ed_tagArtist->text(), "Band");
    EXPECT_EQ(w.form.ed_tagTitle->text(), "Hit");
    w.form.ed_tagTitle->setText(" Hit (edit) ");
    QTest::mouseClick(w.form.bt_RebuildFileName, Qt::LeftButton);
    EXPECT_EQ(w.form.ed_tagFilename->text(), "Band - Hit (edit).mp3");
    EXPECT_FALSE(w.form.isHidden());
    QTest::mouseClick(w.form.bt_rename, Qt::LeftButton);
    EXPECT_TRUE(w.form.isHidden());
    EXPECT_EQ(w.refreshed, 1);
    EXPECT_TRUE(QFile::exists(dir.file("Band - Hit (edit).mp3")));
    EXPECT_FALSE(QFile::exists(dir.file("Band - Hit.mp3")));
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
    const auto send = [form](QEvent::Type type, QPoint local, Qt::MouseButtons buttons) {
        QMouseEvent e(type, QPointF(local), QPointF(form->mapToGlobal(local)),
                      type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, buttons, Qt::NoModifier);
        QCoreApplication::sendEvent(form->Painel_Aux_TAG, &e);
    };
    send(QEvent::MouseButtonPress, {2, 2}, Qt::LeftButton);
    send(QEvent::MouseMove, {52, 32}, Qt::LeftButton);
    send(QEvent::MouseButtonRelease, {52, 32}, Qt::NoButton);
    EXPECT_EQ(form->pos(), QPoint(150, 130));

    const QSize before = form->size();
    const QPoint corner(before.width() - 3, before.height() - 3);
    send(QEvent::MouseButtonPress, corner, Qt::LeftButton);
    send(QEvent::MouseMove, corner + QPoint(40, 20), Qt::LeftButton);
    send(QEvent::MouseButtonRelease, corner + QPoint(40, 20), Qt::NoButton);
    EXPECT_EQ(form->pos(), QPoint(150, 130));
    EXPECT_EQ(form->size(), before + QSize(40, 20));
    EXPECT_EQ(form->Painel_Aux_TAG->size(), form->size());
}
