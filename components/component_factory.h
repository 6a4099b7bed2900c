#pragma once

#include <functional>
#include <memory>
#include <string>

class QWidget;

namespace tess {

class Webster;
class PopControl;
class SmtpControl;
class HostLookup;
class FtpControl;
class SettingsStore;

// Makes the outside controls. The real factory builds them on Qt WebEngine, Qt Network and
// libcurl; tests hand in a factory of fakes.
class ComponentFactory {
public:
    virtual ~ComponentFactory() = default;

    // A visible browser view placed on parent.
    virtual std::unique_ptr<Webster> CreateBrowserView(QWidget* parent) = 0;
    // A hidden fetcher that keeps the raw bytes of what it loads.
    virtual std::unique_ptr<Webster> CreateFetcher(QWidget* parent) = 0;
    virtual std::unique_ptr<HostLookup> CreateHostLookup() = 0;
    // A POP3 control with no connection yet.
    virtual std::unique_ptr<PopControl> CreatePop() = 0;
    // An IMAP control, seen as the POP3 one is (INBOX's messages by number), with no connection yet.
    virtual std::unique_ptr<PopControl> CreateImap() = 0;
    // An FTP control, not logged on.
    virtual std::unique_ptr<FtpControl> CreateFtp() = 0;
    // An SMTP control. It reads its port and trusted certificates from settings at each send,
    // and asks password() for the mail password when it has a user name to log on with.
    virtual std::unique_ptr<SmtpControl> CreateSmtp(SettingsStore& settings,
                                                    std::function<std::string()> password) = 0;
};

}  // namespace tess
