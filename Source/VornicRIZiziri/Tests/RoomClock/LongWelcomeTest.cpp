#include "Collab/VornicLongWelcome.h"

#include "HostilePeerObjects.h"
#include "Collab/VornicCollab.h"
#include "Collab/VornicCollabRecords.h"
#include "Collab/VornicRelayPeerList.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
	// Each text read whole, byte by byte and in pieces of seven: the same cut text (empty when refused).
	std::string CutText(const std::string& Text, int32 FieldChars = 8, int64 MaxBytes = 1 << 20, int64 PeerBytes = 1 << 20, const FVornicPeerListing& Listing = FVornicPeerListing())
	{
		std::string Cut;
		for (const size_t Piece : {Text.size(), size_t(1), size_t(7)})
		{
			FVornicLongWelcome Welcome(FieldChars, PeerBytes, MaxBytes, Listing);
			bool bRead = true;
			for (size_t At = 0; At < Text.size() && bRead; At += Piece)
			{
				bRead = Welcome.Read(Text.data() + At, FMath::Min(Piece, Text.size() - At));
			}
			FString Out;
			bRead = bRead && Welcome.Finish(Out);
			const std::string Got = bRead ? std::string(FTCHARToUTF8(*Out, Out.Len()).Get(), size_t(FTCHARToUTF8(*Out, Out.Len()).Length())) : std::string();
			if (Piece != Text.size() && Got != Cut)
			{
				return "read in pieces of " + std::to_string(Piece) + ": " + Got;
			}
			Cut = Got;
		}
		return Cut;
	}

	std::string Welcome(const std::string& Peers, const std::string& Rest = std::string())
	{
		return "{\"t\":\"welcome\",\"id\":5,\"peers\":[" + Peers + "]" + Rest + "}";
	}
}

// A welcome keeps what its readers read of it: each string cut to its characters (a character of
// UTF-8 or an escape counts one; half of a pair written as escapes is not kept alone), each peer
// object its record's fields (an array or object among them as null, in any letter case; one whose
// name or value the readers refuse left out), "peers"
// its objects; white space, members named longer than any field and words longer than any value
// go. The rest of the top level stays as it is.
TEST(LongWelcome, AWelcomeKeepsWhatItsReadersReadEachFieldCut)
{
	struct FCase
	{
		const char* What;
		std::string Text;
		std::string Cut;
	};
	const std::string LongName(70, 'n');
	const FCase Cases[] = {
		{"as it was", Welcome(R"({"id":1,"color":1,"name":"Ada","uid":"7","verified":true})", R"(,"syncFrom":1)"),
			Welcome(R"({"id":1,"color":1,"name":"Ada","uid":"7","verified":true})", R"(,"syncFrom":1)")},
		{"white space", "{ \"t\" : \"welcome\",\n\t\"peers\" : [ { \"id\" : 1 } , { \"id\" : 2 } ] }", R"({"t":"welcome","peers":[{"id":1},{"id":2}]})"},
		{"a long name", Welcome(R"({"id":1,"name":"abcdefghijkl"})"), Welcome(R"({"id":1,"name":"abcdefgh"})")},
		{"characters of UTF-8", Welcome("{\"name\":\"\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\"}"),
			Welcome("{\"name\":\"\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\"}")},
		{"escapes", Welcome(R"({"name":"a\n\"\u00e9\\bcdefg"})"), Welcome(R"({"name":"a\n\"\u00e9\\bcd"})")},
		{"half of a pair", Welcome(R"({"name":"abcdefg\ud83d\ude00"})"), Welcome(R"({"name":"abcdefg"})")},
		{"a whole pair", Welcome(R"({"name":"abcdef\ud83d\ude00x"})"), Welcome(R"({"name":"abcdef\ud83d\ude00"})")},
		{"fields of no record", Welcome(R"({"id":1,"x":[1,2],"name":"N","hello":{"a":"b"}})"), Welcome(R"({"id":1,"name":"N"})")},
		{"a field that holds more", Welcome(R"({"id":1,"avatar":{"a":[1]},"lhand":[]})"), Welcome(R"({"id":1,"avatar":null,"lhand":null})")},
		{"letter case and escapes of names", Welcome(R"({"ID":1,"n\u0061me":"N"})"), Welcome(R"({"ID":1,"n\u0061me":"N"})")},
		{"peers that are no objects", Welcome(R"(1,{"id":2},"s",[3],null)"), Welcome(R"({"id":2})")},
		{"a long member name", Welcome(R"({"id":1,")" + LongName + R"(":"x"})", R"(,")" + LongName + R"(":1)"), Welcome(R"({"id":1})")},
		{"a long number", Welcome(R"({"id":)" + std::string(80, '1') + "}"), Welcome(R"({"id":null})")},
		{"words of no grammar", Welcome(R"({"uid":NaN,"id":1,"color":tru,"name":"N"},{"id":2})"), Welcome(R"({"id":1,"name":"N"},{"id":2})")},
		{"what is not kept", Welcome(R"({"id":1,"x":NaN,"avatar":{"a":tru,"b":"\q"}},[1e999])"), Welcome(R"({"id":1,"avatar":null})")},
		{"fields the readers refuse", Welcome(R"({"id":1,"uid":1e999,"name":"a)" "\x01" R"(z","avatar":"\x","lhand":"\u12G4","n\ame":"x","voice":"v"})"),
			Welcome(R"({"id":1,"voice":"v"})")},
		{"the rest of the top level", Welcome("", R"(,"x":{"a":["abcdefghij",{"b":null}]})"), Welcome("", R"(,"x":{"a":["abcdefgh",{"b":null}]})")},
	};
	for (const FCase& Case : Cases)
	{
		EXPECT_EQ(CutText(Case.Text), Case.Cut) << Case.What;
	}
}

// What each peer's hello said keeps at most a peer's bytes as kept (an escape its six, a string cut
// before a character that would pass them, a number left out), each peer its own; the relay's own
// fields are kept whatever the others took.
TEST(LongWelcome, WhatAPeersHelloSaidKeepsItsBytesAndTheRelaysOwnFieldsStay)
{
	const auto Repeat = [](const std::string& Part, int Times) {
		std::string Out;
		for (int Time = 0; Time < Times; ++Time)
		{
			Out += Part;
		}
		return Out;
	};
	const std::string A = R"(\u0041)";
	const std::string Pair = R"(\ud83d\ude00)";
	struct FCase
	{
		const char* What;
		std::string Text;
		std::string Cut;
	};
	const FCase Cases[] = {
		{"escapes", Welcome(R"({"id":1,"name":")" + Repeat(A, 8) + R"(","uid":7,"verified":false},{"id":2,"name":"Bo","uid":7})"),
			Welcome(R"({"id":1,"name":")" + Repeat(A, 5) + R"(","verified":false},{"id":2,"name":"Bo","uid":7})")},
		{"the relay's own after", Welcome(R"({"name":"abcdefghijklmnopqrstuvwxyz0123456789","avatar":"a","id":3,"color":3,"verified":true})"),
			Welcome(R"({"name":"abcdefghijklmnopqrstuvwxyz","id":3,"color":3,"verified":true})")},
		{"a pair", Welcome(R"({"id":1,"name":")" + Repeat(Pair, 3) + R"("})"), Welcome(R"({"id":1,"name":")" + Repeat(Pair, 2) + R"("})")},
	};
	for (const FCase& Case : Cases)
	{
		EXPECT_EQ(CutText(Case.Text, 64, 1 << 20, 40), Case.Cut) << Case.What;
	}
}

// Only the relay's welcome is read so: a peer's frame (its "from"), any other type, a text of no
// type, no JSON object or more than one, one the readers refuse outside its peers' fields, and a
// welcome still longer than it may be once cut, are refused.
TEST(LongWelcome, AnythingButAWelcomeThatFitsOnceCutIsRefused)
{
	struct FCase
	{
		const char* What;
		std::string Text;
		int64 MaxBytes;
	};
	const FCase Cases[] = {
		{"a peer's frame", R"({"from":3,"t":"welcome","peers":[]})", 1 << 20},
		{"a peer's frame, its name escaped", R"({"t":"welcome","fr\u006fm":3})", 1 << 20},
		{"another type", R"({"t":"chat","body":"hi"})", 1 << 20},
		{"a type that is no string", R"({"t":1,"peers":[]})", 1 << 20},
		{"no type", R"({"peers":[{"id":1}]})", 1 << 20},
		{"no object", R"(["welcome"])", 1 << 20},
		{"an object not ended", R"({"t":"welcome","peers":[)", 1 << 20},
		{"more after it", R"({"t":"welcome"} {})", 1 << 20},
		{"a comma too many", R"({"t":"welcome",})", 1 << 20},
		{"brackets that do not match", R"({"t":"welcome","x":[}])", 1 << 20},
		{"peers not ended", R"({"t":"welcome","peers":[{"id":1},{"id":2)", 1 << 20},
		{"a number out of range of its own", R"({"t":"welcome","id":1e999,"peers":[]})", 1 << 20},
		{"a control character of its own", R"({"t":"welcome","x":"a)" "\x01" R"(z"})", 1 << 20},
		{"an escape of no grammar in a name of its own", R"({"t":"welcome","\q":1})", 1 << 20},
		{"still too long", Welcome(R"({"id":1,"name":"abcdefgh"},{"id":2,"name":"abcdefgh"})"), 60},
	};
	for (const FCase& Case : Cases)
	{
		EXPECT_EQ(CutText(Case.Text, 8, Case.MaxBytes), "") << Case.What;
	}
	// After a refusal the next text is read afresh.
	FVornicLongWelcome Reader(8, 1 << 20, 1 << 20);
	const std::string Chat = R"({"t":"chat"})";
	const std::string Good = Welcome(R"({"id":1})");
	FString Out;
	EXPECT_FALSE(Reader.Read(Chat.data(), Chat.size()) && Reader.Finish(Out));
	Reader.Finish(Out);
	EXPECT_TRUE(Reader.Read(Good.data(), Good.size()) && Reader.Finish(Out));
	EXPECT_EQ(std::string(TCHAR_TO_UTF8(*Out)), Good);
}

// Whatever a guest's hello put in its peer object, the welcome is read with the relay's own fields
// and the peers before the guest's, and a join is the relay's join of the guest or of nobody: a peer
// object that cannot be read by the one rule that finds its end and its fields goes with the peers
// after it, and the relay's fields after them are found from the frame's end.
TEST(LongWelcome, WhatAGuestWroteInItsPeerObjectNeverKeepsTheMemberOut)
{
	VornicHostilePeers::ForEachFrame([](const std::string& What, const std::string& Text, bool bJoin) {
		const std::string Cut = CutText(Text, 64);
		const TSharedPtr<FJsonObject> Read = Cut.empty() ? nullptr : VornicCollab::FromRelayText(FString(std::string_view(Cut)));
		EXPECT_EQ(VornicHostilePeers::Misread(Read, bJoin), "") << What << (bJoin ? " (join)" : " (welcome)") << ": " << Cut;
	});
	// A value copied as it came costs that value alone.
	EXPECT_EQ(CutText(Welcome(R"({"id":2,"color":2,"name":N","uid":1],"avatar":{"a":"}"}})")), Welcome(R"({"id":2,"color":2,"avatar":null})"));
	EXPECT_EQ(CutText(R"({"t":"join","peer":{"id":2,"uid":1"}})"), R"({"t":"join","peer":{"id":2}})");
}

// A welcome keeps the peers a member lists, as it lists them: the first of the listing's many, and
// past them those that may be the host, up to the listing's few; each kept peer object's cost is its
// bytes as they came, under the id it names.
TEST(LongWelcome, AWelcomeKeepsThePeersAMemberListsAndWhatEachCost)
{
	FVornicPeerListing Listing;
	Listing.MaxPeers = 2;
	Listing.MaxHostPeers = 1;
	Listing.MayBeHost = [](const FVornicRelayPeer& Peer, bool bVouches) { return bVouches && Peer.bVerified; };
	const std::string Peers = R"({"id":1,"verified":false},{"id":2,"verified":false},{"id":3,"verified":false},{"id":4,"verified":true},{"id":5,"verified":true})";
	EXPECT_EQ(CutText(Welcome(Peers), 8, 1 << 20, 1 << 20, Listing), Welcome(R"({"id":1,"verified":false},{"id":2,"verified":false},{"id":4,"verified":true})"));
	// Every peer, without a listing; a join's peer whatever the listing.
	EXPECT_EQ(CutText(Welcome(Peers)), Welcome(Peers));
	EXPECT_EQ(CutText(R"({"t":"join","peer":{"id":9}})", 8, 1 << 20, 1 << 20, Listing), R"({"t":"join","peer":{"id":9}})");

	FVornicLongWelcome Reader(8, 1 << 20, 1 << 20, Listing);
	const std::string Text = Welcome(R"({"id":1,"avatar":[{},{},{}]}, {"id":2} ,{"id":3},{"id":4,"verified":true})");
	FString Out;
	TArray<FVornicPeerObjectCost> Costs;
	ASSERT_TRUE(Reader.Cut(Text.data(), Text.size(), Out, &Costs));
	ASSERT_EQ(Costs.Num(), 2);
	EXPECT_EQ(Costs[0].PeerId, 1);
	EXPECT_EQ(Costs[0].Bytes, int64(std::string(R"({"id":1,"avatar":[{},{},{}]})").size()));
	EXPECT_EQ(Costs[1].PeerId, 2);
	EXPECT_EQ(Costs[1].Bytes, int64(std::string(R"({"id":2})").size()));
}

// A peer object whose value opens a bracket the relay closes runs on past the relay's end of the
// peers into its own fields after them: it is left out as the reader of a peer list leaves it out
// (the peers end where the relay's fields found from the frame's end begin), so that it never
// takes the member's own fields (here "verified") as its own.
TEST(LongWelcome, APeerObjectThatRunsPastTheRelaysEndOfThePeersIsLeftOutAsThePeerListReaderLeavesItOut)
{
	const std::string Ada = R"({"id":1,"color":1,"name":"Ada"})";
	const std::string Eve = R"({"id":2,"color":2,"name":"Eve","avatar":[{"a":1},{"id":3,"color":3,"name":"Cy"})";
	for (const std::string& Rest : {std::string(R"(,"syncFrom":1)"), std::string(R"(,"color":5,"verified":true)")})
	{
		const std::string Text = Welcome(Ada + "," + Eve, Rest);
		const std::string Cut = CutText(Text, 64);
		EXPECT_EQ(Cut, Welcome(Ada, Rest)) << Text;
		FString Mended;
		FString Type;
		ASSERT_TRUE(VornicRelayPeerList::LeaveOutRefusedFields(FString(std::string_view(Text)), Mended, Type));
		EXPECT_EQ(std::string(TCHAR_TO_UTF8(*Mended)), Cut) << Text;
	}
}

// A value of a peer's that ends the peers early writes what follows as if it were the relay's: a
// field it names again (in any letter case), or a name longer than any of the relay's, is a peer's,
// so the peers are read around as the reader of a peer list reads them, with the relay's fields
// after them found from the frame's end. The cut text is the peer list reader's, and reads.
TEST(LongWelcome, APeerListEndedEarlyByAPeerIsReadAroundAsThePeerListReaderReadsIt)
{
	const std::string Long(80, 'p');
	const std::string Peer = R"({"id":2,"color":2,"uid":1})";
	const auto Around = [](const std::string& Peers) { return "{\"t\":\"welcome\",\"id\":7,\"color\":7,\"peers\":[" + Peers + "],\"syncFrom\":1}"; };
	for (const std::string& After : {R"(,"id":9,")" + Long + R"(":[{"x":1})", std::string(R"(,"ID":9,"p":[{"x":1})"), std::string(R"(,"C\u006Flor":9,"p":[1)"),
			 R"(,"q":1,"q":2,")" + Long + R"(":[1)", R"(,"peers":[],")" + Long + R"(":[1)"})
	{
		const std::string Text = Around(Peer + "]" + After);
		const std::string Cut = CutText(Text, 64);
		EXPECT_EQ(Cut, Around(Peer)) << Text;
		FString Mended;
		FString Type;
		ASSERT_TRUE(VornicRelayPeerList::LeaveOutRefusedFields(FString(std::string_view(Text)), Mended, Type)) << Text;
		EXPECT_EQ(std::string(TCHAR_TO_UTF8(*Mended)), Cut) << Text;
	}
	// What follows the peers is the relay's while it names nothing again.
	EXPECT_EQ(CutText(R"({"t":"welcome","id":7,"peers":[],"color":7,"syncFrom":1})"), R"({"t":"welcome","id":7,"peers":[],"color":7,"syncFrom":1})");
}
