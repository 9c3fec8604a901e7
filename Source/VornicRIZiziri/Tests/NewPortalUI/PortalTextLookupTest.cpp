// Portal texts: a key of the portal table gives its text, a missing key the call site's English
// text; counted texts choose their plural form by the current culture's rules.
#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalLoc.h"
#include "Internationalization/Culture.h"
#include "Internationalization/Internationalization.h"
#include "Internationalization/StringTable.h"

#include <gtest/gtest.h>

namespace
{
	// Puts the portal table back (or removes the test's) and the culture, whatever the test did.
	class PortalTextLookup : public ::testing::Test
	{
	protected:
		void SetUp() override
		{
			Saved = FStringTableRegistry::Get().FindMutableStringTable(LOC_VornicStrings);
			SavedCulture = FInternationalization::Get().GetCurrentCulture()->GetName();
			FStringTableRef Table = FStringTable::NewStringTable();
			Table->SetSourceString(TEXT("Today"), TEXT("Today (table)"));
			Table->SetSourceString(TEXT("ItemsCount"), TEXT("{0} {0}|plural(one=item,other=items)"));
			FStringTableRegistry::Get().RegisterStringTable(LOC_VornicStrings, Table);
		}
		void TearDown() override
		{
			FStringTableRegistry::Get().UnregisterStringTable(LOC_VornicStrings);
			if (Saved)
			{
				FStringTableRegistry::Get().RegisterStringTable(LOC_VornicStrings, Saved.ToSharedRef());
			}
			FInternationalization::Get().SetCurrentCulture(SavedCulture);
		}

		FStringTablePtr Saved;
		FString SavedCulture;
	};
}

TEST_F(PortalTextLookup, TableTextsWinAndMissingKeysFallBackWithoutTouchingTheOutput)
{
	EXPECT_EQ(VornicNewPortalLoc(TEXT("Today"), TEXT("Today")), TEXT("Today (table)"));
	EXPECT_EQ(VornicNewPortalLoc(TEXT("NotInTheTable"), TEXT("English text")), TEXT("English text"));
	FString Out = TEXT("unchanged");
	EXPECT_FALSE(VornicNewPortalLocFind(TEXT("NotInTheTable"), Out));
	EXPECT_EQ(Out, TEXT("unchanged"));
	EXPECT_TRUE(VornicNewPortalLocFind(TEXT("Today"), Out));
	EXPECT_EQ(Out, TEXT("Today (table)"));
	// A pattern without an argument comes back as it is.
	EXPECT_EQ(VornicNewPortalLocCount(TEXT("NotInTheTable"), TEXT("No count here"), 7), TEXT("No count here"));
}

TEST_F(PortalTextLookup, CountedTextsFollowThePluralRulesOfTheCulture)
{
	ASSERT_TRUE(FInternationalization::Get().SetCurrentCulture(TEXT("en")));
	struct FCase
	{
		int32 Count;
		const TCHAR* English;
	};
	for (const FCase& Case : {FCase{0, TEXT("0 items")}, FCase{1, TEXT("1 item")}, FCase{3, TEXT("3 items")}})
	{
		EXPECT_EQ(VornicNewPortalLocCount(TEXT("ItemsCount"), TEXT("unused"), Case.Count), Case.English) << Case.Count;
	}
	ASSERT_TRUE(FInternationalization::Get().SetCurrentCulture(TEXT("ru")));
	const TCHAR* const Russian = TEXT("{0} {0}|plural(one=модель,few=модели,many=моделей,other=модели)");
	struct FRussianCase
	{
		int32 Count;
		const TCHAR* Text;
	};
	for (const FRussianCase& Case : {FRussianCase{1, TEXT("1 модель")}, FRussianCase{2, TEXT("2 модели")}, FRussianCase{5, TEXT("5 моделей")},
			 FRussianCase{11, TEXT("11 моделей")}, FRussianCase{21, TEXT("21 модель")}, FRussianCase{24, TEXT("24 модели")}})
	{
		EXPECT_EQ(VornicNewPortalLocCount(TEXT("RussianModels"), Russian, Case.Count), Case.Text) << Case.Count;
	}
}
