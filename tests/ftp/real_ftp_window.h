#pragma once

#include "components/curl_ftp_control.h"
#include "components/ftp_listing_form.h"
#include "ftp/ftp_window.h"
#include "platform/platform.h"
#include "platform/sqlite_settings_store.h"
#include "tests/fakes/fake_components.h"
#include "tests/fakes/fake_platform.h"
#include "tests/fakes/recording_suite.h"

#include <QLineEdit>

#include <memory>
#include <string>

namespace tess {

// Fakes everywhere but the FTP control.
class RealFtpFactory : public FakeComponentFactory {
public:
    std::unique_ptr<FtpControl> CreateFtp() override { return std::make_unique<CurlFtpControl>(); }
};

// The FTP window with the real FTP control, on fakes and a settings file in `root`.
struct RealFtpWindow {
    explicit RealFtpWindow(const std::string& root)
        : settings(root + "/settings.sqlite3")
        , platform{settings, credentials, launcher, dialogs, clock, root}
        , suite(platform, components)
        , form(suite)
    {
    }

    // Types `address` (host:port) into the server box and presses Logon as `user`; the fake
    // lookup answers with the host. The plain loopback server offers no TLS: the user agrees to
    // send the password in the clear.
    void LogOn(const std::string& address, const char* user, const char* password)
    {
        form.server_txt->setText(QString::fromUtf8(address));
        form.username_txt->setText(QString::fromUtf8(user));
        form.password_txt->setText(QString::fromUtf8(password));
        dialogs.answers.push_front("Yes");
        form.LogonClicked();
        Q_EMIT components.lookups.at(0)->AddressFound(SplitHostPort(address).host);
    }

    SqliteSettingsStore settings;
    FakeCredentialStore credentials;
    FakeLauncher launcher;
    FakeDialogs dialogs;
    FakeClock clock;
    RealFtpFactory components;
    Platform platform;
    RecordingSuite suite;
    FtpWindow form;
};

}  // namespace tess
