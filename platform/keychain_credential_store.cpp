#include "platform/keychain_credential_store.h"

#include <qt6keychain/keychain.h>

#include <QCoreApplication>
#include <QEventLoop>
#include <QFileInfo>
#include <QString>
#include <QTimer>

#include <utility>

namespace tess {
namespace {

QString Q(const std::string& s)
{
    return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size()));
}

// The keyring is reached over the session bus. Without one, the keyring libraries may try to start
// a bus of their own for the display, which is slow and leaves a daemon behind: answer at once.
bool SessionBusKnown()
{
    if (!qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS")) {
        return true;
    }
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    return !runtime.isEmpty() && QFileInfo::exists(runtime + QStringLiteral("/bus"));
}

}  // namespace

KeychainCredentialStore::KeychainCredentialStore(std::string service, std::string key, int timeoutMs)
    : service_(std::move(service)), key_(std::move(key)), timeoutMs_(timeoutMs)
{
}

CredentialStore::Result KeychainCredentialStore::Run(QKeychain::Job* job, std::string* readInto)
{
    if (!QCoreApplication::instance() || !SessionBusKnown()) {
        delete job;
        return Result::Unavailable;
    }
    job->setAutoDelete(true);
    job->setInsecureFallback(false);  // never a clear-text file
    job->setKey(Q(key_));

    // Declared before the loop: the loop dies first, and with it the connections that use these.
    bool finished = false;
    QKeychain::Error error = QKeychain::OtherError;
    std::string data;

    QEventLoop loop;
    QObject::connect(job, &QKeychain::Job::finished, &loop, [&](QKeychain::Job* j) {
        finished = true;
        error = j->error();
        if (readInto && error == QKeychain::NoError) {
            if (auto* read = qobject_cast<QKeychain::ReadPasswordJob*>(j)) {
                const QByteArray bytes = read->binaryData();
                data.assign(bytes.constData(), static_cast<std::size_t>(bytes.size()));
            }
        }
        loop.quit();
    });
    QTimer timer;
    timer.setSingleShot(true);
    QObject::connect(&timer, &QTimer::timeout, &loop, &QEventLoop::quit);

    job->start();
    if (!finished) {
        timer.start(timeoutMs_ > 0 ? timeoutMs_ : 0);
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    }
    // On a timeout the job is left running; it deletes itself if it ever finishes.
    if (!finished)
        return Result::Unavailable;
    switch (error) {
    case QKeychain::NoError:
        if (readInto)
            *readInto = std::move(data);
        return Result::Ok;
    case QKeychain::EntryNotFound:
        return Result::NotFound;
    default:
        return Result::Unavailable;
    }
}

CredentialStore::Result KeychainCredentialStore::Read(std::string& secret)
{
    return Run(new QKeychain::ReadPasswordJob(Q(service_)), &secret);
}

CredentialStore::Result KeychainCredentialStore::Write(const std::string& secret)
{
    auto* job = new QKeychain::WritePasswordJob(Q(service_));
    job->setBinaryData(QByteArray(secret.data(), static_cast<qsizetype>(secret.size())));
    return Run(job, nullptr);
}

CredentialStore::Result KeychainCredentialStore::Remove()
{
    return Run(new QKeychain::DeletePasswordJob(Q(service_)), nullptr);
}

}  // namespace tess
