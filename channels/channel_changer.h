#pragma once

#include <QWidget>

#include <string>

class QLabel;
class QListWidget;
class QPushButton;

namespace tess {

class Suite;
class ChannelPicture;

// The Channel Changer: a keypad for a channel number, the list of known channels, channel up and
// down, removing a channel and the way to the New Channel Form.
class ChannelChanger : public QWidget {
    Q_OBJECT
public:
    explicit ChannelChanger(Suite& suite, QWidget* parent = nullptr);

    // Shows the changer, loading it first when it is not loaded.
    void ShowChanger();
    bool Loaded() const { return loaded_; }

    QLabel* Readout;
    QPushButton* enter_btn;
    QPushButton* seven;
    QPushButton* Eight;
    QPushButton* Nine;
    QPushButton* Four;
    QPushButton* Five;
    QPushButton* Six;
    QPushButton* one;
    QPushButton* two;
    QPushButton* three;
    QPushButton* zero;
    ChannelPicture* channelDownPicture;  // channel down
    ChannelPicture* channelUpPicture;  // channel up
    QPushButton* addButton;    // "+"
    QPushButton* removeButton;    // "-"
    QPushButton* clearButton;    // "&Clear"
    QPushButton* closeButton;    // "&Close"
    QListWidget* numberList;       // numbers, the keys of "Channels"
    QListWidget* nameList;       // names
    QListWidget* actionKeyList;       // keys of "Chanact", out of sight
    QListWidget* actionList;       // actions, out of sight

    // Replaces the readout and selects the channels whose number is written the same way.
    void SetReadout(const std::string& text);
    std::string ReadoutText() const;

    void RunChannelAction(const std::string& action);

    // Event handlers.
    void Load();
    void EnterBtnClick();
    void DigitClick(char digit);
    void ClearClick();
    void ChannelDownClick();
    void ChannelUpClick();
    void RemoveClick();
    void AddClick();
    void CloseClick();
    void NameDoubleClick(int row);

Q_SIGNALS:
    // "+" asks for the New Channel Form.
    void NewChannelFormRequested();

protected:
    // Closing by the window frame unloads the changer, as "&Close" does.
    void closeEvent(QCloseEvent* event) override;

private:
    void Unload();
    void Step(int delta);
    QPushButton* MakeButton(const char* caption, int left, int top, int width, int height);

    Suite& suite_;
    bool loaded_ = false;
};

}  // namespace tess
