#pragma once

#include <QObject>

#include <string>

namespace tess {

// Host name to address. Codes: 1001 not found, 1002 temporary failure, 1003 non-recoverable,
// 1004 no data.
class HostLookup : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    ~HostLookup() override = default;

    // Answers at once; LookupError tells whether it worked (0) or the code.
    virtual std::string ResolveHost(const std::string& host) = 0;
    int LookupError = 0;

    // Starts a lookup that ends in AddressFound.
    virtual void SetHostNm(const std::string& host) = 0;

Q_SIGNALS:
    void AddressFound(const std::string& address);
};

}  // namespace tess
