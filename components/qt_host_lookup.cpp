/*
 * Turns host names into address text in two ways that share LookupError. ResolveHost blocks in
 * getaddrinfo and returns the answer; SetHostNm returns at once and delivers it through
 * AddressFound. Both set LookupError before the caller sees the result, and both search the whole
 * list for an IPv4 address before settling for another.
 */
#include "components/qt_host_lookup.h"

#include <QHostAddress>
#include <QHostInfo>

#include <arpa/inet.h>
#include <netdb.h>
#include <sys/socket.h>

namespace tess {

namespace {

constexpr int kNotFound = 1001;
constexpr int kTemporaryFailure = 1002;
constexpr int kNonRecoverable = 1003;
constexpr int kNoData = 1004;

std::string AddressText(const addrinfo* entry)
{
    char text[INET6_ADDRSTRLEN] = {};
    const void* address = nullptr;
    // The family decides which sockaddr type the entry really has; any other family leaves the
    // pointer null and yields an empty string.
    if (entry->ai_family == AF_INET)
        address = &reinterpret_cast<const sockaddr_in*>(entry->ai_addr)->sin_addr;
    else if (entry->ai_family == AF_INET6)
        address = &reinterpret_cast<const sockaddr_in6*>(entry->ai_addr)->sin6_addr;
    if (!address || !inet_ntop(entry->ai_family, address, text, sizeof text))
        return {};
    return text;
}

}  // namespace

int LookupErrorCode(int gaiResult)
{
    switch (gaiResult) {
    case 0:
        return 0;
    case EAI_NONAME:
        return kNotFound;
    case EAI_AGAIN:
        return kTemporaryFailure;
#ifdef EAI_NODATA
    // Not every platform defines this code or the next, hence the guards.
    case EAI_NODATA:
        return kNoData;
#endif
#ifdef EAI_ADDRFAMILY
    case EAI_ADDRFAMILY:
        return kNoData;
#endif
    default:
        return kNonRecoverable;
    }
}

std::string QtHostLookup::ResolveHost(const std::string& host)
{
    if (host.empty()) {
        LookupError = kNotFound;
        return {};
    }
    addrinfo hints = {};
    hints.ai_family = AF_UNSPEC;
    // Without a socket type, getaddrinfo would list the same address once for each type.
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    const int result = getaddrinfo(host.c_str(), nullptr, &hints, &found);
    LookupError = LookupErrorCode(result);
    if (result != 0)
        return {};

    const addrinfo* chosen = nullptr;
    for (const addrinfo* entry = found; entry; entry = entry->ai_next) {
        if (entry->ai_family == AF_INET) {
            chosen = entry;
            break;
        }
        if (!chosen && entry->ai_family == AF_INET6)
            chosen = entry;
    }
    std::string address = chosen ? AddressText(chosen) : std::string();
    // chosen points into this list, so its text is copied out first.
    freeaddrinfo(found);
    if (address.empty())
        LookupError = kNoData;
    return address;
}

void QtHostLookup::SetHostNm(const std::string& host)
{
    // Passing this as context drops the callback if the object is destroyed before the answer
    // comes.
    QHostInfo::lookupHost(QString::fromUtf8(host), this, [this](const QHostInfo& info) {
        QString address;
        for (const QHostAddress& candidate : info.addresses()) {
            if (candidate.protocol() == QAbstractSocket::IPv4Protocol) {
                address = candidate.toString();
                break;
            }
            if (address.isEmpty())
                address = candidate.toString();
        }
        if (info.error() == QHostInfo::NoError && !address.isEmpty())
            LookupError = 0;
        else
            LookupError = info.error() == QHostInfo::HostNotFound ? kNotFound : kNonRecoverable;
        Q_EMIT AddressFound(LookupError == 0 ? address.toUtf8().toStdString() : std::string());
    });
}

}  // namespace tess
