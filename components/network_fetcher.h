#pragma once

#include "components/webster.h"

#include <QPointer>

#include <string>
#include <vector>

class QLabel;
class QNetworkAccessManager;
class QNetworkReply;

namespace tess {

// A hidden fetcher: the browser control for windows that need a document's raw bytes rather
// than a rendering (media files, store documents, the channel directory). http(s) addresses are
// fetched with Qt Network, file addresses read from disk. It keeps the bytes of every address it
// loaded until that address is dismissed.
class NetworkFetcher : public Webster {
    Q_OBJECT
public:
    explicit NetworkFetcher(QWidget* parent);
    ~NetworkFetcher() override;

    // A slim strip telling the address and the bytes received so far.
    QWidget* Widget() override;

    void SetPageAddress(const std::string& address) override;
    std::string PageAddress() const override;
    void SetHomePage(const std::string& address) override;
    std::string HomePage() const override;
    void SetLoadImages(bool load) override;
    bool LoadImages() const override;

    // A fetcher keeps no history and shows nothing: these four do nothing.
    void GoBack() override;
    void GoForward() override;
    void ShowHistory() override;
    void ShowSource() override;

    void Reload() override;
    void StopLoading() override;
    // Writes the bytes of the document shown, exactly as fetched.
    bool SavePage(const std::string& file) override;
    void DismissPage(const std::string& address) override;

    long DocumentSize(const std::string& address) override;
    std::string DocumentText(const std::string& address, long offset, long length) override;
    int LoadStatus(const std::string& address) override;
    // The <title> of an HTML document, else the address itself.
    std::string PageTitle(const std::string& address) override;

private:
    struct Document {
        std::string address;
        std::string bytes;
    };

    void ReadFile(const QString& path);
    void OnReplyFinished(QNetworkReply* reply);
    void Arrived(std::string bytes);
    void Failed(int state);
    void CancelFetch();
    void ShowStrip(const QString& note);
    const Document* Find(const std::string& address) const;
    // The address an empty argument stands for: the document shown.
    std::string Resolve(const std::string& address) const;

    QPointer<QLabel> strip_;
    QNetworkAccessManager* network_;
    QPointer<QNetworkReply> reply_;
    // Bumped by every new fetch, stop and dismissal, so a file read queued earlier does not land.
    quint64 serial_ = 0;
    int state_ = Idle;
    // The address fetched last (in progress or done); empty when none is left.
    std::string shown_;
    std::vector<Document> documents_;
    std::string homePage_;
    bool loadImages_ = true;
};

}  // namespace tess
