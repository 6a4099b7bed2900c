#pragma once

#include <QWidget>

#include <string>
#include <vector>

class QLineEdit;
class QListWidget;
class QPushButton;

namespace tess {

class Suite;

// The bookmark window "Bookmark": the list of "bookmark.txt" in the application folder. The file is
// read once, when the window is first loaded; it changes only on "&Save Changes".
class BookmarksWindow : public QWidget {
    Q_OBJECT
public:
    BookmarksWindow(Suite& suite, std::string appFolder, QWidget* parent = nullptr);

    // Reads the bookmark file into the list, creating the file if there is none.
    void LoadFile();
    std::vector<std::string> Entries() const;

    void AddClicked();
    void RemoveClicked();
    void SaveClicked();
    void CancelClicked();
    void EntryDoubleClicked(int row);

    QListWidget* bookmarkList = nullptr;
    QLineEdit* addressBox = nullptr;  // the address field
    QPushButton* add_btn = nullptr;
    QPushButton* remove_btn = nullptr;
    QPushButton* save_btn = nullptr;
    QPushButton* cancel_btn = nullptr;

private:
    std::string FilePath() const;

    Suite& suite_;
    std::string appFolder_;
};

}  // namespace tess
