/*
 * Creates the concrete controls behind the factory's interfaces. Each call makes a new object
 * owned by the caller through the returned pointer, and the factory itself keeps only the web data
 * folder, which it passes to each browser view.
 */
#include "components/real_component_factory.h"

#include "components/curl_ftp_control.h"
#include "components/curl_imap_control.h"
#include "components/curl_pop_control.h"
#include "components/curl_smtp_control.h"
#include "components/network_fetcher.h"
#include "components/qt_host_lookup.h"
#include "components/webengine_webster.h"

namespace tess {

RealComponentFactory::RealComponentFactory(QString webDataFolder)
    : webDataFolder_(std::move(webDataFolder))
{
}

std::unique_ptr<Webster> RealComponentFactory::CreateBrowserView(QWidget* parent)
{
    return std::make_unique<WebEngineWebster>(parent, webDataFolder_);
}

std::unique_ptr<Webster> RealComponentFactory::CreateFetcher(QWidget* parent)
{
    // The widget becomes the parent of the fetcher's label, not of the fetcher, which the returned
    // pointer owns.
    return std::make_unique<NetworkFetcher>(parent);
}

std::unique_ptr<HostLookup> RealComponentFactory::CreateHostLookup()
{
    return std::make_unique<QtHostLookup>();
}

std::unique_ptr<PopControl> RealComponentFactory::CreatePop()
{
    return std::make_unique<CurlPopControl>();
}

std::unique_ptr<PopControl> RealComponentFactory::CreateImap()
{
    // IMAP is driven through the same interface as POP3.
    return std::make_unique<CurlImapControl>();
}

std::unique_ptr<FtpControl> RealComponentFactory::CreateFtp()
{
    return std::make_unique<CurlFtpControl>();
}

std::unique_ptr<SmtpControl> RealComponentFactory::CreateSmtp(SettingsStore& settings,
                                                             std::function<std::string()> password)
{
    // The password function is handed on, not called here.
    return std::make_unique<CurlSmtpControl>(settings, std::move(password));
}

}  // namespace tess
