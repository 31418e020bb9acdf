/*
 * Checks mutated copies of one small WAVE-like buffer: the same seed must repeat a mutant exactly,
 * each kind must keep to its own size rule, and header edits must stay close to the landmarks.
 * Sample builds the input, and the generator passes by reference, so successive Mutate calls walk
 * on through one random sequence.
 */
#include "Mutator.h"

#include <gtest/gtest.h>

#include <string>

namespace zorvel::reliability {
namespace {

Bytes Sample() {
    static const char header[] = "RIFF\x24\x08\x00\x00WAVEfmt \x10\x00\x00\x00";
    // Drops the literal's terminating zero, so the header takes 20 bytes and the padding starts at
    // offset 20.
    Bytes bytes(header, header + sizeof header - 1);
    bytes.resize(4096, 0x55);
    return bytes;
}

TEST(Mutator, SameSeedGivesTheSameMutantAndEveryKindChangesTheFile) {
    const Bytes original = Sample();
    for (const auto kind : kAllMutations) {
        SCOPED_TRACE(std::string(MutationName(kind)));
        std::mt19937_64 first(7);
        std::mt19937_64 second(7);
        const auto a = Mutate(original, kind, first);
        const auto b = Mutate(original, kind, second);
        EXPECT_EQ(a.bytes, b.bytes);
        EXPECT_EQ(a.description, b.description);
        bool changedOnce = false;
        std::mt19937_64 random(11);
        // One mutation may leave the bytes as they were, such as a run set to the 0x55 already
        // there, so up to 20 tries are allowed.
        for (int i = 0; i < 20 && !changedOnce; ++i) {
            changedOnce = Mutate(original, kind, random).bytes != original;
        }
        EXPECT_TRUE(changedOnce);
    }
}

TEST(Mutator, SizesFollowTheKind) {
    const Bytes original = Sample();
    std::mt19937_64 random(3);
    for (int i = 0; i < 200; ++i) {
        EXPECT_LT(Mutate(original, Mutation::kTruncate, random).bytes.size(), original.size());
        EXPECT_GT(Mutate(original, Mutation::kDuplicateChunk, random).bytes.size(),
                  original.size());
        EXPECT_EQ(Mutate(original, Mutation::kBitFlips, random).bytes.size(), original.size());
        EXPECT_EQ(Mutate(original, Mutation::kByteRun, random).bytes.size(), original.size());
        EXPECT_EQ(Mutate(original, Mutation::kHeaderField, random).bytes.size(), original.size());
    }
}

TEST(Mutator, HeaderFieldsLandNextToContainerLandmarks) {
    const Bytes original = Sample();
    const auto landmarks = HeaderLandmarks(original);
    ASSERT_EQ(landmarks, (std::vector<std::size_t>{0, 8, 12}));
    std::mt19937_64 random(5);
    for (int i = 0; i < 100; ++i) {
        const auto mutant = Mutate(original, Mutation::kHeaderField, random);
        // The last landmark is 12 and the widest field 4 bytes, so with 48 bytes of reach nothing
        // from offset 64 on may differ.
        for (std::size_t at = 12 + 48 + 4; at < original.size(); ++at) {
            ASSERT_EQ(mutant.bytes[at], original[at]) << mutant.description;
        }
    }
}

TEST(Mutator, EmptyInputStaysEmpty) {
    std::mt19937_64 random(1);
    for (const auto kind : kAllMutations) {
        EXPECT_TRUE(Mutate({}, kind, random).bytes.empty()) << MutationName(kind);
    }
}

}  // namespace
}  // namespace zorvel::reliability
