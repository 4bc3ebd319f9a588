/*
 * Reads one file's tags through metadata::le_tags, copies title, artist, composer, comment, album,
 * track and year into PgState's tag fields, and returns the tags it read.
 */
#include "LeTags.h"

#include "settings/Pgglobal.h"

namespace mainwindow
{

void setTagGlobals(PgState &g, const metadata::FileTags &t)
{
    g.tag_title = t.title;
    g.tag_artist = t.artist;
    g.tag_composer = t.composer;
    g.tag_comment = t.comment;
    g.tag_album = t.album;
    g.tag_track = t.track;
    g.tag_year = t.year;
}

metadata::FileTags le_tags(PgState &g, const QString &folder, const QString &name)
{
    metadata::FileTags t = metadata::le_tags(folder, name);
    setTagGlobals(g, t);
    return t;
}

} // namespace mainwindow
