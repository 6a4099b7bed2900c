#pragma once

#include <string>

namespace tess {

// The desktop keyring. Every call returns within a few seconds, also when no keyring runs.
class CredentialStore {
public:
    enum class Result { Ok, NotFound, Unavailable };

    virtual ~CredentialStore() = default;

    virtual Result Read(std::string& secret) = 0;
    virtual Result Write(const std::string& secret) = 0;
    virtual Result Remove() = 0;
};

}  // namespace tess
