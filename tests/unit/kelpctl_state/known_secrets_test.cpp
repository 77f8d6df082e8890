#include "state/known_secrets.h"

#include <gtest/gtest.h>

namespace kelp::test {
namespace {

using state::isSecretKey;
using state::KnownSecrets;

TEST(KnownSecrets, AreMaskedInEveryForm) {
    KnownSecrets secrets;
    secrets.add("pa\"ss\twd");
    secrets.add("abcdef");
    secrets.add("abcd");
    EXPECT_EQ(secrets.masked("x pa\"ss\twd y"), "x *** y");
    EXPECT_EQ(secrets.masked("{\"a\": \"pa\\\"ss\\twd\"}"), "{\"a\": \"***\"}");
    EXPECT_EQ(secrets.masked("abcdefabcd, ***"), "******, ***");
    EXPECT_EQ(secrets.masked("nothing"), "nothing");
}

TEST(KnownSecrets, ShortTextsAreNone) {
    KnownSecrets secrets;
    secrets.add("");
    secrets.add("a");
    EXPECT_EQ(secrets.masked("a banana"), "a banana");
}

TEST(KnownSecrets, HashesKeysAndTokensAreMaskedWithoutBeingKnown) {
    const KnownSecrets secrets;
    EXPECT_EQ(secrets.masked("hash $argon2id$v=19$m=8,t=1,p=1$c2FsdA$aGFzaA next"),
              "hash $argon2*** next");
    EXPECT_EQ(secrets.masked("Authorization: Bearer 0123abcd\n"), "Authorization: Bearer ***\n");
    EXPECT_EQ(secrets.masked("-----BEGIN PRIVATE KEY-----\nMIIE\nabc=\n-----END PRIVATE KEY-----"),
              "-----BEGIN PRIVATE KEY-----***-----END PRIVATE KEY-----***");
    EXPECT_EQ(secrets.masked("Bearer "), "Bearer ***");
}

TEST(KnownSecrets, KeysOfFilesWithSecretsAreNoSecretKeys) {
    EXPECT_TRUE(isSecretKey("agent.FTP_Password"));
    EXPECT_TRUE(isSecretKey("snmp.community"));
    EXPECT_FALSE(isSecretKey("snmp.communities_file"));
    EXPECT_FALSE(isSecretKey("tls.key_password_file"));
    EXPECT_FALSE(isSecretKey("security.hash_passes"));
}

}  // namespace
}  // namespace kelp::test
