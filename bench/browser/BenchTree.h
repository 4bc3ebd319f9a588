#pragma once
// A generated tree of mixed audio files for the browser benchmarks: a few distinct encodings per
// format, copied under distinct names until the tree holds the number of files asked for.
#include <QHash>
#include <QString>
#include <QStringList>

struct BenchTree {
    QString root;                     // ends with "/"
    QStringList files;                // every file of the tree
    QHash<QString, QString> sourceOf; // file -> the distinct encoding it copies
    QStringList sources;              // the distinct encodings
};

// Builds (or reuses, when already complete) a tree of `count` files under `root`; empty root on
// failure, with the reason on stderr.
BenchTree makeBenchTree(const QString &root, int count);

// FFmpeg's inputs for source n of a tree: a tone of its own pitch with a little noise, `seconds`
// long (the output options and file follow).
QStringList toneWithNoiseInputs(int n, double seconds);

// Length in seconds of everything FFmpeg's decoder gives for the file's audio stream.
double decodedSeconds(const QString &path);
