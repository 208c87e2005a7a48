/*
 * Pins the conversions between raw input and usable values: body bytes to UTF-8 by content type,
 * JSON values to text, text to integers and times, and exceptions to messages. Each test feeds
 * literals to free functions, so the tests share no state and need no order. On bad input
 * decodeBody throws, while the integer and time parsers return an empty result.
 */
#include "core/errors.h"
#include "core/iso_time.h"
#include "core/panel_json.h"
#include "services/http.h"
#include "services/xtream_api.h"
#include "services/xtream_decode.h"

#include <gtest/gtest.h>

TEST(TextForm, NumbersKeepTheirKind) {
    struct Case {
        const char* json;
        const char* text;
    };
    // A JSON string and a number with the same digits read alike, but a fraction or exponent makes
    // a number floating: 8080.0 keeps its .0 and 1e3 becomes 1000.0.
    const Case cases[] = {
        {"8080", "8080"}, {"\"8080\"", "8080"}, {"8080.0", "8080.0"}, {"7.5", "7.5"},      {"true", "true"},
        {"-3", "-3"},     {"1e3", "1000.0"},    {"0.1", "0.1"},       {"[1, 2]", "[1,2]"},
    };
    for (const auto& c : cases) {
        panel_json::Document doc(c.json);
        EXPECT_EQ(panel_json::textForm(doc.root()), c.text) << c.json;
    }
}

TEST(TextForm, IntegerParsing) {
    EXPECT_EQ(panel_json::parseInteger("123"), 123);
    EXPECT_EQ(panel_json::parseInteger("-7"), -7);
    // The whole text must be an integer: 12.0 fails despite its whole value, and twenty nines do
    // not fit in 64 bits.
    for (const char* bad : {"12.0", "", "abc", "12a", "99999999999999999999"})
        EXPECT_FALSE(panel_json::parseInteger(bad)) << bad;
}

TEST(Charset, DecodesStrictlyByContentType) {
    // A lone 0xE9 is a full letter in Latin-1 but an unfinished sequence in UTF-8, so the content
    // type decides between text and a throw.
    const QByteArray latin("caf\xe9");
    EXPECT_EQ(decodeBody(latin, "text/plain"), "caf\xc3\xa9");
    EXPECT_EQ(decodeBody(latin, ""), "caf\xc3\xa9");
    EXPECT_EQ(decodeBody(latin, "application/json; charset=ISO-8859-1"), "caf\xc3\xa9");
    EXPECT_THROW(decodeBody(latin, "application/json"), OrvException);
    EXPECT_THROW(decodeBody(latin, "text/html; charset=utf-8"), OrvException);
    EXPECT_EQ(decodeBody("caf\xc3\xa9", "application/json"), "caf\xc3\xa9");
    // Byte 0x80 is the euro sign in windows-1252 but a control character in Latin-1, which tells
    // the two charsets apart.
    EXPECT_EQ(decodeBody("\x80", "application/json; charset=windows-1252"), "\xe2\x82\xac");
    EXPECT_EQ(decodeBody(latin, "application/json; charset=no-such-charset"), "caf\xc3\xa9");
}

// Panel answers read as UTF-8 are checked in place; every other body goes through decodeBody. The
// two paths must pick the same charset for any header, odd white space included.
TEST(Charset, InPlaceUtf8ReadingFollowsDecodeBody) {
    const QByteArray body("[\"caf\xc3\xa9\"]");
    for (const char* type :
         {"application/json", " application/json ", "\vapplication/json", "\fapplication/json",
          "application/json;\vcharset=latin1", "text/html; charset=\"UTF-8\"",
          "application/json; charset=\"\"", "text/plain", "application/json; charset=utf-8\r"}) {
        const panel_json::Document decoded(decodeBody(body, type));
        EXPECT_EQ(panel_json::textForm(xtream_decode::parseBody(body, type)),
                  panel_json::textForm(decoded.root()))
            << type;
    }
}

TEST(IsoTime, RoundTripAndZones) {
    // The text form carries no zone, and text without one is read back as local time, so the round
    // trip holds.
    const QDateTime local(QDate(2024, 3, 9), QTime(7, 5, 0, 250), Qt::LocalTime);
    EXPECT_EQ(isoText(local), "2024-03-09T07:05:00.250");
    EXPECT_EQ(parseIsoTime(isoText(local)), local);
    auto utc = parseIsoTime("2024-03-09 07:05:00Z");
    ASSERT_TRUE(utc);
    EXPECT_EQ(utc->timeSpec(), Qt::UTC);
    EXPECT_EQ(utc->time(), QTime(7, 5));
    EXPECT_EQ(parseIsoTime("2024-03-09T09:05:00+02:00")->toUTC().time(), QTime(7, 5));
    EXPECT_FALSE(parseIsoTime("yesterday"));
    EXPECT_FALSE(parseIsoTime("2024-13-01T00:00:00"));
}

TEST(Errors, TextForms) {
    EXPECT_EQ(errorText(OrvException("Server returned 404")), "Exception: Server returned 404");
    EXPECT_EQ(errorText(NetworkException("Connection refused")), "Connection refused");
    // Repeated prefixes all go, not just the first.
    EXPECT_EQ(stripExceptionPrefix("Exception: Exception: x"), "x");
}
