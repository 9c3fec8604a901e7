// Feedback cards: card ids from names, the built-in card, authored cards by name.
#include "Tools/VornicFeedbackCards.h"

#include "UObject/UObjectGlobals.h"

#include <gtest/gtest.h>

TEST(FeedbackCardsTest, CardIdsAreSlugsOfTheName)
{
	const TPair<const TCHAR*, const TCHAR*> Cases[] = {
		{TEXT("General Notes"), TEXT("card:general-notes")},
		{TEXT("  (Safety) -- Check! "), TEXT("card:safety-check")},
		{TEXT("Lift 2 Ops"), TEXT("card:lift-2-ops")},
		// Letters outside a to z count as punctuation.
		{TEXT("\u00C9tage \u00E9t\u00E9"), TEXT("card:tage-t")},
		{TEXT(""), TEXT("card:")},
		{TEXT("?!"), TEXT("card:")},
	};
	for (const TPair<const TCHAR*, const TCHAR*>& Case : Cases)
	{
		EXPECT_EQ(UVornicFeedbackCards::CidFromName(Case.Key), Case.Value) << TCHAR_TO_UTF8(Case.Key);
	}
}

TEST(FeedbackCardsTest, AuthoredCardsByNameAndTheBuiltInCard)
{
	UVornicFeedbackCards* Cards = NewObject<UVornicFeedbackCards>();
	auto Card = [](const TCHAR* Name, const TCHAR* Title)
	{
		FVornicFeedbackCard Made;
		Made.Name = Name;
		Made.Title = Title;
		Made.Cid = UVornicFeedbackCards::CidFromName(Name);
		return Made;
	};
	Cards->SetAuthored({Card(TEXT("Safety"), TEXT("first")), Card(TEXT("general notes"), TEXT("mine")), Card(TEXT("Lift"), TEXT("lift")),
		Card(TEXT("SAFETY"), TEXT("second")), Card(TEXT(""), TEXT("none"))});
	TArray<FVornicFeedbackCard> Authored;
	Cards->GetAuthored(Authored);
	ASSERT_EQ(Authored.Num(), 2);
	// Names differing in case are one card: the later content in the earlier place.
	EXPECT_EQ(Authored[0].Title, TEXT("second"));
	EXPECT_EQ(Authored[1].Name, TEXT("Lift"));
	EXPECT_TRUE(Cards->IsPublished(TEXT("safety")));

	// The built-in card cannot be replaced.
	const FVornicFeedbackCard General = Cards->Find(TEXT("general notes"));
	EXPECT_TRUE(General.bBuiltin);
	EXPECT_EQ(General.Cid, TEXT("card:general-notes"));
	EXPECT_TRUE(Cards->Find(TEXT("")).bBuiltin);
	EXPECT_FALSE(Cards->IsPublished(TEXT("General Notes")));

	// A name no card has: made up, not published, not stored.
	const FVornicFeedbackCard Other = Cards->Find(TEXT("Wiring Plan"));
	EXPECT_EQ(Other.Cid, TEXT("card:wiring-plan"));
	EXPECT_FALSE(Other.bBuiltin);
	EXPECT_FALSE(Cards->IsPublished(TEXT("Wiring Plan")));

	Cards->SetAuthored({});
	Cards->GetAuthored(Authored);
	EXPECT_TRUE(Authored.IsEmpty());
}
