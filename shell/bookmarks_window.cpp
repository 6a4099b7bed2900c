/*
 * Fills a list from the bookmark file, lets the user add, remove and open entries, and writes the
 * list back whole. The list widget is the only copy in memory: LoadFile replaces it, the Add and
 * Remove handlers change it alone, and SaveClicked carries it to disk through Entries. The
 * constructor reads nothing, so LoadFile must run before the first save, or the file is
 * overwritten with a list that never held its entries. Opening an entry hides the window and hands
 * its text to the suite's browser.
 */
#include "shell/bookmarks_window.h"

#include "platform/dialogs.h"
#include "platform/paths.h"
#include "platform/platform.h"
#include "platform/textfile.h"
#include "shell/address_rules.h"
#include "suite/suite.h"

#include <QDir>
#include <QGridLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

namespace tess {

namespace {
const char* const kBookmarkFile = "bookmark.txt";
}

BookmarksWindow::BookmarksWindow(Suite& suite, std::string appFolder, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint | Qt::WindowMinimizeButtonHint)
    , suite_(suite)
    , appFolder_(std::move(appFolder))
{
    setWindowTitle(QStringLiteral("Bookmark"));
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor(0, 0, 192));
    pal.setColor(QPalette::WindowText, Qt::white);
    setPalette(pal);

    bookmarkList = new QListWidget(this);
    addressBox = new QLineEdit(this);
    add_btn = new QPushButton(QStringLiteral("&Add Bookmark"), this);
    remove_btn = new QPushButton(QStringLiteral("&Remove Bookmark"), this);
    save_btn = new QPushButton(QStringLiteral("&Save Changes"), this);
    cancel_btn = new QPushButton(QStringLiteral("&Cancel"), this);

    auto* grid = new QGridLayout(this);
    grid->addWidget(bookmarkList, 0, 0, 1, 4);
    grid->addWidget(addressBox, 1, 0, 1, 4);
    grid->addWidget(add_btn, 2, 0);
    grid->addWidget(remove_btn, 2, 1);
    grid->addWidget(save_btn, 2, 2);
    grid->addWidget(cancel_btn, 2, 3);
    bookmarkList->setMinimumSize(480, 240);
    grid->setSizeConstraint(QLayout::SetFixedSize);

    connect(add_btn, &QPushButton::clicked, this, &BookmarksWindow::AddClicked);
    connect(remove_btn, &QPushButton::clicked, this, &BookmarksWindow::RemoveClicked);
    connect(save_btn, &QPushButton::clicked, this, &BookmarksWindow::SaveClicked);
    connect(cancel_btn, &QPushButton::clicked, this, &BookmarksWindow::CancelClicked);
    // The signal carries the item, while the handler takes a row number, so the row is looked up
    // here.
    connect(bookmarkList, &QListWidget::itemDoubleClicked, this,
            [this](QListWidgetItem* item) { EntryDoubleClicked(bookmarkList->row(item)); });
}

std::string BookmarksWindow::FilePath() const
{
    return AppendName(appFolder_, kBookmarkFile);
}

void BookmarksWindow::LoadFile()
{
    QDir::setCurrent(QString::fromUtf8(appFolder_));
    const std::string path = FilePath();
    // A missing file is made with one empty line. ParseBookmarks skips empty lines, so the list
    // then starts out empty.
    if (!FileExists(path)) {
        WriteFileAtomic(path, "\r\n");
    }
    // Cleared first, so that a second call does not show each entry twice.
    bookmarkList->clear();
    if (const auto bytes = ReadFileBytes(path)) {
        for (const std::string& entry : ParseBookmarks(*bytes)) {
            bookmarkList->addItem(QString::fromUtf8(entry));
        }
    }
}

std::vector<std::string> BookmarksWindow::Entries() const
{
    std::vector<std::string> entries;
    for (int i = 0; i < bookmarkList->count(); ++i) {
        entries.push_back(bookmarkList->item(i)->text().toUtf8().toStdString());
    }
    return entries;
}

void BookmarksWindow::AddClicked()
{
    bookmarkList->addItem(addressBox->text());
    addressBox->clear();
}

void BookmarksWindow::RemoveClicked()
{
    QListWidgetItem* item = bookmarkList->currentItem();
    // An item can stay current after its selection is gone, so both are tested before anything is
    // removed.
    if (item == nullptr || !item->isSelected()) {
        suite_.platform().dialogs.Message("Click on the item to remove");
        return;
    }
    // takeItem only detaches the item and hands it to the caller; without the delete it would
    // leak.
    delete bookmarkList->takeItem(bookmarkList->row(item));
}

void BookmarksWindow::SaveClicked()
{
    const std::vector<std::string> entries = Entries();
    // Written whole and renamed into place: a failed write leaves the old file.
    const bool written = WriteFileAtomic(FilePath(), BookmarkFileBytes(entries));
    hide();
    // With 31 entries the file is just full and no message comes; with 32 it does, once the write
    // has succeeded.
    if (written && entries.size() > kBookmarkLines) {
        suite_.platform().dialogs.Message("All " + std::to_string(entries.size()) +
                                          " bookmarks were saved; the bookmark file now has more than " +
                                          std::to_string(kBookmarkLines) + " lines.");
    }
}

void BookmarksWindow::CancelClicked()
{
    // The list keeps its changes for the rest of the run; the file stays as it was.
    hide();
}

void BookmarksWindow::EntryDoubleClicked(int row)
{
    QListWidgetItem* item = bookmarkList->item(row);
    // The list gives null for a row it does not have, and the window then stays open.
    if (item == nullptr) {
        return;
    }
    const std::string address = item->text().toUtf8().toStdString();
    hide();
    suite_.LoadIntoBrowser(address);
}

}  // namespace tess
