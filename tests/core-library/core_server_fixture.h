/*
 * Gives tests a core server running in their own process, together with the client side needed to
 * call it. The fixture starts the server on a port the system picks, connects stubs to it and
 * offers short calls that create a fresh context with a deadline. Server streams are read through
 * a separate wrapper, which keeps its context alive as long as its reader and ends the call when
 * it goes out of scope.
 */
#pragma once

#include "core_server.h"
#include "hello.grpc.pb.h"
#include "qcore.grpc.pb.h"
#include "test_support.h"

#include <QTemporaryDir>
#include <fstream>
#include <gmock/gmock.h>
#include <grpcpp/create_channel.h>
#include <gtest/gtest.h>
#include <memory>
#include <optional>
#include <string>

namespace zelno::test {

// A context whose call fails instead of hanging the suite.
inline std::unique_ptr<grpc::ClientContext> deadlineContext(std::chrono::milliseconds limit = std::chrono::seconds(5)) {
    // A gRPC client context serves a single call, so each call needs a new one. The deadline is a
    // fixed point in time counted from here, so create the context right before the call.
    auto context = std::make_unique<grpc::ClientContext>();
    context->set_deadline(std::chrono::system_clock::now() + limit);
    return context;
}

// An in-process core server on a free loopback port with stubs for its three services and a scratch folder.
class CoreServerFixture : public ::testing::Test {
protected:
    void SetUp() override {
        auto started = corelib::CoreServer::start("127.0.0.1:0", corelib::EngineKind::Simulated);
        ASSERT_TRUE(started) << started.error();
        server = std::move(*started);
        const auto channel = grpc::CreateChannel(server->address(), grpc::InsecureChannelCredentials());
        core = qcore::Core::NewStub(channel);
        hello = hello::Hello::NewStub(channel);
        control = server->control();
        ASSERT_TRUE(folder.isValid());
    }

    std::string path(const std::string& name) const {
        return folder.filePath(QString::fromStdString(name)).toStdString();
    }

    // An existing file of that name is replaced. The temporary stream is closed at the end of its
    // statement, so the content is on file before the path is handed to the server.
    std::string write(const std::string& name, const std::string& content) const {
        const auto file = path(name);
        std::ofstream(file, std::ios::binary) << content;
        return file;
    }

    // A file that can't be opened reads as an empty string, the same as an empty file.
    static std::string read(const std::string& file) {
        std::ifstream in(file, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }

    static std::unique_ptr<grpc::ClientContext> context(std::chrono::milliseconds limit = std::chrono::seconds(5)) {
        return deadlineContext(limit);
    }

    // The temporary context lives until the full expression ends, which is after the blocking call
    // has returned. Only the transport status is checked here; a refused start is left for the
    // caller to see in the response.
    qcore::CoreInfoResponse start(const std::string& configPath, const std::string& name = "profile") {
        qcore::StartRequest request;
        request.set_configpath(configPath);
        request.set_configname(name);
        request.set_disablememorylimit(false);
        qcore::CoreInfoResponse response;
        const auto status = core->Start(context().get(), request, &response);
        EXPECT_TRUE(status.ok()) << status.error_message();
        return response;
    }

    qcore::CoreInfoResponse stop() {
        qcore::CoreInfoResponse response;
        const auto status = core->Stop(context().get(), qcommon::Empty(), &response);
        EXPECT_TRUE(status.ok()) << status.error_message();
        return response;
    }

    qstandin::Received received() {
        qstandin::Received received;
        EXPECT_TRUE(control->GetReceived(context().get(), qcommon::Empty(), &received).ok());
        return received;
    }

    std::unique_ptr<corelib::CoreServer> server;
    std::unique_ptr<qcore::Core::Stub> core;
    std::unique_ptr<hello::Hello::Stub> hello;
    std::unique_ptr<qstandin::Control::Stub> control;
    QTemporaryDir folder;
};

// An open server stream read one value at a time; the deadline ends a stream that would hang the suite.
template <typename T> class OpenStream {
public:
    template <typename Open> explicit OpenStream(Open&& open) {
        // The limit has to be set before the call is opened, and it covers the whole stream: five
        // seconds from here, not per value.
        context_.set_deadline(std::chrono::system_clock::now() + std::chrono::seconds(5));
        reader_ = open(&context_);
    }
    OpenStream(const OpenStream&) = delete;
    OpenStream& operator=(const OpenStream&) = delete;
    ~OpenStream() {
        if (!finished_) {
            // Without the cancel, finish() would go on reading a stream that the server keeps open
            // until the deadline.
            context_.TryCancel();
            finish();
        }
    }

    // An empty result means that the stream is over, be it ended by the server or by the deadline;
    // finish() tells which.
    std::optional<T> next() {
        T value;
        if (!reader_->Read(&value)) {
            return std::nullopt;
        }
        return value;
    }

    // Reads to the end and gives the status the stream ended with.
    grpc::Status finish() {
        // Set first so that the destructor doesn't finish the same call twice.
        finished_ = true;
        T ignored;
        while (reader_->Read(&ignored)) {
        }
        return reader_->Finish();
    }

private:
    grpc::ClientContext context_;
    std::unique_ptr<grpc::ClientReader<T>> reader_;
    bool finished_ = false;
};

// "alpha" comes first and is thus the outbound selected after a start. "direct" is no proxy and
// doesn't appear among a group's items.
inline const std::string kTwoProxies = R"({"outbounds":[
  {"type":"vless","tag":"alpha","server":"127.0.0.1","server_port":1},
  {"type":"trojan","tag":"beta","server":"127.0.0.1","server_port":2},
  {"type":"direct","tag":"direct"}]})";

} // namespace zelno::test
