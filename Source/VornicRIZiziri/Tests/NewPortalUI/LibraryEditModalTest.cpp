// The add and edit modal's tag input: comma-ended parts become tags, the rest stays in the input.
#include "GUI/UserPortal/NewPortalUI/DesktopShell/VornicNewPortalDesktopEditModelModal.h"

#include <gtest/gtest.h>

TEST(LibraryEditModalTags, CommaEndedPartsBecomeTagsOnceEach)
{
	struct FCase
	{
		const TCHAR* Text;
		TArray<FString> Tags;
		const TCHAR* Remainder;
		bool bParsed;
	};
	const FCase Cases[] = {
		{TEXT("a, b,"), {TEXT("a"), TEXT("b")}, TEXT(""), true},
		{TEXT(" Foo ,foo,"), {TEXT("Foo")}, TEXT(""), true},
		{TEXT("a, b"), {TEXT("a")}, TEXT(" b"), true},
		{TEXT(",,,"), {}, TEXT(""), true},
		{TEXT("word"), {}, TEXT("word"), false},
	};
	for (const FCase& Case : Cases)
	{
		TArray<FString> Tags;
		FString Remainder;
		EXPECT_EQ(UVornicNewPortalDesktopEditModelModal::ParseTagText(Case.Text, Tags, Remainder), Case.bParsed) << TCHAR_TO_UTF8(Case.Text);
		EXPECT_EQ(Tags, Case.Tags) << TCHAR_TO_UTF8(Case.Text);
		EXPECT_EQ(Remainder, Case.Remainder) << TCHAR_TO_UTF8(Case.Text);
	}
	// A committed tag is not added twice; a save also takes the word still being typed.
	TArray<FString> Tags = {TEXT("Pump")};
	FString Remainder;
	UVornicNewPortalDesktopEditModelModal::ParseTagText(TEXT("PUMP, valve"), Tags, Remainder);
	EXPECT_EQ(Tags, TArray<FString>({TEXT("Pump")}));
	EXPECT_EQ(UVornicNewPortalDesktopEditModelModal::TagsForSave(Tags, Remainder), TArray<FString>({TEXT("Pump"), TEXT("valve")}));
}
