/*
 * Checks the X key sender against real Qt windows on a live display. One test finds a window by
 * title and types into it while a similarly named window must stay untouched. The other removes
 * the display from the environment and expects lookup and sending to fail quietly.
 */
#include "shell/xdo_window_keys.h"

#include <QApplication>
#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

#include <cstdlib>

namespace tess {
namespace {

// Upper limit for the wait; it ends as soon as the text matches.
constexpr int kWaitMs = 10000;

// Under the private X display: a window of our own stands in for the voice chat program.
TEST(XdoWindowKeysTest, FindsTheWindowByItsExactTitleAndTypesIntoIt)
{
    QLineEdit target;
    target.setWindowTitle(QStringLiteral("Speak Freely"));
    target.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&target));
    QLineEdit other;
    // This title begins with the target's title, so a prefix or substring search could pick the
    // wrong window.
    other.setWindowTitle(QStringLiteral("Speak Freely (2)"));
    other.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&other));

    XdoWindowKeys keys;
    const WindowKeys::Handle window = keys.FindWindow("Speak Freely");
    ASSERT_NE(window, 0u);
    EXPECT_EQ(window, static_cast<WindowKeys::Handle>(target.winId()));
    EXPECT_EQ(keys.FindWindow("Speak"), 0u);
    EXPECT_EQ(keys.FindWindow("Speak.Freely"), 0u) << "the title is not a pattern";

    keys.Activate(window);
    EXPECT_TRUE(keys.SendKeys(window, "h"));
    EXPECT_TRUE(keys.SendKeys(window, "i"));
    // Keystrokes travel through the X server and come back as Qt events, so the text is polled
    // while events are processed instead of being read at once.
    EXPECT_TRUE(QTest::qWaitFor([&] { return target.text() == QStringLiteral("hi"); }, kWaitMs))
        << target.text().toStdString();
    EXPECT_TRUE(other.text().isEmpty());
}

TEST(XdoWindowKeysTest, NoDisplayMeansNoWindowAndNothingSent)
{
    // The environment belongs to the whole process, so the value is copied here and put back at
    // the end for tests that follow. It is removed before the key sender is constructed.
    const QByteArray display = qgetenv("DISPLAY");
    unsetenv("DISPLAY");
    XdoWindowKeys keys;
    EXPECT_EQ(keys.FindWindow("Speak Freely"), 0u);
    EXPECT_FALSE(keys.SendKeys(0, "ctrl+n"));
    setenv("DISPLAY", display.constData(), 1);
}

}  // namespace
}  // namespace tess
