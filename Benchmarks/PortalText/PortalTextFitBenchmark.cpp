// The portal's text fitting: one pass over the 1,000 card names of a laid-out library grid (each
// card's fitting looked at again, shrunk a step or cut with an ellipsis where it overflows), against
// measuring the same 1,000 texts once with the font measure service. The fitting pass should stay
// within 1.5 times the measuring. The fitting fails unless the grid holds a card for every text, the
// names too long for their card were shrunk or cut and the short ones are shown whole.
#include "Engine/GameInstance.h"
#include "Engine/GameViewportClient.h"
#include "Engine/World.h"
#include "HAL/PlatformTime.h"
#include "Widgets/SWindow.h"
#include "Fonts/FontMeasure.h"
#include "Framework/Application/SlateApplication.h"
#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalStyle.h"
#include "GUI/UserPortal/NewPortalUI/DesktopShell/VornicNewPortalDesktopModelGrid.h"
#include "Components/TextBlock.h"
#include "Rendering/SlateRenderer.h"
#include "Tests/EngineTestFixture.h"
#include "UObject/UObjectGlobals.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace
{
	constexpr int32 NumTexts = 1000;
	// Tall enough that every row of cards is on the page, so that every card is laid out.
	constexpr float PageHeight = 80000.f;

	FString NameOf(int32 Index)
	{
		// Every third name is too long for its card.
		return Index % 3 == 0 ? FString::Printf(TEXT("Quarterly maintenance walkthrough of compressor station %d"), Index)
							  : FString::Printf(TEXT("Model %d"), Index);
	}

	// A world with a viewport 1600 wide and tall enough for every row, showing a grid of the 1,000
	// items, laid out and painted until the fitting has settled.
	class FPortalGridPage
	{
	public:
		FPortalGridPage()
		{
			FSlateApplication::Create();
			FTestWorld::FOptions Options;
			Options.bScanContent = false;
			World = std::make_unique<FTestWorld>(Options);
			UGameInstance* GameInstance = World->GetGameInstance();
			Viewport = NewObject<UGameViewportClient>(GameInstance);
			Viewport->Init(*GameInstance->GetWorldContext(), GameInstance);
			Viewport->SetViewportSize(FVector2D(1600, PageHeight));
			Grid = CreateWidget<UVornicNewPortalDesktopModelGrid>(World->GetWorld(), UVornicNewPortalDesktopModelGrid::StaticClass());
			Grid->EnsureLayoutBuilt();
			TArray<FVornicNewPortalItemData> Items;
			for (int32 Index = 0; Index < NumTexts; ++Index)
			{
				FVornicNewPortalItemData& Item = Items.AddDefaulted_GetRef();
				Item.Guid = FString::Printf(TEXT("item-%d"), Index);
				Item.Name = NameOf(Index);
			}
			Grid->SetItems(Items, false, FString());
			// The sizes the names were made at, before any fitting shrinks them.
			for (const UVornicNewPortalDesktopModelCard* Card : Grid->Cards)
			{
				BaseSizes.Add(Card && Card->NameText ? int32(Card->NameText->GetFont().Size) : 0);
			}
			Grid->AddToViewport();
			// Laid out, and the long names' fitting settled (shrunk to their floor, then cut).
			for (int32 Frame = 0; Frame < 12; ++Frame)
			{
				FSlateApplication::Get().Tick(0.016f);
				Viewport->GetWindow()->PaintWindow(FPlatformTime::Seconds(), 0.f, false);
			}
		}
		~FPortalGridPage()
		{
			World.reset();
			FSlateApplication::Shutdown();
		}

		std::unique_ptr<FTestWorld> World;
		UGameViewportClient* Viewport = nullptr;
		UVornicNewPortalDesktopModelGrid* Grid = nullptr;
		TArray<int32> BaseSizes;
	};

	FPortalGridPage& Page()
	{
		static FPortalGridPage Shared;
		return Shared;
	}
}

// Every card's name is fitted: the long ones (every third) shrunk below the size they were made at
// and, where still wider than their place, drawn cut with an ellipsis; the others shown whole at
// their size, within their place.
static bool NamesFitted(const TArray<UVornicNewPortalDesktopModelCard*>& Cards, const TArray<int32>& BaseSizes)
{
	for (int32 Index = 0; Index < Cards.Num(); ++Index)
	{
		const UTextBlock* Name = Cards[Index]->NameText;
		const bool bAtBase = int32(Name->GetFont().Size) == BaseSizes[Index];
		const bool bFits = Name->GetDesiredSize().X <= Name->GetCachedGeometry().GetLocalSize().X + 0.5;
		const bool bEllipsis = Name->TextOverflowPolicy.IsSet() && Name->TextOverflowPolicy.GetValue() == ETextOverflowPolicy::Ellipsis;
		const bool bWhole = Name->GetText().ToString().Contains(NameOf(Index)) && bAtBase && bFits;
		const bool bShrunkOrCut = !bAtBase && (bFits || bEllipsis);
		if (Index % 3 == 0 ? !bShrunkOrCut : !bWhole)
		{
			return false;
		}
	}
	return true;
}

static void BM_PortalFitThousandTexts(benchmark::State& State)
{
	const TArray<UVornicNewPortalDesktopModelCard*>& Cards = Page().Grid->Cards;
	const TArray<int32>& BaseSizes = Page().BaseSizes;
	for (const UVornicNewPortalDesktopModelCard* Card : Cards)
	{
		if (!Card || !Card->NameText || Card->NameText->GetCachedGeometry().GetLocalSize().X <= 0.0)
		{
			State.SkipWithError("a card has no laid-out name");
			return;
		}
	}
	if (Cards.Num() != NumTexts || BaseSizes.Num() != NumTexts)
	{
		State.SkipWithError("the grid does not hold a card for every text");
		return;
	}
	for (auto _ : State)
	{
		for (UVornicNewPortalDesktopModelCard* Card : Cards)
		{
			Card->InvalidateFitTexts();
			Card->ProcessFitTexts();
		}
	}
	if (!NamesFitted(Cards, BaseSizes))
	{
		State.SkipWithError("a long name was not shrunk or cut, or a short one not shown whole");
		return;
	}
	State.SetItemsProcessed(State.iterations() * NumTexts);
}

static void BM_MeasureThousandTextsOnce(benchmark::State& State)
{
	Page();
	const TSharedRef<FSlateFontMeasure> Measure = FSlateApplication::Get().GetRenderer()->GetFontMeasureService();
	const FSlateFontInfo Font = FVornicNewPortalStyle::Font(13.f, TEXT("Bold"));
	TArray<FString> Texts;
	for (int32 Index = 0; Index < NumTexts; ++Index)
	{
		Texts.Add(NameOf(Index));
	}
	for (auto _ : State)
	{
		double Total = 0.0;
		for (const FString& Text : Texts)
		{
			Total += Measure->Measure(Text, Font).X;
		}
		benchmark::DoNotOptimize(Total);
	}
	State.SetItemsProcessed(State.iterations() * NumTexts);
}

BENCHMARK(BM_PortalFitThousandTexts)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_MeasureThousandTextsOnce)->Unit(benchmark::kMicrosecond);
