// Portal widgets drawn by the off-screen renderer, checked by regions: a hovered card's launch
// buttons beside (not over) its placeholder, the collaboration button's ring, and the library's
// scroll bar in a lane of its own beside the cards.
#include "PortalScreenFixture.h"

#include "Components/ScrollBox.h"
#include "Components/VerticalBox.h"
#include "Engine/TextureRenderTarget2D.h"
#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalIconButton.h"
#include "GUI/UserPortal/NewPortalUI/DesktopShell/VornicNewPortalDesktopModelGrid.h"
#include "GUI/UserPortal/NewPortalUI/Library/VornicNewPortalDesktopModelCard.h"
#include "RendererTestScene.h"
#include "Slate/WidgetRenderer.h"

using namespace VornicNewPortalTests;

namespace
{
	class PortalPictures : public FPortalScreenTest
	{
	protected:
		void SetUp() override
		{
			if (!RendererTest::EnsureHeadlessRenderer())
			{
				GTEST_SKIP() << "No EGL device can be opened in this environment";
			}
			FPortalScreenTest::SetUp();
		}

		// Draws the widget at its size (layout units are pixels) and keeps the picture.
		void Draw(UWidget* Widget, FIntPoint Size)
		{
			Target = FWidgetRenderer::CreateTargetFor(FVector2D(Size), TF_Nearest, false);
			ASSERT_NE(Target, nullptr);
			FWidgetRenderer Renderer(false, true);
			// Twice: the first draw lays the tree out, the second paints what depends on it.
			Renderer.DrawWidget(Target, Widget->TakeWidget(), 1.f, FVector2D(Size), 0.016f);
			Renderer.DrawWidget(Target, Widget->TakeWidget(), 1.f, FVector2D(Size), 0.016f);
			ASSERT_EQ(Renderer.GetNumWrites(), 2);
		}
		// The share of pixels in a rectangle (in pixels) that pass the test.
		template <typename TestT>
		double Fraction(const FSlateRect& Rect, TestT&& Test) const
		{
			const TArray<FLinearColor>& Pixels = Target->GetPixels();
			int32 Passed = 0;
			int32 Count = 0;
			for (int32 Y = FMath::Max(0, int32(Rect.Top)); Y < FMath::Min(Target->SizeY, int32(Rect.Bottom)); ++Y)
			{
				for (int32 X = FMath::Max(0, int32(Rect.Left)); X < FMath::Min(Target->SizeX, int32(Rect.Right)); ++X)
				{
					Passed += Test(Pixels[Y * Target->SizeX + X]) ? 1 : 0;
					++Count;
				}
			}
			return Count > 0 ? double(Passed) / Count : 0.0;
		}
		static FSlateRect Where(const UWidget* Widget)
		{
			const FGeometry& Geometry = Widget->GetCachedGeometry();
			return FSlateRect::FromPointAndExtent(Geometry.GetAbsolutePosition(), Geometry.GetAbsoluteSize());
		}
		// Near the portal's accent (the primary buttons' fill and the ring).
		static bool IsAccent(const FLinearColor& C)
		{
			const FLinearColor A = FVornicNewPortalStyle::Accent();
			return FMath::Abs(C.R - A.R) < 0.12f && FMath::Abs(C.G - A.G) < 0.12f && FMath::Abs(C.B - A.B) < 0.12f;
		}

		UTextureRenderTarget2D* Target = nullptr;
	};
}

TEST_F(PortalPictures, AHoveredCardDrawsItsButtonsBelowThePlaceholderAndRingsTheCollaborationOne)
{
	UVornicNewPortalDesktopModelCard* Card = CreateWidget<UVornicNewPortalDesktopModelCard>(World(), UVornicNewPortalDesktopModelCard::StaticClass());
	Card->Item.Guid = TEXT("item");
	Card->Item.Name = TEXT("Turbine Assembly");
	Card->EnsureLayoutBuilt();
	// The thumbnail of a cell 282 wide, as the 1920 wide library has.
	Card->SetThumbnailHeight(141.f);
	// The placeholder's light ink at rest, then with the strip shown: none of it is covered.
	auto Ink = [](const FLinearColor& C) { return C.R > 0.2f && FMath::Abs(C.R - C.B) < 0.08f && FMath::Abs(C.R - C.G) < 0.08f; };
	Draw(Card, FIntPoint(282, 210));
	const FSlateRect Resting = Where(Card->PlaceholderIcon);
	ASSERT_GT(Resting.GetArea(), 100.f);
	const double InkAtRest = Fraction(Resting, Ink);
	ASSERT_GT(InkAtRest, 0.02) << "the placeholder draws something";
	Card->bHovered = true;
	Card->ApplyItem();
	Draw(Card, FIntPoint(282, 210));
	ASSERT_TRUE(Card->ActionRow->IsVisible());
	EXPECT_GT(Fraction(Where(Card->PlaceholderIcon), Ink), InkAtRest * 0.97) << "no button or fade is drawn over the placeholder";
	EXPECT_GT(Fraction(Where(Card->LaunchActions), IsAccent), 0.1) << "the primary button is there";
	// The third button: an accent ring around a dark middle.
	const FSlateRect Collab = Where(Card->CollabLaunchButton);
	ASSERT_GT(Collab.GetArea(), 100.f);
	const FSlateRect Rim(Collab.Left, Collab.Top + Collab.GetSize().Y * 0.4f, Collab.Left + 3.f, Collab.Top + Collab.GetSize().Y * 0.6f);
	const FSlateRect Middle(Collab.Left + 8.f, Collab.Top + 8.f, Collab.Left + 14.f, Collab.Top + 14.f);
	EXPECT_GT(Fraction(Rim, IsAccent), 0.25);
	EXPECT_LT(Fraction(Middle, IsAccent), 0.1);
}

TEST_F(PortalPictures, TheLibrarysScrollBarRunsInALaneBesideTheCards)
{
	UVornicNewPortalDesktopModelGrid* Grid = CreateWidget<UVornicNewPortalDesktopModelGrid>(World(), UVornicNewPortalDesktopModelGrid::StaticClass());
	Grid->EnsureLayoutBuilt();
	TArray<FVornicNewPortalItemData> Items;
	for (int32 Index = 0; Index < 9; ++Index)
	{
		FVornicNewPortalItemData Item;
		Item.Guid = FString::Printf(TEXT("item-%d"), Index);
		Item.Name = FString::Printf(TEXT("Item %d"), Index);
		Items.Add(Item);
	}
	Grid->SetItems(Items, false, FString());
	Grid->FitColumns(700.f, 0.016f);
	Draw(Grid, FIntPoint(700, 300));
	// Re-fit to the width the rows really got and draw again, as the grid's tick does.
	Grid->FitColumns(float(Grid->RowsBox->GetCachedGeometry().GetLocalSize().X), 1.f);
	Draw(Grid, FIntPoint(700, 300));
	ASSERT_GT(Grid->Scroll->GetScrollOffsetOfEnd(), 0.f);
	// The rightmost card ends before the bar's lane (9 thick, 2 either side) and the bar is drawn
	// there: the lane differs from the card's own edge.
	const FSlateRect LastCard = Where(Grid->Cards[Grid->Columns - 1]);
	EXPECT_LE(LastCard.Right, 700.f - 13.f + 0.5f);
	const TArray<FLinearColor>& Pixels = Target->GetPixels();
	const int32 Row = 100;
	const FLinearColor Bar = Pixels[Row * 700 + 694];
	const FLinearColor Edge = Pixels[Row * 700 + int32(LastCard.Right) - 1];
	EXPECT_GT(FMath::Abs(Bar.R - Edge.R) + FMath::Abs(Bar.G - Edge.G) + FMath::Abs(Bar.B - Edge.B), 0.02f);
}
