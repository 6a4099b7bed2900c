/*
 * Shows a small blue window about a commercial message and carries out the user's choice on the
 * main window. The caller empties it with Clear, fills the label and text box through the public
 * members, calls LoadLogo if there is a logo, and then ShowNotice. The logo view and the default
 * picture share one spot, so showing one goes with hiding the other. While visible, the window
 * pulls itself back to the front when it loses activation; each button therefore hides it before
 * anything else takes over.
 */
#include "mailstore/commercial_notice_window.h"

#include "components/component_factory.h"
#include "components/webengine_webster.h"
#include "components/webster.h"
#include "platform/twips.h"
#include "suite/suite.h"

#include <QEvent>
#include <QIcon>
#include <QFont>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStyle>

namespace tess {

namespace {

// Positions are given in twips, 1/1440 of an inch, and each edge is converted on its own.
void Place(QWidget* widget, int left, int top, int width, int height)
{
    widget->setGeometry(TwipsToPixels(left), TwipsToPixels(top), TwipsToPixels(width), TwipsToPixels(height));
}

}  // namespace

// With CustomizeWindowHint the window gets just the title bar and close button named here. It has
// no parent widget, so whoever creates it must also destroy it.
CommercialNoticeWindow::CommercialNoticeWindow(Suite& suite, QLineEdit* fileEntryBox, Webster* mainBrowser)
    : QWidget(nullptr, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
    , suite_(suite)
    , fileEntryBox_(fileEntryBox)
    , mainBrowser_(mainBrowser)
{
    setWindowTitle(QStringLiteral("Tessarine"));
    setFixedSize(TwipsToPixels(6000), TwipsToPixels(3600));
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor(0, 0, 192));
    pal.setColor(QPalette::WindowText, Qt::white);
    setPalette(pal);
    setFocusPolicy(Qt::StrongFocus);

    headingLabel = new QLabel(QStringLiteral("Commercial Mailing From:"), this);
    QFont heading(QStringLiteral("Times New Roman"));
    heading.setPointSizeF(14.25);
    heading.setBold(true);
    headingLabel->setFont(heading);
    Place(headingLabel, 120, 120, 4200, 420);

    company_lbl = new QLabel(this);
    QFont italic(QStringLiteral("Times New Roman"));
    italic.setPointSizeF(11.25);
    italic.setItalic(true);
    company_lbl->setFont(italic);
    Place(company_lbl, 120, 600, 4200, 360);

    catchMessageBox = new QPlainTextEdit(this);
    catchMessageBox->setReadOnly(true);
    Place(catchMessageBox, 120, 1080, 4200, 1500);

    // The default picture: our own envelope drawing.
    defaultPicture = new QLabel(this);
    defaultPicture->setPixmap(QIcon(QStringLiteral(":/icons/envelopes.svg")).pixmap(TwipsToPixels(1200), TwipsToPixels(1200)));
    // An icon that cannot be loaded yields a null pixmap; the style's information icon then fills
    // the place.
    if (defaultPicture->pixmap().isNull())
        defaultPicture->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxInformation).pixmap(48, 48));
    Place(defaultPicture, 4500, 300, 1320, 1320);

    // logoView_ owns the view, while logoBrowser is a plain pointer to it and must not be deleted.
    logoView_ = suite_.components().CreateBrowserView(this);
    logoBrowser = logoView_.get();
    // Set before any address can be loaded. A browser view of another kind fails the cast and is
    // left as it is.
    if (auto* engine = dynamic_cast<WebEngineWebster*>(logoBrowser))
        engine->SetMailSafeMode(true);  // the logo address comes from a stranger's message
    Place(logoBrowser->Widget(), 4500, 300, 1320, 1320);
    logoBrowser->Widget()->hide();

    viewButton = new QPushButton(QStringLiteral("View"), this);
    deleteButton = new QPushButton(QStringLiteral("Delete"), this);
    cancelButton = new QPushButton(QStringLiteral("Cancel"), this);
    Place(viewButton, 4500, 1800, 1320, 375);
    Place(deleteButton, 4500, 2280, 1320, 375);
    Place(cancelButton, 4500, 2760, 1320, 375);
    connect(viewButton, &QPushButton::clicked, this, &CommercialNoticeWindow::ViewClicked);
    connect(deleteButton, &QPushButton::clicked, this, &CommercialNoticeWindow::DeleteClicked);
    connect(cancelButton, &QPushButton::clicked, this, &CommercialNoticeWindow::CancelClicked);
}

// Defined here, where Webster is a complete type; the header only declares it, and unique_ptr
// needs the full type to delete the view.
CommercialNoticeWindow::~CommercialNoticeWindow() = default;

void CommercialNoticeWindow::Clear()
{
    company_lbl->clear();
    catchMessageBox->clear();
}

// May run while the notice is still hidden: the view then appears together with it. It has to come
// after the last hide, because hideEvent puts the logo away again.
void CommercialNoticeWindow::LoadLogo(const std::string& address)
{
    logoBrowser->Widget()->show();
    logoBrowser->SetHomePage(address);
    logoBrowser->SetPageAddress(address);
    defaultPicture->hide();
}

void CommercialNoticeWindow::HideLogo()
{
    // The default picture is not brought back here; ShowNotice decides about that.
    logoBrowser->Widget()->hide();
}

void CommercialNoticeWindow::ShowNotice(bool logoLoaded)
{
    defaultPicture->setVisible(!logoLoaded);
    show();
    raise();
    activateWindow();
}

void CommercialNoticeWindow::ViewClicked()
{
    // The address must be read before the box is cleared below.
    mainBrowser_->SetPageAddress(fileEntryBox_->text().toUtf8().toStdString());
    hide();
    fileEntryBox_->clear();
}

void CommercialNoticeWindow::DeleteClicked()
{
    // Once hidden, the notice no longer reclaims the focus, so the suite's two actions can run in
    // turn, with the address box already empty.
    hide();
    fileEntryBox_->clear();
    suite_.OldmailBtn();
    suite_.DelBtn();
}

void CommercialNoticeWindow::CancelClicked()
{
    hide();
    fileEntryBox_->clear();
}

// Title and palette changes reach this during the constructor, while logoBrowser is still null;
// the test for the event type keeps HideLogo from running then.
void CommercialNoticeWindow::changeEvent(QEvent* event)
{
    // Losing the focus to another window: the notice comes back to the front and keeps it.
    if (event->type() == QEvent::ActivationChange && !isActiveWindow()) {
        HideLogo();
        TakeFocusBack();
    }
    QWidget::changeEvent(event);
}

// The title bar's close button also ends up here, but it skips CancelClicked and so leaves the
// address box filled.
void CommercialNoticeWindow::hideEvent(QHideEvent* event)
{
    // Leaving the screen deactivates the notice, which puts its logo away.
    HideLogo();
    QWidget::hideEvent(event);
}

void CommercialNoticeWindow::TakeFocusBack()
{
    // Hiding the notice deactivates it too; without this test it would try to take the focus back
    // after a button had dismissed it.
    if (!isVisible())
        return;
    raise();
    activateWindow();
    setFocus();
}

}  // namespace tess
