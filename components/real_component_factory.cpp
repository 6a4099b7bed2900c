#include "components/real_component_factory.h"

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
    return std::make_unique<NetworkFetcher>(parent);
}

std::unique_ptr<HostLookup> RealComponentFactory::CreateHostLookup()
{
    return std::make_unique<QtHostLookup>();
}

}  // namespace tess
