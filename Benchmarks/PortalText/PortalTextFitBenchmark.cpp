// The portal's text fitting over a laid-out library grid of 1,000 cards: every card's fit list (its
// name, meta line and labels) looked at again as the per-frame pass does after a style change, paired
// in each iteration with measuring the same texts once with the font measure service.
// "fit_over_measure" is the ratio of the two (the fitting pass should stay within 1.5 times the
// measuring). The run fails unless all 1,000 cards were laid out, every long name was fitted to its
// card (a smaller size or an ellipsis) and every short one kept its text and size.
#include "Components/TextBlock.h"
#include "Engine/GameInstance.h"
#include "Engine/GameViewportClient.h"
#include "Engine/World.h"
#include "Fonts/FontMeasure.h"
#include "Framework/Application/SlateApplication.h"
#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalStyle.h"
#include "GUI/UserPortal/NewPortalUI/DesktopShell/VornicNewPortalDesktopModelGrid.h"
#include "GUI/UserPortal/NewPortalUI/Library/VornicNewPortalDesktopModelCard.h"
#include "Rendering/SlateRenderer.h"
#include "Tests/EngineTestFixture.h"
#include "UObject/UObjectGlobals.h"
#include "UObject/UObjectIterator.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>

namespace
{
	constexpr int32 NumTexts = 1000;

	// Every third name is too long for its card.
	bool IsLong(int32 Index)
	{
		return Index % 3 == 0;
	}

	FString NameOf(int32 Index)
	{
		return IsLong(Index) ? FString::Printf(TEXT("Quarterly maintenance walkthrough of compressor station %d"), Index) : FString::Printf(TEXT("Model %d"), Index);
	}

	double Now()
	{
		return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
	}

	// A world whose viewport shows the grid of the 1,000 items (tall enough to lay every card out),
	// ticked until the fitting has settled.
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
			Viewport->SetViewportSize(FVector2D(1600, 40000));
			Grid = CreateWidget<UVornicNewPortalDesktopModelGrid>(World->GetWorld(), UVornicNewPortalDesktopModelGrid::StaticClass());
			TArray<FVornicNewPortalItemData> Items;
			for (int32 Index = 0; Index < NumTexts; ++Index)
			{
				FVornicNewPortalItemData& Item = Items.AddDefaulted_GetRef();
				Item.Guid = FString::Printf(TEXT("item-%d"), Index);
				Item.Name = NameOf(Index);
			}
			Grid->SetItems(Items, false, FString());
			Grid->AddToViewport();
			Cards.SetNum(NumTexts);
			for (TObjectIterator<UVornicNewPortalDesktopModelCard> It; It; ++It)
			{
				int32 Index = INDEX_NONE;
				if (IsValid(*It) && It->Item.Guid.StartsWith(TEXT("item-")) && LexTryParseString(Index, *It->Item.Guid.Mid(5)) && Cards.IsValidIndex(Index))
				{
					Cards[Index] = *It;
				}
			}
			for (const UVornicNewPortalDesktopModelCard* Card : Cards)
			{
				MadeSizes.Add(Card && Card->NameText ? Card->NameText->GetFont().Size : 0.f);
			}
			// Layout, then fitting a step a frame until nothing changes; cards out of view are fitted
			// as those in view fit themselves each frame.
			for (int32 Frame = 0; Frame < 30; ++Frame)
			{
				FSlateApplication::Get().Tick(0.016f);
				for (UVornicNewPortalDesktopModelCard* Card : Cards)
				{
					if (Card != nullptr)
					{
						Card->ProcessFitTexts();
					}
				}
			}
		}
		~FPortalGridPage()
		{
			World.reset();
			FSlateApplication::Shutdown();
		}

		// Empty when the page is as the benchmark needs it, else what is wrong with it.
		FString Problem() const
		{
			for (int32 Index = 0; Index < NumTexts; ++Index)
			{
				const UVornicNewPortalDesktopModelCard* Card = Cards[Index];
				const UTextBlock* Name = Card ? Card->NameText : nullptr;
				if (Name == nullptr || Name->GetCachedGeometry().GetLocalSize().X <= 1.0)
				{
					return FString::Printf(TEXT("card %d was not laid out"), Index);
				}
				const bool bSame = Name->GetText().ToString() == NameOf(Index) && Name->GetFont().Size >= MadeSizes[Index];
				if (IsLong(Index) == bSame)
				{
					return FString::Printf(TEXT("card %d: \"%s\" at %.0f was %s"), Index, *Name->GetText().ToString(), Name->GetFont().Size,
						IsLong(Index) ? TEXT("not fitted") : TEXT("changed"));
				}
			}
			return FString();
		}

		std::unique_ptr<FTestWorld> World;
		UGameViewportClient* Viewport = nullptr;
		UVornicNewPortalDesktopModelGrid* Grid = nullptr;
		TArray<UVornicNewPortalDesktopModelCard*> Cards;
		// Each card's name size as it was made.
		TArray<float> MadeSizes;
	};
}

static void BM_PortalFitAgainstMeasuring(benchmark::State& State)
{
	FPortalGridPage Page;
	const FString Problem = Page.Problem();
	if (!Problem.IsEmpty())
	{
		State.SkipWithError(TCHAR_TO_UTF8(*Problem));
		return;
	}
	const TSharedRef<FSlateFontMeasure> Measure = FSlateApplication::Get().GetRenderer()->GetFontMeasureService();
	// What the fit lists hold: each text with the font it is drawn in.
	TArray<UTextBlock*> Texts;
	for (UVornicNewPortalDesktopModelCard* Card : Page.Cards)
	{
		Texts.Append(Card->GetFitTexts());
	}
	double FitSeconds = 0.0;
	double MeasureSeconds = 0.0;
	for (auto _ : State)
	{
		const double Start = Now();
		for (UVornicNewPortalDesktopModelCard* Card : Page.Cards)
		{
			Card->InvalidateFitTexts();
			Card->ProcessFitTexts();
		}
		const double Middle = Now();
		double Total = 0.0;
		for (const UTextBlock* Text : Texts)
		{
			Total += Measure->Measure(Text->GetText().ToString(), Text->GetFont()).X;
		}
		benchmark::DoNotOptimize(Total);
		const double End = Now();
		FitSeconds += Middle - Start;
		MeasureSeconds += End - Middle;
		State.SetIterationTime(Middle - Start);
	}
	// The passes kept the page fitted.
	const FString After = Page.Problem();
	if (!After.IsEmpty())
	{
		State.SkipWithError(TCHAR_TO_UTF8(*After));
		return;
	}
	State.counters["texts"] = double(Texts.Num());
	State.counters["fit_us"] = FitSeconds / double(State.iterations()) * 1e6;
	State.counters["measure_us"] = MeasureSeconds / double(State.iterations()) * 1e6;
	State.counters["fit_over_measure"] = FitSeconds / MeasureSeconds;
	State.SetItemsProcessed(State.iterations() * Texts.Num());
}

BENCHMARK(BM_PortalFitAgainstMeasuring)->Unit(benchmark::kMicrosecond)->UseManualTime();
