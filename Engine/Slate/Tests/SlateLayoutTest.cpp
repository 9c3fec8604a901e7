// One widget tree laid out at two window sizes: the geometry of its parts, how its text wraps, what
// a point hits, and clicks injected through the application.
#include "Framework/Application/SlateApplication.h"
#include "Widgets/Input/SButton.h"
#include "Widgets/Layout/SBorder.h"
#include "Widgets/Layout/SBox.h"
#include "Widgets/Layout/SScrollBox.h"
#include "Widgets/SBoxPanel.h"
#include "Widgets/SWindow.h"
#include "Widgets/Text/STextBlock.h"
#include "Framework/Text/TextLayout.h"
#include "Styling/CoreStyle.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace
{
	const TCHAR* const Sentence = TEXT("Hello wrapping world of widgets");

	// A window of 400 x 300: a wrapping title on top, a row of two buttons of 40 high below it (the
	// left one 120 wide, the right one filling the rest), and a padded border filling what remains.
	class FSlateLayoutTest : public ::testing::Test
	{
	protected:
		void SetUp() override
		{
			FSlateApplication::Create();
			Window = SNew(SWindow).ClientSize(FVector2D(400, 300)).Tag(TEXT("Window"))
				[
					SNew(SVerticalBox)
					+ SVerticalBox::Slot().AutoHeight()
					[
						SAssignNew(Title, STextBlock).Text(FText::FromString(Sentence)).AutoWrapText(true).Tag(TEXT("Title"))
					]
					+ SVerticalBox::Slot().AutoHeight()
					[
						SNew(SBox).HeightOverride(40.f)
						[
							SNew(SHorizontalBox)
							+ SHorizontalBox::Slot().AutoWidth()
							[
								SNew(SBox).WidthOverride(120.f)
								[
									SAssignNew(Ok, SButton).Tag(TEXT("Ok")).OnClicked_Lambda([this]() { ++OkClicks; return FReply::Handled(); })
								]
							]
							+ SHorizontalBox::Slot().FillWidth(1.f)
							[
								SAssignNew(Cancel, SButton).Tag(TEXT("Cancel")).OnClicked_Lambda([this]() { ++CancelClicks; return FReply::Handled(); })
							]
						]
					]
					+ SVerticalBox::Slot().FillHeight(1.f)
					[
						SAssignNew(Body, SBorder).Padding(FMargin(10.f)).Tag(TEXT("Body"))
						[
							SAssignNew(Inner, SBorder).Tag(TEXT("Inner"))
						]
					]
				];
			FSlateApplication::Get().AddWindow(Window.ToSharedRef());
			Tick();
		}
		void TearDown() override
		{
			Window.Reset();
			FSlateApplication::Shutdown();
		}

		static void Tick() { FSlateApplication::Get().Tick(0.016f); }
		static FSlateRect Rect(const TSharedPtr<SWidget>& W)
		{
			const FGeometry& G = W->GetPaintSpaceGeometry();
			return FSlateRect::FromPointAndExtent(G.GetAbsolutePosition(), G.GetAbsoluteSize());
		}
		static FVector2D Centre(const TSharedPtr<SWidget>& W) { return W->GetPaintSpaceGeometry().GetAbsolutePositionAtCoordinates(FVector2D(0.5, 0.5)); }
		FString HitTag(FVector2D P) const
		{
			const TSharedPtr<SWidget> Hit = Window->GetHittestGrid().FindTopmostWidget(P);
			return Hit ? Hit->Tag : FString(TEXT("-"));
		}
		static bool Click(FVector2D Down, FVector2D Up)
		{
			FSlateApplication& App = FSlateApplication::Get();
			App.ProcessMouseMoveEvent(FPointerEvent(0, Down));
			const bool bDown = App.ProcessMouseButtonDownEvent(FPointerEvent(0, Down, EKeys::LeftMouseButton));
			App.ProcessMouseMoveEvent(FPointerEvent(0, Up));
			const bool bUp = App.ProcessMouseButtonUpEvent(FPointerEvent(0, Up, EKeys::LeftMouseButton));
			return bDown || bUp;
		}

		TSharedPtr<SWindow> Window;
		TSharedPtr<STextBlock> Title;
		TSharedPtr<SButton> Ok;
		TSharedPtr<SButton> Cancel;
		TSharedPtr<SBorder> Body;
		TSharedPtr<SBorder> Inner;
		int32 OkClicks = 0;
		int32 CancelClicks = 0;
	};
}

TEST_F(FSlateLayoutTest, GeometryAndWrappingAtTwoSizes)
{
	// One line's height, from the title laid out wide.
	const double Line = Rect(Title).GetSize().Y;
	ASSERT_GT(Line, 8.0);
	ASSERT_LT(Line, 40.0);

	struct FCase
	{
		FVector2D WindowSize;
		int32 TitleLines;
	};
	for (const FCase& C : {FCase{FVector2D(400, 300), 1}, FCase{FVector2D(100, 300), 3}})
	{
		SCOPED_TRACE(TCHAR_TO_UTF8(*C.WindowSize.ToString()));
		Window->Resize(C.WindowSize);
		Tick();
		const double W = C.WindowSize.X;
		const double H = C.WindowSize.Y;
		const double TitleH = Line * C.TitleLines;
		EXPECT_EQ(Title->GetTextLayout().GetNumLines(), C.TitleLines);

		struct FRow
		{
			TSharedPtr<SWidget> Widget;
			FSlateRect Expected;
		};
		const FRow Rows[] = {
			{Window, FSlateRect(0, 0, W, H)},
			{Title, FSlateRect(0, 0, W, TitleH)},
			{Ok, FSlateRect(0, TitleH, 120, TitleH + 40)},
			// The filling button takes what the fixed one leaves (nothing when the window is narrower).
			{Cancel, FSlateRect(120, TitleH, FMath::Max(120.0, W), TitleH + 40)},
			{Body, FSlateRect(0, TitleH + 40, W, H)},
			{Inner, FSlateRect(10, TitleH + 50, W - 10, H - 10)},
		};
		for (const FRow& Row : Rows)
		{
			SCOPED_TRACE(TCHAR_TO_UTF8(*Row.Widget->Tag));
			const FSlateRect Got = Rect(Row.Widget);
			EXPECT_NEAR(Got.Left, Row.Expected.Left, 0.01);
			EXPECT_NEAR(Got.Top, Row.Expected.Top, 0.01);
			EXPECT_NEAR(Got.Right, Row.Expected.Right, 0.01);
			EXPECT_NEAR(Got.Bottom, Row.Expected.Bottom, 0.01);
		}
	}
}

TEST_F(FSlateLayoutTest, TextWrapsAtWordsAndKeepsLongWordsWhole)
{
	struct FCase
	{
		float WrapAt;
		int32 Lines;
	};
	// 0: no wrapping; a width below the longest word puts one word on each line.
	for (const FCase& C : {FCase{0.f, 1}, FCase{1000.f, 1}, FCase{100.f, 3}, FCase{1.f, 5}})
	{
		SCOPED_TRACE(C.WrapAt);
		Title->SetAutoWrapText(false);
		Title->SetWrapTextAt(C.WrapAt);
		Tick();
		EXPECT_EQ(Title->GetTextLayout().GetNumLines(), C.Lines);
	}
	// An empty text still takes one line's height; new lines always break.
	const double Line = Title->GetDesiredSize().Y / 5.0;
	Title->SetWrapTextAt(0.f);
	Title->SetText(FText::GetEmpty());
	Tick();
	EXPECT_NEAR(Title->GetDesiredSize().Y, Line, 0.01);
	EXPECT_EQ(Title->GetDesiredSize().X, 0.0);
	Title->SetText(FText::FromString(TEXT("a\nb\n\nc")));
	Tick();
	EXPECT_EQ(Title->GetTextLayout().GetNumLines(), 4);
}

TEST(FSlateTextLayoutTest, ABlankEndingATextCountsButOneAtAWrapDoesNot)
{
	auto Width = [](const TCHAR* Text, float WrapAt, int32 Line) {
		FTextLayoutOptions Options;
		Options.Font = FCoreStyle::GetDefaultFontStyle(TEXT("Regular"), 20.f);
		Options.WrapWidth = WrapAt;
		FSlateTextLayout Layout;
		Layout.Layout(Text, Options);
		return Layout.GetLines().IsValidIndex(Line) ? Layout.GetLines()[Line].Width : -1.f;
	};
	const float Word = Width(TEXT("Shared from"), 0.f, 0);
	ASSERT_GT(Word, 20.f);
	// A label followed by another text in a row keeps its space before it.
	EXPECT_GT(Width(TEXT("Shared from "), 0.f, 0), Word + 2.f);
	EXPECT_GT(Width(TEXT("Shared from \nx"), 0.f, 0), Word + 2.f);
	// Wrapped after "from", the first line ends at the word.
	EXPECT_NEAR(Width(TEXT("Shared from here"), Word + 4.f, 0), Word, 0.5f);
}

TEST_F(FSlateLayoutTest, HitTestingAtTwoSizes)
{
	struct FCase
	{
		FVector2D WindowSize;
		FVector2D Point;
		const TCHAR* Tag;
	};
	const double Line = Rect(Title).GetSize().Y;
	const double Nan = std::numeric_limits<double>::quiet_NaN();
	const FCase Cases[] = {
		{FVector2D(400, 300), FVector2D(60, Line + 20), TEXT("Ok")},
		{FVector2D(400, 300), FVector2D(300, Line + 20), TEXT("Cancel")},
		{FVector2D(400, 300), FVector2D(5, 200), TEXT("Body")},
		{FVector2D(400, 300), FVector2D(200, 200), TEXT("Inner")},
		{FVector2D(400, 300), FVector2D(5, 2), TEXT("Title")},
		{FVector2D(400, 300), FVector2D(-1, 10), TEXT("-")},
		{FVector2D(400, 300), FVector2D(401, 10), TEXT("-")},
		{FVector2D(400, 300), FVector2D(Nan, 10), TEXT("-")},
		// Narrow: the title takes three lines, so the row moves down; the cancel button has no room.
		{FVector2D(100, 300), FVector2D(60, Line + 20), TEXT("Title")},
		{FVector2D(100, 300), FVector2D(60, 3 * Line + 20), TEXT("Ok")},
		{FVector2D(100, 300), FVector2D(300, 3 * Line + 20), TEXT("-")},
		{FVector2D(100, 300), FVector2D(50, 200), TEXT("Inner")},
		{FVector2D(100, 300), FVector2D(95, 200), TEXT("Body")},
	};
	for (const FCase& C : Cases)
	{
		SCOPED_TRACE(TCHAR_TO_UTF8(*FString::Printf(TEXT("%s at %s"), *C.WindowSize.ToString(), *C.Point.ToString())));
		Window->Resize(C.WindowSize);
		Tick();
		EXPECT_STREQ(TCHAR_TO_UTF8(*HitTag(C.Point)), TCHAR_TO_UTF8(C.Tag));
	}
}

TEST_F(FSlateLayoutTest, ClickFiresOnlyTheButtonUnderIt)
{
	EXPECT_TRUE(Click(Centre(Ok), Centre(Ok)));
	EXPECT_EQ(OkClicks, 1);
	EXPECT_EQ(CancelClicks, 0);

	// Outside every button, and pressed on one but released outside it: nothing fires.
	const FVector2D Outside = Centre(Inner);
	Click(Outside, Outside);
	Click(Centre(Ok), Outside);
	Click(Outside, Centre(Ok));
	EXPECT_EQ(OkClicks, 1);
	EXPECT_FALSE(Ok->IsPressed());

	// After a resize the button is found at its new place.
	Window->Resize(FVector2D(100, 300));
	Tick();
	EXPECT_TRUE(Click(Centre(Ok), Centre(Ok)));
	EXPECT_EQ(OkClicks, 2);

	// A disabled button does not fire.
	Ok->SetEnabled(false);
	Tick();
	Click(Centre(Ok), Centre(Ok));
	EXPECT_EQ(OkClicks, 2);
	EXPECT_EQ(CancelClicks, 0);
}

TEST_F(FSlateLayoutTest, BadInputIsRefused)
{
	const double Inf = std::numeric_limits<double>::infinity();
	const double Nan = std::numeric_limits<double>::quiet_NaN();
	// Sizes that are not finite leave the window as it was; negative ones become empty.
	Window->Resize(FVector2D(Nan, 10));
	EXPECT_EQ(Window->GetSizeInScreen(), FVector2D(400, 300));
	Window->Resize(FVector2D(Inf, 300));
	Tick();
	EXPECT_TRUE(FMath::IsFinite(Rect(Body).GetSize().X));
	Window->Resize(FVector2D(-5, -5));
	Tick();
	EXPECT_EQ(Window->GetSizeInScreen(), FVector2D(0, 0));
	// DPI factors that are not finite or not above zero are refused; the window keeps its own.
	Window->SetDPIScaleFactor(1.5f);
	for (const float Bad : {0.f, -2.f, float(Nan), float(Inf)})
	{
		Window->SetDPIScaleFactor(Bad);
		EXPECT_EQ(Window->GetDPIScaleFactor(), 1.5f);
	}
	Window->SetDPIScaleFactor(1.f);

	// Pointer events at points that are not finite reach nothing.
	Window->Resize(FVector2D(400, 300));
	Tick();
	for (const FVector2D P : {FVector2D(Nan, Nan), FVector2D(Inf, 10), FVector2D(10, -Inf)})
	{
		EXPECT_FALSE(Click(P, P));
	}
	EXPECT_EQ(OkClicks + CancelClicks, 0);

	// Text with odd characters and an absurd font size measures finitely.
	Title->SetText(FText::FromString(FString(TEXT("\x0001\xFFFF\xD800 tab\tend"))));
	Title->SetWrapTextAt(float(Nan));
	Tick();
	EXPECT_TRUE(FMath::IsFinite(Title->GetDesiredSize().X));
	EXPECT_TRUE(FMath::IsFinite(Title->GetDesiredSize().Y));
}

TEST(FSlateFlowLayoutTest, ARightToLeftRowStartsAtTheRightAndKeepsEachGapOnItsLeadingSide)
{
	FSlateApplication::Create();
	TSharedPtr<SBox> First;
	TSharedPtr<SBox> Second;
	TSharedPtr<SBox> Third;
	TSharedRef<SWindow> Window = SNew(SWindow).ClientSize(FVector2D(400, 100)).FlowDirectionPreference(EFlowDirectionPreference::RightToLeft)
		[
			SNew(SHorizontalBox)
			+ SHorizontalBox::Slot().AutoWidth()[SAssignNew(First, SBox).WidthOverride(100.f).HeightOverride(20.f)]
			+ SHorizontalBox::Slot().AutoWidth().Padding(FMargin(10.f, 0.f, 0.f, 0.f))[SAssignNew(Second, SBox).WidthOverride(100.f).HeightOverride(20.f)]
			+ SHorizontalBox::Slot().AutoWidth().Padding(FMargin(10.f, 0.f, 0.f, 0.f))[SAssignNew(Third, SBox).WidthOverride(50.f).HeightOverride(20.f)]
		];
	FSlateApplication::Get().AddWindow(Window);
	FSlateApplication::Get().Tick(0.016f);
	auto Left = [](const TSharedPtr<SBox>& Box) { return Box->GetPaintSpaceGeometry().GetAbsolutePosition().X; };
	// 400 wide: the first box at the right edge, the second 10 to its left, the third 10 further.
	EXPECT_NEAR(Left(First), 300.0, 0.5);
	EXPECT_NEAR(Left(Second), 190.0, 0.5);
	EXPECT_NEAR(Left(Third), 130.0, 0.5);
	FSlateApplication::Shutdown();
}

// A stretching slot hands its share to the child only with Fill; any other alignment keeps the
// child at its desired length and places it inside the share, in both kinds of box.
TEST(FSlateFlowLayoutTest, AStretchingSlotPlacesAnAlignedChildInsideItsShare)
{
	struct FCase
	{
		EFlowDirectionPreference Flow;
		EHorizontalAlignment HAlign;
		EVerticalAlignment VAlign;
		double Left;
		double Width;
		double Top;
		double Height;
	};
	// The row is 400 wide: a fixed 60 box, then a stretching slot of 340 holding a 140 x 20 box.
	// The column is 100 high: the same 60 x 20 box on top, then a stretching slot of 80.
	const FCase Cases[] = {
		{EFlowDirectionPreference::LeftToRight, HAlign_Center, VAlign_Center, 60.0 + 100.0, 140.0, 20.0 + 30.0, 20.0},
		{EFlowDirectionPreference::LeftToRight, HAlign_Right, VAlign_Bottom, 260.0, 140.0, 80.0, 20.0},
		{EFlowDirectionPreference::LeftToRight, HAlign_Fill, VAlign_Fill, 60.0, 340.0, 20.0, 80.0},
		// Right to left the row starts at the right: the share is 0..340 and Left means its right side.
		{EFlowDirectionPreference::RightToLeft, HAlign_Left, VAlign_Top, 200.0, 140.0, 20.0, 20.0},
		{EFlowDirectionPreference::RightToLeft, HAlign_Center, VAlign_Center, 100.0, 140.0, 50.0, 20.0},
	};
	for (const FCase& Case : Cases)
	{
		FSlateApplication::Create();
		TSharedPtr<SBox> InRow;
		TSharedPtr<SBox> InColumn;
		TSharedRef<SWindow> Window = SNew(SWindow).ClientSize(FVector2D(400, 200)).FlowDirectionPreference(Case.Flow)
			[
				SNew(SVerticalBox)
				+ SVerticalBox::Slot().AutoHeight()
				[
					SNew(SBox).HeightOverride(100.f)
					[
						SNew(SHorizontalBox)
						+ SHorizontalBox::Slot().AutoWidth()[SNew(SBox).WidthOverride(60.f).HeightOverride(20.f)]
						+ SHorizontalBox::Slot().FillWidth(1.f).HAlign(Case.HAlign).VAlign(VAlign_Top)
							[SAssignNew(InRow, SBox).WidthOverride(140.f).HeightOverride(20.f)]
					]
				]
				+ SVerticalBox::Slot().AutoHeight()
				[
					SNew(SBox).HeightOverride(100.f)
					[
						SNew(SVerticalBox)
						+ SVerticalBox::Slot().AutoHeight()[SNew(SBox).WidthOverride(60.f).HeightOverride(20.f)]
						+ SVerticalBox::Slot().FillHeight(1.f).HAlign(HAlign_Left).VAlign(Case.VAlign)
							[SAssignNew(InColumn, SBox).WidthOverride(140.f).HeightOverride(20.f)]
					]
				]
			];
		FSlateApplication::Get().AddWindow(Window);
		FSlateApplication::Get().Tick(0.016f);
		const FGeometry Row = InRow->GetPaintSpaceGeometry();
		const FGeometry Column = InColumn->GetPaintSpaceGeometry();
		EXPECT_NEAR(Row.GetAbsolutePosition().X, Case.Left, 0.5) << int32(Case.HAlign) << " " << int32(Case.Flow);
		EXPECT_NEAR(Row.GetAbsoluteSize().X, Case.Width, 0.5) << int32(Case.HAlign) << " " << int32(Case.Flow);
		EXPECT_NEAR(Column.GetAbsolutePosition().Y - 100.0, Case.Top, 0.5) << int32(Case.VAlign);
		EXPECT_NEAR(Column.GetAbsoluteSize().Y, Case.Height, 0.5) << int32(Case.VAlign);
		FSlateApplication::Shutdown();
	}
}

TEST(FSlateFlowLayoutTest, ASidewaysScrollBoxListsFromTheRightInARightToLeftLayout)
{
	FSlateApplication::Create();
	TSharedPtr<SBox> First;
	TSharedPtr<SBox> Second;
	TSharedRef<SWindow> Window = SNew(SWindow).ClientSize(FVector2D(400, 100)).FlowDirectionPreference(EFlowDirectionPreference::RightToLeft)
		[
			SNew(SScrollBox).Orientation(Orient_Horizontal)
			+ SScrollBox::Slot()[SAssignNew(First, SBox).WidthOverride(100.f).HeightOverride(20.f)]
			+ SScrollBox::Slot()[SAssignNew(Second, SBox).WidthOverride(60.f).HeightOverride(20.f)]
		];
	FSlateApplication::Get().AddWindow(Window);
	FSlateApplication::Get().Tick(0.016f);
	EXPECT_NEAR(First->GetPaintSpaceGeometry().GetAbsolutePosition().X, 300.0, 0.5);
	EXPECT_NEAR(Second->GetPaintSpaceGeometry().GetAbsolutePosition().X, 240.0, 0.5);
	FSlateApplication::Shutdown();
}

TEST(FSlateFlowLayoutTest, AVerticalScrollBoxKeepsItsBarOnTheLeadingEdgesOppositeSide)
{
	// In a right-to-left layout the bar takes a lane on the left and the content the rest.
	for (const EFlowDirectionPreference Direction : {EFlowDirectionPreference::LeftToRight, EFlowDirectionPreference::RightToLeft})
	{
		FSlateApplication::Create();
		TSharedPtr<SBox> Item;
		TSharedPtr<SScrollBox> Scroll;
		TSharedRef<SWindow> Window = SNew(SWindow).ClientSize(FVector2D(200, 100)).FlowDirectionPreference(Direction)
			[
				SAssignNew(Scroll, SScrollBox)
				+ SScrollBox::Slot()[SAssignNew(Item, SBox).HeightOverride(400.f)]
			];
		FSlateApplication::Get().AddWindow(Window);
		FSlateApplication::Get().Tick(0.016f);
		const FGeometry& Geometry = Item->GetPaintSpaceGeometry();
		const bool bRightToLeft = Direction == EFlowDirectionPreference::RightToLeft;
		EXPECT_NEAR(Geometry.GetAbsolutePosition().X, bRightToLeft ? 13.0 : 0.0, 0.5);
		EXPECT_NEAR(Geometry.GetAbsoluteSize().X, 187.0, 0.5);
		FSlateApplication::Shutdown();
	}
}
