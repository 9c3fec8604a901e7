// What socket names say and which pair.
#include "MSSRBPLibrary.h"

#include <gtest/gtest.h>

TEST(SnapSocketName, MatchNamePolarityAndRotationStep)
{
	const FSnapSocketName Pin = FSnapSocketName::Parse(TEXT("Pin+_RX90_0"));
	EXPECT_EQ(Pin.MatchName, FString(TEXT("Pin")));
	EXPECT_EQ(Pin.Polarity, TEXT('+'));
	EXPECT_EQ(Pin.RotationStep, 90.0);
	EXPECT_EQ(Pin.RotationAxis, TEXT('X'));
	const FSnapSocketName Turned = FSnapSocketName::Parse(TEXT("Peg_RZ45"));
	EXPECT_EQ(Turned.Polarity, 0);
	EXPECT_EQ(Turned.RotationStep, 45.0);
	EXPECT_EQ(Turned.RotationAxis, TEXT('Z'));
	EXPECT_EQ(FSnapSocketName::Parse(TEXT("Peg_Rabc")).RotationStep, 0.0);
}

TEST(SnapSocketName, SocketsPairUnlessTheirPolaritiesAreTheSameSign)
{
	struct FCase
	{
		const TCHAR* A;
		const TCHAR* B;
		bool bPairs;
	};
	const FCase Cases[] = {
		{TEXT("Pin+_RX90_0"), TEXT("pin-_RX90_1"), true},
		{TEXT("Pin+_RX90_0"), TEXT("Pin+_RX90_1"), false},
		{TEXT("Pin-_0"), TEXT("Pin-_1"), false},
		{TEXT("Pin_0"), TEXT("Pin_1"), true},
		{TEXT("Pin+_0"), TEXT("Pin_1"), true},
		{TEXT("Pin+_0"), TEXT("Bolt-_1"), false},
		{TEXT("_0"), TEXT("_1"), false},
	};
	for (const FCase& Case : Cases)
	{
		EXPECT_EQ(FSnapSocketName::Parse(Case.A).Pairs(FSnapSocketName::Parse(Case.B)), Case.bPairs) << TCHAR_TO_UTF8(Case.A) << " " << TCHAR_TO_UTF8(Case.B);
	}
}
