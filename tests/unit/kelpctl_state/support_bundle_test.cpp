#include "state/support_bundle.h"

#include <SQLiteCpp/SQLiteCpp.h>
#include <gmock/gmock.h>

#include <stdexcept>

#include "state/archive_reader.h"
#include "state_fixture.h"

namespace kelp::test {
namespace {

using admin::Json;
using ::testing::Contains;
using ::testing::HasSubstr;
using ::testing::Key;
using ::testing::Not;

const std::vector<std::string> kPlanted = {
    "plantedcommunity7", "plantedsnmpauth7",  "plantedsnmppriv7", "plantedtoken7",
    "plantedaudit7key7", "plantedkeyphrase7", "MIIplantedkey7",   "plantedhash7"};

/// A state with secrets in each place that has some, and a trace that repeats them all.
class SupportBundle : public StateTest {
  protected:
    SupportBundle() {
        makeState("x");
        writeSecret(inState("audit.key"), "kelp-audit-key 1\nplantedaudit7key7\n");
        writeSecret(inState("admin.token"), "plantedtoken7\n");
        writeSecret(folder_ / "communities", "plantedcommunity7 10.0.0.0/8\n");
        writeSecret(folder_ / "users", "trapper SHA-256 plantedsnmpauth7 AES plantedsnmppriv7\n");
        writeSecret(folder_ / "phrase", "plantedkeyphrase7\n");
        // secrets are masked even where the host would refuse the file
        std::filesystem::permissions(folder_ / "communities", std::filesystem::perms::all);
        std::filesystem::create_symlink(folder_ / "installed.pem", folder_ / "cert.pem");
        writeSecret(folder_ / "installed.pem",
                    "-----BEGIN PRIVATE KEY-----\nMIIplantedkey7\n-----END PRIVATE KEY-----\n");
        folder_.write("trace.log", "a line of the trace\n" + everySecret() + "the last line\n");
        configure("[trace]\nsinks = [\"file\"]\nfile = \"" + (folder_ / "trace.log").string() +
                  "\"\n[snmp]\ncommunities_file = \"" + (folder_ / "communities").string() +
                  "\"\nusers_file = \"" + (folder_ / "users").string() +
                  "\"\n[tls]\nkey_password_file = \"" + (folder_ / "phrase").string() +
                  "\"\ncertificate = \"" + (folder_ / "cert.pem").string() + "\"\n");
    }

    static std::string everySecret() {
        std::string text;
        for (const std::string& each : kPlanted)
            text += (each == "plantedhash7" ? "$argon2id$v=19$" : "") + each + "\n";
        return text;
    }
    /// Collect, and return the files of the archive by name.
    std::map<std::string, std::string> collect(std::function<Json(const std::string&, bool&)> ask) {
        const state::Manifest manifest = state::collectSupport(
            state::configuredLayout(), archive(), state::Existing::IsRefused, {std::move(ask)});
        leftOut_ = manifest.leftOut;
        std::map<std::string, std::string> files;
        state::ArchiveReader reader(archive());
        while (const auto entry = reader.next())
            reader.read([&](std::string_view octets) { files[entry->name] += octets; });
        return files;
    }
    static void expectNoSecrets(const std::map<std::string, std::string>& files) {
        for (const auto& [name, content] : files) {
            for (const std::string& each : kPlanted)
                EXPECT_THAT(content, Not(HasSubstr(each))) << name;
        }
    }

    std::vector<std::string> leftOut_;
};

TEST_F(SupportBundle, HasTheAnswersOfTheHostWithoutSecrets) {
    const auto files = collect([](const std::string& path, bool&) -> Json {
        if (path == "/naming")
            throw std::runtime_error("refused because of plantedtoken7");
        if (path == "/config")
            return {{"settings",
                     {{{"key", "agent.FTP_Password"}, {"value", "unknownsecret"}},
                      {{"key", "ems.name"}, {"value", "Kelp/EMS"}}}}};
        return {{"answer", path}, {"said", everySecret()}};
    });
    expectNoSecrets(files);
    EXPECT_THAT(files.at("status.json"), HasSubstr("/status"));
    EXPECT_THAT(files.at("sessions.json"), HasSubstr("/sessions"));
    EXPECT_THAT(files, Not(Contains(Key("naming.json"))));
    EXPECT_THAT(leftOut_, Contains("naming.json: refused because of ***"));
    EXPECT_THAT(files.at("configuration.json"), Not(HasSubstr("unknownsecret")));
    EXPECT_THAT(files.at("configuration.json"), HasSubstr("Kelp/EMS"));
    EXPECT_THAT(files.at("trace.log"), HasSubstr("a line of the trace\n"));
    EXPECT_THAT(files.at("trace.log"), HasSubstr("the last line\n"));
    EXPECT_THAT(files.at("README.txt"), HasSubstr("The host answered"));
}

TEST_F(SupportBundle, HasWhatIsInFilesWhenTheHostDoesNotRun) {
    SQLite::Database(inState("sessions.db").string(), SQLite::OPEN_READWRITE)
        .exec(
            "CREATE TABLE session (number INTEGER, user TEXT); "
            "INSERT INTO session VALUES (7, 'alice')");
    int questions = 0;
    const auto files = collect([&](const std::string&, bool& isRunning) -> Json {
        ++questions;
        isRunning = false;
        throw std::runtime_error("no answer came");
    });
    EXPECT_EQ(questions, 1);
    expectNoSecrets(files);
    EXPECT_THAT(files.at("README.txt"), HasSubstr("The host does not run"));
    EXPECT_THAT(files.at("sessions-ended.json"), HasSubstr("alice"));
    EXPECT_THAT(files.at("configuration-of-file.json"), HasSubstr("snmp.communities_file"));
    EXPECT_THAT(files.at("files.json"), HasSubstr("users.db"));
    EXPECT_THAT(files.at("files.json"), HasSubstr("communities"));
    EXPECT_THAT(files.at("disks.json"), HasSubstr("free"));
    EXPECT_THAT(files.at("machine.json"), HasSubstr("fs/file-max"));
    EXPECT_THAT(leftOut_, Contains("version.json: no answer came"));
}

}  // namespace
}  // namespace kelp::test
