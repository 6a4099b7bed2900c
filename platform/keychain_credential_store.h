#pragma once

#include "platform/credential_store.h"

#include <string>

namespace QKeychain {
class Job;
}

namespace tess {

// The desktop keyring through QtKeychain (Secret Service, KWallet). Each call runs one keychain job
// and waits for it in a local event loop bounded by a timeout, so it returns Unavailable rather than
// hang when no keyring answers (a locked keyring may wait for a password dialog). Needs a
// QCoreApplication; without one every call answers Unavailable. The secret is never logged.
class KeychainCredentialStore : public CredentialStore {
public:
    static constexpr int kDefaultTimeoutMs = 5000;

    explicit KeychainCredentialStore(std::string service = "VANTIRO", std::string key = "SavedPassword",
                                     int timeoutMs = kDefaultTimeoutMs);

    void SetTimeoutMs(int timeoutMs) { timeoutMs_ = timeoutMs; }
    int TimeoutMs() const { return timeoutMs_; }

    Result Read(std::string& secret) override;
    Result Write(const std::string& secret) override;
    Result Remove() override;

private:
    // Starts the job and waits for it; the job deletes itself once it has finished.
    Result Run(QKeychain::Job* job, std::string* readInto);

    std::string service_;
    std::string key_;
    int timeoutMs_;
};

}  // namespace tess
