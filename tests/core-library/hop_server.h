#pragma once

#include "loopback.h"
#include "v2ray_engine.h"

#include <QProcess>
#include <QTemporaryDir>
#include <chrono>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>

namespace zelno::test {

// A v2ray server on 127.0.0.1 taking shadowsocks and handing what it carries on, with an access log that names
// where each connection went.
class HopServer {
public:
    static constexpr auto kPassword = "loopback-chain-password";

    HopServer(const QTemporaryDir& folder, const std::string& name)
        : port_(reserved_.port())
        , accessLog_(folder.filePath(QString::fromStdString(name + "-access.log")).toStdString()) {
        using namespace std::chrono_literals;
        nlohmann::json config;
        config["log"] = {{"access", accessLog_}, {"loglevel", "warning"}};
        config["inbounds"] = {{{"listen", "127.0.0.1"},
                               {"port", port_},
                               {"protocol", "shadowsocks"},
                               {"settings", {{"method", "aes-128-gcm"}, {"password", kPassword}}}}};
        config["outbounds"] = {{{"protocol", "freedom"}}};
        const auto configFile = folder.filePath(QString::fromStdString(name + "-server.json"));
        std::ofstream(configFile.toStdString()) << config.dump();
        process_.start(QString::fromStdString(std::string(corelib::V2rayEngine::kProgram)),
                       {QStringLiteral("-config"), configFile});
        // A generous limit that only catches an engine that never listens; nothing else can listen there.
        for (auto waited = 0ms; waited < 20s && !connectLoopback(port_).valid(); waited += 50ms) {
            std::this_thread::sleep_for(50ms);
        }
    }

    HopServer(const HopServer&) = delete;
    HopServer& operator=(const HopServer&) = delete;
    ~HopServer() {
        process_.terminate();
        process_.waitForFinished(5000);
    }

    std::uint16_t port() const { return port_; }
    bool listening() const { return connectLoopback(port_).valid(); }

    // Whether its access log names a connection to 127.0.0.1:port, waiting for the log to be written.
    bool sentTo(std::uint16_t port, std::chrono::milliseconds wait = std::chrono::seconds(10)) const {
        return sentTo("127.0.0.1", port, wait);
    }

    // The same for a connection to host:port.
    bool sentTo(const std::string& host, std::uint16_t port,
                std::chrono::milliseconds wait = std::chrono::seconds(10)) const {
        using namespace std::chrono_literals;
        const auto named = "accepted tcp:" + host + ":" + std::to_string(port);
        for (auto waited = 0ms;; waited += 50ms) {
            std::ifstream file(accessLog_);
            const std::string text{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
            if (text.find(named + "\n") != std::string::npos || text.find(named + " ") != std::string::npos) {
                return true;
            }
            if (waited >= wait) {
                return false;
            }
            std::this_thread::sleep_for(50ms);
        }
    }

    // A profile of one outbound to this server, as Parse stores it.
    nlohmann::ordered_json profile(const std::string& tag) const {
        nlohmann::ordered_json profile;
        profile["outbounds"] = {{{"type", "shadowsocks"},
                                 {"tag", tag},
                                 {"server", "127.0.0.1"},
                                 {"server_port", port_},
                                 {"method", "aes-128-gcm"},
                                 {"password", kPassword}}};
        return profile;
    }

private:
    // The server's port, held from before it listens until it has ended.
    ReservedPort reserved_;
    std::uint16_t port_;
    std::string accessLog_;
    QProcess process_;
};

} // namespace zelno::test
