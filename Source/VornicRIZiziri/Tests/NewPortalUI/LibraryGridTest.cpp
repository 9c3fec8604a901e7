// The library grid, its cards, add tile and list rows: column fitting, row layout, batches on the
// compact shell, selection, and what a card or row shows for an item.
#include "PortalScreenFixture.h"

#include "Components/HorizontalBox.h"
#include "Components/SizeBox.h"
#include "Components/Spacer.h"
#include "Components/TextBlock.h"
#include "Components/VerticalBox.h"
#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalGlyphIcon.h"
#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalTextButton.h"
#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalIconButton.h"
#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalRemovablePill.h"
#include "Components/WrapBox.h"
#include "Components/Border.h"
#include "Components/Button.h"
#include "GUI/UserPortal/NewPortalUI/CompactShell/VornicNewPortalLandscapeRoot.h"
#include "GUI/UserPortal/NewPortalUI/DesktopShell/VornicNewPortalDesktopInspector.h"
#include "GUI/UserPortal/NewPortalUI/DesktopShell/VornicNewPortalDesktopModelGrid.h"
#include "GUI/UserPortal/NewPortalUI/Library/VornicNewPortalDesktopAddTile.h"
#include "GUI/UserPortal/NewPortalUI/Library/VornicNewPortalDesktopModelCard.h"
#include "GUI/UserPortal/NewPortalUI/Library/VornicNewPortalDesktopModelListRow.h"
#include "Components/Image.h"
#include "Engine/ContentRegistry.h"
#include "Engine/Texture2D.h"
#include "InputCoreTypes.h"
#include "UObject/Class.h"
#include "UObject/UnrealType.h"
#include "Widgets/SWindow.h"

using namespace VornicNewPortalTests;

namespace
{
	class LibraryGrid : public FPortalScreenTest
	{
	protected:
		// The cards' marks (the logo placeholder, the portal glyphs) are content assets: a glyph
		// without its icon font takes no space and is collapsed.
		void SetUp() override
		{
			if (!FContentRegistry::Get().IsScanned())
			{
				FContentRegistry::Get().Scan();
				FContentRegistry::Get().InstallAssetLoader();
			}
			FPortalScreenTest::SetUp();
		}
		void TearDown() override
		{
			FVornicNewPortalStyle::SetCompactShell(false);
			FPortalScreenTest::TearDown();
		}

		UVornicNewPortalDesktopModelGrid* MakeGrid(bool bCompact = false) const
		{
			UVornicNewPortalDesktopModelGrid* Grid = CreateWidget<UVornicNewPortalDesktopModelGrid>(World(), UVornicNewPortalDesktopModelGrid::StaticClass());
			Grid->bCompact = bCompact;
			Grid->EnsureLayoutBuilt();
			return Grid;
		}

		static TArray<FVornicNewPortalItemData> MakeItems(int32 Count)
		{
			TArray<FVornicNewPortalItemData> Items;
			for (int32 Index = 0; Index < Count; ++Index)
			{
				FVornicNewPortalItemData Item;
				Item.Guid = FString::Printf(TEXT("item-%d"), Index);
				Item.Name = FString::Printf(TEXT("Item %d"), Index);
				Items.Add(Item);
			}
			return Items;
		}

		static bool IsShown(const UWidget* Widget) { return Widget && Widget->GetVisibility() != ESlateVisibility::Collapsed; }
	};
}

TEST_F(LibraryGrid, ColumnsFitTheWidthAndAFlippingWidthWaits)
{
	struct FCase
	{
		bool bCompact;
		float Width;
		int32 Columns;
		float Cell;
	};
	// A cell is never wider than a step minus a gap: 340 regular, 230 compact.
	const FCase Cases[] = {{false, 340.f, 1, 340.f}, {false, 341.f, 2, 161.5f}, {false, 1000.f, 3, 321.33333f}, {true, 230.f, 1, 230.f}, {true, 231.f, 2, 109.5f}};
	for (const FCase& Case : Cases)
	{
		UVornicNewPortalDesktopModelGrid* Grid = MakeGrid(Case.bCompact);
		Grid->FitColumns(Case.Width, 0.016f);
		EXPECT_EQ(Grid->Columns, Case.Columns) << Case.Width;
		EXPECT_NEAR(Grid->CellWidth, Case.Cell, 0.01f) << Case.Width;
	}
	UVornicNewPortalDesktopModelGrid* Grid = MakeGrid();
	Grid->FitColumns(9.f, 0.016f);
	EXPECT_EQ(Grid->Columns, 0);

	// 690 -> 720 -> back to 690 within half a second: the return waits, then is taken.
	Grid->FitColumns(690.f, 0.016f);
	ASSERT_EQ(Grid->Columns, 2);
	Grid->FitColumns(720.f, 0.016f);
	ASSERT_EQ(Grid->Columns, 3);
	Grid->FitColumns(690.f, 0.1f);
	EXPECT_EQ(Grid->Columns, 3);
	Grid->FitColumns(690.f, 0.5f);
	EXPECT_EQ(Grid->Columns, 2);
}

TEST_F(LibraryGrid, SevenCardsInThreeColumnsEndWithOneCardAndTwoSpacers)
{
	UVornicNewPortalDesktopModelGrid* Grid = MakeGrid();
	Grid->SetItems(MakeItems(7), false, TEXT("Upload to your library"));
	Grid->FitColumns(1000.f, 0.016f);
	ASSERT_EQ(Grid->Columns, 3);
	ASSERT_EQ(Grid->RowsBox->GetChildrenCount(), 3);
	const UHorizontalBox* Last = Cast<UHorizontalBox>(Grid->RowsBox->GetChildAt(2));
	ASSERT_NE(Last, nullptr);
	ASSERT_EQ(Last->GetChildrenCount(), 3);
	EXPECT_EQ(Last->GetChildAt(0), Grid->Cards[6]);
	EXPECT_TRUE(Last->GetChildAt(1)->IsA(USpacer::StaticClass()));
	EXPECT_TRUE(Last->GetChildAt(2)->IsA(USpacer::StaticClass()));
	for (const UVornicNewPortalDesktopModelCard* Card : Grid->Cards)
	{
		EXPECT_NEAR(Card->ThumbSizeBox->HeightOverride, Grid->CellWidth * 0.5f, 0.01f);
	}

	// With the add tile it leads the first row; the list view has no tile and one header.
	Grid->SetItems(MakeItems(2), true, TEXT("Upload"));
	Grid->FitColumns(1000.f, 0.016f);
	ASSERT_NE(Grid->AddTile, nullptr);
	EXPECT_EQ(Cast<UHorizontalBox>(Grid->RowsBox->GetChildAt(0))->GetChildAt(0), Grid->AddTile);
	int32 AddClicks = 0;
	Grid->OnAddClicked.AddLambda([&AddClicks] { ++AddClicks; });
	Grid->AddTile->OnClicked.Broadcast();
	EXPECT_EQ(AddClicks, 1);
	Grid->SetViewMode(EVornicNewPortalViewMode::List);
	EXPECT_EQ(Grid->AddTile, nullptr);
	EXPECT_EQ(Grid->ListRows.Num(), 2);
	EXPECT_EQ(Grid->RowsBox->GetChildrenCount(), 3);
	Grid->SetItems({}, false, FString());
	EXPECT_EQ(Grid->RowsBox->GetChildrenCount(), 0);
}

// The add tile on screen: only a left press adds a model; the pointer over it lights its outline.
TEST_F(LibraryGrid, TheAddTileTakesOnlyALeftClickAndLightsUpUnderThePointer)
{
	UVornicNewPortalDesktopRoot* Root = MakeRoot();
	Root->Grid->bQuickActions = false;
	Root->SetTabItems(EVornicNewPortalTab::MyModels, MakeItems(1));
	Show(Root);
	Root->Grid->SetItems(MakeItems(1), true, TEXT("Upload to your library"));
	TickSlate();
	const UVornicNewPortalDesktopAddTile* Tile = Root->Grid->AddTile;
	ASSERT_NE(Tile, nullptr);
	int32 Adds = 0;
	Root->Grid->OnAddClicked.AddLambda([&Adds] { ++Adds; });
	const auto Outline = [Tile] { return Tile->Frame->Background.OutlineSettings.Color.GetSpecifiedColor(); };

	ASSERT_TRUE(FWidgetAutomation::Click(TEXT("AddTileFrame"), EKeys::RightMouseButton));
	ASSERT_TRUE(FWidgetAutomation::Click(TEXT("AddTileFrame"), EKeys::MiddleMouseButton));
	TickSlate();
	EXPECT_EQ(Adds, 0);
	EXPECT_TRUE(Tile->bHovered);
	EXPECT_EQ(Outline(), FVornicNewPortalStyle::AccentA(0.7f));
	ASSERT_TRUE(FWidgetAutomation::Click(TEXT("AddTileFrame")));
	TickSlate();
	EXPECT_EQ(Adds, 1);

	ASSERT_TRUE(FWidgetAutomation::Hover(TEXT("GridCard0")));
	TickSlate();
	EXPECT_FALSE(Tile->bHovered);
	EXPECT_EQ(Outline(), FVornicNewPortalStyle::AccentA(0.35f));
	Root->RemoveFromParent();
}

TEST_F(LibraryGrid, CompactShellBuildsFiftyItemsABatch)
{
	FVornicNewPortalStyle::SetCompactShell(true);
	UVornicNewPortalDesktopModelGrid* Grid = MakeGrid(true);
	Grid->SetItems(MakeItems(51), false, FString());
	EXPECT_EQ(Grid->Cards.Num(), 50);
	TickFor(0.05f);
	EXPECT_EQ(Grid->Cards.Num(), 50);
	TickFor(0.1f);
	EXPECT_EQ(Grid->Cards.Num(), 51);
	Grid->SetItems(MakeItems(50), false, FString());
	EXPECT_EQ(Grid->Cards.Num(), 50);
}

TEST_F(LibraryGrid, SelectionEventsComeOncePerChange)
{
	UVornicNewPortalDesktopModelGrid* Grid = MakeGrid();
	int32 Selected = 0;
	int32 Cleared = 0;
	Grid->OnItemSelected.AddLambda([&Selected](const FVornicNewPortalItemData&) { ++Selected; });
	Grid->OnSelectionCleared.AddLambda([&Cleared] { ++Cleared; });
	Grid->SetItems(MakeItems(3), false, FString());
	Grid->ClickItem(TEXT("ITEM-1"));
	Grid->ClickItem(TEXT("item-1"));
	EXPECT_EQ(Selected, 1);
	EXPECT_TRUE(Grid->Cards[1]->bSelected);
	// A new list that still holds the item keeps it; one without it clears it once.
	Grid->SetItems(MakeItems(2), false, FString());
	EXPECT_EQ(Cleared, 0);
	EXPECT_TRUE(Grid->Cards[1]->bSelected);
	Grid->SetItems(MakeItems(1), false, FString());
	EXPECT_EQ(Cleared, 1);
	Grid->ClearSelection();
	EXPECT_EQ(Cleared, 1);

	// Empty state: nothing without a title, the card with one.
	Grid->SetItems({}, false, FString());
	Grid->SetEmptyState(FString(), FString());
	EXPECT_FALSE(IsShown(Grid->EmptyState));
	Grid->SetEmptyState(TEXT("Nothing here"), TEXT("Add a model"));
	EXPECT_TRUE(IsShown(Grid->EmptyState));
}

TEST_F(LibraryGrid, CardsShowTheirItem)
{
	UVornicNewPortalDesktopModelGrid* Grid = MakeGrid();
	TArray<FVornicNewPortalItemData> Items = MakeItems(4);
	Items[0].Modified = TEXT("May 1, 2024");
	Items[1].MetaLine = TEXT("48 MB");
	Items[1].Modified = TEXT("May 1, 2024");
	Items[2].Kind = EVornicNewPortalItemKind::Catalog;
	Items[3].bIsVideo = true;
	Items[3].ImageID = TEXT("Pic");
	Items[3].bIs360 = true;
	Grid->SetItems(Items, false, FString());
	ASSERT_EQ(Grid->Cards.Num(), 4);
	EXPECT_EQ(Grid->Cards[0]->MetaText->GetText().ToString(), TEXT("May 1, 2024"));
	EXPECT_EQ(Grid->Cards[1]->MetaText->GetText().ToString(), TEXT("48 MB \u00B7 May 1, 2024"));
	const UVornicNewPortalDesktopModelCard* Catalog = Grid->Cards[2];
	EXPECT_TRUE(IsShown(Catalog->BadgeCatalog));
	EXPECT_TRUE(IsShown(Catalog->CatalogActions));
	EXPECT_FALSE(IsShown(Catalog->LaunchActions));
	EXPECT_FALSE(IsShown(Catalog->SyncIcon));
	UVornicNewPortalDesktopModelCard* Video = Grid->Cards[3];
	EXPECT_TRUE(IsShown(Video->PlayOverlay));
	EXPECT_TRUE(IsShown(Video->Badge360));
	// Selected, the video hides its play mark; the logo placeholder under it stays.
	Grid->SelectItem(TEXT("item-3"));
	EXPECT_FALSE(IsShown(Video->PlayOverlay));
	EXPECT_TRUE(IsShown(Video->PlaceholderIcon));
	// A picture arriving for the id replaces the placeholder.
	UTexture2D* Picture = UTexture2D::CreateTransient(4, 4, PF_B8G8R8A8);
	Grid->UpdateThumbnailForImage(TEXT("pic"), Picture);
	EXPECT_EQ(Video->Item.Thumbnail, Picture);
	EXPECT_FALSE(IsShown(Video->PlaceholderIcon));
	EXPECT_EQ(Grid->GetItems()[3].Thumbnail, Picture);

	// The user's quick-actions preference reaches every card of the next build.
	EXPECT_TRUE(Grid->Cards[0]->bQuickActions);
	FVornicNewPortalStyle::SetQuickActions(false);
	Grid->SetItems(Items, false, FString());
	EXPECT_FALSE(Grid->Cards[0]->bQuickActions);
	FVornicNewPortalStyle::SetQuickActions(true);

	// Sync icons by state.
	Items = MakeItems(1);
	Items[0].SyncState = EVornicNewPortalSyncState::LocalOnly;
	Grid->SetItems(Items, false, FString());
	EXPECT_EQ(Grid->Cards[0]->SyncIcon->GetGlyph(), FName(TEXT("cloud")));
}

TEST_F(LibraryGrid, AClickSelectsADesktopDoubleClickOpensACompactOneOnlySelects)
{
	for (bool bCompact : {false, true})
	{
		// The compact shell makes its own grid, inspector and rail compact.
		FVornicNewPortalStyle::SetCompactShell(bCompact);
		UVornicNewPortalDesktopRoot* Root = bCompact
			? CreateWidget<UVornicNewPortalDesktopRoot>(World(), UVornicNewPortalLandscapeRoot::StaticClass())
			: CreateWidget<UVornicNewPortalDesktopRoot>(World(), UVornicNewPortalDesktopRoot::StaticClass());
		ASSERT_NE(Root, nullptr);
		Root->EnsureLayoutBuilt();
		ASSERT_TRUE(Root->Grid && Root->Inspector && Root->InspectorRail);
		EXPECT_EQ(Root->Grid->bCompact, bCompact);
		EXPECT_EQ(Root->Inspector->bCompact, bCompact);
		EXPECT_EQ(Root->InspectorRail->bCompact, bCompact);
		// Without the hover strip's launch buttons over the card's middle.
		Root->Grid->bQuickActions = false;
		Root->SetTabItems(EVornicNewPortalTab::MyModels, MakeItems(2));
		Show(Root);
		TickSlate();
		TArray<FString> Opened;
		Root->Grid->OnItemAction.AddLambda([&Opened](const FVornicNewPortalItemData& Item, EVornicNewPortalItemAction Action) {
			if (Action == EVornicNewPortalItemAction::Open)
			{
				Opened.Add(Item.Guid);
			}
		});
		ASSERT_TRUE(FWidgetAutomation::Click(TEXT("GridCard1")));
		TickSlate();
		EXPECT_EQ(Root->Grid->GetSelectedGuid(), TEXT("item-1")) << bCompact;
		ASSERT_TRUE(FWidgetAutomation::Click(TEXT("GridCard1"), EKeys::LeftMouseButton, true));
		TickSlate();
		EXPECT_EQ(Opened.Num(), bCompact ? 0 : 1) << bCompact;
		// A right click neither selects nor opens.
		ASSERT_TRUE(FWidgetAutomation::Click(TEXT("GridCard0"), EKeys::RightMouseButton));
		TickSlate();
		EXPECT_EQ(Root->Grid->GetSelectedGuid(), TEXT("item-1"));
		Root->RemoveFromParent();
	}
}

TEST_F(LibraryGrid, ListRowsAndTheSortHeader)
{
	// The portal's logo is a content asset.
	if (!FContentRegistry::Get().IsScanned())
	{
		FContentRegistry::Get().Scan();
		FContentRegistry::Get().InstallAssetLoader();
	}
	ASSERT_NE(FVornicNewPortalIcons::Logo(), nullptr);
	UVornicNewPortalDesktopModelGrid* Grid = MakeGrid();
	Grid->SetViewMode(EVornicNewPortalViewMode::List);
	TArray<FVornicNewPortalItemData> Items = MakeItems(2);
	Items[0].Kind = EVornicNewPortalItemKind::Catalog;
	Items[1].bIsFavorite = true;
	Items[1].Author = TEXT("Ann");
	Items[1].Modified = TEXT("May 1, 2024");
	Grid->SortOrder = 3;
	Grid->SetItems(Items, false, FString());
	ASSERT_EQ(Grid->ListRows.Num(), 2);
	const UVornicNewPortalDesktopModelListRow* Catalog = Grid->ListRows[0];
	EXPECT_EQ(Catalog->SyncText->GetText().ToString(), TEXT("Catalog"));
	EXPECT_EQ(Catalog->SyncIcon->GetGlyph(), FName(TEXT("folder")));
	EXPECT_FALSE(IsShown(Catalog->LaunchActions));
	EXPECT_TRUE(IsShown(Catalog->CatalogActions));
	const UVornicNewPortalDesktopModelListRow* Favourite = Grid->ListRows[1];
	EXPECT_EQ(Favourite->PublisherText->GetText().ToString(), TEXT("Ann"));
	EXPECT_EQ(Favourite->CreatedText->GetText().ToString(), TEXT("May 1, 2024"));
	// Without a thumbnail the row shows the portal's logo, at half strength.
	const UImage* Placeholder = Cast<UImage>(Favourite->ThumbPlaceholder);
	ASSERT_NE(Placeholder, nullptr) << "the placeholder is the logo picture, not a glyph";
	EXPECT_TRUE(IsShown(Placeholder));
	EXPECT_EQ(Placeholder->GetBrush().GetResourceObject(), FVornicNewPortalIcons::Logo());
	EXPECT_FLOAT_EQ(Placeholder->ColorAndOpacity.A, 0.5f);

	// Order 3 (newest first): the created column is active, its chevron pointing down.
	ASSERT_EQ(Grid->SortHeaderIcons.Num(), 3);
	EXPECT_FALSE(IsShown(Grid->SortHeaderIcons[0]));
	EXPECT_TRUE(IsShown(Grid->SortHeaderIcons[2]));
	EXPECT_EQ(Grid->SortHeaderIcons[2]->RenderTransform.Angle, 0.f);
	Grid->SortOrder = 2;
	Grid->ApplySortIndicator();
	EXPECT_EQ(Grid->SortHeaderIcons[2]->RenderTransform.Angle, 180.f);

	// The compact row has no publisher or created cell and puts the date in the meta line.
	UVornicNewPortalDesktopModelGrid* Compact = MakeGrid(true);
	Compact->SetViewMode(EVornicNewPortalViewMode::List);
	Compact->SetItems(Items, false, FString());
	EXPECT_EQ(Compact->ListRows[1]->PublisherText, nullptr);
	EXPECT_EQ(Compact->ListRows[1]->MetaText->GetText().ToString(), TEXT("May 1, 2024"));
	EXPECT_EQ(Compact->SortHeaderIcons.Num(), 1);
}

TEST_F(LibraryGrid, TheListHeaderCentresEveryLabelAndLightsTheHoveredSortColumn)
{
	UVornicNewPortalDesktopModelGrid* Grid = MakeGrid();
	Grid->SetViewMode(EVornicNewPortalViewMode::List);
	Grid->SetItems(MakeItems(1), false, FString());
	const TSharedRef<SWindow> Window = SNew(SWindow).ClientSize(FVector2D(1200, 400))[Grid->TakeWidget()];
	FSlateApplication::Get().AddWindow(Window);
	TickSlate();
	TickSlate();
	ASSERT_EQ(Grid->SortHeaderTexts.Num(), 3);
	ASSERT_EQ(Grid->HeaderLabels.Num(), 5);
	// Name, publisher, created, status and actions share one centre line.
	auto CentreY = [](const UWidget* Widget)
	{
		const FGeometry& Geometry = Widget->GetCachedGeometry();
		return Geometry.GetAbsolutePosition().Y + Geometry.GetAbsoluteSize().Y / 2.f;
	};
	for (const UTextBlock* Label : Grid->HeaderLabels)
	{
		EXPECT_NEAR(CentreY(Label), CentreY(Grid->HeaderLabels[0]), 1.f) << TCHAR_TO_UTF8(*Label->GetText().ToString());
	}
	EXPECT_EQ(Grid->HeaderLabels[3]->ColorAndOpacity.GetSpecifiedColor(), FVornicNewPortalStyle::Text8());
	// Order 0: the name column is the sorted one.
	EXPECT_EQ(Grid->SortHeaderTexts[0]->ColorAndOpacity.GetSpecifiedColor(), FVornicNewPortalStyle::Accent());
	EXPECT_EQ(Grid->SortHeaderTexts[1]->ColorAndOpacity.GetSpecifiedColor(), FVornicNewPortalStyle::Text8());
	ASSERT_EQ(Grid->SortHeaderButtons.Num(), 3);
	Grid->SortHeaderButtons[1]->OnHoverChanged.Broadcast(true);
	EXPECT_EQ(Grid->SortHeaderTexts[1]->ColorAndOpacity.GetSpecifiedColor(), FVornicNewPortalStyle::Text2());
	Grid->SortHeaderButtons[1]->OnHoverChanged.Broadcast(false);
	EXPECT_EQ(Grid->SortHeaderTexts[1]->ColorAndOpacity.GetSpecifiedColor(), FVornicNewPortalStyle::Text8());
	Grid->SortHeaderButtons[0]->OnHoverChanged.Broadcast(true);
	EXPECT_EQ(Grid->SortHeaderTexts[0]->ColorAndOpacity.GetSpecifiedColor(), FVornicNewPortalStyle::AccentHi());
	// A click on a sortable column reports its index.
	TArray<int32> Clicked;
	Grid->OnSortColumnClicked.AddLambda([&Clicked](int32 Column) { Clicked.Add(Column); });
	ASSERT_TRUE(FWidgetAutomation::Click(TEXT("GridListColumn2")));
	EXPECT_EQ(Clicked, TArray<int32>({2}));
	FSlateApplication::Get().DestroyWindowImmediately(Window);
}

TEST_F(LibraryGrid, AClickedCardShowsInTheInspectorWithOwnerActionsOnlyWhenOwned)
{
	UVornicNewPortalDesktopRoot* Root = MakeRoot();
	TArray<FVornicNewPortalItemData> Items = MakeItems(2);
	Items[1].bIsOwned = false;
	Root->Grid->bQuickActions = false;
	Root->SetTabItems(EVornicNewPortalTab::MyModels, Items);
	Root->SetInspectorCollapsed(false);
	Show(Root);
	TickSlate();
	for (int32 Index : {0, 1})
	{
		ASSERT_TRUE(FWidgetAutomation::Click(FString::Printf(TEXT("GridCard%d"), Index)));
		TickSlate();
		EXPECT_EQ(Root->Inspector->GetShownName(), Items[Index].Name);
		const TSharedPtr<SWidget> Delete = FWidgetAutomation::FindWidget(TEXT("InspectorDelete"));
		ASSERT_TRUE(Delete.IsValid());
		EXPECT_EQ(Delete->IsEnabled(), Items[Index].bIsOwned) << Index;
	}
}

TEST_F(LibraryGrid, TheColumnsWaitForTheRowsFirstMeasureAndThenFitThem)
{
	UVornicNewPortalDesktopRoot* Root = MakeRoot(true);
	Show(Root);
	UVornicNewPortalDesktopModelGrid* Grid = Root->Grid;
	ASSERT_FALSE(Grid->Cards.IsEmpty());
	// The first frame has no measured rows to fit: no columns yet, and no card is placed.
	EXPECT_EQ(Grid->Columns, 0);
	EXPECT_EQ(Grid->RowsBox->GetChildrenCount(), 0);
	// The next frame fits the cells to the rows' own width.
	TickSlate();
	const float RowsWidth = float(Grid->RowsBox->GetCachedGeometry().GetLocalSize().X);
	ASSERT_GT(RowsWidth, 100.f);
	EXPECT_GT(Grid->Columns, 1);
	EXPECT_GT(Grid->CellWidth, 100.f);
	EXPECT_LE(Grid->CellWidth * Grid->Columns, RowsWidth + 0.5f);
	EXPECT_GT(Grid->RowsBox->GetChildrenCount(), 0);
}

TEST_F(LibraryGrid, TheInspectorsToolkitButtonsFollowTheItem)
{
	UVornicNewPortalDesktopRoot* Root = MakeRoot();
	TArray<FVornicNewPortalItemData> Items = MakeItems(2);
	Items[0].bIsOwned = true;
	Items[0].SyncState = EVornicNewPortalSyncState::LocalOnly;
	Items[1].bIsOwned = true;
	Items[1].Kind = EVornicNewPortalItemKind::Catalog;
	Items[0].SharedWith = {TEXT("Team"), TEXT("Omar")};
	Items[0].SharedWithGuids = {TEXT("g-team")};
	Items[0].SharedWithIsGroup = {true};
	Root->Grid->bQuickActions = false;
	Root->SetTabItems(EVornicNewPortalTab::MyModels, Items);
	Root->SetInspectorCollapsed(false);
	Show(Root);
	TickSlate();
	UVornicNewPortalDesktopInspector* Inspector = Root->Inspector;
	TArray<EVornicNewPortalItemAction> Actions;
	Inspector->OnItemAction.AddLambda([&Actions](const FVornicNewPortalItemData&, EVornicNewPortalItemAction Action) { Actions.Add(Action); });
	ASSERT_EQ(Inspector->OwnerActionButtons.Num(), 5);
	ASSERT_NE(Inspector->DesktopButton, nullptr);
	ASSERT_NE(Inspector->CollabButton, nullptr);
	EXPECT_EQ(Inspector->CollabIconButton, nullptr);

	// A model of the owner's, on this device only: every owner action, and launching by a click.
	ASSERT_TRUE(FWidgetAutomation::Click(TEXT("GridCard0")));
	TickSlate();
	for (UWidget* Button : Inspector->OwnerActionButtons)
	{
		EXPECT_TRUE(Button->GetIsEnabled()) << TCHAR_TO_UTF8(*Button->GetName());
	}
	EXPECT_TRUE(IsShown(Inspector->LaunchFooter));
	EXPECT_FALSE(IsShown(Inspector->CatalogFooter));
	// The owner's share with a GUID can be taken back by its pill; one without stays a plain pill.
	TArray<FString> Unshared;
	Inspector->OnUnshareRequested.AddLambda([&Unshared](const FString& ItemGuid, const FString& Guid, const FString& Name, bool bGroup) {
		Unshared.Add(FString::Printf(TEXT("%s|%s|%s|%d"), *ItemGuid, *Guid, *Name, bGroup ? 1 : 0));
	});
	ASSERT_TRUE(IsShown(Inspector->SharedSection));
	ASSERT_EQ(Inspector->SharedBox->GetChildrenCount(), 2);
	UVornicNewPortalRemovablePill* Pill = Cast<UVornicNewPortalRemovablePill>(Inspector->SharedBox->GetChildAt(0));
	ASSERT_NE(Pill, nullptr);
	EXPECT_EQ(Cast<UVornicNewPortalRemovablePill>(Inspector->SharedBox->GetChildAt(1)), nullptr);
	ASSERT_TRUE(FWidgetAutomation::Hover(TEXT("InspectorUnshare0")));
	ASSERT_TRUE(FWidgetAutomation::Click(Pill->RemoveButton->GetButton()->GetName()));
	EXPECT_EQ(Unshared, TArray<FString>({TEXT("item-0|g-team|Team|1")}));
	// A local-only model cannot be shared in a session.
	EXPECT_FALSE(IsShown(Inspector->CollabButton));
	ASSERT_TRUE(FWidgetAutomation::Click(TEXT("InspectorDesktop")));
	ASSERT_TRUE(FWidgetAutomation::Click(TEXT("InspectorUpload")));
	EXPECT_EQ(Actions, TArray<EVornicNewPortalItemAction>({EVornicNewPortalItemAction::LaunchPrimary, EVornicNewPortalItemAction::Upload}));

	// A catalog on the cloud: no upload or save, edit only while catalogs are on, and "View Content".
	FVornicNewPortalStyle::SetFeatureSwitches(true, false, true);
	ASSERT_TRUE(FWidgetAutomation::Click(TEXT("GridCard1")));
	TickSlate();
	EXPECT_TRUE(Inspector->OwnerActionButtons[0]->GetIsEnabled());
	EXPECT_FALSE(Inspector->EditActionButton->GetIsEnabled());
	EXPECT_FALSE(Inspector->UploadActionButton->GetIsEnabled());
	EXPECT_FALSE(Inspector->SaveActionButton->GetIsEnabled());
	EXPECT_TRUE(Inspector->OwnerActionButtons[4]->GetIsEnabled());
	EXPECT_FALSE(IsShown(Inspector->LaunchFooter));
	Actions.Reset();
	ASSERT_TRUE(FWidgetAutomation::Click(TEXT("InspectorViewContent")));
	EXPECT_EQ(Actions, TArray<EVornicNewPortalItemAction>({EVornicNewPortalItemAction::Open}));
	FVornicNewPortalStyle::SetFeatureSwitches(true, true, true);

	// While a session runs nothing launches; collaborating also waits for a reachable server.
	Root->SetCollabActive(true);
	EXPECT_FALSE(Inspector->DesktopButton->GetIsEnabled());
	EXPECT_FALSE(Inspector->CollabButton->GetIsEnabled());
	Root->SetCollabActive(false);
	EXPECT_TRUE(Inspector->DesktopButton->GetIsEnabled());
	FVornicNewPortalStyle::SetCollaborationReachable(false);
	Inspector->ApplyLaunchEnabled();
	EXPECT_TRUE(Inspector->VRButton->GetIsEnabled());
	EXPECT_FALSE(Inspector->CollabButton->GetIsEnabled());
	FVornicNewPortalStyle::SetCollaborationReachable(true);
}

namespace
{
	// Where a widget was last painted, in screen space.
	FSlateRect PaintedRect(const UWidget* Widget)
	{
		const FGeometry& Geometry = Widget->GetCachedGeometry();
		return FSlateRect::FromPointAndExtent(Geometry.GetAbsolutePosition(), Geometry.GetAbsoluteSize());
	}

	// Centred in the card's thumbnail area, to the pixel.
	bool CentredInThumbnail(const UVornicNewPortalDesktopModelCard* Card, const UWidget* Mark)
	{
		return FVector2D::Distance(PaintedRect(Mark).GetCenter(), PaintedRect(Card->ThumbSizeBox).GetCenter()) < 1.0;
	}
}

TEST_F(LibraryGrid, TheActionStripFollowsTheHoverOverTheThumbnailsCentredMarks)
{
	UVornicNewPortalDesktopRoot* Root = MakeRoot();
	TArray<FVornicNewPortalItemData> Items = MakeItems(3);
	Items[2].bIsVideo = true;
	Root->SetTabItems(EVornicNewPortalTab::MyModels, Items);
	Show(Root);
	TickSlate();
	UVornicNewPortalDesktopModelGrid* Grid = Root->Grid;
	ASSERT_EQ(Grid->Cards.Num(), 3);
	auto StripShown = [Grid](int32 Index) { return IsShown(Grid->Cards[Index]->ActionRow); };
	EXPECT_FALSE(StripShown(0));
	EXPECT_FALSE(StripShown(1));

	// The strip comes with the pointer and goes when it moves to another card.
	ASSERT_TRUE(FWidgetAutomation::Hover(TEXT("GridCard1")));
	TickSlate();
	EXPECT_TRUE(StripShown(1));
	EXPECT_FALSE(StripShown(0));
	ASSERT_TRUE(FWidgetAutomation::Hover(TEXT("GridCard0")));
	TickSlate();
	EXPECT_TRUE(StripShown(0));
	EXPECT_FALSE(StripShown(1));

	// A hovered, selected card: the strip lies over the thumbnail's foot and the placeholder stays
	// where it is at rest, in the middle of the thumbnail.
	Grid->SelectItem(TEXT("item-0"));
	TickSlate();
	TickSlate();
	UVornicNewPortalDesktopModelCard* Card = Grid->Cards[0];
	ASSERT_TRUE(Card->bSelected);
	ASSERT_TRUE(StripShown(0));
	ASSERT_TRUE(IsShown(Card->PlaceholderIcon));
	EXPECT_TRUE(CentredInThumbnail(Card, Card->PlaceholderIcon));
	// Three buttons, each a toolkit icon button; the collaboration one draws its ring in the accent.
	const UVornicNewPortalIconButton* Collab = Cast<UVornicNewPortalIconButton>(Card->CollabLaunchButton);
	ASSERT_NE(Collab, nullptr);
	EXPECT_EQ(Collab->Variant, EVornicNewPortalIconButtonVariant::Outlined);
	EXPECT_GT(Collab->MakeVariantStyle().Normal.OutlineSettings.Width, 0.f);
	EXPECT_EQ(Collab->MakeVariantStyle().Normal.OutlineSettings.Color.GetSpecifiedColor(), FVornicNewPortalStyle::Accent());
	EXPECT_NE(Cast<UVornicNewPortalIconButton>(Card->SecondaryLaunchButton), nullptr);

	// A video without a picture draws its play mark over the logo placeholder, both in the middle.
	const UVornicNewPortalDesktopModelCard* Video = Grid->Cards[2];
	ASSERT_TRUE(IsShown(Video->PlayOverlay));
	ASSERT_TRUE(IsShown(Video->PlaceholderIcon));
	EXPECT_TRUE(CentredInThumbnail(Video, Video->PlaceholderIcon));
	EXPECT_TRUE(CentredInThumbnail(Video, Video->PlayOverlay));

	// On the compact shell the strip belongs to the selected card, whatever the pointer does.
	FVornicNewPortalStyle::SetCompactShell(true);
	Grid->SetItems(Items, false, FString());
	TickSlate();
	ASSERT_TRUE(FWidgetAutomation::Hover(TEXT("GridCard1")));
	TickSlate();
	EXPECT_FALSE(StripShown(1));
	EXPECT_TRUE(StripShown(0));
}

// The library record: its defaults, and its reflection, which sees the thumbnail as a texture
// reference (the version states stay a plain member) and names the enumerations' values.
TEST(LibraryItemRecord, ADefaultRecordIsAnOwnedSyncedModelAndItsThumbnailIsAReflectedReference)
{
	const FVornicNewPortalItemData Item;
	EXPECT_EQ(Item.Kind, EVornicNewPortalItemKind::Model);
	EXPECT_EQ(Item.SyncState, EVornicNewPortalSyncState::Synced);
	EXPECT_TRUE(Item.bIsOwned);
	EXPECT_EQ(Item.RemainingAttempts, -1);
	EXPECT_EQ(Item.Thumbnail, nullptr);

	const UScriptStruct* Record = FVornicNewPortalItemData::StaticStruct();
	ASSERT_NE(Record, nullptr);
	const FObjectPropertyBase* Thumbnail = CastField<FObjectPropertyBase>(Record->FindPropertyByName(TEXT("Thumbnail")));
	ASSERT_NE(Thumbnail, nullptr);
	EXPECT_EQ(Thumbnail->GetPropertyClass(), UTexture2D::StaticClass());
	for (const TCHAR* Field : {TEXT("Guid"), TEXT("ModifiedTicks"), TEXT("Tags"), TEXT("SharedWithIsGroup"), TEXT("Kind"), TEXT("RemainingAttempts"), TEXT("ImageID")})
	{
		EXPECT_NE(Record->FindPropertyByName(Field), nullptr) << TCHAR_TO_UTF8(Field);
	}
	EXPECT_EQ(Record->FindPropertyByName(TEXT("VersionSyncStates")), nullptr);
	EXPECT_EQ(UEnum::GetValueAsString(EVornicNewPortalSyncState::LocalOnly), TEXT("EVornicNewPortalSyncState::LocalOnly"));
	EXPECT_EQ(UEnum::GetValueAsString(EVornicNewPortalItemKind::Tutorial), TEXT("EVornicNewPortalItemKind::Tutorial"));
	EXPECT_EQ(UEnum::GetValueAsString(EVornicNewPortalTab::VornicModels), TEXT("EVornicNewPortalTab::VornicModels"));
	EXPECT_EQ(UEnum::GetValueAsString(EVornicNewPortalViewMode::List), TEXT("EVornicNewPortalViewMode::List"));
}
