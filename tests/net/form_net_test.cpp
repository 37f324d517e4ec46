// The "net" tab of the window's form: the link's controls and its log memo.

#include "net/tournament_link.h"
#include "support/controller_fixture.h"

#include <QTcpSocket>
#include <gtest/gtest.h>

namespace korvane::test {
namespace {

using FormNetTest = ControllerTest;

TEST_F(FormNetTest, TheSimulateButtonServesAClientOnly)
{
    auto& c = form->controls;
    // The button starts disabled, so a click asks nothing, even though an answer is waiting.
    EXPECT_FALSE(c.simulatePairButton.enabled());
    view.inputAnswers = { "0,1" };
    c.simulatePairButton.click();
    EXPECT_TRUE(view.questions.empty());
    c.serverBox.setChecked(false);
    // Each change of the box is followed by a direct call to onServerBoxClicked. The button is
    // enabled only while the box is unchecked, that is, for a client.
    form->onServerBoxClicked();
    EXPECT_TRUE(c.simulatePairButton.enabled());
    c.serverBox.setChecked(true);
    form->onServerBoxClicked();
    EXPECT_FALSE(c.simulatePairButton.enabled());
}

TEST_F(FormNetTest, APortThatIsNoNumberStopsConnectBeforeAnySocketOpens)
{
    form->controls.portEdit.setText("12a");
    form->onConnectClicked();
    ASSERT_FALSE(form->controls.logMemo.lines().empty());
    EXPECT_EQ(form->controls.logMemo.lines().back(), "'12a' is not a valid integer value");
    EXPECT_EQ(form->link().ListeningPort(), 0);
}

TEST_F(FormNetTest, AServerLogsEachClientItAccepts)
{
    // Port 0 lets the system choose a free port, which is then read back through ListeningPort.
    form->controls.portEdit.setText("0");
    form->onConnectClicked();
    const int port = form->link().ListeningPort();
    ASSERT_GT(port, 0);
    QTcpSocket client;
    client.connectToHost("127.0.0.1", quint16(port));
    const auto& lines = form->controls.clientsMemo;
    // The test waits for two lines: the server's opening notice, then the accepted client.
    EXPECT_TRUE(WaitUntil([&] { return lines.count() > 1; }, 10000));
    // Without a secret the server says that it lets in this machine's peers only.
    EXPECT_EQ(lines.line(0).rfind("Link: no secret", 0), 0u) << lines.line(0);
    EXPECT_EQ(lines.line(1), "Acp 127.0.0.1");
}

TEST_F(FormNetTest, ASimulatedMessageReachesTheClientAndAMalformedOneChangesNothing)
{
    auto& c = form->controls;
    c.brainListMemo.setLines({ "pbrain-test-instant", "pbrain-test-instant" });
    c.serverBox.setChecked(false);
    form->onServerBoxClicked();
    c.portEdit.setText("1"); // nobody listens there: the client stays alone
    form->onConnectClicked();
    // There is one answer for each of the three clicks. "0;1" and "0,x" are logged as received,
    // but neither starts a match; the empty answer logs nothing.
    view.inputAnswers = { "0;1", "0,x", "" };
    for (int i = 0; i < 3; ++i)
        c.simulatePairButton.click();
    EXPECT_EQ(view.questions.size(), 3u);
    EXPECT_EQ(view.questions.front(), "Simulace přijetí zprávy klientem");
    EXPECT_FALSE(form->tournament().MatchInProgress());
    EXPECT_EQ(c.clientsMemo.lines(), (std::vector<std::string> { "Rcv 0;1", "Rcv 0,x" }));
}

} // namespace
} // namespace korvane::test
