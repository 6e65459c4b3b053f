#pragma once

#include "core/localization/text_lookup.h"
#include "core/model/error_pair.h"
#include "core/model/http_client_error.h"

namespace zelno {

class HttpErrorPresenter final {
public:
    HttpErrorPresenter() = delete;

    // Time-outs give "errors.connection.timeout" without a message; the other kinds their headline and the error's
    // message.
    static ErrorPair present(const HttpClientError& error, const TextLookup& t);
};

} // namespace zelno
