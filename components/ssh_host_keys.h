#pragma once

#include <string>

namespace tess {

// What OpenSSH's known_hosts says about a server's host key.
enum class HostKeyVerdict {
    Known,    // a line for this host holds this key
    Unknown,  // no line for this host holds a key of this type
    Changed,  // a line for this host holds another key of this type
    Revoked,  // an "@revoked" line holds this key
};

// The key type named inside an SSH public key blob ("ssh-ed25519"); empty when the blob is not one.
std::string SshKeyType(const std::string& blob);
// The key type as OpenSSH names it in its messages: "ED25519", "ECDSA", "RSA", "DSA".
std::string SshKeyLabel(const std::string& blob);
// "SHA256:" and the unpadded base64 of the blob's SHA-256, as OpenSSH prints fingerprints.
std::string SshFingerprint(const std::string& blob);

// Checks blob for host (a name or address as typed) and port against the text of a known_hosts
// file, as OpenSSH reads it: plain patterns ("*", "?", "!" and "[host]:port" for ports other than
// 22), hashed "|1|salt|hash" entries, "@revoked" lines; "@cert-authority" lines are skipped.
HostKeyVerdict CheckKnownHosts(const std::string& knownHosts, const std::string& host, int port,
                               const std::string& blob);

// The known_hosts line (with its line end) that names host and port and holds blob.
std::string KnownHostsLine(const std::string& host, int port, const std::string& blob);

// True for the text of a private key file that is encrypted: one in OpenSSH's own format with a
// cipher, or a PEM key marked ENCRYPTED.
bool PrivateKeyEncrypted(const std::string& keyFile);

}  // namespace tess
