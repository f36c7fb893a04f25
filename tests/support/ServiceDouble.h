#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

namespace httplib {
class Server;
}

namespace vk::test {

// One request as the service received it.
struct RecordedRequest {
    std::string method;
    std::string path;
    std::string command;  // "Login" for POST /Api/Login.aspx, else ""
    std::map<std::string, std::string> headers;
    std::string body;
    std::vector<std::pair<std::string, std::string>> form;  // decoded, in order
    std::string query;  // of a command's address, as sent (without "?")
    // The parts of a multipart/form-data body (its body and form stay empty).
    struct Part {
        std::string name, filename, contentType, content;
    };
    std::vector<Part> parts;

    bool has(const std::string& key) const;
    // The decoded value of a form key ("" when absent).
    std::string value(const std::string& key) const;
    // The decoded form as a map, for whole-body comparisons.
    std::map<std::string, std::string> formMap() const;
};

// What the double answers to a command.
struct ScriptedReply {
    std::string body;
    int status = 200;
    std::string mimeType = "application/json";
    bool dropConnection = false;
    // The name of a gate this reply waits behind until the test opens it
    // (release()); "" answers at once. A test holds a reply so that what
    // happens while it is on its way is looked at before it arrives.
    std::string heldBy = {};

    static ScriptedReply json(const nlohmann::json& j, int status = 200) { return {j.dump(), status}; }
};

// A stand-in for the service on a loopback port: answers
// POST (also PUT and DELETE) /Api/<Command>.aspx with scripted replies (or
// a handler's reply), serves pages and files, and records every request.
// Handlers run on the server's threads, several at once.
class ServiceDouble {
public:
    // Works out the reply to one request.
    using Handler = std::function<ScriptedReply(const RecordedRequest&)>;

    // The largest request body taken in; a longer one is refused (413) from
    // its Content-Length before it is read.
    static constexpr size_t kMaxRequestBody = size_t{8} << 20;
    // How long a connection may stay silent, before its request or in its
    // middle, before it is closed (seconds).
    static constexpr int kIdleSeconds = 5;

    // port 0: any free loopback port. Throws std::runtime_error when the
    // port cannot be bound.
    explicit ServiceDouble(int port = 0);
    ~ServiceDouble();
    ServiceDouble(const ServiceDouble&) = delete;
    ServiceDouble& operator=(const ServiceDouble&) = delete;

    int port() const { return port_; }
    std::string host() const { return "127.0.0.1"; }
    std::string hostAndPort() const { return host() + ":" + std::to_string(port_); }
    std::string baseUrl() const { return "http://" + hostAndPort(); }

    // The reply for every later request of the command.
    void reply(const std::string& command, ScriptedReply reply);
    void reply(const std::string& command, const nlohmann::json& json) { reply(command, ScriptedReply::json(json)); }
    // Replies for the next requests of the command, used up in order before
    // the standing reply.
    void replyOnce(const std::string& command, ScriptedReply reply);
    // The handler answers every later request of the command (it replaces a
    // standing reply, and a later reply() replaces it).
    void handle(const std::string& command, Handler handler);
    // Answers the commands that have no reply and no handler; by default a
    // refusal (result 0) naming the command.
    void handleOthers(Handler handler);
    // Opens the gate: the replies held by it go, and so do later ones it
    // holds. The double opens every gate when it goes.
    void release(const std::string& gate);
    // How many replies wait behind the gate now.
    size_t heldAt(const std::string& gate) const;
    // Waits (real time, up to `limit` seconds) until `count` replies wait
    // behind the gate; whether they do.
    bool waitUntilHeld(const std::string& gate, size_t count = 1, double limit = 10) const;
    // Waits (real time, up to `limit` seconds) until `count` replies held by
    // the gate have been written to their connections; whether they have.
    bool waitUntilAnswered(const std::string& gate, size_t count = 1, double limit = 10) const;

    // Whether requests are recorded (on by default); a long-running service
    // turns it off.
    void setRecording(bool recording);

    // A page served for GET at path (for example "/h5/help").
    void page(const std::string& path, const std::string& html);
    // Any bytes served for GET at path.
    void file(const std::string& path, const std::string& bytes, const std::string& mimeType, int status = 200);

    std::vector<RecordedRequest> requests() const;
    std::vector<RecordedRequest> requestsFor(const std::string& command) const;
    std::vector<std::string> commands() const;  // commands in the order received
    void clearRequests();

    // Percent-decoding of a form component ("+" stays "+").
    static std::string decode(const std::string& text);
    static std::vector<std::pair<std::string, std::string>> decodeForm(const std::string& body);

private:
    struct Served {
        std::string body;
        std::string mimeType;
        int status;
    };
    void record(RecordedRequest request);
    ScriptedReply replyFor(const RecordedRequest& request);
    std::shared_ptr<Served> servedAt(const std::string& path) const;

    // Waits until the gate is open (or the double goes).
    void passGate(const std::string& gate);

    std::unique_ptr<httplib::Server> server_;
    std::thread thread_;
    int port_ = 0;
    int listening_ = -1;  // the listening socket
    mutable std::mutex mutex_;
    mutable std::condition_variable gates_;
    std::set<std::string> opened_;
    std::map<std::string, size_t> waiting_, answered_;
    bool closing_ = false;
    bool recording_ = true;
    std::map<std::string, Handler> standing_;
    Handler others_;
    std::map<std::string, std::deque<ScriptedReply>> once_;
    std::map<std::string, std::shared_ptr<Served>> files_;
    std::vector<RecordedRequest> requests_;
};

} // namespace vk::test
