// Sequences seek on every machine and keys resolve once per name.
#include "Data/VornicData.h"
#include "Engine/ContentRegistry.h"
#include "Engine/GameInstance.h"
#include "Engine/World.h"
#include "SceneNodes/VornicAnimationSequence.h"
#include "Tests/EngineTestFixture.h"
#include "Tests/NetTestSession.h"
#include "UObject/UObjectGlobals.h"

#include <gtest/gtest.h>

namespace
{
// Checks two things: that a server-side change to an animation sequence reaches both connected
// clients while a client's own seek changes neither the server nor the other client, and that key
// lookups for one name share a single fetch. The first test runs a networked session on the map
// described here and ticks until the client copies catch up. The second replaces the key fetcher
// with one that only stores each request, so the test picks the moment of each answer and then
// ticks the world to see it delivered.
const TCHAR* DescribeArena()
{
	// The flag outlives the call, so the map is described once per process; a failed attempt
	// leaves it false and the next call tries again.
	static bool bDescribed = false;
	if (!bDescribed)
	{
		bDescribed = FContentRegistry::Get().AddDescriptionFromText(
			TEXT("Type = Map\nPath = /Game/Tests/SequenceArena\nGameMode = GameModeBase\n"), TEXT("SequenceArena"));
	}
	return TEXT("/Game/Tests/SequenceArena");
}

TEST(VornicSequenceNetTest, SeekFromTheServerReachesEveryClientAndClientsCannotSeek)
{
	FNetTestSession::FOptions Options;
	Options.Map = DescribeArena();
	Options.NumClients = 2;
	FNetTestSession Session(Options);
	// The session leaves its game instances running; their subsystems must stop before they go.
	struct FShutdown
	{
		// Declared after Session, so it is destroyed first, also when a failed ASSERT leaves the
		// test early.
		FNetTestSession& Session;
		~FShutdown()
		{
			for (int32 Index = 0; Index < Session.GetNumClients(); ++Index)
			{
				if (UGameInstance* Instance = Session.GetClientGameInstance(Index))
				{
					Instance->Shutdown();
				}
			}
			if (UGameInstance* Server = Session.GetServerGameInstance())
			{
				Server->Shutdown();
			}
		}
	} Shutdown{Session};
	ASSERT_TRUE(Session.ConnectAllClients());
	AVornicAnimationSequence* Sequence = Session.GetServerWorld()->SpawnActor<AVornicAnimationSequence>();
	ASSERT_NE(Sequence, nullptr);
	Sequence->SetFullRange(0, 100);
	// The copies appear on the clients only after some ticks; looking them up earlier could give
	// null.
	ASSERT_TRUE(Session.TickUntil([&] { return Session.FindClientCopy(0, Sequence) && Session.FindClientCopy(1, Sequence); }));
	AVornicAnimationSequence* First = Session.FindClientCopy(0, Sequence);
	AVornicAnimationSequence* Second = Session.FindClientCopy(1, Sequence);

	Sequence->Seek(42.f);
	EXPECT_EQ(Sequence->GetCurrentFrame(), 42.f);
	ASSERT_TRUE(Session.TickUntil([&] { return First->GetCurrentFrame() == 42.f && Second->GetCurrentFrame() == 42.f; }));

	First->Seek(7.f);
	// There is no event to wait for when nothing should happen, so ten frames give a wrongly
	// accepted seek time to show.
	Session.TickFrames(10);
	EXPECT_EQ(Sequence->GetCurrentFrame(), 42.f);
	EXPECT_EQ(Second->GetCurrentFrame(), 42.f);

	// The play flag replicates.
	Sequence->SetFullRange(0, 100000);
	Sequence->Play();
	EXPECT_TRUE(Session.TickUntil([&] { return First->IsPlaying() && Second->IsPlaying(); }));
}

TEST(VornicKeyResolutionTest, OneFetchPerNameAnswersEveryCallerOnTheGameThread)
{
	FTestWorld Test;
	UVornicData* Data = NewObject<UVornicData>();
	TArray<TPair<FString, FVornicKeyAnswer>> Fetches;
	// Answers are held here uncalled, so later requests for the same name arrive while the first
	// is still open.
	UVornicData::KeyFetcher = [&](const FString& Name, FVornicKeyAnswer Answer) { Fetches.Add(TPair<FString, FVornicKeyAnswer>(Name, MoveTemp(Answer))); };
	TArray<FString> Answers;
	auto Record = [&](bool bOk, const FString& Secret, const FString& Url) { Answers.Add(FString::Printf(TEXT("%d %s %s"), bOk ? 1 : 0, *Secret, *Url)); };
	Data->ResolveKey(TEXT("maps"), Record);
	Data->ResolveKey(TEXT("maps"), Record);
	Data->ResolveKey(TEXT("other"), Record);
	ASSERT_EQ(Fetches.Num(), 2);
	Fetches[0].Value(true, TEXT("s3cret"), TEXT("https://maps.example"));
	Fetches[1].Value(false, TEXT("ignored"), FString());
	// Both fetches are answered, yet the callers hear nothing until the next tick.
	EXPECT_EQ(Answers.Num(), 0);
	Test.Tick();
	// The first fetch answers both "maps" callers. The refused one drops its "ignored" text,
	// leaving "0" and the format's two spaces.
	EXPECT_EQ(Answers, TArray<FString>({TEXT("1 s3cret https://maps.example"), TEXT("1 s3cret https://maps.example"), TEXT("0  ")}));
	// A known key is not fetched again; a refused one is.
	Data->ResolveKey(TEXT("maps"), Record);
	Data->ResolveKey(TEXT("other"), Record);
	// Two earlier fetches plus the repeated "other" make three.
	EXPECT_EQ(Fetches.Num(), 3);
	Test.Tick();
	// Three earlier answers plus the known "maps" key make four; the new "other" fetch is still
	// unanswered.
	EXPECT_EQ(Answers.Num(), 4);

	// Dashboard references take their keys; a refused one becomes empty; OnDone runs once.
	Fetches.Reset();
	const FString WriteRef = TEXT("0123abcd-abcd-4ef0-89ab-0123456789ab");
	const FString UploadRef = TEXT("ffffabcd-abcd-4ef0-89ab-0123456789ab");
	Data->SetDashboardProject(TEXT("p"), TEXT("n"), WriteRef, UploadRef, TEXT("f"), TEXT("plain"), false);
	int32 Done = 0;
	Data->ResolveDashboardKeys([&] { ++Done; });
	// Only the two GUID-shaped values are fetched, write before upload; "plain" is used as it
	// stands.
	ASSERT_EQ(Fetches.Num(), 2);
	Fetches[0].Value(true, TEXT("write-key"), FString());
	Fetches[1].Value(false, FString(), FString());
	Test.Tick();
	EXPECT_EQ(Done, 1);
	EXPECT_EQ(Data->GetDashboardWriteKey(), FString(TEXT("write-key")));
	EXPECT_EQ(Data->GetDashboardUploadKey(), FString());
	EXPECT_EQ(Data->GetDashboardAttributesKey(), FString(TEXT("plain")));
	EXPECT_FALSE(Data->HasDashboardKeyReferences());
	// The fetcher is static and refers to the local Fetches, so it must not outlast this test.
	UVornicData::KeyFetcher = nullptr;
}
} // namespace
