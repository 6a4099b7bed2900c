#include "tests/shell/shell_harness.h"

#include "shell/form1.h"
#include "shell/form4.h"

#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QGuiApplication>

#include <fstream>

namespace tess {

std::string Utf8(const QString& text)
{
    return text.toUtf8().toStdString();
}

WindowKeys::Handle FakeWindowKeys::FindWindow(const std::string& title)
{
    for (std::size_t i = 0; i < windows.size(); ++i) {
        if (windows[i] == title) {
            return i + 1;
        }
    }
    return 0;
}

void FakeWindowKeys::Activate(Handle window)
{
    events.push_back("activate " + std::to_string(window));
}

bool FakeWindowKeys::SendKeys(Handle window, const std::string& keys)
{
    const std::string clipboard = Utf8(QGuiApplication::clipboard()->text());
    events.push_back("keys " + std::to_string(window) + " " + keys + " [" + clipboard + "]");
    return true;
}

ShellSuite::ShellSuite(Platform& platform, ComponentFactory& components)
    : platform_(platform)
    , components_(components)
{
}

ShellSuite::~ShellSuite()
{
    form1_.reset();
    form4_.reset();
}

void ShellSuite::Start()
{
    form1_ = std::make_unique<Form1>(*this);
    form4_ = std::make_unique<Form4>(*this);
    form1_->SetPreferencesWindow(form4_.get());
    form1_->Load();
}

void ShellSuite::OldmailBtn() { calls.push_back("OldmailBtn"); }
void ShellSuite::GetmailBtn() { calls.push_back("GetmailBtn"); }
void ShellSuite::DelBtn() { calls.push_back("DelBtn"); }
void ShellSuite::Telephone() { form1_->Telephone(); }
void ShellSuite::LoadIntoBrowser(const std::string& address) { form1_->LoadIntoBrowser(address); }
void ShellSuite::ShowInBrowserView(const std::string& address) { calls.push_back("ShowInBrowserView " + address); }
void ShellSuite::SetAddressBox(const std::string& text) { calls.push_back("SetAddressBox " + text); }
void ShellSuite::ShowReturnButton() { form1_->ShowReturnButton(); }
void ShellSuite::RefreshMailList() { form1_->RefreshMailList(); }
void ShellSuite::ShowPreferences() { form4_->show(); }
LiveSettings ShellSuite::Settings() { return form4_->Live(); }
void ShellSuite::ShowComposer() { calls.push_back("ShowComposer"); }

void ShellSuite::FillComposer(const std::string& to, const std::string& subject, const std::string& body)
{
    calls.push_back("FillComposer " + to + "|" + subject + "|" + body);
}

void ShellSuite::ReadComposer(std::string& to, std::string& subject, std::string& body)
{
    calls.push_back("ReadComposer");
    to = composerTo;
    subject = composerSubject;
    body = composerBody;
}

void ShellSuite::ComposeQueue(const std::string& to, const std::string& subject, const std::string& body)
{
    calls.push_back("ComposeQueue " + to + "|" + subject + "|" + body);
}

void ShellSuite::ShowMailCheck() { calls.push_back("ShowMailCheck"); }
void ShellSuite::ShowSorting() { calls.push_back("ShowSorting"); }
void ShellSuite::ShowChannels() { calls.push_back("ShowChannels"); }
void ShellSuite::TuneChannel(const std::string& number) { calls.push_back("TuneChannel " + number); }
void ShellSuite::ChannelPageLoaded(const std::string& address) { calls.push_back("ChannelPageLoaded " + address); }
void ShellSuite::ShowFtp() { calls.push_back("ShowFtp"); }

void ShellSuite::OpenFtpAddress(const std::string& host, const std::string& path)
{
    calls.push_back("OpenFtpAddress " + host + "|" + path);
}

void ShellSuite::OpenStore(const std::string& address) { calls.push_back("OpenStore " + address); }
void ShellSuite::ShowAbout() { calls.push_back("ShowAbout"); }
void ShellSuite::Exit() { calls.push_back("Exit"); }

ShellTest::ShellTest()
{
    EXPECT_TRUE(dir_.isValid());
    appFolder_ = Utf8(dir_.path()) + "/app";
    QDir().mkpath(QString::fromUtf8(appFolder_));
    settings_ = std::make_unique<SqliteSettingsStore>(Utf8(dir_.path()) + "/settings.sqlite3");
}

ShellTest::~ShellTest()
{
    suite_.reset();
    components_.reset();
}

Form1& ShellTest::Start()
{
    suite_.reset();
    components_.reset();
    platform_.emplace(Platform{*settings_, credentials_, launcher_, dialogs_, clock_, appFolder_});
    components_ = std::make_unique<FakeComponentFactory>();
    suite_ = std::make_unique<ShellSuite>(*platform_, *components_);
    suite_->Start();
    suite_->form1().SetWindowKeys(&keys_);
    return suite_->form1();
}

void ShellTest::StartPageShown()
{
    View().FinishLoad(View().loads.at(0));
    QCoreApplication::processEvents();
}

std::string ShellTest::AppFile(const std::string& name) const
{
    return appFolder_ + "/" + name;
}

std::string ShellTest::MakeProgram(const std::string& name) const
{
    const std::string path = AppFile(name);
    std::ofstream(path) << "#!/bin/sh\n";
    QFile::setPermissions(QString::fromUtf8(path), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return path;
}

}  // namespace tess
