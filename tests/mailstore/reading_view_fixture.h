#pragma once

#include "components/webengine_webster.h"
#include "mailstore/mail_reader.h"
#include "tests/mailstore/mail_suite.h"

#include <QWidget>

#include <gtest/gtest.h>

#include <memory>

namespace tess {

// The mail view's commands on the real web engine, in a shown window: the mail list on a
// MailSuite's store, the browser view, the icons and their captions, and the MailReader over them.
class ReadingViewFixture : public ::testing::Test {
protected:
    // Makes and shows the view at the given size in pixels.
    void ShowReader(int width, int height)
    {
        view_ = std::make_unique<WebEngineWebster>(&host_, QString::fromUtf8(suite_.appFolder + "/web"));
        controls_ = suite_.MailView(&host_, view_.get());
        view_->Widget()->resize(width, height);
        host_.resize(width, height);
        host_.show();
        reader_ = std::make_unique<MailReader>(suite_, controls_);
    }

    void TearDown() override
    {
        reader_.reset();
        view_.reset();
    }

    MailSuite suite_;
    QWidget host_;
    std::unique_ptr<WebEngineWebster> view_;
    MailViewControls controls_;
    std::unique_ptr<MailReader> reader_;
};

}  // namespace tess
