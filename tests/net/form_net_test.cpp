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
    EXPECT_FALSE(c.sbSimulateMess.enabled());
    view.inputAnswers = { "0,1" };
    c.sbSimulateMess.click();
    EXPECT_TRUE(view.questions.empty());
    c.chbxServer.setChecked(false);
    form->chbxServerClick();
    EXPECT_TRUE(c.sbSimulateMess.enabled());
    c.chbxServer.setChecked(true);
    form->chbxServerClick();
    EXPECT_FALSE(c.sbSimulateMess.enabled());
}

TEST_F(FormNetTest, APortThatIsNoNumberStopsConnectBeforeAnySocketOpens)
{
    form->controls.edPort.setText("12a");
    form->buConnectClick();
    ASSERT_FALSE(form->controls.mmLog.lines().empty());
    EXPECT_EQ(form->controls.mmLog.lines().back(), "'12a' is not a valid integer value");
    EXPECT_EQ(form->link().ListeningPort(), 0);
}

TEST_F(FormNetTest, AServerLogsEachClientItAccepts)
{
    form->controls.edPort.setText("0");
    form->buConnectClick();
    const int port = form->link().ListeningPort();
    ASSERT_GT(port, 0);
    QTcpSocket client;
    client.connectToHost("127.0.0.1", quint16(port));
    const auto& lines = form->controls.mmClients;
    EXPECT_TRUE(WaitUntil([&] { return lines.count() > 1; }, 10000));
    // Without a secret the server says that it lets in this machine's peers only.
    EXPECT_EQ(lines.line(0).rfind("Link: no secret", 0), 0u) << lines.line(0);
    EXPECT_EQ(lines.line(1), "Acp 127.0.0.1");
}

TEST_F(FormNetTest, ASimulatedMessageReachesTheClientAndAMalformedOneChangesNothing)
{
    auto& c = form->controls;
    c.mmTournament.setLines({ "pbrain-test-instant", "pbrain-test-instant" });
    c.chbxServer.setChecked(false);
    form->chbxServerClick();
    c.edPort.setText("1"); // nobody listens there: the client stays alone
    form->buConnectClick();
    view.inputAnswers = { "0;1", "0,x", "" };
    for (int i = 0; i < 3; ++i)
        c.sbSimulateMess.click();
    EXPECT_EQ(view.questions.size(), 3u);
    EXPECT_EQ(view.questions.front(), "Simulace přijetí zprávy klientem");
    EXPECT_FALSE(form->tournament().MatchInProgress());
    EXPECT_EQ(c.mmClients.lines(), (std::vector<std::string> { "Rcv 0;1", "Rcv 0,x" }));
}

} // namespace
} // namespace korvane::test
