// Names a sender aims at one hash of the readers' former fixed hashes: they share no hash now, and
// every reader still keeps each of them, and still finds a name given twice among them.
#include "Dom/JsonCompactDocument.h"
#include "JsonAimedNames.h"
#include "JsonTestUtil.h"
#include "Misc/Crc.h"

#include <gtest/gtest.h>

#include <unordered_set>

TEST(JsonAimedNames, NamesAimedAtAFormerHashShareNoHashAndEveryReaderKeepsThemAll)
{
	constexpr int32 Stages = 12;
	for (const JsonTest::EAimedHash Aimed : {JsonTest::EAimedHash::UnitBytes, JsonTest::EAimedHash::Units})
	{
		const TArray<FString> Names = JsonTest::AimedNames(Aimed, Stages);
		ASSERT_EQ(Names.Num(), 1 << Stages);
		std::unordered_set<uint32> FormerHashes;
		std::unordered_set<uint32> Hashes;
		for (const FString& Name : Names)
		{
			uint32 Former = 2166136261u;
			for (const TCHAR Unit : Name)
			{
				Former = JsonTest::FormerHashStep(Aimed, Former, Unit);
			}
			FormerHashes.insert(Former);
			Hashes.insert(GetTypeHash(Name));
			// A plain string finds the same key (FindByHash).
			ASSERT_EQ(FCrc::Strihash_DEPRECATED(*Name), GetTypeHash(Name));
		}
		// What the names were aimed at, and what they get now: a few shared values at the most by
		// chance (about one in five hundred runs has one).
		EXPECT_EQ(FormerHashes.size(), 1u);
		EXPECT_GE(Hashes.size(), size_t(Names.Num() - 4));

		const FString Text = JsonTest::ObjectOfNames(Names);
		const TSharedPtr<FJsonObject> Object = ParseObject(Text);
		ASSERT_TRUE(Object.IsValid());
		EXPECT_EQ(Object->Values.Num(), Names.Num());
		EXPECT_EQ(Object->GetIntegerField(Names[777].ToUpper()), 777);
		const TSharedPtr<const FJsonCompactDocument> Compact = FJsonCompactDocument::Read(Text, FJsonCompactDocument::EReadFlags::RefuseNamesGivenTwice);
		ASSERT_TRUE(Compact.IsValid());
		EXPECT_EQ(Compact->NumIn(Compact->Root()), Names.Num());

		// The same name again (in other letters' case) among them.
		const FString Twice = Text.LeftChop(1) + TEXT(",\"") + Names[1234].ToUpper() + TEXT("\":0}");
		bool bNamedTwice = false;
		EXPECT_FALSE(FJsonCompactDocument::Read(Twice, FJsonCompactDocument::EReadFlags::RefuseNamesGivenTwice, &bNamedTwice).IsValid());
		EXPECT_TRUE(bNamedTwice);
		const TSharedPtr<FJsonObject> LastKept = ParseObject(Twice);
		ASSERT_TRUE(LastKept.IsValid());
		EXPECT_EQ(LastKept->Values.Num(), Names.Num());
		EXPECT_EQ(LastKept->GetIntegerField(Names[1234]), 0);
	}
}
