#pragma once
// The platform's "send this text" request. A phone build hands subject and text to the system's
// share sheet; the desktop player may install a handler of its own; without one the request is
// only written to the debug log. Nothing is opened or run from the shared text.
#include <functional>
#include <string>

namespace pv {

class Log;

struct ShareRequest {
    std::string subject;
    std::string text;
    std::string mimeType = "text/plain";
};

class ShareBridge {
  public:
    // Returns true when the request was handed on (to the handler, or logged for lack of one);
    // a handler that throws or declines gives false. Never throws.
    static bool share(Log& log, const std::string& subject, const std::string& text);

    using Handler = std::function<bool(const ShareRequest&)>;
    static void setHandler(Handler h);
    static bool hasHandler();
};

}  // namespace pv
