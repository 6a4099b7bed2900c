#include "components/ssh_host_keys.h"

#include <QByteArray>

#include <gtest/gtest.h>

namespace tess {
namespace {

// Keys and hashed lines made by OpenSSH's ssh-keygen (-t ed25519, -t ecdsa, -H).
const char* kKey1 = "AAAAC3NzaC1lZDI1NTE5AAAAIGAAzqSKluY+trQztbhHU9hXTaerJv2tfF9dq1VqlMHA";
const char* kKey2 = "AAAAC3NzaC1lZDI1NTE5AAAAIPTZajuK4OggheTDznHxABBZ845c5e7mVVky8WzaJgM0";
const char* kEcdsa =
    "AAAAE2VjZHNhLXNoYTItbmlzdHAyNTYAAAAIbmlzdHAyNTYAAABBBMNCZfvkQjrGGC9vYZx1Yys/cYauowEqv3Ih2TIboN5VmWokXjeUlNQNvKBgcCukQdzKO/vo0dLB4cVkC9aJdbs=";
// files.example.org (port 22) and [files.example.org]:2222, both with key 1.
const char* kHashed =
    "|1|hx/ic8bvtEkKEIYi50Mo37ILUgc=|D16RS4PpW4KqUY22ekNxFM9XtR0= ssh-ed25519 "
    "AAAAC3NzaC1lZDI1NTE5AAAAIGAAzqSKluY+trQztbhHU9hXTaerJv2tfF9dq1VqlMHA\n"
    "|1|TApFVveKHU6tPBdA0cYHWf4o9pQ=|rF6udsu6UJNs0kvUjyk/jQy4N/U= ssh-ed25519 "
    "AAAAC3NzaC1lZDI1NTE5AAAAIGAAzqSKluY+trQztbhHU9hXTaerJv2tfF9dq1VqlMHA\n";

std::string Blob(const char* base64)
{
    return QByteArray::fromBase64(QByteArray(base64)).toStdString();
}

TEST(SshHostKeysTest, NamesAndFingerprintsAKeyAsOpenSshDoes)
{
    EXPECT_EQ(SshKeyType(Blob(kKey1)), "ssh-ed25519");
    EXPECT_EQ(SshKeyLabel(Blob(kKey1)), "ED25519");
    EXPECT_EQ(SshKeyLabel(Blob(kEcdsa)), "ECDSA");
    // As "ssh-keygen -lf" prints it.
    EXPECT_EQ(SshFingerprint(Blob(kKey1)), "SHA256:hWfVqCAI4X2vt49jjgUlaJ9W8SVuhsSTi1QcHql/LVw");
    EXPECT_EQ(SshKeyType("\x00\x00\x00\x40short"), "");
}

TEST(SshHostKeysTest, ReadsKnownHostsAsOpenSshDoes)
{
    const std::string k1 = std::string(" ssh-ed25519 ") + kKey1 + "\n";
    const std::string k2 = std::string(" ssh-ed25519 ") + kKey2 + "\n";
    struct Case {
        std::string file;
        const char* host;
        int port;
        HostKeyVerdict verdict;
    };
    const Case cases[] = {
        {"files.example.org" + k1, "files.example.org", 22, HostKeyVerdict::Known},
        {"FILES.example.org" + k1, "files.Example.org", 22, HostKeyVerdict::Known},
        {"files.example.org" + k1, "files.example.org", 2222, HostKeyVerdict::Unknown},
        {"[files.example.org]:2222" + k1, "files.example.org", 2222, HostKeyVerdict::Known},
        {"other.example.org,files.example.org" + k1, "files.example.org", 22, HostKeyVerdict::Known},
        {"*.example.org" + k1, "files.example.org", 22, HostKeyVerdict::Known},
        {"fil?s.example.org" + k1, "files.example.org", 22, HostKeyVerdict::Known},
        {"!files.example.org,*.example.org" + k1, "files.example.org", 22, HostKeyVerdict::Unknown},
        {kHashed, "files.example.org", 22, HostKeyVerdict::Known},
        {kHashed, "files.example.org", 2222, HostKeyVerdict::Known},
        {kHashed, "files.example.net", 22, HostKeyVerdict::Unknown},
        {"# a comment\n\nfiles.example.org" + k2, "files.example.org", 22, HostKeyVerdict::Changed},
        // A known key does not excuse a changed one of the same type under another line.
        {"files.example.org" + k1 + "files.example.org" + k2, "files.example.org", 22, HostKeyVerdict::Changed},
        {std::string("files.example.org ecdsa-sha2-nistp256 ") + kEcdsa + "\n", "files.example.org", 22,
         HostKeyVerdict::Unknown},
        {"@cert-authority *.example.org" + k1, "files.example.org", 22, HostKeyVerdict::Unknown},
        {"files.example.org" + k1 + "@revoked *" + k1, "files.example.org", 22, HostKeyVerdict::Revoked},
        {"files.example.org ssh-ed25519 !!notbase64\r\n", "files.example.org", 22, HostKeyVerdict::Unknown},
        {"", "files.example.org", 22, HostKeyVerdict::Unknown},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file + " / " + c.host + ":" + std::to_string(c.port));
        EXPECT_EQ(CheckKnownHosts(c.file, c.host, c.port, Blob(kKey1)), c.verdict);
    }
    // What is appended is read back as known, and as nothing else for another port.
    for (int port : {22, 2222}) {
        std::string line = KnownHostsLine("files.example.org", port, Blob(kKey1));
        EXPECT_EQ(CheckKnownHosts(line, "files.example.org", port, Blob(kKey1)), HostKeyVerdict::Known) << line;
        EXPECT_EQ(CheckKnownHosts(line, "files.example.org", port == 22 ? 2222 : 22, Blob(kKey1)),
                  HostKeyVerdict::Unknown);
    }
}

TEST(SshHostKeysTest, TellsAnEncryptedKeyFile)
{
    // The key files' first lines as ssh-keygen writes them, with and without a passphrase.
    const std::string plain =
        "-----BEGIN OPENSSH PRIVATE KEY-----\n"
        "b3BlbnNzaC1rZXktdjEAAAAABG5vbmUAAAAEbm9uZQAAAAAAAAABAAAAMwAAAAtzc2gtZW\n"
        "-----END OPENSSH PRIVATE KEY-----\n";
    const std::string encrypted =
        "-----BEGIN OPENSSH PRIVATE KEY-----\n"
        "b3BlbnNzaC1rZXktdjEAAAAACmFlczI1Ni1jdHIAAAAGYmNyeXB0AAAAGAAAABBc1GsuaX\n"
        "-----END OPENSSH PRIVATE KEY-----\n";
    EXPECT_FALSE(PrivateKeyEncrypted(plain));
    EXPECT_TRUE(PrivateKeyEncrypted(encrypted));
    EXPECT_TRUE(PrivateKeyEncrypted("-----BEGIN RSA PRIVATE KEY-----\nProc-Type: 4,ENCRYPTED\n"));
    EXPECT_FALSE(PrivateKeyEncrypted("-----BEGIN RSA PRIVATE KEY-----\nMIIEow\n"));
}

}  // namespace
}  // namespace tess
