// The read_tags line format, read by TagLib (comparison only).
#include <mpegfile.h>
#include <tag.h>
#include <xingheader.h>

#include <cstdio>
#include <fstream>
#include <string>

int main(int argc, char **argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: read_tags_taglib LISTFILE\n");
        return 2;
    }
    std::ifstream list(argv[1]);
    std::string path;
    // Every non-empty line gets one output line, even for a file TagLib cannot open: fields then
    // stay empty and numbers 0.
    while (std::getline(list, path)) {
        if (path.empty())
            continue;
        // The Average reading style is used for the audio properties.
        TagLib::MPEG::File f(path.c_str(), true, TagLib::AudioProperties::Average);
        std::string title, artist, album;
        int bitrate = 0, rate = 0, ms = 0, vbr = 0;
        if (f.isValid()) {
            if (TagLib::Tag *t = f.tag()) {
                title = t->title().to8Bit(true);
                artist = t->artist().to8Bit(true);
                album = t->album().to8Bit(true);
            }
            if (const TagLib::MPEG::Properties *p = f.audioProperties()) {
                bitrate = p->bitrate();
                rate = p->sampleRate();
                ms = p->lengthInMilliseconds();
                // 1 when TagLib found a Xing header, which fills the last column of the read_tags
                // format.
                vbr = p->xingHeader() != nullptr;
            }
        }
        std::printf("%s\t%s\t%s\t%s\t%d\t%d\t%d\t%d\n", path.c_str(), title.c_str(), artist.c_str(),
                    album.c_str(), bitrate, rate, ms, vbr);
    }
    return 0;
}
