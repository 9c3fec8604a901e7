// The helpers of every collaboration message: exact number text, GUID text, where a token may
// travel, tolerant number arrays, the conversions between the web peers' space and the engine's, and
// the log lines of refused senders and cut texts.
#include "Collab/VornicCollab.h"
#include "Collab/VornicRelayKinds.h"
#include "Collab/VornicRelaySpace.h"
#include "Misc/OutputDeviceMemory.h"

#include <gtest/gtest.h>

// Feeds small tables of literal inputs to the collaboration helpers and compares the results with
// literal expectations. Most tests keep nothing between calls: text or JSON goes in, and a number,
// flag or text comes back. The space tests convert engine-ward and back, and also pin single axes,
// because a round trip alone would pass with two axes swapped in both directions. The last test
// differs: its two recorders remember senders across calls, so the order of its calls matters, and
// both write to one captured log.
TEST(CollabHelpers, NumbersReadBackExactly)
{
	struct FCase
	{
		double Value;
		const TCHAR* Text;
	};
	// The text must be the shortest that still reads back: 0.1 stays "0.1", while 0.1 + 0.2 needs
	// 17 digits to stay distinct from 0.3.
	for (const FCase& Case : {FCase{0.1, TEXT("0.1")}, FCase{1.0 / 3.0, TEXT("0.3333333333333333")}, FCase{100.0, TEXT("100")}, FCase{-2.5e-9, TEXT("-2.5e-09")},
			 FCase{5e20, TEXT("5e+20")}, FCase{0.1 + 0.2, TEXT("0.30000000000000004")}})
	{
		EXPECT_EQ(VornicCollab::NumberText(Case.Value), Case.Text);
		// Compared without tolerance, so one lost digit fails.
		EXPECT_EQ(FCString::Atod(*VornicCollab::NumberText(Case.Value)), Case.Value);
	}
}

TEST(CollabHelpers, GuidTextAndTokenAddresses)
{
	struct FGuidCase
	{
		const TCHAR* Text;
		bool bGuid;
	};
	// Hyphenated, braced and bare forms count, in either case. The sixth text has all 32 digits,
	// but one hyphen sits a place too late, so counting digits is not enough.
	for (const FGuidCase& Case : {FGuidCase{TEXT("6f9619ff-8b86-d011-b42d-00c04fc964ff"), true}, FGuidCase{TEXT("{6F9619FF-8B86-D011-B42D-00C04FC964FF}"), true},
			 FGuidCase{TEXT("6f9619ff8b86d011b42d00c04fc964ff"), true}, FGuidCase{TEXT("../../user/delete"), false},
			 FGuidCase{TEXT("6f9619ff-8b86-d011-b42d-00c04fc964f/"), false}, FGuidCase{TEXT("6f9619ff-8b86d-011-b42d-00c04fc964ff"), false},
			 FGuidCase{TEXT(""), false}})
	{
		EXPECT_EQ(VornicCollab::IsGuidText(Case.Text), Case.bGuid) << TCHAR_TO_UTF8(Case.Text);
	}

	struct FUrlCase
	{
		const TCHAR* Url;
		bool bToken;
	};
	for (const FUrlCase& Case : {FUrlCase{TEXT("wss://relay.example/ws"), true}, FUrlCase{TEXT("ws://127.0.0.1:9000/ws"), true},
			 FUrlCase{TEXT("ws://localhost/ws"), true}, FUrlCase{TEXT("ws://[::1]:80/"), true}, FUrlCase{TEXT("ws://relay.example/ws"), false},
			 FUrlCase{TEXT("ws://127.0.0.1@relay.example/ws"), false}, FUrlCase{TEXT("ws://127.0.0.1.relay.example/"), false},
			 FUrlCase{TEXT("http://127.0.0.1/"), false}})
	{
		EXPECT_EQ(VornicCollab::MayCarryToken(Case.Url), Case.bToken) << TCHAR_TO_UTF8(Case.Url);
	}
}

TEST(CollabHelpers, NumberArraysAreReadTolerantly)
{
	const TSharedPtr<FJsonObject> Object = VornicCollab::FromJson(TEXT(R"({"p":[1,"x",2.5],"q":"no"})"));
	TArray<double> Numbers;
	// The unreadable "x" becomes 0 instead of being dropped, so 2.5 keeps its index.
	EXPECT_TRUE(VornicCollab::JsonNumbers(Object, TEXT("p"), Numbers, 3));
	EXPECT_EQ(Numbers, (TArray<double>{1.0, 0.0, 2.5}));
	// The array has three elements; asking for four fails rather than padding.
	EXPECT_FALSE(VornicCollab::JsonNumbers(Object, TEXT("p"), Numbers, 4));
	EXPECT_FALSE(VornicCollab::JsonNumbers(Object, TEXT("q"), Numbers, 1));
	// Only objects are messages.
	for (const TCHAR* Text : {TEXT("[1,2]"), TEXT("3"), TEXT("\"s\""), TEXT("{"), TEXT("")})
	{
		EXPECT_FALSE(VornicCollab::FromJson(Text).IsValid()) << TCHAR_TO_UTF8(Text);
	}
}

TEST(CollabHelpers, SpaceConversionsKeepRotationsAndRoundTrip)
{
	// A rotation converted turns a converted point where the original turns the original point.
	const FVector Points[] = {FVector(1, 0, 0), FVector(0.3, -2, 5), FVector(0, 0, 1)};
	const FQuat Rotations[] = {FQuat(FVector(0, 1, 0), 0.7), FQuat(FVector(1, 2, 3).GetSafeNormal(), 2.1), FQuat(FVector(0, 0, 1), -1.2)};
	for (const FQuat& Q : Rotations)
	{
		for (const FVector& P : Points)
		{
			// Rotating first and converting after must equal converting both and rotating then.
			const FVector Expected = VornicRelaySpace::ToUE(Q.RotateVector(P));
			const FVector Got = VornicRelaySpace::ToUE(Q).RotateVector(VornicRelaySpace::ToUE(P));
			EXPECT_TRUE(Got.Equals(Expected, 1e-9)) << TCHAR_TO_UTF8(*Got.ToString()) << " " << TCHAR_TO_UTF8(*Expected.ToString());
			EXPECT_TRUE(VornicRelaySpace::ToBabylon(VornicRelaySpace::ToUE(P)).Equals(P, 1e-12));
		}
		// Q and -Q are the same rotation, so either sign is a correct round trip.
		EXPECT_TRUE(VornicRelaySpace::ToBabylon(VornicRelaySpace::ToUE(Q)).Equals(Q, 1e-12) || VornicRelaySpace::ToBabylon(VornicRelaySpace::ToUE(Q)).Equals(-Q, 1e-12));
		EXPECT_TRUE(VornicRelaySpace::GripToBabylon(VornicRelaySpace::GripToUE(Q)).Equals(Q, 1e-9)
			|| VornicRelaySpace::GripToBabylon(VornicRelaySpace::GripToUE(Q)).Equals(-Q, 1e-9));
	}
	// One metre along the web peers' up axis is 100 engine units up.
	EXPECT_EQ(VornicRelaySpace::ToUE(0.0, 1.0, 0.0), FVector(0, 0, 100));
	// View angles come back as they went.
	double Yaw = 0.0, Pitch = 0.0;
	// Angles are in radians. Both outputs start at 0, so a call that left them unwritten would
	// fail.
	VornicRelaySpace::ViewToBabylon(VornicRelaySpace::ViewToUE(0.4, -0.3), Yaw, Pitch);
	EXPECT_NEAR(Yaw, 0.4, 1e-12);
	EXPECT_NEAR(Pitch, -0.3, 1e-12);
	// Spins are axial, like the quaternions' vector parts.
	const FQuat Small(FVector(0.2, 0.5, -0.1).GetSafeNormal(), 0.5);
	const FVector Axis = VornicRelaySpace::SpinToUE(FVector(0.2, 0.5, -0.1).GetSafeNormal());
	// The mapping mirrors space, so an axis of rotation takes the opposite sign to a point along
	// it. Normalizing removes the sine of the half angle from the vector part and leaves the axis.
	// Here, unlike above, the quaternion's sign matters.
	EXPECT_TRUE(FVector(VornicRelaySpace::ToUE(Small).X, VornicRelaySpace::ToUE(Small).Y, VornicRelaySpace::ToUE(Small).Z).GetSafeNormal().Equals(Axis, 1e-9));
}

TEST(CollabHelpers, TolerantReadersTakeEachJsonTypeAsItsTextNumberOrTruth)
{
	const TSharedPtr<FJsonObject> Object = VornicCollab::FromJson(TEXT(
		R"({"T":"TRUE","one":"1","yes":"yes","sp":" true","f":2.5,"z":0,"n":null,"num":"12.5","minus":"-","exp":"1e3","abc":"abc","no":false,)"
		R"("three":3,"tenth":0.1,"t":true,"o":{},"arr":[1,"2",null,4]})"));
	// Stops here if the text did not parse, since every read below needs the object.
	ASSERT_TRUE(Object.IsValid());
	struct FBool
	{
		const TCHAR* Key;
		bool bDefault;
		bool bValue;
	};
	// Each default is the opposite of the expected value, except for null, which yields the
	// default and is therefore tried with both. Text that is present but not true, such as "yes"
	// or " true" with its space, gives false even over a true default.
	for (const FBool& Case : {FBool{TEXT("T"), false, true}, FBool{TEXT("one"), false, true}, FBool{TEXT("yes"), true, false}, FBool{TEXT("sp"), true, false},
			 FBool{TEXT("f"), false, true}, FBool{TEXT("z"), true, false}, FBool{TEXT("n"), true, true}, FBool{TEXT("n"), false, false}})
	{
		EXPECT_EQ(VornicCollab::JsonBool(Object, Case.Key, Case.bDefault), Case.bValue) << TCHAR_TO_UTF8(Case.Key);
	}
	EXPECT_EQ(VornicCollab::JsonNumber(Object, TEXT("num"), -1.0), 12.5);
	// A lone "-" reads as 0, while "1e3" and "abc" fall back; the default of -1 tells the two
	// outcomes apart.
	EXPECT_EQ(VornicCollab::JsonNumber(Object, TEXT("minus"), -1.0), 0.0);
	EXPECT_EQ(VornicCollab::JsonNumber(Object, TEXT("exp"), -1.0), -1.0);
	EXPECT_EQ(VornicCollab::JsonNumber(Object, TEXT("abc"), -1.0), -1.0);
	EXPECT_EQ(VornicCollab::JsonNumber(Object, TEXT("no"), -1.0), 0.0);
	EXPECT_EQ(VornicCollab::JsonString(Object, TEXT("three"), TEXT("d")), TEXT("3"));
	EXPECT_EQ(VornicCollab::JsonString(Object, TEXT("tenth"), TEXT("d")), TEXT("0.1"));
	EXPECT_EQ(VornicCollab::JsonString(Object, TEXT("t"), TEXT("d")), TEXT("true"));
	// An object has no text form here, so the default is returned.
	EXPECT_EQ(VornicCollab::JsonString(Object, TEXT("o"), TEXT("d")), TEXT("d"));
	TArray<double> Numbers;
	EXPECT_TRUE(VornicCollab::JsonNumbers(Object, TEXT("arr"), Numbers, 4));
	// Inside an array even the numeric text "2" becomes 0, unlike "12.5" read by JsonNumber above.
	EXPECT_EQ(Numbers, (TArray<double>{1.0, 0.0, 0.0, 4.0}));
	EXPECT_FALSE(VornicCollab::JsonNumbers(Object, TEXT("missing"), Numbers, 1));
	// The four numbers from the previous read must not survive a failed one.
	EXPECT_TRUE(Numbers.IsEmpty());
	EXPECT_EQ(VornicCollab::NormGuid(TEXT("{9F1C-AB}")), TEXT("9f1c-ab"));
	// Colours repeat over peers eight apart, negative ids included.
	EXPECT_EQ(VornicCollab::PeerColor(9), VornicCollab::PeerColor(1));
	EXPECT_EQ(VornicCollab::PeerColor(-8), VornicCollab::PeerColor(0));
}

TEST(CollabHelpers, TheWebPeersAxesMapOntoTheEnginesAsFixed)
{
	constexpr double QuarterTurn = 1.5707963267948966;
	// Engine X is -100 x, Y is -100 z and Z is 100 y, hence (1, 2, 3) gives (-100, -300, 200).
	EXPECT_EQ(VornicRelaySpace::ToUE(1.0, 2.0, 3.0), FVector(-100, -300, 200));
	EXPECT_TRUE(VornicRelaySpace::ToBabylon(FVector(-100, -300, 200)).Equals(FVector(1, 2, 3), 1e-12));
	// Web Y maps to engine Z for points, but the mirroring turns the rotation's axis to -Z.
	const FQuat AboutWebY = VornicRelaySpace::ToUE(FQuat(FVector(0, 1, 0), QuarterTurn));
	EXPECT_TRUE(AboutWebY.Equals(FQuat(FVector(0, 0, -1), QuarterTurn), 1e-9) || AboutWebY.Equals(-FQuat(FVector(0, 0, -1), QuarterTurn), 1e-9));
	const FQuat AboutWebX = VornicRelaySpace::ToUE(FQuat(FVector(1, 0, 0), 0.4));
	EXPECT_TRUE(AboutWebX.Equals(FQuat(FVector(1, 0, 0), 0.4), 1e-9) || AboutWebX.Equals(-FQuat(FVector(1, 0, 0), 0.4), 1e-9));
	struct FView
	{
		FRotator View;
		double Yaw;
		double Pitch;
	};
	// FRotator takes pitch, yaw, roll in degrees; the expected angles are radians. A pitch of 200
	// comes back as 200 - 360 = -160.
	for (const FView& Case : {FView{FRotator(0, 0, 0), QuarterTurn, 0.0}, FView{FRotator(0, -180, 0), -QuarterTurn, 0.0}, FView{FRotator(200, 0, 0), QuarterTurn, FMath::DegreesToRadians(-160.0)}})
	{
		double Yaw = 0.0;
		double Pitch = 0.0;
		VornicRelaySpace::ViewToBabylon(Case.View, Yaw, Pitch);
		EXPECT_NEAR(Yaw, Case.Yaw, 1e-9) << TCHAR_TO_UTF8(*Case.View.ToString());
		EXPECT_NEAR(Pitch, Case.Pitch, 1e-9) << TCHAR_TO_UTF8(*Case.View.ToString());
	}
	const FTransform Document = VornicRelaySpace::DocumentWorldToUE(FVector::ZeroVector, FQuat::Identity, FVector(1, 2, 0.5));
	// The size stays in the document's own axes, in the order given, because FTransform scales
	// before it rotates.
	EXPECT_TRUE(Document.GetScale3D().Equals(FVector(100, 200, 50), 1e-9)) << TCHAR_TO_UTF8(*Document.GetScale3D().ToString());
	const FQuat Turn = Document.GetRotation();
	EXPECT_TRUE(Turn.Equals(FQuat(FVector(1, 0, 0), QuarterTurn), 1e-9) || Turn.Equals(-FQuat(FVector(1, 0, 0), QuarterTurn), 1e-9)) << TCHAR_TO_UTF8(*Turn.ToString());
}

// A refusal is said once per kind (in any case) and sender, a cut text once per sender; past the
// senders remembered, nothing new is said, however many more come.
TEST(CollabHelpers, RefusalsAndCutsAreSaidOncePerSenderForAtMostTheSendersRemembered)
{
	FScopedLogCapture Log;
	FVornicRefusedSenders Refused;
	EXPECT_TRUE(Refused.Note(TEXT("Room"), TEXT("perm"), 4));
	EXPECT_FALSE(Refused.Note(TEXT("Room"), TEXT("PERM"), 4));
	EXPECT_TRUE(Refused.Note(TEXT("Room"), TEXT("end"), 4));
	// Sender -1 is remembered apart from sender 4.
	EXPECT_TRUE(Refused.Note(TEXT("Room"), TEXT("perm"), -1));
	// Three entries exist already, so the loop adds the remainder; starting at 100 avoids
	// repeating sender 4.
	for (int32 Peer = 100; Refused.Num() < FVornicRefusedSenders::MaxRemembered; ++Peer)
	{
		EXPECT_TRUE(Refused.Note(TEXT("Room"), TEXT("perm"), Peer));
	}
	// A new sender, yet unsaid because the memory is full.
	EXPECT_FALSE(Refused.Note(TEXT("Room"), TEXT("perm"), 99999));
	EXPECT_EQ(Log.CountMatching(TEXT("refused: ")), FVornicRefusedSenders::MaxRemembered);

	FVornicTextCuts Cuts;
	const FString Long = FString::ChrN(20, TEXT('x'));
	// Five senders more than are remembered: their texts are still cut, only the log line is
	// missing. The second call for each peer must cut again without a second line.
	for (int32 Peer = 0; Peer < FVornicTextCuts::MaxRemembered + 5; ++Peer)
	{
		EXPECT_EQ(Cuts.Cut(TEXT("Lobby"), TEXT("chat line"), Long, 10, Peer).Len(), 10);
		EXPECT_EQ(Cuts.Cut(TEXT("Lobby"), TEXT("chat line"), Long, 10, Peer).Len(), 10);
	}
	EXPECT_EQ(Cuts.Cut(TEXT("Lobby"), TEXT("chat line"), TEXT("short"), 10, 1), TEXT("short"));
	EXPECT_EQ(Log.CountMatching(TEXT("is cut to 10")), FVornicTextCuts::MaxRemembered);
}
