#pragma once

#include <QWidget>

#include <memory>
#include <optional>
#include <string>

class QLabel;
class QPushButton;
class QTimer;

namespace tess {

class Clock;
class ComponentFactory;
class Dialogs;
class Launcher;
class ChannelPicture;
class SettingsStore;
class SoundPlayer;
class Webster;

// What the channel program runs with.
struct ShowServices {
    SettingsStore& settings;
    Launcher& launcher;
    Dialogs& dialogs;
    Clock& clock;
    SoundPlayer& sound;
    ComponentFactory& components;
    // Folder of the program file: the channel site, the sounds and the music live here.
    std::string appFolder;
    // The desktop's media player program; empty when there is none.
    std::string mediaPlayer;
};

// The channel program's window: the intro on the stage, then the display with category buttons,
// navigation pictures and a ticker strip.
class channel1 : public QWidget {
    Q_OBJECT
public:
    explicit channel1(const ShowServices& services, QWidget* parent = nullptr);
    ~channel1() override;

    // The window's load: the ticker's first page, its reload minute, the intro and ticker timers.
    void Load();

    QPushButton* Command15;  // the stage
    std::unique_ptr<Webster> Webster1;  // the display
    std::unique_ptr<Webster> Webster2;  // the ticker
    std::unique_ptr<Webster> Webster3;  // the clip fetcher, out of sight
    QPushButton* Command1;   // "Channels"
    QPushButton* news;
    QPushButton* weather;
    QPushButton* Command11;  // "Business"
    QPushButton* Command4;   // "Sports"
    QPushButton* Command7;   // "Entertain"
    QPushButton* Command14;  // "Computers"
    QPushButton* Command8;   // "TV News"
    QPushButton* Command9;   // "&Close"
    ChannelPicture* back;
    ChannelPicture* stop;
    ChannelPicture* refresh_pic;
    ChannelPicture* Picture4;
    ChannelPicture* forward;
    ChannelPicture* Picture2;  // images on
    ChannelPicture* Picture3;  // images off
    QLabel* Text1;
    QLabel* Text2;
    QLabel* Text3;
    QLabel* Text7;
    QLabel* Text8;
    QTimer* Timer1;
    QTimer* Timer2;
    QTimer* Timer3;
    QTimer* Timer4;
    QTimer* Timer5;
    QTimer* Timer6;
    QTimer* Timer7;
    QTimer* Timer8;
    QTimer* Timer9;
    QTimer* Timer10;
    QTimer* Timer11;
    QTimer* Timer17;

    // Places of the moving intro texts, in twips.
    int Text1Top() const { return text1Top_; }
    int Text2Left() const { return text2Left_; }
    int Text3Top() const { return text3Top_; }
    int WordIndex() const { return wordIndex_; }
    int TickerAnchor() const { return tickerAnchor_; }
    int TickerReloadMinute() const { return reloadMinute_; }
    bool MusicStarted() const { return musicStarted_; }
    bool ClipHandled() const { return clipHandled_; }

    std::string WelcomePage() const;
    std::string GuidePage() const;
    std::string TickerPage() const;

    void HideIntro();

    // Timer ticks.
    void Timer1Tick();
    void Timer2Tick();
    void Timer3Tick();
    void Timer4Tick();
    void Timer5Tick();
    void Timer6Tick();
    void Timer7Tick();
    void Timer8Tick();
    void Timer9Tick();
    void Timer10Tick();
    void Timer11Tick();
    void Timer17Tick();

    // Clicks.
    void StageClick();
    void CategoryClick(const std::string& address);
    void TvNewsClick();
    void BackClick();
    void ForwardClick();
    void RefreshClick();
    void StopClick();
    void Picture2Click();
    void Picture3Click();
    void CloseClick();

    // Browser control events.
    void DisplayLinkFollowed(const std::string& address, bool* cancel);
    void DisplayPageLoaded(const std::string& address);
    void TickerLinkFollowed(const std::string& address, bool* cancel);
    void ClipPageLoaded(const std::string& address);

private:
    void StopIntroTimers(int last);
    void StartPause(int seconds);
    bool PauseEnded();
    void Place(QWidget* widget, int left, int top, int width, int height);
    QPushButton* CategoryButton(const char* caption, int top);
    ChannelPicture* Picture(const char* icon, int left, int top);
    std::string SoundFile(const char* name) const;

    ShowServices services_;
    int text1Top_ = 3360;
    int text2Left_ = 1200;
    int text3Top_ = 1680;
    int wordIndex_ = 1;
    std::optional<long long> pauseEnd_;
    int tickerAnchor_ = 1;
    int reloadMinute_ = 0;
    bool clipHandled_ = false;
    bool musicStarted_ = false;
};

}  // namespace tess
