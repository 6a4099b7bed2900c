#pragma once

#include "components/curl_library.h"
#include "components/curl_mail_control.h"

#include <chrono>
#include <cstddef>
#include <map>
#include <set>
#include <string>
#include <utility>

namespace tess {

// Line-based protocol I/O on the connection libcurl made and logged on, shared by the POP3 and
// IMAP sessions.
class MailLineSession : public CurlMailControl::Session {
public:
    // Runs one request and posts its answer; then lets the protocol read ahead.
    void Perform(CURL* curl, const CurlMailControl::Job& job) override;
    void Drop(CURL* curl) override;

protected:
    // The protocol's requests. Logon gives the message count, the unique ids by number and the
    // numbers already marked for deletion on the server.
    virtual int Logon(CURL* curl, const CurlMailControl::Job& job, int& count, std::map<int, std::string>& ids,
                      std::set<int>& marked) = 0;
    virtual int Retrieve(CURL* curl, int n, std::string& text) = 0;
    virtual int Delete(CURL* curl, int n) = 0;

    // Reading ahead. The protocol asks for message n (its reply is read later, in turn), reads
    // the oldest reply on the wire into ahead, and tells whether replies are on the wire and
    // whether small messages may be asked for without waiting.
    virtual bool AskMessage(CURL* curl, int n) = 0;
    virtual void KeepNextReply(CURL* curl) = 0;
    virtual bool Waiting() const = 0;
    virtual bool Pipelines() const { return true; }
    // After an answer is on its way: asks for the messages after those asked for so far, before
    // the caller wants them.
    void ReadAhead(CURL* curl);
    // Message n when it was read ahead: its code and text, taken out (and those before it, which
    // the caller passed over, dropped).
    bool TakeAhead(int n, int& code, std::string& text);
    void ForgetAhead();

    std::map<int, std::size_t> sizes;  // listed at log-on
    // Messages read ahead of the caller's requests: number -> (code, text).
    std::map<int, std::pair<int, std::string>> ahead;
    int askedUpTo = 0;                // the highest message number asked for so far
    std::size_t bytesOnTheWire = 0;  // listed bytes of the messages asked for, not yet read

    // libcurl connects, speaks TLS (STARTTLS or implicit) and logs on, then leaves the connection
    // to us (CURLOPT_CONNECT_ONLY). Resets the input and the broken state first.
    CURLcode Connect(CURL* curl, const CurlMailControl::Job& job);
    bool Send(CURL* curl, const std::string& line);
    // Reads more bytes into input; false (and broken) when the connection ended or went silent.
    bool Fill(CURL* curl);
    // One line without its CR LF.
    bool ReadLine(CURL* curl, std::string& line);
    // Exactly count bytes appended to out.
    bool ReadBytes(CURL* curl, std::size_t count, std::string& out);
    // Reports the bytes received so far of a message to the control now and then.
    void ReportProgress(std::size_t bytes);
    // Marks the connection broken with the code every later request is answered with.
    virtual void Fail(int code);


    bool connected = false;
    // Once the connection failed, the code every later request is answered with.
    int broken = 0;
    std::string input;           // bytes received and not yet read
    std::size_t inputStart = 0;  // where the unread part of input begins
    std::chrono::steady_clock::time_point lastProgress;
};

}  // namespace tess
