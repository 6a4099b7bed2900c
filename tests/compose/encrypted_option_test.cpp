// The Write Mail window's "Encrypted " option: the body is sealed at once under the password the
// user gives, or left as it was.
#include "mailstore/cipher.h"
#include "tests/compose/composer_fixture.h"

#include <QPlainTextEdit>
#include <QRadioButton>

#include <vector>

namespace tess {
namespace {

using EncryptedOptionTest = ComposerFixture;

// Tags, multi-byte characters and a CR LF together, so that sealing and opening must bring back
// each byte to pass.
const std::string kBody = "<b>Zürich</b> at 9\r\n\xE2\x82\xAC 40, bring the map";

TEST_F(EncryptedOptionTest, SealsTheBodyUnderThePassword)
{
    WriteMailWindow& form = Open();
    form.SetBody(kBody);
    dialogs_.answers = {"north pier"};
    form.encrypted_option->click();

    // Stops here on a wrong count, since entry 0 is read next.
    ASSERT_EQ(dialogs_.shown.size(), 1u);
    EXPECT_EQ(dialogs_.shown[0].kind, "masked");
    EXPECT_EQ(dialogs_.shown[0].text, "Please Enter Decryption Password");
    EXPECT_EQ(dialogs_.shown[0].title, "Recipient Password");
    const std::string sealed = form.Body();
    // Searching backwards from position 0 can match only at the very start, so this asks whether
    // the text begins with the armour line.
    EXPECT_EQ(sealed.rfind(kArmourBegin, 0), 0u);
    // The end mark is 11 characters long, both stars included.
    EXPECT_EQ(sealed.substr(sealed.size() - 11), "*ENCRYPTED*");
    EXPECT_EQ(sealed.find("north pier"), std::string::npos);
    EXPECT_EQ(OpenArmour(sealed, "north pier"), kBody);
    EXPECT_TRUE(form.encrypted_option->isChecked());
}

TEST_F(EncryptedOptionTest, ShortPasswordsLeaveTheBodyAndTurnTheOptionOff)
{
    struct Case {
        std::vector<std::string> answers;
        bool sealed;
    };
    // Four letters are refused and five accepted. A second short answer gives up, while a good
    // second answer, as in "abcd" then "abcde", still seals.
    for (const Case& c : {Case{{"abcd", "wxyz"}, false}, Case{{"", ""}, false}, Case{{"abcd", "abcde"}, true},
                          Case{{"abcde"}, true}}) {
        // Open() destroys the window of the previous turn, so a reference to it must not outlive
        // its turn.
        WriteMailWindow& form = Open();
        form.SetBody(kBody);
        // The dialogs belong to the fixture and not to the window, so their record carries over
        // unless cleared.
        dialogs_.shown.clear();
        dialogs_.answers = {c.answers.begin(), c.answers.end()};
        form.encrypted_option->click();
        // Two answers stand for two prompts: the second one states the rule that the first answer
        // broke.
        if (c.answers.size() == 2) {
            ASSERT_EQ(dialogs_.shown.size(), 2u);
            EXPECT_EQ(dialogs_.shown[1].text, "Password Must Be 5 Or More Letters");
            EXPECT_EQ(dialogs_.shown[1].title, "Recipient Password");
        }
        EXPECT_EQ(form.Body() != kBody, c.sealed) << c.answers[0];
        EXPECT_EQ(form.encrypted_option->isChecked(), c.sealed);
        // Giving up does not fall back to the normal option; both stay off.
        EXPECT_FALSE(form.normal_option->isChecked());
    }
}

TEST_F(EncryptedOptionTest, EmptyBodyIsRefused)
{
    WriteMailWindow& form = Open();
    form.encrypted_option->click();
    EXPECT_EQ(dialogs_.Messages(), std::vector<std::string>{"Please Enter Your Message Before Pressing This Button"});
    EXPECT_TRUE(form.Body().empty());
    // The click itself checks a radio button, so the refusal has to take that back.
    EXPECT_FALSE(form.encrypted_option->isChecked());
    EXPECT_FALSE(form.normal_option->isChecked());
}

TEST_F(EncryptedOptionTest, DoubleClickTurnsItOffButKeepsTheSealedBody)
{
    WriteMailWindow& form = Open();
    form.SetBody(kBody);
    dialogs_.answers = {"north pier"};
    form.encrypted_option->click();
    const std::string sealed = form.Body();
    form.EncryptedOptionDblClick();
    // Qt ignores setChecked(false) on the checked button of an exclusive group, so reaching a
    // state with both off takes more than that call.
    EXPECT_FALSE(form.encrypted_option->isChecked());
    EXPECT_FALSE(form.normal_option->isChecked());
    // Turning the option off does not open the body again; the sealed text stays as it is.
    EXPECT_EQ(form.Body(), sealed);
    // The two still exclude each other afterwards.
    form.normal_option->click();
    // Checking this one can turn the other off only while the exclusion is in force.
    form.encrypted_option->setChecked(true);
    EXPECT_FALSE(form.normal_option->isChecked());
}

}  // namespace
}  // namespace tess
