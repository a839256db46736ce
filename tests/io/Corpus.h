#pragma once
// The codec's corpus: files of every encoding and line-break style, each to come back byte for byte.

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QList>
#include <QString>

struct TCorpusFile {
    QString Name;
    QByteArray Bytes;
};

inline QList<TCorpusFile> CorpusFiles() {
    const QDir corpus(QStringLiteral(VX_TEST_DATA_DIR "/io/corpus"));
    QList<TCorpusFile> files;
    for (const QString& name : corpus.entryList(QDir::Files | QDir::NoDotAndDotDot)) {
        QFile file(corpus.filePath(name));
        files.append({name, file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray()});
    }
    return files;
}
