// The "net" tab: the tournament link's group "TCP connection" and its log, and the parallel
// games of one machine. The link is a model of its own; the form fills its settings from the
// controls and adds the lines it reports to the log memo.

#include "controller/controller.h"
#include "core/int_text.h"
#include "net/local_clients.h"
#include "net/tournament_link.h"
#include "platform/text_file.h"

#include <QCoreApplication>

namespace korvane {

namespace {

constexpr const char* SimulateCaption = "Simulace přijetí zprávy klientem";
constexpr const char* CliProgram = "korvane-cli";

// The link's lines go to the log memo, which keeps its last lines only.
class LinkLogMemo : public LinkObserver {
public:
    explicit LinkLogMemo(Memo& memo)
        : m_memo(memo)
    {
    }
    void onLinkLine(const std::string& line) override
    {
        m_memo.add(line);
        while (m_memo.count() > LogMemoKeep)
            m_memo.removeFirst();
    }

private:
    Memo& m_memo;
};

} // namespace

void MainForm::wireNetTab()
{
    auto& c = controls;
    m_link = std::make_unique<TournamentLink>(*m_tournament);
    m_linkLog = std::make_unique<LinkLogMemo>(c.clientsMemo);
    m_link->AddObserver(m_linkLog.get());
    c.connectButton.onClick = [this] { onConnectClicked(); };
    c.serverBox.onClick = [this] { onServerBoxClicked(); };
    c.simulatePairButton.onClick = [this] { onSimulatePairClicked(); };
    c.simulatePairButton.setEnabled(!c.serverBox.checked());
}

void MainForm::SetupSockets()
{
    const auto& c = controls;
    std::string error;
    LinkSettings settings = LoadLinkSettings(m_appDir, {}, error);
    // A secret that cannot be had safely, or a port that is no integer, stops here, before
    // either end is touched.
    if (!error.empty())
        throw std::runtime_error(error);
    settings.port = StrToInt(c.portEdit.text());
    settings.server = c.serverBox.checked();
    settings.serverAddress = c.serverAddressEdit.text();
    m_link->SetupSockets(settings);
}

void MainForm::onConnectClicked()
{
    try {
        SetupSockets();
        if (controls.serverBox.checked()) {
            m_link->Listen();
            return;
        }
        // A client prepares its tournament (no game) and waits for the pairs it is dealt.
        onStartTournamentClicked();
        m_link->Connect();
    } catch (const std::exception& error) {
        ReportMessage(error.what());
    }
}

void MainForm::onServerBoxClicked()
{
    controls.simulatePairButton.setEnabled(!controls.serverBox.checked());
    SettingsChanged();
}

void MainForm::onSimulatePairClicked()
{
    if (controls.serverBox.checked())
        return;
    const std::optional<std::string> text = m_view.InputQuery(SimulateCaption, "");
    if (text && !text->empty())
        m_link->ReceivePair(*text);
}

void MainForm::StartParallelGames()
{
    const int parallel = controls.parallelGamesEdit.value();
    if (parallel <= 1 || !controls.serverBox.checked())
        return;
    const LinkSettings settings = LocalLinkSettings();
    m_link->SetupSockets(settings);
    if (!m_link->Listen())
        return;
    const std::string program
        = JoinPath(QCoreApplication::applicationDirPath().toStdString(), CliProgram);
    m_localClients = std::make_unique<LocalClients>();
    m_tournament->SetPeerRecordFolders(LocalClientRecordFolders(m_tournament->Settings(), parallel - 1));
    std::string error;
    if (!m_localClients->Start(
            program, m_tournament->Settings(), m_link->ListeningPort(), parallel - 1, settings.secret, error))
        ReportMessage(error + "; the matches are played one at a time");
}

} // namespace korvane
