/*
 * Reads and rewrites INI files while keeping every line as written. load reads the file through
 * readSmallFile, detects its encoding and turns each line into an IniLine holding its raw text
 * and, for sections and entries, a name and value. IniFile's reads answer from a held snapshot
 * (readOnce) or from a fresh load per call. Every change goes through IniBatch, which loads the
 * file anew, edits the line list, and on commit rewrites the whole file atomically and drops
 * IniFile's snapshot. Section and key names compare without case, and the first match wins.
 */
#include "IniFile.h"

#include <QFileInfo>

#include "platform/SafeOpen.h"
#include "platform/TextCodec.h"

namespace platform
{

namespace
{

QString unquote(QString v)
{
    // Only a value of two or more characters that starts and ends with the same quote mark loses
    // them: "\"a\"" gives a, while a lone quote or mixed quotes stay.
    if (v.size() >= 2) {
        const QChar a = v.front(), b = v.back();
        if ((a == QLatin1Char('"') && b == a) || (a == QLatin1Char('\'') && b == a))
            return v.mid(1, v.size() - 2);
    }
    return v;
}

bool same(const QString &a, const QString &b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

} // namespace

struct IniFile::Loaded {
    QList<IniLine> lines;
    TextEncoding encoding = TextEncoding::Windows1252;
    // Why the file cannot be rewritten: it is there but was not read (too large, a pipe,
    // unreadable). A missing file is no obstacle.
    QString refusal;
};

namespace
{

using Loaded = IniFile::Loaded;

Loaded load(const QString &path)
{
    Loaded l;
    const ReadFileResult r = readSmallFile(path, kSmallFileCap);
    if (!r) {
        // NotFound is harmless only when nothing is at the path; a dangling link, or an existing
        // name reported as not found, is recorded as a read error, so store refuses to replace it.
        if (r.status != OpenStatus::NotFound || QFileInfo(path).exists() || QFileInfo(path).isSymLink())
            l.refusal = openStatusText(r.status == OpenStatus::NotFound ? OpenStatus::ReadError : r.status);
        // On any failure the line list stays empty, so reads answer their defaults and a missing
        // file starts out with no lines.
        return l;
    }
    const DecodedText d = decodeText(r.bytes);
    l.encoding = d.encoding;
    l.lines = parseIni(d.text);
    return l;
}

// What the reader's trimming and unquoting would change is written inside quotes, which the
// reader strips again: outer blanks, and outer quotes of the value's own.
QString quotedForReading(const QString &value)
{
    // For example " a" and "'b'" are written as "\" a\"" and "\"'b'\"", which the reader trims and
    // unquotes back to the same values.
    bool quote = value != value.trimmed();
    if (!quote && value.size() >= 2) {
        const QChar a = value.front(), b = value.back();
        quote = (a == QLatin1Char('"') || a == QLatin1Char('\'')) && a == b;
    }
    return quote ? QLatin1Char('"') + value + QLatin1Char('"') : value;
}

bool hasLineBreak(const QString &s)
{
    return s.contains(QLatin1Char('\r')) || s.contains(QLatin1Char('\n'));
}

// Index range [begin, end) of the lines inside the first section of that name; begin is the
// header's index. Returns -1 when absent.
int findSection(const QList<IniLine> &lines, const QString &section, int *end)
{
    int begin = -1;
    for (int i = 0; i < lines.size(); ++i) {
        if (lines[i].kind != IniLine::Section)
            continue;
        // Scanning stops at the first header after the match, so a later section of the same name
        // is never seen by lookups or edits.
        if (begin >= 0) {
            *end = i;
            return begin;
        }
        if (same(lines[i].name, section))
            begin = i;
    }
    *end = int(lines.size());
    // When the section is the last one, or absent, end is the list size.
    return begin;
}

int findKey(const QList<IniLine> &lines, int begin, int end, const QString &key)
{
    // Starts after the header; lines of kind Other, such as comments and blanks, are passed over.
    for (int i = begin + 1; i < end; ++i)
        if (lines[i].kind == IniLine::Entry && same(lines[i].name, key))
            return i;
    return -1;
}

WriteResult store(const QString &path, const Loaded &l)
{
    // A file that exists but was not read is never replaced, since writing the empty list would
    // lose its contents.
    if (!l.refusal.isEmpty())
        return {false, QStringLiteral("Unable to write to %1: %2").arg(path, l.refusal)};
    QString text;
    for (const IniLine &line : l.lines) {
        // Every line, the last included, is written with a CRLF ending, whatever endings the file
        // had.
        text += line.raw;
        text += QStringLiteral("\r\n");
    }
    TextEncoding enc = l.encoding;
    if (enc == TextEncoding::Windows1252)
        enc = preferredEncoding(text); // a file that was plain 1252 stays so while it can
    return writeFileAtomic(path, encodeText(text, enc));
}

} // namespace

QList<IniLine> parseIni(const QString &text)
{
    QList<IniLine> out;
    for (const QString &raw : splitLines(text)) {
        IniLine line;
        line.raw = raw;
        const QString t = raw.trimmed();
        // A trimmed line that starts with "[" and holds a "]" is a section even with text after
        // it; its name is what lies before the first "]", trimmed.
        if (t.startsWith(QLatin1Char('[')) && t.contains(QLatin1Char(']'))) {
            line.kind = IniLine::Section;
            line.name = t.mid(1, t.indexOf(QLatin1Char(']')) - 1).trimmed();
        } else if (!t.startsWith(QLatin1Char(';')) && t.contains(QLatin1Char('='))) {
            // Only lines starting with ";" are comments; an entry splits at its first "=", so a
            // value may itself hold "=".
            const qsizetype eq = t.indexOf(QLatin1Char('='));
            line.name = t.left(eq).trimmed();
            // A line with an empty key, such as "=x", stays Other and is never found by lookups.
            if (!line.name.isEmpty()) {
                line.kind = IniLine::Entry;
                line.value = unquote(t.mid(eq + 1).trimmed());
            }
        }
        out.append(line);
    }
    return out;
}

std::optional<QString> iniLookup(const QList<IniLine> &lines, const QString &section, const QString &key)
{
    int end = 0;
    const int begin = findSection(lines, section, &end);
    if (begin < 0)
        return std::nullopt;
    const int k = findKey(lines, begin, end, key);
    if (k < 0)
        return std::nullopt;
    return lines[k].value;
}

IniFile::IniFile(QString path) : path_(std::move(path)) {}

IniFile IniFile::readOnce(QString path)
{
    IniFile ini(std::move(path));
    // Loading once here makes every later read see this one snapshot instead of reloading the file
    // each time.
    ini.held_ = std::make_shared<const Loaded>(load(ini.path_));
    return ini;
}

std::shared_ptr<const IniFile::Loaded> IniFile::reading() const
{
    // Returning the shared_ptr keeps the reading alive for the caller, such as keys, even if held_
    // is reset meanwhile.
    return held_ ? held_ : std::make_shared<const Loaded>(load(path_));
}

QString IniFile::unreadable() const
{
    return reading()->refusal;
}

QString IniFile::readString(const QString &section, const QString &key, const QString &def) const
{
    const auto v = iniLookup(reading()->lines, section, key);
    // The default is cut to kMaxValueLength characters too.
    return (v ? *v : def).left(kMaxValueLength);
}

std::optional<int> IniFile::readIntegerStrict(const QString &section, const QString &key) const
{
    const auto v = iniLookup(reading()->lines, section, key);
    if (!v)
        return std::nullopt;
    bool ok = false;
    // Outer blanks are allowed, but any other stray character, as in "12a", makes the value absent
    // rather than partly read.
    const int n = v->trimmed().toInt(&ok, 10);
    if (!ok)
        return std::nullopt;
    return n;
}

int IniFile::readInteger(const QString &section, const QString &key, int def) const
{
    return readIntegerStrict(section, key).value_or(def);
}

bool IniFile::valueExists(const QString &section, const QString &key) const
{
    return iniLookup(reading()->lines, section, key).has_value();
}

bool IniFile::sectionExists(const QString &section) const
{
    int end = 0;
    return findSection(reading()->lines, section, &end) >= 0;
}

QStringList IniFile::sections() const
{
    QStringList out;
    for (const IniLine &l : reading()->lines)
        if (l.kind == IniLine::Section && !out.contains(l.name, Qt::CaseInsensitive))
            out.append(l.name);
    return out;
}

QStringList IniFile::keys(const QString &section) const
{
    const std::shared_ptr<const Loaded> r = reading();
    const QList<IniLine> &lines = r->lines;
    int end = 0;
    const int begin = findSection(lines, section, &end);
    QStringList out;
    if (begin < 0)
        return out;
    for (int i = begin + 1; i < end; ++i)
        if (lines[i].kind == IniLine::Entry && !out.contains(lines[i].name, Qt::CaseInsensitive))
            out.append(lines[i].name);
    return out;
}

WriteResult IniFile::writeString(const QString &section, const QString &key, const QString &value)
{
    IniBatch batch(*this);
    batch.writeString(section, key, value);
    return batch.commit();
}

WriteResult IniFile::writeInteger(const QString &section, const QString &key, int value)
{
    return writeString(section, key, QString::number(value));
}

WriteResult IniFile::deleteKey(const QString &section, const QString &key)
{
    IniBatch batch(*this);
    batch.deleteKey(section, key);
    return batch.commit();
}

WriteResult IniFile::eraseSection(const QString &section)
{
    IniBatch batch(*this);
    batch.eraseSection(section);
    return batch.commit();
}

// A batch always edits a fresh load rather than the IniFile's snapshot, so it builds on what is on
// disk now.
IniBatch::IniBatch(IniFile &ini) : ini_(ini), loaded_(std::make_unique<IniFile::Loaded>(load(ini.path()))) {}

IniBatch::~IniBatch() = default;

void IniBatch::writeString(const QString &section, const QString &key, const QString &value)
{
    // A line break would end the line and start new keys or sections of the value's making.
    if (hasLineBreak(value) || hasLineBreak(key) || hasLineBreak(section)) {
        // The refusal is kept for commit to report, while the batch's other writes still go
        // through.
        refused_.append(QStringLiteral("[%1] %2").arg(section, key));
        return;
    }
    QList<IniLine> &lines = loaded_->lines;
    changed_ = true;
    IniLine entry;
    entry.kind = IniLine::Entry;
    entry.name = key;
    entry.value = value;
    entry.raw = key + QLatin1Char('=') + quotedForReading(value);

    int end = 0;
    const int begin = findSection(lines, section, &end);
    // A missing section is appended at the end of the file together with the entry.
    if (begin < 0) {
        IniLine header;
        header.kind = IniLine::Section;
        header.name = section;
        header.raw = QLatin1Char('[') + section + QLatin1Char(']');
        lines.append(header);
        lines.append(entry);
    } else if (const int k = findKey(lines, begin, end, key); k >= 0) {
        // An existing key keeps its own spelling, so changing the value never changes the name's
        // case.
        entry.name = lines[k].name;
        entry.raw = entry.name + QLatin1Char('=') + quotedForReading(value);
        lines[k] = entry;
    } else {
        // After the last entry of the section, before any blank lines that separate it.
        int at = end;
        // For example with lines [a], x=1, a blank line, [b], end is 3 and at moves back to 2, so
        // the entry follows x=1 and the blank line stays before [b].
        while (at - 1 > begin && lines[at - 1].kind == IniLine::Other &&
               lines[at - 1].raw.trimmed().isEmpty())
            --at;
        lines.insert(at, entry);
    }
}

void IniBatch::writeInteger(const QString &section, const QString &key, int value)
{
    writeString(section, key, QString::number(value));
}

void IniBatch::deleteKey(const QString &section, const QString &key)
{
    QList<IniLine> &lines = loaded_->lines;
    int end = 0;
    const int begin = findSection(lines, section, &end);
    if (begin < 0)
        return;
    const int k = findKey(lines, begin, end, key);
    if (k < 0)
        return;
    // Only the first match is removed; a repeat of the key later in the section then becomes the
    // one read.
    lines.removeAt(k);
    changed_ = true;
}

void IniBatch::eraseSection(const QString &section)
{
    QList<IniLine> &lines = loaded_->lines;
    int end = 0;
    const int begin = findSection(lines, section, &end);
    if (begin < 0)
        return;
    // Removes the header and every line up to the next header, comments and blank lines included.
    lines.remove(begin, end - begin);
    changed_ = true;
}

WriteResult IniBatch::commit()
{
    WriteResult r{true, {}};
    // Nothing is written when no edit took effect, as in a batch that only deletes absent keys.
    if (changed_)
        r = store(ini_.path(), *loaded_);
    changed_ = false;
    // Refused lines turn a successful write into a failure; when the write itself failed, its
    // error is the one reported.
    if (r.ok && !refused_.isEmpty())
        r = {false, QStringLiteral("Unable to write to %1: a line break cannot be stored (%2)")
                        .arg(ini_.path(), refused_.join(QStringLiteral(", ")))};
    refused_.clear();
    ini_.lastError_ = r.error;
    // The snapshot is dropped on failure too, so the next read loads the file again.
    ini_.held_.reset(); // the file has changed under that reading
    return r;
}

} // namespace platform
