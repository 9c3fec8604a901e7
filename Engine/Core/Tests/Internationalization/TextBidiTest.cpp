// Bidirectional runs in visual order.
#include "CultureTestHelpers.h"

#include "Internationalization/TextBidi.h"

using namespace CultureTest;
using TextBiDi::ETextDirection;

// Each case first checks the base direction found for the text, then splits the text using that
// direction and compares the runs from left to right as drawn.
TEST(TextBidi, RunsComeInVisualOrder)
{
	struct FRun
	{
		// Start and Length count characters in logical order, the order in memory, even though the
		// runs are listed in visual order.
		int32 Start;
		int32 Length;
		ETextDirection Direction;
	};
	struct FCase
	{
		const TCHAR* Text;
		ETextDirection Base;
		ETextDirection Overall;
		std::vector<FRun> Runs;
	};
	// Spaces between opposite runs go with the base direction. In the 13-character line, abc takes
	// 5 to 7 and the spaces at 4 and 8 join the Hebrew runs, giving {8, 5}, {5, 3} and {0, 5}.
	const FCase Cases[] = {
		{TEXT("Hello"), ETextDirection::LeftToRight, ETextDirection::LeftToRight, {{0, 5, ETextDirection::LeftToRight}}},
		{TEXT("שלום"), ETextDirection::RightToLeft, ETextDirection::RightToLeft, {{0, 4, ETextDirection::RightToLeft}}},
		// A Hebrew word after Latin: the Latin run, then the Hebrew one.
		{TEXT("Hi שלום"), ETextDirection::LeftToRight, ETextDirection::Mixed, {{0, 3, ETextDirection::LeftToRight}, {3, 4, ETextDirection::RightToLeft}}},
		// Latin inside a right-to-left line: the last Hebrew word is drawn first (leftmost).
		{TEXT("שלום abc עולם"), ETextDirection::RightToLeft, ETextDirection::Mixed,
			{{8, 5, ETextDirection::RightToLeft}, {5, 3, ETextDirection::LeftToRight}, {0, 5, ETextDirection::RightToLeft}}},
		// Digits keep their order inside Arabic.
		{TEXT("سعر 25"), ETextDirection::RightToLeft, ETextDirection::Mixed, {{4, 2, ETextDirection::LeftToRight}, {0, 4, ETextDirection::RightToLeft}}},
	};
	for (const FCase& Case : Cases)
	{
		const FString Text(Case.Text);
		EXPECT_EQ(TextBiDi::ComputeBaseDirection(*Text, Text.Len()), Case.Base) << Narrow(Text);
		TArray<TextBiDi::FTextDirectionInfo> Runs;
		EXPECT_EQ(TextBiDi::ComputeTextDirection(*Text, 0, Text.Len(), Case.Base, Runs), Case.Overall) << Narrow(Text);
		// The count must match before the loop indexes the expected runs.
		ASSERT_EQ(size_t(Runs.Num()), Case.Runs.size()) << Narrow(Text);
		for (int32 i = 0; i < Runs.Num(); ++i)
		{
			EXPECT_EQ(Runs[i].StartIndex, Case.Runs[i].Start) << Narrow(Text) << " run " << i;
			EXPECT_EQ(Runs[i].Length, Case.Runs[i].Length) << Narrow(Text) << " run " << i;
			EXPECT_EQ(Runs[i].TextDirection, Case.Runs[i].Direction) << Narrow(Text) << " run " << i;
		}
	}
	// Offsets count from the start of the whole string.
	const FString Line(TEXT("abc\nאב"));
	TArray<TextBiDi::FTextDirectionInfo> Runs;
	// The range starts after "abc" and the line break, so the run must report 4, not 0.
	EXPECT_EQ(TextBiDi::ComputeTextDirection(*Line, 4, 2, ETextDirection::RightToLeft, Runs), ETextDirection::RightToLeft);
	ASSERT_EQ(Runs.Num(), 1);
	EXPECT_EQ(Runs[0].StartIndex, 4);
	// Digits, spaces and full stops have no strong direction, so the base falls back to left to
	// right.
	EXPECT_EQ(TextBiDi::ComputeBaseDirection(TEXT("123 ..."), 7), ETextDirection::LeftToRight);
	// Null text is accepted whatever length is passed. Runs still holds the entry from the call
	// above, so the next check shows that the call empties the array.
	EXPECT_EQ(TextBiDi::ComputeTextDirection(nullptr, 0, 3, ETextDirection::LeftToRight, Runs), ETextDirection::LeftToRight);
	EXPECT_EQ(Runs.Num(), 0);
}
