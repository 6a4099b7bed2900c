/*
 * Drives AppSuite and checks that the FTP and store windows are made once and then reused, and
 * what survives between openings. The tests call the suite, find the resulting windows among Qt's
 * top-level widgets, and read or change their controls directly. The FTP side runs on the fake
 * component factory, whose recorded calls show whether the control was asked to do something.
 */
#include "app/app_suite.h"
#include "ftp/ftp_window.h"
#include "platform/platform.h"
#include "platform/sqlite_settings_store.h"
#include "store/store_window.h"
#include "tests/fakes/fake_components.h"
#include "tests/fakes/test_platform.h"

#include <QApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

#include <gtest/gtest.h>

#include <memory>
#include <optional>

namespace tess {
namespace {

std::string Utf8(const QString& s)
{
    return s.toUtf8().toStdString();
}

// Qt lists hidden top-level widgets as well, so a count of one also rules out a second window
// hiding behind a closed one.
template <typename W>
std::vector<W*> Windows()
{
    std::vector<W*> found;
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (auto* window = qobject_cast<W*>(w)) {
            found.push_back(window);
        }
    }
    return found;
}

class SuiteFtpStoreTest : public PlatformTest<> {
protected:
    SuiteFtpStoreTest()
        : PlatformTest<>(AppFolderIn::TempItself)
    {
    }

    void SetUp() override
    {
        ASSERT_TRUE(host_.Valid());
        platform_.emplace(host_.Bind());
        suite_ = std::make_unique<AppSuite>(*platform_, components_);
    }

    // The suite is built from the two members above it, and reverse destruction order takes it
    // down before them.
    FakeComponentFactory components_;
    std::optional<Platform> platform_;
    std::unique_ptr<AppSuite> suite_;
};

TEST_F(SuiteFtpStoreTest, FtpWindowIsMadeOnceAndKeepsItsConnectionWhenClosed)
{
    suite_->OpenFtpAddress("ftp.example", "pub/readme.txt");
    ASSERT_EQ(Windows<FtpWindow>().size(), 1u);
    FtpWindow* f = Windows<FtpWindow>()[0];
    EXPECT_TRUE(f->isVisible());
    EXPECT_TRUE(f->linkedPathBox->isVisible());
    EXPECT_EQ(Utf8(f->linkedPathBox->text()), "pub/readme.txt");
    EXPECT_EQ(Utf8(f->server_txt->text()), "ftp.example");
    EXPECT_TRUE(components_.ftps.at(0)->calls.empty()) << "the hand-over does not log on";

    // A marker row: the count of 0 after reopening shows that the list was emptied although the
    // window object stayed the same.
    f->dirlist->addItem(QStringLiteral(".."));
    f->closeButton->click();
    EXPECT_FALSE(f->isVisible());
    suite_->ShowFtp();
    EXPECT_EQ(Windows<FtpWindow>(), std::vector<FtpWindow*>{f});
    EXPECT_TRUE(f->isVisible());
    EXPECT_EQ(f->dirlist->count(), 0);
    EXPECT_EQ(Utf8(f->server_txt->text()), "");
    EXPECT_EQ(components_.ftps.size(), 1u);
    EXPECT_TRUE(components_.ftps.at(0)->calls.empty());
}

TEST_F(SuiteFtpStoreTest, StoreAddressReplacesOnlyTheAddressBox)
{
    suite_->OpenStore("http://shop.example/a.xxx");
    ASSERT_EQ(Windows<StoreWindow>().size(), 1u);
    StoreWindow* b = Windows<StoreWindow>()[0];
    EXPECT_TRUE(b->isVisible());
    EXPECT_EQ(Utf8(b->storeAddressBox->text()), "http://shop.example/a.xxx");
    // This row must outlive the second address, which shows that the window was neither rebuilt
    // nor cleared.
    b->itemList->addItem(QStringLiteral("Lamp $7"));
    suite_->OpenStore("http://shop.example/b.xxx");
    EXPECT_EQ(Windows<StoreWindow>(), std::vector<StoreWindow*>{b});
    EXPECT_EQ(Utf8(b->storeAddressBox->text()), "http://shop.example/b.xxx");
    EXPECT_EQ(b->itemList->count(), 1);
}

}  // namespace
}  // namespace tess
