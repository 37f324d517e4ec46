/*
 * Starts a Python FTP server as a child process, learns its port from a file the script writes,
 * and stops it by killing the process. A temporary folder is served, and a second one holds the
 * port file, the command log and the server log. account() and landed() build a client login and
 * the list of uploaded names from that state.
 */
#include "support/ftp_test_server.h"

#include <chrono>
#include <cstdio>
#include <sstream>
#include <thread>

namespace korvane::test {

namespace {

constexpr int StartTimeoutMs = 20000;

std::string ScriptPath()
{
    return std::string(KORVANE_TESTS_SOURCE_DIR) + "/support/ftp_server.py";
}

} // namespace

FtpTestServer::FtpTestServer(bool tls)
    : m_tls(tls)
{
    // The result is not kept: a failed start leaves m_port at 0, which running() reports.
    start();
}

bool FtpTestServer::start()
{
    QStringList args { QString::fromStdString(ScriptPath()), "--root",
        QString::fromStdString(m_files.path()), "--port-file",
        QString::fromStdString(m_work.file("port")), "--log",
        QString::fromStdString(m_work.file("commands.log")), "--user", User, "--password", Password,
        "--port", QString::number(m_port) };
    if (m_tls)
        args << "--tls-dir" << QString::fromStdString(m_work.path());
    // Removing the old port file keeps a port from an earlier run from being read as the new one.
    std::remove(m_work.file("port").c_str());
    m_process.setStandardOutputFile(
        QString::fromStdString(m_work.file("server.log")), QIODevice::Append);
    m_process.setStandardErrorFile(
        QString::fromStdString(m_work.file("server.log")), QIODevice::Append);
    // The system's python holds pyftpdlib; another python earlier on the PATH may not.
    m_process.start(QStringLiteral("/usr/bin/python3"), args);
    if (!m_process.waitForStarted(StartTimeoutMs))
        return false;
    const auto deadline
        = std::chrono::steady_clock::now() + std::chrono::milliseconds(StartTimeoutMs);
    // Polls every 20 ms until the script has written the port; gives false when the process exits
    // or 20 s pass first.
    while (std::chrono::steady_clock::now() < deadline && m_process.state() == QProcess::Running) {
        const std::string port = ReadBytes(m_work.file("port"));
        if (!port.empty()) {
            m_port = std::stoi(port);
            return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
}

FtpTestServer::~FtpTestServer()
{
    stop();
}

void FtpTestServer::stop()
{
    // Stopping a server that is not running does nothing.
    if (m_process.state() != QProcess::NotRunning) {
        m_process.kill();
        m_process.waitForFinished(5000);
    }
}

std::string FtpTestServer::host() const
{
    return "127.0.0.1:" + std::to_string(m_port);
}

std::string FtpTestServer::caFile() const
{
    return m_tls ? m_work.file("server.crt") : std::string();
}

FtpServer FtpTestServer::account() const
{
    FtpServer s;
    s.host = host();
    s.user = User;
    s.password = Password;
    s.caFile = caFile();
    s.plainAllowed = !m_tls;
    return s;
}

std::string FtpTestServer::commandLog() const
{
    return ReadBytes(m_work.file("commands.log"));
}

std::vector<std::string> FtpTestServer::landed() const
{
    std::vector<std::string> names;
    std::istringstream log(commandLog());
    // Only "RNTO " lines count; substr(5) strips that five-character prefix, leaving the new name.
    for (std::string line; std::getline(log, line);)
        if (line.rfind("RNTO ", 0) == 0)
            names.push_back(line.substr(5));
    return names;
}

} // namespace korvane::test
