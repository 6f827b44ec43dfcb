/*
 * Tests the cpuid functions three ways. Pure helpers are checked on fixed inputs. A simulated
 * processor is installed through SetBackend by a fixture that serves a map of levels, where absent
 * levels answer zeros, and restores the real backend in TearDown. On x86-64 the real processor's
 * answers are compared with the first block of /proc/cpuinfo and with timing and priority checks.
 */
#include <qel/base/cpuid/cpuid.h>
#include <qel/base/cpuid/cpuid_internal.h>

#include <sys/resource.h>

#include <fstream>
#include <map>
#include <thread>

#include <gtest/gtest.h>

using namespace QEL_cpuid;
namespace internal = QEL_cpuid::internal;

namespace {

// Fails when f returns normally and checks the message of an EQELCpuIdError; any other exception
// escapes to gtest and fails the test.
void ExpectError(const std::function<void()>& f, const std::string& text) {
  try {
    f();
    ADD_FAILURE() << "no error, expected: " << text;
  } catch (const EQELCpuIdError& e) {
    EXPECT_EQ(e.Message(), text);
  }
}

uint32_t Pack(const char* four) {
  uint32_t r = 0;
  // The inverse of RegisterBytes: four[0] ends up in the lowest byte, so Pack("Genu") reads back
  // as "Genu".
  for (int i = 3; i >= 0; --i) r = r << 8 | static_cast<unsigned char>(four[i]);
  return r;
}

// A simulated processor, restored to the real one at the end of each test.
class SimulatedCpu : public ::testing::Test {
 protected:
  void Install(std::map<uint32_t, internal::TRegisters> levels, bool supported = true) {
    levels_ = std::move(levels);
    // The lambda reads levels_ through this at call time, so each Install replaces the answers.
    // TearDown resets the backend before the fixture, and its map, are destroyed.
    internal::SetBackend({supported, [this](uint32_t level) {
                            auto it = levels_.find(level);
                            return it == levels_.end() ? internal::TRegisters{} : it->second;
                          }});
  }
  void TearDown() override { internal::SetBackend({}); }
  std::map<uint32_t, internal::TRegisters> levels_;
};

// The 48 name bytes spread over levels 80000002h..80000004h.
void PutName(std::map<uint32_t, internal::TRegisters>& levels, const std::string& name48) {
  for (uint32_t l = 0; l < 3; ++l) {
    // name48 must hold at least 48 bytes; each level takes 16 of them, in EAX, EBX, ECX, EDX
    // order.
    const char* p = name48.data() + 16 * l;
    levels[0x80000002u + l] = {Pack(p), Pack(p + 4), Pack(p + 8), Pack(p + 12)};
  }
}

}  // namespace

TEST(CpuId, SignatureFields) {
  // 0x000306A9 gives stepping 9, model 0xA, family 6 and extended model 3, so the display model is
  // (3 << 4) + 10 = 58.
  TCPUSignature s = DecodeSignature(0x000306A9);
  EXPECT_EQ(s.Stepping, 9);
  EXPECT_EQ(s.Model, 10);
  EXPECT_EQ(s.Family, 6);
  EXPECT_EQ(s.Type, 0);
  EXPECT_EQ(s.ExModel, 3);
  EXPECT_EQ(s.ExFamily, 0);
  EXPECT_EQ(DisplayModel(s), 58);
  EXPECT_EQ(DisplayFamily(s), 6);
  s = DecodeSignature(0x00A20F12);  // a family-15 part with an extended family
  // Family 15 plus extended family 0x0A gives 25.
  EXPECT_EQ(DisplayFamily(s), 25);
  EXPECT_EQ(DisplayModel(s), 0x21);
  s = DecodeSignature(0x00001F00);
  // Bits 12 and 13 of 0x1F00 hold type 1.
  EXPECT_EQ(s.Type, 1);
  EXPECT_EQ(DecodeSignature(0).Family, 0);
}

TEST(CpuId, MarketNameIsTrimmed) {
  std::string padded = "      Example(R) CPU 9000 @ 3.00GHz";
  padded.resize(48, '\0');
  EXPECT_EQ(MarketNameFromBytes(padded), "Example(R) CPU 9000 @ 3.00GHz");
  std::string bad = "Name\x01with control";
  bad.resize(48, '\0');
  EXPECT_EQ(MarketNameFromBytes(bad), "unknown");
  EXPECT_EQ(MarketNameFromBytes(std::string(48, '\0')), "");
}

TEST_F(SimulatedCpu, AnswersFromTheRegisters) {
  std::map<uint32_t, internal::TRegisters> levels;
  // The registers are listed as EAX, EBX, ECX, EDX, so EDX holds "ineI" and ECX "ntel". The vendor
  // reads EBX, EDX, ECX, giving "GenuineIntel". EAX 1 is the highest standard level.
  levels[0] = {1, Pack("Genu"), Pack("ntel"), Pack("ineI")};
  levels[1] = {0x000306A9, 0x00100805, 0xABCDEF01, 0x80000011};
  levels[0x80000000u] = {0x80000004u, 0, 0, 0};
  levels[0x80000001u] = {0, 0, 0, 0x80000000u};
  std::string name = "  Simulated CPU  ";
  name.resize(48, '\0');
  PutName(levels, name);
  Install(levels);
  EXPECT_TRUE(CPU_IDSupport());
  EXPECT_EQ(CPU_VendorString(), "GenuineIntel");
  EXPECT_EQ(CPU_MarketName(), "Simulated CPU");
  EXPECT_EQ(CPU_Signature(), 0x000306A9u);
  EXPECT_EQ(CPU_Model(), 10);
  EXPECT_EQ(CPU_ExModel(), 3);
  EXPECT_EQ(CPU_Stepping(), 9);
  EXPECT_FALSE(CPU_OverDrive());
  // 0x00100805 & 0xFF = 5.
  EXPECT_EQ(CPU_BrandID(), 5);
  EXPECT_EQ(CPU_FeatureSet(), 0x80000011u);
  EXPECT_EQ(CPU_ExtendedFeatureSet(), 0x80000000u);
  // The number is EAX, EDX, ECX of level 1, in that order.
  EXPECT_EQ(CPU_SerialNumber(), "000306A980000011ABCDEF01");

  // A vendor with a zero byte in it has fewer than 12 characters.
  levels[0] = {1, Pack("Genu"), Pack("n\0\0\0"), Pack("ineI")};
  Install(levels);
  EXPECT_EQ(CPU_VendorString(), "Unknown");
}

TEST_F(SimulatedCpu, LevelsBeyondTheHighestAreRefused) {
  std::map<uint32_t, internal::TRegisters> levels;
  // EAX 0 makes level 0 the highest standard level, so the vendor still answers but level 1 is
  // refused.
  levels[0] = {0, Pack("Auth"), Pack("cAMD"), Pack("enti")};  // level 0 only
  levels[0x80000000u] = {0x80000001u, 0, 0, 0};
  Install(levels);
  EXPECT_EQ(CPU_VendorString(), "AuthenticAMD");
  ExpectError([] { CPU_Signature(); }, "CPUID: execution level not supported");
  // The name needs levels up to 0x80000004, beyond the reported 0x80000001.
  ExpectError([] { CPU_MarketName(); }, "CPUID: execution level not supported");
  EXPECT_NO_THROW(CPU_ExtendedFeatureSet());
  // A processor without extended levels reports something below 80000000h.
  levels[0x80000000u] = {0x00000001u, 0, 0, 0};
  Install(levels);
  ExpectError([] { CPU_ExtendedFeatureSet(); }, "CPUID: execution level not supported");
}

TEST_F(SimulatedCpu, WithoutCpuIdOnlyTheOthersAnswer) {
  // A Registers function is installed, so its false Supported flag takes effect.
  Install({}, false);
  EXPECT_FALSE(CPU_IDSupport());
  const std::string text = "Cannot acquire CPU information (CPUID not supported)";
  ExpectError([] { CPU_VendorString(); }, text);
  ExpectError([] { CPU_MarketName(); }, text);
  ExpectError([] { CPU_Signature(); }, text);
  ExpectError([] { CPU_Family(); }, text);
  ExpectError([] { CPU_FeatureSet(); }, text);
  ExpectError([] { CPU_SerialNumber(); }, text);
  EXPECT_GE(CPU_Count(), 1);
  EXPECT_FALSE(CPU_FDIVBugPresent());
  EXPECT_EQ(CPU_Speed(0), 0);
}

TEST(CpuId, FeatureNamesAndTheLastBit) {
  EXPECT_STREQ(CPUFeatureNames[cpuft_fpu], "Floating Point Unit");
  EXPECT_STREQ(CPUFeatureNames[cpuft_simd2], "SSE2 (WNI) instructions");
  // Index cpuft_3dnow is bit 31 of the standard flags, whose description differs from the enum
  // name.
  EXPECT_STREQ(CPUFeatureNames[cpuft_3dnow], "Pending Break Enable");
}

TEST(CpuId, RealProcessorAgreesWithTheSystem) {
  EXPECT_EQ(CPU_Count(), int32_t(std::thread::hardware_concurrency()));
  EXPECT_FALSE(CPU_FDIVBugPresent());
#if defined(__x86_64__)
  ASSERT_TRUE(CPU_IDSupport());
  std::ifstream info("/proc/cpuinfo");
  std::map<std::string, std::string> first;
  // Reads only the first processor block, which ends at the first empty line.
  for (std::string line; std::getline(info, line) && !line.empty();) {
    auto colon = line.find(':');
    if (colon == std::string::npos) continue;
    // Blanks and tabs before the colon are trimmed off the key, and the value starts two
    // characters after it.
    std::string key = line.substr(0, line.find_last_not_of(" \t", colon - 1) + 1);
    first[key] = colon + 2 <= line.size() ? line.substr(colon + 2) : "";
  }
  if (first.empty()) GTEST_SKIP() << "no /proc/cpuinfo";
  EXPECT_EQ(CPU_VendorString(), first["vendor_id"]);
  // The system may show a name of its own (virtual machines do), so only
  // the form of ours is checked.
  EXPECT_EQ(CPU_MarketName(), MarketNameFromBytes(CPU_MarketName()));
  TCPUSignature s = DecodeSignature(CPU_Signature());
  EXPECT_EQ(std::to_string(DisplayFamily(s)), first["cpu family"]);
  EXPECT_EQ(std::to_string(DisplayModel(s)), first["model"]);
  EXPECT_EQ(std::to_string(s.Stepping), first["stepping"]);
  EXPECT_TRUE(CPU_FeatureSet() & (1u << cpuft_tsc));

  // The clock: plausible, and measured without touching the priority.
  const int before = getpriority(PRIO_PROCESS, 0);
  const double mhz = CPU_Speed(20);
  EXPECT_EQ(getpriority(PRIO_PROCESS, 0), before);
  EXPECT_GT(mhz, 100);
  EXPECT_LT(mhz, 20000);
  EXPECT_EQ(CPU_Speed(0), 0);
#endif
}
