// The relay's welcome and join, read peer by peer once their readers refuse them: a field of a peer
// object the readers refuse costs that field alone (the peer record reads its default there), and
// neither the frame nor the other peers; a frame refused for a fault of its own stays refused, said
// in one line; nothing but the relay's own welcome and join is read so.
#include "HostilePeerObjects.h"
#include "Collab/VornicCollab.h"
#include "Collab/VornicCollabRecords.h"
#include "Collab/VornicRelayIntake.h"
#include "Collab/VornicRelayPeerList.h"
#include "JsonGlobals.h"
#include "Misc/OutputDeviceMemory.h"
#include "Tests/EngineTestFixture.h"

#include <gtest/gtest.h>

namespace
{
	FString Welcome(const FString& Peers) { return TEXT("{\"t\":\"welcome\",\"id\":5,\"peers\":[") + Peers + TEXT("]}"); }

	std::string U8(const FString& Text) { return TCHAR_TO_UTF8(*Text.Left(120)); }
}

TEST(RelayPeerList, APeersFieldTheReadersRefuseCostsThatFieldAlone)
{
	const int32 Deep = UE::Json::GetMaxReadNesting();
	// Nested to the limit as a welcome's peer field stands (three containers above it), and past it.
	const FString AtLimit = FString::ChrN(Deep - 3, TEXT('[')) + FString::ChrN(Deep - 3, TEXT(']'));
	const FString PastLimit = TEXT("[") + AtLimit + TEXT("]");
	const FString Control = TEXT("E") + FString::ChrN(1, TCHAR(1)) + TEXT("ve");
	struct FCase
	{
		const char* What;
		FString Text;
		// The text read again (empty: none, it is refused as it was).
		FString Read;
	};
	const FCase Cases[] = {
		{"a number out of range", Welcome(TEXT(R"({"id":1,"name":"Ada"},{"id":2,"uid":1e999,"name":"Eve"})")),
			Welcome(TEXT(R"({"id":1,"name":"Ada"},{"id":2,"name":"Eve"})"))},
		{"a control character", Welcome(TEXT(R"({"id":2,"name":")") + Control + TEXT(R"(","uid":7})")), Welcome(TEXT(R"({"id":2,"uid":7})"))},
		{"a name given twice in a field", Welcome(TEXT(R"({ "id" : 2 , "avatar":{"x":1,"x":2},"name":"Eve"}, {"id":3})")),
			Welcome(TEXT(R"({"id" : 2,"name":"Eve"}, {"id":3})"))},
		{"a field named twice", Welcome(TEXT(R"({"id":2,"name":"a","N\u0041ME":"b","uid":3})")), Welcome(TEXT(R"({"id":2,"uid":3})"))},
		{"an escape of no grammar, a word of none", Welcome(TEXT(R"({"id":2,"name":"\x","uid":NaN,"voice":"v"})")), Welcome(TEXT(R"({"id":2,"voice":"v"})"))},
		{"a field nested past the limit", Welcome(TEXT(R"({"id":2,"avatar":)") + PastLimit + TEXT(R"(,"lhand":)") + AtLimit + TEXT("}")),
			Welcome(TEXT(R"({"id":2,"lhand":)") + AtLimit + TEXT("}"))},
		{"a join's peer", TEXT(R"({"t":"Join","peer":{"id":2,"uid":-1e999}})"), TEXT(R"({"t":"Join","peer":{"id":2}})")},
		{"an element of no peer", Welcome(TEXT(R"(1,{"uid":1e999})")), Welcome(TEXT(R"(1,{})"))},
		// Faults of the relay's own stay.
		{"the relay's own field", TEXT(R"({"t":"welcome","id":1e999,"peers":[{"uid":1e999}]})"), TEXT(R"({"t":"welcome","id":1e999,"peers":[{}]})")},
		{"a bracket in a value copied as it came", Welcome(TEXT(R"({"id":2,"uid":1]})")), Welcome(TEXT(R"({"id":2})"))},
		{"a peer not ended", TEXT(R"({"t":"welcome","peers":[{"id":2,"uid":1e999)"), FString()},
		// The relay's own part names its peers twice (the first no list): read around its peers or
		// not, it names them twice still.
		{"the peers named twice", TEXT(R"({"t":"welcome","id":5,"peers":d":5,"peers":[{"id":1,"n":1,""a{,}"id":2,"Name":"a","NAME":"b"}]})"), FString()},
		{"the peer named twice", TEXT(R"({"t":"join","peer":5,"PEER":{"id":2,"uid":1e999}})"), FString()},
	};
	for (const FCase& Case : Cases)
	{
		FString Read;
		FString Type;
		EXPECT_TRUE(VornicRelayPeerList::LeaveOutRefusedFields(Case.Text, Read, Type)) << Case.What;
		EXPECT_EQ(U8(Read), U8(Case.Read)) << Case.What;
		EXPECT_FALSE(VornicCollab::FromRelayText(Case.Text).IsValid()) << Case.What;
		// What is read again reads, unless the relay's own part is at fault.
		EXPECT_EQ(VornicCollab::FromRelayText(Read).IsValid(), !Read.IsEmpty() && Read.Find(TEXT("1e999")) == INDEX_NONE) << Case.What;
		// What is read again has nothing more to leave out.
		FString Again;
		EXPECT_TRUE(Read.IsEmpty() || (VornicRelayPeerList::LeaveOutRefusedFields(Read, Again, Type) && Again.IsEmpty())) << Case.What << ": " << U8(Again);
	}

	// Nothing else is read so: a peer's frame (its "from", however spelt), another type, no type.
	for (const TCHAR* Other : {TEXT(R"({"from":3,"t":"welcome","peers":[{"uid":1e999}]})"), TEXT(R"({"t":"welcome","fr\u006Fm":3,"peer":{"uid":1e999}})"),
			 TEXT(R"({"t":"chat","peer":{"uid":1e999}})"), TEXT(R"({"peers":[{"uid":1e999}]})"), TEXT(R"([{"t":"welcome"}])")})
	{
		FString Read;
		FString Type;
		EXPECT_FALSE(VornicRelayPeerList::LeaveOutRefusedFields(Other, Read, Type)) << U8(Other);
		EXPECT_TRUE(Read.IsEmpty()) << U8(Other);
	}
}

// The intake takes the relay's welcome or join without its peers' refused fields, as the relay's
// own; one refused for its own fault is said in one line each time, and a peer's frame is not read
// again.
TEST(RelayPeerList, TheIntakeTakesTheRelaysPeerListsReadAgainAndSaysWhyItRefusesOne)
{
	FTestWorld Engine;
	const TSharedRef<FVornicRelayIntake, ESPMode::ThreadSafe> Intake = MakeShared<FVornicRelayIntake, ESPMode::ThreadSafe>(TEXT("peer list test"));
	FScopedLogCapture Log;
	EXPECT_TRUE(Intake->Take(Welcome(TEXT(R"({"id":2,"uid":1e999},{"id":3,"avatar":{"x":1,"x":2}})"))));
	EXPECT_TRUE(Intake->Take(TEXT(R"({"t":"join","peer":{"id":4,"name":"a","name":"b"}})")));
	EXPECT_EQ(Log.CountMatching(TEXT("is refused")), 0);
	EXPECT_FALSE(Intake->Take(TEXT(R"({"t":"welcome","id":1e999,"peers":[{"uid":1e999}]})")));
	EXPECT_FALSE(Intake->Take(TEXT(R"({"t":"join","peer":{"id":4}} x)")));
	EXPECT_EQ(Log.CountMatching(TEXT("the relay's \"welcome\" is refused")), 1);
	EXPECT_EQ(Log.CountMatching(TEXT("the relay's \"join\" is refused")), 1);
	EXPECT_FALSE(Intake->Take(TEXT(R"({"from":3,"t":"welcome","peers":[{"uid":1e999}]})")));
	EXPECT_EQ(Log.CountMatching(TEXT("is refused")), 2);
}

// Whatever a guest's hello put in its peer object (a stray bracket or quote in a value the relay
// copied as it came, a string never closed, an escape that takes its closing quote, a raw NUL, the
// object cut short anywhere), the relay's welcome is read as the intake reads it with the relay's
// own fields and the peers before the guest's: each peer object is read by the one rule that finds
// its end and its fields, one that cannot be read is left out with those after it (said in one
// line), and what follows the peers is the relay's, found from the frame's end.
TEST(RelayPeerList, WhatAGuestWroteInItsPeerObjectNeverKeepsTheMemberOut)
{
	FScopedLogCapture Log;
	int32 Welcomes = 0;
	VornicHostilePeers::ForEachFrame([&Welcomes](const std::string& What, const std::string& Utf8, bool bJoin) {
		FString Text(std::string_view(Utf8.data(), Utf8.size()));
		bool bPeerList = false;
		int32 From = -1;
		const bool bTaken = VornicCollab::RelaySenderOf(Text, From) || VornicRelayPeerList::TakeMended(TEXT("peer list test"), Text, bPeerList);
		const TSharedPtr<FJsonObject> Read = bTaken ? VornicCollab::FromRelayText(Text) : nullptr;
		EXPECT_EQ(VornicHostilePeers::Misread(Read, bJoin), "") << What << (bJoin ? " (join)" : " (welcome)");
		Welcomes += bJoin ? 0 : 1;
	});
	EXPECT_EQ(Log.CountMatching(TEXT("the relay's \"welcome\" is refused")), 0);
	EXPECT_GT(Log.CountMatching(TEXT("holds a peer object that cannot be read")), 0);
	EXPECT_LT(Log.CountMatching(TEXT("holds a peer object that cannot be read")), 2 * Welcomes);
}
