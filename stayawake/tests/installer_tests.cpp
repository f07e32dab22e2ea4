// The installer's whole run against the stand-in machine.
#include "stayawake/Installer.h"
#include "stayawake/tests/FakeSystem.h"
#include "stayawake/tests/TestSupport.h"
#include <gtest/gtest.h>
#include <cstring>

namespace {

// Tests compare the whole string, so every space and line break in it must match the box exactly.
const wchar_t kDenied[] = L"Access denied, \n\nplease run Stayawake.exe as a system administrator";

// Each test gets a fresh machine in SetUp. The fixture's AlertCapture lives as long as the test,
// so boxes from every run in a test body land in alerts.boxes.
class Machine : public ::testing::Test {
protected:
    void SetUp() override { InstallFreshMachine(registry, power); }

    // The tests expect 0 after a run that ends with the scheme in place. They expect 1 when the
    // user lacks the write right or the scheme cannot be made.
    int Run() { return RunInstaller(power, registry); }

    // Every key the run must open up: the four named keys and the subkeys of both
    // PowerPolicies keys as they are now.
    std::vector<std::wstring> TargetKeys() {
        // Subkeys are listed at call time, so a call made after a run includes the scheme key that
        // the run created.
        std::vector<std::wstring> keys = {kFakeMachineGlobal, kFakeMachinePolicies, kFakeUserGlobal, kFakeUserPolicies};
        for (const std::wstring& parent : {kFakeMachinePolicies, kFakeUserPolicies})
            for (const std::wstring& name : registry.SubkeyNames(parent))
                keys.push_back(parent + L"\\" + name);
        return keys;
    }

    std::vector<Grant> GrantsAt(const std::wstring& path) {
        FakeRegistry::Key* key = registry.Find(path);
        EXPECT_NE(key, nullptr) << Narrow(path);
        // A missing key fails the test through EXPECT_NE, but an empty list is returned instead of
        // dereferencing null.
        return key ? GrantsOf(PSECURITY_DESCRIPTOR(key->security.data())) : std::vector<Grant>{};
    }

    void ExpectOpened(const std::wstring& path) {
        EXPECT_EQ(GrantsAt(path), OpenedKeyGrants()) << Narrow(path);
        // The last security write must carry only DACL_SECURITY_INFORMATION, so the key's owner,
        // group and SACL are left as they were.
        EXPECT_EQ(registry.Find(path)->lastWhat, SECURITY_INFORMATION(DACL_SECURITY_INFORMATION)) << Narrow(path);
    }

    void ExpectUntouched(const std::wstring& path) {
        FakeRegistry::Key* key = registry.Find(path);
        ASSERT_NE(key, nullptr) << Narrow(path);
        EXPECT_EQ(key->securityWrites, 0) << Narrow(path);
        // This relies on the fresh keys' descriptor not already being the opened one; otherwise an
        // untouched key would look opened.
        EXPECT_NE(GrantsAt(path), OpenedKeyGrants()) << Narrow(path);
    }

    void ExpectOneBox(const std::wstring& text) {
        // ASSERT stops the check here on a wrong count, so the indexed reads below never run past
        // the vector.
        ASSERT_EQ(alerts.boxes.size(), 1u);
        EXPECT_EQ(alerts.boxes[0].text, text);
        EXPECT_EQ(alerts.boxes[0].caption, L"PowerCfg");
        EXPECT_EQ(alerts.boxes[0].type, UINT(MB_ICONWARNING));
        EXPECT_EQ(alerts.boxes[0].owner, nullptr);
    }

    FakeRegistry registry;
    // Declared after registry because it keeps a pointer to it, and members are constructed in
    // declaration order.
    FakePower power{&registry};
    AlertCapture alerts;
};

TEST_F(Machine, FirstRunAddsTheSchemeAfterTheLastAndOpensEveryKey) {
    EXPECT_EQ(Run(), 0);
    EXPECT_TRUE(alerts.boxes.empty());

    // Schemes 0 to 5 of the fresh machine do not carry the name, so there is exactly one write, at
    // 6: one past the highest index 5.
    ASSERT_EQ(power.writes, 1);
    ASSERT_EQ(power.schemes.count(6), 1u);
    const FakePower::Scheme& made = power.schemes[6];
    EXPECT_EQ(made.name, L"Travo, Always On");
    EXPECT_EQ(made.description,
              L"Power scheme for Travo car computer system. Keep monitor always on and never enter standby mode");
    // The current policies with the monitor and idle timeouts off, everything else as it was.
    POWER_POLICY expected = power.current;
    expected.user.IdleTimeoutAc = expected.user.IdleTimeoutDc = 0;
    expected.user.VideoTimeoutAc = expected.user.VideoTimeoutDc = 0;
    EXPECT_EQ(std::memcmp(&made.policy, &expected, sizeof(expected)), 0);
    // The spindown timeout keeps the value 3600 from the fake's current policies; only idle and
    // video timeouts are zeroed.
    EXPECT_EQ(made.policy.user.SpindownTimeoutAc, 3600u);
    for (UINT i = 0; i < 6; ++i) EXPECT_NE(power.schemes[i].name, L"Travo, Always On");

    // The new scheme's own machine key is among the subkeys that were opened up.
    std::vector<std::wstring> keys = TargetKeys();
    // Four named keys, seven machine scheme subkeys (0 to 6, the new one included) and six user
    // ones. Scheme 6 has a machine key because FakePower writes one into the registry it was
    // given.
    ASSERT_EQ(keys.size(), 4u + 7u + 6u);
    for (const std::wstring& key : keys) ExpectOpened(key);
    // Each target key is opened once, and each time with KEY_ALL_ACCESS.
    for (REGSAM access : registry.RequestedAccess()) EXPECT_EQ(access, REGSAM(KEY_ALL_ACCESS));
    EXPECT_EQ(registry.RequestedAccess().size(), keys.size());
    // Every key the run opened has been closed again.
    EXPECT_EQ(registry.OpenHandles(), 2u);  // only the two predefined roots
}

// The point of the run: the ordinary user, who may only read the keys of a fresh machine,
// opens every power-policy key to read and to write it, the way programs open keys.
TEST_F(Machine, AfterTheRunAPlainUserOpensEveryKeyToReadAndToWrite) {
    TestTokens tokens;
    ASSERT_NE(tokens.usersOnly, nullptr) << "no restricted token: error " << GetLastError();
    std::vector<std::wstring> keys = TargetKeys();
    // Checked before the run, so the successes below show the run's effect and not a lenient
    // model.
    EXPECT_EQ(registry.OpenKeyAs(tokens.usersOnly, keys[0], KEY_WRITE), ERROR_ACCESS_DENIED);  // the model refuses

    ASSERT_EQ(Run(), 0);
    keys = TargetKeys();
    for (const std::wstring& key : keys)
        for (REGSAM access : {REGSAM(KEY_READ), REGSAM(KEY_WRITE)})
            EXPECT_EQ(registry.OpenKeyAs(tokens.usersOnly, key, access), ERROR_SUCCESS)
                << Narrow(key) << " access 0x" << std::hex << access;
    // Still no control over the keys themselves.
    for (const std::wstring& key : keys)
        EXPECT_EQ(registry.OpenKeyAs(tokens.usersOnly, key, WRITE_DAC), ERROR_ACCESS_DENIED) << Narrow(key);
}

TEST_F(Machine, SecondRunAddsNothingAndRewritesTheSecurity) {
    ASSERT_EQ(Run(), 0);
    FakePower::Scheme first = power.schemes[6];
    // Someone tightens the keys again between the runs.
    std::vector<BYTE> tightened = registry.AddKey(L"HKLM\\Unrelated").security;
    for (const std::wstring& key : TargetKeys()) registry.Find(key)->security = tightened;

    EXPECT_EQ(Run(), 0);
    EXPECT_TRUE(alerts.boxes.empty());
    // The count stays at 1 from the first run, because the second run finds the scheme by name and
    // writes no other.
    EXPECT_EQ(power.writes, 1);
    EXPECT_EQ(power.schemes.size(), 7u);
    EXPECT_EQ(power.schemes[6].name, first.name);
    EXPECT_EQ(std::memcmp(&power.schemes[6].policy, &first.policy, sizeof(POWER_POLICY)), 0);
    for (const std::wstring& key : TargetKeys()) {
        ExpectOpened(key);
        // One security write per key per run.
        EXPECT_EQ(registry.Find(key)->securityWrites, 2) << Narrow(key);
    }
}

// The match is exact and case-sensitive. A different case or a trailing space counts as no match,
// and a new scheme is written at 6.
TEST_F(Machine, OnlyTheExactNameIsTheScheme) {
    struct Case {
        const wchar_t* name;
        int writes;
    } cases[] = {
        {L"Travo, Always On", 0},
        {L"Travo, always on", 1},
        {L"Travo, Always On ", 1},
    };
    for (const Case& c : cases) {
        // Each case needs its own machine, so a FreshMachine is built here instead of using the
        // fixture's.
        FreshMachine m;
        FakeRegistry& fresh = m.registry;
        FakePower& freshPower = m.power;
        freshPower.schemes[3].name = c.name;
        EXPECT_EQ(RunInstaller(freshPower, fresh), 0);
        EXPECT_EQ(freshPower.writes, c.writes) << Narrow(c.name);
        // The renamed scheme 3 is never overwritten.
        EXPECT_EQ(freshPower.schemes[3].name, c.name);
        if (c.writes) {
            EXPECT_EQ(freshPower.schemes[6].name, L"Travo, Always On");
        }
    }
    EXPECT_TRUE(alerts.boxes.empty());
}

TEST_F(Machine, SchemesInRegistryOrderDoNotHideTheHighestIndex) {
    // Subkeys "10" and "11" come before "2": the last scheme enumerated is 9.
    for (UINT i = 6; i < 12; ++i) power.AddScheme(i, L"Custom " + std::to_wstring(i));
    // The run must use the largest index over all schemes, 11, and write at 12. Taking the last
    // one enumerated, 9, plus one would land on 10 and replace Custom 10.
    EXPECT_EQ(Run(), 0);
    EXPECT_EQ(power.writes, 1);
    EXPECT_EQ(power.schemes[12].name, L"Travo, Always On");
    EXPECT_EQ(power.schemes[10].name, L"Custom 10");
}

TEST_F(Machine, UserWithoutTheWriteRightGetsOneBoxAndNothingChanges) {
    // Without the write right the run ends with 1 before touching schemes or keys: no write and no
    // key opened.
    power.userMayWrite = false;
    EXPECT_EQ(Run(), 1);
    ExpectOneBox(kDenied);
    EXPECT_EQ(power.writes, 0);
    EXPECT_EQ(power.schemes.size(), 6u);
    for (const std::wstring& key : TargetKeys()) ExpectUntouched(key);
    EXPECT_TRUE(registry.RequestedAccess().empty());
}

TEST_F(Machine, DeniedSubkeyEnumerationShowsTheBoxAndGoesOn) {
    // Only index 2 of the machine PowerPolicies enumeration is refused. One box appears, and the
    // run goes on to index 3 and to the other keys.
    registry.Find(kFakeMachinePolicies)->deniedEnumIndexes = {2};
    EXPECT_EQ(Run(), 0);
    ExpectOneBox(kDenied);
    std::vector<std::wstring> machine = registry.SubkeyNames(kFakeMachinePolicies);
    ASSERT_EQ(machine.size(), 7u);
    for (size_t i = 0; i < machine.size(); ++i) {
        std::wstring path = kFakeMachinePolicies + L"\\" + machine[i];
        if (i == 2)
            ExpectUntouched(path);
        else
            ExpectOpened(path);
    }
    for (const std::wstring& name : registry.SubkeyNames(kFakeUserPolicies))
        ExpectOpened(kFakeUserPolicies + L"\\" + name);
    ExpectOpened(kFakeUserGlobal);
}

TEST_F(Machine, AnEnumerationThatFailsAtEveryIndexStillEnds) {
    // A key deleted under the run, or a handle that may not enumerate, never reports the end.
    registry.Find(kFakeMachinePolicies)->enumError = ERROR_KEY_DELETED;
    registry.Find(kFakeUserPolicies)->enumError = ERROR_ACCESS_DENIED;
    EXPECT_EQ(Run(), 0);
    ASSERT_FALSE(alerts.boxes.empty());
    EXPECT_LE(alerts.boxes.size(), 10u);
    for (const CapturedAlert& box : alerts.boxes) EXPECT_EQ(box.text, kDenied);
    // The named keys are still opened even though their subkeys could not be listed.
    ExpectOpened(kFakeMachinePolicies);
    ExpectOpened(kFakeUserGlobal);
    ExpectOpened(kFakeUserPolicies);
    // Handles opened for the failing enumerations are closed as well.
    EXPECT_EQ(registry.OpenHandles(), 2u);
}

TEST_F(Machine, KeysThatCannotBeOpenedOrNamedAreSkippedQuietly) {
    FakeRegistry sparse;
    FakePower sparsePower(&sparse);
    sparse.AddKey(kFakeMachinePolicies);  // no GlobalPowerPolicy keys, no HKU PowerPolicies key
    for (UINT i = 0; i < 3; ++i) sparsePower.AddScheme(i, L"Scheme " + std::to_wstring(i));
    // A subkey that refuses to open is skipped without a box, and its security is never written.
    sparse.Find(kFakeMachinePolicies + L"\\1")->denyOpen = true;
    // Longer than the 20-character name buffer: that entry is passed over.
    std::wstring longName = kFakeMachinePolicies + L"\\20CharactersAndMore!";
    sparse.AddKey(longName);

    EXPECT_EQ(RunInstaller(sparsePower, sparse), 0);
    EXPECT_TRUE(alerts.boxes.empty());
    // Schemes 0 to 2 give a highest index of 2, so the new scheme is 3.
    EXPECT_EQ(sparsePower.schemes[3].name, L"Travo, Always On");
    // Find is dereferenced without a check, so this lambda is used only on keys known to exist.
    auto grants = [&](const std::wstring& p) { return GrantsOf(PSECURITY_DESCRIPTOR(sparse.Find(p)->security.data())); };
    EXPECT_EQ(grants(kFakeMachinePolicies), OpenedKeyGrants());
    for (const wchar_t* name : {L"\\0", L"\\2", L"\\3"})
        EXPECT_EQ(grants(kFakeMachinePolicies + name), OpenedKeyGrants()) << Narrow(name);
    EXPECT_EQ(sparse.Find(kFakeMachinePolicies + L"\\1")->securityWrites, 0);
    EXPECT_EQ(sparse.Find(longName)->securityWrites, 0);
    // Every handle opened for this registry is closed again.
    EXPECT_EQ(sparse.OpenHandles(), 2u);
}

TEST_F(Machine, FailingEnumerationShowsTheBoxAndTheSchemeIsStillCreated) {
    struct Case {
        int failsAfter;
        DWORD error;
        const wchar_t* text;
    } cases[] = {
        {0, 0x15, L"Create powerscheme failed\n\nExitcode 0x15"},
        {3, ERROR_FILE_NOT_FOUND, L"Create powerscheme failed\n\nExitcode 0x2"},
    };
    // Each failing enumeration shows one box with the error in hex after "Exitcode": 0x15 as
    // given, and ERROR_FILE_NOT_FOUND as 0x2. The run still ends with 0.
    for (const Case& c : cases) {
        FreshMachine m;
        FakeRegistry& fresh = m.registry;
        FakePower& freshPower = m.power;
        freshPower.enumFailsAfter = c.failsAfter;
        freshPower.enumError = c.error;
        // alerts outlives each case, so its boxes are cleared so that ExpectOneBox counts only
        // this case's.
        alerts.boxes.clear();
        EXPECT_EQ(RunInstaller(freshPower, fresh), 0);
        ExpectOneBox(c.text);
        // Schemes the enumeration never reached are stepped over, not replaced.
        EXPECT_EQ(freshPower.writes, 1);
        EXPECT_EQ(freshPower.schemes.size(), 7u);
        EXPECT_EQ(freshPower.schemes[6].name, L"Travo, Always On");
        // "Always On" is close to the exact name but is not it, and the scheme keeps that name.
        EXPECT_EQ(freshPower.schemes[3].name, L"Always On");
        EXPECT_EQ(GrantsOf(PSECURITY_DESCRIPTOR(fresh.Find(kFakeUserGlobal)->security.data())), OpenedKeyGrants());
    }
}

TEST_F(Machine, SchemeThatCannotBeMadeEndsWithCodeOneAndKeysUnchanged) {
    struct Case {
        bool currentFails;
        bool writeFails;
        DWORD error;
        const wchar_t* text;
    } cases[] = {
        {false, true, 0x78, L"Create powerscheme failed\n\nExitcode 0x78"},
        {true, false, 0x1F, L"Create powerscheme failed\n\nExitcode 0x1F"},
    };
    for (const Case& c : cases) {
        FreshMachine m;
        FakeRegistry& fresh = m.registry;
        FakePower& freshPower = m.power;
        freshPower.currentFails = c.currentFails;
        freshPower.currentError = c.error;
        freshPower.writeFails = c.writeFails;
        freshPower.writeError = c.error;
        alerts.boxes.clear();
        // A failure to read the current policies or to write the scheme ends the run with 1 before
        // any key is opened. The box shows that call's error in upper-case hex, e.g. 0x1F.
        EXPECT_EQ(RunInstaller(freshPower, fresh), 1);
        ExpectOneBox(c.text);
        EXPECT_EQ(freshPower.schemes.size(), 6u);
        EXPECT_TRUE(fresh.RequestedAccess().empty());
    }
}

TEST_F(Machine, DescriptorThatCannotBeBuiltLeavesTheKeysAndEndsWithZero) {
    struct Case {
        bool initFails;
        DWORD error;
        const wchar_t* text;
    } cases[] = {
        {true, 0x57, L"InitializeSecurityDescriptor failed\n\nExitcode 0x57"},
        {false, 0x539, L"SetSecurityDescriptorDacl failed\n\nExitcode 0x539"},
    };
    for (const Case& c : cases) {
        FreshMachine m;
        FakeRegistry& fresh = m.registry;
        FakePower& freshPower = m.power;
        fresh.initFails = c.initFails;
        // Exactly one of the two descriptor calls fails in each case.
        fresh.daclFails = !c.initFails;
        fresh.initError = fresh.daclError = c.error;
        alerts.boxes.clear();
        // The exit code stays 0 because the scheme was already written; only the key changes are
        // given up.
        EXPECT_EQ(RunInstaller(freshPower, fresh), 0);
        ExpectOneBox(c.text);
        EXPECT_EQ(freshPower.schemes[6].name, L"Travo, Always On");  // the scheme came first
        EXPECT_TRUE(fresh.RequestedAccess().empty());
    }
}

// With a null or foreign context (check not 12), the callback answers FALSE and records nothing.
// Otherwise it answers TRUE, notes the index of the exact name and keeps the highest index seen.
TEST(SchemeCallback, StopsForAForeignContextAndRecordsTheRest) {
    wchar_t travo[] = L"Travo, Always On";
    wchar_t other[] = L"Presentation";
    EXPECT_FALSE(OnPowerScheme(4, sizeof(travo), travo, 0, nullptr, nullptr, 0));

    SchemeSearch foreign;
    foreign.check = 11;
    EXPECT_FALSE(OnPowerScheme(4, sizeof(travo), travo, 0, nullptr, nullptr, reinterpret_cast<LPARAM>(&foreign)));
    // -1 and 0 are the values SchemeSearch starts with, left untouched.
    EXPECT_EQ(foreign.foundIndex, -1);
    EXPECT_EQ(foreign.highestIndex, 0u);

    SchemeSearch search;
    // A fresh SchemeSearch carries 12, the check value the callback accepts.
    EXPECT_EQ(search.check, 12);
    LPARAM context = reinterpret_cast<LPARAM>(&search);
    EXPECT_TRUE(OnPowerScheme(10, sizeof(other), other, 0, nullptr, nullptr, context));
    EXPECT_TRUE(OnPowerScheme(7, sizeof(travo), travo, 0, nullptr, nullptr, context));
    EXPECT_TRUE(OnPowerScheme(2, sizeof(other), other, 0, nullptr, nullptr, context));
    EXPECT_EQ(search.foundIndex, 7);
    // Indexes 10, 7 and 2, in that order, give a highest index of 10 even though 2 came last.
    EXPECT_EQ(search.highestIndex, 10u);
}

}  // namespace
