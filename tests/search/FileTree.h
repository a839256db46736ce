#pragma once
// A folder of test files for the searches in files, written byte for byte.

#include "support/RawFiles.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sys/stat.h>

class TFileTree {
public:
    TFileTree() {
        // Others must reach it: some searches run as "nobody".
        ::chmod(QFile::encodeName(FDir.path()).constData(), 0755);
    }
    QString Path() const { return FDir.path(); }
    QByteArray Native(const QString& Name) const { return QFile::encodeName(FDir.filePath(Name)); }

    void Write(const QString& Name, const QByteArray& Bytes) const {
        const qsizetype slash = Name.lastIndexOf(QLatin1Char('/'));
        if (slash > 0) QDir(FDir.path()).mkpath(Name.left(slash));
        ASSERT_TRUE(WriteRawFile(Native(Name), Bytes)) << Name.toStdString();
    }
    QByteArray Read(const QString& Name) const { return ReadRawFile(Native(Name)); }
    void Link(const QString& Name, const QByteArray& Target) const {
        ASSERT_EQ(::symlink(Target.constData(), Native(Name).constData()), 0) << Name.toStdString();
    }
    void Fifo(const QString& Name) const { ASSERT_EQ(::mkfifo(Native(Name).constData(), 0644), 0); }
    // A file of Size bytes that takes no room on the disk.
    void Sparse(const QString& Name, qint64 Size) const {
        QFile file(FDir.filePath(Name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_TRUE(file.resize(Size));
    }
    // The names in the folder, sorted.
    QStringList Entries(const QString& Folder = {}) const {
        return QDir(FDir.filePath(Folder)).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
    }

private:
    QTemporaryDir FDir;
};
