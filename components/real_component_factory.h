#pragma once

#include "components/component_factory.h"

#include <QString>

namespace tess {

// The controls the programs run with: the WebEngine view, the Qt Network fetcher and the
// system resolver.
class RealComponentFactory : public ComponentFactory {
public:
    // webDataFolder holds the browser views' storage and cache; empty means the default folder.
    explicit RealComponentFactory(QString webDataFolder = QString());

    std::unique_ptr<Webster> CreateBrowserView(QWidget* parent) override;
    std::unique_ptr<Webster> CreateFetcher(QWidget* parent) override;
    std::unique_ptr<HostLookup> CreateHostLookup() override;
    std::unique_ptr<PopControl> CreatePop() override;
    std::unique_ptr<PopControl> CreateImap() override;
    std::unique_ptr<FtpControl> CreateFtp() override;
    std::unique_ptr<SmtpControl> CreateSmtp(SettingsStore& settings,
                                            std::function<std::string()> password) override;

private:
    QString webDataFolder_;
};

}  // namespace tess
