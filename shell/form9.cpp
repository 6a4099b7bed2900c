/*
 * Keeps an editable list of bookmarks in a window and stores it in a text file in the application
 * folder. LoadFile fills the list widget from that file, and the add and remove buttons then
 * change only the widget, which is the sole working copy. Saving turns its rows back into file
 * bytes, while cancelling just hides the window. Double-clicking a row hides the window and passes
 * the row's text to the suite's browser view.
 */
#include "shell/form9.h"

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

Form9::Form9(Suite& suite, std::string appFolder, QWidget* parent)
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

    List1 = new QListWidget(this);
    Text1 = new QLineEdit(this);
    add_btn = new QPushButton(QStringLiteral("&Add Bookmark"), this);
    remove_btn = new QPushButton(QStringLiteral("&Remove Bookmark"), this);
    save_btn = new QPushButton(QStringLiteral("&Save Changes"), this);
    cancel_btn = new QPushButton(QStringLiteral("&Cancel"), this);

    auto* grid = new QGridLayout(this);
    grid->addWidget(List1, 0, 0, 1, 4);
    grid->addWidget(Text1, 1, 0, 1, 4);
    grid->addWidget(add_btn, 2, 0);
    grid->addWidget(remove_btn, 2, 1);
    grid->addWidget(save_btn, 2, 2);
    grid->addWidget(cancel_btn, 2, 3);
    List1->setMinimumSize(480, 240);
    // The window takes its size from the layout, so the list's minimum size above largely decides
    // how big it is.
    grid->setSizeConstraint(QLayout::SetFixedSize);

    connect(add_btn, &QPushButton::clicked, this, &Form9::AddClicked);
    connect(remove_btn, &QPushButton::clicked, this, &Form9::RemoveClicked);
    connect(save_btn, &QPushButton::clicked, this, &Form9::SaveClicked);
    connect(cancel_btn, &QPushButton::clicked, this, &Form9::CancelClicked);
    // The signal delivers an item, so it is turned into a row number for the handler.
    connect(List1, &QListWidget::itemDoubleClicked, this,
            [this](QListWidgetItem* item) { EntryDoubleClicked(List1->row(item)); });
}

std::string Form9::FilePath() const
{
    return AppendName(appFolder_, kBookmarkFile);
}

// Replaces whatever the list holds, including unsaved additions and removals. A missing file is
// first created with a single line break, and if the read fails the list stays empty.
void Form9::LoadFile()
{
    QDir::setCurrent(QString::fromUtf8(appFolder_));
    const std::string path = FilePath();
    if (!FileExists(path)) {
        WriteFileAtomic(path, "\r\n");
    }
    List1->clear();
    if (const auto bytes = ReadFileBytes(path)) {
        for (const std::string& entry : ParseBookmarks(*bytes)) {
            List1->addItem(QString::fromUtf8(entry));
        }
    }
}

// Returns the rows as UTF-8 in display order, which is the order SaveClicked passes on for
// writing.
std::vector<std::string> Form9::Entries() const
{
    std::vector<std::string> entries;
    for (int i = 0; i < List1->count(); ++i) {
        entries.push_back(List1->item(i)->text().toUtf8().toStdString());
    }
    return entries;
}

void Form9::AddClicked()
{
    List1->addItem(Text1->text());
    Text1->clear();
}

void Form9::RemoveClicked()
{
    QListWidgetItem* item = List1->currentItem();
    // The current item can be unselected, so both checks are needed to avoid removing a row the
    // user has not highlighted.
    if (item == nullptr || !item->isSelected()) {
        suite_.platform().dialogs.Message("Click on the item to remove");
        return;
    }
    // takeItem gives up the list's ownership of the item, so it must be deleted here.
    delete List1->takeItem(List1->row(item));
}

void Form9::SaveClicked()
{
    const std::vector<std::string> entries = Entries();
    // Written whole and renamed into place: a failed write leaves the old file.
    const bool written = WriteFileAtomic(FilePath(), BookmarkFileBytes(entries));
    hide();
    // The notice needs a successful write and a count above the limit; exactly kBookmarkLines
    // entries gives no message.
    if (written && entries.size() > kBookmarkLines) {
        suite_.platform().dialogs.Message("All " + std::to_string(entries.size()) +
                                          " bookmarks were saved; the bookmark file now has more than " +
                                          std::to_string(kBookmarkLines) + " lines.");
    }
}

void Form9::CancelClicked()
{
    // The list keeps its changes for the rest of the run; the file stays as it was.
    hide();
}

void Form9::EntryDoubleClicked(int row)
{
    QListWidgetItem* item = List1->item(row);
    // A row outside the list, such as -1, yields null and leaves the window open.
    if (item == nullptr) {
        return;
    }
    const std::string address = item->text().toUtf8().toStdString();
    hide();
    suite_.LoadIntoBrowser(address);
}

}  // namespace tess
