#pragma once
// A realistic piece of text per syntax, for the throughput figures and the screenshots.

#include <QByteArray>
#include <QString>

// The sample for a syntax name ("SynCss", ...); empty for an unknown name.
QByteArray SyntaxSample(const QString& SyntaxName);

// The syntax's sample repeated until it holds at least Bytes bytes, with CR LF line breaks.
QByteArray LargeSample(const QString& SyntaxName, qsizetype Bytes);
