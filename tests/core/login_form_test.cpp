// The login form's rules, through the object the login screen binds to.
#include "screens/login_form.h"

#include <gtest/gtest.h>

namespace {

QVariantMap portal(const char* name, const char* address) {
    return {{QStringLiteral("name"), QString::fromUtf8(name)},
            {QStringLiteral("address"), QString::fromUtf8(address)}};
}

} // namespace

// The username is trimmed, the password sent exactly as typed; blank fields, a form that may not
// connect and a portal without an address send nothing.
TEST(LoginForm, WhatConnectSends) {
    struct Case {
        const char* what;
        const char* username;
        const char* password;
        bool connecting = false;
        bool configLoading = false;
        int portals = 1;
        const char* sentUser = nullptr; // nothing sent when null
        const char* sentPassword = nullptr;
    };
    const Case cases[] = {
        {"trailing space in password", "alice", "secret ", false, false, 1, "alice", "secret "},
        {"spaces around both", "  bob\t", " pw  ", false, false, 1, "bob", " pw  "},
        {"password of spaces", "dave", "  ", false, false, 1, "dave", "  "},
        {"blank username", "   ", "pw"},
        {"empty password", "carol", ""},
        {"connecting", "u", "p", true},
        {"configuration loading", "u", "p", false, true},
        {"no portal", "u", "p", false, false, 0},
    };
    for (const Case& c : cases) {
        LoginForm form;
        QVariantList portals;
        for (int i = 0; i < c.portals; ++i)
            portals.push_back(portal("Main", "http://127.0.0.1:7001"));
        form.setPortals(portals);
        form.setConnecting(c.connecting);
        form.setConfigLoading(c.configLoading);
        EXPECT_EQ(form.canConnect(), !c.connecting && !c.configLoading && c.portals > 0) << c.what;
        const QVariantMap sent =
            form.connectRequest(QString::fromUtf8(c.username), QString::fromUtf8(c.password));
        if (!c.sentUser) {
            EXPECT_TRUE(sent.isEmpty()) << c.what;
            continue;
        }
        EXPECT_EQ(sent.value("username").toString(), QString::fromUtf8(c.sentUser)) << c.what;
        EXPECT_EQ(sent.value("password").toString(), QString::fromUtf8(c.sentPassword)) << c.what;
        EXPECT_EQ(sent.value("address").toString(), QStringLiteral("http://127.0.0.1:7001")) << c.what;
        EXPECT_EQ(sent.value("portalName").toString(), QStringLiteral("Main")) << c.what;
    }
}

// The chosen portal: a stored position beyond the end after a configuration change means the last
// one; an unnamed portal is listed by its position; a portal without an address sends nothing.
TEST(LoginForm, WhichPortal) {
    LoginForm form;
    form.setPortals({portal("One", "http://a"), portal("", "http://b"), portal("Three", "http://c")});
    form.setSelectedPortal(2);
    EXPECT_EQ(form.chosenPortal(), 2);
    EXPECT_EQ(form.connectRequest("u", "p").value("portalName").toString(), QStringLiteral("Three"));
    EXPECT_EQ(form.portalLabel(form.portals().at(1), 1), QStringLiteral("Portal 2"));
    EXPECT_EQ(form.portalLabel(form.portals().at(0), 0), QStringLiteral("One"));

    form.setPortals({portal("One", "http://a"), portal("Two", "http://b")});
    EXPECT_EQ(form.chosenPortal(), 1);
    EXPECT_EQ(form.connectRequest("u", "p").value("address").toString(), QStringLiteral("http://b"));
    form.setSelectedPortal(-3);
    EXPECT_EQ(form.chosenPortal(), 0);

    form.setPortals({portal("Empty", "")});
    EXPECT_TRUE(form.connectRequest("u", "p").isEmpty());
}

// A saved source: nothing while a connect runs; a locked one asks for its password, which is sent
// only when typed and not while connecting.
TEST(LoginForm, SavedSourceGuards) {
    LoginForm form;
    EXPECT_EQ(form.savedChoice(false), LoginForm::ConnectSaved);
    EXPECT_EQ(form.savedChoice(true), LoginForm::AskPassword);
    EXPECT_TRUE(form.mayUnlock(" p "));
    EXPECT_FALSE(form.mayUnlock(""));
    form.setConnecting(true);
    EXPECT_EQ(form.savedChoice(false), LoginForm::DoNothing);
    EXPECT_EQ(form.savedChoice(true), LoginForm::DoNothing);
    EXPECT_FALSE(form.mayUnlock("p"));
}
