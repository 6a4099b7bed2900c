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
class ChannelWindow : public QWidget {
    Q_OBJECT
public:
    explicit ChannelWindow(const ShowServices& services, QWidget* parent = nullptr);
    ~ChannelWindow() override;

    // The window's load: the ticker's first page, its reload minute, the intro and ticker timers.
    void Load();

    QPushButton* stageButton;  // the stage
    std::unique_ptr<Webster> displayView;  // the display
    std::unique_ptr<Webster> tickerView;  // the ticker
    std::unique_ptr<Webster> clipFetcher;  // the clip fetcher, out of sight
    QPushButton* channelsButton;   // "Channels"
    QPushButton* news;
    QPushButton* weather;
    QPushButton* businessButton;  // "Business"
    QPushButton* sportsButton;   // "Sports"
    QPushButton* entertainmentButton;   // "Entertain"
    QPushButton* computersButton;  // "Computers"
    QPushButton* tvNewsButton;   // "TV News"
    QPushButton* closeButton;   // "&Close"
    ChannelPicture* back;
    ChannelPicture* stop;
    ChannelPicture* refresh_pic;
    ChannelPicture* busyPicture;
    ChannelPicture* forward;
    ChannelPicture* imagesOnPicture;  // images on
    ChannelPicture* imagesOffPicture;  // images off
    QLabel* companyLabel;
    QLabel* presentsLabel;
    QLabel* bannerLabel;
    QLabel* sloganLabel;
    QLabel* wordRollLabel;
    QTimer* companyRiseTimer;
    QTimer* presentsSlideTimer;
    QTimer* bannerShowTimer;
    QTimer* bannerBlueTimer;
    QTimer* bannerRiseTimer;
    QTimer* welcomePageTimer;
    QTimer* sloganTimer;
    QTimer* wordRollTimer;
    QTimer* introEndTimer;
    QTimer* introRepeatTimer;
    QTimer* loadIndicatorTimer;
    QTimer* tickerStepTimer;

    // Places of the moving intro texts, in twips.
    int CompanyTop() const { return companyTop_; }
    int PresentsLeft() const { return presentsLeft_; }
    int BannerTop() const { return bannerTop_; }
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
    void CompanyRiseTick();
    void PresentsSlideTick();
    void BannerShowTick();
    void BannerBlueTick();
    void BannerRiseTick();
    void WelcomePageTick();
    void SloganTick();
    void WordRollTick();
    void IntroEndTick();
    void IntroRepeatTick();
    void LoadIndicatorTick();
    void TickerStepTick();

    // Clicks.
    void StageClick();
    void CategoryClick(const std::string& address);
    void TvNewsClick();
    void BackClick();
    void ForwardClick();
    void RefreshClick();
    void StopClick();
    void DisableImagesClick();
    void EnableImagesClick();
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
    int companyTop_ = 3360;
    int presentsLeft_ = 1200;
    int bannerTop_ = 1680;
    int wordIndex_ = 1;
    std::optional<long long> pauseEnd_;
    int tickerAnchor_ = 1;
    int reloadMinute_ = 0;
    bool clipHandled_ = false;
    bool musicStarted_ = false;
};

}  // namespace tess
