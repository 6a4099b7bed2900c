/*
 * Puts up a fixed-size notice for a commercial message and passes the answer to the suite, the
 * address box and the main browser. Each opening runs in order: Clear, the texts set through the
 * public widgets, LoadLogo when an address is known, ShowNotice last. Image1 and the browser view
 * lie on the same rectangle, and the logoLoaded argument tells ShowNotice whether Image1 may
 * appear. Activation events keep the visible notice in front, and hiding it ends that and puts the
 * logo away.
 */
#include "mailstore/form7.h"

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

// Takes twips and converts position and size separately, so callers stay in one unit throughout.
void Place(QWidget* widget, int left, int top, int width, int height)
{
    widget->setGeometry(TwipsToPixels(left), TwipsToPixels(top), TwipsToPixels(width), TwipsToPixels(height));
}

}  // namespace

// The three references and pointers are borrowed: the suite, address box and main browser must
// outlive this window, as its button handlers use them unchecked.
Form7::Form7(Suite& suite, QLineEdit* fileEntryBox, Webster* mainBrowser)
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

    Label1 = new QLabel(QStringLiteral("Commercial Mailing From:"), this);
    QFont heading(QStringLiteral("Times New Roman"));
    heading.setPointSizeF(14.25);
    heading.setBold(true);
    Label1->setFont(heading);
    // The left column ends at 120 + 4200 = 4320 twips, which leaves a gap of 180 before the
    // pictures and buttons at 4500.
    Place(Label1, 120, 120, 4200, 420);

    company_lbl = new QLabel(this);
    QFont italic(QStringLiteral("Times New Roman"));
    italic.setPointSizeF(11.25);
    italic.setItalic(true);
    company_lbl->setFont(italic);
    Place(company_lbl, 120, 600, 4200, 360);

    Text2 = new QPlainTextEdit(this);
    Text2->setReadOnly(true);
    Place(Text2, 120, 1080, 4200, 1500);

    // The default picture: our own envelope drawing.
    Image1 = new QLabel(this);
    Image1->setPixmap(QIcon(QStringLiteral(":/icons/envelopes.svg")).pixmap(TwipsToPixels(1200), TwipsToPixels(1200)));
    // Covers a missing or unreadable drawing, for which the pixmap comes back null.
    if (Image1->pixmap().isNull())
        Image1->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxInformation).pixmap(48, 48));
    Place(Image1, 4500, 300, 1320, 1320);

    // Webster1 only points at the view that logoView_ owns, so its lifetime ends with this window.
    logoView_ = suite_.components().CreateBrowserView(this);
    Webster1 = logoView_.get();
    // Only the WebEngine view has this mode, hence the cast; it must be on before LoadLogo hands
    // over an address.
    if (auto* engine = dynamic_cast<WebEngineWebster*>(Webster1))
        engine->SetMailSafeMode(true);  // the logo address comes from a stranger's message
    Place(Webster1->Widget(), 4500, 300, 1320, 1320);
    // The view starts hidden, so Image1 beneath it shows until a logo is loaded.
    Webster1->Widget()->hide();

    Command1 = new QPushButton(QStringLiteral("View"), this);
    Command2 = new QPushButton(QStringLiteral("Delete"), this);
    Command3 = new QPushButton(QStringLiteral("Cancel"), this);
    Place(Command1, 4500, 1800, 1320, 375);
    Place(Command2, 4500, 2280, 1320, 375);
    Place(Command3, 4500, 2760, 1320, 375);
    connect(Command1, &QPushButton::clicked, this, &Form7::ViewClicked);
    connect(Command2, &QPushButton::clicked, this, &Form7::DeleteClicked);
    connect(Command3, &QPushButton::clicked, this, &Form7::CancelClicked);
}

// The destructor needs the full Webster type to free logoView_, which the header alone does not
// provide.
Form7::~Form7() = default;

void Form7::Clear()
{
    company_lbl->clear();
    Text2->clear();
}

// Swaps the default picture for the view. Calling it before ShowNotice works, since a child shown
// inside a hidden window appears along with that window.
void Form7::LoadLogo(const std::string& address)
{
    Webster1->Widget()->show();
    Webster1->SetHomePage(address);
    Webster1->SetPageAddress(address);
    Image1->hide();
}

void Form7::HideLogo()
{
    Webster1->Widget()->hide();
}

void Form7::ShowNotice(bool logoLoaded)
{
    // Touches Image1 alone; passing true relies on LoadLogo having shown the view since the notice
    // was last hidden.
    Image1->setVisible(!logoLoaded);
    show();
    raise();
    activateWindow();
}

void Form7::ViewClicked()
{
    // Goes first because the box holds the only address used here and is emptied two steps later.
    mainBrowser_->SetPageAddress(fileEntryBox_->text().toUtf8().toStdString());
    hide();
    fileEntryBox_->clear();
}

void Form7::DeleteClicked()
{
    // Hiding comes first so that TakeFocusBack does nothing while the suite works; OldmailBtn then
    // runs before DelBtn.
    hide();
    fileEntryBox_->clear();
    suite_.OldmailBtn();
    suite_.DelBtn();
}

void Form7::CancelClicked()
{
    hide();
    fileEntryBox_->clear();
}

// The constructor's title and palette calls already send events here before Webster1 is set, so
// nothing may use it ahead of the type check.
void Form7::changeEvent(QEvent* event)
{
    // Losing the focus to another window: the notice comes back to the front and keeps it.
    if (event->type() == QEvent::ActivationChange && !isActiveWindow()) {
        HideLogo();
        TakeFocusBack();
    }
    QWidget::changeEvent(event);
}

// Runs for every way of hiding the window, including its close button, which does not empty the
// address box as the three buttons do.
void Form7::hideEvent(QHideEvent* event)
{
    // Leaving the screen deactivates the notice, which puts its logo away.
    HideLogo();
    QWidget::hideEvent(event);
}

void Form7::TakeFocusBack()
{
    // A hidden notice must stay down: hiding it also changes its activation and leads here.
    if (!isVisible())
        return;
    raise();
    activateWindow();
    setFocus();
}

}  // namespace tess
