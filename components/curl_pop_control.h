#pragma once

#include "components/curl_mail_control.h"

namespace tess {

// The POP3 control. The next messages are read ahead while the caller stores the one before.
class CurlPopControl : public CurlMailControl {
    Q_OBJECT
public:
    explicit CurlPopControl(QObject* parent = nullptr);

private:
    struct Pop3Session;
};

}  // namespace tess
