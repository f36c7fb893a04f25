#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "platform/net/Url.h"

using vk::Url;

namespace {

struct EncodeCase {
    std::string plain;
    std::string encoded;
};

const std::vector<EncodeCase> formCases = {
    {"", ""},
    {"AZaz09-._~", "AZaz09-._~"},
    {"a b", "a%20b"},
    {"1+1", "1%2B1"},
    {"a&b", "a%26b"},
    {"k=v", "k%3Dv"},
    {"/?#%:@", "%2F%3F%23%25%3A%40"},
    {"中文", "%E4%B8%AD%E6%96%87"},
    {"反馈: ok!", "%E5%8F%8D%E9%A6%88%3A%20ok%21"},
    {std::string("a\0b", 3), "a%00b"},
    {"\xff", "%FF"},
};

} // namespace

TEST(UrlFormEncoding, KeepsUnreservedAndEscapesEveryOtherByteInUpperCaseHex) {
    for (const auto& c : formCases) {
        EXPECT_EQ(Url::formEncode(c.plain), c.encoded) << "for " << c.plain;
        EXPECT_EQ(Url::percentDecode(c.encoded), c.plain) << "round trip of " << c.plain;
    }
}

TEST(UrlFormEncoding, BodyJoinsEncodedPairsWithAmpersands) {
    EXPECT_EQ(Url::formBody({}), "");
    EXPECT_EQ(Url::formBody({{"OS", "IOS"}}), "OS=IOS");
    EXPECT_EQ(Url::formBody({{"Content", "a&b=c+d"}, {"名字", "张 三"}, {"UserID", "-1"}}),
              "Content=a%26b%3Dc%2Bd&%E5%90%8D%E5%AD%97=%E5%BC%A0%20%E4%B8%89&UserID=-1");
}

TEST(UrlFormEncoding, DecodingLeavesMalformedEscapesAndPlusAlone) {
    const std::vector<EncodeCase> cases = {
        {"%41%62", "Ab"}, {"%4", "%4"}, {"100%", "100%"}, {"%zz", "%zz"}, {"%%41", "%A"}, {"a+b", "a+b"},
    };
    for (const auto& c : cases) EXPECT_EQ(Url::percentDecode(c.plain), c.encoded) << "for " << c.plain;
}

TEST(UrlEscaping, QueryAllowedKeepsAddressPunctuationAndEscapesTheRest) {
    const std::vector<EncodeCase> cases = {
        {"http://h:10080/h5/rw?UserId=7&OS=IOS", "http://h:10080/h5/rw?UserId=7&OS=IOS"},
        {"http://h/帮助 页?q=中", "http://h/%E5%B8%AE%E5%8A%A9%20%E9%A1%B5?q=%E4%B8%AD"},
        {"http://h/a%20b", "http://h/a%2520b"},  // an escaped address is escaped again
        {"http://h/p#top", "http://h/p#top"},  // the fragment names the place on the page
        {"http://h/mall?item=%E4%B8%AD#list", "http://h/mall?item=%25E4%25B8%25AD#list"},
        {"http://[::1]:8080/h5/ad?id=3#top", "http://[::1]:8080/h5/ad?id=3#top"},
        {"!#$&'()*+,-./:;=?@[]_~", "!#$&'()*+,-./:;=?@[]_~"},
        {"\"<>\\^`{|} 中", "%22%3C%3E%5C%5E%60%7B%7C%7D%20%E4%B8%AD"},
    };
    for (const auto& c : cases) EXPECT_EQ(Url::escapeQueryAllowed(c.plain), c.encoded) << "for " << c.plain;
    EXPECT_TRUE(Url::parse(Url::escapeQueryAllowed("http://h/帮助 页?q=中")).has_value());
    auto withFragment = Url::parse(Url::escapeQueryAllowed("http://h/帮助?q=中#第二节"));
    ASSERT_TRUE(withFragment.has_value());
    EXPECT_EQ(withFragment->query(), "q=%E4%B8%AD");
    EXPECT_EQ(withFragment->fragment(), "%E7%AC%AC%E4%BA%8C%E8%8A%82");
}

TEST(UrlParsing, SplitsAddressesIntoTheirParts) {
    struct Case {
        std::string text, scheme, host;
        int port;
        std::string path, query, fragment;
    };
    const std::vector<Case> cases = {
        {"http://example.com", "http", "example.com", 80, "/", "", ""},
        {"HTTPS://Example.com/a/b?x=1&y=%20#frag", "https", "Example.com", 443, "/a/b", "x=1&y=%20", "frag"},
        {"http://10.0.0.1:10080/Api/Login.aspx", "http", "10.0.0.1", 10080, "/Api/Login.aspx", "", ""},
        {"http://[::1]:8080/x", "http", "[::1]", 8080, "/x", "", ""},
        {"http://h/a/../b?", "http", "h", 80, "/a/../b", "", ""},
        {"alipayvkr://safepay/?resultStatus=9000", "alipayvkr", "safepay", 0, "/", "resultStatus=9000", ""},
    };
    for (const auto& c : cases) {
        auto url = Url::parse(c.text);
        ASSERT_TRUE(url.has_value()) << c.text;
        EXPECT_EQ(url->scheme(), c.scheme) << c.text;
        EXPECT_EQ(url->host(), c.host) << c.text;
        EXPECT_EQ(url->port(), c.port) << c.text;
        EXPECT_EQ(url->path(), c.path) << c.text;
        EXPECT_EQ(url->query(), c.query) << c.text;
        EXPECT_EQ(url->fragment(), c.fragment) << c.text;
        EXPECT_EQ(url->text(), c.text);
    }
}

TEST(UrlParsing, RejectsTextThatDoesNotFormAnAddress) {
    const std::vector<std::string> bad = {
        "", "not a url", "example.com/path", "/relative/path", "http://", "http://host:99999/",
        "http://host:port/", "http://h/a b", "http://h/中文", "http://h/\"quoted\"", "http://h/\t",
    };
    for (const auto& text : bad) EXPECT_FALSE(Url::parse(text).has_value()) << text;
}

TEST(UrlParsing, OriginsCompareSchemeHostAndPortWithDefaultPortsFilledIn) {
    struct Case {
        const char* a;
        const char* b;
        bool same;
    };
    const Case cases[] = {
        {"http://svc.example/a", "http://svc.example:80/b?c=1", true},
        {"https://svc.example/a", "https://SVC.example:443/", true},
        {"http://svc.example:10080/a", "http://svc.example:10080/h5", true},
        {"http://svc.example:10080/a", "http://svc.example:10081/a", false},
        {"http://svc.example/a", "https://svc.example/a", false},
        {"http://svc.example:443/a", "https://svc.example/a", false},
        {"http://svc.example/a", "http://svc.example.evil.test/a", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.a) + " / " + c.b);
        auto a = Url::parse(c.a), b = Url::parse(c.b);
        ASSERT_TRUE(a && b);
        EXPECT_EQ(a->sameOrigin(*b), c.same);
        EXPECT_EQ(b->sameOrigin(*a), c.same);
    }
}

TEST(UrlParsing, UserInformationBeforeTheHostIsSeen) {
    struct Case {
        const char* text;
        bool userInfo;
    };
    const Case cases[] = {
        {"http://svc.example/a@b", false},
        {"http://svc.example/?to=a@b", false},
        {"http://svc.example/#a@b", false},
        {"http://user@svc.example/", true},
        {"http://user:secret@svc.example:8080/", true},
        {"http://@svc.example/", true},
        {"http://svc.example@evil.test/", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        auto url = Url::parse(c.text);
        ASSERT_TRUE(url);
        EXPECT_EQ(url->hasUserInfo(), c.userInfo);
    }
}
