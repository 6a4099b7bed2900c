#pragma once

#include "components/host_lookup.h"

namespace tess {

// Host lookup on the system resolver: getaddrinfo for the immediate answer, QHostInfo for the
// asynchronous one. Addresses are dotted text, an IPv4 address preferred over an IPv6 one.
class QtHostLookup : public HostLookup {
    Q_OBJECT
public:
    using HostLookup::HostLookup;

    // "" with LookupError set when the host cannot be resolved.
    std::string ResolveHost(const std::string& host) override;
    // Ends in AddressFound: the address, or "" when the lookup failed (LookupError then holds
    // the code, which QHostInfo tells only as not found or other).
    void SetHostNm(const std::string& host) override;
};

// The lookup code for a getaddrinfo result: 0, or 1001 not found, 1002 temporary failure,
// 1003 non-recoverable, 1004 no data.
int LookupErrorCode(int gaiResult);

}  // namespace tess
