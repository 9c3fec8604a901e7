// Portal widgets drawn by the off-screen renderer, checked by regions: a hovered card's launch
// buttons beside (not over) its placeholder, the collaboration button's ring, the library's scroll
// bar in a lane of its own beside the cards, and the window buttons at the far end of the top bars.
#include "PortalScreenFixture.h"
#include "PortalDesktopWindow.h"
#include "PortalFactoryProbe.h"

#include "Components/ScrollBox.h"
#include "Components/VerticalBox.h"
#include "Engine/ContentRegistry.h"
#include "Engine/TextureRenderTarget2D.h"
#include "Components/Border.h"
#include "Components/Button.h"
#include "Components/EditableTextBox.h"
#include "Components/HorizontalBox.h"
#include "Components/Overlay.h"
#include "Components/Image.h"
#include "Components/WrapBox.h"
#include "Components/WidgetSwitcher.h"
#include "Blueprint/WidgetTree.h"
#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalIconButton.h"
#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalInputCard.h"
#include "GUI/UserPortal/NewPortalUI/DesktopShell/VornicNewPortalDesktopAuthModal.h"
#include "GUI/UserPortal/NewPortalUI/DesktopShell/VornicNewPortalDesktopChangePasswordModal.h"
#include "GUI/UserPortal/NewPortalUI/CompactShell/VornicNewPortalLandscapeAccountDrawer.h"
#include "GUI/UserPortal/NewPortalUI/CompactShell/VornicNewPortalLandscapePeople.h"
#include "GUI/UserPortal/NewPortalUI/CompactShell/VornicNewPortalLandscapeRoot.h"
#include "GUI/UserPortal/NewPortalUI/DesktopShell/VornicNewPortalDesktopCollabLobby.h"
#include "GUI/UserPortal/NewPortalUI/DesktopShell/VornicNewPortalDesktopConnectModal.h"
#include "GUI/UserPortal/NewPortalUI/DesktopShell/VornicNewPortalDesktopDetailModal.h"
#include "GUI/UserPortal/NewPortalUI/DesktopShell/VornicNewPortalDesktopEditModelModal.h"
#include "GUI/UserPortal/NewPortalUI/DesktopShell/VornicNewPortalDesktopLaunchLangModal.h"
#include "GUI/UserPortal/NewPortalUI/DesktopShell/VornicNewPortalDesktopLaunchModePicker.h"
#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalTextButton.h"
#include "GUI/UserPortal/NewPortalUI/DesktopShell/VornicNewPortalDesktopModeSelect.h"
#include "GUI/UserPortal/NewPortalUI/DesktopShell/VornicNewPortalDesktopNotifModal.h"
#include "GUI/UserPortal/NewPortalUI/DesktopShell/VornicNewPortalDesktopNotifPopover.h"
#include "GUI/UserPortal/NewPortalUI/DesktopShell/VornicNewPortalDesktopOrgSelectModal.h"
#include "GUI/UserPortal/NewPortalUI/DesktopShell/VornicNewPortalDesktopUrlLauncherModal.h"
#include "GUI/UserPortal/NewPortalUI/DesktopShell/VornicNewPortalDesktopRoot.h"
#include "GUI/UserPortal/NewPortalUI/DesktopShell/VornicNewPortalDesktopSettings.h"
#include "GUI/UserPortal/NewPortalUI/DesktopShell/VornicNewPortalDesktopUpdatesModal.h"
#include "GUI/UserPortal/NewPortalUI/DesktopShell/VornicNewPortalDesktopProfileModal.h"
#include "GUI/UserPortal/NewPortalUI/DesktopShell/VornicNewPortalProfilePanel.h"
#include "GUI/UserPortal/NewPortalUI/DesktopShell/VornicNewPortalDesktopShareModal.h"
#include "GUI/UserPortal/NewPortalUI/DesktopShell/VornicNewPortalDesktopInspector.h"
#include "GUI/UserPortal/NewPortalUI/DesktopShell/VornicNewPortalDesktopLoadingOverlay.h"
#include "GUI/UserPortal/NewPortalUI/DesktopShell/VornicNewPortalDesktopConfirmModal.h"
#include "GUI/UserPortal/NewPortalUI/DesktopShell/VornicNewPortalDesktopTopBar.h"
#include "GUI/UserPortal/NewPortalUI/DesktopShell/VornicNewPortalDesktopModelGrid.h"
#include "GUI/UserPortal/NewPortalUI/DesktopShell/VornicNewPortalDesktopToolbar.h"
#include "GUI/UserPortal/NewPortalUI/Library/VornicNewPortalDesktopModelCard.h"
#include "GUI/UserPortal/NewPortalUI/Library/VornicNewPortalDesktopModelListRow.h"
#include "GUI/UserPortal/NewPortalUI/Library/VornicNewPortalDesktopAddTile.h"
#include "GUI/UserPortal/NewPortalUI/DesktopShell/VornicNewPortalDesktopPeopleDrawer.h"
#include "GUI/UserPortal/NewPortalUI/DesktopShell/VornicNewPortalDesktopGroupModal.h"
#include "Components/TextBlock.h"
#include "Engine/Texture2D.h"
#include "GUI/UserPortal/VornicPortalQRDetected.h"
#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalLongPress.h"
#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalMenuHost.h"
#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalGlyphIcon.h"
#include "GUI/SceneUI/VornicSceneUITopBar.h"
#include "Internationalization/Culture.h"
#include "Internationalization/Internationalization.h"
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
			// The fonts, icon font and logo are content assets: draw with them.
			if (!FContentRegistry::Get().IsScanned())
			{
				FContentRegistry::Get().Scan();
				FContentRegistry::Get().InstallAssetLoader();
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
		// A card of that width in the middle of a 1920 by 1080 drawing; its rectangle.
		static FSlateRect ExpectCentredCard(const UWidget* Card, float Width)
		{
			const FSlateRect Rect = Where(Card);
			EXPECT_NEAR(Rect.GetSize().X, Width, 1.f);
			EXPECT_NEAR((Rect.Left + Rect.Right) * 0.5f, 960.f, 1.f);
			EXPECT_NEAR((Rect.Top + Rect.Bottom) * 0.5f, 540.f, 1.f);
			return Rect;
		}
		// Near the portal's accent (the primary buttons' fill and the ring).
		static bool IsAccent(const FLinearColor& C)
		{
			const FLinearColor A = FVornicNewPortalStyle::Accent();
			return FMath::Abs(C.R - A.R) < 0.12f && FMath::Abs(C.G - A.G) < 0.12f && FMath::Abs(C.B - A.B) < 0.12f;
		}

		// Keeps the last picture under $VORNIC_RENDER_TEST_OUTPUT for looking at by hand.
		void Keep(const TCHAR* Name) const
		{
			FRenderedImage Picture;
			Picture.Size = FIntPoint(Target->SizeX, Target->SizeY);
			Picture.Pixels = Target->GetPixels();
			RendererTest::Dump(Picture, Name);
		}

		// A compact root with the demo library, signed in as "ada" of the organisation given.
		UVornicNewPortalLandscapeRoot* MakeSignedInCompact(const TCHAR* Organisation) const
		{
			UVornicNewPortalLandscapeRoot* Root = CreateWidget<UVornicNewPortalLandscapeRoot>(World(), UVornicNewPortalLandscapeRoot::StaticClass());
			if (Root)
			{
				Root->FillDemoData();
				Root->EnsureLayoutBuilt();
				Root->SetSignedIn(true);
				Root->SetAccount(TEXT("ada"), Organisation);
			}
			return Root;
		}

		// The settings window of a new desktop root, open on one page.
		UVornicNewPortalDesktopSettings* OpenSettings(EVornicNewPortalSettingsCategory Category, bool bSignedIn = false)
		{
			UVornicNewPortalDesktopRoot* Root = MakeRoot();
			UVornicNewPortalDesktopSettings* Settings = Root ? Root->SettingsOverlay : nullptr;
			if (Settings)
			{
				Settings->EnsureLayoutBuilt();
				Settings->SetSignedIn(bSignedIn);
				Settings->Open(Category);
			}
			return Settings;
		}

		UTextureRenderTarget2D* Target = nullptr;
	};
}

TEST_F(PortalPictures, AHoveredCardDrawsItsButtonsOverTheThumbnailsFootAndRingsTheCollaborationOne)
{
	UVornicNewPortalDesktopModelCard* Card = CreateWidget<UVornicNewPortalDesktopModelCard>(World(), UVornicNewPortalDesktopModelCard::StaticClass());
	Card->Item.Guid = TEXT("item");
	Card->Item.Name = TEXT("Turbine Assembly");
	Card->EnsureLayoutBuilt();
	// The thumbnail of a cell 282 wide, as the 1920 wide library has.
	Card->SetThumbnailHeight(141.f);
	// The placeholder's light ink (the half-strength logo) in the middle of the thumbnail at rest; with
	// the strip shown it stays there, and the strip's buttons are drawn along the thumbnail's foot.
	auto Ink = [](const FLinearColor& C) { return C.R > 0.2f && !IsAccent(C); };
	Draw(Card, FIntPoint(282, 210));
	const FSlateRect Resting = Where(Card->PlaceholderIcon);
	ASSERT_GT(Resting.GetArea(), 100.f);
	ASSERT_GT(Fraction(Resting, Ink), 0.02) << "the placeholder draws something";
	EXPECT_NEAR(Resting.GetCenter().Y, 2.0 + 141.0 / 2, 1.0) << "in the middle of the thumbnail, inside the frame's padding";
	Card->bHovered = true;
	Card->ApplyItem();
	Draw(Card, FIntPoint(282, 210));
	ASSERT_TRUE(Card->ActionRow->IsVisible());
	const FSlateRect Hovered = Where(Card->PlaceholderIcon);
	EXPECT_LT(FVector2D::Distance(Hovered.GetCenter(), Resting.GetCenter()), 0.5) << "the placeholder does not move for the strip";
	const FSlateRect Buttons = Where(Card->LaunchActions);
	EXPECT_GT(Fraction(Buttons, IsAccent), 0.1) << "the primary button is there";
	EXPECT_NEAR(Buttons.Bottom, 2.0 + 141.0 - 10.0, 1.0) << "above the strip's bottom padding";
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
	ASSERT_GT(Grid->ScrollBox->GetScrollOffsetOfEnd(), 0.f);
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

TEST_F(PortalPictures, TheDetailCardOpensWithItsHeroAndEndsWithTheLaunchRow)
{
	for (const FIntPoint Size : {FIntPoint(1920, 1080), FIntPoint(1000, 510)})
	{
		UVornicNewPortalDesktopDetailModal* Modal =
			CreateWidget<UVornicNewPortalDesktopDetailModal>(World(), UVornicNewPortalDesktopDetailModal::StaticClass());
		FVornicNewPortalItemData Item;
		Item.Guid = TEXT("item");
		Item.Name = TEXT("Turbine Assembly");
		Item.Author = TEXT("Ann Lee");
		Item.MetaLine = TEXT("48 MB");
		Item.bIsOwned = true;
		Item.bIs360 = true;
		Item.bIsVideo = true;
		Item.Tags = {TEXT("energy"), TEXT("plant")};
		Item.SharedWith = {TEXT("Team")};
		Modal->Show(Item);
		Draw(Modal, Size);
		Keep(*FString::Printf(TEXT("detail-modal-%d"), Size.X));
		const FSlateRect Card = Where(Modal->DialogFrame);
		ASSERT_GT(Card.GetArea(), 1000.f);
		EXPECT_NEAR(Card.GetSize().X, 600.f, 1.f);
		EXPECT_LE(Card.GetSize().Y, 760.f + 0.5f);
		// No title row: the hero starts at the card's edge, its close button in the top-right corner.
		const FSlateRect Hero = Where(Modal->HeroImage->GetParent());
		EXPECT_NEAR(Hero.Top, Card.Top + 1.f, 1.5f);
		const FSlateRect Close = Where(Modal->HeroCloseButton);
		EXPECT_NEAR(Card.Right - Close.Right, 15.f, 1.5f);
		EXPECT_NEAR(Close.Top - Card.Top, 15.f, 1.5f);
		// The play disc is the accent in the hero's middle; the primary launch button ends the card.
		EXPECT_GT(Fraction(Where(Modal->PlayButton), IsAccent), 0.4);
		const FSlateRect Footer = Where(Modal->SecondaryLaunchButton->GetParent());
		EXPECT_LE(Footer.Bottom, Card.Bottom + 0.5f);
		EXPECT_GT(Fraction(FSlateRect(Footer.Left, Footer.Top, Footer.Left + 100.f, Footer.Bottom), IsAccent), 0.3);
	}
}

TEST_F(PortalPictures, TheOpenCatalogPickerTicksItsRowsInTheAccent)
{
	UVornicNewPortalDesktopRoot* Root = MakeRoot();
	UVornicNewPortalDesktopEditModelModal* Modal = Root->EditModal;
	ASSERT_NE(Modal, nullptr);
	Modal->EnsureLayoutBuilt();
	FVornicNewPortalItemData Folder;
	Folder.Kind = EVornicNewPortalItemKind::Catalog;
	Folder.Guid = TEXT("c1");
	Folder.Name = TEXT("Plant rooms");
	FVornicNewPortalItemData Long = Folder;
	Long.Guid = TEXT("c2");
	Long.Name = TEXT("A catalog whose name is far too long to fit on one line of the picker");
	Modal->CatalogItems = {Folder, Long};
	FVornicNewPortalItemData Model;
	Model.Name = TEXT("Turbine Assembly");
	Root->OpenAddModelModal(Model, nullptr);
	Modal->HandleCatalogHeaderClicked();
	Modal->ToggleCatalogRow(TEXT("c1"));
	Draw(Modal, FIntPoint(1920, 1080));
	Keep(TEXT("catalog-picker-1920"));
	ASSERT_TRUE(Modal->CatalogPickerHost->IsVisible());
	const FSlateRect Card = Where(Modal->DialogFrame);
	const FSlateRect Rows = Where(Modal->CatalogRowsBox);
	ASSERT_EQ(Modal->CatalogRowsBox->GetChildrenCount(), 3);
	// The long name stays inside the card; the ticked rows (Main and the first catalog) show an
	// accent tick box at their left, the unticked one none.
	EXPECT_LE(Rows.Right, Card.Right);
	auto TickOf = [&](int32 Row) {
		const FSlateRect Line = Where(Modal->CatalogRowsBox->GetChildAt(Row));
		const float Middle = (Line.Top + Line.Bottom) * 0.5f;
		return Fraction(FSlateRect(Line.Left + 12.f, Middle - 6.f, Line.Left + 28.f, Middle + 6.f), IsAccent);
	};
	EXPECT_GT(TickOf(0), 0.4);
	EXPECT_GT(TickOf(1), 0.4);
	EXPECT_LT(TickOf(2), 0.1);
	Root->RemoveFromParent();
}

TEST_F(PortalPictures, TheLaunchModePickerShowsTwoCardsInTheirColours)
{
	UVornicNewPortalDesktopLaunchModePicker* Picker =
		CreateWidget<UVornicNewPortalDesktopLaunchModePicker>(World(), UVornicNewPortalDesktopLaunchModePicker::StaticClass());
	Picker->EnsureLayoutBuilt();
	Picker->SetVisibility(ESlateVisibility::Visible);
	Draw(Picker, FIntPoint(1000, 510));
	Keep(TEXT("launch-mode-picker-1000"));
	const FSlateRect Desktop = Where(Picker->GetDesktopButton());
	const FSlateRect VR = Where(Picker->GetVRButton());
	EXPECT_NEAR(Desktop.GetSize().X, 340.f, 1.f);
	EXPECT_GE(Desktop.GetSize().Y, 200.f);
	EXPECT_NEAR(VR.Left - Desktop.Right, 22.f, 1.f);
	// The cards stand in the middle of the page; the desktop card is warm (the accent), the
	// headset card cool (the blue).
	EXPECT_NEAR((Desktop.Left + VR.Right) * 0.5f, 500.f, 2.f);
	EXPECT_GT(Desktop.Top, 160.f) << "the title, subtitle and cards are centred as one column";
	auto Warm = [](const FLinearColor& C) { return C.R > C.B + 0.04f; };
	auto Cool = [](const FLinearColor& C) { return C.B > C.R + 0.04f; };
	const FSlateRect DesktopInside(Desktop.Left + 10.f, Desktop.Top + 10.f, Desktop.Right - 10.f, Desktop.Bottom - 10.f);
	const FSlateRect VRInside(VR.Left + 10.f, VR.Top + 10.f, VR.Right - 10.f, VR.Bottom - 10.f);
	EXPECT_GT(Fraction(DesktopInside, Warm), 0.8);
	EXPECT_GT(Fraction(VRInside, Cool), 0.8);
}

TEST_F(PortalPictures, TheSceneTypePickerCentresItsTwoCardsUnderTheHeader)
{
	UVornicNewPortalDesktopModeSelect* Page = CreateWidget<UVornicNewPortalDesktopModeSelect>(World(), UVornicNewPortalDesktopModeSelect::StaticClass());
	Page->EnsureLayoutBuilt();
	Page->Open(EVornicNewPortalModeSelectKind::ThreeDOr360);
	Draw(Page, FIntPoint(1920, 1080));
	Keep(TEXT("scene-type-picker-1920"));
	const FSlateRect Cards = Where(Page->CardsBox);
	EXPECT_NEAR(Cards.GetSize().X, 340.f * 2.f + 22.f, 1.f);
	EXPECT_NEAR((Cards.Left + Cards.Right) * 0.5f, 960.f, 2.f);
	// The cards stand in the middle of the space under the header.
	const FSlateRect First = Where(Page->CardsBox->GetChildAt(0));
	EXPECT_GE(First.GetSize().Y, 220.f);
	EXPECT_NEAR((First.Top + First.Bottom) * 0.5f, (Cards.Top + Cards.Bottom) * 0.5f, 2.f);
	EXPECT_GT(First.Top, 300.f);
}

TEST_F(PortalPictures, TheUrlLauncherHasItsTileHeaderAndAWidePrimaryLaunch)
{
	UVornicNewPortalDesktopUrlLauncherModal* Modal =
		CreateWidget<UVornicNewPortalDesktopUrlLauncherModal>(World(), UVornicNewPortalDesktopUrlLauncherModal::StaticClass());
	Modal->Open();
	Modal->SetQrScanAvailable(true);
	Draw(Modal, FIntPoint(1000, 510));
	Keep(TEXT("url-launcher-1000"));
	const FSlateRect Card = Where(Modal->DialogFrame);
	EXPECT_NEAR(Card.GetSize().X, 640.f, 1.f);
	// The link field starts after the field glyph, 22 in from the card's edge.
	const FSlateRect Title = Where(Modal->UrlInput);
	EXPECT_GT(Title.Left, Card.Left + 22.f + 30.f);
	// The Launch button fills the rest of its row in the accent.
	UWidget* Launch = nullptr;
	Modal->WidgetTree->ForEachWidget([&Launch](UWidget* Widget) {
		if (Widget->GetFName() == FName(TEXT("UrlLaunch")))
		{
			Launch = Widget;
		}
	});
	ASSERT_NE(Launch, nullptr);
	const FSlateRect Button = Where(Launch);
	EXPECT_NEAR(Button.Right, Card.Right - 22.f, 1.5f);
	EXPECT_GT(Button.GetSize().X, 400.f);
	EXPECT_GT(Fraction(FSlateRect(Button.Left + 4.f, Button.Top + 4.f, Button.Left + 60.f, Button.Bottom - 4.f), IsAccent), 0.6);
}

TEST_F(PortalPictures, TheNotificationsPopoverHangsUnderTheBellAndTheModalCentres)
{
	UVornicNewPortalDesktopRoot* Root = MakeRoot();
	TArray<FVornicNewPortalNotification> Entries;
	const EVornicNewPortalNotificationKind Kinds[] = {EVornicNewPortalNotificationKind::Shared, EVornicNewPortalNotificationKind::Collaboration,
		EVornicNewPortalNotificationKind::Message};
	for (int32 Index = 0; Index < 3; ++Index)
	{
		FVornicNewPortalNotification Entry;
		Entry.Id = FString::Printf(TEXT("n%d"), Index);
		Entry.Text = FString::Printf(TEXT("Ann Lee shared \"Pump house %d\" with you"), Index);
		Entry.TimeText = TEXT("2h ago");
		Entry.Kind = Kinds[Index];
		Entry.bUnread = Index == 0;
		Entries.Add(Entry);
	}
	Root->SetNotifications(Entries);
	UVornicNewPortalDesktopNotifPopover* Popover = Root->NotifPopover;
	Popover->EnsureLayoutBuilt();
	Popover->SetVisibility(ESlateVisibility::Visible);
	Draw(Popover, FIntPoint(1920, 1080));
	Keep(TEXT("notifications-popover-1920"));
	const FSlateRect Panel = Where(Popover->PanelFrame);
	EXPECT_NEAR(Panel.GetSize().X, 320.f, 1.f);
	EXPECT_NEAR(Panel.Top, 56.f, 1.f);
	EXPECT_NEAR(1920.f - Panel.Right, 216.f, 1.f);
	ASSERT_EQ(Popover->RowsBox->GetChildrenCount(), 6) << "a row and a rule per notification";

	UVornicNewPortalDesktopNotifModal* Modal = Root->NotifModal;
	Modal->EnsureLayoutBuilt();
	Modal->SetVisibility(ESlateVisibility::Visible);
	Draw(Modal, FIntPoint(1920, 1080));
	Keep(TEXT("notifications-modal-1920"));
	const FSlateRect Card = Where(Modal->DialogFrame);
	EXPECT_NEAR(Card.GetSize().X, 560.f, 1.f);
	EXPECT_NEAR(Card.GetSize().Y, 620.f, 1.f);
	EXPECT_NEAR((Card.Left + Card.Right) * 0.5f, 960.f, 1.f);
	// The All chip is the active one, in the accent.
	EXPECT_GT(Fraction(Where(Modal->ChipsBox->GetChildAt(0)), IsAccent), 0.4);
}

TEST_F(PortalPictures, TheAboutPageShowsTheLogoTileNameVersionAndSevenLinks)
{
	UVornicNewPortalDesktopSettings* Settings = OpenSettings(EVornicNewPortalSettingsCategory::About);
	ASSERT_NE(Settings, nullptr);
	Draw(Settings, FIntPoint(1920, 1080));
	Keep(TEXT("settings-about-1920"));
	// The logo is drawn 32 wide inside its tile.
	if (const UWidget* Logo = Settings->WidgetTree->FindWidget(TEXT("SettingsAboutLogo")))
	{
		EXPECT_NEAR(Where(Logo).GetSize().X, 32.f, 0.5f);
		EXPECT_LE(Where(Logo).GetSize().Y, 60.f);
	}
	ASSERT_EQ(Settings->AboutLinkButtons.Num(), 7);
	// The links stand in one centred row of 36-wide boxes, 6 apart.
	const FSlateRect First = Where(Settings->AboutLinkButtons[0]);
	const FSlateRect Last = Where(Settings->AboutLinkButtons[6]);
	EXPECT_NEAR(First.GetSize().X, 36.f, 1.f);
	EXPECT_NEAR(Last.Left - First.Left, 6.f * 42.f, 1.5f);
	EXPECT_NEAR(First.Top, Last.Top, 0.5f);
	EXPECT_NEAR((First.Left + Last.Right) * 0.5f, (Where(Settings->VersionText).Left + Where(Settings->VersionText).Right) * 0.5f, 1.5f);
}

TEST_F(PortalPictures, TheLobbyCardHoldsTheChatBesideTheModelParticipantsAndStart)
{
	UVornicNewPortalDesktopCollabLobby* Lobby =
		CreateWidget<UVornicNewPortalDesktopCollabLobby>(World(), UVornicNewPortalDesktopCollabLobby::StaticClass());
	ASSERT_NE(Lobby, nullptr);
	FVornicNewPortalItemData Item;
	Item.Guid = TEXT("item");
	Item.Name = TEXT("Turbine Assembly");
	Item.Author = TEXT("Ann Lee");
	Lobby->Open(Item);
	Lobby->SetIsHost(true);
	Lobby->SetParticipantLimit(16);
	FVornicNewPortalCollabParticipant Host;
	Host.Name = TEXT("Ann Lee");
	Host.Id = TEXT("p1");
	Host.bIsHost = true;
	FVornicNewPortalCollabParticipant Guest = Host;
	Guest.Name = TEXT("Ben Ode");
	Guest.Id = TEXT("p2");
	Guest.bIsHost = false;
	Lobby->SetParticipants({Host, Guest});
	FVornicNewPortalChatMessage Theirs;
	Theirs.Text = TEXT("Ready when you are");
	Theirs.SenderName = TEXT("Ben Ode");
	FVornicNewPortalChatMessage Mine;
	Mine.Text = TEXT("Starting in a minute");
	Mine.bMine = true;
	Lobby->SetChatMessages({Theirs, Mine});
	Draw(Lobby, FIntPoint(1920, 1080));
	Lobby->SetChatMessages({Theirs, Mine});
	Draw(Lobby, FIntPoint(1920, 1080));
	Keep(TEXT("collab-lobby-1920"));
	const FSlateRect Card = Where(Lobby->CardFrame);
	EXPECT_NEAR(Card.GetSize().X, 960.f, 1.f);
	EXPECT_NEAR(Card.GetSize().Y, 640.f, 1.f);
	// The chat column (weight 1.15) on the left, the participants on the right.
	const FSlateRect Chat = Where(Lobby->ChatRowsBox);
	const FSlateRect People = Where(Lobby->InvitePeopleButton);
	EXPECT_LT(Chat.Right, People.Left);
	EXPECT_GT(Chat.GetSize().X, People.GetSize().X);
	// The user's own message is an accent bubble on the right of the chat.
	const FSlateRect OwnRow = Where(Lobby->ChatRowsBox->GetChildAt(Lobby->ChatRowsBox->GetChildrenCount() - 1));
	EXPECT_GT(Fraction(FSlateRect(OwnRow.Right - 40.f, OwnRow.Top + 2.f, OwnRow.Right - 10.f, OwnRow.Top + 12.f), IsAccent), 0.5);
	EXPECT_LT(Fraction(FSlateRect(OwnRow.Left, OwnRow.Top, OwnRow.Left + 40.f, OwnRow.Bottom), IsAccent), 0.05);

	// A word longer than the column (a link, a script without spaces) wraps inside its bubble.
	Theirs.Text = FString::ChrN(160, TEXT('W'));
	Lobby->SetChatMessages({Theirs, Mine});
	Draw(Lobby, FIntPoint(1920, 1080));
	const UHorizontalBox* TheirRow = Cast<UHorizontalBox>(Lobby->ChatRowsBox->GetChildAt(1));
	ASSERT_NE(TheirRow, nullptr);
	EXPECT_LE(Where(TheirRow->GetChildAt(0)).Right, Where(Lobby->ChatRowsBox).Right + 1.f);
}

TEST_F(PortalPictures, TheConnectPagesOpenWithTheirIconTileAndEndWithTheirButtons)
{
	UVornicNewPortalDesktopConnectModal* Modal =
		CreateWidget<UVornicNewPortalDesktopConnectModal>(World(), UVornicNewPortalDesktopConnectModal::StaticClass());
	Modal->SetQrScanAvailable(true);
	Modal->Open(TEXT("192.168.1."), FString(), TEXT("192.168.1.20"));
	Draw(Modal, FIntPoint(1920, 1080));
	Keep(TEXT("connect-address-1920"));
	const FSlateRect Card = Where(Modal->DialogFrame);
	EXPECT_NEAR(Card.GetSize().X, 640.f, 1.f);
	// No title row above the page: the page's own title sits 28 below the card's top, after its
	// 52-wide tile.
	const FSlateRect Title = Where(Modal->ConnectTitle);
	EXPECT_NEAR(Title.Left, Card.Left + 32.f + 52.f + 14.f, 1.5f);
	EXPECT_LT(Title.Top - Card.Top, 28.f + 52.f);
	EXPECT_GT(Fraction(Where(Modal->ScanQrBtn), IsAccent), 0.5);
	// The page's buttons are the toolkit's: Scan carries its QR glyph.
	const UVornicNewPortalTextButton* Scan = Cast<UVornicNewPortalTextButton>(Modal->ScanQrBtn);
	ASSERT_NE(Scan, nullptr);
	EXPECT_EQ(Scan->Icon, FName(TEXT("scan-qr-code")));
	// "or type the address" between two lines across the card.
	const FSlateRect Divider = Where(Modal->ScanDivider);
	const float Middle = (Divider.Top + Divider.Bottom) * 0.5f;
	const FLinearColor Fill = Target->GetPixels()[int32(Middle) * Target->SizeX + int32(Card.Left) + 8];
	auto Lighter = [&Fill](const FLinearColor& C) { return C.R > Fill.R + 0.015f; };
	EXPECT_GT(Fraction(FSlateRect(Divider.Left + 4.f, Middle - 2.f, Divider.Left + 120.f, Middle + 2.f), Lighter), 0.2);
	EXPECT_GT(Fraction(FSlateRect(Divider.Right - 120.f, Middle - 2.f, Divider.Right - 4.f, Middle + 2.f), Lighter), 0.2);

	Modal->ShowPin(TEXT("Studio PC"), TEXT("Wrong PIN"));
	Draw(Modal, FIntPoint(1920, 1080));
	Keep(TEXT("connect-pin-1920"));
	EXPECT_NEAR(Where(Modal->PinInput->GetParent()).GetSize().X, 260.f, 1.f);
}

TEST_F(PortalPictures, TheLanguageDialogShowsTwoColumnsOfRowsWithFlagsProgressAndAnAccentStart)
{
	UVornicNewPortalDesktopLaunchLangModal* Modal =
		CreateWidget<UVornicNewPortalDesktopLaunchLangModal>(World(), UVornicNewPortalDesktopLaunchLangModal::StaticClass());
	FVornicNewPortalItemData Item;
	Item.Guid = TEXT("demo-2");
	Item.Name = TEXT("Pump room");
	FVornicNewPortalLaunchLanguages Languages;
	Languages.WrittenLanguages = {TEXT("English (UK)"), TEXT("Deutsch"), TEXT("Fran\u00E7ais")};
	Languages.WrittenLocales = {TEXT("en-GB"), TEXT("de"), TEXT("fr-FR")};
	Languages.VoiceLanguages = {TEXT("English (US)"), TEXT("Deutsch"), TEXT("Fran\u00E7ais")};
	Languages.VoiceLocales = {TEXT("en-US"), TEXT("de"), TEXT("fr-FR")};
	Languages.DownloadedVoiceLanguages = {TEXT("English (US)")};
	Modal->Open(Item, EVornicNewPortalItemAction::LaunchPrimary, Languages);
	Modal->StartVoiceDownload(TEXT("Deutsch"));
	Modal->SetVoiceDownloadProgress(TEXT("Deutsch"), 0.5f);
	Draw(Modal, FIntPoint(1920, 1080));
	Draw(Modal, FIntPoint(1920, 1080));
	Keep(TEXT("launch-languages-1920"));
	const FSlateRect Card = Where(Modal->DialogFrame);
	EXPECT_NEAR(Card.GetSize().X, 680.f, 1.f);
	EXPECT_NEAR(Card.GetSize().Y, 0.8f * 1080.f, 1.f);
	EXPECT_GT(Fraction(Where(Modal->GetStartButton()), IsAccent), 0.4);
	// The columns sit side by side with the rule between them.
	EXPECT_LT(Where(Modal->WrittenColumn).Right, Where(Modal->ColumnSeparator).Left + 0.5f);
	EXPECT_GT(Where(Modal->VoiceColumn).Left, Where(Modal->ColumnSeparator).Right - 0.5f);
	EXPECT_NE(Modal->GetVoiceDownloadButton(TEXT("Fran\u00E7ais")), nullptr);
	// Every row of both columns carries its flag.
	int32 Flags = 0;
	Modal->WidgetTree->ForEachWidget([&Flags](UWidget* Widget) {
		const UImage* Image = Cast<UImage>(Widget);
		Flags += Image && Image->GetBrush().HasUObject() ? 1 : 0;
	});
	EXPECT_EQ(Flags, 6);
}

TEST_F(PortalPictures, TheQRScreenTintsItsFrameAndOffersAcceptForARecognisedCode)
{
	UClass* Class = FContentRegistry::Get().ResolveClass(TEXT("/Game/VornicGUI/UserPortal/Mobile/PortalQRDetectedMob.PortalQRDetectedMob_C"));
	ASSERT_NE(Class, nullptr);
	UVornicPortalQRDetected* Screen = CreateWidget<UVornicPortalQRDetected>(World(), Class);
	ASSERT_TRUE(Screen && Screen->CornersBoarder && Screen->QRText);
	Draw(Screen, FIntPoint(1920, 1080));
	Keep(TEXT("qr-searching-1920"));
	EXPECT_FALSE(Screen->IsAcceptShown());
	Screen->SetQRTextMessage(TEXT("vornicvr://packages.example.org/42"), true);
	Screen->SetQRStyling(FLinearColor(0.f, 1.f, 0.f, 1.f));
	Draw(Screen, FIntPoint(1920, 1080));
	Keep(TEXT("qr-read-1920"));
	EXPECT_TRUE(Screen->IsAcceptShown());
	// The frame takes the read colour.
	auto IsGreen = [](const FLinearColor& C) { return C.G > 0.6f && C.R < 0.3f && C.B < 0.3f; };
	EXPECT_GT(Fraction(Where(Screen->CornersBoarder), IsGreen), 0.01);
}

TEST_F(PortalPictures, TheShareDialogIsACardOfTabsRowsOptionsAndAFooter)
{
	UVornicNewPortalDesktopShareModal* Modal = CreateWidget<UVornicNewPortalDesktopShareModal>(World(), UVornicNewPortalDesktopShareModal::StaticClass());
	FVornicNewPortalItemData Item;
	Item.Guid = TEXT("item");
	Item.Name = TEXT("Turbine Assembly");
	Modal->Open(Item, EVornicNewPortalShareMode::Share);
	TArray<FVornicNewPortalContact> People;
	for (const TCHAR* Name : {TEXT("Ann Lee"), TEXT("Ben Ode"), TEXT("Cai Ru")})
	{
		FVornicNewPortalContact Contact;
		Contact.Name = Name;
		Contact.Key = Name;
		Contact.Subtitle = TEXT("ann@example.com");
		People.Add(Contact);
	}
	Modal->SetPeople(People, {});
	Modal->SetPreselected(Item.Guid, {}, {}, false);
	Modal->ClickContact(TEXT("Ann Lee"));
	for (int32 Frame = 0; Frame < 2; ++Frame)
	{
		Draw(Modal, FIntPoint(1920, 1080));
	}
	Keep(TEXT("share-modal-1920"));
	const FSlateRect Card = Where(Modal->DialogFrame);
	EXPECT_NEAR(Card.GetSize().X, 440.f, 1.f);
	// The card takes 70 % of the window's height.
	EXPECT_NEAR(Card.GetSize().Y, 0.7f * 1080.f, 2.f);
	// The title 20 in from the card's edge, the footer's Share button 18 in from its right.
	EXPECT_NEAR(Where(Modal->SubtitleText).Left - Card.Left, 20.f, 1.5f);
	EXPECT_NEAR(Card.Right - Where(Modal->ConfirmButton).Right, 18.f, 1.5f);
	EXPECT_GT(Fraction(Where(Modal->ConfirmButton), IsAccent), 0.5);
	// The two tabs share the holder's width; the active Contacts tab is an accent button with its
	// glyph and label, the Groups tab a ghost one.
	ASSERT_EQ(Modal->TabsBox->GetChildrenCount(), 2);
	const UVornicNewPortalTextButton* Contacts = Cast<UVornicNewPortalTextButton>(Modal->TabsBox->GetChildAt(0));
	const UVornicNewPortalTextButton* Groups = Cast<UVornicNewPortalTextButton>(Modal->TabsBox->GetChildAt(1));
	ASSERT_TRUE(Contacts && Groups);
	EXPECT_EQ(Contacts->Icon, FName(TEXT("user")));
	EXPECT_EQ(Groups->Icon, FName(TEXT("users")));
	EXPECT_NEAR(Where(Contacts).GetSize().X, Where(Groups).GetSize().X, 1.f);
	EXPECT_GT(Fraction(Where(Contacts), IsAccent), 0.4);
	EXPECT_LT(Fraction(Where(Groups), IsAccent), 0.05);
}

TEST_F(PortalPictures, TheCompactShareDialogIsWideWithIconTabsBesideTheSearchAndItsOptionsInTheFooter)
{
	FVornicNewPortalStyle::SetCompactShell(true);
	UVornicNewPortalDesktopShareModal* Modal = CreateWidget<UVornicNewPortalDesktopShareModal>(World(), UVornicNewPortalDesktopShareModal::StaticClass());
	FVornicNewPortalItemData Item;
	Item.Guid = TEXT("item");
	Modal->Open(Item, EVornicNewPortalShareMode::Share);
	Modal->SetPreselected(Item.Guid, {}, {}, false);
	// A short window: the card keeps at least 356 of height.
	for (int32 Frame = 0; Frame < 2; ++Frame)
	{
		Draw(Modal, FIntPoint(1000, 420));
	}
	Keep(TEXT("share-modal-compact"));
	const FSlateRect Card = Where(Modal->DialogFrame);
	EXPECT_NEAR(Card.GetSize().X, 640.f, 1.f);
	EXPECT_NEAR(Card.GetSize().Y, 356.f, 2.f);
	// The tab icons sit on the search field's line, left of it.
	const UVornicNewPortalIconButton* Contacts = Cast<UVornicNewPortalIconButton>(Modal->TabsBox->GetChildAt(0));
	ASSERT_NE(Contacts, nullptr);
	EXPECT_TRUE(Contacts->IsActive());
	const FSlateRect Search = Where(Modal->SearchInput);
	EXPECT_LT(Where(Contacts).Right, Search.Left);
	EXPECT_LT(FMath::Abs(Where(Contacts).GetCenter().Y - Search.GetCenter().Y), 4.f);
	// The options stand in the footer's row, between the summary and the buttons.
	const FSlateRect Options = Where(Modal->ShareOptionsRow);
	EXPECT_GT(Options.Left, Where(Modal->SummaryText).Right - 1.f);
	EXPECT_LT(Options.Right, Where(Modal->ConfirmButton).Left);
	EXPECT_LT(FMath::Abs(Options.GetCenter().Y - Where(Modal->ConfirmButton).GetCenter().Y), 8.f);
	FVornicNewPortalStyle::SetCompactShell(false);
}

TEST_F(PortalPictures, TheCompactPeopleCardsGoTwoToARowAndTheChatEndsInItsInputRow)
{
	UVornicNewPortalLandscapePeople* People = CreateWidget<UVornicNewPortalLandscapePeople>(World(), UVornicNewPortalLandscapePeople::StaticClass());
	ASSERT_NE(People, nullptr);
	People->EnsureLayoutBuilt();
	auto Contact = [](const TCHAR* Key, const TCHAR* Name, bool bBlocked)
	{
		FVornicNewPortalContact Row;
		Row.Key = Key;
		Row.Name = Name;
		Row.Email = TEXT("someone@example.com");
		Row.bOnline = !bBlocked;
		Row.bBlocked = bBlocked;
		return Row;
	};
	FVornicNewPortalConversation Talk;
	Talk.Key = TEXT("u:1");
	Talk.Name = TEXT("Ann Lee");
	Talk.Preview = TEXT("See you at the review");
	Talk.TimeText = TEXT("09:12");
	Talk.MessageCount = 2;
	People->SetData({Contact(TEXT("u:1"), TEXT("Ann Lee"), false), Contact(TEXT("u:2"), TEXT("Ben Ode"), false), Contact(TEXT("u:3"), TEXT("Cy Ng"), true)}, {},
		{Talk});
	Draw(People, FIntPoint(900, 600));
	Keep(TEXT("compact-people-900"));
	// Three contacts: two rows, the cells of the first of equal width, 8 apart, 14 in from the sides.
	ASSERT_EQ(People->ContactCardsBox->GetChildrenCount(), 2);
	const UPanelWidget* FirstRow = Cast<UPanelWidget>(People->ContactCardsBox->GetChildAt(0));
	ASSERT_NE(FirstRow, nullptr);
	const FSlateRect Left = Where(FirstRow->GetChildAt(0));
	const FSlateRect Right = Where(FirstRow->GetChildAt(1));
	EXPECT_NEAR(Left.GetSize().X, Right.GetSize().X, 1.f);
	EXPECT_NEAR(Right.Left - Left.Right, 8.f, 1.f);
	EXPECT_NEAR(Left.Left, 14.f, 1.f);
	EXPECT_NEAR(900.f - Right.Right, 14.f, 1.f);
	// The active Contacts segment is the accent one, and the unread dot lights on Messages.
	EXPECT_TRUE(People->bMessagesDotShown);
	const FSlateRect Segments = Where(People->SegmentsBox);
	EXPECT_GT(Fraction(FSlateRect(Segments.Left, Segments.Top, Segments.Left + Segments.GetSize().X / 3.f, Segments.Bottom), IsAccent), 0.3);

	People->OpenChat(TEXT("u:1"));
	FVornicNewPortalChatMessage Mine;
	Mine.Text = TEXT("On my way");
	Mine.bMine = true;
	Mine.TimeText = TEXT("09:14");
	People->AppendChatMessage(TEXT("u:1"), Mine);
	Draw(People, FIntPoint(900, 600));
	Keep(TEXT("compact-people-chat-900"));
	EXPECT_EQ(People->PageSwitcher->GetActiveWidgetIndex(), 3);
	// The thread fills the page down to the input row at its foot; the own bubble is accent-tinted on the right.
	const FSlateRect Input = Where(People->ChatInput);
	EXPECT_GT(Input.Top, 600.f - 70.f);
	EXPECT_LT(Where(People->ChatScroll).Bottom, Input.Top);
	const FSlateRect OwnRow = Where(People->ChatRowsBox->GetChildAt(People->ChatRowsBox->GetChildrenCount() - 1));
	EXPECT_NEAR(OwnRow.Right, 900.f - 14.f, 8.f);
	EXPECT_GT(OwnRow.Left, 450.f);
}

TEST_F(PortalPictures, TheGeneralPageFramesItsQualitySegmentsInEqualCellsAndMarksTheChosenOne)
{
	UVornicNewPortalDesktopSettings* Settings = OpenSettings(EVornicNewPortalSettingsCategory::General);
	ASSERT_NE(Settings, nullptr);
	FVornicNewPortalGeneralSettings Record;
	Record.GraphicsLevel = 2;
	Record.SplatQuality = 0;
	Settings->SetGeneralSettings(Record);
	Draw(Settings, FIntPoint(1920, 1080));
	Keep(TEXT("settings-general-1920"));
	// Without device presets: Low, Medium, High, Ultra, sharing the frame's width inside its 3 of padding.
	ASSERT_EQ(Settings->GraphicsSegments->GetChildrenCount(), 4);
	const FSlateRect Frame = Where(Settings->GraphicsSegments->GetParent());
	const FSlateRect First = Where(Settings->GraphicsSegments->GetChildAt(0));
	const FSlateRect Last = Where(Settings->GraphicsSegments->GetChildAt(3));
	EXPECT_NEAR(First.Left - Frame.Left, 3.f, 1.f);
	EXPECT_NEAR(Frame.Right - Last.Right, 3.f, 1.f);
	EXPECT_NEAR(First.GetSize().X, Last.GetSize().X, 1.f);
	// Only the chosen level (High) is drawn in the accent.
	auto AccentShare = [this](const UWidget* Segment)
	{
		const FSlateRect Cell = Where(Segment);
		return Fraction(FSlateRect(Cell.Left + 4.f, Cell.Top + 2.f, Cell.Right - 4.f, Cell.Bottom - 2.f), IsAccent);
	};
	EXPECT_GT(AccentShare(Settings->GraphicsSegments->GetChildAt(2)), 0.3);
	EXPECT_LT(AccentShare(Settings->GraphicsSegments->GetChildAt(1)), 0.05);
	// The splat quality group comes last, under the graphics group, with Low chosen.
	EXPECT_GT(Where(Settings->SplatSegments).Top, Frame.Bottom);
	ASSERT_EQ(Settings->SplatSegments->GetChildrenCount(), 3);
}

TEST_F(PortalPictures, TheInterfacePageHasThePercentBesideFontSizeASliderAcrossAndTheChosenThemeInTheAccent)
{
	FVornicNewPortalStyle::SetUserFontScale(0.85f);
	FVornicNewPortalStyle::SetLightMode(false);
	UVornicNewPortalDesktopSettings* Settings = OpenSettings(EVornicNewPortalSettingsCategory::UserInterface);
	ASSERT_NE(Settings, nullptr);
	Draw(Settings, FIntPoint(1920, 1080));
	Keep(TEXT("settings-ui-1920"));
	// The percentage ends where the slider ends, above it; the slider spans the page.
	ASSERT_TRUE(Settings->FontScaleValueText && Settings->FontScaleSlider);
	EXPECT_EQ(Settings->FontScaleValueText->GetText().ToString(), TEXT("85%"));
	const FSlateRect Slider = Where(Settings->FontScaleSlider);
	const FSlateRect Percent = Where(Settings->FontScaleValueText);
	EXPECT_NEAR(Percent.Right, Slider.Right, 1.5f);
	EXPECT_LT(Percent.Bottom, Slider.Top);
	const FSlateRect Page = Where(Settings->PageSwitcher);
	EXPECT_NEAR(Slider.Left, Page.Left, 1.5f);
	EXPECT_NEAR(Slider.Right, Page.Right, 1.5f);
	// The two theme segments sit side by side at the end of their row, Dark (the current theme) in the accent.
	ASSERT_TRUE(Settings->DarkThemeButton && Settings->LightThemeButton);
	const FSlateRect Dark = Where(Settings->DarkThemeButton);
	const FSlateRect Light = Where(Settings->LightThemeButton);
	EXPECT_NEAR(Light.Left, Dark.Right, 1.f);
	EXPECT_NEAR(Light.Right, Page.Right - 4.f - 1.f, 2.f);
	auto AccentShare = [this](const FSlateRect& Cell)
	{
		return Fraction(FSlateRect(Cell.Left + 4.f, Cell.Top + 2.f, Cell.Right - 4.f, Cell.Bottom - 2.f), IsAccent);
	};
	EXPECT_GT(AccentShare(Dark), 0.3);
	EXPECT_LT(AccentShare(Light), 0.05);
	// The quick-actions switch comes last, below the theme row.
	ASSERT_NE(Settings->QuickActionsToggle, nullptr);
	EXPECT_GT(Where(Settings->QuickActionsToggle).Top, Dark.Bottom);
}

TEST_F(PortalPictures, TheKeyPageFramesAMaskedKeyWithItsClearButtonAcrossThePage)
{
	UVornicNewPortalDesktopSettings* Settings = OpenSettings(EVornicNewPortalSettingsCategory::OpenAI, true);
	ASSERT_NE(Settings, nullptr);
	Settings->SetOpenAIKey(TEXT("sk-test-0123456789"));
	Draw(Settings, FIntPoint(1920, 1080));
	Keep(TEXT("settings-key-1920"));
	ASSERT_TRUE(Settings->OpenAIKeyInput && Settings->OpenAIClearBtn);
	EXPECT_TRUE(Settings->OpenAIKeyInput->IsPassword);
	// The field and its clear button share one row at least 29 tall inside a frame that spans the page.
	const UWidget* Row = Settings->OpenAIClearBtn->GetParent();
	const UWidget* MinHeight = Row ? Row->GetParent() : nullptr;
	const UWidget* Frame = MinHeight ? MinHeight->GetParent() : nullptr;
	ASSERT_TRUE(Row && MinHeight && Frame);
	EXPECT_GE(Where(MinHeight).GetSize().Y, 29.f);
	const FSlateRect Clear = Where(Settings->OpenAIClearBtn);
	EXPECT_GE(Clear.Left, Where(Settings->OpenAIKeyInput).Left);
	EXPECT_LE(Clear.Right, Where(Frame).Right);
	const FSlateRect Page = Where(Settings->PageSwitcher);
	EXPECT_NEAR(Where(Frame).Left, Page.Left, 1.5f);
	EXPECT_NEAR(Where(Frame).Right, Page.Right, 1.5f);
	// Clearing the key hides the button.
	Settings->SetOpenAIKey(FString());
	EXPECT_EQ(Settings->OpenAIClearBtn->GetVisibility(), ESlateVisibility::Collapsed);
}

TEST_F(PortalPictures, TheSignInCardIsNarrowWithTallInputRowsAndACentredSubmit)
{
	UVornicNewPortalDesktopRoot* Root = MakeRoot();
	UVornicNewPortalDesktopAuthModal* Modal = Root->AuthModal;
	ASSERT_NE(Modal, nullptr);
	Modal->EnsureLayoutBuilt();
	Modal->Open();
	Draw(Modal, FIntPoint(1920, 1080));
	Keep(TEXT("sign-in-1920"));
	// Without pairing login the card is 500 wide, in the middle of the screen.
	const FSlateRect Card = ExpectCentredCard(Modal->DialogFrame, 500.f);
	// The two input rows of the sign-in page are 56 tall and span the card inside its 36 of side padding.
	TArray<const UVornicNewPortalInputCard*> Rows;
	UWidgetTree::ForWidgetAndChildren(Modal->ViewSwitcher->GetWidgetAtIndex(0), [&Rows](UWidget* Child)
	{
		if (const UVornicNewPortalInputCard* Row = Cast<UVornicNewPortalInputCard>(Child))
		{
			Rows.Add(Row);
		}
	});
	ASSERT_EQ(Rows.Num(), 2);
	for (const UVornicNewPortalInputCard* Row : Rows)
	{
		EXPECT_NEAR(Where(Row).GetSize().Y, 56.f, 1.f);
		EXPECT_NEAR(Where(Row).Left - Card.Left, 36.f, 1.5f);
		EXPECT_NEAR(Card.Right - Where(Row).Right, 36.f, 1.5f);
	}
	// The accent submit button is 240 wide under the card's middle.
	const UWidget* Submit = Modal->WidgetTree->FindWidget(TEXT("AuthSignInSubmit"));
	ASSERT_NE(Submit, nullptr);
	const FSlateRect Button = Where(Submit);
	EXPECT_NEAR(Button.GetSize().X, 240.f, 1.f);
	EXPECT_NEAR((Button.Left + Button.Right) * 0.5f, 960.f, 1.f);
	EXPECT_GT(Fraction(FSlateRect(Button.Left + 10.f, Button.Top + 4.f, Button.Left + 40.f, Button.Bottom - 4.f), IsAccent), 0.5);
}

TEST_F(PortalPictures, TheOrganisationChoiceIsA460WideCardWithAnAccentTitleItsChipAndANarrowConfirm)
{
	UVornicNewPortalDesktopRoot* Root = MakeRoot();
	UVornicNewPortalDesktopOrgSelectModal* Modal = Root ? Root->OrgSelectModal : nullptr;
	ASSERT_NE(Modal, nullptr);
	Modal->EnsureLayoutBuilt();
	Modal->Open({TEXT("Lab North"), TEXT("Lab South")});
	Draw(Modal, FIntPoint(1920, 1080));
	Keep(TEXT("org-select-1920"));
	const FSlateRect Card = ExpectCentredCard(Modal->DialogFrame, 460.f);
	// The title is drawn in the accent, 26 under the card's top edge.
	const UWidget* Title = Modal->WidgetTree->FindWidget(TEXT("OrgSelectTitle"));
	ASSERT_NE(Title, nullptr);
	EXPECT_NEAR(Where(Title).Top - Card.Top, 26.f, 1.5f);
	EXPECT_GT(Fraction(Where(Title), IsAccent), 0.05);
	// The chip spans the card less 30 on each side; Confirm is 220 wide, centred and filled with the accent.
	const FSlateRect Chip = Where(Modal->ChipButton);
	EXPECT_NEAR(Chip.Left - Card.Left, 30.f, 1.5f);
	EXPECT_NEAR(Card.Right - Chip.Right, 30.f, 1.5f);
	const FSlateRect Confirm = Where(Modal->ConfirmButton);
	EXPECT_GT(Confirm.Top, Chip.Bottom);
	EXPECT_NEAR(Confirm.GetSize().X, 220.f, 1.f);
	EXPECT_NEAR((Confirm.Left + Confirm.Right) * 0.5f, 960.f, 1.f);
	EXPECT_GT(Fraction(FSlateRect(Confirm.Left + 6.f, Confirm.Top + 3.f, Confirm.Left + 30.f, Confirm.Bottom - 3.f), IsAccent), 0.5);

	// The open menu lies over the card 128 under its top, 30 in from its sides, below the chip (the card
	// grows to hold it): the personal account and the two organisations.
	Modal->HandleChipClicked();
	Draw(Modal, FIntPoint(1920, 1080));
	Keep(TEXT("org-select-menu-1920"));
	const FSlateRect OpenCard = Where(Modal->DialogFrame);
	const FSlateRect Menu = Where(Modal->MenuPanel);
	EXPECT_NEAR(Menu.Top - OpenCard.Top, 128.f, 1.5f);
	EXPECT_NEAR(Menu.Left - OpenCard.Left, 30.f, 1.5f);
	EXPECT_NEAR(OpenCard.Right - Menu.Right, 30.f, 1.5f);
	EXPECT_GE(Menu.Top, Where(Modal->ChipButton).Bottom - 1.f);
	ASSERT_EQ(Modal->MenuRows.Num(), 3);
	EXPECT_LT(Where(Modal->MenuRows[0]).Top, Where(Modal->MenuRows[1]).Top);
}

TEST_F(PortalPictures, ThePairingPageCentresFourTallDigitBoxesJoinedByDashes)
{
	UVornicNewPortalDesktopSettings* Settings = OpenSettings(EVornicNewPortalSettingsCategory::Pairing, true);
	ASSERT_NE(Settings, nullptr);
	Draw(Settings, FIntPoint(1920, 1080));
	Keep(TEXT("settings-pairing-1920"));
	ASSERT_EQ(Settings->PinPlaceholders.Num(), 4);
	// Each digit box is 60 by 72; neighbours are 12 + 16 + 12 apart (the dash and its sides).
	TArray<FSlateRect> Boxes;
	for (const UTextBlock* Placeholder : Settings->PinPlaceholders)
	{
		// The frame around the cell (the cell sits inside its 1.5 outline).
		Boxes.Add(Where(Placeholder->GetParent()->GetParent()));
	}
	for (int32 Index = 0; Index < 4; ++Index)
	{
		EXPECT_NEAR(Boxes[Index].GetSize().X, 60.f, 1.f);
		EXPECT_NEAR(Boxes[Index].GetSize().Y, 72.f, 1.f);
		if (Index > 0)
		{
			EXPECT_NEAR(Boxes[Index].Left - Boxes[Index - 1].Right, 40.f, 1.f);
		}
	}
	// The row stands in the middle of the page; the Pair button below is at least 150 wide.
	const FSlateRect Page = Where(Settings->PairedListBox);
	EXPECT_NEAR((Boxes[0].Left + Boxes[3].Right) * 0.5f, (Page.Left + Page.Right) * 0.5f, 2.f);
	EXPECT_GE(Where(Settings->PairButton).GetSize().X, 149.f);
	EXPECT_GT(Where(Settings->PairButton).Top, Boxes[0].Bottom);
}

TEST_F(PortalPictures, TheUserPageOpensWithARoundAccentInitialAndEndsWithARightAlignedSave)
{
	UVornicNewPortalDesktopSettings* Settings = OpenSettings(EVornicNewPortalSettingsCategory::User, true);
	ASSERT_NE(Settings, nullptr);
	Settings->SetAccount(TEXT("ann Lee"));
	Draw(Settings, FIntPoint(1920, 1080));
	Keep(TEXT("settings-user-1920"));
	EXPECT_EQ(Settings->UserPhotoInitial->GetText().ToString(), TEXT("A"));
	// The badge is a 64 by 64 accent disc: filled in the middle, open at the corners.
	const FSlateRect Badge = Where(Settings->UserPhotoInitial->GetParent());
	EXPECT_NEAR(Badge.GetSize().X, 64.f, 1.f);
	EXPECT_NEAR(Badge.GetSize().Y, 64.f, 1.f);
	EXPECT_GT(Fraction(FSlateRect(Badge.Left + 8.f, Badge.Top + 24.f, Badge.Left + 20.f, Badge.Bottom - 24.f), IsAccent), 0.8);
	EXPECT_LT(Fraction(FSlateRect(Badge.Left, Badge.Top, Badge.Left + 6.f, Badge.Top + 6.f), IsAccent), 0.2);
	// Upload stands 16 to the right of the badge; the about box is at least 110 tall; Save ends at the page's right edge.
	EXPECT_NEAR(Where(Settings->PhotoUploadButton).Left - Badge.Right, 16.f, 1.5f);
	const FSlateRect About = Where(Settings->AboutMeInput->GetParent()->GetParent());
	EXPECT_GE(About.GetSize().Y, 110.f);
	EXPECT_NEAR(Where(Settings->UserSaveButton).Right, About.Right, 1.5f);
	EXPECT_GT(Where(Settings->UserSaveButton).Top, About.Bottom);
}

TEST_F(PortalPictures, TheDesktopShellIsTheTopBarOverTheLibraryAndTheInspectorColumn)
{
	UVornicNewPortalDesktopRoot* Root = MakeRoot(true);
	ASSERT_NE(Root, nullptr);
	Root->SetSignedIn(true);
	Root->SetInspectorCollapsed(false);
	ASSERT_FALSE(Root->GetShownItems().IsEmpty());
	ASSERT_TRUE(Root->SelectItemByGuid(Root->GetShownItems()[0].Guid));
	for (int32 Pass = 0; Pass < 3; ++Pass)
	{
		Draw(Root, FIntPoint(1920, 1080));
	}
	Keep(TEXT("PortalDesktopShell"));
	// The bars span the window; the inspector is a 344 wide column at the right edge, its rule
	// beside it, and the library column takes the rest.
	const FSlateRect TopBar = Where(Root->TopBar);
	const FSlateRect Inspector = Where(Root->Inspector);
	const FSlateRect Toolbar = Where(Root->Toolbar);
	EXPECT_NEAR(TopBar.GetSize().X, 1920.f, 0.5f);
	EXPECT_NEAR(Inspector.GetSize().X, 344.f, 0.5f);
	EXPECT_NEAR(Inspector.Right, 1920.f, 0.5f);
	EXPECT_NEAR(Inspector.Top, TopBar.Bottom, 0.5f);
	EXPECT_NEAR(Toolbar.Left, 28.f, 0.5f);
	EXPECT_NEAR(Toolbar.Right, Inspector.Left - 1.5f - 28.f, 1.f);
	// The window is painted: the background is the portal's own colour, not a hole.
	const FLinearColor Bg = FVornicNewPortalStyle::Bg();
	EXPECT_GT(Fraction(FSlateRect(10.f, 1040.f, 20.f, 1050.f), [&Bg](const FLinearColor& C)
	{
		return FMath::Abs(C.R - Bg.R) < 0.03f && FMath::Abs(C.G - Bg.G) < 0.03f && FMath::Abs(C.B - Bg.B) < 0.03f;
	}), 0.9);
}

TEST_F(PortalPictures, TheDangerConfirmationIsA400WideCardWithARedBadgeOverTheDimmedPortal)
{
	UVornicNewPortalDesktopRoot* Root = MakeRoot(true);
	ASSERT_NE(Root, nullptr);
	Root->HandleItemAction(Root->GetShownItems()[0], EVornicNewPortalItemAction::Delete);
	for (int32 Pass = 0; Pass < 3; ++Pass)
	{
		Draw(Root, FIntPoint(1920, 1080));
	}
	Keep(TEXT("PortalConfirmDanger"));
	const UWidget* Card = Root->ConfirmModal->WidgetTree->FindWidget(TEXT("ConfirmCard"));
	const UWidget* Badge = Root->ConfirmModal->WidgetTree->FindWidget(TEXT("ConfirmBadge"));
	ASSERT_TRUE(Card && Badge);
	const FSlateRect CardRect = Where(Card);
	EXPECT_NEAR(CardRect.GetSize().X, 400.f, 0.5f);
	EXPECT_NEAR((CardRect.Left + CardRect.Right) * 0.5f, 960.f, 1.f);
	EXPECT_NEAR(Where(Badge).GetSize().X, 58.f, 0.5f);
	// The badge's glyph is drawn in the red tone; the portal around the card is darkened.
	const FLinearColor Red = FVornicNewPortalStyle::Red();
	EXPECT_GT(Fraction(Where(Badge), [&Red](const FLinearColor& C)
	{
		return FMath::Abs(C.R - Red.R) < 0.15f && FMath::Abs(C.G - Red.G) < 0.15f && FMath::Abs(C.B - Red.B) < 0.15f;
	}), 0.015);
	EXPECT_LT(Fraction(Where(Root->Toolbar), IsAccent), 0.002) << "the add button's accent is dimmed under the backdrop";
}

TEST_F(PortalPictures, ThePasswordDialogIsA460WideCardOfThreeMaskedRowsOverANarrowCentredSave)
{
	UVornicNewPortalDesktopRoot* Root = MakeRoot();
	ASSERT_NE(Root, nullptr);
	UVornicNewPortalDesktopChangePasswordModal* Modal = Root->ChangePasswordModal;
	ASSERT_NE(Modal, nullptr);
	Modal->Open();
	for (int32 Pass = 0; Pass < 3; ++Pass)
	{
		Draw(Root, FIntPoint(1920, 1080));
	}
	Keep(TEXT("change-password-1920"));
	const FSlateRect Card = ExpectCentredCard(Modal->DialogFrame, 460.f);
	// The heading in the accent; the close button 12 in from the card's top trailing corner.
	ASSERT_NE(Modal->GetTitleBlock(), nullptr);
	EXPECT_GT(Fraction(Where(Modal->GetTitleBlock()), IsAccent), 0.02);
	const FSlateRect Close = Where(Modal->CornerCloseButton);
	EXPECT_NEAR(Close.Right, Card.Right - 12.f, 1.f);
	EXPECT_NEAR(Close.Top, Card.Top + 12.f, 1.f);
	// Three rows 52 high, one under another, each masked; Save is 250 wide under them, centred.
	ASSERT_EQ(Modal->Cards.Num(), 3);
	float Above = Close.Bottom;
	for (const UVornicNewPortalInputCard* Row : Modal->Cards)
	{
		const FSlateRect Rect = Where(Row);
		EXPECT_NEAR(Rect.GetSize().Y, 52.f, 0.5f);
		EXPECT_GT(Rect.Top, Above);
		Above = Rect.Bottom;
		ASSERT_NE(Row->Field, nullptr);
		EXPECT_TRUE(Row->Field->IsPassword);
	}
	const FSlateRect Save = Where(Modal->SaveButton);
	EXPECT_NEAR(Save.GetSize().X, 250.f, 0.5f);
	EXPECT_NEAR((Save.Left + Save.Right) * 0.5f, (Card.Left + Card.Right) * 0.5f, 1.f);
	EXPECT_GT(Save.Top, Above);
	EXPECT_GT(Fraction(Save, IsAccent), 0.5) << "the primary fill";
}

TEST_F(PortalPictures, TheLoadingOverlayCentresItsCardWithTheAccentRingAndTheTrack)
{
	UVornicNewPortalDesktopRoot* Root = MakeRoot(true);
	ASSERT_NE(Root, nullptr);
	Root->ShowLoading(TEXT("Uploading model"), true);
	Root->SetLoadingProgress(0.5f);
	for (int32 Pass = 0; Pass < 3; ++Pass)
	{
		Draw(Root, FIntPoint(1920, 1080));
	}
	Keep(TEXT("PortalLoadingOverlay"));
	UVornicNewPortalDesktopLoadingOverlay* Overlay = Root->LoadingOverlay;
	const FSlateRect Ring = Where(Overlay->RingImage);
	EXPECT_NEAR(Ring.GetSize().X, 136.f, 0.5f);
	EXPECT_NEAR((Ring.Left + Ring.Right) * 0.5f, 960.f, 1.f);
	EXPECT_GT(Fraction(Ring, IsAccent), 0.02) << "the ring is drawn in the accent";
	// Half of the 460 wide track is filled with the accent.
	const FSlateRect Track = Where(Overlay->ProgressSection);
	EXPECT_NEAR(Track.GetSize().X, 460.f, 0.5f);
	const FSlateRect FilledHalf(Track.Left + 20.f, Track.Top, Track.Left + 200.f, Track.Bottom);
	const FSlateRect EmptyHalf(Track.Left + 260.f, Track.Top, Track.Right - 20.f, Track.Bottom);
	EXPECT_GT(Fraction(FilledHalf, IsAccent), Fraction(EmptyHalf, IsAccent) + 0.3);
	// The backdrop darkens the portal below to 15 percent of its own colour.
	ASSERT_NE(Root->Toolbar->AddModelButton, nullptr);
	const FSlateRect Add = Where(Root->Toolbar->AddModelButton);
	const FLinearColor Dimmed = Target->GetPixels()[int32((Add.Top + Add.Bottom) * 0.5f) * 1920 + int32(Add.Left + 6.f)];
	const FLinearColor Accent = FVornicNewPortalStyle::Accent();
	EXPECT_LT(Dimmed.R, Accent.R * 0.3f) << Dimmed.R << " " << Dimmed.G << " " << Dimmed.B;
}

TEST_F(PortalPictures, PairedDevicesAreCardsWithAnIconTileAndAttributeRowsHaveTheirFieldWells)
{
	UVornicNewPortalDesktopSettings* Settings = OpenSettings(EVornicNewPortalSettingsCategory::Pairing, true);
	ASSERT_NE(Settings, nullptr);
	const FVornicNewPortalPairedDevice Headset{TEXT("Workshop headset with a rather long name that has to stop somewhere before the buttons"), TEXT("d-1"),
		TEXT("Paired device"), true};
	const FVornicNewPortalPairedDevice Phone{TEXT("Phone"), TEXT("d-2"), TEXT("Paired device"), false};
	Settings->SetPairedDevices({Headset, Phone});
	Settings->BeginRename(1);
	Draw(Settings, FIntPoint(1920, 1080));
	Keep(TEXT("settings-paired-1920"));
	ASSERT_EQ(Settings->PairedListBox->GetChildrenCount(), 2);
	// A row is a card padded 11 above and below a 40 tall icon tile; the rows stand 8 apart.
	const FSlateRect First = Where(Settings->PairedListBox->GetChildAt(0));
	const FSlateRect Second = Where(Settings->PairedListBox->GetChildAt(1));
	EXPECT_NEAR(First.GetSize().Y, 62.f, 2.f);
	EXPECT_NEAR(Second.Top - First.Bottom, 8.f, 1.f);
	// The icon tile is tinted with the (warm) accent; the rename field stops short of the buttons.
	EXPECT_GT(Fraction(FSlateRect(First.Left + 14.f, First.Top + 13.f, First.Left + 50.f, First.Bottom - 13.f),
				  [](const FLinearColor& C) { return C.R > C.B + 0.03f; }),
		0.3);
	ASSERT_NE(Settings->PairRenameInput, nullptr);
	EXPECT_LT(Where(Settings->PairRenameInput).Right, Second.Right - 70.f);

	Settings->SetDeviceAttributes({{0, TEXT("floor"), TEXT("3")}, {0, TEXT("room"), TEXT("B-12")}});
	Settings->Open(EVornicNewPortalSettingsCategory::DeviceAttributes);
	Draw(Settings, FIntPoint(1920, 1080));
	Keep(TEXT("settings-attributes-1920"));
	ASSERT_EQ(Settings->AttrNameInputs.Num(), 2);
	// The name field is 150 wide; both fields are drawn in a well lighter than the row's frame.
	const FSlateRect Name = Where(Settings->AttrNameInputs[0]);
	EXPECT_NEAR(Name.GetSize().X, 150.f, 1.f);
	EXPECT_GT(Where(Settings->AttrValueInputs[0]).Left, Name.Right);
}

TEST_F(PortalPictures, TheReleaseDetailsEndWithADownloadButtonInTheBottomRightCorner)
{
	UVornicNewPortalDesktopRoot* Root = MakeRoot();
	ASSERT_NE(Root, nullptr);
	UVornicNewPortalDesktopUpdatesModal* Modal = Root->UpdatesModal;
	ASSERT_NE(Modal, nullptr);
	Root->SetUpdatesData({}, FVornicNewPortalUpdateChangelog{TEXT("4.12.0"), TEXT("4.11.3"), TEXT("Thu, 09 Apr 2026"), {TEXT("Share links keep their catalog")},
								 {TEXT("Catalogs"), TEXT("Offline packages")}});
	Modal->Open(true);
	Draw(Modal, FIntPoint(1920, 1080));
	Keep(TEXT("updates-detail-1920"));
	// The dialog is 760 wide and 72 % of the height; Download stands 22 in from its right edge and 18 above its foot.
	const FSlateRect Frame = Where(Modal->DialogFrame);
	EXPECT_NEAR(Frame.GetSize().X, 760.f, 1.f);
	const FSlateRect Download = Where(Modal->DownloadButton);
	EXPECT_NEAR(Frame.Right - Download.Right, 23.f, 2.f);
	EXPECT_NEAR(Frame.Bottom - Download.Bottom, 19.f, 2.f);
	// The button is filled with the accent.
	EXPECT_GT(Fraction(FSlateRect(Download.Left + 4.f, Download.Top + 4.f, Download.Left + 14.f, Download.Bottom - 4.f), IsAccent), 0.8);
}

TEST_F(PortalPictures, TheAvatarPageRowsHoldTallHeadTilesAndWideHandTilesEachEndingInCustom)
{
	UVornicNewPortalDesktopSettings* Settings = OpenSettings(EVornicNewPortalSettingsCategory::Avatar, true);
	ASSERT_NE(Settings, nullptr);
	FVornicNewPortalAvatarOption Chosen;
	Chosen.Id = TEXT("robot");
	Chosen.bSelected = true;
	Settings->SetAvatars({FVornicNewPortalAvatarOption(), Chosen});
	Settings->SetLeftHands({FVornicNewPortalAvatarOption()});
	Settings->SetRightHands({FVornicNewPortalAvatarOption(), FVornicNewPortalAvatarOption()});
	Draw(Settings, FIntPoint(1920, 1080));
	Keep(TEXT("settings-avatar-1920"));
	UVornicNewPortalProfilePanel* Panel = Settings->AvatarPanel;
	ASSERT_NE(Panel, nullptr);
	struct FRowCase
	{
		const TCHAR* Section;
		int32 Tiles;
		FVector2D Size;
	};
	const FRowCase Rows[] = {{TEXT("Avatar"), 3, FVector2D(84.f, 112.f)}, {TEXT("HandsLeft"), 2, FVector2D(88.f, 74.f)}, {TEXT("HandsRight"), 3, FVector2D(88.f, 74.f)}};
	float Above = 0.f;
	for (const FRowCase& Row : Rows)
	{
		const TArray<UVornicNewPortalTextButton*>* Tiles = Panel->TileButtons(Row.Section);
		ASSERT_TRUE(Tiles && Tiles->Num() == Row.Tiles) << TCHAR_TO_UTF8(Row.Section);
		const FSlateRect First = Where((*Tiles)[0]);
		const FSlateRect Second = Where((*Tiles)[1]);
		// The button fills the tile inside its frame; tiles stand 10 apart; the rows run top to bottom.
		EXPECT_NEAR(First.GetSize().X, Row.Size.X, 2.f) << TCHAR_TO_UTF8(Row.Section);
		EXPECT_NEAR(First.GetSize().Y, Row.Size.Y, 2.f) << TCHAR_TO_UTF8(Row.Section);
		EXPECT_NEAR(Second.Left - First.Left, Row.Size.X + 10.f, 1.f) << TCHAR_TO_UTF8(Row.Section);
		EXPECT_GT(First.Top, Above) << TCHAR_TO_UTF8(Row.Section);
		Above = First.Bottom;
	}
	// The chosen head carries the accent outline.
	const FSlateRect ChosenTile = Where((*Panel->TileButtons(TEXT("Avatar")))[1]->GetParent()->GetParent());
	const FSlateRect Plain = Where((*Panel->TileButtons(TEXT("Avatar")))[0]->GetParent()->GetParent());
	auto LeftEdge = [](const FSlateRect& Tile) { return FSlateRect(Tile.Left, Tile.Top + 20.f, Tile.Left + 2.f, Tile.Bottom - 20.f); };
	EXPECT_GT(Fraction(LeftEdge(ChosenTile), IsAccent), 0.4);
	EXPECT_LT(Fraction(LeftEdge(Plain), IsAccent), 0.1);
}

TEST_F(PortalPictures, TheProfileDialogsPhotoRowHasAnAccentDiscAndItsTwoButtonsBesideIt)
{
	UVornicNewPortalDesktopRoot* Root = MakeRoot();
	ASSERT_NE(Root, nullptr);
	Root->SetAccount(TEXT("nova"), FString());
	UVornicNewPortalDesktopProfileModal* Modal = Root->ProfileModal;
	ASSERT_NE(Modal, nullptr);
	Modal->Open(EVornicNewPortalProfileModalMode::EditProfile);
	Draw(Modal, FIntPoint(1920, 1080));
	Keep(TEXT("profile-edit-1920"));
	UVornicNewPortalProfilePanel* Panel = Modal->Panel;
	ASSERT_NE(Panel, nullptr);
	// The 84 wide disc, then Upload 18 to its right and Remove 8 after Upload, both centred on the disc.
	const FSlateRect Disc = Where(Panel->PhotoInitialText->GetParent());
	EXPECT_NEAR(Disc.GetSize().X, 84.f, 1.f);
	EXPECT_GT(Fraction(FSlateRect(Disc.Left + 10.f, Disc.Top + 36.f, Disc.Left + 20.f, Disc.Bottom - 36.f), IsAccent), 0.8);
	const FSlateRect Upload = Where(Panel->UploadButton);
	const FSlateRect Remove = Where(Panel->RemoveButton);
	EXPECT_NEAR(Upload.Left - Disc.Right, 18.f, 1.5f);
	EXPECT_NEAR(Remove.Left - Upload.Right, 8.f, 1.5f);
	EXPECT_LT(Upload.Top, (Disc.Top + Disc.Bottom) * 0.5f);
	EXPECT_GT(Upload.Bottom, Disc.Top);
}

TEST_F(PortalPictures, TheTopBarCarriesTheLogoServerBadgeTabsAndAccountChipOnItsChromeStrip)
{
	UVornicNewPortalDesktopRoot* Root = MakeRoot(true);
	ASSERT_NE(Root, nullptr);
	Root->SetServerName(TEXT("EU1"));
	Root->SetLogo(FVornicNewPortalStyle::DefaultLogo());
	Draw(Root, FIntPoint(1920, 1080));
	Keep(TEXT("portal-top-bar-1920"));
	UVornicNewPortalDesktopTopBar* Bar = Root->TopBar;
	ASSERT_NE(Bar, nullptr);
	const FSlateRect Strip = Where(Bar);
	EXPECT_NEAR(Strip.GetSize().Y, 64.f, 0.5f);
	EXPECT_GT(Fraction(Where(Bar->LogoIcon), [](const FLinearColor& C) { return C.A > 0.f && C.R + C.G + C.B > 0.3f; }), 0.05) << "the logo is drawn";
	const FLinearColor Red = FVornicNewPortalStyle::Red();
	EXPECT_GT(Fraction(Where(Bar->ServerBadgeText), [&Red](const FLinearColor& C) { return C.R > 0.3f && C.G < Red.G + 0.15f; }), 0.05);
	// The highlighted tab's underline is the accent; the others draw none.
	ASSERT_GE(Bar->TabUnderlines.Num(), 2);
	EXPECT_GT(Fraction(Where(Bar->TabUnderlines[Bar->ActiveTabIndex]), IsAccent), 0.5);
	EXPECT_LT(Fraction(Where(Bar->TabUnderlines[1 - Bar->ActiveTabIndex]), IsAccent), 0.05);
	// Signed out (the demo data) the sign-in pill ends the row; signed in, the account chip's disc.
	EXPECT_GT(Fraction(Where(Bar->SignInButtonWidget), IsAccent), 0.4);
	Bar->SetSignedIn(true);
	Bar->SetAccount(TEXT("ada"), TEXT("Acme"));
	Draw(Root, FIntPoint(1920, 1080));
	Keep(TEXT("portal-top-bar-signed-in-1920"));
	EXPECT_FALSE(Bar->SignInButtonWidget->IsVisible());
	EXPECT_GT(Fraction(Where(Bar->AvatarInitialText->GetParent()), IsAccent), 0.2) << "the avatar disc";
}

TEST_F(PortalPictures, TheCompactShellHasItsRailWithTheActiveAreaAndTheAddButtonInTheCorner)
{
	UVornicNewPortalLandscapeRoot* Root = MakeSignedInCompact(TEXT("Acme"));
	ASSERT_NE(Root, nullptr);
	Draw(Root, FIntPoint(1000, 510));
	Keep(TEXT("compact-shell-1000"));
	const FSlateRect Rail = Where(Root->RailBackground);
	EXPECT_NEAR(Rail.GetSize().X, 64.f, 1.f);
	// The library's rail button is the active one (in the accent), the people one is not.
	auto Tinted = [](const FLinearColor& C) { return C.R > C.B + 0.02f && C.G > C.B; };
	EXPECT_GT(Fraction(Where(Root->RailLibraryBtn), Tinted), 0.3);
	EXPECT_LT(Fraction(Where(Root->RailPeopleBtn), Tinted), 0.1);
	// The add button: an accent disc at the bottom right, left of the inspector.
	const FSlateRect Fab = Where(Root->Fab);
	EXPECT_GT(Fraction(Fab, IsAccent), 0.4);
	EXPECT_GT(Fab.Left, 1000.f - 266.f - 60.f);
	EXPECT_NEAR(Fab.Bottom, 510.f - 18.f, 2.f);
	EXPECT_GT(Fraction(Where(Root->RailInitialText->GetParent()), IsAccent), 0.2) << "the avatar";
}

TEST_F(PortalPictures, TheAccountDrawerDimsTheShellAndHoldsItsHeaderAndTwoEqualButtons)
{
	UVornicNewPortalLandscapeRoot* Root = MakeSignedInCompact(TEXT("Acme Engineering and Industrial Design Consultants International"));
	ASSERT_NE(Root, nullptr);
	Root->ToggleAccountDrawer();
	UVornicNewPortalLandscapeAccountDrawer* Drawer = Root->AcctDrawer;
	ASSERT_TRUE(Drawer && Drawer->IsVisible());
	Draw(Root, FIntPoint(1000, 510));
	Keep(TEXT("compact-account-drawer-1000"));
	const FSlateRect Panel = Where(Drawer->PanelFrame);
	EXPECT_NEAR(Panel.GetSize().X, 320.f, 1.f);
	EXPECT_NEAR(Panel.Right, 1000.f, 1.f);
	// The header's buttons are 36 square; the two action buttons share the row equally.
	for (const UWidget* Button : {static_cast<UWidget*>(Drawer->AvatarButton), static_cast<UWidget*>(Drawer->EditProfileButton)})
	{
		const FVector2D Size = Where(Button).GetSize();
		EXPECT_NEAR(Size.X, 36.f, 0.5f);
		EXPECT_NEAR(Size.Y, 36.f, 0.5f);
	}
	const FSlateRect Settings = Where(Drawer->SettingsButton);
	const FSlateRect LogOut = Where(Drawer->LogOutButton);
	EXPECT_NEAR(Settings.GetSize().X, LogOut.GetSize().X, 1.f);
	EXPECT_NEAR(Settings.GetSize().X, (320.f - 40.f - 8.f) / 2.f, 1.f);
	EXPECT_GE(Settings.GetSize().Y, 17.f + 24.f - 0.5f) << "the glyph with its 12 above and below";
	// The long organisation line stays inside the panel.
	EXPECT_LE(Where(Drawer->PlanText).Right, Panel.Right - 20.f + 0.5f);
	// The shell behind is dimmed.
	EXPECT_GT(Fraction(FSlateRect(Panel.Left - 200.f, 100.f, Panel.Left - 20.f, 400.f), [](const FLinearColor& C) { return C.R < 0.02f && C.G < 0.02f; }), 0.8);
}

TEST_F(PortalPictures, TheSortDropdownListsSixOrdersThenTheGroupCaptionAndTicksTheChosenOnes)
{
	UVornicNewPortalDesktopToolbar* Toolbar = CreateWidget<UVornicNewPortalDesktopToolbar>(World(), UVornicNewPortalDesktopToolbar::StaticClass());
	ASSERT_NE(Toolbar, nullptr);
	Toolbar->EnsureLayoutBuilt();
	Toolbar->SetSortOrder(3);
	Toolbar->SetGrouping(1);
	UVornicNewPortalMenuHost* Menu = Cast<UVornicNewPortalMenuHost>(Toolbar->HandleGetSortMenu());
	ASSERT_TRUE(Menu && Menu->Content);
	Draw(Menu->Content, FIntPoint(220, 420));
	Keep(TEXT("toolbar-sort-menu"));
	// The panel is at least 180 wide; one check mark in each section.
	EXPECT_GE(Where(Menu->Content).GetSize().X, 180.f);
	TArray<UVornicNewPortalGlyphIcon*> Checks;
	UWidgetTree::ForWidgetAndChildren(Menu->Content, [&Checks](UWidget* Child)
	{
		if (UVornicNewPortalGlyphIcon* Icon = Cast<UVornicNewPortalGlyphIcon>(Child))
		{
			Checks.Add(Icon);
		}
	});
	ASSERT_EQ(Checks.Num(), 2);
	// The marks are thin strokes: their ink is warm (the accent), the rows' labels are grey.
	auto Warm = [](const FLinearColor& C) { return C.R > 0.3f && C.B < C.R * 0.4f; };
	for (const UVornicNewPortalGlyphIcon* Check : Checks)
	{
		EXPECT_GT(Fraction(Where(Check), Warm), 0.05);
	}
	EXPECT_LT(Where(Checks[0]).Top, Where(Checks[1]).Top);
}

namespace
{
	// A Size x Size picture of one colour.
	UTexture2D* PlainTexture(int32 Size, const FColor& Colour)
	{
		UTexture2D* Texture = UTexture2D::CreateTransient(Size, Size, PF_B8G8R8A8);
		FByteBulkData& Bulk = Texture->GetPlatformData()->Mips[0].BulkData;
		FColor* Texels = static_cast<FColor*>(Bulk.Lock(LOCK_READ_WRITE));
		for (int32 Index = 0; Index < Size * Size; ++Index)
		{
			Texels[Index] = Colour;
		}
		Bulk.Unlock();
		return Texture;
	}

	float Distance(const FLinearColor& A, const FLinearColor& B)
	{
		return FMath::Abs(A.R - B.R) + FMath::Abs(A.G - B.G) + FMath::Abs(A.B - B.B);
	}

	UVornicNewPortalIconButton* FindIconButton(UUserWidget* Owner, const TCHAR* Name)
	{
		UVornicNewPortalIconButton* Found = nullptr;
		Owner->WidgetTree->ForEachWidget([&Found, Name](UWidget* Widget) {
			if (Widget->GetFName() == FName(Name))
			{
				Found = Cast<UVornicNewPortalIconButton>(Widget);
			}
		});
		return Found;
	}
}

TEST_F(PortalPictures, ASelectedListRowIsACardWithARoundedThumbnailAndTheShellsOwnLaunchButtons)
{
	struct FShellCase
	{
		const TCHAR* Picture;
		bool bCompact;
		bool bVR;
		const TCHAR* PrimaryGlyph;
		const TCHAR* PrimaryTip;
		const TCHAR* SecondaryGlyph;
		const TCHAR* SecondaryTip;
	};
	const FShellCase Cases[] = {
		{TEXT("list-row-selected-desktop"), false, false, TEXT("monitor"), TEXT("Launch Desktop"), TEXT("rectangle-goggles"), TEXT("Launch VR")},
		{TEXT("list-row-selected-compact"), true, false, TEXT("monitor"), TEXT("Desktop"), TEXT("rectangle-goggles"), TEXT("VR")},
		{TEXT("list-row-selected-vr"), true, true, TEXT("rectangle-goggles"), TEXT("VR"), TEXT("eye-dashed"), TEXT("MR")},
	};
	FVornicNewPortalItemData Item;
	Item.Guid = TEXT("item");
	Item.Name = TEXT("Turbine Assembly");
	Item.MetaLine = TEXT("48 MB");
	Item.Author = TEXT("Ann Lee");
	Item.Modified = TEXT("May 1, 2024");
	Item.Thumbnail = PlainTexture(16, FColor::White);
	for (const FShellCase& Case : Cases)
	{
		FVornicNewPortalStyle::SetCompactShell(Case.bCompact);
		FVornicNewPortalStyle::SetVRShell(Case.bVR);
		UVornicNewPortalDesktopModelListRow* Row = CreateWidget<UVornicNewPortalDesktopModelListRow>(World(), UVornicNewPortalDesktopModelListRow::StaticClass());
		Row->Item = Item;
		Row->bSelected = true;
		Row->bCompact = Case.bCompact;
		Row->EnsureLayoutBuilt();
		Draw(Row, FIntPoint(900, 56));
		Keep(Case.Picture);
		SCOPED_TRACE(TCHAR_TO_UTF8(Case.Picture));
		// Inside the accent outline the row is filled with the card tone.
		const FSlateRect Frame = Where(Row->Frame);
		const FLinearColor Inside = Target->GetPixels()[int32((Frame.Top + Frame.Bottom) * 0.5f) * Target->SizeX + int32(Frame.Left) + 5];
		EXPECT_LT(Distance(Inside, FVornicNewPortalStyle::Card()), 0.02f) << Inside.R << " " << Inside.G << " " << Inside.B;
		// The white picture's corners are cut (radius 7), its middle is white.
		const FSlateRect Thumb = Where(Row->ThumbImage);
		ASSERT_GT(Thumb.GetArea(), 100.f);
		auto White = [](const FLinearColor& C) { return C.R > 0.9f && C.G > 0.9f && C.B > 0.9f; };
		EXPECT_GT(Fraction(FSlateRect(Thumb.Left + 20.f, Thumb.Top + 12.f, Thumb.Right - 20.f, Thumb.Bottom - 12.f), White), 0.95);
		EXPECT_LT(Fraction(FSlateRect(Thumb.Left, Thumb.Top, Thumb.Left + 2.f, Thumb.Top + 2.f), White), 0.5);
		EXPECT_EQ(Row->MetaText->ColorAndOpacity.GetSpecifiedColor(), FVornicNewPortalStyle::Text7());
		// The launch buttons are the toolkit's icon buttons, with the glyph and tooltip of the shell.
		UVornicNewPortalIconButton* Primary = FindIconButton(Row, TEXT("RowLaunchPrimary"));
		UVornicNewPortalIconButton* Secondary = FindIconButton(Row, TEXT("RowLaunchSecondary"));
		ASSERT_TRUE(Primary && Secondary);
		EXPECT_EQ(Primary->GetGlyph(), FName(Case.PrimaryGlyph));
		EXPECT_EQ(Primary->GetTooltip(), Case.PrimaryTip);
		EXPECT_EQ(Secondary->GetGlyph(), FName(Case.SecondaryGlyph));
		EXPECT_EQ(Secondary->GetTooltip(), Case.SecondaryTip);
		EXPECT_GT(Fraction(Where(Primary), IsAccent), 0.3) << "the primary launch is drawn in the accent";
		Row->RemoveFromParent();
	}
	FVornicNewPortalStyle::SetVRShell(false);
	FVornicNewPortalStyle::SetCompactShell(false);
}

TEST_F(PortalPictures, ThePeopleDrawersFooterAndBlockedRowShowTheirWholeButtonsBesideTheirTexts)
{
	UVornicNewPortalDesktopRoot* Root = MakeRoot();
	ASSERT_NE(Root, nullptr);
	UVornicNewPortalDesktopPeopleDrawer* Drawer = Root->PeopleDrawer;
	ASSERT_NE(Drawer, nullptr);
	Drawer->EnsureLayoutBuilt();
	FVornicNewPortalContact Ann;
	Ann.Key = TEXT("k-ann");
	Ann.Name = TEXT("Ann Lee");
	Ann.Subtitle = TEXT("ann@example.com");
	Ann.bOnline = true;
	FVornicNewPortalContact Ben = Ann;
	Ben.Key = TEXT("k-ben");
	Ben.Name = TEXT("Benedict Oyelaran-Castellanos");
	Ben.bBlocked = true;
	Drawer->SetData({Ann, Ben}, {}, {});
	Drawer->OpenDialog();
	Drawer->ToggleContactSelected(TEXT("k-ann"));
	Draw(Drawer, FIntPoint(1920, 1080));
	Draw(Drawer, FIntPoint(1920, 1080));
	Keep(TEXT("people-drawer-contacts-footer"));
	// The header: the 15 heading and the outlined close button of the drawer.
	const FSlateRect Panel = Where(Drawer->DialogFrame);
	EXPECT_NEAR(Panel.GetSize().X, 332.f, 1.f);
	// The footer's label and its three buttons stand side by side inside the bar.
	ASSERT_TRUE(Drawer->ContactsFooter->IsVisible());
	const FSlateRect Footer = Where(Drawer->ContactsFooter);
	const FSlateRect Label = Where(Drawer->ContactsFooterLabel);
	float Left = Label.Left;
	for (const TCHAR* Name : {TEXT("PeopleClearContacts"), TEXT("PeopleBlock"), TEXT("PeopleDeleteContacts")})
	{
		UWidget* Button = Drawer->WidgetTree->FindWidget(Name);
		if (!Button)
		{
			Drawer->WidgetTree->ForEachWidget([&Button, Name](UWidget* Widget) { Button = Widget->GetFName() == FName(Name) ? Widget : Button; });
		}
		ASSERT_NE(Button, nullptr) << TCHAR_TO_UTF8(Name);
		const FSlateRect Rect = Where(Button);
		EXPECT_GE(Rect.Left, Left - 0.5f) << TCHAR_TO_UTF8(Name) << " stands after what is before it";
		EXPECT_LE(Rect.Right, Footer.Right + 0.5f) << TCHAR_TO_UTF8(Name);
		Left = Rect.Right;
	}
	EXPECT_EQ(Drawer->ContactsFooterLabel->GetText().ToString(), TEXT("1 selected"));
	EXPECT_LE(Drawer->ContactsFooterLabel->GetDesiredSize().X, Label.GetSize().X + 0.5f) << "the label is not cut";

	Drawer->SetShowBlocked(true);
	Draw(Drawer, FIntPoint(1920, 1080));
	Draw(Drawer, FIntPoint(1920, 1080));
	Keep(TEXT("people-drawer-blocked-row"));
	UVornicNewPortalTextButton* Unblock = nullptr;
	Drawer->WidgetTree->ForEachWidget([&Unblock](UWidget* Widget) {
		UVornicNewPortalTextButton* Button = Cast<UVornicNewPortalTextButton>(Widget);
		Unblock = Button && Button->LabelText == TEXT("Unblock") ? Button : Unblock;
	});
	ASSERT_NE(Unblock, nullptr);
	const FSlateRect UnblockRect = Where(Unblock);
	EXPECT_LE(UnblockRect.Right, Panel.Right + 0.5f);
	UTextBlock* UnblockLabel = Unblock->Label;
	ASSERT_NE(UnblockLabel, nullptr);
	EXPECT_EQ(UnblockLabel->GetText().ToString(), TEXT("Unblock"));
	EXPECT_LE(UnblockLabel->GetDesiredSize().X, Where(UnblockLabel).GetSize().X + 0.5f) << "the whole word fits";
}

TEST_F(PortalPictures, AChatOpenedBeforeTheDrawerWasLaidOutWrapsItsBubblesInsideThePanel)
{
	UVornicNewPortalDesktopRoot* Root = MakeRoot();
	ASSERT_NE(Root, nullptr);
	UVornicNewPortalDesktopPeopleDrawer* Drawer = Root->PeopleDrawer;
	ASSERT_NE(Drawer, nullptr);
	FVornicNewPortalConversation Talk;
	Talk.Key = TEXT("u:ben");
	Talk.Name = TEXT("Ben Ode");
	Drawer->SetData({}, {}, {Talk});
	// As a message notification does: the drawer opens on the thread before it was ever drawn.
	Root->OpenChatWith(TEXT("u:ben"));
	FVornicNewPortalChatMessage Mine;
	Mine.Text = TEXT("Uploading them now, it will take a few minutes because the files are large.");
	Mine.TimeText = TEXT("now");
	Mine.bMine = true;
	FVornicNewPortalChatMessage Theirs = Mine;
	Theirs.Text = TEXT("Are the new turbine drawings in, and do they carry the revised flange sizes?");
	Theirs.bMine = false;
	Root->SetChatHistory(TEXT("u:ben"), {Theirs, Mine});
	Draw(Drawer, FIntPoint(1920, 1080));
	Draw(Drawer, FIntPoint(1920, 1080));
	Keep(TEXT("people-drawer-chat"));
	const FSlateRect Panel = Where(Drawer->DialogFrame);
	int32 Bubbles = 0;
	// Each bubble is held by its hold-to-copy wrapper: a border around the message's text.
	Drawer->WidgetTree->ForEachWidget([&](UWidget* Widget) {
		const UVornicNewPortalLongPress* Hold = Cast<UVornicNewPortalLongPress>(Widget);
		const UBorder* Bubble = Hold ? Cast<UBorder>(Hold->Content) : nullptr;
		UTextBlock* Text = Bubble ? Cast<UTextBlock>(Bubble->GetContent()) : nullptr;
		if (!Text)
		{
			return;
		}
		++Bubbles;
		const FSlateRect Shown = Where(Text);
		SCOPED_TRACE(TCHAR_TO_UTF8(*Text->GetText().ToString()));
		EXPECT_LE(Text->GetDesiredSize().X, Shown.GetSize().X + 0.5f) << "no line is cut";
		EXPECT_LE(Shown.Right, Panel.Right - 12.f + 0.5f) << "the text stays inside the page";
	});
	EXPECT_EQ(Bubbles, 2);
}

TEST_F(PortalPictures, TheGroupModalIsAFixedCardWithAnAccentTitle)
{
	for (const bool bCompact : {false, true})
	{
		UVornicNewPortalDesktopRoot* Root = bCompact ? MakeSignedInCompact(TEXT("Acme")) : MakeRoot();
		ASSERT_NE(Root, nullptr);
		ASSERT_EQ(FVornicNewPortalStyle::IsCompactShell(), bCompact);
		UVornicNewPortalDesktopGroupModal* Modal = Root->GroupModal;
		ASSERT_NE(Modal, nullptr);
		Modal->OpenForAdd({TEXT("Ann Lee"), TEXT("Ben Ode"), TEXT("Cleo Park")});
		Draw(Modal, FIntPoint(1920, 1080));
		Keep(bCompact ? TEXT("group-modal-compact") : TEXT("group-modal-desktop"));
		const FSlateRect Card = Where(Modal->DialogFrame);
		EXPECT_NEAR(Card.GetSize().X, bCompact ? 840.f : 480.f, 1.f) << bCompact;
		EXPECT_NEAR(Card.GetSize().Y, bCompact ? 470.f : 640.f, 1.f) << bCompact;
		const UWidget* Title = Modal->WidgetTree->FindWidget(FName(*(Modal->GetClass()->GetName() + TEXT("Title"))));
		ASSERT_NE(Title, nullptr);
		EXPECT_GT(Fraction(Where(Title), IsAccent), 0.01) << "the title is written in the accent";
		Root->RemoveFromParent();
	}
	FVornicNewPortalStyle::SetCompactShell(false);
}

// Editing a group draws the accent tick on the rows of its members' keys alone, whatever names the
// group lists beside them.
TEST_F(PortalPictures, EditingAGroupDrawsTheTickOnTheRowsOfItsMembersKeysAlone)
{
	UVornicNewPortalDesktopRoot* Root = MakeRoot();
	ASSERT_NE(Root, nullptr);
	TArray<FVornicNewPortalContact> Contacts;
	for (const TCHAR* Name : {TEXT("Ann"), TEXT("Bob"), TEXT("Cid")})
	{
		FVornicNewPortalContact& Row = Contacts.AddDefaulted_GetRef();
		Row.Key = FString(TEXT("u:")) + Name;
		Row.Name = Name;
		Row.Email = FString(Name) + TEXT("@x.org");
	}
	FVornicNewPortalGroup Crew;
	Crew.Key = TEXT("g:crew");
	Crew.Name = TEXT("Crew");
	Crew.Members = {TEXT("Ann"), TEXT("Bob")};
	Crew.MemberKeys = {TEXT("u:Cid")};
	Crew.MemberCount = 2;
	Root->SetPeopleData(Contacts, {Crew}, {});
	Root->RoutePeopleEvent(TEXT("Groups.Edit"), TEXT("g:crew"));
	UVornicNewPortalDesktopGroupModal* Modal = Root->GroupModal;
	ASSERT_TRUE(Modal && Modal->IsOpen() && Modal->ContactRowsBox);
	Draw(Modal, FIntPoint(1920, 1080));
	Keep(TEXT("group-modal-edit"));
	ASSERT_EQ(Modal->ContactRowsBox->GetChildrenCount(), 3);
	// Row by row, as listed (the member first): the tick box's share of accent.
	TArray<bool> Ticked;
	for (int32 Line = 0; Line < 3; ++Line)
	{
		const UOverlay* Row = Cast<UOverlay>(Modal->ContactRowsBox->GetChildAt(Line));
		const UBorder* Look = Row ? Cast<UBorder>(Row->GetChildAt(1)) : nullptr;
		const UHorizontalBox* Cells = Look ? Cast<UHorizontalBox>(Look->GetContent()) : nullptr;
		ASSERT_TRUE(Cells && Cells->GetChildAt(0)) << Line;
		Ticked.Add(Fraction(Where(Cells->GetChildAt(0)), IsAccent) > 0.5);
	}
	EXPECT_EQ(Modal->ShownRows, TArray<int32>({2, 0, 1}));
	EXPECT_EQ(Ticked, TArray<bool>({true, false, false}));
	Root->RemoveFromParent();
}

TEST_F(PortalPictures, TheAddTilesPictureAreaRoundsOnlyItsTopCornersAndItsSubtitleIsTheFaintText)
{
	UVornicNewPortalDesktopAddTile* Tile = CreateWidget<UVornicNewPortalDesktopAddTile>(World(), UVornicNewPortalDesktopAddTile::StaticClass());
	Tile->EnsureLayoutBuilt();
	Tile->SetCellWidth(282.f);
	Draw(Tile, FIntPoint(282, 210));
	Keep(TEXT("add-tile"));
	const FSlateRect Area = Where(Tile->ThumbSizeBox);
	EXPECT_NEAR(Area.GetSize().Y, 141.f, 1.f);
	const TArray<FLinearColor>& Pixels = Target->GetPixels();
	auto At = [&](float X, float Y) { return Pixels[int32(Y) * Target->SizeX + int32(X)]; };
	const FLinearColor Inset = FVornicNewPortalStyle::CardInset();
	EXPECT_GT(Distance(At(Area.Left + 1.f, Area.Top + 1.f), Inset), 0.01f) << "the top corner is cut";
	EXPECT_LT(Distance(At(Area.Left + 1.f, Area.Bottom - 1.f), Inset), 0.01f) << "the bottom corner is square";
	EXPECT_LT(Distance(At((Area.Left + Area.Right) * 0.5f, Area.Top + 20.f), Inset), 0.01f);
	const TArray<UTextBlock*> Texts = Tile->GetFitTexts();
	ASSERT_EQ(Texts.Num(), 2);
	EXPECT_EQ(Texts[1]->ColorAndOpacity.GetSpecifiedColor(), FVornicNewPortalStyle::Text7());
}

// Without the system's title bar the desktop top bar and the scene's top bar end in the window
// buttons, close last: at the right edge, or at the left one in a right-to-left culture.
TEST_F(PortalPictures, TheTopBarsEndInTheWindowButtonsOnTheirReadingDirectionsFarSide)
{
	VornicNewPortalTests::FPortalDesktopWindowScope Desktop(Viewport);
	for (const TCHAR* Culture : {TEXT("en"), TEXT("ar")})
	{
		SCOPED_TRACE(TCHAR_TO_UTF8(Culture));
		ASSERT_TRUE(FInternationalization::Get().SetCurrentCulture(Culture));
		const bool bRightToLeft = FString(Culture) == TEXT("ar");
		UVornicNewPortalDesktopTopBar* Portal = CreateWidget<UVornicNewPortalDesktopTopBar>(World(), UVornicNewPortalDesktopTopBar::StaticClass());
		UVornicSceneUITopBar* Scene = CreateWidget<UVornicSceneUITopBar>(World(), UVornicSceneUITopBar::StaticClass());
		ASSERT_TRUE(Portal && Scene);
		Portal->SetAccount(TEXT("Ada Lind"), TEXT("Halvard Engineering"));
		struct FBar
		{
			UUserWidget* Widget;
			UVornicNewPortalWindowControls* Controls;
			const TCHAR* Name;
			int32 Height;
		};
		Portal->EnsureLayoutBuilt();
		Scene->EnsureLayoutBuilt();
		for (const FBar& Bar : {FBar{Portal, Portal->WindowControls, TEXT("portal-top-bar-window-buttons-"), 64},
				 FBar{Scene, Scene->WindowControls, TEXT("scene-top-bar-window-buttons-"), 56}})
		{
			ASSERT_NE(Bar.Controls, nullptr);
			Draw(Bar.Widget, FIntPoint(1400, Bar.Height));
			Keep(*(FString(Bar.Name) + Culture));
			ASSERT_NE(Bar.Controls->CloseButton, nullptr);
			const FSlateRect Close = Where(Bar.Controls->CloseButton);
			const FSlateRect Minimize = Where(Bar.Controls->MinimizeButton);
			EXPECT_NEAR(Close.GetSize().X, 34.f, 0.5f);
			if (bRightToLeft)
			{
				EXPECT_LT(Close.Left, 40.f) << TCHAR_TO_UTF8(Bar.Name);
				EXPECT_GT(Minimize.Left, Close.Left);
			}
			else
			{
				EXPECT_GT(Close.Right, 1400.f - 40.f) << TCHAR_TO_UTF8(Bar.Name);
				EXPECT_LT(Minimize.Left, Close.Left);
			}
			// The glyph is drawn in the close button and nothing but the bar's fill is beside it.
			const FSlateRect Glyph(Close.Left + 11.f, Close.Top + 11.f, Close.Right - 11.f, Close.Bottom - 11.f);
			const FLinearColor Chrome = FVornicNewPortalStyle::Chrome();
			EXPECT_GT(Fraction(Glyph, [&Chrome](const FLinearColor& C) { return Distance(C, Chrome) > 0.1f; }), 0.05) << TCHAR_TO_UTF8(Bar.Name);
		}
	}
	FInternationalization::Get().SetCurrentCulture(TEXT("en"));
}

// The compact shell's library shows compact cards: columns of the compact step, each card its
// thumbnail over its title, none over another.
TEST_F(PortalPictures, TheCompactShellsLibraryIsAGridOfCompactCards)
{
	FVornicNewPortalStyle::SetCompactShell(true);
	UVornicNewPortalLandscapeRoot* Root = MakeSignedInCompact(TEXT("Acme"));
	ASSERT_NE(Root, nullptr);
	ASSERT_TRUE(Root->Grid && Root->Grid->bCompact);
	for (int32 Frame = 0; Frame < 6; ++Frame)
	{
		Draw(Root, FIntPoint(1000, 510));
	}
	Keep(TEXT("compact-shell-cards-1000"));
	ASSERT_GE(Root->Grid->Cards.Num(), 2);
	const FSlateRect First = Where(Root->Grid->Cards[0]);
	const FSlateRect Second = Where(Root->Grid->Cards[1]);
	EXPECT_LE(First.GetSize().X, 230.5f) << "a compact cell";
	EXPECT_GT(First.GetSize().Y, 100.f);
	EXPECT_GE(Second.Left, First.Right) << "side by side, not over each other";
	FVornicNewPortalStyle::SetCompactShell(false);
}

// A glyph takes its icon font under the font scale of the nearest portal widget above it that
// declares one, and at 1 without such a widget.
TEST_F(PortalPictures, AGlyphTakesTheDeclaredFontScaleOfTheWidgetItIsIn)
{
	ASSERT_TRUE(FVornicNewPortalStyle::HasIconFont());
	UPortalFactoryProbe* Scaled = CreateWidget<UPortalFactoryProbe>(World(), UPortalFactoryProbe::StaticClass());
	UPortalFactoryProbe* Plain = CreateWidget<UPortalFactoryProbe>(World(), UPortalFactoryProbe::StaticClass());
	ASSERT_TRUE(Scaled && Plain);
	Scaled->DeclaredScale = 1.25f;
	ASSERT_TRUE(Scaled->EnsureLayoutBuilt() && Plain->EnsureLayoutBuilt());
	UVornicNewPortalGlyphIcon* Inside = Scaled->NewIcon(TEXT("bell"), 16.f, FLinearColor::White);
	UVornicNewPortalGlyphIcon* Outside = Plain->NewIcon(TEXT("bell"), 16.f, FLinearColor::White);
	ASSERT_TRUE(Inside && Outside);
	Scaled->Root->AddChild(Inside);
	Plain->Root->AddChild(Outside);
	ASSERT_TRUE(Inside->EnsureLayoutBuilt() && Outside->EnsureLayoutBuilt());
	ASSERT_TRUE(Inside->Glyph && Outside->Glyph);
	float Expected = 0.f;
	{
		FVornicNewPortalStyle::FFontScaleScope Scope(1.25f);
		Expected = float(FVornicNewPortalStyle::IconFont(16.f).Size);
	}
	float Unscaled = 0.f;
	{
		FVornicNewPortalStyle::FFontScaleScope Scope(1.f);
		Unscaled = float(FVornicNewPortalStyle::IconFont(16.f).Size);
	}
	EXPECT_FLOAT_EQ(float(Inside->Glyph->Font.Size), Expected);
	EXPECT_FLOAT_EQ(float(Outside->Glyph->Font.Size), Unscaled);
	EXPECT_GT(Expected, Unscaled);
	EXPECT_EQ(Inside->GetText().ToString(), UVornicNewPortalGlyphIcon::GlyphText(TEXT("bell")));
}

// The sign-in dialog's pairing code reads left to right in a right-to-left culture too: the boxes, as
// they stand from left to right in the picture, show the code's digits in the order they show in
// English, although the dialog around them is mirrored.
TEST_F(PortalPictures, ThePairingCodesDigitsStandInTheirOrderInARightToLeftCulture)
{
	// The pixels of each digit box of the drawn dialog, the boxes taken from left to right.
	const auto DigitPictures = [this](const UVornicNewPortalDesktopAuthModal* Modal)
	{
		TArray<FSlateRect> Boxes;
		for (const UTextBlock* Digit : Modal->PairDigitTexts)
		{
			Boxes.Add(Where(Digit->GetParent()));
		}
		Boxes.Sort([](const FSlateRect& A, const FSlateRect& B) { return A.Left < B.Left; });
		TArray<TArray<FLinearColor>> Pictures;
		const TArray<FLinearColor>& Pixels = Target->GetPixels();
		for (const FSlateRect& Box : Boxes)
		{
			TArray<FLinearColor>& Picture = Pictures.AddDefaulted_GetRef();
			for (int32 Y = int32(Box.Top); Y < int32(Box.Top) + 56; ++Y)
			{
				for (int32 X = int32(Box.Left); X < int32(Box.Left) + 46; ++X)
				{
					Picture.Add(Pixels[FMath::Clamp(Y, 0, Target->SizeY - 1) * Target->SizeX + FMath::Clamp(X, 0, Target->SizeX - 1)]);
				}
			}
		}
		return Pictures;
	};
	// The mean colour distance of two pictures of one size.
	const auto Difference = [](const TArray<FLinearColor>& A, const TArray<FLinearColor>& B)
	{
		double Sum = 0.0;
		for (int32 Index = 0; Index < A.Num(); ++Index)
		{
			Sum += Distance(A[Index], B[Index]);
		}
		return Sum / FMath::Max(A.Num(), 1);
	};
	TArray<TArray<FLinearColor>> English;
	for (const TCHAR* Culture : {TEXT("en"), TEXT("ar"), TEXT("fa")})
	{
		SCOPED_TRACE(TCHAR_TO_UTF8(Culture));
		ASSERT_TRUE(FInternationalization::Get().SetCurrentCulture(Culture));
		UVornicNewPortalDesktopAuthModal* Modal = CreateWidget<UVornicNewPortalDesktopAuthModal>(World(), UVornicNewPortalDesktopAuthModal::StaticClass());
		ASSERT_NE(Modal, nullptr);
		Modal->bUsePairingLogin = true;
		Modal->Open();
		Modal->SetPairingCode(TEXT("1234"));
		ASSERT_EQ(Modal->PairDigitTexts.Num(), 4);
		Draw(Modal, FIntPoint(1920, 1080));
		Keep(*(FString(TEXT("sign-in-pairing-code-")) + Culture));
		const TArray<TArray<FLinearColor>> Digits = DigitPictures(Modal);
		ASSERT_EQ(Digits.Num(), 4);
		if (English.IsEmpty())
		{
			English = Digits;
			// The four digits draw four different pictures: a box in another place shows.
			for (int32 Index = 1; Index < 4; ++Index)
			{
				EXPECT_GT(Difference(English[0], English[Index]), 0.01) << Index;
			}
			continue;
		}
		// Each box, from the left, looks most like the English box in the same place: the digit it
		// shows is that one (the boxes may stand a fraction of a pixel elsewhere, so no picture is
		// the same to the byte).
		for (int32 Index = 0; Index < 4; ++Index)
		{
			int32 Nearest = -1;
			double Least = 0.0;
			for (int32 Other = 0; Other < 4; ++Other)
			{
				const double D = Difference(Digits[Index], English[Other]);
				if (Nearest < 0 || D < Least)
				{
					Nearest = Other;
					Least = D;
				}
			}
			EXPECT_EQ(Nearest, Index) << "box " << Index << " from the left";
		}
	}
	FInternationalization::Get().SetCurrentCulture(TEXT("en"));
}
