#include "quorvelcore/core_message_text.h"

#include <google/protobuf/stubs/strutil.h>
#include <string_view>

namespace zelno {

namespace {

// Fields are written in field-number order, each followed by one space (the last one is dropped), and only when set:
// these are proto3 fields, so a default value is not written.
class SingleLine final {
public:
    void string(std::string_view name, const std::string& value) {
        if (value.empty())
            return;
        m_text.append(name).append(": \"");
        google::protobuf::CEscapeAndAppend(value, &m_text);
        m_text.append("\" ");
    }

    // A value the enumeration does not name is written as its number.
    void enumeration(std::string_view name, int value, const char* valueName) {
        if (value == 0)
            return;
        m_text.append(name).append(": ").append(valueName != nullptr ? valueName : std::to_string(value)).append(" ");
    }

    std::string finish() && {
        if (!m_text.empty())
            m_text.pop_back();
        return std::move(m_text);
    }

private:
    std::string m_text;
};

const char* nameOf(qcore::CoreStates state) {
    switch (state) {
    case qcore::STOPPED:
        return "STOPPED";
    case qcore::STARTING:
        return "STARTING";
    case qcore::STARTED:
        return "STARTED";
    case qcore::STOPPING:
        return "STOPPING";
    default:
        return nullptr;
    }
}

const char* nameOf(qcore::MessageType type) {
    switch (type) {
    case qcore::EMPTY:
        return "EMPTY";
    case qcore::EMPTY_CONFIGURATION:
        return "EMPTY_CONFIGURATION";
    case qcore::START_COMMAND_SERVER:
        return "START_COMMAND_SERVER";
    case qcore::CREATE_SERVICE:
        return "CREATE_SERVICE";
    case qcore::START_SERVICE:
        return "START_SERVICE";
    case qcore::UNEXPECTED_ERROR:
        return "UNEXPECTED_ERROR";
    case qcore::ALREADY_STARTED:
        return "ALREADY_STARTED";
    case qcore::ALREADY_STOPPED:
        return "ALREADY_STOPPED";
    case qcore::INSTANCE_NOT_FOUND:
        return "INSTANCE_NOT_FOUND";
    case qcore::INSTANCE_NOT_STOPPED:
        return "INSTANCE_NOT_STOPPED";
    case qcore::INSTANCE_NOT_STARTED:
        return "INSTANCE_NOT_STARTED";
    case qcore::ERROR_BUILDING_CONFIG:
        return "ERROR_BUILDING_CONFIG";
    case qcore::ERROR_PARSING_CONFIG:
        return "ERROR_PARSING_CONFIG";
    case qcore::ERROR_READING_CONFIG:
        return "ERROR_READING_CONFIG";
    case qcore::ERROR_EXTENSION:
        return "ERROR_EXTENSION";
    default:
        return nullptr;
    }
}

// Fields this client does not know (a newer core's) are written by number, which only reflection can do. `known` holds
// the fields this client knows; they take the same bytes on the wire only when there are no others.
template <typename Message> bool hasUnknownFields(const Message& message, const Message& known) {
    return message.ByteSizeLong() != known.ByteSizeLong();
}

} // namespace

std::string shortText(const hello::HelloResponse& response) {
    hello::HelloResponse known;
    known.set_message(response.message());
    if (hasUnknownFields(response, known))
        return response.ShortDebugString();
    SingleLine line;
    line.string("message", response.message());
    return std::move(line).finish();
}

std::string shortText(const qcore::CoreInfoResponse& response) {
    qcore::CoreInfoResponse known;
    known.set_corestate(response.corestate());
    known.set_messagetype(response.messagetype());
    known.set_message(response.message());
    if (hasUnknownFields(response, known))
        return response.ShortDebugString();
    SingleLine line;
    line.enumeration("coreState", response.corestate(), nameOf(response.corestate()));
    line.enumeration("messageType", response.messagetype(), nameOf(response.messagetype()));
    line.string("message", response.message());
    return std::move(line).finish();
}

} // namespace zelno
