#pragma once

// Tests of certificate trust: two self-signed certificates for 127.0.0.1 made once for the suite
// (`first`, which a test's panel starts with, and `second`, the one it changes to), and no
// certificate trusted when each test starts.
#include "services/tls_trust.h"
#include "support/tls_server.h"

#include <gtest/gtest.h>

class CertificateFixture : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        first = new TestCertificate(makeSelfSignedCertificate());
        second = new TestCertificate(makeSelfSignedCertificate());
    }
    static void TearDownTestSuite() {
        delete first;
        delete second;
        first = second = nullptr;
    }
    void SetUp() override { trusted_certificates::clear(); }

    static inline TestCertificate* first = nullptr;
    static inline TestCertificate* second = nullptr;
};
