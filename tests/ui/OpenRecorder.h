#pragma once
// A stand-in for the desktop's opener: records every address the shell's "open" hands over.
#include <QObject>
#include <QStringList>
#include <QUrl>

class OpenRecorder : public QObject {
    Q_OBJECT
public:
    QStringList opened;
public slots:
    void open(const QUrl& url) { opened << url.toString(); }
};
