#include "components/ssh_host_keys.h"

#include <QByteArray>
#include <QCryptographicHash>
#include <QMessageAuthenticationCode>

#include <cctype>
#include <cstdint>
#include <vector>

namespace tess {

namespace {

QByteArray Bytes(const std::string& s)
{
    return QByteArray(s.data(), static_cast<qsizetype>(s.size()));
}

std::string Str(const QByteArray& b)
{
    return std::string(b.constData(), static_cast<std::size_t>(b.size()));
}

std::string FromBase64(const std::string& text)
{
    auto result = QByteArray::fromBase64Encoding(Bytes(text), QByteArray::AbortOnBase64DecodingErrors);
    return result ? Str(*result) : std::string();
}

// The SSH wire form's string at pos: a 32-bit big-endian length and the bytes; false past the end.
bool ReadWireString(const std::string& data, std::size_t& pos, std::string& out)
{
    if (data.size() < pos + 4) {
        return false;
    }
    std::uint32_t len = 0;
    for (int i = 0; i < 4; ++i) {
        len = (len << 8) | static_cast<unsigned char>(data[pos + i]);
    }
    pos += 4;
    if (data.size() - pos < len) {
        return false;
    }
    out = data.substr(pos, len);
    pos += len;
    return true;
}

std::vector<std::string> Fields(const std::string& line)
{
    std::vector<std::string> out;
    std::size_t pos = 0;
    while (pos < line.size()) {
        std::size_t start = line.find_first_not_of(" \t", pos);
        if (start == std::string::npos) {
            break;
        }
        std::size_t end = line.find_first_of(" \t", start);
        out.push_back(line.substr(start, end == std::string::npos ? std::string::npos : end - start));
        pos = end == std::string::npos ? line.size() : end;
    }
    return out;
}

std::string Lower(std::string s)
{
    for (char& c : s) {
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return s;
}

// OpenSSH's wildcard match: "*" any run, "?" any one character.
bool Wildcard(const char* pattern, const char* text)
{
    for (;; ++pattern, ++text) {
        if (*pattern == '\0') {
            return *text == '\0';
        }
        if (*pattern == '*') {
            for (const char* t = text;; ++t) {
                if (Wildcard(pattern + 1, t)) {
                    return true;
                }
                if (*t == '\0') {
                    return false;
                }
            }
        }
        if (*text == '\0' || (*pattern != '?' && *pattern != *text)) {
            return false;
        }
    }
}

// Whether a line's host field names the host: hashed, or a list of patterns where a negated match
// wins over any other.
bool NamesHost(const std::string& field, const std::string& name)
{
    if (field.rfind("|1|", 0) == 0) {
        std::size_t bar = field.find('|', 3);
        if (bar == std::string::npos) {
            return false;
        }
        std::string salt = FromBase64(field.substr(3, bar - 3));
        std::string hash = FromBase64(field.substr(bar + 1));
        if (salt.empty() || hash.empty()) {
            return false;
        }
        QByteArray mac = QMessageAuthenticationCode::hash(Bytes(name), Bytes(salt), QCryptographicHash::Sha1);
        return Str(mac) == hash;
    }
    bool matched = false;
    std::size_t pos = 0;
    while (pos <= field.size()) {
        std::size_t comma = field.find(',', pos);
        std::string pattern = Lower(field.substr(pos, comma == std::string::npos ? std::string::npos : comma - pos));
        pos = comma == std::string::npos ? field.size() + 1 : comma + 1;
        bool negated = !pattern.empty() && pattern[0] == '!';
        if (negated) {
            pattern.erase(0, 1);
        }
        if (!pattern.empty() && Wildcard(pattern.c_str(), name.c_str())) {
            if (negated) {
                return false;
            }
            matched = true;
        }
    }
    return matched;
}

std::string HostName(const std::string& host, int port)
{
    std::string h = Lower(host);
    return port == 22 || port <= 0 ? h : "[" + h + "]:" + std::to_string(port);
}

}  // namespace

std::string SshKeyType(const std::string& blob)
{
    std::size_t pos = 0;
    std::string type;
    return ReadWireString(blob, pos, type) ? type : std::string();
}

std::string SshKeyLabel(const std::string& blob)
{
    std::string type = SshKeyType(blob);
    if (type == "ssh-ed25519") {
        return "ED25519";
    }
    if (type.rfind("ecdsa-", 0) == 0) {
        return "ECDSA";
    }
    if (type == "ssh-rsa") {
        return "RSA";
    }
    if (type == "ssh-dss") {
        return "DSA";
    }
    return type;
}

std::string SshFingerprint(const std::string& blob)
{
    std::string b64 = Str(QCryptographicHash::hash(Bytes(blob), QCryptographicHash::Sha256)
                              .toBase64(QByteArray::OmitTrailingEquals));
    return "SHA256:" + b64;
}

HostKeyVerdict CheckKnownHosts(const std::string& knownHosts, const std::string& host, int port,
                               const std::string& blob)
{
    const std::string name = HostName(host, port);
    const std::string type = SshKeyType(blob);
    bool known = false;
    bool changed = false;
    std::size_t pos = 0;
    while (pos < knownHosts.size()) {
        std::size_t end = knownHosts.find('\n', pos);
        std::string line = knownHosts.substr(pos, end == std::string::npos ? std::string::npos : end - pos);
        pos = end == std::string::npos ? knownHosts.size() : end + 1;
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        std::vector<std::string> f = Fields(line);
        if (f.empty() || f[0][0] == '#') {
            continue;
        }
        std::string marker;
        if (f[0][0] == '@') {
            marker = f[0];
            f.erase(f.begin());
        }
        if (f.size() < 3 || marker == "@cert-authority") {
            continue;
        }
        std::string key = FromBase64(f[2]);
        if (key.empty()) {
            continue;  // as OpenSSH does with a line it cannot read
        }
        if (marker == "@revoked") {
            if (key == blob) {
                return HostKeyVerdict::Revoked;
            }
            continue;
        }
        if (!marker.empty() || !NamesHost(f[0], name)) {
            continue;
        }
        if (key == blob) {
            known = true;
        } else if (f[1] == type) {
            changed = true;
        }
    }
    if (changed) {
        return HostKeyVerdict::Changed;
    }
    return known ? HostKeyVerdict::Known : HostKeyVerdict::Unknown;
}

std::string KnownHostsLine(const std::string& host, int port, const std::string& blob)
{
    return HostName(host, port) + " " + SshKeyType(blob) + " " + Str(Bytes(blob).toBase64()) + "\n";
}

bool PrivateKeyEncrypted(const std::string& keyFile)
{
    static const std::string begin = "-----BEGIN OPENSSH PRIVATE KEY-----";
    static const std::string end = "-----END OPENSSH PRIVATE KEY-----";
    std::size_t b = keyFile.find(begin);
    if (b == std::string::npos) {
        return keyFile.find("ENCRYPTED") != std::string::npos;
    }
    std::size_t e = keyFile.find(end, b);
    std::string body;
    for (std::size_t i = b + begin.size(); i < (e == std::string::npos ? keyFile.size() : e); ++i) {
        if (!std::isspace(static_cast<unsigned char>(keyFile[i]))) {
            body += keyFile[i];
        }
    }
    std::string data = FromBase64(body);
    static const std::string magic("openssh-key-v1\0", 15);
    std::size_t pos = magic.size();
    std::string cipher;
    if (data.compare(0, magic.size(), magic) != 0 || !ReadWireString(data, pos, cipher)) {
        return false;
    }
    return cipher != "none";
}

}  // namespace tess
