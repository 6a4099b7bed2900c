#pragma once

#include <memory>

class QWidget;

namespace tess {

class Webster;
class PopControl;
class SmtpControl;
class HostLookup;
class FtpControl;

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
    // Later: CreatePop, CreateSmtp, CreateFtp, as their real controls arrive.
};

}  // namespace tess
