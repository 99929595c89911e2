/*
 * Runs aiosmtpd as a child process and shares a temporary folder with it: messages() and
 * envelope() read the files found there, and release() adds one. start() has to succeed before any
 * of these are of use. It picks a port, makes a certificate if STARTTLS is wanted, launches Python
 * and polls until the port accepts; when it returns false, error holds the reason.
 */
#include "mailtestserver.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcessEnvironment>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>

namespace {

QString handlerFolder()
{
    // From the build system, not __FILE__: a compiler cache may compile with relative paths.
    return QStringLiteral(FW_MAIL_TEST_FOLDER);
}

bool acceptsConnections(quint16 port)
{
    QTcpSocket probe;
    probe.connectToHost(QStringLiteral("127.0.0.1"), port);
    const bool open = probe.waitForConnected(200);
    // Drops the connection at once, without waiting for an orderly close.
    probe.abort();
    return open;
}

} // namespace

MailTestServer::MailTestServer(const QString &handlerPath, bool withStartTls)
    : handler(handlerPath), offerStartTls(withStartTls)
{}

// Adds the TLS options to arguments only on success; on failure it sets error and leaves them as
// they were. The key has no passphrase (-nodes), so the server can load it unattended.
bool MailTestServer::makeCertificate(QStringList *arguments)
{
    const QString certificate = folder.filePath(QStringLiteral("server.crt"));
    const QString key = folder.filePath(QStringLiteral("server.key"));
    QProcess openssl;
    openssl.setProcessChannelMode(QProcess::MergedChannels);
    openssl.start(QStringLiteral("openssl"),
                  {QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"),
                   QStringLiteral("rsa:2048"), QStringLiteral("-nodes"), QStringLiteral("-days"),
                   QStringLiteral("1"), QStringLiteral("-subj"), QStringLiteral("/CN=localhost"),
                   QStringLiteral("-keyout"), key, QStringLiteral("-out"), certificate});
    // waitForFinished() is also false when openssl could not be started. There is no output then,
    // and errorString() tells why.
    if (!openssl.waitForFinished(30000) || openssl.exitCode() != 0) {
        error = QStringLiteral("openssl could not make a certificate: ")
                + QString::fromLocal8Bit(openssl.readAll()) + openssl.errorString();
        return false;
    }
    *arguments << QStringLiteral("--tlscert") << certificate << QStringLiteral("--tlskey") << key;
    return true;
}

MailTestServer::~MailTestServer()
{
    // The child should be gone before the folder member is destroyed and removes the directory the
    // server writes to.
    if (process.state() != QProcess::NotRunning) {
        process.kill();
        process.waitForFinished(5000);
    }
}

quint16 MailTestServer::unusedPort()
{
    QTcpServer server;
    // Port 0 lets the system choose a free one, and the listener closes on return, which leaves
    // the port to the caller.
    server.listen(QHostAddress::LocalHost, 0);
    return server.serverPort();
}

bool MailTestServer::start()
{
    if (!folder.isValid()) {
        error = QStringLiteral("no temporary folder");
        return false;
    }
    serverPort = unusedPort();
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // Lets Python import the smtpcapture module named after -c below.
    environment.insert(QStringLiteral("PYTHONPATH"), handlerFolder());
    // Keeps Python from leaving compiled files in the handlers' folder.
    environment.insert(QStringLiteral("PYTHONDONTWRITEBYTECODE"), QStringLiteral("1"));
    process.setProcessEnvironment(environment);
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process.setStandardOutputFile(QProcess::nullDevice());
    // Debian's own interpreter: the python3 on the PATH may lack Debian's modules.
    QStringList arguments {QStringLiteral("-m"), QStringLiteral("aiosmtpd"), QStringLiteral("-n"),
                           QStringLiteral("-l"), QStringLiteral("127.0.0.1:%1").arg(serverPort)};
    if (offerStartTls && !makeCertificate(&arguments))
        return false;
    // This comes after the TLS options because what follows the class name is passed to the
    // handler, here the folder to write into.
    arguments << QStringLiteral("-c") << QStringLiteral("smtpcapture.") + handler << folder.path();
    process.start(QStringLiteral("/usr/bin/python3"), arguments);
    if (!process.waitForStarted(5000)) {
        error = process.errorString();
        return false;
    }
    // A started process is not listening yet, so the port is tried again and again, with up to 200
    // ms for each attempt and a 50 ms pause between them.
    QDeadlineTimer deadline(15000);
    while (!deadline.hasExpired()) {
        if (process.state() != QProcess::Running) {
            error = QStringLiteral("aiosmtpd ended early");
            return false;
        }
        if (acceptsConnections(serverPort))
            return true;
        QThread::msleep(50);
    }
    error = QStringLiteral("aiosmtpd did not accept connections on port %1").arg(serverPort);
    return false;
}

QList<QByteArray> MailTestServer::messages() const
{
    QList<QByteArray> result;
    const QDir dir(folder.path());
    // The oldest message comes first only because the handler's file names sort in order of
    // arrival.
    const QStringList names = dir.entryList({QStringLiteral("*.eml")}, QDir::Files, QDir::Name);
    for (const QString &name : names) {
        QFile file(dir.filePath(name));
        if (file.open(QIODevice::ReadOnly))
            result.append(file.readAll());
    }
    return result;
}

QStringList MailTestServer::envelope(int index) const
{
    // The index is padded to three digits, so 7 reads message-007.env. The list is empty when that
    // file cannot be opened.
    QFile file(QDir(folder.path())
                   .filePath(QStringLiteral("message-%1.env").arg(index, 3, 10, QLatin1Char('0'))));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

void MailTestServer::release()
{
    QFile file(QDir(folder.path()).filePath(QStringLiteral("release")));
    // Opening for writing is enough to create the file; nothing is written to it.
    file.open(QIODevice::WriteOnly);
}
