#pragma once

// Shared by the files of WebEngineWebster only: the page the view drives, the guard it installs on
// that page, and two small helpers.
#include <QString>
#include <QUrl>
#include <QWebEnginePage>
#include <QWebEngineUrlRequestInterceptor>

#include <functional>
#include <utility>

class QWebEngineProfile;
class QWebEngineUrlRequestInfo;

namespace tess {

// A page that leaves its navigation decisions and new-window requests to its owner.
class WebsterPage : public QWebEnginePage {
public:
    using NavigationHandler = std::function<bool(const QUrl&, NavigationType, bool)>;
    using WindowHandler = std::function<QWebEnginePage*()>;

    WebsterPage(QWebEngineProfile* profile, QObject* parent);

    void SetNavigationHandler(NavigationHandler handler) { onNavigation_ = std::move(handler); }
    void SetWindowHandler(WindowHandler handler) { onCreateWindow_ = std::move(handler); }

protected:
    bool acceptNavigationRequest(const QUrl& url, NavigationType type, bool isMainFrame) override;
    QWebEnginePage* createWindow(WebWindowType type) override;

private:
    NavigationHandler onNavigation_;
    WindowHandler onCreateWindow_;
};

// Keeps a reading view page from reaching the web (remote pictures, style sheets, fonts, frames
// are the usual way a sender learns that and when a message was read), until the user asks for
// it: the page's address then carries "?remote". Links the user follows are main-frame loads
// that LinkFollowed decides.
class RemoteContentGuard : public QWebEngineUrlRequestInterceptor {
public:
    explicit RemoteContentGuard(QWebEnginePage* page);

    // Called on the UI thread. The first party of a custom scheme's page carries no query, so the
    // address shown tells whether the user asked for remote content.
    void interceptRequest(QWebEngineUrlRequestInfo& info) override;

private:
    QWebEnginePage* page_;
};

// The empty page shown once the last page was dismissed, and the engine's placeholder.
QUrl BlankUrl();
// The folder as an absolute, clean path, as profiles and shipped pages are compared.
QString AbsoluteFolder(const QString& folder);

}  // namespace tess
