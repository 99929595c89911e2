#include "urlopener.h"

#include <QProcess>
#include <QUrl>

DesktopUrlOpener::DesktopUrlOpener(QString opener) : program(std::move(opener)) {}

// An opener still at work when the program ends is ended with it; what it started goes on.
DesktopUrlOpener::~DesktopUrlOpener() = default;

void DesktopUrlOpener::openUrl(const QUrl &url)
{
    auto *process = new QProcess(&openers);
    process->setProgram(program);
    process->setArguments({url.toString(QUrl::FullyEncoded)});
    process->setProcessChannelMode(QProcess::ForwardedChannels);
    process->setStandardInputFile(QProcess::nullDevice());
    QObject::connect(process, &QProcess::finished, process,
                     [this, process, url](int exitCode, QProcess::ExitStatus status) {
                         if (status != QProcess::NormalExit || exitCode != 0)
                             reportFailure(url);
                         process->deleteLater();
                     });
    QObject::connect(process, &QProcess::errorOccurred, process,
                     [this, process, url](QProcess::ProcessError error) {
                         if (error != QProcess::FailedToStart)
                             return; // a crash or the like ends in finished() as well
                         reportFailure(url);
                         process->deleteLater();
                     });
    process->start();
}
