// A relay frame's sender, read one way everywhere: from a frame's text before it is read (the
// intake's head, the poses' fast path) as from its read fields. "from" names a peer only as a whole
// number from 0 to MAX_int32; a frame that carries any other "from", that is no JSON or that names a
// field twice in any object (as the readers refuse it), is never the relay's own, and the intake
// takes none of those.
#include "Collab/VornicCollab.h"
#include "Collab/VornicRelayIntake.h"
#include "Collab/VornicRelayKinds.h"
#include "JsonGlobals.h"
#include "Tests/EngineTestFixture.h"

#include <gtest/gtest.h>

namespace
{
	// What a frame's head says of its sender.
	enum class EHead
	{
		// RelaySenderOf refuses the text.
		Refused,
		// The relay's own frame: no "from".
		Relay,
		// The peer Case.Peer.
		Peer,
	};

	struct FCase
	{
		FString Text;
		EHead Head;
		int32 Peer = -1;
		// Refused for a name given twice.
		bool bTwice = false;
	};

	const TArray<FCase>& Cases()
	{
		const int32 Deep = UE::Json::GetMaxReadNesting() + 1;
		static const TArray<FCase> All = {
			{TEXT(R"({"from":5,"t":"ev"})"), EHead::Peer, 5},
			{TEXT(R"({"t":"ev","k":"x","from":0})"), EHead::Peer, 0},
			{TEXT(R"({"from":2147483647})"), EHead::Peer, MAX_int32},
			{TEXT(R"({ "FROM" :	5.0 })"), EHead::Peer, 5},
			{TEXT(R"({"fr\u006fm":5e0,"t":"ev"})"), EHead::Peer, 5},
			{TEXT(R"({"t":"welcome","id":3})"), EHead::Relay},
			{TEXT(R"({"t":"ev","x":{"from":5},"s":"\"from\":5"})"), EHead::Relay},
			{TEXT("{}"), EHead::Relay},
			// A "from" that is no whole number in range names nobody.
			{TEXT(R"({"from":"5","t":"ev"})"), EHead::Refused},
			{TEXT(R"({"from":true})"), EHead::Refused},
			{TEXT(R"({"from":null})"), EHead::Refused},
			{TEXT(R"({"from":1e10})"), EHead::Refused},
			{TEXT(R"({"from":5.5})"), EHead::Refused},
			{TEXT(R"({"from":-1})"), EHead::Refused},
			{TEXT(R"({"from":2147483648})"), EHead::Refused},
			{TEXT(R"({"from":[5]})"), EHead::Refused},
			{TEXT(R"({"from":{"id":5}})"), EHead::Refused},
			// Named twice at the top level, however it is spelt.
			{TEXT(R"({"from":1,"t":"ev","From":2})"), EHead::Refused, -1, true},
			{TEXT(R"({"from":1,"t":"ev","fr\u006fm":1})"), EHead::Refused, -1, true},
			{TEXT(R"({"t":"ev","from":1,"T":"pose"})"), EHead::Refused, -1, true},
			// Named twice in any object, as the readers refuse it: never taken for the relay's own.
			{TEXT(R"({"t":"ev","x":{"a":1,"a":2}})"), EHead::Refused, -1, true},
			{TEXT(R"({"t":"leave","id":1,"x":[{"k":1,"K":2}]})"), EHead::Refused, -1, true},
			{TEXT(R"({"from":5,"t":"ev","x":{"a":{"b":1,"\u0062":2}}})"), EHead::Refused, -1, true},
			// Texts the readers refuse: brackets that hide the sender or do not match, numbers out of
			// the grammar or range, nesting past the limit, stray text.
			{TEXT(R"({"t":"ev","a":[[1],"from":5})"), EHead::Refused},
			{TEXT(R"({"t":"ev","a":{"b":1],"from":5})"), EHead::Refused},
			{TEXT(R"({"from":+5})"), EHead::Refused},
			{TEXT(R"({"from":NaN})"), EHead::Refused},
			{TEXT(R"({"from":0x10})"), EHead::Refused},
			{TEXT(R"({"from":05})"), EHead::Refused},
			{TEXT(R"({"from":5,"n":NaN})"), EHead::Refused},
			{TEXT(R"({"t":"ev","n":1e400})"), EHead::Refused},
			{TEXT(R"({"t":"ev","s":"\x"})"), EHead::Refused},
			{TEXT(R"({"t":"ev","b":tru})"), EHead::Refused},
			{FString::Printf(TEXT(R"({"t":"ev","d":%s1%s})"), *FString::ChrN(Deep, TEXT('[')), *FString::ChrN(Deep, TEXT(']'))), EHead::Refused},
			{TEXT(R"({"from":5} x)"), EHead::Refused},
			{TEXT(R"([{"from":5}])"), EHead::Refused},
			{TEXT(""), EHead::Refused},
		};
		return All;
	}
}

TEST(RelaySender, TheFramesHeadAndItsReadFieldsNameOneSender)
{
	for (const FCase& Case : Cases())
	{
		const std::string What = TCHAR_TO_UTF8(*Case.Text.Left(80));
		int32 From = -7;
		bool bTwice = false;
		const bool bHead = VornicCollab::RelaySenderOf(Case.Text, From, &bTwice);
		EXPECT_EQ(bHead, Case.Head != EHead::Refused) << What;
		EXPECT_EQ(From, Case.Head == EHead::Peer ? Case.Peer : -1) << What;
		EXPECT_EQ(bTwice, Case.bTwice) << What;
		// What the readers take names the same sender once read: nobody where the head refused it.
		if (const TSharedPtr<FJsonObject> Read = VornicCollab::FromRelayText(Case.Text))
		{
			EXPECT_EQ(VornicRelayKinds::SenderOf(*Read), Case.Head == EHead::Peer ? Case.Peer : -1) << What;
			EXPECT_EQ(Read->HasField(TEXT("from")), Case.Head != EHead::Relay) << What;
		}
	}
}

TEST(RelaySender, TheIntakeTakesNoFrameOfNobodysAndNoTextThatIsNoJson)
{
	FTestWorld Engine;
	const TSharedRef<FVornicRelayIntake, ESPMode::ThreadSafe> Intake = MakeShared<FVornicRelayIntake, ESPMode::ThreadSafe>(TEXT("sender test"));
	int32 Taken = 0;
	for (const FCase& Case : Cases())
	{
		const bool bTaken = Intake->Take(FString(Case.Text));
		EXPECT_EQ(bTaken, Case.Head != EHead::Refused) << TCHAR_TO_UTF8(*Case.Text.Left(80));
		Taken += bTaken ? 1 : 0;
	}
	EXPECT_GT(Taken, 0);
}
