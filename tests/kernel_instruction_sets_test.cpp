// SPDX-License-Identifier: BSD-3-Clause
// Every kernel of a tuned row uses only instructions that the row's features guarantee: an AMD
// K10 runs the Nehalem kernels of the SSE2 rows and has no SSE4.1, a Sandy Bridge has AVX but
// not AVX2, and a machine that has every instruction set cannot notice one that slipped in. The
// code is read from the internal library with objdump; the rows come from the dispatch tables.
#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <string_view>

#include "base/target.h"
#include "library/dispatch.h"
#include "library/dispatch_tables.h"
#include "tests/support/command.h"
#include "tests/support/pattern.h"

namespace {

#ifdef ZEVRA_SANITIZERS
constexpr bool sanitized = true;
#else
constexpr bool sanitized = false;
#endif
// The library is built with the tests' optimisation level; a Debug build vectorises nothing, and
// neither does a build for size (MinSizeRel).
#if defined(__OPTIMIZE__) && !defined(__OPTIMIZE_SIZE__)
constexpr bool optimizedForSpeed = true;
#else
constexpr bool optimizedForSpeed = false;
#endif

using namespace zevra::features;
using zevra::test::Pattern;

std::string run(const std::string& command)
{
    return zevra::test::commandOutput(command);
}

struct Instruction {
    std::string text; // mnemonic and operands, without the symbols that objdump names addresses by
    bool evex;        // encoded with the EVEX prefix of AVX-512
    const std::vector<Instruction>* callee = nullptr; // the function a direct call or jump enters
};

// An EVEX-encoded instruction starts with the byte 0x62, after at most an address-size or a
// segment prefix; in 64-bit mode 0x62 means nothing else. Its mnemonic alone does not always
// show it: VPADDD on ymm0 to ymm15 reads the same in either encoding.
bool evexEncoded(const std::string& bytes)
{
    std::istringstream in(bytes);
    for (std::string byte; in >> byte;)
        if (byte != "67" && byte != "2e" && byte != "3e" && byte != "26" && byte != "36" && byte != "64" && byte != "65")
            return byte == "62";
    return false;
}

// Each instruction of every function of the internal library, by the function's demangled name
// without its parameter list; a direct call or jump to the start of another function of the same
// object (one with internal linkage, which a kernel may call) leads to that function's
// instructions.
const std::map<std::string, std::vector<Instruction>>& disassembly()
{
    static const std::map<std::string, std::vector<Instruction>> functions = [] {
        std::map<std::string, std::vector<Instruction>> result;
        std::istringstream text(run("objdump -d --insn-width=15 -C " ZEVRA_INTERNAL_LIBRARY_PATH));
        const Pattern object(R"(^(\S+):\s+file format )"), start(R"(^([0-9a-f]+) <(([^(>]|\(anonymous namespace\))+)[(>])");
        const Pattern instruction(R"(^\s+[0-9a-f]+:\t([0-9a-f ]+)\t(.*)$)"), target(R"(^((call|j[a-z]+)\s+([0-9a-f]+)) <)");
        // Functions by object and start address, and the calls and jumps to resolve once all
        // are read (a function's instructions move while it grows; the map's values do not).
        struct Target {
            std::vector<Instruction>* function;
            std::size_t index;
            std::string start;
        };
        std::map<std::string, std::vector<Instruction>*> starts;
        std::vector<Target> targets;
        const auto key = [](const std::string& file, std::string address) {
            return file + ":" + address.erase(0, address.find_first_not_of('0'));
        };
        std::string currentObject;
        int objects = 0;
        std::vector<Instruction>* current = nullptr;
        for (std::string line; std::getline(text, line);) {
            if (const auto file = object.search(line)) {
                // Objects of one name from several folders: the archive's order tells them apart.
                currentObject = std::to_string(++objects) + " " + std::string((*file)[1]);
                current = nullptr;
            } else if (const auto function = start.search(line)) {
                // Functions of one name in several objects (internal ones) are kept apart.
                std::string name = (*function)[2];
                if (result.count(name))
                    name += " in " + currentObject;
                current = &result[name];
                starts[key(currentObject, (*function)[1])] = current;
            } else if (current) {
                if (const auto decoded = instruction.search(line)) {
                    // Without objdump's comment of a RIP-relative operand's symbol, whose name
                    // (a template argument in braces, say) is no part of the instruction.
                    std::string text = std::string((*decoded)[2]).substr(0, std::string((*decoded)[2]).find(" #"));
                    if (const auto jump = target.search(text)) {
                        targets.push_back({current, current->size(), key(currentObject, (*jump)[3])});
                        text = (*jump)[1];
                    }
                    current->push_back({text, evexEncoded((*decoded)[1])});
                }
            }
        }
        for (const Target& target : targets) {
            const auto callee = starts.find(target.start);
            if (callee != starts.end() && callee->second != target.function)
                (*target.function)[target.index].callee = callee->second;
        }
        return result;
    }();
    return functions;
}

// The instructions of a function and of every function that it enters by a direct call or jump,
// each once.
void reachable(const std::vector<Instruction>& function, std::set<const std::vector<Instruction>*>& seen,
               std::vector<const Instruction*>& into)
{
    if (!seen.insert(&function).second)
        return;
    for (const Instruction& instruction : function) {
        into.push_back(&instruction);
        if (instruction.callee)
            reachable(*instruction.callee, seen, into);
    }
}

// The mark of AVX-512's F, CD, DQ, BW and VL subsets in featuresNeeded's masks: a bit that no
// SIMD feature uses, allowed to the rows that require the extension feature AVX512.
constexpr uint64_t avx512Subsets = 1ull << 63;

// The instruction set an instruction needs beyond x86-64 with SSE and SSE2, which every x86-64
// processor has, as a SIMD feature mask; ~0 for sets that no row may require (AVX-512's later
// subsets and the other VEX extensions, and the scalar extensions BMI, LZCNT, POPCNT and MOVBE,
// since no row requires an ISA feature). VEX-encoded forms of the SSE instructions come with AVX; their
// integer forms on 256-bit registers, and the lane-crossing permutes and broadcasts from
// registers, with AVX2.
uint64_t featuresNeeded(const Instruction& instruction)
{
    static const Pattern sse3(R"(^(addsubp[sd]|h(add|sub)p[sd]|lddqu|movddup|movs[hl]dup)\b)");
    static const Pattern ssse3(R"(^(pabs[bwd]|palignr|ph(add|sub)(w|d|sw)|pmaddubsw|pmulhrsw|pshufb|psign[bwd])\b)");
    static const Pattern sse41(
        R"(^(blendv?p[sd]|dpp[sd]|extractps|insertps|movntdqa|mpsadbw|packusdw|pblendvb|pblendw|pcmpeqq|pextr[bdq]|pinsr[bdq]|)"
        R"(p(max|min)(sb|sd|ud|uw)|pmov[sz]x\w+|pmuldq|pmulld|ptest|round[ps][sd]|phminposuw)\b)");
    static const Pattern sse42(R"(^(pcmp[ei]str[im]|pcmpgtq|crc32\w*)\b)");
    static const Pattern fma3(R"(^vf(n?m(add|sub)|maddsub|msubadd)(132|213|231))");
    static const Pattern fma4(R"(^vf(n?m(add|sub)|maddsub|msubadd)(ps|pd|ss|sd)\b)");
    // AVX's own integer-looking instructions on ymm registers, before the AVX2 rule takes them.
    static const Pattern avxOnYmm(R"(^(vptest|vpermilp[sd]|vperm2f128)\b)");
    static const Pattern avx2(
        R"(^(vp\S*\s.*%ymm|vperm2i128|vinserti128|vextracti128|vpbroadcast|vpermd|vpermq|vpermp[sd]|vp?gather|vpmaskmov|)"
        R"(vps[lr][la]v|vpblendd|vbroadcasts[sd]\s+%xmm|vmovntdqa\s.*%ymm))");
    static const Pattern otherVex(R"(^(vcvtph2ps|vcvtps2ph|vpdpb|vpdpw|vpmadd52|vgf2p8|vaes|vpclmulqdq|vsha))");
    static const Pattern scalarExtensions(
        R"(^(andn|bextr|blsi|blsmsk|blsr|bzhi|mulx|pdep|pext|rorx|sarx|shlx|shrx|tzcnt|lzcnt|popcnt|movbe)\b)");
    static const Pattern avx512(R"(%zmm|%k[0-7]|\{|%[xy]mm(1[6-9]|2[0-9]|3[01])\b)");
    // AVX-512 beyond F, CD, DQ, BW and VL: VBMI, VBMI2, VNNI, IFMA, BITALG, VPOPCNTDQ, GFNI, VAES,
    // VPCLMULQDQ, VP2INTERSECT, BF16, FP16. (The permutes of words, VPERMW, VPERMT2W and VPERMI2W,
    // are BW's; those of bytes VBMI's.)
    static const Pattern laterAvx512(
        R"(^(vpermb|vpermt2b|vpermi2b|vpmultishiftqb|vpcompress[bw]|vpexpand[bw]|vpshl?d|vpshrd|vpdpb|vpdpw|vpmadd52|)"
        R"(vpopcnt|vpshufbitqmb|vgf2p8|vaes|vpclmulqdq|vp2intersect|vcvtne2ps2bf16|vcvtneps2bf16|vdpbf16ps|v\w+ph\b|v\w+sh\b))");
    const std::string& text = instruction.text;
    if (otherVex.found(text) || laterAvx512.found(text) || scalarExtensions.found(text))
        return ~0ull;
    // A fused multiply-add needs FMA3 whatever its registers: no AVX-512 row may fuse either.
    if (fma3.found(text))
        return AVX | FMA3;
    if (fma4.found(text))
        return AVX | FMA4;
    if (instruction.evex || avx512.found(text))
        return AVX | AVX2 | avx512Subsets;
    if (avxOnYmm.found(text))
        return AVX;
    if (avx2.found(text))
        return AVX | AVX2;
    if (text[0] == 'v')
        return AVX;
    if (sse3.found(text))
        return SSE3;
    if (ssse3.found(text))
        return ZEV_FEATURE_MASK(zevX86SimdFeatureSSSE3);
    if (sse41.found(text))
        return SSE4_1;
    if (sse42.found(text))
        return ZEV_FEATURE_MASK(zevX86SimdFeatureSSE4_2);
    return 0;
}

uint64_t featuresNeeded(const std::string& text)
{
    return featuresNeeded(Instruction{text, false});
}

template <class Function>
void checkTunedRows(const char* exportName, zevra::DispatchTable<Function> table, int& checked)
{
    for (const zevra::DispatchEntry<Function>& row : zevra::tunedRows(table)) {
        // The kernel is the export's namesake in the namespace of its kind's generation.
        const zevra::RowKind* const kind = row.kind;
        const std::string kernel = std::string("zevra::") + kind->generation->name + "::" + exportName;
        const auto found = disassembly().find(kernel);
        if (found == disassembly().end()) {
            ADD_FAILURE() << "no code for " << kernel;
            continue;
        }
        const bool avx512 = (kind->extensionFeatures & AVX512) != 0;
        const uint64_t allowed = kind->simdFeatures | (avx512 ? avx512Subsets : 0);
        const char* const wideRegister = avx512 ? "%zmm" : "%ymm";
        bool wideLanes = false;
        std::set<const std::vector<Instruction>*> seen;
        std::vector<const Instruction*> instructions;
        reachable(found->second, seen, instructions);
        for (const Instruction* instruction : instructions) {
            EXPECT_EQ(featuresNeeded(*instruction) & ~allowed, 0u)
                << kernel << " (row " << kind->name << ") uses " << instruction->text;
            wideLanes = wideLanes || instruction->text.find(wideRegister) != std::string::npos;
        }
        // The portable loops in AVX2 and AVX-512 lanes exist for their vector loops: a build that
        // lost them would still give the right results, only no faster than the generic row.
        // (Sanitizer checks around every access keep the compiler from vectorising many of these
        // loops.) The Math functions' AVX-512 rows are written in 512-bit lanes, which no build loses.
        const bool compilerVectorised = std::string_view(exportName).starts_with("zevCore_");
        if (kind == &zevra::rows::PortableAVX2 && optimizedForSpeed && !sanitized) {
            EXPECT_TRUE(wideLanes) << kernel << " has no 256-bit vector loop";
        }
        if (kind == &zevra::rows::PortableAVX512 && (!compilerVectorised || (optimizedForSpeed && !sanitized))) {
            EXPECT_TRUE(wideLanes) << kernel << " has no 512-bit vector operation";
        }
        ++checked;
    }
}

TEST(KernelInstructionSets, EveryKernelUsesOnlyWhatItsRowRequires)
{
    int checked = 0;
#define CHECK(name, ...) checkTunedRows(#name, zevra::tables::name, checked);
    ZEVRA_COMPUTATIONAL_EXPORTS(CHECK)
#undef CHECK
    EXPECT_GE(checked, 32 + 46 + 44 + 13 + 14 + 4); // element-wise, their AVX2 and AVX-512 rows, reductions, Math, its AVX-512 rows
}

// The operands of an instruction: its text after the mnemonic, split at the commas that are not
// inside a memory operand's parentheses.
std::size_t operandCount(const std::string& instruction)
{
    const std::size_t start = instruction.find_first_of(" \t");
    if (start == std::string::npos)
        return 0;
    std::size_t count = 1, depth = 0;
    for (std::size_t i = start; i < instruction.size(); ++i) {
        const char c = instruction[i];
        depth += c == '(';
        depth -= c == ')';
        count += c == ',' && depth == 0;
    }
    return count;
}

// No machine at hand runs FMA4, so the tests run the Bulldozer kernels' FMA3 twins; the code that
// ships must be FMA4's: every function of zevra::bulldozer in the library fuses with the
// four-operand VFMADDPS, VFMADDPD and their kin, and holds no FMA3 instruction.
TEST(KernelInstructionSets, BulldozerCodeFusesWithFourOperandFma4Only)
{
    static const Pattern fma3(R"(^vf(n?m(add|sub)|maddsub|msubadd)(132|213|231))");
    static const Pattern fma4(R"(^vf(n?m(add|sub)|maddsub|msubadd)(ps|pd|ss|sd)\b)");
    std::size_t functions = 0;
    for (const auto& [name, instructions] : disassembly()) {
        if (!name.starts_with("zevra::bulldozer::"))
            continue;
        ++functions;
        int fused = 0;
        for (const Instruction& decoded : instructions) {
            const std::string& instruction = decoded.text;
            if (fma3.found(instruction))
                ADD_FAILURE() << name << " uses the FMA3 instruction " << instruction;
            if (fma4.found(instruction)) {
                EXPECT_EQ(operandCount(instruction), 4u) << name << ": " << instruction;
                ++fused;
            }
        }
        EXPECT_GT(fused, 0) << name << " has no FMA4 instruction";
    }

    std::size_t rows = 0;
#define COUNT(name, ...)                               \
    for (const auto& row : zevra::tables::name)        \
        rows += row.kind->generation == &zevra::generations::bulldozer;
    ZEVRA_COMPUTATIONAL_EXPORTS(COUNT)
#undef COUNT
    EXPECT_GT(rows, 0u);
    EXPECT_GE(functions, rows) << "fewer functions in zevra::bulldozer than Bulldozer rows";
}

// The classification itself, on instructions of every set.
TEST(KernelInstructionSets, InstructionsAreClassifiedByTheirSet)
{
    EXPECT_EQ(featuresNeeded("paddq  %xmm1,%xmm0"), 0u);
    EXPECT_EQ(featuresNeeded("mulpd  (%rsi),%xmm2"), 0u);
    EXPECT_EQ(featuresNeeded("pmuludq %xmm1,%xmm0"), 0u);
    EXPECT_EQ(featuresNeeded("imul   %rsi,%rdi"), 0u);
    EXPECT_EQ(featuresNeeded("haddpd %xmm1,%xmm0"), SSE3);
    EXPECT_EQ(featuresNeeded("pshufb %xmm1,%xmm0"), ZEV_FEATURE_MASK(zevX86SimdFeatureSSSE3));
    EXPECT_EQ(featuresNeeded("pmovzxbw (%rdi),%xmm0"), SSE4_1);
    EXPECT_EQ(featuresNeeded("pmulld (%rsi),%xmm0"), SSE4_1);
    EXPECT_EQ(featuresNeeded("pmuldq %xmm1,%xmm0"), SSE4_1);
    EXPECT_EQ(featuresNeeded("roundsd $0x9,%xmm1,%xmm0"), SSE4_1);
    EXPECT_EQ(featuresNeeded("vaddpd (%rsi),%ymm1,%ymm0"), AVX);
    EXPECT_EQ(featuresNeeded("vpmovzxbw (%rdi),%xmm0"), AVX);
    EXPECT_EQ(featuresNeeded("vpaddd %xmm2,%xmm1,%xmm0"), AVX);
    EXPECT_EQ(featuresNeeded("vxorps %ymm2,%ymm1,%ymm0"), AVX);
    EXPECT_EQ(featuresNeeded("vptest %ymm1,%ymm0"), AVX);
    EXPECT_EQ(featuresNeeded("vperm2f128 $0x20,%ymm2,%ymm1,%ymm0"), AVX);
    EXPECT_EQ(featuresNeeded("vbroadcastss (%rdi),%ymm0"), AVX);
    EXPECT_EQ(featuresNeeded("vpaddd %ymm2,%ymm1,%ymm0"), AVX | AVX2);
    EXPECT_EQ(featuresNeeded("vpmovzxbw (%rdi),%ymm0"), AVX | AVX2);
    EXPECT_EQ(featuresNeeded("vpxor  %ymm2,%ymm1,%ymm0"), AVX | AVX2);
    EXPECT_EQ(featuresNeeded("vextracti128 $0x1,%ymm0,%xmm1"), AVX | AVX2);
    EXPECT_EQ(featuresNeeded("vpbroadcastq %xmm3,%ymm4"), AVX | AVX2);
    EXPECT_EQ(featuresNeeded("vbroadcastss %xmm0,%ymm0"), AVX | AVX2);
    EXPECT_EQ(featuresNeeded("vpermq $0xd8,(%rdi),%ymm0"), AVX | AVX2);
    EXPECT_EQ(featuresNeeded("vfmaddpd %ymm3,%ymm2,%ymm1,%ymm0"), AVX | FMA4);
    EXPECT_EQ(featuresNeeded("vfmadd231pd %ymm2,%ymm1,%ymm0"), AVX | FMA3);
    EXPECT_EQ(featuresNeeded("vcvtph2ps %xmm1,%ymm0"), ~0ull);
    EXPECT_EQ(featuresNeeded("shlx   %rax,%rdi,%rdx"), ~0ull);
    EXPECT_EQ(featuresNeeded("tzcnt  %rdi,%rax"), ~0ull);
    // AVX-512: F, CD, DQ, BW and VL for the rows that require them, anything later for none.
    EXPECT_EQ(featuresNeeded("vaddpd %zmm2,%zmm1,%zmm0"), AVX | AVX2 | avx512Subsets);
    EXPECT_EQ(featuresNeeded("vpaddd %ymm18,%ymm1,%ymm0"), AVX | AVX2 | avx512Subsets);
    EXPECT_EQ(featuresNeeded("vpmullq %ymm2,%ymm1,%ymm0{%k1}"), AVX | AVX2 | avx512Subsets);
    EXPECT_EQ(featuresNeeded("vpermt2pd %zmm2,%zmm1,%zmm0"), AVX | AVX2 | avx512Subsets);
    EXPECT_EQ(featuresNeeded("vpermt2w %zmm11,%zmm6,%zmm12"), AVX | AVX2 | avx512Subsets);
    EXPECT_EQ(featuresNeeded("vpermi2w %zmm2,%zmm1,%zmm0"), AVX | AVX2 | avx512Subsets);
    EXPECT_EQ(featuresNeeded("vpermt2b %zmm2,%zmm1,%zmm0"), ~0ull);
    EXPECT_EQ(featuresNeeded("vpermi2b %zmm2,%zmm1,%zmm0"), ~0ull);
    EXPECT_EQ(featuresNeeded("vpdpbusd %zmm2,%zmm1,%zmm0"), ~0ull);
    EXPECT_EQ(featuresNeeded("vpmadd52luq %zmm2,%zmm1,%zmm0"), ~0ull);
    EXPECT_EQ(featuresNeeded("vaddph %zmm2,%zmm1,%zmm0"), ~0ull);
    EXPECT_EQ(featuresNeeded("vfmadd231pd %zmm2,%zmm1,%zmm0"), AVX | FMA3);
    EXPECT_EQ(featuresNeeded("push   %rbp"), 0u);
    // The same VPADDD encoded with VEX (C5) and with EVEX (62): only the bytes tell them apart.
    EXPECT_FALSE(evexEncoded("c5 f5 fe c2"));
    EXPECT_TRUE(evexEncoded("62 f1 75 28 fe c2"));
    EXPECT_TRUE(evexEncoded("67 62 f1 75 28 fe 04 24"));
    EXPECT_EQ(featuresNeeded(Instruction{"vpaddd %ymm2,%ymm1,%ymm0", true}), AVX | AVX2 | avx512Subsets);
    EXPECT_EQ(operandCount("vfmaddps %xmm0,-0x80(%rdx),%xmm15,%xmm0"), 4u);
    EXPECT_EQ(operandCount("vfmaddpd %xmm1,(%rax,%rdx,8),%xmm2,%xmm1"), 4u);
    EXPECT_EQ(operandCount("vfmadd231pd %ymm2,%ymm1,%ymm0"), 3u);
    EXPECT_EQ(operandCount("ret"), 0u);
}

// An inline function or template instance that a kernel's object defines out of line is a weak
// symbol, and the linker keeps one copy of it for the whole library: perhaps the copy built for
// another instruction set. Objects that define kernels may define a weak symbol only in the
// namespace of their own instruction sets (base/target.h), one and the same for all of an
// object's weak symbols: an unoptimised build leaves such copies, and only code built like them
// shares them. A weak symbol of the standard library or of any other namespace is an error.
TEST(KernelInstructionSets, KernelObjectsShareNoCodeWithOtherObjects)
{
    std::map<std::string, std::set<std::string>> weak;
    std::set<std::string> kernelObjects;
    std::istringstream symbols(run("nm -A -C --defined-only " ZEVRA_INTERNAL_LIBRARY_PATH));
    const Pattern line(R"(^[^:]+:([^:]+):[0-9a-f]* ([A-Za-z]) (.*)$)");
    std::string tuned; // every generation's namespace but that of the portable code
    for (const zevra::Generation* generation : zevra::generations::all)
        if (generation != &zevra::generations::portable)
            tuned += std::string(tuned.empty() ? "" : "|") + generation->name;
    const Pattern kernel("^zevra::(" + tuned + ")::");
    for (std::string text; std::getline(symbols, text);) {
        const auto match = line.match(text);
        if (!match)
            continue;
        const std::string &object = (*match)[1], &type = (*match)[2], &name = (*match)[3];
        if (kernel.found(name))
            kernelObjects.insert(object);
        if (type == "W" || type == "V" || type == "u")
            weak[object].insert(name);
    }
    EXPECT_FALSE(kernelObjects.empty());
#define ZEVRA_TARGET_NAME(name) "|" #name
    const std::string targets = std::string(ZEVRA_TARGETS(ZEVRA_TARGET_NAME)).substr(1);
#undef ZEVRA_TARGET_NAME
    // The symbol's own name (after a return type or "... for "), not a type among its template
    // arguments or parameters, is in a target's namespace.
    const Pattern inTarget("^(template parameter object for |guard variable for |[\\w: ]+ )?zevra::(\\w+::)*(" +
                           targets + ")::");
    for (const std::string& object : kernelObjects) {
        std::set<std::string> namespaces;
        for (const std::string& name : weak[object]) {
            const auto target = inTarget.search(name);
            if (!target)
                ADD_FAILURE() << object << " defines the weak symbol " << name << " outside its target's namespace";
            else
                namespaces.insert((*target)[3]);
        }
        EXPECT_LE(namespaces.size(), 1u) << object << " defines weak symbols in more than one target's namespace";
    }
    EXPECT_TRUE(inTarget.search("zevra::simd::isa_avx2::Avx2::add(double __vector(4), double __vector(4))"));
    EXPECT_TRUE(inTarget.search("bool zevra::isa_sse4_1::isAligned(void const volatile*, unsigned long)"));
    EXPECT_FALSE(inTarget.search("unsigned long const& std::min<unsigned long>(unsigned long const&, unsigned long const&)"));
    EXPECT_FALSE(inTarget.search("void std::foo<zevra::simd::isa_avx2::Avx2>()"));
    EXPECT_FALSE(inTarget.search("zevra::core::Shape::operator==(zevra::simd::isa_avx::Avx const&)"));
}

} // namespace
