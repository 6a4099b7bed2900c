#include "tests/fakes/fake_components.h"

namespace tess {

FakeWebster::FakeWebster(QWidget* parent)
    : widget_(new QWidget(parent))
{
}

void FakeWebster::SetPageAddress(const std::string& address)
{
    loads.push_back(address);
    address_ = address;
    status = Connecting;
}

std::string FakeWebster::PageAddress() const
{
    return address_.empty() ? std::string(kNoPageAddress) : address_;
}

bool FakeWebster::SavePage(const std::string& file)
{
    calls.push_back("SavePage " + file);
    return true;
}

void FakeWebster::DismissPage(const std::string& address)
{
    calls.push_back("DismissPage " + address);
    documents.erase(address);
    if (address == address_) {
        address_.clear();
    }
}

long FakeWebster::DocumentSize(const std::string& address)
{
    auto it = documents.find(address.empty() ? address_ : address);
    return it == documents.end() ? 0 : static_cast<long>(it->second.size());
}

std::string FakeWebster::DocumentText(const std::string& address, long offset, long length)
{
    auto it = documents.find(address.empty() ? address_ : address);
    if (it == documents.end() || offset < 0 || static_cast<std::size_t>(offset) > it->second.size()) {
        return {};
    }
    return it->second.substr(static_cast<std::size_t>(offset), static_cast<std::size_t>(length));
}

std::string FakeWebster::PageTitle(const std::string& address)
{
    auto it = titles.find(address.empty() ? address_ : address);
    return it == titles.end() ? std::string() : it->second;
}

void FakeWebster::FinishLoad(const std::string& address)
{
    address_ = address;
    status = Idle;
    Q_EMIT PageLoaded(address);
}

bool FakeWebster::FollowLink(const std::string& address)
{
    bool cancel = false;
    Q_EMIT LinkFollowed(address, &cancel);
    if (!cancel) {
        SetPageAddress(address);
    }
    return !cancel;
}

void FakeWebster::Hover(const std::string& address, bool flag)
{
    Q_EMIT LinkHover(address, flag);
}

std::string FakeHostLookup::ResolveHost(const std::string& host)
{
    auto it = addresses.find(host);
    if (it == addresses.end()) {
        LookupError = 1001;
        return {};
    }
    LookupError = 0;
    return it->second;
}

void FakeHostLookup::SetHostNm(const std::string& host)
{
    lookups.push_back(host);
}

std::unique_ptr<Webster> FakeComponentFactory::CreateBrowserView(QWidget* parent)
{
    auto view = std::make_unique<FakeWebster>(parent);
    views.push_back(view.get());
    return view;
}

std::unique_ptr<Webster> FakeComponentFactory::CreateFetcher(QWidget* parent)
{
    auto fetcher = std::make_unique<FakeWebster>(parent);
    fetchers.push_back(fetcher.get());
    return fetcher;
}

std::unique_ptr<HostLookup> FakeComponentFactory::CreateHostLookup()
{
    auto lookup = std::make_unique<FakeHostLookup>();
    lookups.push_back(lookup.get());
    return lookup;
}

}  // namespace tess
