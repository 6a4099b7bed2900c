#pragma once

#include "components/curl_mail_control.h"

namespace tess {

// The IMAP control: the messages of INBOX that carry no \Deleted flag, numbered 1, 2, 3 ... in
// the mailbox's order, seen as the POP3 control's are. Their unique ids are
// "IMAP:INBOX:<UIDVALIDITY>:<UID>". Messages are fetched with BODY.PEEK[] (byte-exact, no flag
// changed); deletions are gathered and carried out only when the session ends (QUIT): the
// messages are flagged \Deleted and removed with UID EXPUNGE where the server offers UIDPLUS,
// else with EXPUNGE only when no other message of INBOX carries \Deleted (else left flagged).
// A dropped connection therefore deletes nothing.
class CurlImapControl : public CurlMailControl {
    Q_OBJECT
public:
    explicit CurlImapControl(QObject* parent = nullptr);

private:
    struct ImapSession;
};

}  // namespace tess
