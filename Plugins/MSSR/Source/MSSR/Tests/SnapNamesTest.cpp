// Socket names: which name parts mate, what parameter tokens set, and the identity of sockets.
#include "MSSRBPLibrary.h"

#include <gtest/gtest.h>

// Checks the text rules of socket names and the value semantics of the types built from them,
// without needing a world. A full name splits at its first underscore into the part that must mate
// and the tokens that set snap parameters. Tables run each rule through matching, splitting and
// token reading. The last tests cover what makes two sockets or links equal, and that settings can
// be copied along with their predicate.
TEST(SnapNames, NamePartsMateByNameAndOppositeOrMissingPolarity)
{
	struct FCase
	{
		const TCHAR* A;
		const TCHAR* B;
		bool bMates;
	};
	// A trailing plus or minus is the polarity, and the rest is compared without regard to case.
	// Equal polarities refuse each other, while a name without one mates with either. The rule
	// holds for empty names too, so an empty one mates with a bare plus.
	const FCase Cases[] = {
		{TEXT("Peg+"), TEXT("peg-"), true},
		{TEXT("Peg+"), TEXT("Peg+"), false},
		{TEXT("Peg-"), TEXT("Peg-"), false},
		{TEXT("Peg+"), TEXT("Peg"), true},
		{TEXT("Peg"), TEXT("PEG"), true},
		{TEXT("Peg"), TEXT("Pegs"), false},
		{TEXT(""), TEXT(""), true},
		{TEXT(""), TEXT("+"), true},
		{TEXT("-"), TEXT(""), true},
		{TEXT("+"), TEXT("+"), false},
	};
	for (const FCase& Case : Cases)
	{
		EXPECT_EQ(UMSSRBPLibrary::MatchName(Case.A, Case.B), Case.bMates) << TCHAR_TO_UTF8(Case.A) << " / " << TCHAR_TO_UTF8(Case.B);
	}
	// Names are compared whole: one that goes on past a zero unit is another name.
	FString PegZeroA(TEXT("Peg?a+"));
	FString PegZeroB(TEXT("Peg?b-"));
	// The zero is put in afterwards because a literal with one inside would end there. A
	// comparison that stopped at it would see Peg in both and let the opposite polarities mate.
	PegZeroA[3] = PegZeroB[3] = TEXT('\0');
	EXPECT_FALSE(UMSSRBPLibrary::MatchName(PegZeroA, PegZeroB));
	// Chopping the last character drops the plus, which leaves the same name without polarity.
	EXPECT_TRUE(UMSSRBPLibrary::MatchName(PegZeroA, PegZeroA.LeftChop(1)));
	FString Name;
	FString Rest;
	// Only the first underscore splits, and it belongs to neither part. Later ones stay in the
	// rest, where they separate tokens.
	UMSSRBPLibrary::SplitName(TEXT("Hole-_RZ90_A"), Name, Rest);
	EXPECT_EQ(Name, TEXT("Hole-"));
	EXPECT_EQ(Rest, TEXT("RZ90_A"));
	UMSSRBPLibrary::SplitName(TEXT("_R90"), Name, Rest);
	// The output still held a name from the call before, so it must be cleared when there is no
	// name part.
	EXPECT_TRUE(Name.IsEmpty());
	EXPECT_EQ(Rest, TEXT("R90"));
}

TEST(SnapNames, TokensSetOnlyWhatTheyName)
{
	struct FCase
	{
		const TCHAR* Rest;
		bool bAny;
		FVector Angles;
		FVector Scale;
		bool bRotate;
		bool bScale;
		bool bAttach;
	};
	// Pre-filled as a snap does: angles (90, 360, 360), scale (1, 1, 1).
	const FVector A(90, 360, 360);
	const FVector S(1, 1, 1);
	// R alone sets the first angle, like RX, and a later token overrides an earlier one. Numbers
	// are read leniently: 1.5.7 gives 1.5 and a lone minus gives 0. R+45 and a bare S are no
	// tokens at all, and unknown or empty pieces are skipped without stopping the ones after them.
	const FCase Cases[] = {
		{TEXT(""), false, A, S, false, false, false},
		{TEXT("R45"), true, FVector(45, 360, 360), S, true, false, false},
		{TEXT("RY15_SZ0"), true, FVector(90, 15, 360), FVector(1, 1, 0), true, true, false},
		{TEXT("ry15"), true, FVector(90, 15, 360), S, true, false, false},
		{TEXT("RX90_RX45"), true, FVector(45, 360, 360), S, true, false, false},
		{TEXT("R1.5.7"), true, FVector(1.5, 360, 360), S, true, false, false},
		{TEXT("R-"), true, FVector(0, 360, 360), S, true, false, false},
		{TEXT("A_A"), true, A, S, false, false, true},
		{TEXT("R+45"), false, A, S, false, false, false},
		{TEXT("S"), false, A, S, false, false, false},
		{TEXT("Q7__SX2"), true, A, FVector(2, 1, 1), false, true, false},
	};
	for (const FCase& Case : Cases)
	{
		FSnapParameters Params;
		Params.SnapAngles = A;
		Params.SnapScale = S;
		// The return value tells whether at least one token was recognised, not whether the whole
		// text was.
		EXPECT_EQ(UMSSRBPLibrary::SocketParams(Case.Rest, Params), Case.bAny) << TCHAR_TO_UTF8(Case.Rest);
		EXPECT_EQ(Params.SnapAngles, Case.Angles) << TCHAR_TO_UTF8(Case.Rest);
		EXPECT_EQ(Params.SnapScale, Case.Scale) << TCHAR_TO_UTF8(Case.Rest);
		EXPECT_EQ(Params.bRotate, Case.bRotate) << TCHAR_TO_UTF8(Case.Rest);
		EXPECT_EQ(Params.bScale, Case.bScale) << TCHAR_TO_UTF8(Case.Rest);
		EXPECT_EQ(Params.bAttach, Case.bAttach) << TCHAR_TO_UTF8(Case.Rest);
	}
}

TEST(SnapNames, SocketsAreOneByFullNameComponentAndInstance)
{
	FSnapSocket A(static_cast<UPrimitiveComponent*>(nullptr), TEXT("Peg"), TEXT(""), FTransform(FVector(1, 2, 3)), FName(TEXT("Peg")), 2);
	FSnapSocket B = A;
	B.T = FTransform(FVector(9, 9, 9));
	B.Name = TEXT("Other");
	B.bOpen = false;
	TSet<FSnapSocket> Set;
	Set.Add(A);
	// B differs from A in transform, short name and open flag, none of which is part of its
	// identity, so the set keeps one entry.
	Set.Add(B);
	EXPECT_EQ(Set.Num(), 1);
	EXPECT_EQ(GetTypeHash(A), GetTypeHash(B));
	B.Index = 3;
	EXPECT_NE(A, B);
	FSnapLink AB;
	AB.SourceSocket = A;
	AB.TargetSocket = B;
	FSnapLink BA;
	BA.SourceSocket = B;
	BA.TargetSocket = A;
	// A link has a direction. This needs the index change above: with A and B still equal, both
	// links would be the same.
	EXPECT_FALSE(AB == BA);
	EXPECT_TRUE(FSnapSocket().bOpen);
	EXPECT_TRUE(FSnapSocket().T.Equals(FTransform::Identity, 0.0));
}

TEST(SnapNames, CopiedSettingsAnswerLikeTheOriginal)
{
	FSnapSettings Settings;
	EXPECT_EQ(Settings.DefaultRotSnap, FVector(90, 360, 360));
	EXPECT_EQ(Settings.SourceComponentClasses.Num(), 1);
	int32 Calls = 0;
	// The counter is captured by reference, so calls made through a copy of the settings are
	// counted here too.
	Settings.IsSocketTakenFunc = [&Calls](const FSnapSocket& Socket, const TSet<const AActor*>&) {
		++Calls;
		return Socket.Index == 7;
	};
	const FSnapSettings Copy = Settings;
	FSnapSocket Socket;
	Socket.Index = 7;
	EXPECT_TRUE(Copy.IsSocketTakenFunc(Socket, TSet<const AActor*>()));
	Socket.Index = 1;
	EXPECT_FALSE(Copy.IsSocketTakenFunc(Socket, TSet<const AActor*>()));
	EXPECT_EQ(Calls, 2);
	EXPECT_EQ(Copy.TargetComponentClasses.Num(), 1);
}
