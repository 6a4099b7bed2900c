#pragma once

#include <QWidget>

#include <memory>
#include <string>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace tess {

class Suite;
class Webster;

// The commercial notice: names the business of a commercial message, shows its catch line and
// logo, and lets the user view the message, delete it unseen, or cancel. Its buttons act on the
// main window's address box and browser view.
class CommercialNoticeWindow : public QWidget {
    Q_OBJECT
public:
    CommercialNoticeWindow(Suite& suite, QLineEdit* fileEntryBox, Webster* mainBrowser);
    ~CommercialNoticeWindow() override;

    // Empties the business name and the catch message (done at every opening of a message).
    void Clear();
    // Shows the logo at address in the logo view instead of the default picture.
    void LoadLogo(const std::string& address);
    void HideLogo();
    // Shows the notice; the default picture shows unless a logo was loaded by this opening.
    void ShowNotice(bool logoLoaded);

    void ViewClicked();
    void DeleteClicked();
    void CancelClicked();

    QLabel* headingLabel = nullptr;
    QLabel* company_lbl = nullptr;
    QPlainTextEdit* catchMessageBox = nullptr;
    QLabel* defaultPicture = nullptr;
    Webster* logoBrowser = nullptr;
    QPushButton* viewButton = nullptr;  // "View"
    QPushButton* deleteButton = nullptr;  // "Delete"
    QPushButton* cancelButton = nullptr;  // "Cancel"

protected:
    void changeEvent(QEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void TakeFocusBack();

    Suite& suite_;
    QLineEdit* fileEntryBox_;
    Webster* mainBrowser_;
    std::unique_ptr<Webster> logoView_;
};

}  // namespace tess
