// The web request object against a server on 127.0.0.1: GET and form POST, one request at a time,
// the completion raised once whatever the status, redirects, a transfer cut short, addresses that
// are not fetched, and destruction while a request runs. The network service is polled between
// ticks, as the run view does.
#include <gtest/gtest.h>

#include "Device/CRunGet.h"
#include "Extensions/Device/DeviceFixture.h"
#include "Extensions/Device/LoopbackServer.h"
#include "NetworkService.h"
#include "Support/LogCapture.h"

namespace devicetest {
namespace {

// Runs the web request object inside a small game frame and compares three views of the same
// request: what the event program recorded, what the object holds, and what the loopback server
// received. A request starts either from the program's first actions or by a direct call on the
// object. It then moves forward only while the shared NetworkService is polled, and a tick lets
// the events see the result. That service is common to the tests, so a request left running by one
// could reach another. A few tests use the form encoder, the reply parser and the UTF-8 check
// directly, without a transfer.
constexpr int FETCHER = 30;

// The game: value 0 counts the completions, string 0 receives the content at each, value 1 notes
// the loops in which a request runs.
EventProgramWriter fetchProgram(std::vector<EventRecord> firstActions) {
    // The first actions have run by the time the DeviceFrame constructor returns, so tests can
    // read getPending straight after building the frame.
    EventProgramWriter w = programWriter();
    w.event({once()}, std::move(firstActions));
    // Each completion overwrites string 0, so the count in value 0 is what tells one completion
    // from two.
    w.event({ownCondition(GET, FETCHER, 0)}, {addValue(0, 1), setString(0, own(GET, FETCHER, 0))});
    w.event({everyTick(ownCondition(GET, FETCHER, 1))}, {addValue(1, 1)});
    return w;
}
EventRecord fetch(const std::string& url) { return ownAction(GET, FETCHER, 0, {text(asciiToText(url))}); }
EventRecord field(std::u16string_view name, std::u16string_view value) {
    return ownAction(GET, FETCHER, 1, {text(name), text(value)});
}

// Ticks, polling the service between them, until the object has no request running (at most about
// five seconds); false when it still has one.
bool settle(DeviceFrame& f, int ticksAfter = 2) {
    CRunGet* get = f.kind<CRunGet>();
    // 1000 rounds of 5 ms give the five seconds. A missing object ends the loop at once and makes
    // the result false.
    for (int i = 0; i < 1000 && get != nullptr && get->getPending; i++) {
        platform::NetworkService::shared().wait(5);
        platform::NetworkService::shared().poll();
        f.tick();
    }
    // The extra ticks run after the request has ended, so a completion raised late or twice still
    // reaches value 0 before the caller checks it.
    for (int i = 0; i < ticksAfter; i++) f.tick();
    return get != nullptr && !get->getPending;
}

TEST(WebRequest, AGetCompletesOnceAndASecondStartWhileItRunsIsIgnored) {
    LoopbackServer server([](const LoopbackRequest&) { return httpReply(200, "h\xC3\xA9llo"); });
    // Both starts stand in the same event, so the second comes while the first is pending. It is
    // dropped, not queued: the server sees only /a.
    DeviceFrame f({{FETCHER, GET}}, fetchProgram({fetch(server.url("/a?x=1")), fetch(server.url("/b"))}));
    ASSERT_NE(f.run, nullptr);
    CRunGet* get = f.kind<CRunGet>();
    ASSERT_NE(get, nullptr);
    EXPECT_TRUE(get->getPending);
    EXPECT_EQ(f.value(0), 0);
    ASSERT_TRUE(settle(f));
    EXPECT_EQ(f.value(0), 1);
    EXPECT_EQ(f.string(0), u"h\u00e9llo");
    // How many ticks the transfer spans depends on timing, so only a lower bound can be checked.
    EXPECT_GE(f.value(1), 1) << "condition 1 held while it ran";
    std::vector<LoopbackRequest> seen = server.requests();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].method, "GET");
    EXPECT_EQ(seen[0].path, "/a?x=1");
    EXPECT_EQ(seen[0].header("Content-Type"), "");
}

TEST(WebRequest, FormFieldsMakeOnePostAndTheNextRequestIsAGet) {
    LoopbackServer server([](const LoopbackRequest& r) { return httpReply(200, r.method); });
    DeviceFrame f({{FETCHER, GET}},
                  fetchProgram({field(u"a", u"1"), field(u"b", u"first"), field(u"b", u"x y"), fetch(server.url("/form"))}));
    ASSERT_NE(f.run, nullptr);
    CRunGet* get = f.kind<CRunGet>();
    ASSERT_NE(get, nullptr);
    // The request is still under way here: starting it already took the fields and reset the
    // object, which is why the later startRequest goes out as a GET.
    EXPECT_FALSE(get->usePost);
    EXPECT_TRUE(get->postData.empty());
    ASSERT_TRUE(settle(f));
    EXPECT_EQ(f.string(0), u"POST");
    get->startRequest(asciiToText(server.url("/again")));
    ASSERT_TRUE(settle(f));
    EXPECT_EQ(f.string(0), u"GET");
    std::vector<LoopbackRequest> seen = server.requests();
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].method, "POST");
    // The second value given for b replaced the first. The length is 3 for a=1, 1 for the
    // ampersand and 7 for b=x%20y, 11 in all.
    EXPECT_EQ(seen[0].body, "a=1&b=x%20y");
    EXPECT_EQ(seen[0].header("Content-Length"), "11");
    EXPECT_EQ(seen[0].header("Content-Type"), "application/x-www-form-urlencoded");
    EXPECT_EQ(seen[1].method, "GET");
    EXPECT_TRUE(seen[1].body.empty());
}

TEST(WebRequest, FormNamesGoAsTheyStandAndOtherCharactersBecomeQuestionMarks) {
    CRunGet get;
    get.setField(u"n&m", u"a+b");
    get.setField(u"caf\u00e9", u"\u00e9");
    // Only values are percent-encoded: the plus becomes %2B and é its two UTF-8 bytes, while the
    // ampersand in the first name stays and é in the second turns into one question mark.
    EXPECT_EQ(get.formBody(), "n&m=a%2Bb&caf?=%C3%A9");
}

TEST(WebRequest, EachResponseCompletesWithItsOwnBody) {
    // A redirect's body is dropped; a page that is not found completes with its page; content that
    // is not UTF-8 reads as nothing.
    LoopbackServer server([](const LoopbackRequest& r) {
        if (r.path == "/moved") return httpReply(302, "moved away", "Location: /final\r\n");
        if (r.path == "/final") return httpReply(200, "arrived");
        if (r.path == "/bytes") return httpReply(200, "\xFF\xFE ok");
        return httpReply(404, "not here");
    });
    struct Case {
        const char* path;
        std::u16string content;
        int32_t status;
    };
    const Case cases[] = {{"/moved", u"arrived", 200}, {"/missing", u"not here", 404}, {"/bytes", u"", 200}};
    // A new frame for each case starts the counters again, so value 0 counts that case's
    // completion alone.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        DeviceFrame f({{FETCHER, GET}}, fetchProgram({fetch(server.url(c.path))}));
        ASSERT_NE(f.run, nullptr);
        ASSERT_TRUE(settle(f));
        EXPECT_EQ(f.value(0), 1);
        EXPECT_EQ(f.string(0), c.content);
        CRunGet* get = f.kind<CRunGet>();
        ASSERT_NE(get, nullptr);
        EXPECT_EQ(get->receivedData.status(), c.status);
    }
}

TEST(WebRequest, ATransferCutShortRaisesNothingAndKeepsWhatArrived) {
    LoopbackServer server([](const LoopbackRequest&) {
        // The header promises 100 bytes and only the 7 of "partial" follow. The request still
        // stops being pending, so settle succeeds although no completion is raised.
        return std::string("HTTP/1.1 200 OK\r\nContent-Length: 100\r\nConnection: close\r\n\r\npartial");
    });
    LogCapture log;
    DeviceFrame f({{FETCHER, GET}}, fetchProgram({fetch(server.url("/cut"))}));
    ASSERT_NE(f.run, nullptr);
    ASSERT_TRUE(settle(f));
    EXPECT_EQ(f.value(0), 0);
    CRunGet* get = f.kind<CRunGet>();
    ASSERT_NE(get, nullptr);
    EXPECT_EQ(get->content(), u"partial");
    EXPECT_TRUE(log.contains("Web request failed"));
}

TEST(WebRequest, AddressesThatAreNotFetchedStartNothing) {
    LoopbackServer server([](const LoopbackRequest&) { return httpReply(200, "x"); });
    struct Case {
        std::u16string address;
        const char* logged;
    };
    // The first address points at the live server, so only its last character keeps it from being
    // fetched. The last has an accepted scheme but no host, and is logged like a foreign scheme.
    const Case cases[] = {
        {asciiToText(server.url("/caf")) + u"\u00e9", "not ASCII"},
        {u"file:///etc/passwd", "only http and https"},
        {u"ftp://127.0.0.1/x", "only http and https"},
        {u"http://", "only http and https"},
    };
    for (const Case& c : cases) {
        LogCapture log;
        DeviceFrame f({{FETCHER, GET}}, fetchProgram({}));
        ASSERT_NE(f.run, nullptr);
        CRunGet* get = f.kind<CRunGet>();
        ASSERT_NE(get, nullptr);
        get->startRequest(c.address);
        EXPECT_FALSE(get->getPending);
        EXPECT_EQ(get->conn, 0u);
        EXPECT_TRUE(log.contains(c.logged)) << textToUtf8(c.address);
        // A completion raised by the refused start would be counted in this tick.
        f.tick();
        EXPECT_EQ(f.value(0), 0);
    }
    EXPECT_TRUE(server.requests().empty());
}

TEST(WebRequest, AnAddressIsEscapedAndAPercentSignKept) {
    LoopbackServer server([](const LoopbackRequest&) { return httpReply(200, "x"); });
    DeviceFrame f({{FETCHER, GET}}, fetchProgram({fetch(server.url("/a b\"c?q=%41|{}"))}));
    ASSERT_NE(f.run, nullptr);
    ASSERT_TRUE(settle(f));
    ASSERT_EQ(server.requests().size(), 1u);
    // The space, quote, bar and braces are escaped, while %41 is neither decoded to A nor escaped
    // again to %2541.
    EXPECT_EQ(server.requests()[0].path, "/a%20b%22c?q=%41%7C%7B%7D");
}

TEST(WebRequest, DestructionWhileARequestRunsTakesItOutOfTheService) {
    LoopbackServer server([](const LoopbackRequest&) { return std::string(); }, std::chrono::seconds(3));
    DeviceFrame f({{FETCHER, GET}}, fetchProgram({fetch(server.url("/slow"))}));
    ASSERT_NE(f.run, nullptr);
    CRunGet* get = f.kind<CRunGet>();
    ASSERT_NE(get, nullptr);
    platform::NetworkService& service = platform::NetworkService::shared();
    // Waits until the server has the request, so that the destruction below meets a transfer truly
    // in progress. No tick runs meanwhile.
    for (int i = 0; i < 1000 && server.requests().empty(); i++) {
        service.wait(5);
        service.poll();
    }
    ASSERT_EQ(server.requests().size(), 1u);
    // The count covers the whole shared service, so this also needs earlier tests to have left
    // nothing running.
    EXPECT_EQ(service.running(), 1u);
    // The object is gone after the next tick, so get must not be used beyond this line.
    f.run->destroy_Add(get->ho->hoNumber);
    f.tick();
    EXPECT_EQ(f.kind<CRunGet>(), nullptr);
    EXPECT_EQ(service.running(), 0u);
    // Polling once more would bring out a late callback for the destroyed object.
    service.poll();
    f.tick();
    EXPECT_EQ(f.value(0), 0);
}

TEST(WebRequest, UrlEncodingKeepsOnlyTheUnreservedCharacters) {
    struct Case {
        std::u16string text;
        std::u16string encoded;
    };
    const Case cases[] = {
        {u"a&b", u"a%26b"},
        {u"'", u"%27"},
        {u"Az09-._~", u"Az09-._~"},
        {u":/?#[]@!$&'()*+,;= ", u"%3A%2F%3F%23%5B%5D%40%21%24%26%27%28%29%2A%2B%2C%3B%3D%20"},
        {u"\u00e9\u20ac", u"%C3%A9%E2%82%AC"},
        {u"", u""},
    };
    EventProgramWriter w = programWriter();
    // Case k writes string k, and the check below reads it back by the same index.
    for (size_t k = 0; k < std::size(cases); k++)
        w.event({always()}, {setString(static_cast<int>(k), own(GET, FETCHER, 1, {ExpressionWriter().string16(cases[k].text)}))});
    DeviceFrame f({{FETCHER, GET}}, w);
    ASSERT_NE(f.run, nullptr);
    for (size_t k = 0; k < std::size(cases); k++) EXPECT_EQ(f.string(static_cast<int>(k)), cases[k].encoded) << k;
}

TEST(WebRequest, TheReplyStartsAfreshAtEachStatusLineAndOnlyWellFormedUtf8IsText) {
    platform::WebReply reply;
    reply.bodyChunk("before any status");
    reply.headerLine("HTTP/1.1 100 Continue\r\n");
    // Data that came before the first status line must not show up in the body.
    EXPECT_EQ(reply.body(), "");
    reply.headerLine("HTTP/1.1 301 Moved");
    reply.headerLine("Location: /x");
    reply.bodyChunk("redirect page");
    reply.headerLine("HTTP/2 200");
    reply.headerLine("HTTP/1.1 nonsense");  // a header that only looks like a status line
    // The line still begins a new response, but with no number to read the status falls to 0
    // instead of keeping 200.
    EXPECT_EQ(reply.status(), 0);
    reply.headerLine("HTTP/1.1 204 No Content");
    reply.bodyChunk("a");
    reply.bodyChunk("");
    reply.bodyChunk("bc");
    EXPECT_EQ(reply.body(), "abc");
    EXPECT_EQ(reply.status(), 204);
    // The five are 100, 301, 200, the line without a number, and 204.
    EXPECT_EQ(reply.responses(), 5);

    struct Case {
        std::string bytes;
        bool utf8;
    };
    // The refused sequences are, in order, two overlong forms of the slash, the surrogate U+D800,
    // U+110000 just past the last code point, a character cut short and a lone continuation byte.
    // The last case needs its explicit length, since a plain literal would end at the zero byte.
    const Case cases[] = {
        {"plain", true},           {"\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80", true},
        {"\xC0\xAF", false},       {"\xE0\x80\xAF", false},
        {"\xED\xA0\x80", false},   {"\xF4\x90\x80\x80", false},
        {"\xE2\x82", false},       {"\x80", false},
        {std::string("a\0b", 3), true},
    };
    for (const Case& c : cases) EXPECT_EQ(platform::isUtf8(c.bytes), c.utf8) << c.bytes.size();
}

}  // namespace
}  // namespace devicetest
